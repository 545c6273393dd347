#pragma once

// The built `tarno` started as a user starts it, with one file, in a home,
// runtime, configuration, data and cache folder of its own, so that no
// running Tarno takes the file over and nothing of the user's is read. The
// application is the one built next to the benchmark, or the one
// TARNO_BINARY names.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

namespace {

QString tarnoBinary()
{
    const QString chosen = qEnvironmentVariable("TARNO_BINARY");
    if (!chosen.isEmpty())
        return chosen;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Apps/Tarno/tarno"));
}

// A value of a running process's /proc/<pid>/status ("VmHWM"), in
// megabytes; -1 when it cannot be read.
double statusMegabytes(qint64 pid, const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

// The processor time a running process has used so far, in clock ticks.
std::optional<long long> processorTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold spaces; the fields after it do not.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime, the 14th and 15th fields of the whole line.
    if (fields.size() < 13)
        return std::nullopt;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

class LaunchedTarno
{
public:
    // `environment` is added to what the application is given.
    LaunchedTarno(const QString& folder, const QString& file, const QProcessEnvironment& extra = {})
    {
        const auto path = [&folder](const char* name) { return QDir(folder).filePath(QLatin1String(name)); };
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path("home"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        environment.insert(QStringLiteral("TARNO_REPORT_FIRST_PAGE"), QStringLiteral("1"));
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(extra);
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(path("home"));
        m_process.setReadChannel(QProcess::StandardError);
        // A group of its own, so that whatever the application starts (the
        // hang alert of a held main thread) goes with it.
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_clock.start();
        m_process.start(tarnoBinary(), {file});
    }

    ~LaunchedTarno()
    {
        if (m_process.processId() > 0)
            ::kill(-pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }

    LaunchedTarno(const LaunchedTarno&) = delete;
    LaunchedTarno& operator=(const LaunchedTarno&) = delete;

    // Seconds from the start until the application says its first page is
    // painted; -1 when it never does within `timeoutMs`.
    double waitForFirstPage(int timeoutMs) { return waitForSaying("tarno: first page painted", timeoutMs); }

    // Seconds from the start until the application has said `line` on its
    // standard error; -1 when it does not within `timeoutMs` of the start.
    double waitForSaying(const QByteArray& line, int timeoutMs)
    {
        while (!m_said.contains(line) && m_clock.elapsed() < timeoutMs &&
               m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(20);
            m_said += m_process.readAllStandardError();
        }
        return m_said.contains(line) ? double(m_clock.nsecsElapsed()) / 1e9 : -1;
    }

    qint64 processId() const { return m_process.processId(); }
    // Whether the application ended within `timeoutMs` from now.
    bool waitForEnd(int timeoutMs) { return m_process.waitForFinished(timeoutMs); }

    // Waits until the application has used next to no processor time for
    // `quietMs` (the layout that goes on after the first page is done), at
    // most until `timeoutMs` after the start. False when it never settled.
    bool waitUntilIdle(int quietMs, int timeoutMs)
    {
        // Timers and the caret blink take a few milliseconds a second.
        constexpr double busyShare = 0.05;
        const double ticksPerMs = double(::sysconf(_SC_CLK_TCK)) / 1000;
        std::optional<long long> quietSince = processorTicks(m_process.processId());
        QElapsedTimer quiet;
        quiet.start();
        while (m_clock.elapsed() < timeoutMs && quietSince) {
            QThread::msleep(100);
            const std::optional<long long> now = processorTicks(m_process.processId());
            if (!now)
                return false;
            if (double(*now - *quietSince) > busyShare * double(quiet.elapsed()) * ticksPerMs + 1) {
                quietSince = now;
                quiet.restart();
            } else if (quiet.elapsed() >= quietMs) {
                return true;
            }
        }
        return false;
    }

    // The most resident memory the process has held so far, in megabytes.
    double peakMegabytes() const { return statusMegabytes(m_process.processId(), "VmHWM"); }

private:
    QElapsedTimer m_clock;
    QProcess m_process;
    QByteArray m_said;
};

// A folder for one launch, with the file the application is given.
class LaunchHome
{
public:
    LaunchHome(const QString& fileName, const QByteArray& content)
    {
        for (const char* folder : {"home", "runtime", "config", "data", "cache"})
            QDir(m_dir.path()).mkdir(QLatin1String(folder));
        QFile::setPermissions(QDir(m_dir.path()).filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_file = QDir(m_dir.path()).filePath(QLatin1String("home/") + fileName);
        QFile file(m_file);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    QString folder() const { return m_dir.path(); }
    QString file() const { return m_file; }

private:
    QTemporaryDir m_dir;
    QString m_file;
};

} // namespace
