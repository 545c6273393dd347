/*
 * Finds the comments, footnotes and endnotes in a document's text, works out where they belong on
 * the pages, and paints them at the foot of a page or beside it. Text and layout signals mark what
 * is stale or shift stored positions; the getters then go through collect(), which reads the text
 * into runs and places those runs on laid-out lines. The height function takes another path: it
 * reads the asked paragraph straight from the document, without collect(). Measuring, splitting
 * over pages and painting share noteEntry(), so the room worked out for a note is the room its
 * drawing takes up.
 */
#include "Editor/PageNotes.h"

#include "Editor/PointDevice.h"

#include "Document/Text/DocumentFonts.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "Editor/Pdf/PdfPaintDevice.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <tuple>

namespace tarno {

namespace {

// Measuring and painting both take their font from here. A size or family changed in one place
// alone would break lines differently from the stored heights.
QFont noteFont()
{
    QFont font(systemFontFamily());
    font.setPointSizeF(PageNotes::noteFontSize);
    return font;
}

// A paragraph of note text wrapped to a width: its layout and its height.
struct WrappedText
{
    // Stacks the lines from y = 0 downwards, so `height` ends as the bottom of the last line and
    // lineAt(k).y() is the distance from the top of the text. Words too long for the width are
    // broken inside, which keeps a narrow note within its column.
    WrappedText(const QString& text, qreal width, const QFont& font) : layout(text, font, pointDevice())
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Has to be set before height() is read, as it makes the height take in the font's
            // leading; without it the lines would be stacked closer.
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
    }
    QTextLayout layout;
    qreal height = 0;
};

QString multiLine(QString text)
{
    // Paragraphs of a note are kept apart by "\n"; a layout wants U+2028.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

QColor systemYellow(qreal alpha)
{
    QColor color(255, 204, 0);
    color.setAlphaF(float(alpha));
    return color;
}

// The page and the top of the line (from the page's content top) of a
// character.
std::pair<int, qreal> placeOf(const PagedLayout& layout, const QTextDocument& text, int position)
{
    // A page of -1 stands for text that has no lines yet, and callers leave such notes out. Line
    // positions count from the top of the whole layout, so the page's content top is taken off: a
    // line at y 900 on a page whose content starts at 888 gives 12.
    const QTextBlock block = text.findBlock(position);
    const QTextLayout* blockLayout = block.isValid() ? block.layout() : nullptr;
    if (!blockLayout || blockLayout->lineCount() == 0) {
        return {-1, 0};
    }
    QTextLine line = blockLayout->lineForTextPosition(position - block.position());
    if (!line.isValid()) {
        line = blockLayout->lineAt(0);
    }
    const int page = std::clamp(layout.pageAt(line.y()), 0, layout.pageCount() - 1);
    return {page, line.y() - layout.contentRect(page).top()};
}

} // namespace

PageNotes::PageNotes(const PagedLayout& layout, QTextDocument* document)
    : m_layout(layout), m_document(document)
{
    // This object is no QObject, so the document and the layout serve as the contexts of their own
    // connections. These end with the sender, but not with this object, whose pointer the lambdas
    // hold; hence the two handles that the destructor disconnects.
    if (document) {
        m_watch = QObject::connect(
            document, &QTextDocument::contentsChange, document,
            [this](int position, int removed, int added) { textChanged(position, removed, added); });
    }
    m_layoutWatch = QObject::connect(&layout, &PagedLayout::linesMoved, &layout,
                                     [this](int from, int to) { linesMoved(from, to); });
}

PageNotes::~PageNotes()
{
    QObject::disconnect(m_watch);
    QObject::disconnect(m_layoutWatch);
}

void PageNotes::invalidate()
{
    // Drops both stages, so that the next getter reads the text again and places all it finds. The
    // old lists stay until then, which lets place() see whether anything really changed.
    m_read = false;
    m_collected = false;
}

void PageNotes::layoutChanged()
{
    // The runs read from the text still hold; their pages and heights do not, so each run is
    // looked up again whatever range linesMoved() has gathered.
    m_placeAll = true;
    m_collected = false;
}

void PageNotes::linesMoved(int from, int to)
{
    // Ranges gather until placeNotes() uses them up. Two reports are merged into one range that
    // spans both: 10 to 20 and 50 to 60 become 10 to 60, and the notes between are merely looked
    // up once more.
    m_collected = false;
    m_moved = m_moved ? std::pair(std::min(m_moved->first, from), std::max(m_moved->second, to))
                      : std::pair(from, to);
}

void PageNotes::textChanged(int position, int removed, int added)
{
    // Keeps the stored runs across an edit where it can, so that typing far from any note does not
    // walk the whole text. Either the edit touches no note and the later runs are shifted, or the
    // runs are given up and read afresh at the next request.
    m_collected = false;
    if (!m_read) {
        return;
    }
    // With 100 characters known, 2 removed and 5 added, the document must now hold 103; any other
    // length means that the stored positions can't be carried over by arithmetic.
    const int length = m_document->characterCount();
    // A change that does not account for the new length was not told
    // whole: only reading again is safe.
    if (m_length - removed + added != length) {
        m_read = false;
        return;
    }
    // A note whose range the edit reaches, or lies beside (comments join
    // across one character), may have changed or joined another.
    const int end = position + removed;
    // Widened by one character on both sides: for a run from 10 to 15, an insertion at 16 still
    // reaches it and one at 17 does not. The added text is searched too, since a paste may bring
    // notes of its own far from the known ones.
    const auto reaches = [&](const auto& run) { return position <= run.to + 1 && end >= run.from - 1; };
    if (std::any_of(m_commentRuns.begin(), m_commentRuns.end(), reaches) ||
        std::any_of(m_footnoteRuns.begin(), m_footnoteRuns.end(), reaches) ||
        std::any_of(m_endnoteRuns.begin(), m_endnoteRuns.end(), reaches) ||
        holdsNotes(position, position + added)) {
        m_read = false;
        return;
    }
    m_length = length;
    // No run overlaps the edit any more, so each lies wholly before or after it and moves as one
    // piece. Inserting 3 characters at 5 turns the run 10 to 15 into 13 to 18; a run before the
    // edit keeps its positions.
    const int delta = added - removed;
    const auto shift = [&](auto& runs) {
        for (auto& run : runs) {
            if (run.from > end) {
                run.from += delta;
                run.to += delta;
            }
        }
    };
    shift(m_commentRuns);
    shift(m_footnoteRuns);
    shift(m_endnoteRuns);
    // Lines that moved before this edit are still to be placed; the edited
    // ones will be reported by the layout.
    if (m_moved) {
        // The greatest int is left as it is: it works as an open end, and adding to it would
        // overflow. The merged range is then stretched to take in the edited text.
        const auto moved = [&](int p) {
            return p > end && p != std::numeric_limits<int>::max() ? p + delta : p;
        };
        m_moved = std::pair(std::min(moved(m_moved->first), position),
                            std::max(moved(m_moved->second), position + added));
    }
}

bool PageNotes::holdsNotes(int from, int to) const
{
    // Starts at the paragraph around `from`, which may begin well before it, so fragments that end
    // at or before `from` are skipped one by one.
    for (QTextBlock block = m_document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() >= to || fragment.position() + fragment.length() <= from) {
                continue;
            }
            const QTextCharFormat format = fragment.charFormat();
            if (hasValue(format, TextKeys::comment) || hasValue(format, TextKeys::footnoteId) ||
                hasValue(format, TextKeys::endnoteId)) {
                return true;
            }
        }
    }
    return false;
}

