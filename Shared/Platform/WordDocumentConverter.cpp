#include "Platform/WordDocumentConverter.h"

#include "Platform/CompoundFile.h"
#include "Platform/ConversionFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarno {

namespace {

constexpr char compoundFileSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// How often a running conversion asks whether it should stop: often enough
// that a closed window's suite is gone before the user notices, rarely
// enough to cost nothing beside the conversion.
constexpr int stopCheckMs = 50;

// The filters to try, in order, for bytes that carry a Word signature; none
// for anything else. An empty name is the suite's own detection, which
// comes first: forcing a filter refuses files another one reads.
std::vector<QString> filtersFor(const QByteArray& data)
{
    if (data.size() <= 8)
        return {};
    // Word 97 and later, Word 6 and 95: a compound file. Forcing the Word 97
    // filter refuses Word 6/95 files and some large Word 97 ones; the Word
    // 6/95 filters read what detection missed.
    if (data.startsWith(QByteArray(compoundFileSignature, 8)))
        return {QString(), QStringLiteral("MS Word 95"), QStringLiteral("MS WinWord 6.0")};
    // Word for Windows 1.x and 2.0 have a header of their own, no compound
    // file.
    if (data.startsWith("\x9B\xA5") || data.startsWith("\xDB\xA5"))
        return {QString(), QStringLiteral("MS WinWord 5")};
    // Word for the Macintosh (1 to 5) and Word for DOS: detection knows them.
    if (data.startsWith(QByteArray("\xFE\x37\x00", 3)) || data.startsWith(QByteArray("\x31\xBE\x00\x00", 4)))
        return {QString()};
    return {};
}

// Runs in the forked child before exec, so only plain system calls.
void writeProcFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

// A document's linked pictures are fetched or read by the office suite as it
// converts, so the converter gets a network of its own with nothing in it.
// Root may create one directly; anyone else through a user namespace of
// their own (mapped to their own ids) where the system allows it. Where
// neither works the conversion still runs, and the profile's settings alone
// keep linked pictures from loading.
struct NetworkIsolation
{
    std::string uidMap = std::to_string(::getuid()) + ' ' + std::to_string(::getuid()) + " 1";
    std::string gidMap = std::to_string(::getgid()) + ' ' + std::to_string(::getgid()) + " 1";

    void apply() const
    {
        if (::unshare(CLONE_NEWNET) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return;
        writeProcFile("/proc/self/setgroups", "deny");
        writeProcFile("/proc/self/uid_map", uidMap);
        writeProcFile("/proc/self/gid_map", gidMap);
    }
};

// The office process forks a child that outlives the one we start, so the
// process runs in a session (and process group) of its own and is ended as
// a group.
class ProcessGroup : public QProcess
{
public:
    ProcessGroup()
    {
        setChildProcessModifier([isolation = NetworkIsolation()] {
            ::setsid();
            isolation.apply();
        });
    }
    ~ProcessGroup() override { killGroup(); }

    void killGroup()
    {
        const qint64 id = processId();
        if (id > 0)
            ::kill(-pid_t(id), SIGKILL);
        if (state() != QProcess::NotRunning)
            waitForFinished(5000);
    }
};

WordDocumentError stoppedError()
{
    return WordDocumentError(WordDocumentError::Case::stopped, "The Word 97-2004 conversion was stopped");
}

// The conversions under way in this process. A conversion is enrolled as
// its process starts, under the same lock, so that endAll() either sees it
// or keeps it from starting.
struct Running
{
    pid_t group = 0;
    std::string folder;
    std::atomic<bool> stopped{false};
};

struct Conversions
{
    std::mutex lock;
    std::list<Running> running;
    bool refused = false;

    static Conversions& shared()
    {
        static Conversions conversions;
        return conversions;
    }

