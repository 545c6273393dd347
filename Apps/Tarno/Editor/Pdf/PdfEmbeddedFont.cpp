/*
 * Turns one QRawFont into what a PDF needs to embed it: a font program cut down to the drawn
 * glyphs, a width array and a glyph-to-character map. fromRawFont settles on one of three sources,
 * the TrueType tables, the CFF table or plain outlines, and loads the metrics that go with it.
 * Calls to use() then mark glyphs and their text, and the writers further down read those marks,
 * so a glyph has to be recorded before the output is taken.
 */
#include "Editor/Pdf/PdfEmbeddedFont.h"

#include <QByteArrayList>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tarno {

namespace {

// Reading past the end gives 0 instead of failing, so a short or missing table does no harm here;
// a caller that must tell that from a stored 0 has to test the size first.
quint32 u16(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size()) {
        return 0;
    }
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint32(p[0]) << 8 | p[1];
}

qint16 s16(const QByteArray& data, qsizetype at)
{
    return qint16(quint16(u16(data, at)));
}

quint32 u32(const QByteArray& data, qsizetype at)
{
    return u16(data, at) << 16 | u16(data, at + 2);
}

void put16(QByteArray& out, quint32 value)
{
    out.append(char(value >> 8 & 0xff));
    out.append(char(value & 0xff));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, value >> 16);
    put16(out, value & 0xffff);
}

// Sums big-endian 32-bit words, wrapping on overflow. A last partial word is filled up with zero
// bytes, so a fifth and final byte of 0x12 counts as 0x12000000; this agrees with the zero padding
// subsetFile() puts after each table.
quint32 tableChecksum(const QByteArray& table)
{
    quint32 sum = 0;
    for (qsizetype at = 0; at < table.size(); at += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k) {
            word = word << 8 | (at + k < table.size() ? uchar(table[at + k]) : 0);
        }
        sum += word;
    }
    return sum;
}

// Pads but does not cut: 0x41 gives "0041", while a value above 0xffff would give five digits and
// break the fixed-width codes.
QByteArray hex4(quint32 value)
{
    return QByteArray::number(value, 16).rightJustified(4, '0').toUpper();
}

// Works on UTF-16 units, so a character beyond 0xffff comes out as its surrogate pair: U+1F600
// gives "D83DDE00".
QByteArray utf16Hex(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        out += hex4(c.unicode());
    }
    return out;
}

// Drops everything but ASCII letters, digits and hyphens, so "Noto Sans" with the style "Bold"
// gives "NotoSans-Bold". Names with none of these leave a bare hyphen, which the fallback
// replaces.
QByteArray postScriptNameOf(const QRawFont& font)
{
    QByteArray name;
    for (const QChar c : font.familyName() + QLatin1Char('-') + font.styleName()) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')) {
            name.append(char(c.unicode()));
        }
    }
    if (name.isEmpty() || name == "-") {
        name = "Font";
    }
    return name;
}

// Tables a viewer needs to draw TrueType glyphs; the character map and the
// names are left out since the PDF maps glyphs and characters itself.
constexpr const char* optionalTables[] = {"cvt ", "fpgm", "prep", "hhea", "maxp", "OS/2"};

// The most glyphs a font's ids can name.
constexpr quint32 maximumGlyph = 0xffff;

} // namespace