const std::vector<CommentInfo>& PageNotes::comments() const
{
    collect();
    return m_comments;
}

const std::vector<FootnoteInfo>& PageNotes::footnotes() const
{
    collect();
    return m_footnotes;
}

bool PageNotes::hasComments() const
{
    if (!m_document) {
        return false;
    }
    // Reading walks the whole text, while the list of formats is short. No comment format there is
    // a sure no; finding one proves nothing, so the real list decides. That list holds placed
    // comments only, so a comment whose paragraph has no lines yet does not count.
    if (!m_read) {
        // Formats stay in the document after their text goes, so a comment
        // format there only says that the text may hold one.
        const QList<QTextFormat> formats = m_document->allFormats();
        if (std::none_of(formats.begin(), formats.end(),
                         [](const QTextFormat& format) { return hasValue(format, TextKeys::comment); })) {
            return false;
        }
    }
    return !comments().empty();
}

void PageNotes::collect() const
{
    // The order matters: readNotes() clears m_collected, so fresh runs are placed in the same
    // call. The getters are const and rely on this to bring the cached lists up to date.
    if (!m_read) {
        readNotes();
    }
    if (!m_collected) {
        place();
    }
}

void PageNotes::readNotes() const
{
    // Set before the text is looked at, so a missing document counts as read and gives empty
    // lists. m_length is noted along with the runs, because textChanged() checks later edits
    // against it.
    m_read = true;
    m_placeAll = true;
    m_collected = false;
    m_commentRuns.clear();
    m_footnoteRuns.clear();
    m_endnoteRuns.clear();
    if (!m_document) {
        return;
    }
    const QTextDocument& text = *m_document;
    m_length = text.characterCount();

    // Comments: runs of one comment text, joined across paragraph ends.
    std::optional<CommentInfo> open;
    auto close = [&] {
        if (open) {
            m_commentRuns.push_back(*open);
            open.reset();
        }
    };
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const std::optional<QString> comment = stringValue(fragment.charFormat(), TextKeys::comment);
            if (!comment) {
                close();
                continue;
            }
            // The one character allowed between two fragments is the paragraph separator. A
            // comment on 10 to 20 at a paragraph's end and the same text from 21 to 30 in the next
            // become one run, 10 to 30, which keeps the id of its first fragment.
            if (open && open->commentText == *comment && open->to + 1 >= fragment.position()) {
                open->to = fragment.position() + fragment.length();
                continue;
            }
            close();
            open = CommentInfo{*comment,
                               stringValue(fragment.charFormat(), TextKeys::commentId).value_or(QString()),
                               fragment.position(),
                               fragment.position() + fragment.length(),
                               0,
                               0};
        }
        // An open run may pass into the next paragraph only if it reaches this one's separator. An
        // empty paragraph has no fragments, so a run carried into it from above falls short and
        // ends here.
        if (open && block.next().isValid() && open->to != block.position() + block.length() - 1) {
            close();
        }
    }
    close();

    for (const FootnoteRun& run : footnoteRuns(text)) {
        m_footnoteRuns.push_back(FootnoteInfo{run.number, run.text, run.from, run.to, 0, 0, run.label});
    }
    m_endnoteRuns = endnoteMarkers(text);
}

