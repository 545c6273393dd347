/*
 * Turns the formatting at the caret or at the start of a selection into plain values that controls
 * can bind to. refresh() is the entry: it publishes the range first, picks a character format and
 * a block format, and hands them to applyCharacterFormat and then applyBlockFormat. With a
 * selection the formats are read from the document; with a caret the caller's typing formats are
 * used. The two steps share the highlight colour, so their order matters. The helpers at the top
 * read a format and change nothing, and the setters at the end store a value and announce it.
 */
#include "Editor/TextSelectionState.h"

#include "Document/Text/BreakCharacters.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tarno {

namespace {

// The format of the character at `position`; at a paragraph's end (its
// separator) the paragraph's own character format.
QTextCharFormat characterFormatAt(const QTextDocument& document, int position)
{
    // A position outside the document finds no block and gives an empty format, which
    // applyCharacterFormat shows with its defaults.
    const QTextBlock block = document.findBlock(position);
    if (!block.isValid()) {
        return {};
    }
    // A block's length counts its separator. A block at 10 with five letters has length 6, so
    // positions 10 to 14 are letters and 15 takes this branch.
    if (position >= block.position() + block.length() - 1) {
        return block.charFormat();
    }
    // One lookup in the document's fragments: a caret move in a long
    // paragraph of many runs costs no more than in a short one.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    // QTextCursor::charFormat describes the character before the cursor, so the cursor has to
    // stand one place past the one asked about. The const_cast above only satisfies the
    // constructor; the cursor is used for reading alone.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// The border menu's name for the sides a paragraph's border is drawn on.
QString borderSidesOf(const QTextBlockFormat& format)
{
    // A side counts as drawn when its key holds a non-empty string; a missing key and an empty one
    // are the same here.
    const auto has = [&format](const TextKey& key) {
        return !stringValue(format, key).value_or(QString()).isEmpty();
    };
    const bool top = has(TextKeys::tarnoTopBorder);
    const bool left = has(TextKeys::tarnoLeftBorder);
    const bool bottom = has(TextKeys::tarnoBottomBorder);
    const bool right = has(TextKeys::tarnoRightBorder);
    // Past this check left equals right, so the tests below ask only about left. Sets without a
    // name, such as top alone or both sides without top and bottom, end at the last return.
    if (left != right) {
        return {};
    }
    if (!top && !left && !bottom) {
        return QStringLiteral("none");
    }
    if (top && left && bottom) {
        return QStringLiteral("all");
    }
    if (!left && bottom) {
        return top ? QStringLiteral("topBottom") : QStringLiteral("bottom");
    }
    return {};
}

// Decides whether applyCharacterFormat works out a font or shows its fixed defaults. A family,
// under either property, or a point size is enough.
bool holdsFont(const QTextCharFormat& format)
{
    return format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontFamily) ||
           format.hasProperty(QTextFormat::FontPointSize);
}

// A style name set on the font wins. Otherwise the name is built from weight and slant, with the
// same DemiBold threshold that applyCharacterFormat uses for isBold, so that the two agree.
QString faceName(const QFont& font)
{
    if (!font.styleName().isEmpty()) {
        return font.styleName();
    }
    const bool bold = font.weight() >= QFont::DemiBold;
    if (bold && font.italic()) {
        return QStringLiteral("Bold Italic");
    }
    if (bold) {
        return QStringLiteral("Bold");
    }
    return font.italic() ? QStringLiteral("Italic") : QStringLiteral("Regular");
}

} // namespace

// The whole string has to match: a format with anything around the braces, such as "({decimal})",
// falls through to the disc bullet.
ListStyle ListStyle::forMarkerFormat(const QString& format)
{
    if (format == u"{box}" || format == u"{square}") {
        return bullet(QStringLiteral("\u25A0"));
    }
    if (format == u"{check}") {
        return bullet(QStringLiteral("\u2713"));
    }
    if (format == u"{hyphen}") {
        return bullet(QStringLiteral("\u2013"));
    }
    if (format == u"{decimal}") {
        return numbered(QStringLiteral("."));
    }
    if (format == u"{upper-alpha}") {
        return lettered(true, QStringLiteral("."));
    }
    if (format == u"{lower-alpha}") {
        return lettered(false, QStringLiteral("."));
    }
    if (format == u"{upper-roman}") {
        return roman(true);
    }
    if (format == u"{lower-roman}") {
        return roman(false);
    }
    // "{disc}", "{circle}" and anything unknown.
    return bullet(QStringLiteral("\u2022"));
}

// The other fields start from their initialisers in the class. This colour is asked for again
// whenever applyCharacterFormat meets text without a colour of its own.
TextSelectionState::TextSelectionState(QObject* parent) : QObject(parent), m_textColor(pageTextColor()) {}

