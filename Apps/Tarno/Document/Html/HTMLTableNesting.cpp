#include "Document/Html/HTMLTableNesting.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <utility>
#include <vector>

namespace tarno {

namespace {

// Reads markup the way Qt's HTML reader does: the flattening must see the
// same tags the reader will, or a table hidden from it (in what it takes
// for a comment or a quoted value) would reach the layout at full depth.
class TagScanner
{
public:
    explicit TagScanner(const QString& text) : m_text(text) {}

    struct Tag
    {
        qsizetype start = 0; // the "<"
        qsizetype end = 0;   // past the ">"
        QString name;        // lower case; empty for comments and declarations
        bool closing = false;
        bool selfClosed = false;
    };

    // The next tag at or after the scanner's position, or false at the end.
    bool next(Tag& tag)
    {
        const qsizetype open = m_text.indexOf(QLatin1Char('<'), m_pos);
        if (open < 0)
            return false;
        tag = Tag{open, open, {}, false, false};
        m_pos = open + 1;
        eatSpace();
        if (at(u'!')) {
            skipDeclaration();
        } else if (at(u'/')) {
            tag.closing = true;
            ++m_pos;
            tag.name = word().toLower().trimmed();
            skipPast(u'>');
        } else {
            tag.name = word().toLower();
            if (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
                skipAttributes();
            while (m_pos < m_text.size() && m_text.at(m_pos) != u'>') {
                if (m_text.at(m_pos) == u'/')
                    tag.selfClosed = true;
                ++m_pos;
            }
            ++m_pos;
        }
        m_pos = std::min(m_pos, m_text.size());
        tag.end = m_pos;
        return true;
    }

private:
    bool at(char16_t c, qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() && m_text.at(m_pos + ahead) == c;
    }

    void eatSpace()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace() &&
               m_text.at(m_pos) != QChar::ParagraphSeparator)
            ++m_pos;
    }

    void skipPast(char16_t c)
    {
        const qsizetype found = m_text.indexOf(QChar(c), m_pos);
        m_pos = found < 0 ? m_text.size() : found + 1;
    }

    // "<!-- ... -->" runs to its end; any other "<!...>" to the next ">".
    void skipDeclaration()
    {
        if (at(u'-', 1) && at(u'-', 2)) {
            const qsizetype end = m_text.indexOf(QLatin1String("-->"), m_pos + 3);
            m_pos = end < 0 ? m_text.size() : end + 3;
        } else {
            ++m_pos;
            skipPast(u'>');
        }
    }

    void skipAttributes()
    {
        while (m_pos < m_text.size()) {
            eatSpace();
            if (at(u'>') || at(u'/'))
                break;
            if (word().isEmpty())
                break;
            eatSpace();
            if (at(u'=')) {
                ++m_pos;
                eatSpace();
                (void)word();
            }
        }
    }

    // A quoted word runs to its closing quote; a bare one stops before a
    // delimiter. Character references are decoded, so that a name spelt
    // with them is still recognised.
    QString word()
    {
        QString result;
        if (at(u'"') || at(u'\'')) {
            const QChar quote = m_text.at(m_pos++);
            while (m_pos < m_text.size()) {
                const QChar c = m_text.at(m_pos++);
                if (c == quote)
                    break;
                if (c == u'&' && quote == u'"')
                    result += reference();
                else
                    result += c;
            }
            return result;
        }
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == u'>' || (c == u'/' && at(u'>')) || c == u'<' || c == u'=' || c.isSpace()) {
                --m_pos;
                break;
            }
            result += c == u'&' ? reference() : QString(c);
        }
        return result;
    }

    // After "&": a numeric reference decoded, else "&" with nothing used.
    // Named references never stand for the letters of a tag name.
    QString reference()
    {
        const qsizetype recover = m_pos;
        QString name;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c.isSpace() || m_pos - recover > 9) {
                m_pos = recover;
                return QStringLiteral("&");
            }
            if (c == u';')
                break;
            name += c;
        }
        if (name.size() > 1 && name.at(0) == u'#') {
            QStringView digits = QStringView(name).mid(1);
            int base = 10;
            if (!digits.isEmpty() && digits.at(0).toLower() == u'x') {
                digits = digits.mid(1);
                base = 16;
            }
            bool ok = false;
            const uint code = digits.toUInt(&ok, base);
            if (ok && code < 0x80)
                return QString(QChar(char16_t(code)));
            if (ok)
                return QStringLiteral("?"); // not a letter of any tag name
        }
        m_pos = recover;
        return QStringLiteral("&");
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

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

bool HTMLTableNesting::setHtml(QTextDocument& document, const QString& html)
{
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
