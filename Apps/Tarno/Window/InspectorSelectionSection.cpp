/*
 * Displays the font, face, size, text colour and highlight of the current selection. The
 * constructor lays out the rows without values; refresh() fills them from TextSelectionState and
 * writes nothing back to it. The accessors return what the rows hold instead of asking the
 * selection, so their answers are as recent as the last refresh().
 */
#include "Editor/TextSelectionState.h"
#include "UIComponents/FontVariantPicker.h"
#include "Window/InspectorBlocks.h"
#include "Window/InspectorSections.h"

#include <QVBoxLayout>

#include <cmath>

namespace tarno {

namespace {

InspectorText* valueText(QWidget* parent)
{
    return new InspectorText(QString(), 12, QFont::Normal, InspectorTone::primary(), parent);
}

} // namespace

SelectionSectionBody::SelectionSectionBody(InspectorContext& context)
    : InspectorBody(context), m_font(valueText(this)), m_variant(valueText(this)), m_size(valueText(this)),
      m_color(new ColorSwatchRow(this)), m_highlight(new ColorSwatchRow(this))
{
    QVBoxLayout* column = inspectorColumn(this);
    column->addWidget(inspectorRow(QStringLiteral("Font"), m_font));
    column->addWidget(inspectorRow(QStringLiteral("Variant"), m_variant));
    column->addWidget(inspectorRow(QStringLiteral("Size"), m_size));
    column->addWidget(inspectorRow(QStringLiteral("Color"), m_color));
    // The whole row is kept so that refresh() can hide the label together with the swatch.
    m_highlightRow = inspectorRow(QStringLiteral("Highlight"), m_highlight);
    column->addWidget(m_highlightRow);
}

void SelectionSectionBody::refresh()
{
    const TextSelectionState& selection = m_context.selection;
    m_font->setText(selection.fontName());
    // The face as the format bar's pop-up names it. Finding it asks the font
    // configuration, and the selection is published on every key: the same
    // family and face keep the text they have.
    if (m_variant->text().isEmpty() || selection.fontName() != m_shownFamily ||
        selection.fontVariant() != m_shownVariant) {
        // An empty row also leads here: on the first refresh an empty family and face would match
        // the remembered ones and skip the lookup.
        m_shownFamily = selection.fontName();
        m_shownVariant = selection.fontVariant();
        m_variant->setText(FontVariantPicker::shownFace(m_shownFamily, m_shownVariant));
    }
    // The fraction is dropped, not rounded: 12.5 points read 12.
    const double size = selection.fontSize();
    // Converting a NaN or an infinity to an integer is undefined, so such a size reads 0 pt.
    const long long whole = std::isfinite(size) ? static_cast<long long>(std::trunc(size)) : 0;
    m_size->setText(QString::number(whole) + QStringLiteral(" pt"));
    m_color->setColor(selection.textColor(),
                      selection.hasTextColor() ? QStringLiteral("Custom") : QStringLiteral("Default"));
    const std::optional<QColor> highlight = selection.highlightColor();
    // Without a highlight the swatch keeps its previous colour, hidden along with the row.
    m_highlightRow->setVisible(highlight.has_value());
    if (highlight)
        m_highlight->setColor(*highlight, QStringLiteral("Active"));
}

QString SelectionSectionBody::fontText() const
{
    return m_font->text();
}

QString SelectionSectionBody::variantText() const
{
    return m_variant->text();
}

QString SelectionSectionBody::sizeText() const
{
    return m_size->text();
}

QString SelectionSectionBody::colorWord() const
{
    return m_color->word();
}

const ColorSwatchRow* SelectionSectionBody::highlight() const
{
    // Visibility is judged relative to this body, so a highlight is still reported while the
    // inspector around it is hidden.
    return m_highlightRow->isVisibleTo(this) ? m_highlight : nullptr;
}

} // namespace tarno
