#include "Document/Html/HTMLTableNesting.h"

#include "Document/Html/HTMLElementNesting.h"
#include "Document/Html/HTMLTagScanner.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <utility>
#include <vector>

namespace tarno {

namespace {

bool isCellStart(const QString& name)
{
    return name == u"td" || name == u"th";
}

bool isRowGroup(const QString& name)
{
    return name == u"tbody" || name == u"thead" || name == u"tfoot";
}

// Tags that mean nothing once their table is flattened.
bool isTablePart(const QString& name)
{
    return name == u"tr" || isRowGroup(name) || name == u"col" || name == u"colgroup" || isCellStart(name) ||
           name == u"caption";
}

} // namespace

QString HTMLTableNesting::flattened(const QString& html, std::size_t maxDepth)
{
    // The tables the reader will have open, as it makes them: one for each
    // "<table>", and one of its own for a row or cell that stands outside
    // a row (a cell straight in a table, or after its row was closed).
    struct Level
    {
        bool inRow = false;
    };
    std::vector<Level> open;
    std::size_t flatDepth = 0; // tables opened past the cap, still open
    QString result;
    qsizetype copied = 0;
    auto replace = [&](const TagScanner::Tag& tag, QLatin1String with) {
        result += QStringView(html).mid(copied, tag.start - copied);
        result += with;
        copied = tag.end;
    };
    const QLatin1String paragraph("<p>");
    const QLatin1String nothing("");

    TagScanner scanner(html);
    TagScanner::Tag tag;
    while (scanner.next(tag)) {
        const QString& name = tag.name;
        if (tag.closing) {
            if (name == u"table") {
                if (flatDepth > 0) {
                    --flatDepth;
                    replace(tag, paragraph);
                } else if (!open.empty()) {
                    open.pop_back();
                }
            } else if (flatDepth > 0 && isTablePart(name)) {
                replace(tag, nothing);
            } else if ((name == u"tr" || isRowGroup(name)) && !open.empty()) {
                open.back().inRow = false;
            }
            continue;
        }
        if (name == u"table") {
            if (tag.selfClosed)
                continue; // the reader closes it at once
            if (flatDepth > 0 || open.size() >= maxDepth) {
                ++flatDepth;
                replace(tag, nothing);
            } else {
                open.push_back({});
            }
            continue;
        }
        if (!isTablePart(name))
            continue;
        if (flatDepth > 0) {
            replace(tag, isCellStart(name) || name == u"caption" ? paragraph : nothing);
            continue;
        }
        const bool opensTable =
            (name == u"tr" && open.empty()) || (isCellStart(name) && (open.empty() || !open.back().inRow));
        if (opensTable && open.size() >= maxDepth) {
            // The table the reader would make for it is one too many.
            replace(tag, isCellStart(name) ? paragraph : nothing);
            continue;
        }
        if (opensTable)
            open.push_back({});
        if (name == u"tr" || isCellStart(name))
            open.back().inRow = open.back().inRow || name == u"tr" || opensTable;
    }
    if (copied == 0)
        return html;
    result += QStringView(html).mid(copied);
    return result;
}

std::size_t HTMLTableNesting::depth(const QTextDocument& document)
{
    std::size_t deepest = 0;
    std::vector<std::pair<const QTextFrame*, std::size_t>> pending{{document.rootFrame(), 0}};
    while (!pending.empty()) {
        const auto [frame, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const QTextFrame* child : frame->childFrames())
            pending.emplace_back(child, depth + (qobject_cast<const QTextTable*>(child) ? 1 : 0));
    }
    return deepest;
}

bool HTMLTableNesting::setHtml(QTextDocument& document, const QString& markup)
{
    const QString html = HTMLElementNesting::capped(markup);
    document.setHtml(flattened(html));
    if (depth(document) <= maxTableNesting)
        return true;
    document.setHtml(flattened(html, 0));
    if (depth(document) == 0)
        return true;
    document.clear();
    return false;
}

} // namespace tarno
