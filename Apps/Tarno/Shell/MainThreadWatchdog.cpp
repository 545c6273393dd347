/*
 * Runs a thread that posts a small work item to the main thread, waits for it to run and treats a
 * late answer as a hang. A hang is described in a text report, built before the alert opens, and
 * the alert's answer decides whether the watch goes on, the report is mailed or the process ends.
 * start() fills the alert hook, records clipboard formats from the main thread and launches the
 * thread last. The posted item and the watch loop share a Ping; m_ping lets the alert see that the
 * main thread has come back.
 */
#include "Shell/MainThreadWatchdog.h"

#include "Platform/ActivityLabel.h"
#include "Platform/ClipboardTypes.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMimeData>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <memory>

#include <pthread.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

// Both child programs are started with this environment, so they find the same display and session
// as the application.
extern char** environ;

#ifndef TARNO_WATCHDOG_THREAD_NAME
// Linux takes at most 15 characters for a thread name; a longer one is refused and the thread
// keeps its old name.
#define TARNO_WATCHDOG_THREAD_NAME "tarno-watchdog"
#endif
#ifndef TARNO_SUPPORT_EMAIL
#define TARNO_SUPPORT_EMAIL "support@tarno.example.com"
#endif

namespace tarno {

namespace {

void postToMainThread(std::function<void()> work)
{
    // Without an application object there is no event loop to queue on, so the work runs at once
    // on the calling thread and a ping counts as answered.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    else
        work();
}

QString configured(const char* value)
{
    // A version macro that is defined but blank reads as "unknown", the same as one that is not
    // defined.
    const QString text = QString::fromUtf8(value).trimmed();
    return text.isEmpty() ? QStringLiteral("unknown") : text;
}

QString versionLine()
{
#ifdef TARNO_VERSION_SHORT
    const QString version = configured(TARNO_VERSION_SHORT);
#else
    const QString version = QStringLiteral("unknown");
#endif
#ifdef TARNO_VERSION_BUILD
    const QString build = configured(TARNO_VERSION_BUILD);
#else
    const QString build = QStringLiteral("unknown");
#endif
    // Both values go in with one arg() call, so a "%2" inside the version text is not taken for a
    // placeholder.
    return QStringLiteral("App version: %1 (%2)").arg(version, build);
}

QString operatingSystem()
{
    QString name;
    QFile release(QStringLiteral("/etc/os-release"));
    if (release.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray& raw : release.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (!line.startsWith(QLatin1String("PRETTY_NAME=")))
                continue;
            // The prefix is 12 characters long: PRETTY_NAME="Foo 1" leaves "Foo 1" with its
            // quotes, which are then stripped if they match. The size check keeps a lone quote
            // from counting as both opening and closing one.
            name = line.mid(12);
            if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'\'') &&
                name.back() == name.front())
                name = name.mid(1, name.size() - 2);
        }
    }
    if (name.isEmpty())
        name = QStringLiteral("Linux");
    utsname system{};
    const QString kernel =
        uname(&system) == 0 ? QString::fromUtf8(system.release) : QStringLiteral("unknown");
    return name + QStringLiteral(" (Linux ") + kernel + u')';
}

unsigned long long physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 when it can't tell; multiplying that as unsigned would yield a huge figure,
    // so 0 is reported instead.
    return pages > 0 && pageSize > 0
               ? static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize)
               : 0;
}

unsigned long long residentMemory()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the resident size in pages: 25600 pages of 4096 bytes make
    // 104857600 bytes, shown as 100 MB in the report.
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    bool ok = false;
    const unsigned long long pages = fields.size() >= 2 ? fields[1].toULongLong(&ok) : 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    return ok && pageSize > 0 ? pages * static_cast<unsigned long long>(pageSize) : 0;
}

long long uptimeSeconds()
{
    // Time since the system booted, not since the application started; this clock also counts time
    // spent suspended.
    timespec now{};
    return clock_gettime(CLOCK_BOOTTIME, &now) == 0 ? static_cast<long long>(now.tv_sec) : 0;
}

QString utcTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // gmtime_r fills a local struct; gmtime would share a static buffer with the other threads.
    gmtime_r(&now, &parts);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return QString::fromLatin1(text);
}

} // namespace

// One ping of the main thread. Shared with the queued work item, which may
// run long after the watchdog stopped waiting for it.
struct MainThreadWatchdog::Ping
{
    // Guards answered. Each round makes a Ping of its own, so a late answer to an abandoned ping
    // can't pass for an answer to the current one.
    std::mutex mutex;
    std::condition_variable signal;
    bool answered = false;
};

MainThreadWatchdog& MainThreadWatchdog::shared()
{
    // Never destroyed: the thread runs until the process ends.
    static auto* watchdog = new MainThreadWatchdog;
    return *watchdog;
}

MainThreadWatchdog::MainThreadWatchdog() : MainThreadWatchdog(Hooks{}, Intervals{}) {}

