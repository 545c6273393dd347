#include "Shell/DefaultApplication.h"

#include "Document/DocumentFileIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

#ifndef TARNO_DESKTOP_ID
#define TARNO_DESKTOP_ID "tarno.desktop"
#endif

namespace tarno {

namespace {

// xdg-mime is a shell script that answers in milliseconds; one that takes
// longer than this is stuck (a hung desktop service) and counts as failed.
constexpr int programTimeoutMilliseconds = 10'000;

const QString docxType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");

// The document types Tarno makes itself the default for, in the order they
// are registered, with the extension a user knows each by. The launch
// question claims all but Markdown, which it leaves with whatever opens it;
// the settings window claims them all.
struct DocumentType
{
    const char* mimeType;
    const char* extension;
    bool claimedAtLaunch;
};
constexpr DocumentType documentTypes[] = {
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", ".docx", true},
    {"application/msword", ".doc", true},
    {"application/rtf", ".rtf", true},
    {"application/vnd.oasis.opendocument.text", ".odt", true},
    {"text/markdown", ".md", false},
    {"text/plain", ".txt", true},
};

// The program of a desktop entry's Exec line. xdg-mime, in the generic mode
// it uses on desktops it does not know, takes the line's first word as the
// program, quotes included, and passes over an entry whose program it
// cannot find: a path without reserved characters is therefore written
// bare. Any other path is quoted as the desktop entry format asks (", `, $
// and \ escaped with a backslash, a literal % written twice).
QString execProgram(const QString& program)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`%");
    const bool plain = !program.isEmpty() && std::none_of(program.begin(), program.end(),
                                                          [](QChar c) { return reserved.contains(c); });
    if (plain)
        return program;
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Whether the entry at `path` starts `executable`: then a run from the build
// tree wrote it, and it may be written again in the current form.
bool startsExecutable(const QString& path, const QString& executable)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("Exec="))
            continue;
        QString program = QString::fromUtf8(line.mid(5));
        if (program.startsWith(QLatin1Char('"')))
            program = program.mid(1).section(QLatin1Char('"'), 0, 0);
        else
            program = program.section(QLatin1Char(' '), 0, 0);
        return program == executable;
    }
    return false;
}

} // namespace

QString DefaultApplication::desktopId()
{
    return QStringLiteral(TARNO_DESKTOP_ID);
}

QStringList DefaultApplication::launchTypes()
{
    QStringList types;
    for (const DocumentType& type : documentTypes) {
        if (type.claimedAtLaunch)
            types.push_back(QLatin1String(type.mimeType));
    }
    return types;
}

QStringList DefaultApplication::settingsTypes()
{
    QStringList types;
    for (const DocumentType& type : documentTypes)
        types.push_back(QLatin1String(type.mimeType));
    return types;
}

QString DefaultApplication::defaultType()
{
    return docxType;
}

QString DefaultApplication::failureMessage()
{
    return QStringLiteral("Tarno could not be made the default application.");
}

DefaultApplication::DefaultApplication(QObject* parent) : QObject(parent) {}

QByteArray DefaultApplication::desktopEntry(const QString& executable, const QStringList& mimeTypes)
{
    // A line break in the path would end the Exec line and start another key.
    QString program = executable;
    program.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tarno\n"
                          "Comment=Write and edit documents\n"
                          "Exec=%1 %F\n"
                          "Icon=tarno\n"
                          "Terminal=false\n"
                          "Categories=Office;WordProcessor;\n"
                          "MimeType=%2;\n")
        .arg(execProgram(program), mimeTypes.join(QLatin1Char(';')))
        .toUtf8();
}

void DefaultApplication::ensureDesktopEntry(const QStringList& mimeTypes)
{
    const QString executable = QCoreApplication::applicationFilePath();
    const QString found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId());
    if (!found.isEmpty() && !startsExecutable(found, executable))
        return; // installed: the installed entry is the one to register
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QByteArray entry = desktopEntry(executable, mimeTypes);
    try {
        writeFileAtomically(QDir(folder).filePath(desktopId()), Bytes(entry.begin(), entry.end()));
    } catch (const std::exception&) {
        // Registering goes on; the check afterwards tells whether it took.
    }
}

void DefaultApplication::run(const QStringList& arguments,
                             std::function<void(bool succeeded, const QByteArray& output)> done)
{
    auto* process = new QProcess(this);
    process->setProgram(m_program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    auto* timeout = new QTimer(process);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, process, [process] { process->kill(); });
    auto finish = std::make_shared<std::function<void(bool, const QByteArray&)>>(std::move(done));
    connect(process, &QProcess::finished, this, [process, finish](int code, QProcess::ExitStatus status) {
        const bool succeeded = status == QProcess::NormalExit && code == 0;
        const QByteArray output = process->readAllStandardOutput();
        process->deleteLater();
        if (*finish)
            std::exchange(*finish, {})(succeeded, output);
    });
    connect(process, &QProcess::errorOccurred, this, [process, finish](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash or a kill also ends in finished()
        process->deleteLater();
        if (*finish)
            std::exchange(*finish, {})(false, {});
    });
    timeout->start(programTimeoutMilliseconds);
    process->start();
}

void DefaultApplication::checkIsDefault(std::function<void(bool isDefault)> answered)
{
    run({QStringLiteral("query"), QStringLiteral("default"), docxType},
        [this, answered](bool succeeded, const QByteArray& output) {
            const bool isDefault = succeeded && QString::fromUtf8(output).trimmed() == desktopId();
            if (isDefault)
                emit foundDefault();
            if (answered)
                answered(isDefault);
        });
}

void DefaultApplication::checkDefaultTypes(const QStringList& mimeTypes,
                                           std::function<void(QStringList ours)> answered)
{
    checkTypesFrom(mimeTypes, 0, {}, std::move(answered));
}

void DefaultApplication::checkTypesFrom(const QStringList& mimeTypes, qsizetype index, QStringList ours,
                                        std::function<void(QStringList ours)> answered)
{
    if (index == mimeTypes.size()) {
        if (answered)
            answered(ours);
        return;
    }
    // The answers come from this object's processes: none comes once it is gone.
    run({QStringLiteral("query"), QStringLiteral("default"), mimeTypes[index]},
        [this, mimeTypes, index, ours, answered](bool succeeded, const QByteArray& output) mutable {
            if (succeeded && QString::fromUtf8(output).trimmed() == desktopId()) {
                ours.push_back(mimeTypes[index]);
                if (mimeTypes[index] == docxType)
                    emit foundDefault();
            }
            checkTypesFrom(mimeTypes, index + 1, std::move(ours), std::move(answered));
        });
}

QString DefaultApplication::extensionOf(const QString& mimeType)
{
    for (const DocumentType& type : documentTypes) {
        if (mimeType == QLatin1String(type.mimeType))
            return QString::fromLatin1(type.extension);
    }
    return mimeType;
}

void DefaultApplication::makeDefault(const QStringList& mimeTypes, std::function<void(bool succeeded)> done)
{
    ensureDesktopEntry(mimeTypes);
    QStringList arguments{QStringLiteral("default"), desktopId()};
    arguments += mimeTypes;
    const QPointer<DefaultApplication> self(this);
    run(arguments, [self, done](bool succeeded, const QByteArray&) {
        if (!succeeded || !self) {
            if (done)
                done(false);
            return;
        }
        self->checkIsDefault(done);
    });
}

} // namespace tarno
