/*
 * Turns source text into a document of coloured, numbered lines, and decides by content type which
 * files get that treatment. highlight() makes a fresh document and lets insertListing() fill it;
 * the latter also works alone at a cursor in an existing text. Each line becomes one paragraph:
 * first its number, marked as display-only, then the runs the highlighter returns. The block
 * comment state passes from one line to the next, so lines have to be handled in order.
 */
#include "Document/Code/CodeListing.h"

#include "Document/Code/SyntaxHighlighter.h"
#include "Document/Text/DisplayOnlyText.h"

#include <QList>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <array>

namespace tarno {

namespace {

constexpr int tabStopCount = 12;
constexpr double tabStopWidth = 28;

QTextBlockFormat codeBlockFormat()
{
    QTextBlockFormat format;
    format.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    format.setBottomMargin(0);
    format.setTopMargin(0);
    QList<QTextOption::Tab> tabs;
    // Stops count from 1 because one at 0 would not move the text: 28, 56 and so on up to 12 * 28
    // = 336.
    for (int k = 1; k <= tabStopCount; ++k)
        tabs.append(QTextOption::Tab(k * tabStopWidth, QTextOption::LeftTab));
    format.setTabPositions(tabs);
    return format;
}

// Types that stand for source code, scripts and the markup and data
// languages of the highlighter; parents count too.
bool isCodeTypeName(const QString& name)
{
    // The size is part of the type: one name too many does not compile, and one too few leaves a
    // null pointer at the end. Change it together with the list.
    static const std::array<const char*, 44> names{"text/x-csrc",
                                                   "text/x-chdr",
                                                   "text/x-c++src",
                                                   "text/x-c++hdr",
                                                   "text/x-csharp",
                                                   "text/x-java",
                                                   "text/x-python",
                                                   "text/x-python3",
                                                   "application/x-python",
                                                   "text/javascript",
                                                   "application/javascript",
                                                   "application/x-javascript",
                                                   "application/typescript",
                                                   "text/x-typescript",
                                                   "text/x-go",
                                                   "text/rust",
                                                   "text/x-rust",
                                                   "application/x-ruby",
                                                   "text/x-ruby",
                                                   "application/x-php",
                                                   "text/x-php",
                                                   "text/x-kotlin",
                                                   "text/x-r",
                                                   "text/x-rsrc",
                                                   "text/x-swift",
                                                   "text/x-sql",
                                                   "application/sql",
                                                   "application/x-shellscript",
                                                   "text/x-shellscript",
                                                   "text/html",
                                                   "application/xhtml+xml",
                                                   "application/xml",
                                                   "text/xml",
                                                   "application/json",
                                                   "application/x-yaml",
                                                   "text/x-yaml",
                                                   "application/yaml",
                                                   "text/css",
                                                   "text/markdown",
                                                   "text/x-markdown",
                                                   "application/x-plist",
                                                   "text/x-objcsrc",
                                                   "text/x-scheme",
                                                   "application/x-perl"};
    for (const char* candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

bool CodeListing::isCodeFile(const QMimeType& type)
{
    if (!type.isValid())
        return false;
    // The type's own name is tried first; a type missing from the table still passes when one of
    // its ancestors is listed.
    if (isCodeTypeName(type.name()))
        return true;
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.cbegin(), ancestors.cend(), isCodeTypeName);
}

std::unique_ptr<QTextDocument> CodeListing::highlight(const QString& text, const LanguageSyntax& language,
                                                      const SyntaxTheme& theme)
{
    auto document = std::make_unique<QTextDocument>();
    // With undo off during filling, the first undo of the reader cannot take the listing itself
    // away.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    insertListing(cursor, text, language, theme);
    document->setUndoRedoEnabled(true);
    watchDisplayOnlyText(document.get());
    return document;
}

void CodeListing::insertListing(QTextCursor& cursor, const QString& text, const LanguageSyntax& language,
                                const SyntaxTheme& theme)
{
    const QTextBlockFormat blockFormat = codeBlockFormat();
    QTextCharFormat base;
    base.setFont(theme.font);
    base.setForeground(theme.plainColor);
    QTextCharFormat number;
    // Same font as the code, so the numbers keep to its character widths; the display-only mark is
    // what lets the file's text be read back without them.
    number.setFont(theme.font);
    number.setForeground(QColor::fromRgbF(0.6f, 0.6f, 0.6f));
    setDisplayOnly(number);

    // Splitting keeps empty parts, so an empty text still gives one numbered line, and "a\n" gives
    // two.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int width = int(QString::number(lines.size()).size());
    // Lives outside the loop, so that a comment opened on one line still holds on the next.
    bool inBlockComment = false;

    // Groups all insertions, so at a cursor in an undoable document one undo removes the listing.
    cursor.beginEditBlock();
    // The first line uses the cursor's own paragraph, which takes the code format; the loop opens
    // a new paragraph from the second line on.
    cursor.setBlockFormat(blockFormat);
    cursor.setBlockCharFormat(base);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(blockFormat, base);
        cursor.insertText(QStringLiteral("%1  ").arg(i + 1, width), number);
        for (const HighlightedRun& run :
             SyntaxHighlighter::highlightLine(lines.at(i), language, theme, base, inBlockComment))
            cursor.insertText(run.text, run.format);
    }
    // Typing after the listing continues in code, not in grey numbers.
    cursor.setCharFormat(base);
    cursor.endEditBlock();
}

} // namespace tarno
