/*
 * Walks the paragraphs of a text document to derive its headings and its commented stretches, and
 * removes a comment again. Listing and deleting comments both go through commentRuns, so they
 * agree on where a comment begins and ends. Deletion finds the runs anew from the card's id or
 * place, because the text may have changed since the card was made.
 */
#include "Window/DocumentLists.h"

#include "Document/Text/NoteMarks.h"

#include "Document/Text/TextAttributes.h"
#include "Window/DocumentCounts.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <QSet>

#include <optional>

namespace tarno {

namespace {

// Names are matched exactly, including case. Any other name yields no level, which leaves the
// decision to the font.
std::optional<int> levelForStyle(const QString& name)
{
    if (name == QLatin1String("Title") || name == QLatin1String("Heading 1"))
        return 1;
    if (name == QLatin1String("Heading 2"))
        return 2;
    if (name == QLatin1String("Heading 3"))
        return 3;
    if (name == QLatin1String("Heading 4"))
        return 4;
    return std::nullopt;
}

// A weight or size the characters do not set comes from the document's default font. Bold 15 point
// text gives level 3, bold 12 point gives none, and 20 point text below bold gives none.
std::optional<int> levelForFont(const QTextCharFormat& format, const QFont& defaultFont)
{
    const int weight =
        format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() : defaultFont.weight();
    if (weight < QFont::Bold)
        return std::nullopt;
    const double size = format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0
                            ? format.fontPointSize()
                            : defaultFont.pointSizeF();
    if (size >= 20)
        return 1;
    if (size >= 16)
        return 2;
    if (size >= 14)
        return 3;
    return std::nullopt;
}

QString cutTitle(const QString& trimmed)
{
    // Counted in grapheme clusters, so the cut never splits a combined character; the three dots
    // are part of the limit.
    if (graphemeCount(trimmed) <= OutlineEntry::titleLimit)
        return trimmed;
    return graphemePrefix(trimmed, OutlineEntry::titleLimit - 3) + QStringLiteral("...");
}

// One stretch of characters with an equal comment value.
struct CommentRun
{
    // Document positions, with the end exclusive.
    int from = 0;
    int to = 0;
    QString text;
    std::optional<QString> id;
};

std::vector<CommentRun> commentRuns(const QTextDocument& document)
{
    std::vector<CommentRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const std::optional<QString> value = stringValue(format, TextKeys::comment);
            const int from = fragment.position();
            const int to = from + fragment.length();
            if (!value)
                continue;
            // A run continues over the paragraph separator between two
            // pieces that carry the same comment.
            if (!runs.empty() && runs.back().text == *value &&
                (runs.back().to == from || (runs.back().to + 1 == from && from == block.position()))) {
                // The separator takes one position: a run ending at 20 continues in a paragraph
                // that starts at 21. An empty paragraph between them moves the start to 22 and so
                // begins a new run.
                runs.back().to = to;
                continue;
            }
            runs.push_back({from, to, *value, stringValue(format, TextKeys::commentId)});
        }
    }
    return runs;
}

QString excerptOf(const QString& raw, int from, int length)
{
    // With 75 units and a high surrogate as the 60th, the cut moves back to 59, and the pair is
    // left out whole.
    int cut = std::min(length, CommentEntry::excerptLimit);
    // Never half of a surrogate pair.
    if (cut < length && cut > 0 && raw.at(from + cut - 1).isHighSurrogate())
        --cut;
    QString excerpt = raw.mid(from, cut);
    // Raw text keeps paragraph and line separators as special characters; a blank for each puts
    // the excerpt on one line.
    excerpt.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    excerpt.replace(QChar::LineSeparator, QLatin1Char(' '));
    if (length > CommentEntry::excerptLimit)
        excerpt += QStringLiteral("...");
    return excerpt;
}

} // namespace

std::vector<OutlineEntry> outlineEntries(const QTextDocument& text)
{
    std::vector<OutlineEntry> entries;
    const QFont defaultFont = text.defaultFont();
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QString trimmed = block.text().trimmed();
        if (trimmed.isEmpty())
            continue;
        const QTextCharFormat format = firstCharacterFormat(block);
        std::optional<int> level;
        if (const std::optional<QString> style = stringValue(format, TextKeys::paragraphStyleName))
            level = levelForStyle(*style);
        // Also reached when a style name is present but is not a heading, so a bold 16 point
        // paragraph of another style is still listed at level 2.
        if (!level)
            level = levelForFont(format, defaultFont);
        if (!level)
            continue;
        entries.push_back({QUuid::createUuid(), cutTitle(trimmed), *level, block.position()});
    }
    return entries;
}

std::vector<CommentEntry> commentEntries(const QTextDocument& text)
{
    std::vector<CommentEntry> entries;
    // Raw text has one unit per document position, so a run's positions index it directly.
    const QString raw = text.toRawText();
    QSet<QString> seen;
    for (const CommentRun& run : commentRuns(text)) {
        // Editing can part a comment into pieces; it stays one card.
        if (run.id) {
            // The first piece supplies the excerpt and location. Runs without an id are never
            // merged here, so each gets its own card.
            if (seen.contains(*run.id))
                continue;
            seen.insert(*run.id);
        }
        CommentEntry entry;
        entry.hasStoredId = run.id.has_value();
        // The made-up id is not written to the text, so deleteComment cannot search for it and
        // goes by place instead.
        entry.id = run.id ? *run.id : QUuid::createUuid().toString(QUuid::WithoutBraces);
        entry.text = run.text;
        entry.excerpt = excerptOf(raw, run.from, run.to - run.from);
        entry.charLocation = run.from;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool deleteComment(QTextDocument& text, const CommentEntry& entry)
{
    std::vector<CommentRun> targets;
    for (const CommentRun& run : commentRuns(text)) {
        // Without an id, a card at position 40 matches a run from 35 to 50 with the same text, but
        // not one that starts at 41 or ends at 40.
        const bool match = entry.hasStoredId
                               ? run.id == entry.id
                               : !run.id && run.text == entry.text && run.from <= entry.charLocation &&
                                     entry.charLocation < run.to;
        if (match)
            targets.push_back(run);
    }
    // Leaving before the edit block opens keeps an empty step off the undo stack.
    if (targets.empty())
        return false;
    QTextCursor batch(&text);
    // Edit blocks nest per document, so the edits made inside the loop join this outer block and
    // are undone together.
    batch.beginEditBlock();
    for (const CommentRun& run : targets)
        removeCommentMarks(text, run.from, run.to, run.text);
    batch.endEditBlock();
    return true;
}

} // namespace tarno