int PageNotes::revision() const
{
    // Collects first, so that changes still pending are counted before a caller compares the
    // number with one it kept.
    collect();
    return m_revision;
}

void PageNotes::place() const
{
    m_collected = true;
    // Moving the old lists out does two jobs: placeNotes() appends to empty lists, and the old
    // values remain for comparison. The revision grows only if a comment, a note or a page's share
    // of notes came out different, not for each layout pass.
    const std::vector<CommentInfo> oldComments = std::exchange(m_comments, {});
    const std::vector<FootnoteInfo> oldFootnotes = std::exchange(m_footnotes, {});
    const std::vector<std::vector<ShownPart>> oldShown = std::exchange(m_shown, {});
    placeNotes();
    if (m_comments != oldComments || m_footnotes != oldFootnotes || m_shown != oldShown) {
        ++m_revision;
    }
}

void PageNotes::placeNotes() const
{
    if (!m_document) {
        return;
    }
    const QTextDocument& text = *m_document;
    // Lines outside the moved range kept their place, and so did the notes
    // on them.
    const auto placeAgain = [&](auto& run) {
        // Page and position are stored in the run itself, so a run outside the moved range answers
        // from its last lookup. A run without a line is not listed, but it stays among the runs
        // and appears once its range is reported as moved.
        if (m_placeAll || (m_moved && run.from >= m_moved->first && run.from <= m_moved->second)) {
            std::tie(run.pageIndex, run.yPosition) = placeOf(m_layout, text, run.from);
        }
        return run.pageIndex >= 0;
    };
    for (CommentInfo& run : m_commentRuns) {
        if (placeAgain(run)) {
            m_comments.push_back(run);
        }
    }
    for (FootnoteInfo& run : m_footnoteRuns) {
        if (placeAgain(run)) {
            m_footnotes.push_back(run);
        }
    }
    m_placeAll = false;
    m_moved.reset();
    // Footnotes are listed by number, those with equal numbers in text order. Endnotes are added
    // after the sort: their numbers share the footnoteID field, and sorting later would mix them
    // in among the footnotes.
    std::stable_sort(
        m_footnotes.begin(), m_footnotes.end(),
        [](const FootnoteInfo& a, const FootnoteInfo& b) { return a.footnoteID < b.footnoteID; });
    if (!m_endnoteRuns.empty()) {
        // characterCount() includes the final paragraph separator, so one less is the last valid
        // position. All endnotes take the page and line of that position, wherever their markers
        // stand.
        const auto [lastPage, lastY] = placeOf(m_layout, text, std::max(0, text.characterCount() - 1));
        if (lastPage >= 0) {
            for (FootnoteInfo endnote : oneEntryPerEndnote(m_endnoteRuns)) {
                endnote.pageIndex = lastPage;
                endnote.yPosition = lastY;
                m_footnotes.push_back(std::move(endnote));
            }
        }
    }

    // Which page's area shows each entry, as the layout kept room for them.
    const int pages = m_layout.pageCount();
    std::vector<std::vector<int>> own(std::size_t(std::max(pages, 1)));
    for (std::size_t i = 0; i < m_footnotes.size(); ++i) {
        own[std::size_t(std::clamp(m_footnotes[i].pageIndex, 0, pages - 1))].push_back(int(i));
    }
    // Each note's entry, found once: its text may be long.
    std::vector<NoteEntry> entries;
    entries.reserve(m_footnotes.size());
    for (const FootnoteInfo& note : m_footnotes)
        entries.push_back(noteEntry(note.footnoteText));
    // Parts of notes waiting for a later page's area, in order: the entry
    // and the first line not shown yet.
    std::deque<ShownPart> waiting;
    for (int page = 0; page < pages; ++page) {
        const qreal limit = m_layout.noteLimit(page);
        NoteFill fill;
        std::vector<ShownPart> shown;
        // Takes what the area shows of the entry's lines from `from` on;
        // returns where they end.
        const auto take = [&](int index, int from, const NoteEntry& entry) {
            const int end = fill.take(entry, from, limit);
            if (end > from)
                shown.push_back({index, from, end});
            return end;
        };
        while (!waiting.empty()) {
            // A reference, so that the new start is written back into the queue. If lines remain,
            // the part stays at the front and goes on from there on the next page.
            ShownPart& part = waiting.front();
            const NoteEntry& entry = entries[std::size_t(part.index)];
            part.from = take(part.index, part.from, entry);
            if (part.from < entry.lineCount())
                break;
            waiting.pop_front();
        }
        for (const int index : own[std::size_t(page)]) {
            const NoteEntry& entry = entries[std::size_t(index)];
            // Once something waits, the area is full: the rest waits too.
            const int end = waiting.empty() ? take(index, 0, entry) : 0;
            if (end < entry.lineCount())
                waiting.push_back({index, end, entry.lineCount()});
        }
        m_shown.push_back(std::move(shown));
    }
}

