/*
 * Wraps a symbol name in an icon engine, so that QIcon calls back for drawing at the size and mode
 * it needs. Both paths end in SymbolImage::paint(): pixmap() only prepares a transparent image and
 * calls paint() on it.
 */
#include "UIComponents/SymbolIcon.h"

#include "UIComponents/SymbolImage.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace tarno {

namespace {

class SymbolIconEngine : public QIconEngine
{
public:
    explicit SymbolIconEngine(QString name) : m_name(std::move(name)) {}

    // In a 20 by 20 box the em is 16, which SymbolImage::paint() enlarges to a side of 18.4, still
    // inside the box.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QGuiApplication::palette();
        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        const QPalette::ColorRole role = mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::Text;
        // The symbol's em fills most of the box, as a glyph would.
        SymbolImage::paint(*painter, m_name, rect, palette.color(group, role), rect.height() * 0.8);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap image(size);
        // A new QPixmap has undefined contents, so it must be cleared before drawing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_name); }
    QString key() const override { return QStringLiteral("tarno.symbol"); }

private:
    QString m_name;
};

} // namespace

QIcon symbolIcon(const QString& name)
{
    return QIcon(new SymbolIconEngine(name));
}

} // namespace tarno
