/*
 * Builds an OpenType font file in memory from the outlines of an installed face. makeCompactFont
 * turns each outline into a glyph program, compactTable packs the programs into a CFF table, and
 * the metrics, character map and naming tables are written around it before the directory and the
 * padded tables are joined. Glyph order ties the pieces together: glyph 0 is an empty placeholder
 * and glyph g stands for character g + 31 in the programs, metrics, charset and cmap alike.
 * Offsets are computed before the bytes they point at are written, so sizes must not depend on
 * offset values.
 */
#include "CompactTestFont.h"

#include <QFont>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>
#include <map>
#include <vector>

namespace tarno::test {

namespace {

// The source face is loaded at this pixel size, so its coordinates and advances arrive in font
// units and need no scaling.
constexpr int unitsPerEm = 1000;
constexpr int firstCharacter = 32;
constexpr int lastCharacter = 126;
// Character ids of a character-keyed face start here, so that they are
// not the glyph indexes.
constexpr int firstCid = 100;

// Appends the low 16 bits, high byte first. A negative value comes out in two's complement: -200
// is written as ff 38.
void put16(QByteArray& out, int value)
{
    out.append(char(value >> 8 & 0xff));
    out.append(char(value & 0xff));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, int(value >> 16));
    put16(out, int(value & 0xffff));
}

// A number in a glyph program.
void putNumber(QByteArray& out, int value)
{
    // The shortest form that fits is chosen. For example, 500 becomes 392 after the subtraction,
    // giving bytes 248 and 136, which read back as 1 * 256 + 136 + 108.
    if (value >= -107 && value <= 107) {
        out.append(char(value + 139));
    } else if (value >= 108 && value <= 1131) {
        value -= 108;
        out.append(char((value >> 8) + 247));
        out.append(char(value & 0xff));
    } else if (value >= -1131 && value <= -108) {
        // The mirror of the positive case: -500 also becomes 392, but is written as 252 and 136.
        value = -value - 108;
        out.append(char((value >> 8) + 251));
        out.append(char(value & 0xff));
    } else {
        out.append('\x1c');
        put16(out, value);
    }
}

// A number in a DICT, at full width.
QByteArray dictNumber(int value)
{
    // Five bytes whatever the value, so an offset can be filled in later without moving anything
    // behind it.
    QByteArray out(1, '\x1d');
    put32(out, quint32(value));
    return out;
}

// Holds values from -107 to 107 only, since the value must fit in one byte after 139 is added.
QByteArray shortDictNumber(int value)
{
    return QByteArray(1, char(value + 139));
}

// A CFF INDEX: count, offset size, one more offset than there are items, then the data. Offsets
// count from the byte before the data and so start at 1: items of 3 and 5 bytes get 1, 4 and 9. An
// empty one is just its zero count.
QByteArray index(const std::vector<QByteArray>& items)
{
    QByteArray out;
    put16(out, int(items.size()));
    if (items.empty()) {
        return out;
    }
    out.append('\x04');
    quint32 offset = 1;
    put32(out, offset);
    for (const QByteArray& item : items) {
        offset += quint32(item.size());
        put32(out, offset);
    }
    for (const QByteArray& item : items) {
        out.append(item);
    }
    return out;
}

// The advance goes first because the first operator that clears the stack takes an extra leading
// number as the width, counted from nominalWidthX, which compactTable sets to 0. An empty path
// leaves it to endchar.
QByteArray glyphProgram(const QPainterPath& path, int advance, bool subroutine)
{
    QByteArray out;
    putNumber(out, advance);
    int x = 0;
    int y = 0;
    // Rounds the absolute point and then subtracts the last rounded one, so rounding errors do not
    // add up along a contour. The sign of y flips because Qt's y axis points down and the font's
    // points up.
    auto delta = [&](const QPointF& p) {
        const int nx = int(std::lround(p.x()));
        const int ny = int(std::lround(-p.y()));
        putNumber(out, nx - x);
        putNumber(out, ny - y);
        x = nx;
        y = ny;
    };
    for (int k = 0; k < path.elementCount(); ++k) {
        const QPainterPath::Element e = path.elementAt(k);
        if (e.isMoveTo()) {
            delta(e);
            out.append('\x15'); // rmoveto
        } else if (e.isLineTo()) {
            delta(e);
            out.append('\x05'); // rlineto
        } else if (e.isCurveTo() && k + 2 < path.elementCount()) {
            // Qt stores a cubic as three elements, two control points and the end point. Each is
            // written relative to the one before, and k then skips the two extra elements.
            delta(e);
            delta(path.elementAt(k + 1));
            delta(path.elementAt(k + 2));
            out.append('\x08'); // rrcurveto
            k += 2;
        }
    }
    // The subroutine holds the endchar itself, so the glyph ends inside it and no return is
    // needed.
    if (subroutine) {
        putNumber(out, -107); // the first subroutine, less the bias
        out.append('\x0a');   // callsubr
    } else {
        out.append('\x0e'); // endchar
    }
    return out;
}

QByteArray compactTable(const CompactFontOptions& options, const QByteArray& postScriptName,
                        const std::vector<QByteArray>& programs)
{
    const int glyphs = int(programs.size());
    QByteArray privateDict;
    // The Subrs offset counts from the start of this DICT, and the subroutines follow it directly,
    // so the offset equals the DICT's own size: 6 + 2 = 8 bytes. A zero holds the place until that
    // size is known.
    if (options.subroutines) {
        privateDict = dictNumber(0) + '\x13'; // Subrs, fixed below
    }
    privateDict += shortDictNumber(0) + '\x15'; // nominalWidthX
    if (options.subroutines) {
        privateDict.replace(0, 5, dictNumber(int(privateDict.size())));
    }
    const QByteArray subrs = options.subroutines ? index({QByteArray(1, '\x0e')}) : QByteArray();

    QByteArray charset(1, '\0');
    for (int glyph = 1; glyph < glyphs; ++glyph) {
        // Standard string ids of space to asciitilde, or character ids.
        put16(charset, options.cidKeyed ? firstCid + glyph : glyph);
    }
    // A single range that maps every glyph from 0 on to font DICT 0, closed by the glyph count.
    // The length is passed explicitly because the bytes contain zeros.
    QByteArray fdSelect("\x03\x00\x01\x00\x00\x00", 6);
    put16(fdSelect, glyphs);

    const std::vector<QByteArray> strings =
        options.cidKeyed ? std::vector<QByteArray>{"Adobe", "Identity"} : std::vector<QByteArray>{};
    auto topDict = [&](int charsetAt, int charStringsAt, int fdArrayAt, int fdSelectAt, int privateAt) {
        QByteArray top;
        if (options.cidKeyed) {
            // Ids up to 390 are the standard strings, so 391 and 392 are the first two in this
            // font's own string INDEX. ROS has to open the top DICT of a character-keyed font.
            top += dictNumber(391) + dictNumber(392) + shortDictNumber(0) + "\x0c\x1e"; // ROS
            // One past the highest id: with 96 glyphs the ids end at 195 and the count is 196.
            top += dictNumber(firstCid + glyphs) + "\x0c\x22";                          // CIDCount
        }
        top += dictNumber(charsetAt) + '\x0f';
        top += dictNumber(charStringsAt) + '\x11';
        if (options.cidKeyed) {
            top += dictNumber(fdArrayAt) + "\x0c\x24";
            top += dictNumber(fdSelectAt) + "\x0c\x25";
        } else {
            top += dictNumber(int(privateDict.size())) + dictNumber(privateAt) + '\x12';
        }
        return top;
    };
    auto fontDicts = [&](int privateAt) {
        return index({dictNumber(int(privateDict.size())) + dictNumber(privateAt) + '\x12'});
    };
    const QByteArray header("\x01\x00\x04\x04", 4);
    // Built with zero offsets just to measure it; the real top DICT has the same length because
    // its offsets are full width.
    const QByteArray head =
        header + index({postScriptName}) + index({topDict(0, 0, 0, 0, 0)}) + index(strings) + index({});
    const QByteArray glyphIndex = index(programs);
    // These sums must follow the exact order in which the parts are joined below.
    int at = int(head.size());
    const int charsetAt = at;
    at += int(charset.size());
    const int fdSelectAt = at;
    if (options.cidKeyed) {
        at += int(fdSelect.size());
    }
    const int charStringsAt = at;
    at += int(glyphIndex.size());
    const int fdArrayAt = at;
    if (options.cidKeyed) {
        at += int(fontDicts(0).size());
    }
    const int privateAt = at;

    QByteArray out = header + index({postScriptName}) +
                     index({topDict(charsetAt, charStringsAt, fdArrayAt, fdSelectAt, privateAt)}) +
                     index(strings) + index({}) + charset;
    if (options.cidKeyed) {
        out += fdSelect;
    }
    out += glyphIndex;
    if (options.cidKeyed) {
        out += fontDicts(privateAt);
    }
    out += privateDict + subrs;
    return out;
}

QByteArray nameTable(const QString& family, const QByteArray& postScriptName)
{
    const std::vector<std::pair<int, QString>> names = {{1, family},
                                                        {2, QStringLiteral("Regular")},
                                                        {4, family + QStringLiteral(" Regular")},
                                                        {6, QString::fromLatin1(postScriptName)}};
    QByteArray records;
    QByteArray strings;
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (const QChar c : text) {
            put16(utf16, c.unicode());
        }
        put16(records, 3);
        put16(records, 1);
        put16(records, 0x409);
        put16(records, id);
        put16(records, int(utf16.size()));
        // Taken before the text is appended, so it is where this name starts.
        put16(records, int(strings.size()));
        strings += utf16;
    }
    QByteArray out;
    put16(out, 0);
    put16(out, int(names.size()));
    put16(out, 6 + 12 * int(names.size()));
    return out + records + strings;
}

