/*
 * Takes the glyph program table of a PostScript-outline font apart and writes it back smaller,
 * with unwanted glyphs replaced by a program that draws nothing and the glyph numbering unchanged.
 * fromTable reads the table into DICTs, indexes and raw byte runs, and gives nothing as soon as a
 * part fails its checks; fromOutlines fills the same fields from painter paths instead. Both
 * routes end in subset, which drops the entries that hold file positions and writes new ones.
 * Those positions are written at a fixed width, so subset can measure the parts first, place them,
 * and then write the DICTs again with the real values.
 */
#include "Editor/Pdf/PdfCompactFont.h"

#include <algorithm>
#include <cmath>

namespace tarno {

namespace {

// Operators of the top, font and private DICTs that hold offsets.
constexpr int charsetOp = 15;
constexpr int encodingOp = 16;
constexpr int charStringsOp = 17;
constexpr int privateOp = 18;
constexpr int subrsOp = 19;
// Operators of two bytes, 12 and a second one, are held as 1200 plus the second byte: 12 30
// becomes 1230. readDict and writeDict convert between the two forms.
constexpr int charstringTypeOp = 1206;
constexpr int rosOp = 1230;
constexpr int cidCountOp = 1234;
constexpr int fdArrayOp = 1236;
constexpr int fdSelectOp = 1237;
constexpr int defaultWidthOp = 20;

// The last string id of the standard encoding's glyph names: an accented
// letter made of two glyphs names them by their standard codes.
constexpr int lastStandardEncodingName = 149;

// A glyph program that draws nothing.
const QByteArray emptyGlyph(1, '\x0e');

// Out of range gives -1, which no real byte can equal, so the readers below can follow a position
// taken from the font before anything has checked it. The cast to uchar keeps bytes above 127 from
// turning negative where char is signed.
int byteAt(const QByteArray& data, qsizetype at)
{
    return at >= 0 && at < data.size() ? uchar(data[at]) : -1;
}

// Big-endian: the bytes 01 87 give 391. When either byte lies outside the data the result is -1,
// so callers test for a negative value once.
int u16(const QByteArray& data, qsizetype at)
{
    const int high = byteAt(data, at);
    const int low = byteAt(data, at + 1);
    return high < 0 || low < 0 ? -1 : high << 8 | low;
}

// Keeps the low 16 bits only; glyph and item counts passed here have to fit in them.
void put16(QByteArray& out, quint32 value)
{
    out.append(char(value >> 8 & 0xff));
    out.append(char(value & 0xff));
}

// An offset written at full width, so that a DICT keeps its size whatever
// the value turns out to be.
QByteArray fullInteger(qint64 value)
{
    // The leading byte 29 announces a 32-bit integer, so the result has five bytes for small and
    // large values alike: 391 is 1d 00 00 01 87. The layout in subset and the subroutine offset in
    // privateDict both depend on this constant size.
    QByteArray out(1, '\x1d');
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.append(char(quint32(value) >> shift & 0xff));
    }
    return out;
}

// A number in a glyph program.
void putNumber(QByteArray& out, int value)
{
    // The shortest form that holds the value is used. One byte covers -107 to 107 with a bias of
    // 139, so 0 is written as 139.
    if (value >= -107 && value <= 107) {
        out.append(char(value + 139));
    } else if (value >= 108 && value <= 1131) {
        // Two bytes: 1000 becomes 892, which is 3 * 256 + 124, and is written as 250, 124.
        value -= 108;
        out.append(char((value >> 8) + 247));
        out.append(char(value & 0xff));
    } else if (value >= -1131 && value <= -108) {
        // The mirrored form for negative values: -500 becomes 392, which is 1 * 256 + 136, and is
        // written as 252, 136.
        value = -value - 108;
        out.append(char((value >> 8) + 251));
        out.append(char(value & 0xff));
    } else {
        // The byte 28 leads a 16-bit signed integer. Values beyond that range are clamped, since
        // cutting off their high bits could flip the sign.
        out.append('\x1c');
        put16(out, quint32(std::clamp(value, -32768, 32767)) & 0xffff);
    }
}

// The glyph program drawing `path`, whose y runs downwards.
QByteArray glyphProgram(const QPainterPath& path)
{
    QByteArray out;
    int x = 0;
    int y = 0;
    // Glyph programs move by differences. The absolute position is rounded and the difference
    // taken from the last rounded one, so rounding errors don't add up: x values 0.4, 0.8 and 1.2
    // become 0, 1 and 1, whereas rounding each step of 0.4 would never leave 0. Negating y turns
    // Qt's downward axis into the font's upward one.
    auto moveBy = [&](const QPointF& p) {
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
            moveBy(e);
            out.append('\x15'); // rmoveto
        } else if (e.isLineTo()) {
            moveBy(e);
            out.append('\x05'); // rlineto
        } else if (e.isCurveTo() && k + 2 < path.elementCount()) {
            // Qt stores a cubic curve as three successive elements: the first control point, the
            // second and the end point. Each is written relative to the one before, which is what
            // rrcurveto expects, and k then skips the two already used.
            moveBy(e);
            moveBy(path.elementAt(k + 1));
            moveBy(path.elementAt(k + 2));
            out.append('\x08'); // rrcurveto
            k += 2;
        }
    }
    // No line back to the start is needed, because a move or endchar closes the open contour by
    // itself. No width is written either, so the glyph takes the default width from its Private
    // DICT.
    out.append('\x0e'); // endchar
    return out;
}

