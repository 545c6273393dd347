/*
 * Rewrites the formats of pasted text in place so that it reads well on a white page. One step
 * cleans colours, fonts and picture sizes, one hands tables to HTMLTableHelper, and one turns
 * monospaced paragraphs into code blocks. Each checks its range, gathers what it will change, and
 * then writes inside a single edit block, so that the step counts as one edit. The run and code
 * steps change formats and not characters, so the positions they gathered stay valid while they
 * write.
 */
#include "Editor/PasteCleanup.h"

#include "Document/Code/SyntaxHighlighter.h"
#include "Document/Code/SyntaxTheme.h"
#include "Document/Html/HTMLTableHelper.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/DocumentFonts.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <vector>

namespace tarno {

namespace {

constexpr double codeFontSize = 13;
constexpr double lightLuminance = 0.6;
constexpr int codeTabStops = 12;
constexpr double codeTabInterval = 28;
constexpr double codeIndent = 16;
constexpr double codeSpacing = 2;

// The character count includes the separator that ends the last paragraph, hence the minus one. In
// a document holding "abc" the count is 4: position 0 with length 3 fits, position 1 with length 3
// does not.
bool insideText(const QTextDocument& text, int position, int length)
{
    return position >= 0 && length >= 0 && position + length <= text.characterCount() - 1;
}

// The first family set on the run itself, or the family its font resolves to when the run names
// none.
QString familyOf(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? format.font().family() : families.front();
}

// The runs of text that overlap the range, clipped to it.
struct StyledRun
{
    int position;
    int length;
    QTextCharFormat format;
};

// Returns copies of positions and formats, so the caller can reformat the text without disturbing
// a walk over its fragments. Paragraph separators belong to no fragment and so are in no run.
std::vector<StyledRun> runsIn(const QTextDocument& text, int position, int length)
{
    std::vector<StyledRun> runs;
    const int end = position + length;
    for (QTextBlock block = text.findBlock(position); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // For a range from 5 to 12 and a fragment from 3 to 9, the run starts at 5 and is 4
            // long.
            const int from = std::max(fragment.position(), position);
            const int to = std::min(fragment.position() + fragment.length(), end);
            if (from < to)
                runs.push_back({from, to - from, fragment.charFormat()});
        }
    }
    return runs;
}

// Replaces the run's whole format instead of merging, since a merge cannot take a property away.
// The format passed in must therefore start as a copy of the run's own, or bold, links and the
// like are lost.
void setFormat(QTextCursor& cursor, const StyledRun& run, const QTextCharFormat& format)
{
    cursor.setPosition(run.position);
    cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
}

// Weighs the channels by how bright they look: pure yellow gives 0.299 + 0.587 = 0.886 and is
// light, pure red gives 0.299 and is not.
bool isLight(const QBrush& brush)
{
    const QColor color = brush.color().toRgb();
    if (!color.isValid())
        return false;
    return 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF() > lightLuminance;
}

bool isMonospacedName(const QString& family)
{
    const QString lower = family.toLower();
    return lower.contains(QLatin1String("mono")) || lower.contains(QLatin1String("courier")) ||
           lower.contains(QLatin1String("menlo")) || lower.contains(QLatin1String("consolas")) ||
           lower.contains(QLatin1String("inconsolata"));
}

// Web pages size text in CSS pixels, which Qt's reader keeps as pixel
// sizes; a CSS pixel is three quarters of a point.
qreal pointSizeOf(const QTextCharFormat& format)
{
    // A point size wins over a pixel size. 16 pixels give 12 points, and 0 means the run has
    // neither, which setFamily takes as "set no size".
    if (format.fontPointSize() > 0)
        return format.fontPointSize();
    const int pixels = format.intProperty(QTextFormat::FontPixelSize);
    return pixels > 0 ? pixels * 0.75 : 0;
}

void setFamily(QTextCharFormat& format, const QString& family, qreal pointSize)
{
    format.setFontFamilies(QStringList{family});
    // Clears the other two ways a format can state a size, so that they cannot compete with the
    // point size set below.
    format.clearProperty(QTextFormat::FontPixelSize);
    format.clearProperty(QTextFormat::FontSizeAdjustment);
    if (pointSize > 0)
        format.setFontPointSize(pointSize);
}

// The first character's format of a paragraph, or nothing when it is empty.
std::optional<QTextCharFormat> firstCharacterFormat(const QTextBlock& block)
{
    const auto it = block.begin();
    if (it.atEnd())
        return std::nullopt;
    return it.fragment().charFormat();
}

// The first character decides for the whole paragraph. An empty paragraph has none and is not
// code, so it ends a run of code paragraphs.
bool isCodeParagraph(const QTextBlock& block)
{
    const std::optional<QTextCharFormat> format = firstCharacterFormat(block);
    return format && (format->fontFixedPitch() || isMonospacedName(familyOf(*format)));
}

// Works on a copy of the paragraph's own format, so what is not set here, such as alignment, is
// kept.
QTextBlockFormat codeParagraph(QTextBlockFormat format)
{
    format.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    format.setTopMargin(codeSpacing);
    format.setBottomMargin(codeSpacing);
    format.setLeftMargin(codeIndent);
    format.setTextIndent(0);
    QList<QTextOption::Tab> tabs;
    // Left tab stops at 28, 56 and so on up to 336.
    for (int i = 1; i <= codeTabStops; ++i)
        tabs.append(QTextOption::Tab(i * codeTabInterval, QTextOption::LeftTab));
    format.setTabPositions(tabs);
    return format;
}

// Holds just the properties code must have. It is merged into the text, so others, such as an
// underline, survive.
QTextCharFormat codeCharacters()
{
    const SyntaxTheme& theme = SyntaxTheme::defaultTheme();
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("Courier")});
    format.setFontPointSize(codeFontSize);
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontFixedPitch(true);
    format.setForeground(theme.plainColor);
    return format;
}

