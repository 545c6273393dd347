/*
 * Turns a paragraph's tab stops into text kept on its block format and back, and into the tab
 * positions Qt lays out with. Setting the stops writes both forms together; reading them uses only
 * the text, since Qt's list has lost the leaders and the distance from the text area's edge.
 * Separate helpers move Qt's list to the start of a particular line and give the character that
 * fills a leader.
 */
#include "Document/Text/TabStopValues.h"

#include "Document/Text/TextAttributes.h"

#include <QStringList>
#include <QTextBlockFormat>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tarno {

namespace {

// These names are the stored form, so changing one makes values already written with it
// unreadable. The first pair is also the fallback of nameOf.
constexpr std::array<std::pair<TabStop::Alignment, const char*>, 4> alignmentNames{{
    {TabStop::Alignment::left, "left"},
    {TabStop::Alignment::center, "center"},
    {TabStop::Alignment::right, "right"},
    {TabStop::Alignment::decimal, "decimal"},
}};

constexpr std::array<std::pair<TabStop::Leader, const char*>, 5> leaderNames{{
    {TabStop::Leader::none, "none"},
    {TabStop::Leader::dot, "dot"},
    {TabStop::Leader::hyphen, "hyphen"},
    {TabStop::Leader::underscore, "underscore"},
    {TabStop::Leader::middleDot, "middleDot"},
}};

template <typename Names> QString nameOf(const Names& names, decltype(names[0].first) value)
{
    for (const auto& [known, name] : names) {
        if (known == value)
            return QString::fromLatin1(name);
    }
    return QString::fromLatin1(names[0].second);
}

// The match is exact, case included; nothing is returned for an unknown word, so the caller can
// drop that stop instead of guessing.
template <typename Names>
std::optional<decltype(std::declval<Names>()[0].first)> valueNamed(const Names& names, QStringView text)
{
    for (const auto& [value, name] : names) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

} // namespace

QString tabStopsValue(const std::vector<TabStop>& stops)
{
    QStringList parts;
    for (const TabStop& stop : stops)
        parts << QString::number(stop.position) + QLatin1Char(':') + nameOf(alignmentNames, stop.alignment) +
                     QLatin1Char(':') + nameOf(leaderNames, stop.leader);
    return parts.join(QLatin1Char(';'));
}

std::vector<TabStop> tabStopsFromValue(const QString& value)
{
    std::vector<TabStop> stops;
    for (const QString& part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList fields = part.split(QLatin1Char(':'));
        if (fields.size() != 3)
            continue;
        bool ok = false;
        const double position = fields[0].toDouble(&ok);
        const auto alignment = valueNamed(alignmentNames, fields[1]);
        const auto leader = valueNamed(leaderNames, fields[2]);
        if (!ok || !std::isfinite(position) || !alignment || !leader)
            continue;
        stops.push_back({position, *alignment, *leader});
    }
    return stops;
}

QList<QTextOption::Tab> qtTabPositions(const std::vector<TabStop>& stops, double indent, qreal scale)
{
    std::vector<TabStop> ordered = stops;
    // Qt takes the first stop right of where a tab starts, in list order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
    QList<QTextOption::Tab> tabs;
    for (const TabStop& stop : ordered) {
        // The indent comes off before scaling: a stop at 108 with indent 36 and scale 2 lands at
        // (108 - 36) * 2 = 144.
        const qreal position = stop.position - indent;
        switch (stop.alignment) {
        case TabStop::Alignment::left:
            tabs.append(QTextOption::Tab(position * scale, QTextOption::LeftTab));
            break;
        case TabStop::Alignment::center:
            tabs.append(QTextOption::Tab(position * scale, QTextOption::CenterTab));
            break;
        case TabStop::Alignment::right:
            tabs.append(QTextOption::Tab(position * scale, QTextOption::RightTab));
            break;
        case TabStop::Alignment::decimal:
            tabs.append(QTextOption::Tab(position * scale, QTextOption::DelimiterTab, QLatin1Char('.')));
            break;
        }
    }
    return tabs;
}

// With lineStart -18 and scale 1, a stop at 72 moves to 90 and an added left stop stands at 18,
// where the lower lines begin.
QList<QTextOption::Tab> tabsFromLineStart(const QList<QTextOption::Tab>& tabs, qreal lineStart, qreal scale)
{
    QList<QTextOption::Tab> shifted;
    for (QTextOption::Tab tab : tabs) {
        tab.position = (tab.position - lineStart) * scale;
        shifted.append(tab);
    }
    if (lineStart < 0) {
        const QTextOption::Tab hanging(-lineStart * scale, QTextOption::LeftTab);
        // Finds the first stop at or beyond the added one, which keeps the list ascending provided
        // `tabs` came in ascending.
        const auto at = std::find_if(shifted.begin(), shifted.end(), [&hanging](const QTextOption::Tab& tab) {
            return tab.position >= hanging.position;
        });
        // A stop already at that exact place wins and keeps its own alignment.
        if (at == shifted.end() || at->position != hanging.position)
            shifted.insert(at, hanging);
    }
    return shifted;
}

bool tabsCountFromFirstLine(const QString& text, qreal indent, qsizetype firstLineLength)
{
    // With no indent both origins coincide, so the answer is false whatever the text holds.
    return indent != 0 && QStringView(text).left(firstLineLength).contains(u'\t');
}

std::vector<TabStop> blockTabStops(const QTextBlockFormat& format)
{
    const auto value = stringValue(format, TextKeys::tabStops);
    return value ? tabStopsFromValue(*value) : std::vector<TabStop>{};
}

void setBlockTabStops(QTextBlockFormat& format, const std::vector<TabStop>& stops)
{
    // Both properties go together; otherwise Qt would still lay out tabs at stops the block no
    // longer states.
    if (stops.empty()) {
        clearValue(format, TextKeys::tabStops);
        format.clearProperty(QTextFormat::TabPositions);
        return;
    }
    setValue(format, TextKeys::tabStops, tabStopsValue(stops));
    // Positions are worked out from the left margin the format has now, so set the margin first
    // and call this again after changing it.
    format.setTabPositions(qtTabPositions(stops, format.leftMargin()));
}

QChar leaderCharacter(TabStop::Leader leader)
{
    switch (leader) {
    case TabStop::Leader::dot:
        return QLatin1Char('.');
    case TabStop::Leader::hyphen:
        return QLatin1Char('-');
    case TabStop::Leader::underscore:
        return QLatin1Char('_');
    case TabStop::Leader::middleDot:
        return QChar(0x00B7);
    case TabStop::Leader::none:
        // No leader falls through to the blank below, so the gap stays empty.
        break;
    }
    return QLatin1Char(' ');
}

} // namespace tarno
