#include "Shell/DefaultApplication.h"

#include "Document/DocumentFileIO.h"
#include "Platform/ContentType.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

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

// Desktop entry Exec quoting: a quoted argument escapes ", `, $ and \ with
// a backslash, and a literal % is written twice.
QString quotedExecArgument(const QString& argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool desktopEntryInstalled(const QString& id)
{
    return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id).isEmpty();
}

} // namespace

QString DefaultApplication::desktopId()
{
    return QStringLiteral(TARNO_DESKTOP_ID);
}

QStringList DefaultApplication::launchTypes()
{
    return {docxType, QStringLiteral("application/msword"), QStringLiteral("application/rtf"),
            QStringLiteral("application/vnd.oasis.opendocument.text"), QStringLiteral("text/plain")};
}

QStringList DefaultApplication::settingsTypes()
{
    QStringList types = launchTypes();
    types.insert(types.size() - 1, QStringLiteral("text/markdown"));
    return types;
}

QString DefaultApplication::failureMessage()
{
    return QStringLiteral("Tarno could not be made the default application.");
}

DefaultApplication::DefaultApplication(QObject* parent) : QObject(parent) {}

QByteArray DefaultApplication::desktopEntry(const QString& executable)
{
    QStringList mimeTypes;
    for (const ContentType& type : ContentType::readableContentTypes()) {
        if (!type.mimeType().isEmpty() && !mimeTypes.contains(type.mimeType()))
            mimeTypes.push_back(type.mimeType());
    }
    // The registry knows RTF by its canonical name.
    if (!mimeTypes.contains(QStringLiteral("application/rtf")))
        mimeTypes.push_back(QStringLiteral("application/rtf"));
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
        .arg(quotedExecArgument(program), mimeTypes.join(QLatin1Char(';')))
        .toUtf8();
}

void DefaultApplication::ensureDesktopEntry()
{
    if (desktopEntryInstalled(desktopId()))
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QByteArray entry = desktopEntry(QCoreApplication::applicationFilePath());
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
        [answered](bool succeeded, const QByteArray& output) {
            if (answered)
                answered(succeeded && QString::fromUtf8(output).trimmed() == desktopId());
        });
}

void DefaultApplication::makeDefault(const QStringList& mimeTypes, std::function<void(bool succeeded)> done)
{
    ensureDesktopEntry();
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