std::optional<PdfEmbeddedFont> PdfEmbeddedFont::fromRawFont(const QRawFont& font)
{
    if (!font.isValid()) {
        return std::nullopt;
    }
    PdfEmbeddedFont result;
    const QByteArray os2 = font.fontTable("OS/2");
    // Restricted licence: the face may not leave the machine.
    if (os2.size() >= 10 && (u16(os2, 8) & 0x000f) == 0x0002) {
        return std::nullopt;
    }
    result.m_head = font.fontTable("head");
    // Whether the face itself slants, by its selection flags (italic or
    // oblique), else the style bits of its header: a face the font system
    // slants for italic text says it does not. A face without tables has
    // the style it was asked for.
    if (os2.size() >= 64) {
        result.m_italic = (u16(os2, 62) & 0x0201) != 0;
    } else if (result.m_head.size() >= 46) {
        result.m_italic = (u16(result.m_head, 44) & 2) != 0;
    } else {
        result.m_italic = font.style() != QFont::StyleNormal;
    }
    // The weight class, else the style bit of the header.
    result.m_bold = os2.size() >= 6 ? u16(os2, 4) >= QFont::DemiBold
                                    : result.m_head.size() >= 46 && (u16(result.m_head, 44) & 1) != 0;
    result.m_name = postScriptNameOf(font);
    result.m_hmtx = font.fontTable("hmtx");
    result.m_loca = font.fontTable("loca");
    result.m_glyf = font.fontTable("glyf");
    const QByteArray maxp = font.fontTable("maxp");
    const QByteArray hhea = font.fontTable("hhea");
    // These sizes cover the furthest field read from each table, such as bytes 34 and 35 of hhea,
    // and let subsetFile() patch bytes 8 to 11, 50 and 51 of head in place. A face that falls
    // short is written from its outlines.
    if (result.m_head.size() >= 54 && !result.m_hmtx.isEmpty() && maxp.size() >= 6 && hhea.size() >= 36) {
        result.m_glyphCount = int(u16(maxp, 4));
        result.m_metricCount = int(u16(hhea, 34));
        if (!result.m_loca.isEmpty() && !result.m_glyf.isEmpty()) {
            result.m_longOffsets = s16(result.m_head, 50) == 1;
            const qsizetype locaEntries = result.m_loca.size() / (result.m_longOffsets ? 4 : 2);
            // One entry more than there are glyphs is needed, because glyphRange() takes a glyph's
            // end from the entry after its own.
            if (result.readTableMetrics(hhea) && locaEntries >= result.m_glyphCount + 1) {
                for (const char* tag : optionalTables) {
                    const QByteArray table = font.fontTable(tag);
                    if (!table.isEmpty()) {
                        result.m_otherTables[QByteArray(tag)] = table;
                    }
                }
                return result;
            }
        } else {
            // PostScript outlines: the glyph programs travel as they are.
            result.m_compact = PdfCompactFont::fromTable(font.fontTable("CFF "));
            // The counts must agree because m_used is sized by the count from maxp and later
            // handed to the CFF program as its list of glyphs.
            if (result.m_compact && result.m_compact->glyphCount() == result.m_glyphCount &&
                result.readTableMetrics(hhea)) {
                return result;
            }
            // subsetFile() tests m_compact before m_outlinesOnly, so a rejected program left here
            // would be written in place of the outlines.
            result.m_compact.reset();
        }
    }
    // Anything else is written from the outlines the font gives.
    result.readOutlineMetrics(font);
    return result;
}

bool PdfEmbeddedFont::readTableMetrics(const QByteArray& hhea)
{
    if (m_glyphCount == 0 || m_metricCount == 0) {
        return false;
    }
    // The floor of 16 keeps the division below away from zero. With 2048 units per em, an advance
    // of 1024 becomes 500.
    m_unitsPerEm = std::max<quint32>(16, u16(m_head, 18));
    const qreal scale = 1000 / m_unitsPerEm;
    m_ascent = s16(hhea, 4) * scale;
    m_descent = s16(hhea, 6) * scale;
    m_box = "[" + QByteArray::number(std::lround(s16(m_head, 36) * scale)) + ' ' +
            QByteArray::number(std::lround(s16(m_head, 38) * scale)) + ' ' +
            QByteArray::number(std::lround(s16(m_head, 40) * scale)) + ' ' +
            QByteArray::number(std::lround(s16(m_head, 42) * scale)) + "]";
    m_advances.resize(std::size_t(m_glyphCount));
    for (int glyph = 0; glyph < m_glyphCount; ++glyph) {
        // Glyphs past the last full metric share its advance: with 3 metrics, glyph 7 reads entry
        // 2, at byte 8.
        const int index = std::min(glyph, m_metricCount - 1);
        m_advances[std::size_t(glyph)] = float(u16(m_hmtx, qsizetype(index) * 4) * scale);
    }
    m_used.assign(std::size_t(m_glyphCount), 0);
    m_text.resize(std::size_t(m_glyphCount));
    return true;
}

