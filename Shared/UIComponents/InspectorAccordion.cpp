/*
 * Builds a clickable header above a content area and shows or hides that area. A header click and
 * the owner's setExpanded() both store the state and pass through syncExpansion(), which sets the
 * chevron and the visibility together. The click alone also emits expandedEdited.
 */
#include "UIComponents/InspectorAccordion.h"

#include "Themes/SuiteDivider.h"
#include "Themes/SuiteLabelStyle.h"
#include "Themes/SuiteTheme.h"
#include "UIComponents/PaintedButton.h"
#include "UIComponents/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarno {

namespace {
constexpr int horizontalPadding = 12;
constexpr int headerPadding = 8;
constexpr int chevronWidth = 12;
} // namespace

// The chevron and title are created as children of m_header, and the content layout on m_content,
// so those two members must stay declared ahead of the ones that use them.
InspectorAccordion::InspectorAccordion(const QString& title, bool isExpanded, QWidget* parent)
    : QWidget(parent), m_expanded(isExpanded), m_header(new PaintedButton({}, this)),
      m_chevron(new SymbolLabel(QStringLiteral("chevron.right"), 9, SuiteTheme::textSecondary(), m_header)),
      m_title(new QLabel(title, m_header)), m_content(new QWidget(this)),
      m_contentLayout(new QVBoxLayout(m_content))
{
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    layout->setSpacing(0);

    // The whole header row takes the click, the empty part right of the title too.
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, headerPadding, 0, headerPadding);
    m_chevron->setWeight(QFont::DemiBold);
    m_chevron->setFixedWidth(chevronWidth);
    // Lets a press on the title fall through to the header button beneath it.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    applySuiteLabelStyle(m_title);
    headerRow->addWidget(m_chevron);
    headerRow->addWidget(m_title);
    headerRow->addStretch(1);
    layout->addWidget(m_header);

    // These margins belong to the content widget, so they vanish with it when the section is
    // collapsed.
    m_contentLayout->setContentsMargins(0, 4, 0, 8);
    m_contentLayout->setSpacing(8);
    m_contentLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_content);

    SuiteDivider::attach(this, SuiteDivider::Edge::bottom);
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        // The state changes before the signal, so a handler that reads isExpanded() gets the new
        // value. setExpanded() itself emits nothing, so the owner may call it from that handler.
        setExpanded(!m_expanded);
        emit expandedEdited(m_expanded);
    });
    // Replaces the chevron set at construction if the section starts expanded.
    syncExpansion();
}

void InspectorAccordion::setExpanded(bool expanded)
{
    m_expanded = expanded;
    syncExpansion();
}

void InspectorAccordion::addContent(QWidget* widget)
{
    m_contentLayout->addWidget(widget, 0, Qt::AlignLeft);
}

QString InspectorAccordion::chevronSymbol() const
{
    return m_chevron->symbol();
}

void InspectorAccordion::syncExpansion()
{
    m_chevron->setSymbol(m_expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    m_content->setVisible(m_expanded);
}

} // namespace tarno
