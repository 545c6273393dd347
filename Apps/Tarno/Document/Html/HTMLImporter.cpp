/*
 * Turns HTML into a QTextDocument whose text carries explicit fonts, spacing, picture runs and
 * typed list markers. Qt's reader builds the document first, and a series of passes then rewrites
 * it in place. The passes over pictures and fonts gather their edits while walking the fragments
 * and apply them afterwards, so text is not removed or reformatted under the iterator. The order
 * counts: spacing reads the sizes the font pass wrote, and the markers copy the finished format of
 * the text they precede.
 */
#include "Document/Html/HTMLImporter.h"

#include "Document/Html/HTMLTableNesting.h"
#include "Document/Html/RestrictedResourceDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/BoundedFontSizes.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/TextAttributes.h"
#include "Platform/TextFill.h"
#include "TarnoEngine/DocxValues.h"

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <algorithm>
#include <vector>

namespace tarno {

namespace {

// Qt's reader sizes text relative to the document's default font; 12 points
// makes an <h1> 24 points, as readers of web pages expect.
constexpr double readerBaseSize = 12;
constexpr double codeFontSize = 13;
const QString codeFamily = QStringLiteral("Courier");

// Goes by the fixed pitch flag or else by name, case ignored: "DejaVu Sans Mono" matches on
// "mono". The resolved font's family is tried along with the listed ones.
bool isMonospaced(const QTextCharFormat& format)
{
    if (format.fontFixedPitch())
        return true;
    QStringList families = format.fontFamilies().toStringList();
    families.append(format.font().family());
    return std::any_of(families.cbegin(), families.cend(), [](const QString& family) {
        const QString lower = family.toLower();
        return lower.contains(QLatin1String("courier")) || lower.contains(QLatin1String("mono"));
    });
}

bool familyExists(const QString& family)
{
    // A family that is not installed still counts when Qt has a substitute registered for it.
    return QFontDatabase::hasFamily(family) || !QFont::substitutes(family).isEmpty();
}

// `old` supplies whatever is not about the font, such as colours and links, and decides whether
// this is code; `resolved` supplies size, weight and slant with the default font worked in.
QTextCharFormat rewrittenFont(const QTextCharFormat& old, const QFont& resolved, const QString& family)
{
    QTextCharFormat format = old;
    // A size step or pixel size left here would compete with the point size set below.
    format.clearProperty(QTextFormat::FontSizeAdjustment);
    format.clearProperty(QTextFormat::FontPixelSize);
    format.clearProperty(QTextFormat::FontStyleHint);
    // Code gets one fixed look, whatever size, weight or slant it had, so code inside a heading
    // loses the heading's bold.
    if (isMonospaced(old)) {
        format.setFontFamilies(QStringList{codeFamily});
        format.setFontPointSize(codeFontSize);
        format.setFontWeight(QFont::Normal);
        format.setFontItalic(false);
        format.setFontFixedPitch(true);
        return format;
    }
    format.setFontFamilies(QStringList{family});
    // pointSizeF() is -1 for a font sized in pixels, which then falls back to 12 points.
    format.setFontPointSize(resolved.pointSizeF() > 0 ? resolved.pointSizeF() : readerBaseSize);
    // Weights collapse to two: 600 and up becomes bold, 500 becomes normal.
    format.setFontWeight(resolved.weight() >= QFont::DemiBold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(resolved.italic());
    format.clearProperty(QTextFormat::FontFixedPitch);
    return format;
}

// A pending change to one run of characters. Positions are those of the document before any edit
// is applied; `format` is not used when `remove` is set.
struct FragmentEdit
{
    int position = 0;
    int length = 0;
    QTextCharFormat format;
    bool remove = false;
};

// A picture as Qt's reader leaves it (a URL) becomes a picture run with its
// own bytes, or nothing when the URL is not inline data.
FragmentEdit pictureEdit(const QTextFragment& fragment)
{
    // Starts as a removal, so each early return below drops the picture.
    FragmentEdit edit{fragment.position(), fragment.length(), {}, true};
    const QTextImageFormat image = fragment.charFormat().toImageFormat();
    const std::optional<QByteArray> bytes = dataUrlBytes(image.name());
    if (!bytes)
        return edit;
    const QImage decoded = QImage::fromData(*bytes);
    if (decoded.isNull())
        return edit;
    double width = image.width() > 0 ? image.width() : decoded.width();
    double height = image.height() > 0 ? image.height() : decoded.height();
    // With one side given, the other follows the picture's proportions: a 400 by 200 picture with
    // width 100 gets height 200 * 100 / 400 = 50.
    if (image.width() > 0 && image.height() <= 0)
        height = decoded.height() * width / std::max(1, decoded.width());
    else if (image.height() > 0 && image.width() <= 0)
        width = decoded.width() * height / std::max(1, decoded.height());
    const ImageRun run = ImageRun::withData(Bytes(bytes->cbegin(), bytes->cend()), width, height);
    QTextCharFormat format = insertedImageFormat(run, QSizeF(width, height));
    edit.format = format;
    edit.remove = false;
    return edit;
}

// Expects the edits in ascending order and not overlapping, as a walk over the blocks yields them.
// Formats are replaced, not merged, so properties that were cleared really go.
void applyEdits(QTextDocument& document, const std::vector<FragmentEdit>& edits)
{
    QTextCursor cursor(&document);
    // Back to front: removing a picture leaves the earlier positions valid.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        if (it->remove)
            cursor.removeSelectedText();
        else
            cursor.setCharFormat(it->format);
    }
}

void rewriteFonts(QTextDocument& document, const QString& family)
{
    std::vector<FragmentEdit> edits;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // A picture's format holds the picture itself, so objects keep theirs untouched.
            if (format.objectType() != QTextFormat::NoObject)
                continue;
            const QFont resolved = format.font(); // resolved against the default font
            edits.push_back(
                {fragment.position(), fragment.length(), rewrittenFont(format, resolved, family)});
        }
        // Text typed into an empty paragraph takes the block's own format.
        if (block.length() <= 1) {
            // The length counts the paragraph separator, so 1 means empty. Setting the format
            // during the walk is fine here, as it moves none of the positions already gathered.
            QTextCursor cursor(block);
            const QTextCharFormat format = block.charFormat();
            cursor.setBlockCharFormat(rewrittenFont(format, format.font(), family));
        }
    }
    applyEdits(document, edits);
}

