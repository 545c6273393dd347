#pragma once

// Small containers of the older binary format, built for the tests: a
// header, one sector of the allocation table, one of directory entries, then
// each stream in 512-byte sectors of its own (streams under 4096 bytes in
// mini sectors of the root's stream instead), as the format lays them out.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <utility>
#include <vector>

namespace tarno::test {

inline void putWord(QByteArray& data, qsizetype at, quint32 value)
{
    qToLittleEndian<quint32>(value, data.data() + at);
}

inline void putHalf(QByteArray& data, qsizetype at, quint16 value)
{
    qToLittleEndian<quint16>(value, data.data() + at);
}

// `streams`: name and bytes of each stream, at most three, at most a few
// sectors each.
inline QByteArray compoundFile(const std::vector<std::pair<QString, QByteArray>>& streams)
{
    constexpr int sector = 512;
    constexpr quint32 endOfChain = 0xFFFFFFFE;
    constexpr quint32 fatSectorMark = 0xFFFFFFFD;
    constexpr quint32 noStream = 0xFFFFFFFF;
    QByteArray header(sector, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    putHalf(header, 0x18, 0x3E);
    putHalf(header, 0x1A, 3);
    putHalf(header, 0x1C, 0xFFFE);
    putHalf(header, 0x1E, 9);
    putHalf(header, 0x20, 6);
    putWord(header, 0x2C, 1); // one allocation-table sector
    putWord(header, 0x30, 1); // the directory in sector 1
    putWord(header, 0x38, 4096);
    putWord(header, 0x44, endOfChain);
    for (int i = 0; i < 109; ++i)
        putWord(header, 0x4C + 4 * i, i == 0 ? 0 : noStream);

    QByteArray fat(sector, '\xFF');
    putWord(fat, 0, fatSectorMark);
    putWord(fat, 4, endOfChain);
    QByteArray directory(sector, '\0');
    QByteArray data;
    QByteArray miniStream;
    QByteArray miniFat(sector, '\xFF');
    quint32 next = 2; // the first sector after the table and the directory
    quint32 nextMini = 0;
    const auto name = [&](qsizetype entry, const QString& text, char type) {
        for (qsizetype i = 0; i < text.size(); ++i)
            putHalf(directory, entry + 2 * i, text.at(i).unicode());
        putHalf(directory, entry + 0x40, quint16(2 * (text.size() + 1)));
        directory[entry + 0x42] = type;
        directory[entry + 0x43] = 1; // black
        putWord(directory, entry + 0x44, noStream);
        putWord(directory, entry + 0x48, noStream);
        putWord(directory, entry + 0x4C, noStream);
    };
    name(0, QStringLiteral("Root Entry"), 5);
    for (std::size_t k = 0; k < streams.size(); ++k) {
        const qsizetype entry = qsizetype(k + 1) * 128;
        name(entry, streams[k].first, 2);
        const QByteArray& bytes = streams[k].second;
        putWord(directory, entry + 0x78, quint32(bytes.size()));
        if (bytes.size() < 4096) {
            putWord(directory, entry + 0x74, nextMini);
            const int count = int((bytes.size() + 63) / 64);
            for (int i = 0; i < count; ++i)
                putWord(miniFat, 4 * (nextMini + i), i + 1 < count ? nextMini + i + 1 : endOfChain);
            QByteArray padded = bytes;
            padded.resize(count * 64, '\0');
            miniStream.append(padded);
            nextMini += count;
            continue;
        }
        putWord(directory, entry + 0x74, next);
        const int count = int((bytes.size() + sector - 1) / sector);
        for (int i = 0; i < count; ++i)
            putWord(fat, 4 * (next + i), i + 1 < count ? next + i + 1 : endOfChain);
        QByteArray padded = bytes;
        padded.resize(count * sector, '\0');
        data.append(padded);
        next += count;
    }
    // The tree: each stream the right sibling of the one before.
    for (std::size_t k = 0; k + 1 < streams.size(); ++k)
        putWord(directory, qsizetype(k + 1) * 128 + 0x48, quint32(k + 2));
    if (!streams.empty())
        putWord(directory, 0x4C, 1);
    if (!miniStream.isEmpty()) {
        // The mini table, then the root's stream holding the mini sectors.
        putWord(header, 0x3C, next);
        putWord(header, 0x40, 1);
        putWord(fat, 4 * next, endOfChain);
        data.append(miniFat);
        ++next;
        putWord(directory, 0x74, next);
        putWord(directory, 0x78, quint32(miniStream.size()));
        const int count = int((miniStream.size() + sector - 1) / sector);
        for (int i = 0; i < count; ++i)
            putWord(fat, 4 * (next + i), i + 1 < count ? next + i + 1 : endOfChain);
        miniStream.resize(count * sector, '\0');
        data.append(miniStream);
    } else {
        putWord(header, 0x3C, endOfChain);
        putWord(directory, 0x74, endOfChain);
    }
    return header + fat + directory + data;
}

// The main stream of a Word 97-2004 document: its information block (the
// identifier, then the flags at 0x0A) and room for the text, `size` bytes.
inline QByteArray wordDocumentStream(bool encrypted, int size = 4096)
{
    QByteArray stream(size, '\0');
    putHalf(stream, 0, 0xA5EC);
    putHalf(stream, 2, 0x00C1);
    putHalf(stream, 0x0A, encrypted ? 0x0100 | 0x0200 : 0x0200);
    return stream;
}

} // namespace tarno::test
