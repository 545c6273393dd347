#include "Editor/FontLineHeight.h"

#include "Document/Text/TextAttributes.h"
#include "Editor/PointDevice.h"

#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QTextBlockFormat>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarno {

namespace {

qint16 signedAt(const QByteArray& table, int offset)
{
    const auto high = quint8(table[offset]);
    const auto low = quint8(table[offset + 1]);
    return qint16(quint16(high << 8 | low));
}

// Ascent, descent and line gap in ems.
struct FaceLines
{
    qreal ascent = 0;
    qreal descent = 0;
    qreal gap = 0;
};

// The OpenType file of the family and style, where the machine has one.
QRawFont openTypeFace(const QRawFont& face)
{
    QRawFont found;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FONTFORMAT, nullptr);
    if (pattern && objects) {
        const QByteArray family = face.familyName().toUtf8();
        const QByteArray style = face.styleName().toUtf8();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.constData()));
        if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
            for (int k = 0; k < fonts->nfont && !found.isValid(); ++k) {
                FcChar8* file = nullptr;
                FcChar8* format = nullptr;
                if (FcPatternGetString(fonts->fonts[k], FC_FILE, 0, &file) != FcResultMatch ||
                    FcPatternGetString(fonts->fonts[k], FC_FONTFORMAT, 0, &format) != FcResultMatch)
                    continue;
                const QByteArray kind(reinterpret_cast<const char*>(format));
                if (kind == "CFF" || kind == "TrueType")
                    found =
                        QRawFont(QString::fromUtf8(reinterpret_cast<const char*>(file)), face.pixelSize());
            }
            FcFontSetDestroy(fonts);
        }
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return found;
}

// A face that asks for its typographic metrics (OS/2) gets them; others get
// their horizontal header's (hhea), and a face without those its OS/2
// usWinAscent and usWinDescent.
std::optional<FaceLines> faceLines(const QFont& font)
{
    QRawFont raw = QRawFont::fromFont(font);
    // Where a family comes as Type 1 and OpenType files alike, Qt may take
    // the Type 1 one, which has none of those tables; office documents are
    // laid out with the OpenType one.
    if (raw.isValid() && raw.fontTable("hhea").isEmpty() && raw.fontTable("OS/2").isEmpty()) {
        if (const QRawFont openType = openTypeFace(raw); openType.isValid())
            raw = openType;
    }
    const qreal units = raw.isValid() ? raw.unitsPerEm() : 0;
    if (units <= 0)
        return std::nullopt;
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray os2 = raw.fontTable("OS/2");
    constexpr int useTypoMetrics = 1 << 7;
    if (os2.size() >= 78 && (quint16(signedAt(os2, 62)) & useTypoMetrics)) {
        const qint16 ascent = signedAt(os2, 68);
        const qint16 descent = signedAt(os2, 70);
        if (ascent != 0 || descent != 0)
            return FaceLines{ascent / units, -descent / units, signedAt(os2, 72) / units};
    }
    if (hhea.size() >= 10) {
        const qint16 ascent = signedAt(hhea, 4);
        const qint16 descent = signedAt(hhea, 6);
        if (ascent != 0 || descent != 0)
            return FaceLines{ascent / units, -descent / units, signedAt(hhea, 8) / units};
    }
    if (os2.size() >= 78)
        return FaceLines{quint16(signedAt(os2, 74)) / units, quint16(signedAt(os2, 76)) / units, 0};
    return std::nullopt;
}

// Office documents measure in twentieths of a point: the part of a line
// above the baseline (the gap counts there) and the part below are each
// rounded to those.
qreal inTwips(qreal points)
{
    return std::round(points * 20) / 20;
}

} // namespace

LineGap lineGapOf(const QTextBlockFormat& format)
{
    return boolValue(format, TextKeys::linesWithoutFontGap) ? LineGap::left : LineGap::kept;
}

qreal singleLineHeight(const QFont& font, LineGap gap)
{
    const QFontMetricsF metrics(font, pointDevice());
    return metrics.ascent() + metrics.descent() + singleLineExtra(font, gap);
}

qreal singleLineExtra(const QFont& font, LineGap gap)
{
    // One cache per thread and kind of line: pages may be laid out off the
    // interface thread.
    thread_local QHash<QFont, qreal> caches[2];
    QHash<QFont, qreal>& cache = caches[gap == LineGap::kept ? 0 : 1];
    const auto found = cache.constFind(font);
    if (found != cache.constEnd())
        return *found;
    const QFontMetricsF metrics(font, pointDevice());
    const qreal natural = metrics.ascent() + metrics.descent();
    qreal line = natural + (gap == LineGap::kept ? std::max<qreal>(0, metrics.leading()) : 0);
    if (const std::optional<FaceLines> face = faceLines(font)) {
        // On the point device a pixel is a point.
        const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
        const qreal faceGap = gap == LineGap::kept ? face->gap : 0;
        line = inTwips((face->ascent + faceGap) * size) + inTwips(face->descent * size);
    }
    const qreal extra = line - natural;
    cache.insert(font, extra);
    return extra;
}

qreal spacedLineHeight(qreal single, const QTextBlockFormat& format)
{
    const qreal value = format.lineHeight();
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // Whole percents (a file's 259/240 is 108 %) and whole twentieths of
        // a point, cut, as office documents keep them.
        return value > 0 ? std::floor(single * std::round(value) / 100.0 * 20 + 1e-6) / 20 : single;
    case QTextBlockFormat::FixedHeight:
        return value > 0 ? value : single;
    case QTextBlockFormat::MinimumHeight:
        return std::max(single, value);
    case QTextBlockFormat::LineDistanceHeight:
        return single + std::max<qreal>(value, 0);
    default:
        return single;
    }
}

qreal spacedLineDrop(qreal single, qreal height, const QTextBlockFormat& format)
{
    switch (format.lineHeightType()) {
    case QTextBlockFormat::FixedHeight:
        return format.lineHeight() > 0 ? 0.8 * (height - single) : 0;
    case QTextBlockFormat::MinimumHeight:
        return std::max<qreal>(0, height - single);
    default:
        return 0;
    }
}

} // namespace tarno
