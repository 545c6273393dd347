/*
 * Builds a centred column of symbol, title and subtitle once, in the constructor. The three are
 * children of the view and are deleted with it; the text colours are bound to the theme, so they
 * change with the palette without any code here.
 */
#include "UIComponents/EmptyStateView.h"

#include "Themes/SuiteTheme.h"
#include "Themes/ThemeColorBinding.h"
#include "UIComponents/SymbolLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarno {

namespace {
constexpr qreal symbolPoints = 48;
// The third level of emphasis: the primary colour, faint.
constexpr qreal tertiaryOpacity = 0.3;
// systemFont() uses these as pixel sizes, so the title is 17 pixels high at any screen dpi.
constexpr qreal titlePoints = 17;
constexpr qreal bodyPoints = 13;
} // namespace

EmptyStateView::EmptyStateView(const QString& icon, const QString& title, const QString& subtitle,
                               QWidget* parent)
    : QWidget(parent), m_symbol(new SymbolLabel(icon, symbolPoints, SuiteTheme::textPrimary(), this)),
      m_title(new QLabel(title, this)), m_subtitle(new QLabel(subtitle, this))
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    // Aligning the layout itself keeps the three items together in the middle instead of spreading
    // them over the pane's height.
    layout->setAlignment(Qt::AlignCenter);

    m_symbol->setOpacity(tertiaryOpacity);
    m_symbol->setFixedSize(m_symbol->sizeHint());
    m_title->setFont(SuiteTheme::systemFont(titlePoints));
    m_title->setAlignment(Qt::AlignCenter);
    ThemeColorBinding::bind(m_title, QPalette::WindowText, SuiteTheme::textPrimary());
    m_subtitle->setFont(SuiteTheme::systemFont(bodyPoints));
    m_subtitle->setAlignment(Qt::AlignCenter);
    // Lets a long subtitle break into lines rather than force the pane wider.
    m_subtitle->setWordWrap(true);
    ThemeColorBinding::bind(m_subtitle, QPalette::WindowText, SuiteTheme::textSecondary());

    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    layout->addWidget(m_subtitle, 0, Qt::AlignHCenter);
}

} // namespace tarno
