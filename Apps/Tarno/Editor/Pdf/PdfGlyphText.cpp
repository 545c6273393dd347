#include "Editor/Pdf/PdfGlyphText.h"

#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarno {

namespace {

// Marks that only steer the direction of the text around them: they draw
// nothing and are no part of the words.
bool directionMark(char32_t c)
{
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Whether `text` holds nothing but invisible characters that join or part
// the letters around them (the Persian non-joiner, the joiner).
bool onlyJoining(const QString& text)
{
    const QList<uint> characters = text.toUcs4();
    return !characters.isEmpty() && std::all_of(characters.cbegin(), characters.cend(), [](uint c) {
        return QChar::category(char32_t(c)) == QChar::Other_Format && !directionMark(char32_t(c));
    });
}

// Page and line breaks and tabs leave room, not text.
bool readsAsText(char32_t c)
{
    return !directionMark(c) && QChar::category(c) != QChar::Other_Control;
}

// Whether every glyph of `runs` is one the face's character map gives for
// a character of `text`, as typed or in the other case (text set in
// capitals or small capitals draws the other case's glyphs). Asked of every
// line exported, so the other cases are looked up only when a glyph is
// missing.
bool mapsByCharacters(const QString& text, const QList<QGlyphRun>& runs)
{
    struct Face
    {
        QRawFont font;
        std::vector<quint32> glyphs; // sorted
        bool cased = false;
        void add(const QString& characters)
        {
            std::vector<quint32> more(std::size_t(characters.size()));
            int count = int(characters.size());
            if (font.glyphIndexesForChars(characters.constData(), count, more.data(), &count))
                glyphs.insert(glyphs.end(), more.begin(), more.begin() + count);
            std::sort(glyphs.begin(), glyphs.end());
        }
        bool has(quint32 glyph) const { return std::binary_search(glyphs.begin(), glyphs.end(), glyph); }
    };
    std::vector<Face> faces;
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        auto face =
            std::find_if(faces.begin(), faces.end(), [&](const Face& known) { return known.font == font; });
        if (face == faces.end()) {
            faces.push_back({font, {}, false});
            face = std::prev(faces.end());
            face->add(text);
        }
        for (const quint32 glyph : run.glyphIndexes()) {
            if (face->has(glyph))
                continue;
            if (face->cased)
                return false;
            face->cased = true;
            face->add(text.toUpper() + text.toLower());
            if (!face->has(glyph))
                return false;
        }
    }
    return true;
}

// A glyph of the line: which run it belongs to and where it stands.
struct GlyphPlace
{
    quint32 glyph = 0;
    qint64 x = 0;
    qint64 y = 0;
    bool operator==(const GlyphPlace&) const = default;
};

size_t qHash(const GlyphPlace& place, size_t seed = 0)
{
    return qHashMulti(seed, place.glyph, place.x, place.y);
}

GlyphPlace placeOf(quint32 glyph, const QPointF& at)
{
    // Both lists of runs place glyphs by the same sums; rounding only
    // absorbs how they reach floating point.
    return {glyph, std::llround(at.x() * 256), std::llround(at.y() * 256)};
}

// The glyph `font` draws for `character`, 0 when it has none.
quint32 glyphFor(const QRawFont& font, char32_t character)
{
    const QString text = QString::fromUcs4(&character, 1);
    quint32 glyph = 0;
    int count = 1;
    if (!font.glyphIndexesForChars(text.constData(), int(text.size()), &glyph, &count) || count < 1)
        return 0;
    return glyph;
}

// Shares the characters of a cluster among its `count` glyphs from `first`.
GlyphCluster makeCluster(const QRawFont& font, const QList<quint32>& glyphs, qsizetype first, int count,
                         const QString& characters)
{
    GlyphCluster cluster;
    cluster.glyphCount = count;
    cluster.glyphTexts.assign(std::size_t(count), QString());
    std::vector<char> claimed(std::size_t(count), 0);
    QString rest;
    for (const char32_t character : characters.toUcs4()) {
        if (!readsAsText(character))
            continue;
        // As typed first, then in the case it may be set in.
        QVarLengthArray<char32_t, 3> forms{character};
        for (const char32_t cased : {QChar::toUpper(character), QChar::toLower(character)}) {
            if (cased != character)
                forms.append(cased);
        }
        bool placed = false;
        for (const char32_t form : forms) {
            const quint32 glyph = glyphFor(font, form);
            for (int j = 0; j < count && glyph != 0 && !placed; ++j) {
                if (!claimed[std::size_t(j)] && glyphs[first + j] == glyph) {
                    claimed[std::size_t(j)] = 1;
                    cluster.glyphTexts[std::size_t(j)] = QString::fromUcs4(&form, 1);
                    cluster.text += cluster.glyphTexts[std::size_t(j)];
                    placed = true;
                }
            }
            if (placed)
                break;
        }
        if (!placed) {
            const QString own = QString::fromUcs4(&character, 1);
            rest += own;
            cluster.text += own;
        }
    }
    for (int j = 0; j < count && !rest.isEmpty(); ++j) {
        if (!claimed[std::size_t(j)]) {
            cluster.glyphTexts[std::size_t(j)] = rest;
            break;
        }
    }
    return cluster;
}

} // namespace

