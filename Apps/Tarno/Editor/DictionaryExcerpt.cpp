#include "Editor/DictionaryExcerpt.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryFile>

#include <hunspell.hxx>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace tarno {

namespace {

enum class Encoding
{
    utf8,
    latin1,
    // Another single-byte encoding: its ASCII is ASCII, the rest unknown here.
    otherSingleByte
};

// How far a dictionary's affixes and compound rules can reach into a stem:
// a word made from a stem holds the stem less at most `fromStart`
// characters at its start and `fromEnd` at its end.
struct Reach
{
    Encoding encoding = Encoding::latin1;
    int fromStart = 0;
    int fromEnd = 0;
    // A stem's affixes may take all of it away.
    bool wholeStem = false;
    // Characters the dictionary leaves out of its stems and of each word.
    QString ignored;
    // The conversions the dictionary makes of each word before looking it up.
    std::vector<std::pair<QString, QString>> inputConversions;
};

QString decoded(QByteArrayView bytes, Encoding encoding)
{
    return encoding == Encoding::utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QList<QByteArrayView> fields(QByteArrayView line)
{
    QList<QByteArrayView> result;
    qsizetype at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
            ++at;
        }
        const qsizetype start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') {
            ++at;
        }
        if (at > start) {
            result.append(line.sliced(start, at - start));
        }
    }
    return result;
}

// A compound pattern's letters, without the flag that may follow ("o/X").
QByteArrayView letters(QByteArrayView pattern)
{
    const qsizetype slash = pattern.indexOf('/');
    return slash < 0 ? pattern : pattern.first(slash);
}

Reach readReach(const QByteArray& affix)
{
    Reach reach;
    const QList<QByteArray> lines = affix.split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArrayView> f = fields(QByteArrayView(line).trimmed());
        if (f.size() >= 2 && f[0] == "SET") {
            const QByteArray name = f[1].toByteArray().toUpper();
            reach.encoding = name == "UTF-8"       ? Encoding::utf8
                             : name == "ISO8859-1" ? Encoding::latin1
                                                   : Encoding::otherSingleByte;
        }
    }
    int prefixStrip = 0;
    int suffixStrip = 0;
    bool prefixesContinue = false;
    bool suffixesContinue = false;
    int patternStart = 0;
    int patternEnd = 0;
    const auto length = [&reach](QByteArrayView text) {
        return text == "0" ? 0 : int(decoded(text, reach.encoding).size());
    };
    for (const QByteArray& line : lines) {
        const QList<QByteArrayView> f = fields(QByteArrayView(line).trimmed());
        if (f.isEmpty()) {
            continue;
        }
        const QByteArrayView key = f[0];
        // A rule, not the header of its class ("SFX A Y 3").
        const bool rule = f.size() >= 5 || (f.size() == 4 && f[2] != "Y" && f[2] != "N");
        if ((key == "PFX" || key == "SFX") && rule) {
            const bool prefix = key == "PFX";
            int& strip = prefix ? prefixStrip : suffixStrip;
            strip = std::max(strip, length(f[2]));
            // A rule with classes of its own lets a second affix follow it.
            if (f[3].contains('/')) {
                (prefix ? prefixesContinue : suffixesContinue) = true;
            }
        } else if (key == "FULLSTRIP") {
            reach.wholeStem = true;
        } else if (key == "IGNORE" && f.size() >= 2) {
            reach.ignored = decoded(f[1], reach.encoding);
        } else if (key == "ICONV" && f.size() >= 3) {
            reach.inputConversions.emplace_back(decoded(f[1], reach.encoding), decoded(f[2], reach.encoding));
        } else if (key == "CHECKCOMPOUNDPATTERN" && f.size() >= 4) {
            // With a replacement, the end of one part and the start of the
            // next are written otherwise in the compound.
            patternEnd = std::max(patternEnd, length(letters(f[1])));
            patternStart = std::max(patternStart, length(letters(f[2])));
        }
    }
    // A second affix strips from what the first left: at most twice as much.
    reach.fromStart = prefixStrip * (prefixesContinue ? 2 : 1) + patternStart;
    reach.fromEnd = suffixStrip * (suffixesContinue ? 2 : 1) + patternEnd;
    return reach;
}

