/*
 * Works out what saving in another format would drop from a document, as a yes or no and as a
 * sentence for the user. lostBy() gives a format's losses as bits, holdings() gathers what the
 * document has as bits of the same enum, and the loss is where the two meet. Kept shapes and Word
 * 97-2004 fields take paths of their own: shapes are counted by kind, fields are checked against a
 * list of names. Markdown needs the closest look, since a run is compared with the kind of block
 * it would be written as and with the body's font before its look counts as lost.
 */
#include "Document/FormatLosses.h"

#include "Document/Markdown/MarkdownWriter.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/FieldSpans.h"
#include "Document/Text/FormulaAttachment.h"
#include "Document/Text/KeptElements.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/RunEffects.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/FieldInstructions.h"
#include "TarnoEngine/KeptMarkup.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace tarno {

namespace {

// The same bits describe what a document holds, what a format drops and what a caller asks about.
// A new bit has an effect only once holdings() can set it and lostBy() names it; for Markdown it
// also needs a word in markdownLosses().
enum Holding : unsigned
{
    // The coarse bit, set by nearly anything beyond bare characters and part of the plain text
    // loss only. Markdown's loss uses the finer bits further down.
    formatting = 1u << 0,
    pictures = 1u << 1,
    tables = 1u << 2,
    headers = 1u << 3,
    footers = 1u << 4,
    footnotes = 1u << 5,
    comments = 1u << 6,
    mergedCells = 1u << 7,
    nestedTables = 1u << 8,
    rules = 1u << 9,
    formulas = 1u << 10,
    // The looks no Markdown construct carries.
    textColours = 1u << 11,
    highlights = 1u << 12,
    underlines = 1u << 13,
    fonts = 1u << 14,
    fontSizes = 1u << 15,
    raisedText = 1u << 16,
    alignments = 1u << 17,
    indents = 1u << 18,
    borders = 1u << 19,
    shading = 1u << 20,
    zones = headers | footers,
    looksBeyondMarkdown = textColours | highlights | underlines | fonts | fontSizes | raisedText |
                          alignments | indents | borders | shading
};

// The character properties that make a look of their own, beyond the
// text's one font and size.
bool hasOwnLook(const QTextCharFormat& format)
{
    // Values are compared with the neutral ones rather than checked for presence, so a run that
    // states normal weight has no look. Colours and fonts are left to holdings().
    return format.fontWeight() > QFont::Normal || format.fontItalic() || format.fontUnderline() ||
           format.fontStrikeOut() || format.fontCapitalization() != QFont::MixedCase || format.isAnchor() ||
           format.verticalAlignment() != QTextCharFormat::AlignNormal || runEffectsOf(format) != RunEffects{};
}

bool isEmptyZone(const std::shared_ptr<QTextDocument>& zone)
{
    // A zone that was never made and one that holds no text both count as nothing to lose.
    return !zone || zone->isEmpty();
}

bool isNoteMark(const QTextCharFormat& format)
{
    // Footnotes and endnotes pass the same test, so they share one bit, footnotes.
    return hasValue(format, TextKeys::footnoteId) || hasValue(format, TextKeys::endnoteId);
}

bool isCommented(const QTextCharFormat& format)
{
    return hasValue(format, TextKeys::comment) || hasValue(format, TextKeys::commentId) ||
           hasValue(format, TextKeys::moreComments);
}

bool isObject(const QTextFragment& fragment)
{
    // Any one of the three signs is enough: an image format, a custom object type, or the
    // placeholder character Qt puts in the text where an object stands.
    return fragment.charFormat().isImageFormat() ||
           fragment.charFormat().objectType() != QTextFormat::NoObject ||
           fragment.text().contains(QChar::ObjectReplacementCharacter);
}

// What fontOf() resolves for a run: its first family and its size in points.
struct Font
{
    QString family;
    double size = 0;