MainThreadWatchdog::MainThreadWatchdog(Hooks hooks, Intervals intervals)
    : m_hooks(std::move(hooks)), m_intervals(intervals)
{
    // The alert hook stays empty here if none was given; start() fills it, since finding the
    // program's path needs the application object.
    if (!m_hooks.post)
        m_hooks.post = postToMainThread;
    if (!m_hooks.openMail)
        m_hooks.openMail = handToMailHandler;
    if (!m_hooks.exitProcess)
        m_hooks.exitProcess = [](int status) { _exit(status); };
}

MainThreadWatchdog::~MainThreadWatchdog()
{
    {
        // Set under the mutex, so that the change can't fall between pause() checking the flag and
        // going to sleep, which would lose the wake-up.
        const std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void MainThreadWatchdog::start()
{
    if (m_running.exchange(true))
        return;
    if (!m_hooks.alert) {
        // Found now, on the main thread, while Qt may still be asked.
        const QString program = alertProgramPath();
        // The lambda runs on the watchdog thread, which alone replaces m_ping; while the alert is
        // up, pingAnswered() therefore still asks about the ping that went unanswered.
        m_hooks.alert = [this, program] {
            return runAlertProgram(program, [this] { return pingAnswered(); });
        };
    }
    // A plain QCoreApplication has no clipboard, hence the cast before asking for it.
    if (auto* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                              ? QGuiApplication::clipboard()
                              : nullptr) {
        // On X11 the types of another program's data are asked of that
        // program, which could block the main thread on it: only the
        // application's own data is read there.
        const bool asksOwner = QGuiApplication::platformName() == QLatin1String("xcb");
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [clipboard, asksOwner] {
            if (asksOwner && !clipboard->ownsClipboard())
                return;
            if (const QMimeData* data = clipboard->mimeData())
                ClipboardTypes::record(data->formats());
        });
    }
    // The hooks are complete before the thread exists; it reads them without a lock, so they must
    // not change from here on.
    m_thread = std::thread([this] { watchLoop(); });
    pthread_setname_np(m_thread.native_handle(), TARNO_WATCHDOG_THREAD_NAME);
}

bool MainThreadWatchdog::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_stopMutex);
    // The flag is tested before sleeping too, so a stop requested earlier returns false at once.
    return !m_stopSignal.wait_for(lock, duration, [this] { return m_stopping; });
}

void MainThreadWatchdog::watchLoop()
{
    while (m_running.load()) {
        if (!pause(m_intervals.ping))
            return;
        // Held by the queued item as well as by this loop, so the item can still answer safely
        // after the loop has moved on to a new ping.
        auto ping = std::make_shared<Ping>();
        {
            const std::lock_guard lock(m_pingMutex);
            m_ping = ping;
        }
        m_hooks.post([ping] {
            {
                const std::lock_guard lock(ping->mutex);
                ping->answered = true;
            }
            ping->signal.notify_all();
        });
        bool answered = false;
        {
            std::unique_lock lock(ping->mutex);
            // The steady clock: a clock change or a suspend is no hang.
            answered = ping->signal.wait_for(lock, m_intervals.hangThreshold, [&] { return ping->answered; });
        }
        if (answered)
            continue;
        {
            // A destructor running on the main thread blocks it in join(), so the last ping
            // expires with nothing hung; no alert may come from that.
            const std::lock_guard lock(m_stopMutex);
            if (m_stopping)
                return;
        }
        // Built before the alert, so that the report shows the state at the hang and not after the
        // user has taken time to answer.
        const QString report = buildDiagnostic();
        switch (m_hooks.alert()) {
        case AlertAnswer::SendReport:
            m_hooks.openMail(diagnosticMailUrl(report));
            // Leaves the mail handler a moment to start before this process ends.
            std::this_thread::sleep_for(m_intervals.quitDelay);
            m_hooks.exitProcess(1);
            return;
        case AlertAnswer::ForceQuit:
            m_hooks.exitProcess(1);
            return;
        case AlertAnswer::Wait:
        case AlertAnswer::Dismissed:
        case AlertAnswer::NotShown:
            // The watch goes on with a new ping. If the main thread is still stuck, the alert
            // returns after the ping interval plus the threshold, 2 + 5 = 7 seconds by default.
            break;
        }
    }
}

QString MainThreadWatchdog::alertProgramPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tarno-hang-alert");
}

bool MainThreadWatchdog::pingAnswered() const
{
    std::shared_ptr<Ping> ping;
    {
        // The pointer is copied and this lock released before the ping's own is taken, so the two
        // are not held together.
        const std::lock_guard lock(m_pingMutex);
        ping = m_ping;
    }
    if (!ping)
        return true;
    const std::lock_guard lock(ping->mutex);
    return ping->answered;
}

