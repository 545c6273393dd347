/*
 * Reads named streams out of a compound file held in memory. The constructor checks the header and
 * gathers the numbers of the sectors that hold the allocation table; if that fails, the object
 * stays invalid and find() gives nothing. On a valid file find() walks the directory for a name,
 * and streamStart() follows the stream's chain, through the allocation table for a large stream,
 * or through the mini table and the root entry's stream for a small one. isPasswordProtected()
 * combines the two.
 */
#include "Platform/CompoundFile.h"

#include <QtEndian>

#include <algorithm>

namespace tarno {

namespace {

const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr int headerSize = 512;
constexpr int headerFatSectors = 109;
constexpr int entrySize = 128;
constexpr int miniSectorSize = 64;
// Sector numbers from here up mark the end of a chain, free sectors and the
// like, never a sector.
constexpr quint32 firstSpecialSector = 0xFFFFFFFA;

enum EntryType : char
{
    stream = 2,
    root = 5
};

// Does no bounds check: the caller makes sure that two bytes lie at the offset.
quint16 half(const QByteArray& data, qint64 offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

} // namespace

CompoundFile::CompoundFile(const QByteArray& data) : m_data(data)
{
    if (data.size() < headerSize || !data.startsWith(signature))
        return;
    const quint16 shift = half(data, 0x1E);
    if (shift != 9 && shift != 12)
        return;
    // 9 gives sectors of 512 bytes, 12 gives 4096. The header words below are read without a test,
    // as the data is at least headerSize long.
    m_sectorSize = 1 << shift;
    m_firstDirectorySector = *word(0x30);
    m_miniCutoff = *word(0x38);
    m_firstMiniFatSector = *word(0x3C);
    const quint32 fatCount = *word(0x2C);
    const qint64 sectors = data.size() / m_sectorSize;
    // The table cannot take more sectors than the data holds, so a larger count means a damaged
    // header.
    if (fatCount > sectors)
        return;
    // The sectors of the allocation table: the first ones listed in the
    // header, the rest in a chain of sectors of their own.
    for (int i = 0; i < headerFatSectors && m_fatSectors.size() < qsizetype(fatCount); ++i)
        m_fatSectors.append(*word(0x4C + 4 * i));
    quint32 more = *word(0x44);
    // The last number in such a sector links to the next one: 512 bytes list 127 table sectors and
    // one link. The guard below ends a chain that loops.
    const int perSector = m_sectorSize / 4 - 1;
    for (qint64 guard = sectors; m_fatSectors.size() < qsizetype(fatCount) && guard > 0; --guard) {
        const qint64 at = sectorOffset(more);
        if (at < 0)
            return;
        for (int i = 0; i < perSector && m_fatSectors.size() < qsizetype(fatCount); ++i)
            m_fatSectors.append(*word(at + 4 * i));
        const std::optional<quint32> next = word(at + 4 * perSector);
        if (!next)
            return;
        more = *next;
    }
    // Every early return leaves m_valid false, and so does a guard that runs out before the table
    // is complete.
    m_valid = m_fatSectors.size() == qsizetype(fatCount);
}

std::optional<quint32> CompoundFile::word(qint64 offset) const
{
    if (offset < 0 || offset + 4 > m_data.size())
        return std::nullopt;
    return qFromLittleEndian<quint32>(m_data.constData() + offset);
}

qint64 CompoundFile::sectorOffset(quint32 sector) const
{
    if (sector >= firstSpecialSector)
        return -1;
    // The header takes the place of one sector, so with 512-byte sectors, sector 0 starts at 512
    // and sector 3 at 2048.
    const qint64 offset = (qint64(sector) + 1) * m_sectorSize;
    return offset < m_data.size() ? offset : -1;
}

std::optional<quint32> CompoundFile::fatEntry(quint32 sector) const
{
    const quint32 perSector = quint32(m_sectorSize / 4);
    // With 128 entries to a 512-byte sector, the link of sector 300 is entry 44 of table sector 2,
    // 176 bytes in.
    const quint32 index = sector / perSector;
    if (index >= quint32(m_fatSectors.size()))
        return std::nullopt;
    const qint64 at = sectorOffset(m_fatSectors[index]);
    if (at < 0)
        return std::nullopt;
    return word(at + 4 * qint64(sector % perSector));
}

std::optional<quint32> CompoundFile::follow(quint32 start, quint64 steps) const
{
    // A chain is never longer than the file has sectors: a longer one loops.
    if (steps > quint64(m_data.size() / m_sectorSize))
        return std::nullopt;
    quint32 sector = start;
    for (quint64 k = 0; k < steps; ++k) {
        const std::optional<quint32> next = fatEntry(sector);
        if (!next || *next >= firstSpecialSector)
            return std::nullopt;
        sector = *next;
    }
    // With zero steps the loop has not looked at the start itself, which may be an end mark.
    if (sector >= firstSpecialSector)
        return std::nullopt;
    return sector;
}

std::optional<quint32> CompoundFile::miniFatEntry(quint32 sector) const
{
    const quint32 perSector = quint32(m_sectorSize / 4);
    // The mini table is itself a chain of ordinary sectors, so the sector of it that holds this
    // entry is found first.
    const std::optional<quint32> holding = follow(m_firstMiniFatSector, sector / perSector);
    if (!holding)
        return std::nullopt;
    return word(sectorOffset(*holding) + 4 * qint64(sector % perSector));
}

std::optional<CompoundFile::Entry> CompoundFile::entryAt(qint64 offset) const
{
    const std::optional<quint32> start = word(offset + 0x74);
    const std::optional<quint32> low = word(offset + 0x78);
    const std::optional<quint32> high = word(offset + 0x7C);
    if (!start || !low || !high)
        return std::nullopt;
    // Containers of 512-byte sectors keep sizes in 32 bits; what follows
    // may hold anything.
    const quint64 size = m_sectorSize == 512 ? quint64(*low) : (quint64(*high) << 32 | *low);
    return Entry{*start, size};
}

// Scans the directory entry by entry, not by its tree, so the first stream of that name counts, at
// whatever depth it lies.
std::optional<CompoundFile::Entry> CompoundFile::find(const QString& name) const
{
    if (!m_valid)
        return std::nullopt;
    const int perSector = m_sectorSize / entrySize;
    const qint64 sectors = m_data.size() / m_sectorSize;
    std::optional<quint32> sector = m_firstDirectorySector;
    for (qint64 guard = sectors; sector && *sector < firstSpecialSector && guard > 0; --guard) {
        const qint64 at = sectorOffset(*sector);
        if (at < 0)
            return std::nullopt;
        for (int i = 0; i < perSector; ++i) {
            const qint64 entry = at + qint64(i) * entrySize;
            if (entry + entrySize > m_data.size())
                return std::nullopt;
            const char type = m_data.at(entry + 0x42);
            const int nameBytes = half(m_data, entry + 0x40);
            if (type != EntryType::stream || nameBytes < 2 || nameBytes > 64)
                continue;
            // The stored length is in bytes and includes the closing null: WordDocument takes 26,
            // and 26 / 2 - 1 gives its 12 characters.
            const QString entryName = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(m_data.constData() + entry), nameBytes / 2 - 1);
            // The container compares names without regard to case.
            if (entryName.compare(name, Qt::CaseInsensitive) == 0)
                return entryAt(entry);
        }
        sector = fatEntry(*sector);
    }
    return std::nullopt;
}

bool CompoundFile::hasStream(const QString& name) const
{
    return find(name).has_value();
}

std::optional<QByteArray> CompoundFile::streamStart(const QString& name, int count) const
{
    const std::optional<Entry> entry = find(name);
    if (!entry)
        return std::nullopt;
    // A negative count asks for nothing, and a short stream gives fewer bytes than asked for.
    const qint64 wanted = qint64(std::min<quint64>(entry->size, quint64(std::max(count, 0))));
    QByteArray bytes;
    if (entry->size >= m_miniCutoff) {
        // Of 1300 bytes wanted from 512-byte sectors, the pieces are 512, 512 and 276.
        for (qint64 done = 0; done < wanted;) {
            const std::optional<quint32> sector = follow(entry->start, quint64(done / m_sectorSize));
            if (!sector)
                return std::nullopt;
            const qint64 at = sectorOffset(*sector) + done % m_sectorSize;
            const qint64 piece = std::min<qint64>(wanted - done, m_sectorSize - done % m_sectorSize);
            if (at + piece > m_data.size())
                return std::nullopt;
            bytes.append(m_data.constData() + at, piece);
            done += piece;
        }
        return bytes;
    }
    // A small stream lies in mini sectors, inside the stream the root entry
    // holds.
    const qint64 directory = sectorOffset(m_firstDirectorySector);
    if (directory < 0 || directory + entrySize > m_data.size() ||
        m_data.at(directory + 0x42) != EntryType::root)
        return std::nullopt;
    const std::optional<Entry> root = entryAt(directory);
    if (!root)
        return std::nullopt;
    quint32 mini = entry->start;
    for (qint64 done = 0; done < wanted;) {
        // Mini sector 10 starts at byte 640 of the root's stream: with 512-byte sectors, 128 bytes
        // into the second sector of its chain. As 64 divides both sector sizes, a mini sector
        // never straddles two sectors.
        const qint64 inMiniStream = qint64(mini) * miniSectorSize;
        const std::optional<quint32> sector = follow(root->start, quint64(inMiniStream / m_sectorSize));
        if (!sector)
            return std::nullopt;
        const qint64 at = sectorOffset(*sector) + inMiniStream % m_sectorSize;
        const qint64 piece = std::min<qint64>(wanted - done, miniSectorSize);
        if (at + piece > m_data.size())
            return std::nullopt;
        bytes.append(m_data.constData() + at, piece);
        done += piece;
        // The next link is looked up only while bytes are still wanted, because the last mini
        // sector's entry is an end mark.
        if (done < wanted) {
            const std::optional<quint32> next = miniFatEntry(mini);
            if (!next || *next >= firstSpecialSector)
                return std::nullopt;
            mini = *next;
        }
    }
    return bytes;
}

bool CompoundFile::isPasswordProtected(const QByteArray& data)
{
    const CompoundFile file(data);
    if (!file.isValid())
        return false;
    // An encrypted Office package (a .docx) in the container.
    if (file.hasStream(QStringLiteral("EncryptedPackage")))
        return true;
    // A Word document's information block opens its main stream: its
    // identifier (Word 97 and later, or Word 6 and 95), then at 0x0A the
    // flags, whose ninth bit says the text is encrypted.
    constexpr quint16 flagsAt = 0x0A;
    constexpr quint16 encrypted = 0x0100;
    const std::optional<QByteArray> block = file.streamStart(QStringLiteral("WordDocument"), flagsAt + 2);
    // A stream shorter than the 12 bytes asked for comes back short, and half() would then read
    // past its end.
    if (!block || block->size() < flagsAt + 2)
        return false;
    const quint16 identifier = half(*block, 0);
    if (identifier != 0xA5EC && identifier != 0xA5DC)
        return false;
    return (half(*block, flagsAt) & encrypted) != 0;
}

} // namespace tarno