    // Lets a Font be the map key in bodyFont(). Sizes are compared exactly here, so runs at 11 and
    // 11.5 points are tallied apart.
    bool operator<(const Font& other) const
    {
        return family != other.family ? family < other.family : size < other.size;
    }
    bool operator==(const Font& other) const
    {
        return family == other.family && std::abs(size - other.size) < 0.01;
    }
};

// What Markdown makes of a paragraph: the kind of block it is written as,
// whose look the Markdown reader gives back.
struct MarkdownBlock
{
    // Null when no known style is named; such a paragraph is then measured against the body's
    // font.
    const ParagraphStyleDef* style = nullptr;
    bool code = false;
    bool list = false;
    bool quote = false;
    bool callout = false;
    bool rule = false;
    bool objectsOnly = false;
    // A table's text is read back in the body's font, whatever it had.
    bool inTable = false;
};

bool isRuleText(QStringView text)
{
    // The test for empty text has to come first, because all_of is true of an empty range. U+2500
    // is the horizontal box-drawing character, and spaces between such characters are allowed.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                          [](QChar c) { return c.unicode() == 0x2500 || c.isSpace(); });
}

// The flags are not exclusive: a list item in a table sets both list and inTable. Callers test
// those that excuse the look they are judging.
MarkdownBlock markdownBlock(const QTextBlock& block)
{
    MarkdownBlock kind;
    // A quote's bar comes before its styled text.
    QString styleName =
        stringValue(firstCharacterFormat(block), TextKeys::paragraphStyleName).value_or(QString());
    // The first fragment that names a style decides for the whole paragraph, and later ones are
    // not consulted.
    for (auto it = block.begin(); !it.atEnd() && styleName.isEmpty(); ++it)
        styleName = stringValue(it.fragment().charFormat(), TextKeys::paragraphStyleName).value_or(QString());
    kind.style = paragraphStyleNamed(styleName);
    // Only the start of the name is compared, so what follows the colon makes no difference.
    kind.callout = styleName.startsWith(QLatin1String("Callout:"));
    // Either sign is enough, the style's name or a left border kept on the paragraph, so a
    // bordered paragraph under another style is a quote too.
    kind.quote = styleName == QLatin1String("Quote") || paragraphString(block, TextKeys::tarnoLeftBorder);
    kind.list = block.textList() || paragraphString(block, TextKeys::tarnoListType);
    kind.inTable = QTextCursor(block).currentTable() != nullptr;
    bool allCode = true;
    bool anyText = false;
    bool anyObject = false;
    bool anyRule = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (hasValue(format, TextKeys::tarnoCodeLanguage))
            kind.code = true;
        // Objects take no part in the text and code tests, so a picture beside code does not stop
        // the paragraph from being code.
        if (isObject(fragment)) {
            anyObject = true;
            anyRule = anyRule || isHorizontalRule(format);
            continue;
        }
        if (!fragment.text().trimmed().isEmpty())
            anyText = true;
        // One run that is not code, or that has a background of its own, settles that the
        // paragraph is not a code block. isMarkdownConstruct() leaves the background out of its
        // test, so such a run can still pass there as code.
        allCode =
            allCode && MarkdownWriter::isCodeRun(format) && !format.hasProperty(QTextFormat::BackgroundBrush);
    }
    // allCode starts out true, so without anyText a paragraph holding only a picture would pass as
    // code.
    kind.code = kind.code || (anyText && allCode);
    // A code block's empty or blank line is written inside its fence, as the
    // writer tells code from text: by the line's language or its font.
    if (!anyText && !anyObject) {
        const QTextCharFormat first = firstCharacterFormat(block);
        // A block's length counts its separator, so an empty one has length 1. It has no fragments
        // to have changed allCode, hence its character format is asked instead; a line of spaces
        // does have fragments, and allCode speaks for them.
        const bool empty = block.length() <= 1;
        kind.code = kind.code || hasValue(first, TextKeys::tarnoCodeLanguage) ||
                    (empty ? MarkdownWriter::isCodeRun(first) : allCode);
    }
    kind.objectsOnly = anyObject && !anyText;
    // A rule is either a rule object with no text beside it or a line drawn in characters.
    kind.rule = (anyRule && !anyText) || isRuleText(block.text());
    return kind;
}

Font fontOf(const QTextCharFormat& format, const QTextDocument& text)
{
    // Family and size fall back separately: a run that states only 14 points gets the default
    // family at 14, and one that states only a family gets the default size. Of several families
    // the first one counts.
    const QFont fallback = text.defaultFont();
    const QStringList families = format.fontFamilies().toStringList();
    return {families.isEmpty() ? fallback.family() : families.front(),
            format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : fallback.pointSizeF()};
}

