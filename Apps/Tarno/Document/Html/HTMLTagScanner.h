#pragma once

#include <QString>

#include <algorithm>

namespace tarno {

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

} // namespace tarno
