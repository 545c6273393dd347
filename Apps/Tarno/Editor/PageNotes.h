#pragma once

// The notes the page view shows beside and below the body text: comments as
// notes in a gutter right of their page, footnotes in an area at the bottom
// of the page that shows their markers. Both are read from the text's keys
// and never change the text. What was read is kept and follows each edit
// that leaves the notes alone; an edit that may add, remove or change a note
// has the text read again.

#include "Editor/PagedLayout.h"

#include <QGraphicsObject>
#include <QHash>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QTextBlock;
class QTextDocument;

namespace tarno {

// One comment as the gutter shows it.
struct CommentInfo
{
    QString commentText;
    QString commentID; // empty when the comment has none
    int from = 0;
    int to = 0;
    int pageIndex = 0;   // the page showing the comment's first character
    qreal yPosition = 0; // top of that character's line, from the page's content top

    bool operator==(const CommentInfo&) const = default;
};

// One footnote marker, or an endnote's (which has a label).
struct FootnoteInfo
{
    int footnoteID = 0;
    QString footnoteText;
    int from = 0;
    int to = 0;
    int pageIndex = 0;
    qreal yPosition = 0;
    // What the area shows before the text: a footnote's number among the
    // numbered ones or its own mark, an endnote's roman numeral.
    QString label;

    bool operator==(const FootnoteInfo&) const = default;
};

// The lines of a footnote's text that one page's area shows, as the area
// wraps the text: all of them for a note that fits, a stretch of a note
// too long for one area, which goes on on the next pages.
struct FootnotePart
{
    const FootnoteInfo* note = nullptr;
    int fromLine = 0;
    int toLine = 0;
};

class PageNotes
{
public:
    static constexpr qreal noteFontSize = 9;
    static constexpr qreal entryGap = 2;
    static constexpr qreal minimumEntryHeight = 12;
    static constexpr qreal textIndent = 14;

    PageNotes(const PagedLayout& layout, QTextDocument* document);
    ~PageNotes();
    PageNotes(const PageNotes&) = delete;
    PageNotes& operator=(const PageNotes&) = delete;

    // Forgets what was collected; the next question collects again.
    void invalidate();
    // The layout moved lines: where each note stands is found again, the
    // notes themselves are kept.
    void layoutChanged();

    // In text order.
    const std::vector<CommentInfo>& comments() const;
    // Footnotes by number (text order, as numbers follow it), then the
    // endnotes by number: these are listed where the text ends, as if the
    // text's last line referred to them all.
    const std::vector<FootnoteInfo>& footnotes() const;
    // Whether any character of the text is commented (cheap when none is).
    bool hasComments() const;
    // Grows whenever what comments(), footnotes() or footnotesShownOn()
    // give changes: most edits leave every note as and where it was.
    int revision() const;

    // The footnotes whose entries a page's area shows, in order: those
    // waiting from earlier pages, then the page's own.
    std::vector<const FootnoteInfo*> footnotesShownOn(int page) const;
    // The same, with the lines of each that the page shows.
    std::vector<FootnotePart> footnotePartsShownOn(int page) const;
    // The height an entry takes in a note area (without the gap after it).
    qreal entryHeight(const QString& text) const;
    // The entry of a note's text as a note area takes it, gap included.
    NoteEntry noteEntry(const QString& text) const;
    // The layout's note function: one entry (its height and gap) for each
    // marker in the range.
    PagedLayout::NoteHeightFunction noteHeightFunction() const;