// Adds the table up as big-endian 32-bit words, wrapping on overflow. A short last word is filled
// with zeros, matching the padding the file gets.
quint32 checksum(const QByteArray& table)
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

} // namespace

QByteArray makeCompactFont(const CompactFontOptions& options)
{
    QFont sourceFont(QStringLiteral("Liberation Serif"));
    sourceFont.setPixelSize(unitsPerEm);
    const QRawFont source = QRawFont::fromFont(sourceFont);
    QByteArray postScriptName;
    for (const QChar c : options.family) {
        if (c.isLetterOrNumber()) {
            postScriptName.append(char(c.unicode()));
        }
    }

    std::vector<QByteArray> programs = {glyphProgram({}, 500, options.subroutines)};
    QByteArray hmtx;
    put16(hmtx, 500);
    put16(hmtx, 0);
    int widest = 500;
    // Program and metrics are added together for each character, so indexes stay aligned: 'A' (65)
    // is glyph 34. A character the source lacks still gets an empty glyph 500 wide, which keeps
    // the numbering intact.
    for (int c = firstCharacter; c <= lastCharacter; ++c) {
        const QList<quint32> glyph = source.glyphIndexesForString(QString(QChar(char16_t(c))));
        const int advance =
            glyph.isEmpty() ? 500 : int(std::lround(source.advancesForGlyphIndexes(glyph).constFirst().x()));
        const QPainterPath path = glyph.isEmpty() ? QPainterPath() : source.pathForGlyph(glyph.constFirst());
        programs.push_back(glyphProgram(path, advance, options.subroutines));
        put16(hmtx, advance);
        put16(hmtx, int(std::lround(path.boundingRect().left())));
        widest = std::max(widest, advance);
    }
    const int glyphs = int(programs.size());
    const int ascent = int(std::lround(source.ascent()));
    const int descent = int(std::lround(source.descent()));

    // The map keeps tags in byte order, which the table directory requires, and references to its
    // entries stay valid as more are added.
    std::map<QByteArray, QByteArray> tables;
    tables["CFF "] = options.compactTable.isEmpty() ? compactTable(options, postScriptName, programs)
                                                    : options.compactTable;
    QByteArray& head = tables["head"];
    put32(head, 0x00010000);
    put32(head, 0x00010000);
    put32(head, 0);
    put32(head, 0x5F0F3CF5);
    put16(head, 3);
    put16(head, unitsPerEm);
    head.append(16, '\0');
    for (const int v : {-200, -descent, widest, ascent, 0, 8, 2, 0, 0}) {
        put16(head, v);
    }
    QByteArray& hhea = tables["hhea"];
    put32(hhea, 0x00010000);
    // The last value is the number of advance and bearing pairs in hmtx, one for every glyph.
    for (const int v : {ascent, -descent, 0, widest, 0, 0, widest, 1, 0, 0, 0, 0, 0, 0, 0, glyphs}) {
        put16(hhea, v);
    }
    tables["hmtx"] = hmtx;
    QByteArray& maxp = tables["maxp"];
    put32(maxp, 0x00005000);
    put16(maxp, glyphs);
    QByteArray& os2 = tables["OS/2"];
    for (const int v : {4, 500, 400, 5, 0}) {
        put16(os2, v);
    }
    os2.append(20 + 2 + 10, '\0');
    put32(os2, 1); // Basic Latin
    os2.append(12 + 4, '\0');
    // The typographic descent is negative, while the Windows descent at the end is a positive
    // distance.
    for (const int v : {0x40, firstCharacter, lastCharacter, ascent, -descent, 0, ascent, descent}) {
        put16(os2, v);
    }
    put32(os2, 1); // Latin 1
    put32(os2, 0);
    for (const int v : {450, 650, 0, 32, 1}) {
        put16(os2, v);
    }
    QByteArray& cmap = tables["cmap"];
    for (const int v : {0, 1, 3, 1}) {
        put16(cmap, v);
    }
    put32(cmap, 12);
    // One segment for the characters and the closing one at 0xffff. The delta of -31 is added
    // modulo 65536, so 65 gives glyph 34, and 0xffff with delta 1 wraps to glyph 0.
    for (const int v : {4, 32, 0, 4, 4, 1, 0, lastCharacter, 0xffff, 0, firstCharacter, 0xffff,
                        (1 - firstCharacter) & 0xffff, 1, 0, 0}) {
        put16(cmap, v);
    }
    tables["name"] = nameTable(options.family, postScriptName);
    QByteArray& post = tables["post"];
    put32(post, 0x00030000);
    put32(post, 0);
    put16(post, -100);
    put16(post, 50);
    post.append(20, '\0');

    QByteArray file;
    put32(file, 0x4F54544F); // "OTTO"
    put16(file, int(tables.size()));
    // Search hints for nine tables: the largest power of two is 8, so 8 * 16 = 128, its exponent
    // 3, and 144 - 128 = 16 left over. The first two hold for 8 to 15 tables.
    put16(file, 128);
    put16(file, 3);
    put16(file, int(tables.size()) * 16 - 128);
    quint32 offset = 12 + quint32(tables.size()) * 16;
    for (const auto& [tag, table] : tables) {
        file += tag;
        put32(file, checksum(table));
        put32(file, offset);
        put32(file, quint32(table.size()));
        // Must round as the padding loop below does. The directory keeps the true length: maxp is
        // 6 bytes long but takes up 8.
        offset += quint32((table.size() + 3) / 4 * 4);
    }
    for (const auto& [tag, table] : tables) {
        file += table;
        while (file.size() % 4) {
            file.append('\0');
        }
    }
    return file;
}

} // namespace tarno::test