// The items of the INDEX at `at`, which moves past it.
std::optional<std::vector<QByteArray>> readIndex(const QByteArray& data, qsizetype& at)
{
    // On failure `at` stays where it was; it moves only when the whole INDEX has been read.
    const int count = u16(data, at);
    if (count < 0) {
        return std::nullopt;
    }
    // An empty INDEX is just its two count bytes, with no offset size and no offsets after them.
    if (count == 0) {
        at += 2;
        return std::vector<QByteArray>{};
    }
    const int offSize = byteAt(data, at + 2);
    if (offSize < 1 || offSize > 4) {
        return std::nullopt;
    }
    const qsizetype offsetsAt = at + 3;
    // Offsets count from the byte before the item data, so the first one is 1. With two items and
    // one-byte offsets at position 0, the three offsets lie at 3 to 5, base is 5 and the data
    // starts at 6.
    const qsizetype base = offsetsAt + qsizetype(count + 1) * offSize - 1;
    // base is also the last byte of the offset array, so this one test lets the lambda below read
    // every offset without checking bounds.
    if (base >= data.size()) {
        return std::nullopt;
    }
    auto offset = [&](int k) {
        qint64 value = 0;
        for (int b = 0; b < offSize; ++b) {
            value = value << 8 | uchar(data[offsetsAt + qsizetype(k) * offSize + b]);
        }
        return value;
    };
    std::vector<QByteArray> items;
    items.reserve(std::size_t(count));
    qint64 previous = offset(0);
    if (previous != 1) {
        return std::nullopt;
    }
    for (int k = 1; k <= count; ++k) {
        const qint64 next = offset(k);
        // Offsets may repeat, which makes an empty item, but may not go backwards or past the
        // data. Without this the lengths handed to mid could be negative or reach beyond the
        // table.
        if (next < previous || base + next > data.size()) {
            return std::nullopt;
        }
        items.push_back(data.mid(base + previous, qsizetype(next - previous)));
        previous = next;
    }
    // The first byte after the last item, where fromTable goes on to read the next INDEX.
    at = base + previous;
    return items;
}