    // Paints a page's footnote area: the paper's ground, a separator a
    // third of the content width long (the whole width above a note going
    // on from the page before), then the entries by number.
    // Only what meets `exposed` is drawn, where it is given.
    void paintFootnoteArea(QPainter* painter, int page, const QColor& paper = Qt::white,
                           const QRectF& exposed = QRectF()) const;

private:
    void textChanged(int position, int removed, int added);
    void linesMoved(int from, int to);
    // Whether [from, to) holds a character of a comment or a note marker.
    bool holdsNotes(int from, int to) const;
    // Reads the notes from the text (when not known) and places them on
    // the pages (when not placed).
    void collect() const;
    void readNotes() const;
    void place() const;
    void placeNotes() const;
    // The endnote markers of the text, in text order.
    static std::vector<FootnoteInfo> endnoteMarkers(const QTextDocument& text);
    // The entries the markers make: one per endnote, by number.
    static std::vector<FootnoteInfo> oneEntryPerEndnote(std::vector<FootnoteInfo> markers);

    // A footnote marker of one paragraph, for the layout's note function.
    struct MarkerRange
    {
        int from = 0;
        int to = 0;
        QString text;
    };
    // The footnote markers of `block`, in text order, read once for all of
    // its lines: a long paragraph of many runs would otherwise be walked
    // from its start for every line laid out.
    const std::vector<MarkerRange>& markersOf(const QTextBlock& block) const;
    // The entries of every endnote, which the text's last line keeps room
    // for, read once per edit.
    const std::vector<NoteEntry>& endnoteEntries() const;

    const PagedLayout& m_layout;
    QPointer<QTextDocument> m_document;
    QMetaObject::Connection m_watch;
    QMetaObject::Connection m_layoutWatch;
    // The notes as the text holds them, in text order, each with the place
    // it had when last placed; kept across edits that leave them alone.
    mutable bool m_read = false;
    mutable int m_length = 0; // the text's character count they were read or moved for
    mutable std::vector<CommentInfo> m_commentRuns;
    mutable std::vector<FootnoteInfo> m_footnoteRuns;
    mutable std::vector<FootnoteInfo> m_endnoteRuns; // every marker, even of one endnote
    // Which notes must be placed again: all, or those in a range of the
    // text whose lines moved (in today's positions).
    mutable bool m_placeAll = true;
    mutable std::optional<std::pair<int, int>> m_moved;
    // The notes as the pages show them.
    mutable bool m_collected = false;
    mutable std::vector<CommentInfo> m_comments;
    mutable std::vector<FootnoteInfo> m_footnotes;
    // The lines of m_footnotes[index] a page's area shows.
    struct ShownPart
    {
        int index = 0;
        int from = 0;
        int to = 0;
        bool operator==(const ShownPart&) const = default;
    };
    mutable std::vector<std::vector<ShownPart>> m_shown; // by page
    mutable int m_revision = 0;
    // What markersOf() and endnoteEntries() read, with the paragraph and
    // the document revision they were read for.
    mutable int m_markersBlock = -1;
    mutable int m_markersRevision = -1;
    mutable std::vector<MarkerRange> m_markers;
    mutable int m_endnotesRevision = -1;
    mutable std::vector<NoteEntry> m_endnoteEntries;
    mutable QHash<QString, NoteEntry> m_entries;
    mutable qreal m_entriesWidth = -1;
};

// The comment notes of all pages, as one scene item in the gutter right of
// the pages. Shown on screen only.
class CommentNotesItem : public QGraphicsObject
{
public:
    static constexpr qreal gap = 12;
    static constexpr qreal width = 160;
    static constexpr qreal textWidth = 148;
    static constexpr qreal textLimit = 200;
    static constexpr qreal stackGap = 6;
    static constexpr qreal minimumHeight = 24;

    CommentNotesItem(const PagedLayout& layout, const PageNotes& notes);

    // Where each note of the text is drawn, in text order.
    struct Note
    {
        QRectF rect;
        QPointF anchor; // the connector's end on the page edge
        QString text;
    };
    const std::vector<Note>& notes() const;
    // The notes were collected again (the text or its layout changed).
    void refresh();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    const PagedLayout& m_layout;
    const PageNotes& m_pageNotes;
    mutable bool m_placed = false;
    mutable std::vector<Note> m_notes;
    mutable QHash<QString, qreal> m_heights; // a note's height by its text
    QRectF m_bounds;
};

} // namespace tarno
