#pragma once

// The private folder of one conversion by the office suite: "tarno-doc-"
// and six random characters in the temporary folder, mode 0700, removed
// with the object. It holds a copy of the document, the suite's profile and
// the suite's own temporary files (the suite is started with TMPDIR inside
// it).
//
// While the object lives the folder carries its owner's lock (flock on the
// folder itself), which the system drops when the owner ends, however it
// ends. A killed Tarno leaves its folder, and perhaps the suite still at
// work in it, in a session of its own: removeAbandoned() tells such a
// folder from one in use by this process or another, without trusting a
// process id that may have been reused, and ends what still works in it.

#include <QString>
#include <QTemporaryDir>

namespace tarno {

class ConversionFolder
{
public:
    // Every conversion folder's name starts with this.
    static constexpr char namePrefix[] = "tarno-doc-";

    // Makes the folder in QDir::tempPath(); isValid() says whether it was.
    ConversionFolder();
    ~ConversionFolder();
    ConversionFolder(const ConversionFolder&) = delete;
    ConversionFolder& operator=(const ConversionFolder&) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString errorString() const { return m_folder.errorString(); }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    // The suite's TMPDIR.
    QString temporaryPath() const { return m_folder.filePath(QStringLiteral("tmp")); }

    // Removes every conversion folder of this user in `directory` whose
    // owner is gone, first ending the processes that still work in it (the
    // user's processes whose TMPDIR is inside it). A folder made a moment
    // ago, which may not carry its lock yet, is left alone.
    static void removeAbandoned(const QString& directory);
    static void removeAbandoned();

private:
    QTemporaryDir m_folder;
    int m_lock = -1;
};

} // namespace tarno
