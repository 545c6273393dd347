#pragma once

// The state of one conversion of the editor's text into the model, shared by
// the files that convert its paragraphs and runs, its tables, its notes and
// comments, and that carry over from the opened model what the text cannot
// hold. Private to DocumentRoundtrip: callers use DocumentRoundtrip.h.

#include "Document/Text/CanonicalText.h"
#include "Document/Text/ListIdentity.h"
#include "Document/Text/NoteMarks.h"
#include "TarnoEngine/RichDocument.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;
class QTextFrame;
class QTextTable;
class QTextTableCell;

namespace tarno::roundtrip {

using Footnotes = std::map<std::string, std::string>;

std::string stdString(const QString& text);

// The formatting of the block's mark where it is its file's (the block's
// char format carries TextKeys::paragraphMark), or where the block holds
// pictures or other objects only and its mark has a face (the one text
// typed beside them takes); else empty.
MarkStyle markStyleOf(const QTextBlock& block);

// What gave a paragraph's runs their heading level, or its absence.
enum class HeadingSource
{
    unread,  // no run of text with a face: nothing in the text says
    unnamed, // runs that name no paragraph style and do not look like one
    named,   // a paragraph style the runs name
    looks,   // runs all bold and of a heading's size, naming no style
};

// One comment as the text holds it: its marks, and where it first and last
// stands.
struct CollectedComment
{
    CommentMark mark;
    int start = 0;
    int end = 0;
    int blockNumber = 0;
};

class Converter
{
public:
    // A header or footer holds no notes: a note's number there is its
    // digits, raised, as the zone shows them.
    enum class Story
    {
        body,
        headerFooter
    };

    // `firstPage`: the page of the text's first section.
    Converter(const QTextDocument& document, const RichDocument* previous, const PageSetup& firstPage,
              Story story = Story::body)
        : m_document(document), m_previous(previous), m_firstPage(firstPage), m_story(story),
          m_canonical(document)
    {
    }

    RichDocument run();

private:
    // Paragraphs and their runs.
    void walkFrame(const QTextFrame& frame);
    // `shown`, where given, receives the numbers the list marker showed
    // (none for a bullet or no marker); `heading` what its heading level
    // came from.
    Paragraph convertParagraph(const QTextBlock& block, ShownListNumbers* shown = nullptr,
                               HeadingSource* heading = nullptr);
    std::vector<std::string> readCommentAnchors(const QTextCharFormat& format, Paragraph& paragraph,
                                                std::vector<std::string>* covered);
    void readRuns(const QTextBlock& block, Paragraph& paragraph, const std::optional<std::string>& background,
                  HeadingSource& heading);
    // The kept elements the block carries and no earlier block did, at the
    // paragraph's start, and the kept markup whose text box it shows.
    void takeKeptElements(const QTextBlock& block, Paragraph& paragraph);

    // Tables of contents: the block is a line of one, or ends the one the
    // blocks before it were lines of; a marked run carries its table's
    // field, outermost; an empty line of one carries it on an empty run.
    void enterTableOfContents(const QTextBlock& block);
    void markTableOfContents(CharacterStyle& style, const QTextCharFormat& format) const;
    TextRun emptyLine() const;

    // Tables.
    // The width of the text on the page of the section holding `position`:
    // what the shares of a table's columns are shares of.
    double textWidthAt(int position) const;
    void convertCellContent(const QTextTableCell& cell, TableCell& converted);
    DocTable convertTable(const QTextTable& table);

    // Comments.
    void collectComments();
    QString commentIdOf(const CommentMark& mark);
    int paragraphIndexForBlock(int blockNumber) const;
    std::vector<DocumentComment> collectedComments();

    // Properties carried over from the opened model.
    void carryOver();

    // Footnotes and endnotes.
    std::map<std::string, std::vector<Paragraph>> noteParagraphs(const Footnotes& texts, bool endnotes) const;

    RichDocument assemble();

    const QTextDocument& m_document;
    const RichDocument* m_previous;
    const PageSetup m_firstPage;
    Story m_story;
    CanonicalText m_canonical;
    // The sections the text's breaks start, and where those breaks stand.
    std::vector<DocumentSection> m_laterSections;
    std::vector<int> m_sectionBreakPositions;
    std::vector<DocumentBlock> m_blocks;
    std::vector<int> m_paragraphFirstBlock;      // Qt block number of each paragraph block
    std::vector<HeadingSource> m_headingSources; // of the body's paragraph blocks, by block
    ListIdentity m_lists;                        // the body's list items, in reading order
    Footnotes m_footnotes;
    Footnotes m_endnotes;
    std::vector<CollectedComment> m_comments;
    QHash<QString, std::size_t> m_commentIndex;
    QHash<QString, QString> m_generatedCommentIds; // by comment text
    std::set<std::string> m_anchoredCommentIds;    // comments with no range, placed
    std::set<const KeptMarkup*> m_keptElements;    // placed already
    // The field of the table of contents the block being converted is a
    // line of, and how many tables made here were given one.
    std::optional<FieldSpan> m_tableOfContents;
    int m_tablesOfContents = 0;
};

} // namespace tarno::roundtrip