// The word as the dictionary converts it before looking it up: the longest
// pattern at each place, "_" tying a pattern to the word's start or end.
QString converted(const QString& word, const std::vector<std::pair<QString, QString>>& conversions)
{
    QString result;
    qsizetype at = 0;
    while (at < word.size()) {
        const std::pair<QString, QString>* best = nullptr;
        qsizetype bestLength = 0;
        for (const auto& conversion : conversions) {
            QStringView pattern(conversion.first);
            const bool atStart = pattern.startsWith(u'_');
            const bool atEnd = pattern.size() > 1 && pattern.endsWith(u'_');
            pattern = pattern.mid(atStart ? 1 : 0);
            pattern.chop(atEnd ? 1 : 0);
            if (pattern.isEmpty() || (atStart && at != 0) || !QStringView(word).mid(at).startsWith(pattern) ||
                (atEnd && at + pattern.size() != word.size()) || pattern.size() <= bestLength) {
                continue;
            }
            best = &conversion;
            bestLength = pattern.size();
        }
        if (best) {
            result += best->second;
            at += bestLength;
        } else {
            result += word[at++];
        }
    }
    return result;
}

QString withoutIgnored(QString text, const QString& ignored)
{
    for (const QChar c : ignored) {
        text.remove(c);
    }
    return text;
}

// Case and the forms of the sharp s and the dotted i put aside, so that a
// stem is kept whatever capitals the dictionary or the word are in.
QString loose(const QString& text)
{
    QString result = text.toLower();
    result.replace(u'\u00DF', QLatin1String("ss"));
    result.replace(u'\u0131', u'i');
    return result;
}

class Matcher
{
public:
    // Longer parts of stems take the general way.
    static constexpr int longestKernel = 64;

    Matcher(const Reach& reach, QStringView word) : m_reach(reach)
    {
        const QString typed = word.toString();
        for (const QString& form : {typed, converted(typed, reach.inputConversions),
                                    converted(typed.toLower(), reach.inputConversions)}) {
            const QString key = loose(withoutIgnored(form, reach.ignored));
            if (!m_forms.contains(key)) {
                m_forms.append(key);
                m_utf8Forms.push_back(key.toUtf8().toStdString());
            }
        }
        for (const std::string& form : m_utf8Forms) {
            for (const char c : form) {
                m_inWord[uchar(c)] = true;
            }
        }
    }

    // Whether an entry starting with `first` may be kept: without a prefix
    // that strips, its stem's first letter is in every word made from it.
    // Most entries are turned away here, with no further look at them.
    bool mayBeginWith(char first) const
    {
        const bool letterOrDigit = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') ||
                                   (first >= '0' && first <= '9');
        if (!letterOrDigit || m_reach.fromStart > 0 || m_reach.wholeStem || !m_reach.ignored.isEmpty()) {
            return true;
        }
        return m_inWord[uchar(first >= 'A' && first <= 'Z' ? first - 'A' + 'a' : first)];
    }