// A span of character positions, `end` not included. `start` is the start of a paragraph, which
// may lie before the range asked for.
struct CodeBlock
{
    int start;
    int end;
};

// Walks the paragraphs with `open` holding the start of the current run of code, if there is one.
// Code paragraphs "ab" and "cd" at 0 and 3, followed by a plain one at 6, give the block from 0 to
// 6.
std::vector<CodeBlock> findCodeBlocks(const QTextDocument& text, int position, int length)
{
    std::vector<CodeBlock> blocks;
    const int end = position + length;
    std::optional<int> open;
    for (QTextBlock block = text.findBlock(position); block.isValid() && block.position() < end;
         block = block.next()) {
        const bool code = isCodeParagraph(block);
        if (code && !open) {
            open = block.position();
        } else if (!code && open) {
            if (*open < block.position())
                blocks.push_back({*open, block.position()});
            open.reset();
        }
    }
    // Code that lasts to the end of the range meets no plain paragraph to close it, so it is
    // closed here.
    if (open && *open < end)
        blocks.push_back({*open, end});
    return blocks;
}

// Splits the block into lines, remembers where each starts in the document, and lays the
// highlighter's colours over those positions.
void colourCode(QTextCursor& cursor, const CodeBlock& block, const QTextCharFormat& base)
{
    QTextDocument& text = *cursor.document();
    QStringList lines;
    std::vector<int> starts;
    for (QTextBlock paragraph = text.findBlock(block.start);
         paragraph.isValid() && paragraph.position() < block.end; paragraph = paragraph.next()) {
        // A line break inside a paragraph ends a line of code too.
        int start = paragraph.position();
        for (const QString& line : paragraph.text().split(QChar::LineSeparator)) {
            lines.append(line);
            starts.push_back(start);
            // One more than the line's length, for the separator after it: in a paragraph at 10
            // holding two lines of two characters, the second starts at 13.
            start += int(line.size()) + 1;
        }
    }
    // The guess is made from the whole block, as a single line seldom holds enough clues.
    const QString name = PasteCleanup::guessLanguage(lines.join(QLatin1Char('\n')));
    const LanguageSyntax* language =
        name.isEmpty() ? nullptr : SyntaxHighlighter::language(std::nullopt, name);
    // Without a known language the code keeps the plain colour it already has.
    if (!language)
        return;
    // One flag for the whole block, not one per line, because a block comment can run over several
    // lines.
    bool inBlockComment = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        int at = starts[size_t(i)];
        for (const HighlightedRun& run : SyntaxHighlighter::highlightLine(
                 lines.at(i), *language, SyntaxTheme::defaultTheme(), base, inBlockComment)) {
            const int length = int(run.text.size());
            // The last line may reach past the block's end when the range stops inside a
            // paragraph; runs that cross it are left uncoloured.
            if (length > 0 && at + length <= std::min(block.end, text.characterCount() - 1)) {
                // Merges the colour alone, leaving the family and size set for the block as they
                // are.
                QTextCharFormat colour;
                colour.setForeground(run.format.foreground());
                cursor.setPosition(at);
                cursor.setPosition(at + length, QTextCursor::KeepAnchor);
                cursor.mergeCharFormat(colour);
            }
            // Advances past skipped runs too, so that the ones after them still land on their own
            // characters.
            at += length;
        }
    }
}

} // namespace

// A keyword must match the whole name, ignoring case and outer spaces: " System-UI " is hidden,
// "system-ui-x" is not.
bool PasteCleanup::isHiddenSystemFont(const QString& family)
{
    static const std::array<QLatin1String, 8> keywords{
        QLatin1String("system-ui"),          QLatin1String("-apple-system"),
        QLatin1String("blinkmacsystemfont"), QLatin1String("ui-sans-serif"),
        QLatin1String("ui-serif"),           QLatin1String("ui-monospace"),
        QLatin1String("ui-rounded"),         QLatin1String("-webkit-system-font"),
    };
    const QString name = family.trimmed();
    if (name.startsWith(QLatin1Char('.')))
        return true;
    return std::any_of(keywords.cbegin(), keywords.cend(), [&](QLatin1String keyword) {
        return name.compare(keyword, Qt::CaseInsensitive) == 0;
    });
}