// A run whose look is the Markdown reader's own (a link, code, a note's
// mark, a picture's placeholder, a quote's bar) or is lost with something
// counted on its own (a comment).
bool isMarkdownConstruct(const QTextFragment& fragment)
{
    const QTextCharFormat format = fragment.charFormat();
    if (isObject(fragment) || isNoteMark(format) || isCommented(format) ||
        hasValue(format, TextKeys::imageSource) || MarkdownWriter::isCodeRun(format))
        return true;
    const QString text = fragment.text();
    // What remains is skipped if it holds only quote bars and spaces, which carry no words whose
    // look could be missed.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return isQuoteBar(c) || c.isSpace(); });
}

// The font most of the unstyled text has: what Markdown's reader gives
// every paragraph that is no heading, quote or other named style.
std::optional<Font> bodyFont(const QTextDocument& text)
{
    // Counted in characters rather than runs: one run of 300 characters at 12 points outweighs
    // forty runs of 5 characters at 14, which come to 200.
    std::map<Font, qsizetype> counts;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const MarkdownBlock kind = markdownBlock(block);
        // These kinds get their look from elsewhere, so a document with many headings or much code
        // does not shift what counts as the body's font.
        if (kind.style || kind.code || kind.rule || kind.inTable)
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!isMarkdownConstruct(it.fragment()))
                counts[fontOf(it.fragment().charFormat(), text)] += it.fragment().length();
        }
    }
    // On a tie max_element keeps the first entry in map order: the family that sorts first, or the
    // smaller size within one family.
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    // No ordinary text means no body font, and runs without a named style are then not judged by
    // font at all.
    return most == counts.end() ? std::nullopt : std::optional<Font>(most->first);
}

unsigned runLooksBeyondMarkdown(const QTextCharFormat& format, const MarkdownBlock& kind, const Font& font,
                                const std::optional<Font>& body)
{
    unsigned looks = 0;
    // A link is excused here and for its colour below, as both belong to how links are shown. A
    // highlight or a raised position on a link still counts.
    if (format.fontUnderline() && !format.isAnchor())
        looks |= underlines;
    if (format.verticalAlignment() != QTextCharFormat::AlignNormal)
        looks |= raisedText;
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        looks |= highlights;
    if (format.hasProperty(QTextFormat::ForegroundBrush) && !format.isAnchor()) {
        const QColor color = format.foreground().color();
        // Without a stored style colour this stays empty, and an empty optional differs from any
        // colour, so only the page's and the secondary colour excuse the run.
        const std::optional<QColor> styleColor = kind.style ? storedTextColor(*kind.style) : std::nullopt;
        if (color != pageTextColor() && color != secondaryLabelColor() && color != styleColor)
            looks |= textColours;
    }
    // A run without a font of its own takes the paragraph's when read back.
    if (kind.inTable ||
        (!format.hasProperty(QTextFormat::FontFamilies) && !format.hasProperty(QTextFormat::FontPointSize)))
        return looks;
    // Sizes are floating point, so a tiny difference is not a change: 11.995 against 12 passes,
    // 12.5 against 12 does not.
    const auto otherSize = [&font](double size) { return std::abs(font.size - size) >= 0.01; };
    // A named style's face depends on the fonts installed when it was
    // applied; its size does not.
    if (kind.style)
        return otherSize(kind.style->fontSize) ? looks | fontSizes : looks;
    // Family and size set separate bits so that the user is told which is lost. With a body at 12
    // points, a run of the same family at 14 sets fontSizes alone.
    if (body && font.family != body->family)
        looks |= fonts;
    if (body && otherSize(body->size))
        looks |= fontSizes;
    return looks;
}

bool isLeftAligned(const QTextBlockFormat& format)
{
    // The mask removes the vertical flags. A block that states no alignment counts as left;
    // centred, right-aligned and justified ones do not.
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    return !format.hasProperty(QTextFormat::BlockAlignment) ||
           (horizontal & (Qt::AlignLeft | Qt::AlignLeading)) != 0;
}