    // Whether the entry's stem could make the word.
    bool mayMake(QByteArrayView stem) const
    {
        const bool ascii = std::all_of(stem.begin(), stem.end(), [](char c) { return uchar(c) < 0x80; });
        const auto [start, end] = kernel(int(stem.size()));
        if (ascii && m_reach.ignored.isEmpty() && end - start <= longestKernel) {
            if (end <= start) {
                return true;
            }
            // Most entries that get this far end here: no allocation each.
            std::array<char, longestKernel> lowered;
            for (int i = start; i < end; ++i) {
                const char c = stem[i];
                lowered[std::size_t(i - start)] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            }
            const std::string_view part(lowered.data(), std::size_t(end - start));
            return std::any_of(m_utf8Forms.begin(), m_utf8Forms.end(), [part](const std::string& form) {
                return std::string_view(form).find(part) != std::string_view::npos;
            });
        }
        if (!ascii && m_reach.encoding == Encoding::otherSingleByte) {
            return true;
        }
        const QString text = withoutIgnored(decoded(stem, m_reach.encoding), m_reach.ignored);
        const auto [textStart, textEnd] = kernel(int(text.size()));
        if (textEnd <= textStart) {
            return true;
        }
        const QString part = loose(text.mid(textStart, textEnd - textStart));
        return std::any_of(m_forms.begin(), m_forms.end(),
                           [&part](const QString& form) { return form.contains(part); });
    }

private:
    // The part of a stem of `length` characters that every word made from it
    // holds, as [start, end).
    std::pair<int, int> kernel(int length) const
    {
        int end = length - m_reach.fromEnd;
        // Without a prefix that strips, a stem keeps at least its first
        // character: the dictionary never strips a whole stem unless told to.
        if (m_reach.fromStart == 0 && !m_reach.wholeStem) {
            end = std::max(end, std::min(length, 1));
        }
        return {m_reach.fromStart, end};
    }

    const Reach& m_reach;
    std::array<bool, 256> m_inWord = {};
    QStringList m_forms;
    std::vector<std::string> m_utf8Forms;
};

// Where an entry's stem ends: at its flags, its description, or an escaped
// character (taking less of the stem keeps more entries, never fewer).
qsizetype stemLength(QByteArrayView entry)
{
    for (qsizetype i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if (c == '/' || c == '\t' || c == ' ' || c == '\\') {
            return i;
        }
    }
    return entry.size();
}

} // namespace

DictionaryExcerpt::DictionaryExcerpt(const QString& base, QStringView word)
{
    const QString affixPath = base + QLatin1String(".aff");
    QFile affixFile(affixPath);
    QFile entriesFile(base + QLatin1String(".dic"));
    if (word.isEmpty() || !affixFile.open(QIODevice::ReadOnly) || !entriesFile.open(QIODevice::ReadOnly)) {
        return;
    }
    const Reach reach = readReach(affixFile.readAll());
    const Matcher matcher(reach, word);

    const QByteArray entries = entriesFile.readAll();
    QByteArray kept;
    int total = 0;
    qsizetype at = entries.indexOf('\n');
    // The first line is the entry count.
    at = at < 0 ? entries.size() : at + 1;
    while (at < entries.size()) {
        qsizetype end = entries.indexOf('\n', at);
        if (end < 0) {
            end = entries.size();
        }
        QByteArrayView entry = QByteArrayView(entries).sliced(at, end - at);
        if (entry.endsWith('\r')) {
            entry.chop(1);
        }
        total += entry.isEmpty() ? 0 : 1;
        if (!entry.isEmpty() && matcher.mayBeginWith(entry.front()) &&
            matcher.mayMake(entry.first(stemLength(entry)))) {
            kept += entry;
            kept += '\n';
            ++m_entries;
        }
        at = end + 1;
    }
    if (m_entries == 0) {
        return;
    }
    // Hunspell reads its entries from a file only.
    QTemporaryFile excerpt(QDir::tempPath() + QLatin1String("/tarno-dictionary-XXXXXX.dic"));
    const bool written =
        excerpt.open() && excerpt.write(QByteArray::number(m_entries) + '\n' + kept) > 0 && excerpt.flush();
    // Without a place to write it, the whole dictionary answers: slower, but
    // a word it knows must never pass for a slip.
    const QString entriesPath = written ? excerpt.fileName() : entriesFile.fileName();
    if (!written) {
        m_entries = total;
    }
    Hunspell dictionary(affixPath.toLocal8Bit().constData(), entriesPath.toLocal8Bit().constData());
    m_knows = dictionary.spell(word.toUtf8().toStdString());
}

} // namespace tarno
