// What the RTF writer puts around and beside the text: the page with its
// headers and footers, notes, and comments with their ranges.

#include "Platform/RtfDocumentWriter.h"

#include <QTextDocument>
#include <QTextFrame>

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

} // namespace

void DocumentWriter::writePage(QByteArray& rtf) const
{
    // Notes at the foot of their page, endnotes at the end of the text,
    // numbered i, ii, iii as the editor shows them.
    rtf += "\\ftnbj\\aenddoc\\aftnnrlc";
    if (m_pages.facingPages)
        rtf += "\\facingp";
    const auto put = [&](const char* word, const std::optional<double>& points) {
        if (points)
            rtf += word + number(twips(*points));
    };
    const std::optional<RtfPageSetup>& page = m_pages.page;
    const bool landscape = page && page->width && page->height && *page->width > *page->height;
    // Width, height and the left, right, top and bottom margins.
    const auto putSizeAndMargins = [&](const std::array<const char*, 6>& words) {
        const std::optional<double> values[] = {page->width,       page->height,    page->marginLeft,
                                                page->marginRight, page->marginTop, page->marginBottom};
        for (std::size_t i = 0; i < words.size(); ++i)
            put(words[i], values[i]);
    };
    if (page) {
        putSizeAndMargins({"\\paperw", "\\paperh", "\\margl", "\\margr", "\\margt", "\\margb"});
        if (landscape)
            rtf += "\\landscape";
    }
    // The section says it again, as readers that lay out by sections read it.
    rtf += "\\sectd";
    if (page) {
        if (landscape)
            rtf += "\\lndscpsxn";
        putSizeAndMargins({"\\pgwsxn", "\\pghsxn", "\\marglsxn", "\\margrsxn", "\\margtsxn", "\\margbsxn"});
        put("\\headery", page->headerDistance);
        put("\\footery", page->footerDistance);
    }
    if (m_pages.titlePage)
        rtf += "\\titlepg";
    rtf += "\n";
}

QByteArray DocumentWriter::zones()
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
    QByteArray body = std::exchange(m_body, QByteArray());
    m_inZone = true;
    for (const auto& [zone, name] : kinds) {
        const QTextDocument* text = m_pages.zones[zone];
        if (!text || text->isEmpty())
            continue;
        m_body += QByteArray("{\\") + name + ' ';
        m_text = text;
        m_openList.reset();
        writeFrame(text->rootFrame(), false);
        m_body += "}\n";
    }
    m_inZone = false;
    m_text = &m_document;
    m_openList.reset();
    return std::exchange(m_body, std::move(body));
}

void DocumentWriter::writeNote(const RtfNote& note)
{
    m_body += "{\\super\\chftn}{\\footnote";
    if (note.endnote)
        m_body += "\\ftnalt";
    m_body += "\\pard\\plain {\\super\\chftn} ";
    writeStoryText(note.text);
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
    for (const auto& [key, open] : m_openComments) {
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