// Each test lists the kinds of block that excuse the look because it belongs to the kind: a list's
// indent, a callout's shading, a rule's bottom border.
unsigned paragraphLooksBeyondMarkdown(const QTextBlock& block, const MarkdownBlock& kind)
{
    unsigned looks = 0;
    const QTextBlockFormat format = block.blockFormat();
    // A named style excuses only its own alignment: a paragraph in a centred style is excused
    // while centred, but counts once it is set to the right.
    if (!isLeftAligned(format) && !kind.rule && !kind.objectsOnly &&
        !(kind.style && (format.alignment() & Qt::AlignHorizontal_Mask) == kind.style->alignment))
        looks |= alignments;
    // The first line's indent is tested against zero, not for being positive, so that a hanging
    // indent, which is negative, counts too.
    const bool indented = format.leftMargin() > 0 || format.rightMargin() > 0 || format.textIndent() != 0;
    if (indented && !kind.list && !kind.style && !kind.code && !kind.quote)
        looks |= indents;
    if (paragraphString(block, TextKeys::tarnoParagraphBg) && !kind.callout)
        looks |= shading;
    // The left border is missing here because markdownBlock() takes it as the sign of a quote.
    if (paragraphString(block, TextKeys::tarnoTopBorder) ||
        paragraphString(block, TextKeys::tarnoRightBorder) ||
        (paragraphString(block, TextKeys::tarnoBottomBorder) && !kind.rule))
        looks |= borders;
    return looks;
}

// How far the text is searched: to the first thing lost, which settles
// whether a save loses anything, or through the whole of it, to name each.
enum class Search
{
    first,
    every
};

unsigned looksBeyondMarkdownIn(const QTextDocument& text, Search search)
{
    // The body's font has to be known before the first run can be judged, so this pass covers the
    // whole text even for Search::first.
    const std::optional<Font> body = bodyFont(text);
    unsigned looks = 0;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        // The early end falls between blocks: the block with the first loss is still examined to
        // its end.
        if (looks && search == Search::first)
            return looks;
        const MarkdownBlock kind = markdownBlock(block);
        // Code is written as its text, and coloured again when read.
        if (kind.code)
            continue;
        looks |= paragraphLooksBeyondMarkdown(block, kind);
        // A rule's paragraph is checked for its borders and shading above, but its characters are
        // the line itself and have no look to lose.
        if (kind.rule)
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (isMarkdownConstruct(fragment))
                continue;
            const QTextCharFormat format = fragment.charFormat();
            looks |= runLooksBeyondMarkdown(format, kind, fontOf(format, text), body);
        }
    }
    return looks;
}

// Walks the tree of frames under `frame`; `nested` tells that a table lies somewhere above. A
// child frame that is no table still sets tables and formatting, but does not by itself make the
// tables inside it nested.
unsigned tableHoldings(const QTextFrame& frame, bool nested)
{
    unsigned held = 0;
    for (const QTextFrame* child : frame.childFrames()) {
        held |= tables | formatting;
        const auto* table = qobject_cast<const QTextTable*>(child);
        if (table) {
            if (nested)
                held |= nestedTables;
            // The inner break leaves only the row's loop, so the outer condition tests the bit
            // again to stop at the first merged cell. The bit may also come from a sibling table,
            // and then this one need not be scanned.
            for (int row = 0; row < table->rows() && !(held & mergedCells); ++row) {
                for (int column = 0; column < table->columns(); ++column) {
                    const QTextTableCell cell = table->cellAt(row, column);
                    if (cell.rowSpan() > 1 || cell.columnSpan() > 1) {
                        held |= mergedCells;
                        break;
                    }
                }
            }
        }
        // Once a table has been passed, the flag stays true all the way down, even through plain
        // frames in between.
        held |= tableHoldings(*child, nested || table);
    }
    return held;
}