// Directly connected slots run inside each setter, so a slot may still read old values of fields
// set later in the same refresh.
void TextSelectionState::refresh(const QTextDocument* document, TextRange selection,
                                 const QTextCharFormat& typingFormat,
                                 const QTextBlockFormat& typingBlockFormat,
                                 std::optional<int> sectionPosition)
{
    setSelectedRange(selection);
    // Only an absent value falls back to the selection's start; a given -1 passes through
    // unchanged.
    setSectionPosition(sectionPosition.value_or(selection.location));
    setHasSelection(selection.length > 0);

    // characterCount includes the final paragraph separator: "Hello" counts 6 and gives 5, an
    // empty document gives 0.
    const int storageLength = document ? document->characterCount() - 1 : 0;
    if (selection.length > 0) {
        // Without text the format fields keep their earlier values. The return also guards the
        // clamp below, whose upper bound would otherwise be less than 0.
        if (storageLength <= 0) {
            return;
        }
        // Only the first selected character counts, so a long selection
        // costs the same as a caret; a break or paragraph end it starts
        // with shows nothing and says nothing of the text selected.
        const int start = std::clamp(selection.location, 0, storageLength - 1);
        // The end is cut to the text: with 20 characters, location 18 and length 10, the search
        // gets 18 and 20. The block format then comes from the paragraph of the position found,
        // which need not be the one the selection starts in.
        const int position = firstShownPosition(
            *document, start, std::min(selection.location + selection.length, storageLength));
        applyCharacterFormat(characterFormatAt(*document, position), document);
        applyBlockFormat(document->findBlock(position).blockFormat());
    } else {
        // The document serves only for its default font here, so a null one still gives a full
        // update.
        applyCharacterFormat(typingFormat, document);
        applyBlockFormat(typingBlockFormat);
    }
}

void TextSelectionState::applyCharacterFormat(const QTextCharFormat& format, const QTextDocument* document)
{
    if (holdsFont(format)) {
        // resolve() fills what the format leaves unset from the document's default font, so a run
        // that sets only its size still gets a family.
        const QFont font = document ? format.font().resolve(document->defaultFont()) : format.font();
        setIsBold(font.weight() >= QFont::DemiBold);
        setIsItalic(font.italic());
        QString family = format.fontFamilies().toStringList().value(0);
        if (family.isEmpty()) {
            family = font.family();
        }
        // The hidden system families begin with "."; the controls show the
        // default family instead.
        setFontName(family.startsWith(u'.') ? defaultSansFamily() : family);
        // pointSizeF is -1 for a font sized in pixels; 14 is shown then, as in the branch without
        // a font.
        setFontSize(font.pointSizeF() > 0 ? font.pointSizeF() : 14);
        setFontVariant(faceName(font));
    } else {
        setIsBold(false);
        setIsItalic(false);
        setFontName(defaultSansFamily());
        setFontVariant(QStringLiteral("Regular"));
        setFontSize(14);
    }
    // Any underline style counts, wavy and dotted ones included.
    setIsUnderline(format.fontUnderline() || format.underlineStyle() != QTextCharFormat::NoUnderline);
    setIsStrikethrough(format.fontStrikeOut());
    // A foreground property holding an empty brush counts as no colour.
    const bool ownColor =
        format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush;
    setTextColor(ownColor ? format.foreground().color() : pageTextColor());
    setHasTextColor(ownColor);
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        setHighlightColor(format.background().color());
    } else {
        setHighlightColor(std::nullopt);
    }
    if (format.hasProperty(QTextFormat::AnchorHref)) {
        setLinkURL(format.anchorHref());
    } else {
        setLinkURL(std::nullopt);
    }
    // The style name is read from the character format, not from the block's.
    setParagraphStyleName(stringValue(format, TextKeys::paragraphStyleName).value_or(QStringLiteral("Body")));
}

// Has to run after applyCharacterFormat, which sets or clears the highlight. Otherwise the
// previous paragraph's shading would still stand there and keep this paragraph's from showing. For
// shaded text without a background, highlightColorChanged is emitted twice, first for the cleared
// value.
void TextSelectionState::applyBlockFormat(const QTextBlockFormat& format)
{
    setAlignment(format.alignment() & Qt::AlignHorizontal_Mask);
    const bool proportional = format.lineHeightType() == QTextBlockFormat::ProportionalHeight;
    // Qt keeps proportional heights in percent: 150 becomes 1.5. Other height types show as 1.0.
    setLineSpacing(proportional && format.lineHeight() > 0 ? format.lineHeight() / 100 : 1.0);
    setSpacingBefore(format.topMargin());
    setSpacingAfter(format.bottomMargin());
    setIndentLeft(format.leftMargin());
    // A right margin is a tail indent counted back from the right margin.
    setIndentRight(format.rightMargin() > 0 ? -format.rightMargin() : 0);
    // Qt's text indent is relative to the left margin: a margin of 36 with an indent of -18 gives
    // 18, a hanging first line.
    setFirstLineIndent(format.leftMargin() + format.textIndent());
    setTabStops(format.tabPositions());
    // Reset first, so that an unshaded paragraph does not keep the last one's colour. Neither the
    // shading nor the border sides have a change signal of their own.
    m_paragraphShading.reset();
    if (const std::optional<QString> shading = stringValue(format, TextKeys::tarnoParagraphBg))
        m_paragraphShading = colorFromHexString(*shading);
    // Shading shows as the paragraph's background where the text has none.
    if (!m_highlightColor && m_paragraphShading)
        setHighlightColor(m_paragraphShading);
    m_paragraphBorderSides = borderSidesOf(format);
    const std::optional<QString> marker = stringValue(format, TextKeys::listMarkerFormat);
    if (marker) {
        setListStyle(ListStyle::forMarkerFormat(*marker));
        // Asked of the document's own marker rules, not derived from the ListStyle set above.
        setIsNumberedList(listTypeForMarkerFormat(*marker) != ParagraphStyle::ListType::bullet);
    } else {
        setListStyle(ListStyle::none());
        setIsNumberedList(false);
    }
}

