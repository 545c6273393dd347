// What the RTF writer puts around and beside the text: the page with its
// headers and footers, notes, and comments with their ranges.

#include "Platform/RtfDocumentWriter.h"

#include <QTextDocument>
#include <QTextFrame>

#include <initializer_list>
#include <utility>

namespace tarno::rtfwriter {

namespace {

// A date as Word packs it into one number: minutes, hours, day, month,
// years since 1900 and the weekday from the lowest bits up, in UTC.
long long packedDate(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    const int years = std::clamp(day.year() - 1900, 0, 511);
    return (long long)time.minute() | (long long)time.hour() << 6 | (long long)day.day() << 11 |
           (long long)day.month() << 16 | (long long)years << 20 | (long long)(day.dayOfWeek() % 7) << 29;
}

bool isLandscape(const RtfPageSetup& page)
{
    return page.width && page.height && *page.width > *page.height;
}

// Each word with its length in twips, where there is one.
void putLengths(QByteArray& rtf, std::initializer_list<std::pair<const char*, std::optional<double>>> lengths)
{
    for (const auto& [word, points] : lengths) {
        if (points)
            rtf += word + number(twips(*points));
    }
}

template <class Words, class Value> const char* wordFor(const Words& words, Value value)
{
    for (const auto& [word, named] : words) {
        if (named == value)
            return word;
    }
    return words.front().first;
}

// The words of a numbering, each said only when set; `prefix` makes them
// a section's own.
void putNoteNumbering(QByteArray& rtf, const RtfNoteNumbering& notes, const char* prefix)
{
    if (notes.restart)
        rtf += QByteArray("\\") + prefix + wordFor(rtfNoteRestartWords, *notes.restart);
    if (notes.format)
        rtf += QByteArray("\\") + prefix + wordFor(rtfNoteFormatWords, *notes.format);
    if (notes.start)
        rtf += QByteArray("\\") + prefix + "ftnstart" + number(*notes.start);
}

} // namespace

void DocumentWriter::writePage(QByteArray& rtf) const
{
    // Notes at the foot of their page, endnotes at the end of the text,
    // numbered i, ii, iii as the editor shows them.
    rtf += "\\ftnbj\\aenddoc\\aftnnrlc";
    putNoteNumbering(rtf, m_pages.footnotes, "");
    if (m_pages.facingPages)
        rtf += "\\facingp";
    if (const std::optional<RtfPageSetup>& page = m_pages.page) {
        putLengths(rtf, {{"\\paperw", page->width},
                         {"\\paperh", page->height},
                         {"\\margl", page->marginLeft},
                         {"\\margr", page->marginRight},
                         {"\\margt", page->marginTop},
                         {"\\margb", page->marginBottom}});
        if (isLandscape(*page))
            rtf += "\\landscape";
    }
    // The section says it again, as readers that lay out by sections read it.
    rtf += "\\sectd";
    writeSectionSettings(rtf, m_pages);
    rtf += "\n";
}

void DocumentWriter::writeSectionSettings(QByteArray& rtf, const RtfSectionPages& section) const
{
    if (const std::optional<RtfPageSetup>& page = section.page) {
        if (isLandscape(*page))
            rtf += "\\lndscpsxn";
        putLengths(rtf, {{"\\pgwsxn", page->width},
                         {"\\pghsxn", page->height},
                         {"\\marglsxn", page->marginLeft},
                         {"\\margrsxn", page->marginRight},
                         {"\\margtsxn", page->marginTop},
                         {"\\margbsxn", page->marginBottom},
                         {"\\headery", page->headerDistance},
                         {"\\footery", page->footerDistance}});
    }
    if (section.titlePage)
        rtf += "\\titlepg";
    const RtfSectionLayout& layout = section.layout;
    // What the reader takes when nothing is said goes unsaid.
    if (layout.start != RtfSectionLayout::Start::nextPage)
        rtf += QByteArray("\\") + wordFor(rtfSectionStartWords, layout.start);
    if (layout.pageNumbers != RtfSectionLayout::PageNumbers::decimal)
        rtf += QByteArray("\\") + wordFor(rtfPageNumberWords, layout.pageNumbers);
    if (layout.pageNumberStart)
        rtf += "\\pgnrestart\\pgnstarts" + number(*layout.pageNumberStart);
    putNoteNumbering(rtf, layout.footnotes, "s");
    if (layout.columns > 1) {
        rtf += "\\cols" + number(layout.columns);
        putLengths(rtf, {{"\\colsx", layout.columnSpacing}});
        if (layout.columnSeparator)
            rtf += "\\linebetcol";
    }
}

QByteArray DocumentWriter::zones()
{
    QByteArray body = std::exchange(m_body, QByteArray());
    writeZones(m_pages, false);
    return std::exchange(m_body, std::move(body));
}

void DocumentWriter::writeZones(const RtfSectionPages& section, bool later)
{
    const bool facing = m_pages.facingPages;
    const std::pair<RtfZones::Zone, const char*> kinds[] = {
        {RtfZones::header, facing ? "headerr" : "header"},
        {RtfZones::footer, facing ? "footerr" : "footer"},
        {RtfZones::firstPageHeader, "headerf"},
        {RtfZones::firstPageFooter, "footerf"},
        {RtfZones::evenHeader, "headerl"},
        {RtfZones::evenFooter, "footerl"},
    };
    // A zone's lists are its own: its ids name no list of the body.
    const std::optional<std::size_t> openList = std::exchange(m_openList, std::nullopt);
    const std::map<int, std::size_t> bodyLists = std::exchange(m_listsById, {});
    // What a zone's paragraphs set ends with its group.
    const std::optional<QByteArray> openLook = m_openLook;
    m_inZone = true;
    for (const auto& [zone, name] : kinds) {
        const QTextDocument* text = section.zones[zone];
        if (!text || (!later && text->isEmpty()))
            continue;
        m_body += QByteArray("{\\") + name + ' ';
        // The zone's paragraphs say their look whatever the text around
        // had: the first section's zones stand before any of it, where a
        // reader's characters have no font, and so no character set, yet.
        m_openLook.reset();
        m_text = text;
        m_openList.reset();
        m_listsById.clear();
        writeFrame(text->rootFrame(), false);
        m_body += "}\n";
        m_openLook = openLook;
    }
    m_inZone = false;
    m_text = &m_document;
    m_openList = openList;
    m_listsById = bodyLists;
}

void DocumentWriter::writeSectionBreak()
{
    const std::size_t index = m_sectionBreaks++;
    // A break in a field's result is no break to readers that drop the
    // result's section words with it: the section, zones and all, would
    // go on from the one before. The table of contents ends first.
    closeTableOfContents();
    // Not every reader keeps the characters' look across a section's end.
    m_openLook.reset();
    const std::vector<RtfSectionPages>& later = m_pages.laterSections;
    if (index == 0)
        m_shownZones = m_pages.zones;
    if (index >= later.size()) {
        // Without \sectd the next section is the one before.
        m_body += "\\sect\n";
        return;
    }
    // \sectd sets every setting back: the section states its own again,
    // and the zones it shows, its own or those it keeps from the sections
    // before, as not every reader carries a zone over to a section that
    // names none.
    RtfSectionPages section = later[index];
    for (std::size_t zone = 0; zone < section.zones.size(); ++zone) {
        if (section.zones[zone])
            m_shownZones[zone] = section.zones[zone];
        else if (m_shownZones[zone] && !m_shownZones[zone]->isEmpty())
            section.zones[zone] = m_shownZones[zone];
    }
    m_body += "\\sect\\sectd";
    writeSectionSettings(m_body, section);
    m_body += "\n";
    writeZones(section, true);
}

// A note with a mark of its own has that mark where a numbered one has
// its number (\\chftn), raised. In the body the note stands inside the
// mark's group: the office suite takes raised text for a note's mark only
// there, and numbers the note otherwise.
void DocumentWriter::writeNote(const RtfNote& note)
{
    const auto markText = [&] {
        if (note.mark.isEmpty()) {
            m_body += "\\chftn";
        } else {
            m_body += ' ';
            writeText(note.mark);
        }
    };
    m_body += "{\\super";
    markText();
    if (note.mark.isEmpty())
        m_body += "}";
    m_body += "{\\footnote";
    if (note.endnote)
        m_body += "\\ftnalt";
    m_body += "\\pard\\plain {\\super";
    markText();
    m_body += "} ";
    writeStoryText(note.text);
    m_body += "}";
    if (!note.mark.isEmpty())
        m_body += "}";
}

// A note's or comment's text: its lines are its paragraphs.
void DocumentWriter::writeStoryText(const QString& text)
{
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            m_body += "\\par\\pard\\plain ";
        writeText(paragraphs[i]);
    }
}