// Gathers the bits of the zones, the tables, the paragraphs and the runs whatever `asked` says;
// `asked` and `search` govern only the Markdown comparison at the end. The result can therefore
// hold bits nobody asked about, and callers must mask it with the format's losses.
unsigned holdings(const TarnoDocument& document, unsigned asked, Search search)
{
    unsigned held = 0;
    for (const HeaderFooterZone zone : allHeaderFooterZones) {
        if (!isEmptyZone(document.zoneText(zone)))
            held |= isHeaderZone(zone) ? headers : footers;
    }
    const QTextDocument* text = document.attributedText.get();
    // A document without a body text can still lose its headers and footers.
    if (!text)
        return held;
    held |= tableHoldings(*text->rootFrame(), false);
    // Lives outside the loops because the comparison runs across paragraphs: each later run is
    // held against the first run of the whole text.
    std::optional<QTextCharFormat> first;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat paragraph = block.blockFormat();
        if (block.textList() || hasValue(paragraph, TextKeys::tarnoListType) ||
            (paragraph.hasProperty(QTextFormat::BlockAlignment) &&
             !(paragraph.alignment() & (Qt::AlignLeft | Qt::AlignLeading))) ||
            paragraph.indent() > 0 || paragraph.textIndent() != 0)
            held |= formatting;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (isObject(it.fragment())) {
                held |= formatting;
                // The order matters: whatever is neither a rule nor a formula is counted as a
                // picture.
                if (isHorizontalRule(format))
                    held |= rules;
                else if (isFormula(format))
                    held |= formulas;
                else
                    held |= pictures;
            }
            // A mark is a look as well as a note, so both bits are set; the same goes for comments
            // below.
            if (isNoteMark(format))
                held |= footnotes | formatting;
            if (isCommented(format))
                held |= comments | formatting;
            if (format.hasProperty(QTextFormat::ForegroundBrush) ||
                format.hasProperty(QTextFormat::BackgroundBrush))
                held |= formatting;
            if (hasOwnLook(format))
                held |= formatting;
            // One font and size for the whole text is the plain text's own.
            if (!first)
                first = format;
            else if (format.font() != first->font())
                held |= formatting;
        }
    }
    // The slowest question, only asked for Markdown.
    if (asked & looksBeyondMarkdown)
        held |= looksBeyondMarkdownIn(*text, search);
    return held;
}

// The field types whose shown text the office suite keeps from a DOCX in
// the Word 97-2004 file it writes, as measured with the suite installed
// here; of any other field, its own name for one in another language
// included, the file keeps nothing. INCLUDETEXT, IF, MACROBUTTON,
// EDITTIME and INFO are known to it but lose what they show.
const std::set<std::string, std::less<>> wordDocumentFields{"=",
                                                            "ADDRESSBLOCK",
                                                            "ADVANCE",
                                                            "ASK",
                                                            "AUTHOR",
                                                            "AUTONUM",
                                                            "AUTOTEXT",
                                                            "AUTOTEXTLIST",
                                                            "BARCODE",
                                                            "BIBLIOGRAPHY",
                                                            "BIDIOUTLINE",
                                                            "CITATION",
                                                            "COMMENTS",
                                                            "COMPARE",
                                                            "CREATEDATE",
                                                            "DATABASE",
                                                            "DATE",
                                                            "DOCPROPERTY",
                                                            "DOCVARIABLE",
                                                            "EMBED",
                                                            "EQ",
                                                            "FILENAME",
                                                            "FILESIZE",
                                                            "FILLIN",
                                                            "FORMCHECKBOX",
                                                            "FORMDROPDOWN",
                                                            "FORMTEXT",
                                                            "GOTOBUTTON",
                                                            "GREETINGLINE",
                                                            "HYPERLINK",
                                                            "INCLUDEPICTURE",
                                                            "INDEX",
                                                            "KEYWORDS",
                                                            "LASTSAVEDBY",
                                                            "LINK",
                                                            "LISTNUM",
                                                            "MERGEFIELD",
                                                            "MERGEREC",
                                                            "MERGESEQ",
                                                            "NEXT",
                                                            "NEXTIF",
                                                            "NOTEREF",
                                                            "NUMCHARS",
                                                            "NUMPAGES",
                                                            "NUMWORDS",
                                                            "PAGE",
                                                            "PAGEREF",
                                                            "PRINT",
                                                            "PRINTDATE",
                                                            "PRIVATE",
                                                            "QUOTE",
                                                            "RD",
                                                            "REF",
                                                            "REVNUM",
                                                            "SAVEDATE",
                                                            "SECTION",
                                                            "SECTIONPAGES",
                                                            "SEQ",
                                                            "SET",
                                                            "SKIPIF",
                                                            "STYLEREF",
                                                            "SUBJECT",
                                                            "SYMBOL",
                                                            "TA",
                                                            "TC",
                                                            "TEMPLATE",
                                                            "TIME",
                                                            "TITLE",
                                                            "TOA",
                                                            "TOC",
                                                            "USERADDRESS",
                                                            "USERINITIALS",
                                                            "USERNAME",
                                                            "XE"};

