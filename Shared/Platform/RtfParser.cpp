/*
 * Reads an RTF document byte by byte and turns it into finished blocks and sections. parse() sends
 * braces, control words, control symbols and plain bytes each to a handler of their own. Plain
 * bytes gather in m_bytes and are decoded together by flushBytes(), which has to run before the
 * state they were read under changes. That state is a stack: an opening brace copies the top
 * entry, and a closing brace pops it and finishes what the group had opened, such as a picture,
 * field or story.
 */
#include "Platform/RtfParser.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace tarno::rtfreader {

namespace {

// Windows code page 1252, bytes 0x80 to 0x9F; the rest are Latin-1.
constexpr char16_t cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

bool isZoneStory(Story story)
{
    return story != Story::none && story != Story::note && story != Story::annotation;
}

// Gives -1 for anything but a hex digit, which textByte() uses to pass over stray characters in
// picture data.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Moves the blocks out of the parser, so it can be called only once per object. Input that ends
// before its closing brace still yields the text, paragraph and table begun so far.
std::vector<Block> Parser::parse()
{
    const int size = int(m_rtf.size());
    while (m_pos < size) {
        const char c = m_rtf[m_pos++];
        if (c == '{') {
            flushBytes();
            openGroup();
        } else if (c == '}') {
            flushBytes();
            closeGroup();
            if (m_stack.size() == 1 && m_ignoredGroups == 0)
                break; // the document's own group closed: what follows is no part of it
        } else if (c == '\\') {
            if (m_pos >= size)
                break;
            const char next = m_rtf[m_pos];
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
                QByteArray word;
                while (m_pos < size && word.size() < maxWordLength &&
                       ((m_rtf[m_pos] >= 'a' && m_rtf[m_pos] <= 'z') ||
                        (m_rtf[m_pos] >= 'A' && m_rtf[m_pos] <= 'Z')))
                    word += m_rtf[m_pos++];
                std::optional<int> parameter;
                bool negative = false;
                // A hyphen is a sign only with a digit after it; in "\b-x" it stays in the input
                // and is read as text.
                if (m_pos < size && m_rtf[m_pos] == '-' && m_pos + 1 < size &&
                    std::isdigit(uchar(m_rtf[m_pos + 1]))) {
                    negative = true;
                    ++m_pos;
                }
                long long value = 0;
                int digits = 0;
                while (m_pos < size && std::isdigit(uchar(m_rtf[m_pos]))) {
                    // Digits past the tenth are consumed but not counted, so the value cannot
                    // overflow before it is clamped: "-99999999999" is read as -9999999999 and
                    // becomes INT_MIN.
                    if (digits++ < maxParameterDigits)
                        value = value * 10 + (m_rtf[m_pos] - '0');
                    ++m_pos;
                }
                if (digits > 0) {
                    value = std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX);
                    parameter = int(value);
                }
                // One space ends the word and belongs to it; a second one is text.
                if (m_pos < size && m_rtf[m_pos] == ' ')
                    ++m_pos;
                if (word != "u" && word != "bin")
                    flushBytes();
                controlWord(word, parameter);
            } else {
                ++m_pos;
                controlSymbol(next);
            }
        } else if (c == '\r' || c == '\n') {
            // Bare line breaks are not text in RTF, and they use up none of the characters still
            // to be skipped.
            continue;
        } else {
            textByte(c);
        }
    }
    flushBytes();
    if (!m_para.runs.empty())
        endParagraph();
    closeTable();
    // A break with nothing after it ends the last section rather than
    // starting an empty one, as some writers end their files.
    Para* last = m_blocks.empty() ? nullptr : std::get_if<Para>(&m_blocks.back());
    if (last && !last->runs.empty() && last->runs.back().isText() &&
        last->runs.back().text.endsWith(rtfSectionBreak) && !m_sections.empty()) {
        last->runs.back().text.chop(1);
        if (last->runs.back().text.isEmpty())
            last->runs.pop_back();
        // m_section is not added here, as the break that would have begun it is gone. The sections
        // thus stay one more than the breaks left in the text.
        return std::move(m_blocks);
    }
    m_sections.push_back(std::move(m_section));
    return std::move(m_blocks);
}

void Parser::openGroup()
{
    // A pending skip ends at a brace, so it cannot swallow text of the new group.
    m_skipCount = 0;
    if (int(m_stack.size()) >= maxGroupDepth) {
        // The stack starts with one entry, so 2047 groups fit. Of 2050 nested groups three are
        // only counted, and the first three closing braces lower this count instead of popping.
        ++m_ignoredGroups;
        return;
    }
    GroupState inner = state();
    // The copy must not inherit these marks, or closing the inner group would finish what the
    // outer one opened.
    inner.opensPicture = inner.opensField = inner.opensShapePicture = inner.opensListText = false;
    inner.opensStory = Story::none;
    inner.opensValue = ValueKind::none;
    m_stack.push_back(std::move(inner));
    // An entry of the style sheet; one that names no number is \s0.
    if (state().destination == Destination::styleSheet && m_stack.size() == m_styleSheetDepth + 1) {
        m_styleBeingNamed = 0;
        m_styleEntry = StyleDef{};
    }
}