// Only raises margins: larger ones from the HTML stay. The first fragment's format stands for the
// whole paragraph, and the block's own format does so when there is no text.
void raiseParagraphSpacing(QTextDocument& document)
{
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        QTextCharFormat first = block.charFormat();
        if (auto it = block.begin(); !it.atEnd())
            first = it.fragment().charFormat();
        // rewriteFonts has already turned relative sizes into points; a format still without one
        // counts as 12.
        const double size = first.fontPointSize() > 0 ? first.fontPointSize() : readerBaseSize;
        const bool bold = first.fontWeight() >= QFont::DemiBold;
        double before = 0;
        double after = 0;
        // Bold 24 point text gets at least 16 above and 8 below; plain 12 point text gets 0 and,
        // through the last test, 4.
        if (bold && size >= 24) {
            before = 16;
            after = 8;
        } else if (bold && size >= 18) {
            before = 12;
            after = 6;
        } else if (bold && size >= 15) {
            before = 10;
            after = 4;
        }
        if (size <= 14)
            after = std::max(after, 4.0);
        format.setTopMargin(std::max(format.topMargin(), before));
        format.setBottomMargin(std::max(format.bottomMargin(), after));
        const bool proportional = format.lineHeightType() == QTextBlockFormat::ProportionalHeight;
        // Proportional spacing of 105 percent or more is kept; any other kind, fixed heights
        // included, becomes 115 percent.
        if (!proportional || format.lineHeight() < 105)
            format.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
}

// Discs, circles, squares and any style not named here become plain bullets.
ParagraphStyle::ListType listTypeOf(QTextListFormat::Style style)
{
    using T = ParagraphStyle::ListType;
    switch (style) {
    case QTextListFormat::ListDecimal:
        return T::numbered;
    case QTextListFormat::ListLowerAlpha:
        return T::lowerAlpha;
    case QTextListFormat::ListUpperAlpha:
        return T::upperAlpha;
    case QTextListFormat::ListLowerRoman:
        return T::lowerRoman;
    case QTextListFormat::ListUpperRoman:
        return T::upperRoman;
    default:
        return T::bullet;
    }
}

