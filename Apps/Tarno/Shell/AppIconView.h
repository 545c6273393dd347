#pragma once

// The application's icon at a fixed size, or, when the icon cannot be
// loaded, a monogram tile: the product's initial on a rounded square.

#include "Themes/AppearanceColor.h"

#include <QIcon>
#include <QWidget>

namespace tarno {

// The icon the application ships in its resources.
inline constexpr char appIconPath[] = ":/tarno/AppIcon.svg";

class AppIconView : public QWidget
{
    Q_OBJECT

public:
    struct Monogram
    {
        qreal cornerRadius = 12;
        AppearanceColor fill;
        qreal letterPoints = 26;
    };

    AppIconView(const QString& iconPath, int side, const Monogram& monogram, QWidget* parent = nullptr);

    bool showsMonogram() const { return m_icon.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    Monogram m_monogram;
};

} // namespace tarno