void DocumentWriter::commentsBefore(const std::vector<RtfCommentAt>& comments)
{
    // Ranges end before the text they no longer cover.
    closeCommentsNotCovering(comments);
    writePointComments(comments, RtfCommentAt::Place::before);
    for (const RtfCommentAt& at : comments) {
        if (at.place != RtfCommentAt::Place::covers || m_openComments.count(at.key))
            continue;
        const int range = ++m_commentRanges;
        m_openComments.emplace(at.key, std::pair{range, at.comment});
        m_body += "{\\*\\atrfstart " + number(range) + "}";
    }
}

// A comment on a point is written once, where it is first met.
void DocumentWriter::writePointComments(const std::vector<RtfCommentAt>& comments, RtfCommentAt::Place place)
{
    for (const RtfCommentAt& at : comments) {
        if (at.place == place && m_pointComments.insert(at.key).second)
            writeAnnotation(at.comment, std::nullopt);
    }
}

// A range that goes on into the next paragraph stays open; the others end
// with their paragraph, not before the next one's first word.
void DocumentWriter::closeCommentsNotOn(const QTextBlock& next)
{
    if (m_openComments.empty())
        return;
    std::vector<RtfCommentAt> going;
    if (next.isValid() && !next.begin().atEnd())
        going = runExtras(next.begin().fragment().charFormat()).comments;
    closeCommentsNotCovering(going);
}

