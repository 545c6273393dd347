/*
 * Gives the editor tests a shared application, repeatable documents and ways to measure the
 * result. makeDocument fixes the font and margin, and appendProse fills such a document with text
 * computed from paragraph numbers, so the same calls give the same content. linePlaces then
 * records where the lines fell as values that can be compared, and redRunsDown does the like for a
 * painted image. runTool hands exported files to outside programs.
 */
#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarno::test {

inline QApplication* ensureApp()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static. The application is made on the first call and is not deleted.
    static int argc = 1;
    static char name[] = "EditorTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// Output of a poppler tool, or nothing when poppler-utils is missing.
inline std::optional<QString> runTool(const QString& program, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    process.start(program, arguments);
    // A tool that exists but fails, or runs longer than 20 seconds, gives an empty string and not
    // nullopt. A caller can thus skip when the tool is missing and still fail when it goes wrong.
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline std::unique_ptr<QTextDocument> makeDocument()
{
    ensureApp();
    auto document = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPointSizeF(12);
    document->setDefaultFont(font);
    // Qt's default document margin would shift every line, so it is removed.
    document->setDocumentMargin(0);
    return document;
}

// Deterministic prose: paragraph n has 60 + (n * 37) % 80 words.
inline QString generatedParagraph(int n)
{
    static const char* words[] = {"layout", "pages",  "paper", "margin", "the",   "a",      "flows",
                                  "into",   "text",   "lines", "break",  "quiet", "column", "river",
                                  "stone",  "window", "of",    "and",    "with",  "every"};
    QString text;
    // The count runs from 60 to 139: paragraph 0 has 60 words, paragraph 1 has 97 and paragraph 2
    // has 134.
    const int count = 60 + (n * 37) % 80;
    for (int k = 0; k < count; ++k) {
        if (k) {
            text += u' ';
        }
        // 13 and 20 share no factor, so any 20 words in a row are all different. Paragraph 1
        // starts with indexes 7, 0 and 13: "into layout river".
        text += QString::fromLatin1(words[(n * 7 + k * 13) % 20]);
    }
    return text;
}

// Paragraphs of generated prose with 8 points after each and 115% lines.
inline void appendProse(QTextDocument& document, int paragraphs, int firstIndex = 0)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat format;
    format.setBottomMargin(8);
    format.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
    cursor.beginEditBlock();
    for (int n = 0; n < paragraphs; ++n) {
        // An empty document already has one block, which is formatted and filled in place.
        // Inserting a block there would leave a blank paragraph at the top.
        if (n > 0 || !document.isEmpty()) {
            cursor.insertBlock(format);
        } else {
            cursor.setBlockFormat(format);
        }
        cursor.insertText(generatedParagraph(firstIndex + n));
    }
    cursor.endEditBlock();
}

// Equality is exact, coordinates included. `textStart` counts from the start of the block, not of
// the document.
struct LinePlace
{
    int block = 0;
    int line = 0;
    int textStart = 0;
    int textLength = 0;
    qreal x = 0;
    qreal y = 0;
    bool operator==(const LinePlace&) const = default;
};

inline std::vector<LinePlace> linePlaces(const QTextDocument& document)
{
    std::vector<LinePlace> places;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int k = 0; k < layout->lineCount(); ++k) {
            const QTextLine line = layout->lineAt(k);
            places.push_back(
                {block.blockNumber(), k, line.textStart(), line.textLength(), line.x(), line.y()});
        }
    }
    return places;
}

// The strongly red stretches down one column of `image`, each as its first
// row and its number of rows.
inline std::vector<std::pair<int, int>> redRunsDown(const QImage& image, int x)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        const QColor pixel = image.pixelColor(x, y);
        // Pixels blended at an edge do not count: red half mixed with white has green and blue
        // near 128, above the limit of 80.
        if (!(pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80))
            continue;
        // The last stretch grows only if it ends right above this row. Red rows 10, 11, 12 and 20
        // give {10, 3} and {20, 1}.
        if (!runs.empty() && runs.back().first + runs.back().second == y)
            ++runs.back().second;
        else
            runs.emplace_back(y, 1);
    }
    return runs;
}

} // namespace tarno::test