// Lists stand in the text as typed markers, as every other reader leaves
// them: Qt's own lists are neither drawn on the page nor saved.
void typeListMarkers(QTextDocument& document)
{
    // What a list item needs once its list is gone. It is found again by block number, because
    // typed markers shift positions but add no paragraphs.
    struct Item
    {
        int blockNumber;
        ParagraphStyle::ListType type;
        int level;
        int number;
    };
    // Numbered before any list is taken apart, which renumbers the rest.
    std::vector<Item> items;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (const QTextList* list = block.textList()) {
            const QTextListFormat format = list->format();
            // Qt gives an outermost list indent 1, which is level 0 here, and counts items from 0,
            // hence the + 1 for the marker.
            items.push_back({block.blockNumber(), listTypeOf(format.style()),
                             std::clamp(format.indent() - 1, 0, docx::maxListLevel),
                             list->itemNumber(block) + 1});
        }
    }
    QTextCursor cursor(&document);
    for (const Item& item : items) {
        const QTextBlock block = document.findBlockByNumber(item.blockNumber);
        if (QTextList* list = block.textList())
            list->remove(block);
        const bool bullet = item.type == ParagraphStyle::ListType::bullet;
        QTextCharFormat keys;
        setValue(keys, TextKeys::tarnoListType, listTypeValue(bullet, item.level));
        QTextBlockFormat blockFormat = block.blockFormat();
        // The left margin carries the whole indent; a block indent beside it would add to it. At
        // level 1 the margin is 2 * 28 = 56 and the first line, with its marker, starts at 56 - 16
        // = 40.
        blockFormat.setIndent(0);
        const double headIndent = (item.level + 1) * 28.0;
        blockFormat.setLeftMargin(headIndent);
        blockFormat.setTextIndent(-16);
        blockFormat.merge(keys);
        setValue(blockFormat, TextKeys::listMarkerFormat, listMarkerFormatName(item.type));
        cursor.setPosition(block.position());
        cursor.setBlockFormat(blockFormat);
        cursor.mergeBlockCharFormat(keys);
        // Stops short of the paragraph separator, so the next paragraph is not touched.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(keys);

        // Read after the merges above, so the marker carries the list key as the text does.
        QTextCharFormat markerFormat = block.charFormat();
        if (auto it = block.begin(); !it.atEnd())
            markerFormat = it.fragment().charFormat();
        // An item that starts with a picture would otherwise pass the picture's format on to the
        // marker.
        if (markerFormat.isImageFormat() || markerFormat.objectType() != QTextFormat::NoObject)
            markerFormat = block.charFormat();
        cursor.setPosition(block.position());
        cursor.insertText(listMarker(item.type, item.level, item.number) + u' ', markerFormat);
    }
}

} // namespace

void HTMLImporter::adoptPictures(QTextDocument& document)
{
    std::vector<FragmentEdit> edits;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                edits.push_back(pictureEdit(it.fragment()));
        }
    }
    applyEdits(document, edits);
}

// Returns null when the text is not valid UTF-16 or setHtml reports failure. A `defaultFamily`
// that is empty gives way to the fallback family, and one this system lacks to its general font.
std::unique_ptr<QTextDocument> HTMLImporter::parse(const QString& html, const QString& defaultFamily)
{
    // Lone surrogates have no UTF-8 form.
    if (!QStringView(html).isValidUtf16())
        return nullptr;
    QString family = defaultFamily.isEmpty() ? fallbackFamily() : defaultFamily;
    if (!familyExists(family))
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();

    auto document = std::make_unique<RestrictedResourceDocument>();
    QFont base = document->defaultFont();
    base.setPointSizeF(readerBaseSize);
    // Must come before the passes, since rewriteFonts resolves relative sizes against this font.
    document->setDefaultFont(base);
    if (!HTMLTableNesting::setHtml(*document, html))
        return nullptr;
    {
        const TextFill fill(*document);
        boundFontSizes(*document);
        adoptPictures(*document);
        rewriteFonts(*document, family);
        raiseParagraphSpacing(*document);
        typeListMarkers(*document);
    }
    registerAttachmentHandlers(document.get());
    return document;
}

} // namespace tarno