// Here and in the setters below the value is stored before the signal, so a slot reads the new
// one. Nothing is written to the document, and the next refresh that reaches a field overwrites
// it.
void TextSelectionState::setIsBold(bool value)
{
    m_isBold = value;
    emit isBoldChanged();
}
void TextSelectionState::setIsItalic(bool value)
{
    m_isItalic = value;
    emit isItalicChanged();
}
void TextSelectionState::setIsUnderline(bool value)
{
    m_isUnderline = value;
    emit isUnderlineChanged();
}
void TextSelectionState::setIsStrikethrough(bool value)
{
    m_isStrikethrough = value;
    emit isStrikethroughChanged();
}
void TextSelectionState::setFontName(const QString& value)
{
    m_fontName = value;
    emit fontNameChanged();
}
void TextSelectionState::setFontVariant(const QString& value)
{
    m_fontVariant = value;
    emit fontVariantChanged();
}
void TextSelectionState::setFontSize(qreal value)
{
    m_fontSize = value;
    emit fontSizeChanged();
}
void TextSelectionState::setTextColor(const QColor& value)
{
    m_textColor = value;
    emit textColorChanged();
}
void TextSelectionState::setHasTextColor(bool value)
{
    m_hasTextColor = value;
    emit hasTextColorChanged();
}
void TextSelectionState::setHighlightColor(const std::optional<QColor>& value)
{
    m_highlightColor = value;
    emit highlightColorChanged();
}
void TextSelectionState::setAlignment(Qt::Alignment value)
{
    m_alignment = value;
    emit alignmentChanged();
}
void TextSelectionState::setLineSpacing(qreal value)
{
    m_lineSpacing = value;
    emit lineSpacingChanged();
}
void TextSelectionState::setSpacingBefore(qreal value)
{
    m_spacingBefore = value;
    emit spacingBeforeChanged();
}
void TextSelectionState::setSpacingAfter(qreal value)
{
    m_spacingAfter = value;
    emit spacingAfterChanged();
}
void TextSelectionState::setIndentLeft(qreal value)
{
    m_indentLeft = value;
    emit indentLeftChanged();
}
void TextSelectionState::setIndentRight(qreal value)
{
    m_indentRight = value;
    emit indentRightChanged();
}
void TextSelectionState::setFirstLineIndent(qreal value)
{
    m_firstLineIndent = value;
    emit firstLineIndentChanged();
}
void TextSelectionState::setListStyle(const ListStyle& value)
{
    m_listStyle = value;
    emit listStyleChanged();
}
void TextSelectionState::setIsNumberedList(bool value)
{
    m_isNumberedList = value;
    emit isNumberedListChanged();
}
void TextSelectionState::setLinkURL(const std::optional<QString>& value)
{
    m_linkURL = value;
    emit linkURLChanged();
}
// Stored as given; refresh clamps only its local copy of the start.
void TextSelectionState::setSelectedRange(const TextRange& value)
{
    m_selectedRange = value;
    emit selectedRangeChanged();
}
void TextSelectionState::setHasSelection(bool value)
{
    m_hasSelection = value;
    emit hasSelectionChanged();
}
void TextSelectionState::setTabStops(const QList<QTextOption::Tab>& value)
{
    m_tabStops = value;
    emit tabStopsChanged();
}
void TextSelectionState::setParagraphStyleName(const QString& value)
{
    m_paragraphStyleName = value;
    emit paragraphStyleNameChanged();
}
// Neither this nor setCaretPage is called by refresh; the caller supplies both numbers, and no
// range is checked.
void TextSelectionState::setPageCount(int value)
{
    m_pageCount = value;
    emit pageCountChanged();
}
void TextSelectionState::setCaretPage(int value)
{
    m_caretPage = value;
    emit caretPageChanged();
}

void TextSelectionState::setSectionPosition(int value)
{
    m_sectionPosition = value;
    emit sectionPositionChanged();
}

} // namespace tarno
