#include "Document/Html/HTMLElementNesting.h"

#include "Document/Html/HTMLTagScanner.h"

#include <QHash>

#include <array>
#include <vector>

namespace tarno {

namespace {

// Elements that never hold others, and those the reader closes by itself
// when the next one starts (a paragraph, a list item): neither nests.
bool nests(const QString& name)
{
    static const std::array<QLatin1String, 25> flat{
        QLatin1String("area"),  QLatin1String("base"), QLatin1String("br"),     QLatin1String("col"),
        QLatin1String("embed"), QLatin1String("hr"),   QLatin1String("img"),    QLatin1String("input"),
        QLatin1String("link"),  QLatin1String("meta"), QLatin1String("param"),  QLatin1String("source"),
        QLatin1String("track"), QLatin1String("wbr"),  QLatin1String("p"),      QLatin1String("li"),
        QLatin1String("dt"),    QLatin1String("dd"),   QLatin1String("option"), QLatin1String("html"),
        QLatin1String("head"),  QLatin1String("body"), QLatin1String("!"),      QLatin1String("style"),
        QLatin1String("script")};
    if (name.isEmpty())
        return false;
    for (const QLatin1String other : flat) {
        if (name == other)
            return false;
    }
    // Tables are held by their own, smaller cap.
    static const std::array<QLatin1String, 10> tableParts{
        QLatin1String("table"),   QLatin1String("tr"),    QLatin1String("td"),    QLatin1String("th"),
        QLatin1String("tbody"),   QLatin1String("thead"), QLatin1String("tfoot"), QLatin1String("colgroup"),
        QLatin1String("caption"), QLatin1String("col")};
    for (const QLatin1String part : tableParts) {
        if (name == part)
            return false;
    }
    return true;
}

// Elements that start a block of their own: taken out, the text on either
// side still stands in paragraphs of its own.
bool isBlock(const QString& name)
{
    static const std::array<QLatin1String, 24> blocks{
        QLatin1String("div"),     QLatin1String("blockquote"), QLatin1String("section"),
        QLatin1String("article"), QLatin1String("aside"),      QLatin1String("header"),
        QLatin1String("footer"),  QLatin1String("nav"),        QLatin1String("main"),
        QLatin1String("center"),  QLatin1String("pre"),        QLatin1String("ul"),
        QLatin1String("ol"),      QLatin1String("dl"),         QLatin1String("h1"),
        QLatin1String("h2"),      QLatin1String("h3"),         QLatin1String("h4"),
        QLatin1String("h5"),      QLatin1String("h6"),         QLatin1String("figure"),
        QLatin1String("address"), QLatin1String("form"),       QLatin1String("fieldset")};
    for (const QLatin1String block : blocks) {
        if (name == block)
            return true;
    }
    return false;
}

} // namespace

QString HTMLElementNesting::capped(const QString& html, std::size_t depth)
{
    // The elements open, innermost last, as far as the cap lets them open.
    std::vector<QString> open;
    // Per name, the elements taken out and not yet closed.
    QHash<QString, int> removed;
    QString result;
    qsizetype copied = 0;
    const auto replace = [&](const TagScanner::Tag& tag, const QString& name) {
        result += QStringView(html).mid(copied, tag.start - copied);
        if (isBlock(name))
            result += QLatin1String("<p>");
        copied = tag.end;
    };

    TagScanner scanner(html);
    TagScanner::Tag tag;
    while (scanner.next(tag)) {
        if (!nests(tag.name))
            continue;
        if (tag.closing) {
            if (auto taken = removed.find(tag.name); taken != removed.end() && *taken > 0) {
                --*taken;
                replace(tag, tag.name);
                continue;
            }
            // The reader closes what was left open inside it, as here.
            for (auto at = open.rbegin(); at != open.rend(); ++at) {
                if (*at == tag.name) {
                    open.erase(std::next(at).base(), open.end());
                    break;
                }
            }
            continue;
        }
        if (tag.selfClosed)
            continue;
        if (open.size() < depth) {
            open.push_back(tag.name);
            continue;
        }
        ++removed[tag.name];
        replace(tag, tag.name);
    }
    if (copied == 0)
        return html;
    result += QStringView(html).mid(copied);
    return result;
}

} // namespace tarno