// Ends the open ranges that none of `comments` covers.
void DocumentWriter::closeCommentsNotCovering(const std::vector<RtfCommentAt>& comments)
{
    std::vector<QString> ended;
    for (const auto& entry : m_openComments) {
        const QString& key = entry.first;
        if (std::none_of(comments.begin(), comments.end(), [&](const RtfCommentAt& at) {
                return at.place == RtfCommentAt::Place::covers && at.key == key;
            }))
            ended.push_back(key);
    }
    for (const QString& key : ended)
        closeComment(key);
}

void DocumentWriter::closeComment(const QString& key)
{
    auto open = m_openComments.extract(key);
    if (open.empty())
        return;
    const auto& [range, comment] = open.mapped();
    m_body += "{\\*\\atrfend " + number(range) + "}";
    writeAnnotation(comment, range);
}

void DocumentWriter::writeAnnotation(const RtfComment& comment, std::optional<int> range)
{
    m_body += "{\\*\\atnid " + escaped(comment.initials) + "}{\\*\\atnauthor " + escaped(comment.author) +
              "}\\chatn{\\*\\annotation";
    if (range)
        m_body += "{\\*\\atnref " + number(*range) + "}";
    if (comment.date.isValid())
        m_body += "{\\*\\atndate " + number(packedDate(comment.date)) + "}";
    m_body += "\\pard\\plain ";
    writeStoryText(comment.text);
    m_body += "}";
}

} // namespace tarno::rtfwriter