    // Stops every conversion under way; its group is killed here, so that
    // it ends even when the thread that runs it does not get to it.
    void stopAll(bool removeFolders)
    {
        const std::lock_guard guard(lock);
        for (Running& conversion : running) {
            conversion.stopped = true;
            ::kill(-conversion.group, SIGKILL);
            if (removeFolders) {
                std::error_code ignored;
                std::filesystem::remove_all(conversion.folder, ignored);
            }
        }
    }
};

// Withdraws a conversion's enrolment as it ends.
class Enrolment
{
public:
    Enrolment() = default;
    Enrolment(const Enrolment&) = delete;
    Enrolment& operator=(const Enrolment&) = delete;
    ~Enrolment()
    {
        if (!m_entry)
            return;
        Conversions& conversions = Conversions::shared();
        const std::lock_guard guard(conversions.lock);
        conversions.running.erase(*m_entry);
    }

    // Starts `process` enrolled; false when the process is ending and no
    // conversion may start.
    bool start(QProcess& process, const QString& program, const QStringList& arguments, const QString& folder)
    {
        Conversions& conversions = Conversions::shared();
        const std::lock_guard guard(conversions.lock);
        if (conversions.refused)
            return false;
        process.start(program, arguments);
        if (process.processId() > 0) {
            conversions.running.emplace_front();
            Running& running = conversions.running.front();
            running.group = pid_t(process.processId());
            running.folder = folder.toStdString();
            m_entry = conversions.running.begin();
        }
        return true;
    }
    bool stopped() const { return m_entry && (*m_entry)->stopped.load(); }

private:
    std::optional<std::list<Running>::iterator> m_entry;
};

// The name of the temporary copy: the document's own, when it is a plain
// file name.
QString temporaryName(const QString& fileName)
{
    const QString name = fileName.section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QChar(0)))
        return QStringLiteral("document.doc");
    return name;
}

