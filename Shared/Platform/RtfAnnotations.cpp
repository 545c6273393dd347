/*
 * Reads RTF comments: the small value groups that give a comment's initials, author, range name
 * and date, the marks at both ends of a commented range, and the comment's own text. Values gather
 * in m_value until endValue() moves them into m_comment or m_commentRange; endAnnotation() then
 * makes one run of the paragraph from these and the text.
 */
#include "Platform/RtfParser.h"

#include <utility>

namespace tarno::rtfreader {

namespace {

// A date as Word packs it into one number: minutes, hours, day, month and
// years since 1900 from the lowest bits up. Writers put the clock time of
// the comment's UTC date there.
QDateTime dateFromPacked(qint64 packed)
{
    // 2024-03-05 14:30 is packed as 130231198: 30 + (14 << 6) + (5 << 11) + (3 << 16) + (124 <<
    // 20).
    const int minute = int(packed & 0x3F);
    const int hour = int((packed >> 6) & 0x1F);
    const int day = int((packed >> 11) & 0x1F);
    const int month = int((packed >> 16) & 0xF);
    const int year = 1900 + int((packed >> 20) & 0x1FF);
    const QDate date(year, month, day);
    const QTime time(hour, minute);
    if (packed <= 0 || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

bool Parser::annotationWord(const QByteArray& word, GroupState& s)
{
    static const std::pair<const char*, ValueKind> values[] = {
        {"atnid", ValueKind::commentInitials}, {"atnauthor", ValueKind::commentAuthor},
        {"atnref", ValueKind::commentRange},   {"atndate", ValueKind::commentDate},
        {"atrfstart", ValueKind::rangeStart},  {"atrfend", ValueKind::rangeEnd}};
    for (const auto& [name, kind] : values) {
        if (word != name)
            continue;
        if (s.destination == Destination::body) {
            s.destination = Destination::value;
            s.opensValue = kind;
            m_value.clear();
        } else {
            s.destination = Destination::skip;
        }
        return true;
    }
    if (word != "annotation")
        return false;
    // Comments belong to the body: one in a header or a note is passed over.
    if (m_body || s.destination != Destination::body) {
        s.destination = Destination::skip;
    } else {
        beginStory(Story::annotation);
        s.opensStory = Story::annotation;
        // Initials and author stay, since their groups come before this one. Range name and date
        // are read inside it, so leftovers of an earlier comment must go.
        m_commentRange.clear();
        m_comment.date = QDateTime();
    }
    return true;
}

void Parser::endValue(ValueKind kind, const GroupState& parent)
{
    const QString text = std::exchange(m_value, QString()).trimmed();
    switch (kind) {
    case ValueKind::none:
        break;
    case ValueKind::commentInitials:
        m_comment.initials = text;
        break;
    case ValueKind::commentAuthor:
        m_comment.author = text;
        break;
    case ValueKind::commentRange:
        m_commentRange = text;
        break;
    case ValueKind::commentDate:
        m_comment.date = dateFromPacked(text.toLongLong());
        break;
    case ValueKind::rangeStart:
    case ValueKind::rangeEnd:
        // A range mark counts only in the body's own text. It becomes a run without text that
        // holds its place among the paragraph's runs.
        if (m_story == Story::none && parent.destination == Destination::body) {
            m_para.runs.push_back(
                Run{.format = charFormat(), .bound = CommentBound{text, kind == ValueKind::rangeStart}});
            m_runBarrier = true;
        }
        break;
    case ValueKind::shapeProperty:
        m_shapeProperty = text;
        break;
    }
}

void Parser::endAnnotation(const QString& text)
{
    // The exchange empties the member, so the next comment cannot inherit this one's author or
    // initials.
    RtfComment comment = std::exchange(m_comment, RtfComment{});
    comment.text = text;
    m_para.runs.push_back(
        Run{.format = charFormat(),
            .annotation = Annotation{std::move(comment), std::exchange(m_commentRange, QString())}});
    m_runBarrier = true;
}

} // namespace tarno::rtfreader
