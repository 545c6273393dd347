// What the RTF writer says of a paragraph beyond its look: the style it is
// of, with the style sheet that names it, the frame it stands in, and its
// direction where a reader would otherwise take another.

#include "Platform/RtfDocumentWriter.h"

#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <vector>

namespace tarno::rtfwriter {

namespace {

// Outline levels that make a paragraph a heading; 9 is body text.
constexpr int outlineLevels = 9;

bool holdsRightToLeft(const QTextDocument& text)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (block.textDirection() == Qt::RightToLeft)
            return true;
    }
    std::vector<const QTextFrame*> frames{text.rootFrame()};
    while (!frames.empty()) {
        const QTextFrame* frame = frames.back();
        frames.pop_back();
        if (const auto* table = qobject_cast<const QTextTable*>(frame);
            table && table->format().layoutDirection() == Qt::RightToLeft)
            return true;
        for (const QTextFrame* child : frame->childFrames())
            frames.push_back(child);
    }
    return false;
}

const char* fromWord(RtfFrame::From from, bool horizontal)
{
    switch (from) {
    case RtfFrame::From::page:
        return horizontal ? "\\phpg" : "\\pvpg";
    case RtfFrame::From::margin:
        return horizontal ? "\\phmrg" : "\\pvmrg";
    case RtfFrame::From::text:
        break;
    }
    return horizontal ? "\\phcol" : "\\pvpara";
}

QByteArray placeWords(RtfFrame::Place place, double offset, bool horizontal)
{
    const QByteArray word = horizontal ? "\\posx" : "\\posy";
    switch (place) {
    case RtfFrame::Place::start:
        return word + (horizontal ? "l" : "t");
    case RtfFrame::Place::center:
        return word + "c";
    case RtfFrame::Place::end:
        return word + (horizontal ? "r" : "b");
    case RtfFrame::Place::inside:
        return word + (horizontal ? "i" : "in");
    case RtfFrame::Place::outside:
        return word + (horizontal ? "o" : "out");
    case RtfFrame::Place::offset:
        break;
    }
    return word + number(twips(offset));
}

} // namespace

void DocumentWriter::chooseDirectionWords()
{
    // A paragraph that states no direction runs as what holds it does (a
    // right-to-left row, a right-to-left page) in other readers: among
    // right-to-left text, one that runs left to right says so.
    std::vector<const QTextDocument*> texts{&m_document};
    const auto addZones = [&texts](const RtfSectionPages& section) {
        for (const QTextDocument* zone : section.zones) {
            if (zone)
                texts.push_back(zone);
        }
    };
    addZones(m_pages);
    for (const RtfSectionPages& section : m_pages.laterSections)
        addZones(section);
    m_statesLeftToRight = std::any_of(texts.begin(), texts.end(),
                                      [](const QTextDocument* text) { return holdsRightToLeft(*text); });
}

QByteArray DocumentWriter::styleWords(const RtfParagraphExtras& extras)
{
    if (extras.styleName.isEmpty())
        return {};
    const std::optional<int> level =
        extras.outlineLevel && *extras.outlineLevel >= 0 && *extras.outlineLevel < outlineLevels
            ? extras.outlineLevel
            : std::nullopt;
    auto found = std::find_if(m_styles.begin(), m_styles.end(),
                              [&](const Style& style) { return style.name == extras.styleName; });
    if (found == m_styles.end()) {
        m_styles.push_back({extras.styleName, level, std::nullopt});
        found = m_styles.end() - 1;
    }
    if (extras.list)
        found->listLevel = std::clamp(extras.list->level, 0, listLevels - 1);
    // \s0 is the one every paragraph without a style is of.
    QByteArray words = "\\s" + number(found - m_styles.begin() + 1);
    if (level)
        words += "\\outlinelevel" + number(*level);
    return words;
}

void DocumentWriter::writeStyleSheet(QByteArray& rtf) const
{
    if (m_styles.empty())
        return;
    // A style states no look: each paragraph states its own, and a reader
    // that knows a style of the name by a look of its own takes none of it.
    rtf += "{\\stylesheet{\\s0 Normal;}";
    for (std::size_t i = 0; i < m_styles.size(); ++i) {
        const Style& style = m_styles[i];
        rtf += "{\\s" + number(long(i) + 1) + "\\sbasedon0\\snext0";
        if (style.listLevel)
            rtf += "\\ilvl" + number(*style.listLevel);
        if (style.outlineLevel)
            rtf += "\\outlinelevel" + number(*style.outlineLevel);
        rtf += ' ' + escaped(QString(style.name).remove(QLatin1Char(';'))) + ";}";
    }
    rtf += "}\n";
}

QByteArray frameWords(const RtfFrame& frame)
{
    QByteArray words;
    if (frame.width > 0)
        words += "\\absw" + number(twips(frame.width));
    if (frame.height > 0)
        words += "\\absh" + number(frame.exactHeight ? -twips(frame.height) : twips(frame.height));
    words += fromWord(frame.horizontalFrom, true);
    words += placeWords(frame.horizontal, frame.x, true);
    words += fromWord(frame.verticalFrom, false);
    words += placeWords(frame.vertical, frame.y, false);
    if (frame.horizontalSpace > 0)
        words += "\\dfrmtxtx" + number(twips(frame.horizontalSpace));
    if (frame.verticalSpace > 0)
        words += "\\dfrmtxty" + number(twips(frame.verticalSpace));
    if (frame.noWrap)
        words += "\\nowrap";
    return words;
}

} // namespace tarno::rtfwriter