std::vector<const FootnoteInfo*> PageNotes::footnotesShownOn(int page) const
{
    std::vector<const FootnoteInfo*> shown;
    for (const FootnotePart& part : footnotePartsShownOn(page))
        shown.push_back(part.note);
    return shown;
}

std::vector<FootnotePart> PageNotes::footnotePartsShownOn(int page) const
{
    // The parts point into m_footnotes, so they hold only until the notes are placed again;
    // callers use them at once and don't keep them. A page outside the list gives no parts, and a
    // note split over two pages is found on both.
    collect();
    std::vector<FootnotePart> shown;
    if (page >= 0 && page < int(m_shown.size())) {
        for (const ShownPart& part : m_shown[std::size_t(page)])
            shown.push_back({&m_footnotes[std::size_t(part.index)], part.from, part.to});
    }
    return shown;
}

qreal PageNotes::entryHeight(const QString& text) const
{
    // An entry's height ends with the gap to the next entry, which is taken off here.
    return noteEntry(text).height() - entryGap;
}

NoteEntry PageNotes::noteEntry(const QString& text) const
{
    // Wrapping long notes is costly, and layout, placing and painting all ask for the same ones,
    // so entries are kept by their text. They hold for one width only: when the margins or the
    // paper change the width, the whole store is dropped.
    const qreal width = m_layout.geometry().contentWidth() - 2 * textIndent;
    if (width != m_entriesWidth) {
        m_entries.clear();
        m_entriesWidth = width;
    }
    if (const auto known = m_entries.constFind(text); known != m_entries.constEnd()) {
        return *known;
    }
    const WrappedText wrapped(multiLine(text), std::max<qreal>(width, 1), noteFont());
    // The minimum applies to the text with one gap; the second gap, outside it, parts this entry
    // from the next. A very short note thus takes minimumEntryHeight + entryGap.
    const qreal height = std::max(wrapped.height + entryGap, minimumEntryHeight) + entryGap;
    NoteEntry entry(height);
    // Line bottoms, measured from the top of the text, tell where an entry may be cut between
    // pages. A note of one line can't be divided, so its height is enough.
    if (wrapped.layout.lineCount() > 1) {
        auto bottoms = std::make_shared<std::vector<qreal>>();
        for (int k = 0; k < wrapped.layout.lineCount(); ++k) {
            const QTextLine line = wrapped.layout.lineAt(k);
            bottoms->push_back(line.y() + line.height());
        }
        entry = NoteEntry(height, std::move(bottoms));
    }
    m_entries.insert(text, entry);
    return entry;
}