void PdfEmbeddedFont::readOutlineMetrics(const QRawFont& font)
{
    m_head.clear();
    m_hmtx.clear();
    m_loca.clear();
    m_glyf.clear();
    m_outlinesOnly = true;
    m_outlines = font;
    // At this size a pixel is a thousandth of the em, so the figures and paths the font gives need
    // no scaling.
    m_outlines.setPixelSize(1000);
    // Glyphs are counted as they are drawn.
    m_glyphCount = 0;
    m_ascent = m_outlines.ascent();
    // Qt counts the descent as positive below the baseline; the sign is turned to match the
    // negative value hhea holds.
    m_descent = -m_outlines.descent();
    m_box = "[0 " + QByteArray::number(std::lround(m_descent)) + ' ' +
            QByteArray::number(std::lround(m_outlines.maxCharWidth())) + ' ' +
            QByteArray::number(std::lround(m_ascent)) + "]";
}

void PdfEmbeddedFont::use(quint32 glyph, const QString& text)
{
    // A face known by its outlines alone learns each glyph's advance as
    // the glyph is first drawn.
    if (m_outlinesOnly && glyph <= maximumGlyph && (glyph >= quint32(m_glyphCount) || !m_used[glyph])) {
        if (glyph >= quint32(m_glyphCount)) {
            m_glyphCount = int(glyph) + 1;
            m_advances.resize(std::size_t(m_glyphCount));
            m_used.resize(std::size_t(m_glyphCount));
            m_text.resize(std::size_t(m_glyphCount));
        }
        const QList<QPointF> advance =
            m_outlines.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
        m_advances[glyph] = advance.isEmpty() ? 0 : float(advance.constFirst().x());
    }
    if (glyph >= quint32(m_glyphCount)) {
        return;
    }
    m_used[glyph] = 1;
    // Empty text is not stored, so the entry stays null and knows() stays false until the glyph is
    // drawn with text.
    if (m_text[glyph].isEmpty() && !text.isEmpty()) {
        m_text[glyph] = text;
    }
}

// Short offsets are stored halved, so a stored 100 means byte 200. A reversed range or one past
// the end of the table becomes empty, which lets callers use the result on m_glyf without checking
// it again.
std::pair<quint32, quint32> PdfEmbeddedFont::glyphRange(quint32 glyph) const
{
    const quint32 start =
        m_longOffsets ? u32(m_loca, qsizetype(glyph) * 4) : u16(m_loca, qsizetype(glyph) * 2) * 2;
    const quint32 end =
        m_longOffsets ? u32(m_loca, qsizetype(glyph + 1) * 4) : u16(m_loca, qsizetype(glyph + 1) * 2) * 2;
    if (end < start || end > quint32(m_glyf.size())) {
        return {0, 0};
    }
    return {start, end};
}

void PdfEmbeddedFont::addGlyphWithComponents(quint32 glyph, std::map<quint32, bool>& kept) const
{
    // Marking the glyph before its components are followed ends the recursion when composites
    // refer to each other in a circle.
    if (glyph >= quint32(m_glyphCount) || !kept.emplace(glyph, true).second) {
        return;
    }
    const auto [start, end] = glyphRange(glyph);
    // The glyph header takes 10 bytes and starts with the contour count, which is negative for a
    // composite.
    if (end - start < 10 || s16(m_glyf, start) >= 0) {
        return;
    }
    // A composite glyph draws other glyphs, which must travel with it.
    qsizetype at = qsizetype(start) + 10;
    for (;;) {
        if (at + 4 > qsizetype(end)) {
            return;
        }
        const quint32 flags = u16(m_glyf, at);
        addGlyphWithComponents(u16(m_glyf, at + 2), kept);
        // The flags decide how long this component's record is. For 0x0029 it is 4 bytes of flags
        // and glyph id, 4 of wide arguments and 2 for a single scale, 10 in all, and bit 0x0020
        // says another record follows.
        at += 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008) {
            at += 2;
        } else if (flags & 0x0040) {
            at += 4;
        } else if (flags & 0x0080) {
            at += 8;
        }
        if (!(flags & 0x0020)) {
            return;
        }
    }
}