// The inverse of readIndex. The size of the result depends on the number and lengths of the items,
// not on their contents, which is what lets subset measure an INDEX of DICTs before their offsets
// are known.
QByteArray writeIndex(const std::vector<QByteArray>& items)
{
    QByteArray out;
    put16(out, quint32(items.size()));
    if (items.empty()) {
        return out;
    }
    // The largest offset is one more than the summed lengths, and it decides how wide all of them
    // are. Items of 200 and 100 bytes give 301, so two-byte offsets are used: 1, 201 and 301.
    qint64 total = 1;
    for (const QByteArray& item : items) {
        total += item.size();
    }
    const int offSize = total <= 0xff ? 1 : total <= 0xffff ? 2 : total <= 0xffffff ? 3 : 4;
    out.append(char(offSize));
    qint64 offset = 1;
    auto putOffset = [&] {
        for (int shift = (offSize - 1) * 8; shift >= 0; shift -= 8) {
            out.append(char(offset >> shift & 0xff));
        }
    };
    // There is one offset more than there are items; the last marks the end of the data.
    putOffset();
    for (const QByteArray& item : items) {
        offset += item.size();
        putOffset();
    }
    for (const QByteArray& item : items) {
        out.append(item);
    }
    return out;
}

// The integers of a DICT entry's operands; empty when one is a real.
std::optional<std::vector<qint64>> integers(const QByteArray& operands)
{
    // An entry without operands gives an empty list rather than nullopt, so callers still have to
    // check the size. A real number, or an integer cut short, falls through to the last branch and
    // makes the whole entry unreadable.
    std::vector<qint64> out;
    qsizetype at = 0;
    while (at < operands.size()) {
        const int b0 = uchar(operands[at]);
        if (b0 >= 32 && b0 <= 246) {
            out.push_back(b0 - 139);
            at += 1;
        } else if (b0 >= 247 && b0 <= 250 && at + 1 < operands.size()) {
            // Reverses the two-byte form: 250, 124 gives 3 * 256 + 124 + 108 = 1000.
            out.push_back((b0 - 247) * 256 + uchar(operands[at + 1]) + 108);
            at += 2;
        } else if (b0 >= 251 && b0 <= 254 && at + 1 < operands.size()) {
            out.push_back(-(b0 - 251) * 256 - uchar(operands[at + 1]) - 108);
            at += 2;
        } else if (b0 == 28 && at + 2 < operands.size()) {
            // Going through qint16 restores the sign: ff ff reads as -1, not 65535.
            out.push_back(qint16(quint16(u16(operands, at + 1))));
            at += 3;
        } else if (b0 == 29 && at + 4 < operands.size()) {
            out.push_back(qint32(quint32(u16(operands, at + 1)) << 16 | quint32(u16(operands, at + 3))));
            at += 5;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// The length of the charset at `at` for `glyphs` glyphs, and the string id
// of each glyph; 0 when damaged.
qsizetype readCharset(const QByteArray& data, qsizetype at, int glyphs, std::vector<int>* names)
{
    const int format = byteAt(data, at);
    // Glyph 0 is .notdef and has no entry in the charset, so its id stays 0 and reading starts
    // with glyph 1.
    names->assign(std::size_t(glyphs), 0);
    int glyph = 1;
    qsizetype pos = at + 1;
    if (format == 0) {
        for (; glyph < glyphs; ++glyph, pos += 2) {
            const int sid = u16(data, pos);
            if (sid < 0) {
                return 0;
            }
            (*names)[std::size_t(glyph)] = sid;
        }
        return pos - at;
    }
    if (format != 1 && format != 2) {
        return 0;
    }
    while (glyph < glyphs) {
        const int first = u16(data, pos);
        // Formats 1 and 2 store runs: a first id and how many more follow it, in one byte or two.
        // A run with first 34 and left 2 gives three glyphs the ids 34, 35 and 36.
        const int left = format == 1 ? byteAt(data, pos + 2) : u16(data, pos + 2);
        if (first < 0 || left < 0) {
            return 0;
        }
        pos += format == 1 ? 3 : 4;
        // A run may claim more glyphs than the font has; the second condition keeps it from
        // writing past the end of names.
        for (int k = 0; k <= left && glyph < glyphs; ++k, ++glyph) {
            (*names)[std::size_t(glyph)] = first + k;
        }
    }
    return pos - at;
}

// The length in bytes of the encoding table, or 0 when it is damaged or of an unknown format. The
// low seven bits of the first byte choose the format: one byte per code, or two per range. The top
// bit says that three-byte supplements follow. Format 0 with three codes takes 5 bytes, and with
// two supplements 5 + 1 + 6 = 12.
qsizetype encodingLength(const QByteArray& data, qsizetype at)
{
    const int format = byteAt(data, at);
    const int count = byteAt(data, at + 1);
    if (format < 0 || count < 0 || (format & 0x7f) > 1) {
        return 0;
    }
    qsizetype length = 2 + qsizetype(count) * ((format & 0x7f) == 0 ? 1 : 2);
    if (format & 0x80) {
        const int supplements = byteAt(data, at + length);
        if (supplements < 0) {
            return 0;
        }
        length += 1 + qsizetype(supplements) * 3;
    }
    return at + length <= data.size() ? length : 0;
}

// The length in bytes of the table assigning glyphs to Font DICTs, or 0 when it can't be read.
// Format 0 has one byte per glyph. Format 3 has a count, three bytes per range and a closing glyph
// number, so a single range takes 1 + 2 + 3 + 2 = 8 bytes.
qsizetype fdSelectLength(const QByteArray& data, qsizetype at, int glyphs)
{
    const int format = byteAt(data, at);
    qsizetype length = 0;
    if (format == 0) {
        length = 1 + qsizetype(glyphs);
    } else if (format == 3) {
        const int ranges = u16(data, at + 1);
        length = ranges < 0 ? 0 : 1 + 2 + qsizetype(ranges) * 3 + 2;
    }
    return at + length <= data.size() ? length : 0;
}

} // namespace

// Operands come before their operator, so their bytes are collected until an operator takes them.
// They are kept undecoded, which lets entries this class doesn't interpret, reals included, be
// written back exactly as they were.
std::optional<PdfCompactFont::Dict> PdfCompactFont::readDict(const QByteArray& data)
{
    Dict dict;
    QByteArray operands;
    qsizetype at = 0;
    while (at < data.size()) {
        const int b0 = uchar(data[at]);
        qsizetype length = 0;
        if (b0 <= 21) {
            int op = b0;
            if (b0 == 12) {
                if (at + 1 >= data.size()) {
                    return std::nullopt;
                }
                op = 1200 + uchar(data[at + 1]);
            }
            dict.push_back({op, operands});
            operands.clear();
            at += b0 == 12 ? 2 : 1;
            continue;
        }
        if (b0 >= 32 && b0 <= 246) {
            length = 1;
        } else if (b0 >= 247 && b0 <= 254) {
            length = 2;
        } else if (b0 == 28) {
            length = 3;
        } else if (b0 == 29) {
            length = 5;
        } else if (b0 == 30) {
            // A real: nibbles up to the one that ends it.
            length = 1;
            // Each byte holds two digits, and a nibble of 15 in either half ends the number: 1e a5
            // ff is .5 and has length 3. Running out of data before that fails the whole DICT.
            for (;;) {
                const int b = byteAt(data, at + length);
                if (b < 0) {
                    return std::nullopt;
                }
                ++length;
                if ((b & 0x0f) == 0x0f || (b >> 4) == 0x0f) {
                    break;
                }
            }
        } else {
            return std::nullopt;
        }
        if (at + length > data.size()) {
            return std::nullopt;
        }
        operands.append(data.constData() + at, length);
        at += length;
    }
    return dict;
}

// Puts each entry back as operands, then operator, in the order of the list. Entry order matters
// to callers: a character-keyed top DICT has to begin with its ROS entry.
QByteArray PdfCompactFont::writeDict(const Dict& dict)
{
    QByteArray out;
    for (const DictEntry& entry : dict) {
        out.append(entry.operands);
        if (entry.op >= 1200) {
            out.append('\x0c');
            out.append(char(entry.op - 1200));
        } else {
            out.append(char(entry.op));
        }
    }
    return out;
}

std::optional<PdfCompactFont> PdfCompactFont::fromTable(const QByteArray& table)
{
    PdfCompactFont font;
    const int major = byteAt(table, 0);
    const int headerSize = byteAt(table, 2);
    if (major != 1 || headerSize < 4) {
        return std::nullopt;
    }
    font.m_header = table.left(headerSize);
    // The header's fourth byte states the size of absolute offsets. It is set to 4 because
    // fullInteger writes four-byte values whatever the source font used.
    font.m_header[3] = '\x04';
    qsizetype at = headerSize;
    // These four INDEXes follow the header back to back in this order, and each call moves `at` to
    // the next. They are therefore checked together only afterwards.
    auto names = readIndex(table, at);
    auto tops = readIndex(table, at);
    auto strings = readIndex(table, at);
    auto globalSubrs = readIndex(table, at);
    if (!names || !tops || tops->empty() || !strings || !globalSubrs) {
        return std::nullopt;
    }
    auto top = readDict(tops->front());
    if (!top) {
        return std::nullopt;
    }
    font.m_names = std::move(*names);
    font.m_top = std::move(*top);
    font.m_strings = std::move(*strings);
    font.m_globalSubrs = std::move(*globalSubrs);

    // Gives nullopt both when the operator is absent and when its operands aren't integers.
    // Callers that use value_or therefore treat the two cases alike.
    auto value = [](const Dict& dict, int op) -> std::optional<std::vector<qint64>> {
        for (const DictEntry& entry : dict) {
            if (entry.op == op) {
                return integers(entry.operands);
            }
        }
        return std::nullopt;
    };
    auto has = [](const Dict& dict, int op) {
        return std::any_of(dict.cbegin(), dict.cend(), [op](const DictEntry& e) { return e.op == op; });
    };
    // Type 1 glyph programs inside a CFF are not drawn by PDF viewers.
    if (const auto type = value(font.m_top, charstringTypeOp);
        type && (type->size() != 1 || type->front() != 2)) {
        return std::nullopt;
    }
    const auto charStrings = value(font.m_top, charStringsOp);
    if (!charStrings || charStrings->size() != 1) {
        return std::nullopt;
    }
    // Positions in the top DICT count from the start of the table. The glyph programs are read
    // before the charset and FDSelect because the lengths of those depend on the glyph count.
    at = qsizetype(charStrings->front());
    auto glyphs = readIndex(table, at);
    if (!glyphs || glyphs->empty()) {
        return std::nullopt;
    }
    font.m_charStrings = std::move(*glyphs);
    const int glyphCount = font.glyphCount();

    // A Private DICT and the subroutines it points at.
    auto readPrivate = [&](const std::vector<qint64>& place, FontDict& fd) {
        // The operands are the size first, then the position.
        if (place.size() != 2 || place[0] < 0 || place[1] < 0 || place[0] + place[1] > table.size()) {
            return false;
        }
        auto priv = readDict(table.mid(qsizetype(place[1]), qsizetype(place[0])));
        if (!priv) {
            return false;
        }
        fd.priv = std::move(*priv);
        if (const auto subrs = value(fd.priv, subrsOp)) {
            if (subrs->size() != 1) {
                return false;
            }
            // The subroutine offset counts from the start of the Private DICT, not of the table: a
            // DICT at 1000 with an offset of 40 has its subroutines at 1040.
            qsizetype subrsAt = qsizetype(place[1] + subrs->front());
            auto items = readIndex(table, subrsAt);
            if (!items) {
                return false;
            }
            fd.subrs = std::move(*items);
            fd.hasSubrs = true;
        }
        return true;
    };

    // The ROS entry is what marks a font as keyed by character ids. Such a font has several Font
    // DICTs, each with its own Private DICT, and a table choosing one for each glyph. A name-keyed
    // font has one Private DICT, stored below as a single FontDict.
    font.m_cidKeyed = has(font.m_top, rosOp);
    if (font.m_cidKeyed) {
        const auto fdArray = value(font.m_top, fdArrayOp);
        const auto fdSelect = value(font.m_top, fdSelectOp);
        if (!fdArray || fdArray->size() != 1 || !fdSelect || fdSelect->size() != 1) {
            return std::nullopt;
        }
        at = qsizetype(fdArray->front());
        const auto fontDicts = readIndex(table, at);
        if (!fontDicts || fontDicts->empty()) {
            return std::nullopt;
        }
        for (const QByteArray& bytes : *fontDicts) {
            FontDict fd;
            auto dict = readDict(bytes);
            const auto place = dict ? value(*dict, privateOp) : std::nullopt;
            if (!dict || !place || !readPrivate(*place, fd)) {
                return std::nullopt;
            }
            fd.font = std::move(*dict);
            font.m_fontDicts.push_back(std::move(fd));
        }
        const qsizetype length = fdSelectLength(table, qsizetype(fdSelect->front()), glyphCount);
        if (length == 0) {
            return std::nullopt;
        }
        font.m_fdSelect = table.mid(qsizetype(fdSelect->front()), length);
        font.m_standardGlyphs.assign(std::size_t(glyphCount), 0);
        return font;
    }

    FontDict fd;
    const auto place = value(font.m_top, privateOp);
    if (!place || !readPrivate(*place, fd)) {
        return std::nullopt;
    }
    font.m_fontDicts.push_back(std::move(fd));

    std::vector<int> glyphNames;
    // An absent charset means 0, the predefined default. The values 0 to 2 name predefined
    // charsets, and anything larger is a position in the table.
    const auto charset = value(font.m_top, charsetOp).value_or(std::vector<qint64>{0});
    if (charset.size() != 1) {
        return std::nullopt;
    }
    if (charset.front() > 2) {
        const qsizetype length = readCharset(table, qsizetype(charset.front()), glyphCount, &glyphNames);
        if (length == 0) {
            return std::nullopt;
        }
        font.m_charset = table.mid(qsizetype(charset.front()), length);
    } else {
        font.m_predefinedCharset = int(charset.front());
        // The ISO Adobe charset names glyphs by their own index.
        glyphNames.resize(std::size_t(glyphCount));
        for (int glyph = 0; glyph < glyphCount; ++glyph) {
            // With the other predefined charsets the names stay 0, so subset keeps no extra glyphs
            // for accents.
            glyphNames[std::size_t(glyph)] = font.m_predefinedCharset == 0 ? glyph : 0;
        }
    }
    const auto encoding = value(font.m_top, encodingOp).value_or(std::vector<qint64>{0});
    if (encoding.size() != 1) {
        return std::nullopt;
    }
    // As with the charset, 0 and 1 name predefined encodings and larger values are positions.
    if (encoding.front() > 1) {
        const qsizetype length = encodingLength(table, qsizetype(encoding.front()));
        if (length == 0) {
            return std::nullopt;
        }
        font.m_encoding = table.mid(qsizetype(encoding.front()), length);
    } else {
        font.m_predefinedEncoding = int(encoding.front());
    }
    // An accented letter can name its base and accent by standard code inside its own program,
    // which subset doesn't examine. Every glyph with such a name is therefore marked to be kept: a
    // glyph with string id 34, the letter A, is marked, while one with id 200 is not.
    font.m_standardGlyphs.resize(std::size_t(glyphCount));
    for (int glyph = 0; glyph < glyphCount; ++glyph) {
        const int sid = glyphNames[std::size_t(glyph)];
        font.m_standardGlyphs[std::size_t(glyph)] = sid >= 1 && sid <= lastStandardEncodingName;
    }
    return font;
}

QByteArray PdfCompactFont::fromOutlines(const QByteArray& name, const std::vector<QPainterPath>& outlines)
{
    PdfCompactFont font;
    font.m_header = QByteArray("\x01\x00\x04\x04", 4);
    font.m_names = {name};
    // Registry "Adobe", ordering "Identity": the first two strings after
    // the standard ones.
    font.m_strings = {"Adobe", "Identity"};
    // String ids 0 to 390 are built into the format, so the font's own first string is 391 and the
    // second 392. The third operand is the supplement, 0.
    font.m_top = {{rosOp, fullInteger(391) + fullInteger(392) + fullInteger(0)}};
    font.m_cidKeyed = true;
    for (const QPainterPath& outline : outlines) {
        font.m_charStrings.push_back(outline.isEmpty() ? emptyGlyph : glyphProgram(outline));
    }
    // An INDEX of glyphs must at least hold .notdef, so an empty list still yields one glyph.
    if (font.m_charStrings.empty()) {
        font.m_charStrings.push_back(emptyGlyph);
    }
    const auto glyphs = quint32(font.m_charStrings.size());
    FontDict fd;
    // glyphProgram writes no widths, so each of these glyphs takes this default of 0.
    fd.priv = {{defaultWidthOp, fullInteger(0)}};
    font.m_fontDicts.push_back(std::move(fd));
    // Format 3 with one range: from glyph 0 on, Font DICT 0. The glyph count appended next closes
    // the range, for 300 glyphs as 01 2c. The explicit length is needed because the bytes contain
    // zeros.
    font.m_fdSelect = QByteArray("\x03\x00\x01\x00\x00\x00", 6);
    put16(font.m_fdSelect, glyphs);
    font.m_standardGlyphs.assign(glyphs, 0);
    return font.subset(std::vector<char>(glyphs, 1));
}

QByteArray PdfCompactFont::privateDict(const FontDict& fd)
{
    Dict priv = fd.priv;
    if (!fd.hasSubrs) {
        return writeDict(priv);
    }
    // The subroutines follow the DICT, whose size the full-width offset
    // fixes before it is known.
    for (DictEntry& entry : priv) {
        // The zero only reserves the five bytes so that the DICT can be measured. Writing the
        // measured size afterwards doesn't change it: a DICT of 40 bytes gets offset 40, which is
        // right only as long as subset puts the subroutines directly after it.
        if (entry.op == subrsOp) {
            entry.operands = fullInteger(0);
        }
    }
    const qsizetype size = writeDict(priv).size();
    for (DictEntry& entry : priv) {
        if (entry.op == subrsOp) {
            entry.operands = fullInteger(size);
        }
    }
    return writeDict(priv);
}

QByteArray PdfCompactFont::subset(const std::vector<char>& used) const
{
    const int glyphCount = this->glyphCount();
    // Unused glyphs keep a one-byte entry instead of being removed, since removing them would
    // renumber those behind them. Subroutines are kept whole for a similar reason: glyph programs
    // call them by number.
    std::vector<QByteArray> charStrings(std::size_t(glyphCount), emptyGlyph);
    for (int glyph = 0; glyph < glyphCount; ++glyph) {
        const auto k = std::size_t(glyph);
        // `used` may be shorter than the glyph list; glyphs beyond its end count as unused.
        if (glyph == 0 || (k < used.size() && used[k]) || m_standardGlyphs[k]) {
            charStrings[k] = m_charStrings[k];
        }
    }
    // Character-keyed glyphs are named by id through the charset: an
    // identity charset makes each id its glyph's index.
    QByteArray charset = m_charset;
    if (m_cidKeyed) {
        // One run starting at id 1 covers all glyphs after .notdef. For 300 glyphs it is 02 00 01
        // 01 2a, the last two bytes being 298 more ids after the first. A font with .notdef alone
        // has no run to describe, so the format byte 0 suffices.
        charset = glyphCount > 1 ? QByteArray("\x02\x00\x01", 3) : QByteArray(1, '\0');
        if (glyphCount > 1) {
            put16(charset, quint32(glyphCount - 2));
        }
    }
    // Each Private DICT, followed by its subroutines.
    std::vector<QByteArray> privateDicts;
    std::vector<QByteArray> privates;
    // Both forms are needed: the Private operator states the size of the DICT alone, while the
    // layout has to leave room for the subroutines behind it.
    for (const FontDict& fd : m_fontDicts) {
        privateDicts.push_back(privateDict(fd));
        privates.push_back(privateDicts.back() + (fd.hasSubrs ? writeIndex(fd.subrs) : QByteArray()));
    }
    const QByteArray glyphIndex = writeIndex(charStrings);

    // Every offset is written at full width, so the layout is known before
    // the offsets are.
    struct Places
    {
        qint64 charset = 0;
        qint64 encoding = 0;
        qint64 fdSelect = 0;
        qint64 charStrings = 0;
        qint64 fdArray = 0;
        std::vector<qint64> privates;
    };
    auto topDict = [&](const Places& places) {
        // Entries that depend on the layout or the glyph count are left out here and appended
        // below with new values. The rest keep their order, so a ROS entry that came first stays
        // first.
        Dict top;
        for (const DictEntry& entry : m_top) {
            switch (entry.op) {
            case charsetOp:
            case encodingOp:
            case charStringsOp:
            case privateOp:
            case fdArrayOp:
            case fdSelectOp:
            case cidCountOp:
                break;
            default:
                top.push_back(entry);
            }
        }
        if (!charset.isEmpty()) {
            top.push_back({charsetOp, fullInteger(places.charset)});
        } else if (m_predefinedCharset != 0) {
            // Charset 0 is the default and needs no entry; the same holds for the encoding below.
            top.push_back({charsetOp, fullInteger(m_predefinedCharset)});
        }
        if (!m_cidKeyed) {
            if (!m_encoding.isEmpty()) {
                top.push_back({encodingOp, fullInteger(places.encoding)});
            } else if (m_predefinedEncoding != 0) {
                top.push_back({encodingOp, fullInteger(m_predefinedEncoding)});
            }
        }
        top.push_back({charStringsOp, fullInteger(places.charStrings)});
        if (m_cidKeyed) {
            // With the identity charset the ids run from 0 to glyphCount - 1, so the count of ids
            // is the glyph count.
            top.push_back({cidCountOp, fullInteger(glyphCount)});
            top.push_back({fdArrayOp, fullInteger(places.fdArray)});
            top.push_back({fdSelectOp, fullInteger(places.fdSelect)});
        } else {
            top.push_back(
                {privateOp, fullInteger(privateDicts.front().size()) + fullInteger(places.privates.front())});
        }
        return writeDict(top);
    };
    // Called once to measure and once to write. Both results have the same size, because places
    // affects only the value of a five-byte operand.
    auto fontDictIndex = [&](const Places& places) {
        std::vector<QByteArray> dicts;
        for (std::size_t k = 0; k < m_fontDicts.size(); ++k) {
            Dict font;
            for (const DictEntry& entry : m_fontDicts[k].font) {
                if (entry.op != privateOp) {
                    font.push_back(entry);
                }
            }
            font.push_back(
                {privateOp, fullInteger(privateDicts[k].size()) + fullInteger(places.privates[k])});
            dicts.push_back(writeDict(font));
        }
        return writeIndex(dicts);
    };

    Places places;
    places.privates.assign(m_fontDicts.size(), 0);
    // The first pass, with all places still zero; only its length is used.
    const QByteArray start = m_header + writeIndex(m_names) + writeIndex({topDict(places)}) +
                             writeIndex(m_strings) + writeIndex(m_globalSubrs);
    qint64 at = start.size();
    // The order in which positions are handed out here must match the order in which the parts are
    // appended to `out` below, or the DICTs will point into the wrong tables. If start has 200
    // bytes and the charset 5, the charset is at 200 and the next part at 205.
    places.charset = at;
    at += charset.size();
    if (!m_cidKeyed) {
        places.encoding = at;
        at += m_encoding.size();
    } else {
        places.fdSelect = at;
        at += m_fdSelect.size();
    }
    places.charStrings = at;
    at += glyphIndex.size();
    if (m_cidKeyed) {
        places.fdArray = at;
        // The Private positions aren't known yet at this point, but the size of the Font DICTs
        // doesn't depend on them.
        at += fontDictIndex(places).size();
    }
    for (std::size_t k = 0; k < privates.size(); ++k) {
        places.privates[k] = at;
        at += privates[k].size();
    }

    // The second pass writes the same parts with the real places. Its length equals that of start,
    // which keeps every position computed above valid.
    QByteArray out = m_header + writeIndex(m_names) + writeIndex({topDict(places)}) + writeIndex(m_strings) +
                     writeIndex(m_globalSubrs);
    out += charset;
    out += m_cidKeyed ? m_fdSelect : m_encoding;
    out += glyphIndex;
    if (m_cidKeyed) {
        out += fontDictIndex(places);
    }
    for (const QByteArray& priv : privates) {
        out += priv;
    }
    return out;
}

} // namespace tarno