std::vector<FootnoteInfo> PageNotes::endnoteMarkers(const QTextDocument& text)
{
    std::vector<FootnoteInfo> notes;
    // Formats stay in the document after their text goes, so only a text
    // that may hold an endnote is walked.
    const QList<QTextFormat> formats = text.allFormats();
    if (std::none_of(formats.begin(), formats.end(),
                     [](const QTextFormat& format) { return hasValue(format, TextKeys::endnoteId); })) {
        return notes;
    }
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        bool open = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const std::optional<int> number = intValue(format, TextKeys::endnoteId);
            if (!number) {
                open = false;
                continue;
            }
            // A marker cut into fragments is still one marker.
            if (open && notes.back().footnoteID == *number && notes.back().to == fragment.position()) {
                notes.back().to += fragment.length();
                continue;
            }
            open = true;
            notes.push_back(FootnoteInfo{
                *number, stringValue(format, TextKeys::endnoteText).value_or(QString()), fragment.position(),
                fragment.position() + fragment.length(), 0, 0, toRoman(*number)});
        }
    }
    return notes;
}

std::vector<FootnoteInfo> PageNotes::oneEntryPerEndnote(std::vector<FootnoteInfo> markers)
{
    // std::unique drops only neighbours that are equal, so equal numbers must be brought together
    // first. Markers 2, 1, 2 sort to 1, 2, 2 and leave 1, 2. As the sort is stable, the marker
    // kept is the first in the text, and its note text is the one shown.
    std::stable_sort(markers.begin(), markers.end(), [](const FootnoteInfo& a, const FootnoteInfo& b) {
        return a.footnoteID < b.footnoteID;
    });
    // Each endnote once, however many markers name it.
    markers.erase(std::unique(markers.begin(), markers.end(),
                              [](const FootnoteInfo& a, const FootnoteInfo& b) {
                                  return a.footnoteID == b.footnoteID;
                              }),
                  markers.end());
    return markers;
}

