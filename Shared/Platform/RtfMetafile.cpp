/*
 * Recognises Windows and enhanced metafiles by their header bytes, reads the extent they state,
 * and puts a placeable header before bare records. Numbers are read and written little-endian
 * whatever the machine. windowsMetafileFile walks the records with windowOf to find the bounds,
 * and falls back to the shown size when the records give none that fit the header.
 */
#include "Platform/RtfMetafile.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

namespace tarno::rtfmetafile {

namespace {

constexpr qsizetype placeableHeaderSize = 22;
constexpr qsizetype metaHeaderSize = 18;
constexpr qsizetype enhancedHeaderSize = 44;
constexpr std::uint32_t placeableKey = 0x9AC6CDD7;
constexpr int himetricPerInch = 2540;
constexpr int twipsPerInch = 1440;
constexpr std::uint16_t setWindowOrg = 0x020B;
constexpr std::uint16_t setWindowExt = 0x020C;

// Does not check bounds: the caller must know that offset plus the size of T lies within the data,
// as the size tests before each use ensure.
template <class T> T at(const QByteArray& data, qsizetype offset)
{
    return qFromLittleEndian<T>(data.constData() + offset);
}

// Callers name T because it decides how many bytes are written: put<std::uint16_t>(file, 0) adds
// two, where a deduced int would add four.
template <class T> void put(QByteArray& data, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    data.append(bytes, qsizetype(sizeof(T)));
}

// Asks for room for both headers, so a caller may read any placeable field, and the records after
// it, without another size test.
bool hasPlaceableHeader(const QByteArray& data)
{
    return data.size() >= placeableHeaderSize + metaHeaderSize && at<std::uint32_t>(data, 0) == placeableKey;
}

// The header every metafile's records start with: in memory (1) or on
// disk (2), nine words long.
bool isMetaHeader(const QByteArray& records)
{
    if (records.size() < metaHeaderSize)
        return false;
    const std::uint16_t type = at<std::uint16_t>(records, 0);
    return (type == 1 || type == 2) && at<std::uint16_t>(records, 2) == 9;
}

// In the records' logical units. The extent may be negative, where an axis runs the other way, and
// is absent until a record sets it.
struct Window
{
    int x = 0, y = 0;
    std::optional<std::pair<int, int>> extent;
};

// Where the records place their picture: the window their first origin
// and extent records set.
Window windowOf(const QByteArray& records)
{
    Window window;
    bool originSeen = false;
    qsizetype offset = metaHeaderSize;
    // Six bytes are the smallest record: its length in four, its function number in two.
    while (offset + 6 <= records.size()) {
        const qint64 words = at<std::uint32_t>(records, offset);
        const std::uint16_t function = at<std::uint16_t>(records, offset + 4);
        // Function 0 ends the records. The length counts the record's own three leading words, so
        // less than 3 is damaged and could keep the loop from moving on; one beyond the remaining
        // bytes would read past the end.
        if (function == 0 || words < 3 || words > (records.size() - offset) / 2)
            break;
        // Three leading words and two parameters make five; a shorter record has no y and x to
        // read.
        if ((function == setWindowOrg || function == setWindowExt) && words >= 5) {
            // The parameters come last first: y, then x.
            const int y = at<std::int16_t>(records, offset + 6);
            const int x = at<std::int16_t>(records, offset + 8);
            // exchange lets only the first origin through; later ones, which drawing may set along
            // the way, leave the window alone.
            if (function == setWindowOrg && !std::exchange(originSeen, true)) {
                window.x = x;
                window.y = y;
            } else if (function == setWindowExt && !window.extent) {
                window.extent = std::pair{x, y};
            }
        }
        offset += qsizetype(words) * 2;
    }
    return window;
}

bool fitsInShort(long value)
{
    return value >= std::numeric_limits<std::int16_t>::min() &&
           value <= std::numeric_limits<std::int16_t>::max();
}

} // namespace

bool isEnhancedMetafile(const QByteArray& data)
{
    return data.size() >= enhancedHeaderSize && at<std::uint32_t>(data, 0) == 1 &&
           data.mid(40, 4) == QByteArrayLiteral(" EMF");
}

bool isWindowsMetafile(const QByteArray& data)
{
    return hasPlaceableHeader(data) ? isMetaHeader(data.mid(placeableHeaderSize)) : isMetaHeader(data);
}

// Data without a placeable header comes back as it is, with no test that it is a metafile.
QByteArray windowsMetafileRecords(const QByteArray& data)
{
    return hasPlaceableHeader(data) ? data.mid(placeableHeaderSize) : data;
}

std::optional<QSize> metafileExtent(const QByteArray& data)
{
    if (isEnhancedMetafile(data)) {
        // The frame, in hundredths of a millimetre, bounds the picture.
        const long width = long(at<std::int32_t>(data, 32)) - at<std::int32_t>(data, 24);
        const long height = long(at<std::int32_t>(data, 36)) - at<std::int32_t>(data, 28);
        // An empty or reversed frame states no size.
        if (width > 0 && height > 0 && width <= std::numeric_limits<int>::max() &&
            height <= std::numeric_limits<int>::max())
            return QSize(int(width), int(height));
        return std::nullopt;
    }
    if (!hasPlaceableHeader(data))
        return std::nullopt;
    // The bounds may be stored in either order, so only the distance counts. The 16-bit values
    // widen to int before the subtraction, which therefore cannot overflow.
    const int width = std::abs(at<std::int16_t>(data, 10) - at<std::int16_t>(data, 6));
    const int height = std::abs(at<std::int16_t>(data, 12) - at<std::int16_t>(data, 8));
    const int inch = at<std::uint16_t>(data, 14);
    if (width == 0 || height == 0 || inch == 0)
        return std::nullopt;
    // Inch is the number of units to an inch: 2880 units at 1440 to the inch are two inches, 5080
    // hundredths of a millimetre.
    return QSize(int(std::lround(double(width) * himetricPerInch / inch)),
                 int(std::lround(double(height) * himetricPerInch / inch)));
}

std::optional<QByteArray> windowsMetafileFile(const QByteArray& records, int widthTwips, int heightTwips)
{
    if (!isMetaHeader(records))
        return std::nullopt;
    // At least 1, since the width is a divisor below and an empty picture has no bounds.
    widthTwips = std::max(1, widthTwips);
    heightTwips = std::max(1, heightTwips);
    long left = 0, top = 0, right = widthTwips, bottom = heightTwips;
    long inch = twipsPerInch;
    const Window window = windowOf(records);
    bool placed = false;
    if (window.extent && window.extent->first != 0 && window.extent->second != 0) {
        // The window's logical units, as many to the inch as make it the
        // size it is shown at.
        left = window.x;
        top = window.y;
        right = left + window.extent->first;
        bottom = top + window.extent->second;
        // A window 1000 units wide shown at 2880 twips, two inches, gets 1000 * 1440 / 2880 = 500
        // units to the inch. Only the width sets the scale; the height follows from the window's
        // proportions.
        inch = std::lround(std::abs(window.extent->first) * double(twipsPerInch) / widthTwips);
        // The header holds signed 16-bit bounds. The origin was read as such, but origin plus
        // extent may pass the limit, as 30000 + 10000 does.
        placed = fitsInShort(right) && fitsInShort(bottom) && inch > 0 &&
                 inch <= std::numeric_limits<std::uint16_t>::max();
    }
    // Sizes over 32767 twips are divided by a scale rounded up: 40000 by 20000 gets scale 2, so
    // 20000 by 10000 at 720 to the inch, which states the same size.
    if (!placed) {
        // Records that set no window draw in the units of the shown size.
        const long scale = std::max<long>(1, (std::max(widthTwips, heightTwips) + 32766) / 32767);
        left = top = 0;
        right = widthTwips / scale;
        bottom = heightTwips / scale;
        inch = std::max<long>(1, twipsPerInch / scale);
    }
    QByteArray file;
    file.reserve(placeableHeaderSize + records.size());
    put<std::uint32_t>(file, placeableKey);
    put<std::uint16_t>(file, 0);
    // With a negative extent right lies left of left; min and max put the bounds in order.
    put<std::int16_t>(file, std::int16_t(std::min(left, right)));
    put<std::int16_t>(file, std::int16_t(std::min(top, bottom)));
    put<std::int16_t>(file, std::int16_t(std::max(left, right)));
    put<std::int16_t>(file, std::int16_t(std::max(top, bottom)));
    put<std::uint16_t>(file, std::uint16_t(inch));
    put<std::uint32_t>(file, 0);
    // The checksum is the exclusive or of the ten words written so far, so it has to come last;
    // its own word brings the header to 22 bytes.
    std::uint16_t checksum = 0;
    for (qsizetype k = 0; k < file.size(); k += 2)
        checksum ^= at<std::uint16_t>(file, k);
    put<std::uint16_t>(file, checksum);
    return file + records;
}

} // namespace tarno::rtfmetafile