// What each format's writer drops; a format not named keeps everything.
unsigned lostBy(const ContentType& type)
{
    if (type == ContentType::plainText() || type == ContentType::text())
        return formatting | pictures | tables | zones | footnotes | comments | rules | formulas;
    // The formatting bit is left out, so bold text or a list alone is no loss here; only the finer
    // looks are.
    if (type == ContentType::markdown())
        return zones | comments | looksBeyondMarkdown | mergedCells | nestedTables;
    if (type == ContentType::rtf())
        return formulas;
    // Word 97-2004 gets this answer too, because its callers handle its fields before they come
    // here.
    return 0;
}

// What a kept shape is to the user: decorative words drawn along a path,
// the frame of a text box whose words the body shows, or any other drawing.
enum class ShapeKind
{
    shapedText,
    textBoxFrame,
    drawing
};

bool drawsShapedText(const KeptMarkup& markup)
{
    // The path element itself, whatever its prefix, not an attribute
    // ("textpathok") that merely allows one.
    static const QRegularExpression element(QStringLiteral("<(\\w+:)?textpath[\\s/>]"));
    // The plain search spares most pieces the conversion and the pattern. Both "<v:textpath on="
    // and "<v:path textpathok=" get past it, but only the first matches the pattern, which wants
    // the name right after "<" or a prefix.
    return std::any_of(markup.pieces.begin(), markup.pieces.end(), [](const std::string& piece) {
        return piece.find("textpath") != std::string::npos &&
               element.match(QString::fromStdString(piece)).hasMatch();
    });
}

ShapeKind shapeKind(const KeptMarkup& markup)
{
    // Tested first, so a shape that has both a text path and shown paragraphs counts as shaped
    // text.
    if (drawsShapedText(markup))
        return ShapeKind::shapedText;
    return markup.shownParagraphs.empty() ? ShapeKind::drawing : ShapeKind::textBoxFrame;
}

// "a", "a and b", "a, b, and c".
QString listed(QStringList names)
{
    // The "and " is joined to the last name beforehand, so that the separator falls in front of
    // it: two names are joined by a space, three or more by commas. One name comes back unchanged,
    // and an empty list gives an empty text.
    if (names.size() > 1)
        names.last().prepend(QStringLiteral("and "));
    return names.join(names.size() > 2 ? QStringLiteral(", ") : QStringLiteral(" "));
}

// Counts the kept shapes of the body and the zones by kind and words each count. The two Word
// formats get an empty list before anything is walked.
QStringList shapeNames(const TarnoDocument& document, const ContentType& type)
{
    if (type == ContentType::docx() || type == ContentType::doc())
        return {};
    std::set<const KeptMarkup*> seen; // a paragraph split in two names its shapes twice
    std::map<ShapeKind, int> counts;
    const auto count = [&](const QTextDocument* text) {
        if (!text)
            return;
        for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
            for (const KeptElement& element : keptElementsOf(block.blockFormat())) {
                // insert() reports true only for a pointer not met before, so the markup object's
                // address is what makes a shape distinct.
                if (element.markup && seen.insert(element.markup.get()).second)
                    ++counts[shapeKind(*element.markup)];
            }
        }
    };
    // The set and the counts are shared by these calls, so a markup object found in both the body
    // and a zone is counted once.
    count(document.attributedText.get());
    for (const HeaderFooterZone zone : allHeaderFooterZones)
        count(document.zoneText(zone).get());
    QStringList named;
    const auto name = [&](ShapeKind kind, const QString& one, const QString& many) {
        // Indexing adds a zero for a kind that was not met, and zero adds no words. Three frames
        // and one drawing give "3 text box frames (their text stays)" and "1 drawing".
        const int n = counts[kind];
        if (n == 1)
            named << QStringLiteral("1 ") + one;
        else if (n > 1)
            named << QString::number(n) + QLatin1Char(' ') + many;
    };
    name(ShapeKind::shapedText, QStringLiteral("piece of shaped text"),
         QStringLiteral("pieces of shaped text"));
    name(ShapeKind::textBoxFrame, QStringLiteral("text box frame (its text stays)"),
         QStringLiteral("text box frames (their text stays)"));
    name(ShapeKind::drawing, QStringLiteral("drawing"), QStringLiteral("drawings"));
    return named;
}