const std::vector<PageNotes::MarkerRange>& PageNotes::markersOf(const QTextBlock& block) const
{
    // One paragraph is remembered, as a long one is asked about line after line and would
    // otherwise be walked for each line. Its position alone can't tell whether it was edited, so
    // the document's revision is compared too. The returned list is refilled by a call for another
    // paragraph.
    const int revision = m_document->revision();
    if (m_markersBlock == block.position() && m_markersRevision == revision)
        return m_markers;
    m_markersBlock = block.position();
    m_markersRevision = revision;
    m_markers.clear();
    std::optional<int> lastNumber;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const std::optional<int> number = intValue(format, TextKeys::footnoteId);
        if (!number) {
            lastNumber.reset();
            continue;
        }
        const int from = fragment.position();
        const int to = from + fragment.length();
        // A marker cut into fragments is still one entry.
        if (lastNumber == number && m_markers.back().to == from)
            m_markers.back().to = to;
        else
            m_markers.push_back({from, to, stringValue(format, TextKeys::footnoteText).value_or(QString())});
        lastNumber = number;
    }
    return m_markers;
}

const std::vector<NoteEntry>& PageNotes::endnoteEntries() const
{
    const int revision = m_document->revision();
    if (m_endnotesRevision != revision) {
        m_endnotesRevision = revision;
        m_endnoteEntries.clear();
        for (const FootnoteInfo& endnote : oneEntryPerEndnote(endnoteMarkers(*m_document)))
            m_endnoteEntries.push_back(noteEntry(endnote.footnoteText));
    }
    return m_endnoteEntries;
}

PagedLayout::NoteHeightFunction PageNotes::noteHeightFunction() const
{
    // Gives the layout the entries of the notes marked in `length` characters from `position`. The
    // function holds this object's pointer and must not be called after its end. It doesn't use
    // the placed lists, since placing looks up the very lines that a layout is still making.
    return [this](int position, int length) {
        std::vector<NoteEntry> entries;
        if (!m_document || length <= 0) {
            return entries;
        }
        const std::vector<MarkerRange>& markers = markersOf(m_document->findBlock(position));
        const int end = position + length;
        auto marker = std::partition_point(markers.begin(), markers.end(),
                                           [&](const MarkerRange& range) { return range.to <= position; });
        for (; marker != markers.end() && marker->from < end; ++marker)
            entries.push_back(noteEntry(marker->text));
        // The last line also keeps the room of the endnotes.
        if (end >= m_document->characterCount() - 1) {
            const std::vector<NoteEntry>& endnotes = endnoteEntries();
            entries.insert(entries.end(), endnotes.begin(), endnotes.end());
        }
        return entries;
    };
}