QByteArray PdfEmbeddedFont::subsetFile() const
{
    if (m_compact) {
        return m_compact->subset(m_used);
    }
    if (m_outlinesOnly) {
        std::vector<QPainterPath> outlines(m_used.size());
        for (quint32 glyph = 0; glyph < m_used.size(); ++glyph) {
            if (m_used[glyph]) {
                outlines[glyph] = m_outlines.pathForGlyph(glyph);
            }
        }
        return PdfCompactFont::fromOutlines(m_name, outlines);
    }
    std::map<quint32, bool> kept;
    // Glyph 0 is kept even when unused, as it is the one shown for a missing glyph.
    addGlyphWithComponents(0, kept);
    for (quint32 glyph = 0; glyph < m_used.size(); ++glyph) {
        if (m_used[glyph]) {
            addGlyphWithComponents(glyph, kept);
        }
    }
    QByteArray glyf;
    QByteArray loca;
    for (quint32 glyph = 0; glyph < quint32(m_glyphCount); ++glyph) {
        // Dropped glyphs get an offset too, equal to the next one, which makes them empty and
        // spares any renumbering.
        put32(loca, quint32(glyf.size()));
        if (kept.count(glyph)) {
            const auto [start, end] = glyphRange(glyph);
            glyf.append(m_glyf.constData() + start, end - start);
            while (glyf.size() % 4) {
                glyf.append('\0');
            }
        }
    }
    put32(loca, quint32(glyf.size()));
    QByteArray head = m_head;
    // The checksum field has to be zero while the sums are taken; the real value goes in last.
    head[8] = head[9] = head[10] = head[11] = '\0';
    // The offsets above are written with four bytes each, so the header must say so even if the
    // face used short ones.
    head[50] = '\0';
    head[51] = '\1';

    std::map<QByteArray, QByteArray> tables = m_otherTables;
    tables["head"] = head;
    tables["loca"] = loca;
    tables["glyf"] = glyf;
    tables["hmtx"] = m_hmtx;

    const auto count = quint32(tables.size());
    quint32 power = 1;
    quint32 log = 0;
    // Finds the largest power of two that fits the count: ten tables give 8 and 3, so the search
    // fields become 128, 3 and 32.
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray file;
    put32(file, 0x00010000);
    put16(file, count);
    put16(file, power * 16);
    put16(file, log);
    put16(file, count * 16 - power * 16);
    // Offsets are worked out ahead of the data, so both loops must share the map's order and the
    // rounding to four bytes. With ten tables the first starts at 172, and a table of 5 bytes
    // takes up 8. The map also sorts the tags, as the directory requires.
    quint32 offset = 12 + count * 16;
    for (const auto& [tag, table] : tables) {
        file.append(tag);
        put32(file, tableChecksum(table));
        put32(file, offset);
        put32(file, quint32(table.size()));
        offset += quint32((table.size() + 3) / 4 * 4);
    }
    qsizetype headAt = 0;
    for (const auto& [tag, table] : tables) {
        if (tag == "head") {
            headAt = file.size();
        }
        file.append(table);
        while (file.size() % 4) {
            file.append('\0');
        }
    }
    // Brings the sum of the whole file to the constant the format fixes, so no byte may change
    // after this.
    const quint32 adjustment = 0xB1B0AFBA - tableChecksum(file);
    for (int k = 0; k < 4; ++k) {
        file[headAt + 8 + k] = char(adjustment >> (24 - 8 * k) & 0xff);
    }
    return file;
}

// Runs of neighbouring glyphs share one list: glyphs 5, 6 and 9 with widths 500, 600 and 250 give
// "[5 [500 600]", a line break, then "9 [250]]". With no glyph used the result is "[]".
QByteArray PdfEmbeddedFont::widthsArray() const
{
    QByteArray out = "[";
    quint32 next = ~0u;
    for (quint32 glyph = 0; glyph < m_used.size(); ++glyph) {
        if (!m_used[glyph]) {
            continue;
        }
        if (glyph != next) {
            if (next != ~0u) {
                out += "]\n";
            }
            out += QByteArray::number(glyph) + " [";
        } else {
            out += ' ';
        }
        out += QByteArray::number(std::lround(advance(glyph)));
        next = glyph + 1;
    }
    if (next != ~0u) {
        out += ']';
    }
    out += ']';
    return out;
}

QByteArray PdfEmbeddedFont::toUnicodeMap() const
{
    QByteArrayList entries;
    for (quint32 glyph = 0; glyph < m_text.size(); ++glyph) {
        if (m_used[glyph] && !m_text[glyph].isEmpty()) {
            entries.append('<' + hex4(glyph) + "> <" + utf16Hex(m_text[glyph]) + '>');
        }
    }
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 entries, so 250 are written as 100, 100 and 50.
    for (qsizetype at = 0; at < entries.size(); at += 100) {
        const qsizetype n = std::min<qsizetype>(100, entries.size() - at);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = at; k < at + n; ++k) {
            out += entries[k] + '\n';
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

} // namespace tarno
