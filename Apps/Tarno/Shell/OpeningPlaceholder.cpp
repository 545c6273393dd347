#include "Shell/OpeningPlaceholder.h"

#include "Themes/SuiteTheme.h"
#include "Themes/ThemeColorBinding.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarno {

OpeningPlaceholder::OpeningPlaceholder(const QString& fileName, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("openingPlaceholder"));
    auto* column = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Opening \u201c%1\u201d\u2026").arg(fileName), this);
    label->setObjectName(QStringLiteral("openingLabel"));
    // The name is shown as it is, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(SuiteTheme::systemFont(15));
    ThemeColorBinding::bind(label, QPalette::WindowText, SuiteTheme::textSecondary());
    column->addWidget(label);
}

} // namespace tarno