MainThreadWatchdog::AlertAnswer MainThreadWatchdog::runAlertProgram(const QString& program,
                                                                    const std::function<bool()>& recovered)
{
    const QByteArray path = QFile::encodeName(program);
    QByteArray parent = QByteArray::number(qint64(getpid()));
    char parentOption[] = "--parent";
    char* argv[] = {const_cast<char*>(path.constData()), parentOption, parent.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, path.constData(), nullptr, nullptr, argv, environ) != 0)
        return AlertAnswer::NotShown;
    int status = 0;
    pid_t waited = 0;
    if (recovered) {
        // Polled: the alert goes as soon as the main thread is back.
        constexpr auto poll = std::chrono::milliseconds(100);
        for (;;) {
            waited = waitpid(child, &status, WNOHANG);
            if (waited < 0 && errno == EINTR)
                continue;
            // Zero means the alert is still running; its process id means it ended, and -1 that
            // waiting failed.
            if (waited != 0)
                break;
            if (recovered()) {
                kill(child, SIGTERM);
                // Waits for the terminated alert to end, so that it doesn't stay behind as a
                // zombie.
                do
                    waited = waitpid(child, &status, 0);
                while (waited < 0 && errno == EINTR);
                return AlertAnswer::Dismissed;
            }
            std::this_thread::sleep_for(poll);
        }
    } else {
        do
            waited = waitpid(child, &status, 0);
        while (waited < 0 && errno == EINTR);
    }
    // An alert killed by a signal has no exit code to read, so it gives no answer.
    if (waited != child || !WIFEXITED(status))
        return AlertAnswer::NotShown;
    switch (WEXITSTATUS(status)) {
    case 0:
        return AlertAnswer::Wait;
    case 1:
        return AlertAnswer::SendReport;
    case 2:
        return AlertAnswer::ForceQuit;
    case 3:
        return AlertAnswer::Dismissed;
    default:
        return AlertAnswer::NotShown;
    }
}

void MainThreadWatchdog::handToMailHandler(const QString& url)
{
    const QByteArray text = url.toUtf8();
    char program[] = "xdg-open";
    // The URL is passed as one argument with no shell between, so its "&" and "%" reach xdg-open
    // unchanged.
    char* argv[] = {program, const_cast<char*>(text.constData()), nullptr};
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return;
    // A session of its own, so that the mail program outlives this process.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    posix_spawnp(&child, program, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
}

QString buildDiagnostic()
{
    // No value means nothing was recorded and prints "none" with 0 items; an empty list prints no
    // types, also with 0 items. Two formats of one copy still count as 1 item.
    const std::optional<QStringList> clipboard = ClipboardTypes::current();
    const QStringList lines = {
        QStringLiteral("Tarno Hang Report"),
        QStringLiteral("-----------------"),
        versionLine(),
        QStringLiteral("OS: ") + operatingSystem(),
        QStringLiteral("System RAM: %1 GB").arg(physicalMemory() >> 30),
        QStringLiteral("App memory: %1 MB").arg(residentMemory() >> 20),
        QStringLiteral("Uptime: %1s").arg(uptimeSeconds()),
        QStringLiteral("Activity at hang: ") + ActivityLabel::current(),
        QStringLiteral("Pasteboard types: ") +
            (clipboard ? clipboard->join(QStringLiteral(", ")) : QStringLiteral("none")),
        // One offer is one item; a count beyond it is not known here.
        QStringLiteral("Pasteboard items: %1").arg(clipboard && !clipboard->isEmpty() ? 1 : 0),
        QStringLiteral("Timestamp: ") + utcTimestamp(),
    };
    return lines.join(u'\n');
}

QString encodeMailComponent(const QString& text)
{
    QString normalized = text;
    // CRLF is folded first; replacing the lone CR first would turn one line break into two.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    static constexpr char hex[] = "0123456789ABCDEF";
    QString encoded;
    for (const char byte : normalized.toUtf8()) {
        // char may be signed, and a byte such as 0xC3 would then give a negative index into hex.
        // As unsigned, 0xC3 splits into 12 and 3 and becomes "%C3".
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            encoded += QLatin1Char(static_cast<char>(c));
        } else if (c == '\n') {
            encoded += QStringLiteral("%0D%0A");
        } else {
            encoded += u'%';
            encoded += QLatin1Char(hex[c >> 4]);
            encoded += QLatin1Char(hex[c & 0xF]);
        }
    }
    return encoded;
}

QString diagnosticMailUrl(const QString& report)
{
    // The address goes in as it is; only subject and body are encoded, so the "?", "&" and "="
    // written here remain the separators. The subject becomes "Tarno%20Hang%20Report".
    return QStringLiteral("mailto:") + QString::fromUtf8(TARNO_SUPPORT_EMAIL) + QStringLiteral("?subject=") +
           encodeMailComponent(QStringLiteral("Tarno Hang Report")) + QStringLiteral("&body=") +
           encodeMailComponent(report);
}

} // namespace tarno