std::vector<RunText> glyphClusters(const QTextLine& line, const QString& text, const QList<QGlyphRun>& runs)
{
    const int from = line.textStart();
    const int end = std::min<int>(from + line.textLength(), int(text.size()));
    if (from >= end || mapsByCharacters(text.mid(from, end - from), runs))
        return {};

    QMultiHash<GlyphPlace, std::pair<qsizetype, qsizetype>> places;
    std::vector<std::vector<int>> clusterOf(std::size_t(runs.size()));
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const QList<quint32> glyphs = runs[r].glyphIndexes();
        const QList<QPointF> positions = runs[r].positions();
        clusterOf[std::size_t(r)].assign(std::size_t(glyphs.size()), -1);
        for (qsizetype k = 0; k < glyphs.size() && k < positions.size(); ++k)
            places.insert(placeOf(glyphs[k], positions[k]), {r, k});
    }

    // Characters in reading order, each joining the cluster of the glyphs
    // the layout drew it with.
    std::vector<QString> clusterText;
    std::vector<RunText> result(std::size_t(runs.size()));
    std::vector<std::pair<qsizetype, qsizetype>> own;
    for (int i = from; i < end;) {
        const int length = text[i].isHighSurrogate() && i + 1 < end && text[i + 1].isLowSurrogate() ? 2 : 1;
        own.clear();
        for (const QGlyphRun& piece : line.glyphRuns(i, length)) {
            const QRawFont font = piece.rawFont();
            const QList<quint32> glyphs = piece.glyphIndexes();
            const QList<QPointF> positions = piece.positions();
            for (qsizetype k = 0; k < glyphs.size() && k < positions.size(); ++k) {
                const auto [first, last] = places.equal_range(placeOf(glyphs[k], positions[k]));
                for (auto it = first; it != last; ++it) {
                    if (runs[it->first].rawFont() == font) {
                        own.push_back(*it);
                        break;
                    }
                }
            }
        }
        int cluster = -1;
        for (const auto& [r, k] : own) {
            cluster = std::max(cluster, clusterOf[std::size_t(r)][std::size_t(k)]);
        }
        if (cluster < 0) {
            cluster = int(clusterText.size());
            clusterText.emplace_back();
        }
        qsizetype lastRun = -1;
        for (const auto& [r, k] : own) {
            clusterOf[std::size_t(r)][std::size_t(k)] = cluster;
            if (r != lastRun)
                result[std::size_t(r)].characters += QStringView(text).mid(i, length);
            lastRun = r;
        }
        clusterText[std::size_t(cluster)] += QStringView(text).mid(i, length);
        i += length;
    }

    // Each run's glyphs in their order, in pieces of one cluster; a
    // cluster split over runs gives its text to the first piece. Marks
    // that take no room of their own (vowel signs, accents set apart from
    // their letter) and invisible joining controls (which a face may draw
    // as a space of its own width) read with the letter before them.
    std::vector<char> given(clusterText.size(), 0);
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const QRawFont font = runs[r].rawFont();
        const QList<quint32> glyphs = runs[r].glyphIndexes();
        const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        const std::vector<int>& of = clusterOf[std::size_t(r)];
        const qsizetype count = qsizetype(of.size());
        qsizetype start = 0;
        QString characters;
        for (qsizetype k = 0; k < count;) {
            const int cluster = of[std::size_t(k)];
            if (cluster >= 0 && !given[std::size_t(cluster)]) {
                given[std::size_t(cluster)] = 1;
                characters += clusterText[std::size_t(cluster)];
            }
            while (k < count && of[std::size_t(k)] == cluster)
                ++k;
            qsizetype next = k;
            while (next < count && of[std::size_t(next)] == of[std::size_t(k)])
                ++next;
            const int following = k < count ? of[std::size_t(k)] : -1;
            const bool markFollows =
                k < count && (std::all_of(advances.cbegin() + k, advances.cbegin() + next,
                                          [](const QPointF& step) { return step.x() == 0; }) ||
                              (following >= 0 && onlyJoining(clusterText[std::size_t(following)])));
            if (!markFollows) {
                result[std::size_t(r)].clusters.push_back(
                    makeCluster(font, glyphs, start, int(k - start), characters));
                start = k;
                characters.clear();
            }
        }
    }
    return result;
}

} // namespace tarno