// The profile's settings: pictures linked from a document that is not in a
// trusted location (none is) stay unloaded, whether they point at the
// network or at a file.
constexpr char profileSettings[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
    "<prop oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
    "</oor:items>\n";

bool writeFile(const QString& path, const char* text)
{
    QFile file(path);
    const QByteArray bytes(text);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

WordDocumentConverter::WordDocumentConverter(QString program, std::chrono::milliseconds timeLimit)
    : m_program(std::move(program)), m_timeLimit(timeLimit)
{
}

QString WordDocumentConverter::executable() const
{
    if (m_program.isEmpty())
        return QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (m_program.contains(QLatin1Char('/')))
        return QFileInfo(m_program).isExecutable() ? m_program : QString();
    return QStandardPaths::findExecutable(m_program);
}

bool WordDocumentConverter::isAvailable() const
{
    return !executable().isEmpty();
}

bool WordDocumentConverter::hasWordSignature(const QByteArray& data)
{
    return !filtersFor(data).empty();
}

void WordDocumentConverter::stopAll()
{
    Conversions::shared().stopAll(false);
}

void WordDocumentConverter::endAll()
{
    Conversions& conversions = Conversions::shared();
    {
        const std::lock_guard guard(conversions.lock);
        conversions.refused = true;
    }
    conversions.stopAll(true);
}

QByteArray WordDocumentConverter::docToDocx(const QByteArray& doc, const QString& fileName) const
{
    // The converter "converts" random bytes, text and empty files too, so
    // only a file with a Word signature goes in.
    const std::vector<QString> filters = filtersFor(doc);
    if (filters.empty())
        throw WordDocumentError(WordDocumentError::Case::notWordDocument,
                                "The file is not a Word 97-2004 document");
    // The converter cannot ask for the password: it would report a damaged
    // file, or hang on its question.
    if (CompoundFile::isPasswordProtected(doc))
        throw WordDocumentError(WordDocumentError::Case::passwordProtected,
                                "The Word 97-2004 document is password-protected");
    const QString name = temporaryName(fileName);
    for (std::size_t i = 0;; ++i) {
        try {
            return convert(doc, name, QStringLiteral("docx:MS Word 2007 XML"), filters[i]);
        } catch (const WordDocumentError& error) {
            // Only a refused file is worth another filter.
            if (error.errorCase() != WordDocumentError::Case::conversionFailed || i + 1 == filters.size())
                throw;
        }
    }
}

QByteArray WordDocumentConverter::rtfToDoc(const QByteArray& rtf) const
{
    return convert(rtf, QStringLiteral("document.rtf"), QStringLiteral("doc:MS Word 97"), QString());
}

QByteArray WordDocumentConverter::docxToDoc(const QByteArray& docx) const
{
    return convert(docx, QStringLiteral("document.docx"), QStringLiteral("doc:MS Word 97"), QString());
}

QByteArray WordDocumentConverter::convert(const QByteArray& input, const QString& inputName,
                                          const QString& target, const QString& inputFilter) const
{
    const QString program = executable();
    if (program.isEmpty())
        throw WordDocumentError(WordDocumentError::Case::converterMissing,
                                "Word 97-2004 documents need LibreOffice, which is not installed "
                                "(the \"soffice\" program was not found)");

    ConversionFolder folder;
    if (!folder.isValid())
        throw WordDocumentError(WordDocumentError::Case::conversionFailed,
                                "Could not create a temporary folder for the conversion: " +
                                    folder.errorString().toStdString());

    // The input has a folder of its own: its name is the document's.
    const QString inputPath = folder.filePath(QStringLiteral("in/") + inputName);
    QDir().mkpath(folder.filePath(QStringLiteral("in")));
    const QString outputFolder = folder.filePath(QStringLiteral("out"));
    const QString profile = folder.filePath(QStringLiteral("profile"));
    QDir().mkpath(outputFolder);
    {
        QFile file(inputPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            throw WordDocumentError(WordDocumentError::Case::conversionFailed,
                                    "Could not write the temporary input file: " +
                                        file.errorString().toStdString());
    }
    // A fresh profile per call, made before the suite starts so its first
    // run already reads these settings.
    QDir().mkpath(profile + QStringLiteral("/user"));
    if (!writeFile(profile + QStringLiteral("/user/registrymodifications.xcu"), profileSettings))
        throw WordDocumentError(WordDocumentError::Case::conversionFailed,
                                "Could not write the converter's settings");

    // Absolute paths only: a name starting with "-" would read as an option.
    QStringList arguments = {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                             QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(profile).toString()};
    if (!inputFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + inputFilter;
    arguments << QStringLiteral("--convert-to") << target << QStringLiteral("--outdir") << outputFolder
              << inputPath;

    // Declared before the process: withdrawn only once its group is killed.
    Enrolment enrolment;
    ProcessGroup process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(folder.path());
    // The suite's own temporary files go in the folder too, and with it:
    // a suite that was killed leaves them behind.
    const QString temporary = folder.temporaryPath();
    QDir().mkpath(temporary);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    process.setProcessEnvironment(environment);
    if (!enrolment.start(process, program, arguments, folder.path()))
        throw stoppedError();
    if (!process.waitForStarted(int(m_timeLimit.count())))
        throw WordDocumentError(WordDocumentError::Case::converterMissing,
                                "LibreOffice could not be started: " + process.errorString().toStdString());
    QElapsedTimer running;
    running.start();
    while (!process.waitForFinished(stopCheckMs) && process.state() != QProcess::NotRunning) {
        if ((m_stopRequested && m_stopRequested()) || enrolment.stopped()) {
            process.killGroup();
            throw stoppedError();
        }
        if (running.hasExpired(m_timeLimit.count())) {
            process.killGroup();
            throw WordDocumentError(WordDocumentError::Case::timedOut,
                                    "The Word 97-2004 conversion did not finish in time");
        }
    }
    // Killed as it finished: whatever it left is not to be trusted.
    if (enrolment.stopped())
        throw stoppedError();
    const QByteArray log = process.readAll();
    // The converter reports success even when it could not load the file:
    // only a non-empty output file counts.
    // The output is named after the input, by the converter's own rule:
    // the folder holds nothing else.
    const QStringList written = QDir(outputFolder).entryList(QDir::Files);
    QFile output(written.isEmpty() ? QString() : QDir(outputFolder).filePath(written.front()));
    QByteArray result;
    if (output.open(QIODevice::ReadOnly))
        result = output.readAll();
    if (result.isEmpty())
        throw WordDocumentError(WordDocumentError::Case::conversionFailed,
                                "The Word 97-2004 conversion failed: " +
                                    QString::fromUtf8(log).trimmed().right(300).toStdString());
    return result;
}

} // namespace tarno