// Work that needs the group's own properties comes before the pop. Pictures and field replacements
// come after it, so they are placed under the state of the surrounding group.
void Parser::closeGroup()
{
    m_skipCount = 0;
    m_starPending = false;
    if (m_ignoredGroups > 0) {
        --m_ignoredGroups;
        return;
    }
    if (m_stack.size() <= 1)
        return; // an unbalanced "}" closes nothing
    // The document's own group: its last paragraph may lack a \par and
    // takes the properties in force here.
    if (m_stack.size() == 2 && !m_para.runs.empty())
        endParagraph();
    // So may a header's, a footer's or a note's, whose properties are the
    // story group's own.
    if (state().opensStory != Story::none && m_body && !m_para.runs.empty())
        endParagraph();
    // A copy, not a reference, because pop_back() destroys the entry while its marks are still
    // needed.
    const GroupState closing = state();
    // A style's entry ends its name where no ";" did.
    if (closing.destination == Destination::styleSheet && m_stack.size() == m_styleSheetDepth + 1)
        endStyleName();
    if (closing.destination == Destination::fontTable && m_fontBeingNamed >= 0 &&
        !m_fontName.trimmed().isEmpty()) {
        // A font entry without its ";".
        if (m_fonts.size() <= size_t(m_fontBeingNamed))
            m_fonts.resize(m_fontBeingNamed + 1);
        m_fonts[m_fontBeingNamed] = m_fontName.trimmed();
        m_fontName.clear();
    }
    m_stack.pop_back();
    if (closing.opensNestedRowDefinition && !m_outerRowDefinitions.empty()) {
        setRowDefinition(std::move(m_outerRowDefinitions.back()));
        m_outerRowDefinitions.pop_back();
    }
    if (closing.opensPicture && !m_pictures.empty()) {
        const Picture picture = std::move(m_pictures.back());
        m_pictures.pop_back();
        // The picture is taken off m_pictures either way, but shown only if the group is still a
        // picture destination at its end.
        if (closing.destination == Destination::picture)
            emitPicture(picture);
    }
    if (closing.opensField && !m_fields.empty()) {
        Field field = std::move(m_fields.back());
        m_fields.pop_back();
        // A field that shows no result still shows its replacement.
        if (!field.resultRead && m_fieldSink && isZoneStory(m_story))
            field.replacement = m_fieldSink(field.instruction);
        if (field.replacement && !field.replacementPlaced)
            emitText(*field.replacement);
    }
    if (closing.opensValue != ValueKind::none)
        endValue(closing.opensValue, state());
    if (closing.opensShapePicture)
        m_shapePictureJustRead = true;
    if (closing.opensStory != Story::none)
        endStory(closing.opensStory);
    if (closing.opensListText) {
        m_para.listTextEnd = m_para.runs.size();
        // Keeps the text that follows out of the marker's last run, so that listTextEnd stays a
        // boundary between runs.
        m_runBarrier = true;
    }
}

bool Parser::consumeSkip()
{
    if (m_skipCount > 0) {
        --m_skipCount;
        return true;
    }
    return false;
}

void Parser::textByte(char byte)
{
    if (consumeSkip())
        return;
    GroupState& s = state();
    if (s.destination == Destination::picture) {
        const int value = hexValue(byte);
        if (value < 0 || m_pictures.empty())
            return;
        Picture& picture = m_pictures.back();
        // Two digits make a byte: "4" is kept as 0x40, then "1" completes 0x41. Characters skipped
        // above do not flip the turn, and a lone last digit adds nothing.
        if (picture.highNibble) {
            picture.nibble = char(value << 4);
        } else {
            picture.data += char(picture.nibble | value);
        }
        picture.highNibble = !picture.highNibble;
        return;
    }
    if (s.destination == Destination::skip)
        return;
    if (s.destination == Destination::colorTable) {
        if (byte == ';') {
            // Tests whether a component was given, not whether it is nonzero: \red0\green0\blue0
            // is black, while an empty entry has no colour but keeps its place, so later indexes
            // still match.
            if (m_red || m_green || m_blue)
                m_colors.push_back(QColor(m_red.value_or(0), m_green.value_or(0), m_blue.value_or(0)));
            else
                m_colors.push_back(std::nullopt);
            m_red.reset();
            m_green.reset();
            m_blue.reset();
        }
        return;
    }
    // Text of the remaining destinations, such as font names and field instructions, takes the
    // same path as body text.
    m_bytes += byte;
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    QString text;
    if (m_decoder && m_decoder->isValid()) {
        text = m_decoder->decode(m_bytes);
    } else {
        text.reserve(m_bytes.size());
        for (const char c : std::as_const(m_bytes)) {
            // Unsigned, since a negative char would miss the range test. Byte 0x93 takes table
            // entry 19, U+201C; 0xE9 lies outside the table and stays U+00E9.
            const uchar b = uchar(c);
            text += (b >= 0x80 && b < 0xA0) ? QChar(cp1252High[b - 0x80]) : QChar(b);
        }
    }
    m_bytes.clear();
    emitText(text);
}

} // namespace tarno::rtfreader