void PasteCleanup::lightCleanPastedRange(QTextDocument& text, int position, int length, qreal maxWidth)
{
    if (!insideText(text, position, length))
        return;
    const qreal limit = maxWidth > 0 ? maxWidth : 500;
    QTextCursor cursor(&text);
    cursor.beginEditBlock();
    for (const StyledRun& run : runsIn(text, position, length)) {
        QTextCharFormat format = run.format;
        format.clearBackground();
        // Text without a colour of its own is left alone; a light colour is removed, so the text
        // falls back to the default one.
        if (format.hasProperty(QTextFormat::ForegroundBrush) && isLight(format.foreground()))
            format.clearForeground();
        const QString family = familyOf(format);
        // Pictures and other objects also sit in the text as characters with a format, and the
        // font change is not for them.
        if (format.objectType() == QTextFormat::NoObject && isHiddenSystemFont(family)) {
            if (format.fontFixedPitch() || family.contains(QLatin1String("mono"), Qt::CaseInsensitive))
                setFamily(format, QStringLiteral("Courier"), codeFontSize);
            else
                setFamily(format, defaultSansFamily(), pointSizeOf(format));
        }
        if (isPicture(format)) {
            const QSizeF size = objectSize(format);
            if (size.width() > limit) {
                // Both sides are scaled by one factor: 1000 by 400 with a limit of 500 becomes 500
                // by 200.
                const qreal factor = limit / size.width();
                format.setProperty(QTextFormat::ImageWidth, size.width() * factor);
                format.setProperty(QTextFormat::ImageHeight, size.height() * factor);
            }
        }
        // Runs that need no change are not written, which spares the document needless edits.
        if (format != run.format)
            setFormat(cursor, run, format);
    }
    cursor.endEditBlock();
}

void PasteCleanup::fixPastedTableWidths(QTextDocument& text, int position, int length)
{
    if (!insideText(text, position, length))
        return;
    // Outer tables only: a table inside a cell keeps its own look.
    std::vector<QTextTable*> tables;
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        // Any overlap counts, both ends included: for a range from 10 to 20, a table from 5 to 12
        // is taken.
        if (table && table->firstPosition() <= position + length && table->lastPosition() >= position)
            tables.push_back(table);
    }
    if (tables.empty())
        return;
    QTextCursor cursor(&text);
    cursor.beginEditBlock();
    for (QTextTable* table : tables)
        HTMLTableHelper::applyPastedTableLook(*table);
    cursor.endEditBlock();
}

// The rules are tried from top to bottom and the first that holds wins, so their order matters:
// `const q = "SELECT a"` is "js" because that rule comes before the one for "sql". Matching is
// case-sensitive.
QString PasteCleanup::guessLanguage(const QString& code)
{
    const QString t = code.trimmed();
    auto has = [&](const char* needle) { return t.contains(QLatin1String(needle)); };
    if (has("import Foundation") || (has("func ") && has("let ")) || (has("var ") && has("->")))
        return QStringLiteral("swift");
    // The test for a brace keeps languages that put their blocks in braces out of this rule.
    if (has("def ") && has(":") && !has("{"))
        return QStringLiteral("py");
    if (has("function ") || has("const ") || has("=> "))
        return QStringLiteral("js");
    if (has("#include") || has("int main("))
        return QStringLiteral("cpp");
    if (has("public class ") || has("System.out"))
        return QStringLiteral("java");
    if (has("<html") || has("</div>") || has("</p>"))
        return QStringLiteral("html");
    if (has("SELECT ") || has("FROM ") || has("WHERE "))
        return QStringLiteral("sql");
    if (t.startsWith(QLatin1String("#!/bin/")) || has("echo ") || has("fi\n"))
        return QStringLiteral("sh");
    if (has("fn ") && has("->") && has("let mut "))
        return QStringLiteral("rs");
    return {};
}

// Finds the blocks first, then gives each its paragraph format, its character format and its
// syntax colours.
void PasteCleanup::styleCodeBlocks(QTextDocument& text, int position, int length)
{
    if (!insideText(text, position, length))
        return;
    const std::vector<CodeBlock> blocks = findCodeBlocks(text, position, length);
    if (blocks.empty())
        return;
    const QTextCharFormat characters = codeCharacters();
    QTextCursor cursor(&text);
    cursor.beginEditBlock();
    for (const CodeBlock& block : blocks) {
        for (QTextBlock paragraph = text.findBlock(block.start);
             paragraph.isValid() && paragraph.position() < block.end; paragraph = paragraph.next()) {
            cursor.setPosition(paragraph.position());
            cursor.setBlockFormat(codeParagraph(paragraph.blockFormat()));
        }
        cursor.setPosition(block.start);
        cursor.setPosition(block.end, QTextCursor::KeepAnchor);
        // Must come before colourCode: it sets the plain colour on the whole block and would wipe
        // out the syntax colours if it ran later.
        cursor.mergeCharFormat(characters);
        QTextCharFormat base = characters;
        colourCode(cursor, block, base);
    }
    cursor.endEditBlock();
}

} // namespace tarno