void PageNotes::paintFootnoteArea(QPainter* painter, int page, const QColor& paper,
                                  const QRectF& exposed) const
{
    const std::vector<FootnotePart> shown = footnotePartsShownOn(page);
    if (shown.empty()) {
        return;
    }
    const PageGeometry g = m_layout.pageGeometry(page);
    // Each shown note's entry, looked up once: its text may be long.
    std::vector<NoteEntry> entries;
    entries.reserve(shown.size());
    // The area grows upwards from the bottom of the text area: the space above the first entry
    // plus the shown parts, but no more than the limit that placeNotes() filled against. An
    // `exposed` that isn't valid means that everything is painted.
    qreal total = PagedLayout::noteAreaTop;
    for (const FootnotePart& part : shown) {
        entries.push_back(noteEntry(part.note->footnoteText));
        total += entries.back().partHeight(part.fromLine, part.toLine);
    }
    const qreal height = std::min(total, m_layout.noteLimit(page));
    const QRectF content = m_layout.contentRect(page);
    const qreal bottom = content.bottom();
    const qreal top = bottom - height;
    const QRectF area(content.left(), top, g.contentWidth(), height);
    if (exposed.isValid() && !exposed.intersects(area)) {
        return;
    }
    painter->save();
    painter->fillRect(area, paper);
    painter->setPen(QPen(QGuiApplication::palette().color(QPalette::Mid), 0.5));
    // A note going on from the page before runs under a rule as wide as
    // the text.
    const qreal rule = shown.front().fromLine > 0 ? 1 : 0.33;
    painter->drawLine(QPointF(content.left(), top + 6),
                      QPointF(content.left() + g.contentWidth() * rule, top + 6));
    painter->setClipRect(area, Qt::IntersectClip);
    const QColor color = secondaryLabelColor();
    QFont numberFont = noteFont();
    numberFont.setPointSizeF(noteFontSize * 0.7);
    const qreal x = content.left() + 4;
    qreal y = top + 10;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const FootnotePart& part = shown[k];
        const NoteEntry& entry = entries[k];
        const qreal partHeight = entry.partHeight(part.fromLine, part.toLine);
        // Stops before a part that would run past the bottom, not counting the gap after it. The
        // first part is drawn in any case, and the clip cuts what doesn't fit.
        if (y + partHeight - entryGap > bottom && y > top + 10) {
            break;
        }
        // A part outside the exposed area isn't drawn, but its height still counts, or the parts
        // below would move up.
        if (exposed.isValid() && (y > exposed.bottom() || y + partHeight < exposed.top())) {
            y += partHeight;
            continue;
        }
        painter->setPen(color);
        // The number stands where the note begins; a part carried over from an earlier page goes
        // without one. The huge width keeps the number on a single line.
        if (part.fromLine == 0) {
            WrappedText number(part.note->label.isEmpty() ? QString::number(part.note->footnoteID)
                                                          : part.note->label,
                               1e6, numberFont);
            PdfPaintDevice::expectText(painter, number.layout, QPointF(x, y - 1), {});
            number.layout.draw(painter, QPointF(x, y - 1));
        }
        // Only the part's own lines: the others are drawn on the pages
        // that show them, and would be found twice in a PDF's text.
        const WrappedText text(multiLine(part.note->footnoteText), g.contentWidth() - 2 * textIndent,
                               noteFont());
        const qreal partTop = entry.lineTop(part.fromLine);
        const QPointF origin(x + textIndent, y - partTop);
        const qreal lines = entry.lineTop(part.toLine) - partTop;
        // Starts half a point below the part's top and ends half a point above its bottom, so that
        // the lines next to it, which merely touch these edges, stay outside. The lower bound
        // keeps the height above zero.
        const QRectF inside(x + textIndent, y + 0.5, g.contentWidth(), std::max<qreal>(lines - 1, 0.5));
        PdfPaintDevice::expectText(painter, text.layout, origin, inside);
        for (int k = part.fromLine; k < std::min(part.toLine, text.layout.lineCount()); ++k)
            text.layout.lineAt(k).draw(painter, origin);
        y += partHeight;
    }
    painter->restore();
}

// ---------------------------------------------------------------- comments