// What of this document a Markdown save drops, in the user's words.
QStringList markdownLosses(const TarnoDocument& document)
{
    const unsigned lost = lostBy(ContentType::markdown());
    // The whole text is searched because every loss has to be named; stopping at the first would
    // leave the sentence incomplete.
    const unsigned held = holdings(document, lost, Search::every) & lost;
    QStringList named;
    if (held & comments)
        named << QStringLiteral("comments");
    // The order here is the order in the sentence. Together with comments above, the table covers
    // the bits lostBy() gives for Markdown; a bit added there without a word here would be lost
    // unnamed.
    const std::pair<unsigned, const char*> kinds[] = {
        {headers, "header"},           {footers, "footer"},
        {textColours, "text colour"},  {highlights, "highlighting"},
        {underlines, "underlining"},   {fonts, "fonts"},
        {fontSizes, "font sizes"},     {raisedText, "raised or lowered text"},
        {alignments, "alignment"},     {indents, "indents"},
        {borders, "borders"},          {shading, "shading"},
        {mergedCells, "merged cells"}, {nestedTables, "tables inside tables"},
    };
    for (const auto& [kind, name] : kinds) {
        if (held & kind)
            named << QString::fromLatin1(name);
    }
    return named;
}

} // namespace

// Answers yes or no, so the Markdown search may stop at the first loss. Kept shapes play no part
// in this answer; they are named by the functions further down.
bool savingLosesContent(const TarnoDocument& document, const ContentType& type)
{
    if (type == ContentType::doc())
        return document.attributedText && !fieldsWordDocumentsDrop(*document.attributedText).isEmpty();
    const unsigned lost = lostBy(type);
    // A format that drops nothing is settled by the first test, without walking the document.
    return lost != 0 && (holdings(document, lost, Search::first) & lost) != 0;
}

// Names each dropped field type once, in the order they are first met in the given text.
QStringList fieldsWordDocumentsDrop(const QTextDocument& text)
{
    QStringList dropped;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A run's fields are stored in its format as one string, which may describe several
            // spans.
            const std::optional<QString> value =
                stringValue(it.fragment().charFormat(), TextKeys::fieldSpans);
            if (!value)
                continue;
            for (const FieldSpan& field : fieldSpansFrom(*value)) {
                // An instruction such as "=SUM(ABOVE)" may come back as one word, which the list
                // does not hold; cut down to "=" it is found.
                std::string type = fieldTypeAndRest(field.instruction).first;
                // A formula may be written without a space after its "=".
                if (type.starts_with('='))
                    type = "=";
                const QString name = QString::fromStdString(type);
                if (!wordDocumentFields.contains(type) && !dropped.contains(name))
                    dropped << name;
            }
        }
    }
    return dropped;
}

// An empty text means there is nothing to tell the user. Word 97-2004 is answered from its fields
// alone, Markdown from its lost looks followed by the shapes, and other formats from the shapes
// only.
QString namedSavingLosses(const TarnoDocument& document, const ContentType& type)
{
    if (type == ContentType::doc()) {
        const QStringList fields =
            document.attributedText ? fieldsWordDocumentsDrop(*document.attributedText) : QStringList();
        if (fields.isEmpty())
            return {};
        // With EDITTIME and INFO in the text, the sentence ends in "these fields show: EDITTIME,
        // INFO."
        return QStringLiteral("A Word 97-2004 file loses what these fields show: %1.")
            .arg(fields.join(QStringLiteral(", ")));
    }
    QStringList named;
    if (type == ContentType::markdown())
        named = markdownLosses(document);
    named += shapeNames(document, type);
    if (named.isEmpty())
        return {};
    // Comments and one drawing in a Markdown save give "This document's comments and 1 drawing
    // will be left out."
    return QStringLiteral("This document's %1 will be left out.").arg(listed(named));
}

QString shapesLeftOut(const TarnoDocument& document, const ContentType& type)
{
    // The bare phrase without a sentence around it, empty when no shape would be left out.
    return listed(shapeNames(document, type));
}

} // namespace tarno
