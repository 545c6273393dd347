#pragma once

// The older binary container of Word 97-2004 documents (and of encrypted
// Office packages): a small file system of named streams in fixed-size
// sectors. Only what a document's first look needs: whether a stream is
// there, and its first bytes. Every offset is checked against the data, so
// damaged or hostile bytes give "not there", never a read outside them.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tarno {

class CompoundFile
{
public:
    // Bytes without the container's signature or with a header that does
    // not hold together leave the file invalid: it has no streams.
    explicit CompoundFile(const QByteArray& data);

    bool isValid() const { return m_valid; }
    bool hasStream(const QString& name) const;
    // Up to `count` bytes from the start of the stream; none when there is
    // no such stream or its sectors cannot be followed.
    std::optional<QByteArray> streamStart(const QString& name, int count) const;

    // Whether a Word 97-2004 document or an Office package in the container
    // can be read only with a password: its text is encrypted (or
    // obfuscated), or the container holds an encrypted package.
    static bool isPasswordProtected(const QByteArray& data);

private:
    struct Entry
    {
        quint32 start = 0;
        quint64 size = 0;
    };

    std::optional<Entry> entryAt(qint64 offset) const;
    std::optional<Entry> find(const QString& name) const;
    std::optional<quint32> fatEntry(quint32 sector) const;
    std::optional<quint32> miniFatEntry(quint32 sector) const;
    // The sector `steps` links after `start` in the chain that begins there.
    std::optional<quint32> follow(quint32 start, quint64 steps) const;
    qint64 sectorOffset(quint32 sector) const;
    std::optional<quint32> word(qint64 offset) const;

    QByteArray m_data;
    bool m_valid = false;
    int m_sectorSize = 0;
    quint32 m_miniCutoff = 0;
    quint32 m_firstDirectorySector = 0;
    quint32 m_firstMiniFatSector = 0;
    QList<quint32> m_fatSectors;
};

} // namespace tarno