CommentNotesItem::CommentNotesItem(const PagedLayout& layout, const PageNotes& notes)
    : m_layout(layout), m_pageNotes(notes)
{
    // Without this flag Qt gives the whole bounding rectangle as exposedRect, and paint() could
    // not skip the notes out of view. Accepting no buttons lets clicks pass to the items below.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    setAcceptedMouseButtons(Qt::NoButton);
    refresh();
}

void CommentNotesItem::refresh()
{
    // Has to run after the comments or the layout change, as notes() answers from its stored list
    // until m_placed is cleared. prepareGeometryChange() must come before m_bounds is set, since
    // the scene finds the item by its old bounds. These reach below the pages when a stack of
    // notes does.
    m_placed = false;
    prepareGeometryChange();
    qreal bottom = m_layout.documentSize().height();
    for (const Note& note : notes()) {
        bottom = std::max(bottom, note.rect.bottom() + 1);
    }
    m_bounds = QRectF(m_layout.sceneWidth(), 0, gap + width + 1, bottom);
    update();
}

const std::vector<CommentNotesItem::Note>& CommentNotesItem::notes() const
{
    if (m_placed) {
        return m_notes;
    }
    m_placed = true;
    m_notes.clear();
    const qreal x = m_layout.sceneWidth() + gap;
    int page = -1;
    qreal running = 0;
    for (const CommentInfo& comment : m_pageNotes.comments()) {
        const qreal anchor = m_layout.contentRect(comment.pageIndex).top() + comment.yPosition;
        if (comment.pageIndex != page) {
            page = comment.pageIndex;
            running = anchor;
        }
        // A note sits level with its line unless the one before is in the way. With anchors at 100
        // and 110 and a first note 40 high, the second starts at 140 + stackGap. The stack begins
        // anew at the first anchor of another page.
        const qreal top = std::max(running, anchor);
        auto known = m_heights.constFind(comment.commentText);
        if (known == m_heights.constEnd()) {
            const WrappedText text(multiLine(comment.commentText), textWidth, noteFont());
            // The 10 added points are the insets of 5 above and below that paint() leaves around
            // the text. Text taller than textLimit does not make the note grow. Since textWidth is
            // fixed, a height found once for a text stays right.
            known = m_heights.insert(comment.commentText,
                                     std::max(std::min(text.height, textLimit) + 10, minimumHeight));
        }
        const qreal height = *known;
        m_notes.push_back(Note{QRectF(x, top, width, height),
                               QPointF(m_layout.pageRect(comment.pageIndex).right(), anchor + 6),
                               comment.commentText});
        running = top + height + stackGap;
    }
    return m_notes;
}

QRectF CommentNotesItem::boundingRect() const
{
    return m_bounds;
}

void CommentNotesItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF exposed = option->exposedRect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor textColor = pageTextColor();
    for (const Note& note : notes()) {
        // The test covers the anchor as well as the note, so the line joining them is redrawn even
        // when the note itself is out of view.
        if (!note.rect.united(QRectF(note.anchor, QSizeF(1, 1))).intersects(exposed)) {
            continue;
        }
        painter->setPen(QPen(systemYellow(0.5), 0.5));
        painter->drawLine(note.anchor, QPointF(note.rect.left(), note.rect.center().y()));
        painter->setPen(QPen(systemYellow(0.4), 0.5));
        painter->setBrush(systemYellow(0.12));
        painter->drawRoundedRect(note.rect, 4, 4);
        painter->setPen(textColor);
        WrappedText text(multiLine(note.text), textWidth, noteFont());
        // The inner save and restore keep the clip to this note; clips intersect, so without them
        // the next note would be cut by this one's. The clip also hides the lines beyond
        // textLimit.
        painter->save();
        painter->setClipRect(note.rect.adjusted(6, 5, -6, -5), Qt::IntersectClip);
        PdfPaintDevice::expectText(painter, text.layout, note.rect.topLeft() + QPointF(6, 5), {});
        text.layout.draw(painter, note.rect.topLeft() + QPointF(6, 5));
        painter->restore();
    }
    painter->restore();
}

} // namespace tarno
