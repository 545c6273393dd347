#include "Document/Math/MathTypesetter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace tarno {

namespace {

// A helper that cannot even start twice in a row will not start later.
constexpr int maxFailedStarts = 2;
// node's heap for the helper: enough for any sane formula; a runaway one
// dies in seconds instead of taking the machine's memory.
const QString heapLimit = QStringLiteral("--max-old-space-size=256");

std::optional<MathTypesetter::Installation> findInstallation()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return std::nullopt;
    QStringList roots;
    if (QCoreApplication::instance())
        roots.append(QCoreApplication::applicationDirPath());
    // The source tree it was built from, which holds package.json and
    // node_modules. (Not this file's own name: a compiler cache may make
    // that relative, and it then depends on the working folder.)
    roots.append(QStringLiteral(TARNO_SOURCE_DIR));
    for (const QString& root : roots) {
        const QString script = QFileInfo::exists(root + QStringLiteral("/mathjax/helper.js"))
                                   ? root + QStringLiteral("/mathjax/helper.js")
                                   : root + QStringLiteral("/Apps/Tarno/Document/Math/mathjax/helper.js");
        if (QFileInfo::exists(script) &&
            QFileInfo::exists(root + QStringLiteral("/node_modules/mathjax-full/js/mathjax.js")))
            return MathTypesetter::Installation{node, script, root};
    }
    return std::nullopt;
}

} // namespace

MathTypesetter& MathTypesetter::shared()
{
    static MathTypesetter instance;
    return instance;
}

MathTypesetter::MathTypesetter() = default;

MathTypesetter::~MathTypesetter()
{
    stop();
}

const std::optional<MathTypesetter::Installation>& MathTypesetter::installation()
{
    static const std::optional<Installation> found = [] {
        std::optional<Installation> result = findInstallation();
        if (!result)
            qWarning().noquote() << "[MathRenderer] node or the MathJax package (npm ci) was not found; "
                                    "math rendering is disabled";
        return result;
    }();
    return found;
}

bool MathTypesetter::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

void MathTypesetter::stop()
{
    halt(true);
}

void MathTypesetter::halt(bool graceful)
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->closeWriteChannel();
        if (!graceful || !m_process->waitForFinished(200)) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
    m_process.reset();
    m_pending.clear();
}

bool MathTypesetter::start()
{
    if (isRunning())
        return true;
    const std::optional<Installation>& found = installation();
    if (!found || m_failedStarts >= maxFailedStarts)
        return false;
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(found->node);
    m_process->setArguments({heapLimit, found->script, found->packageRoot});
    m_process->setWorkingDirectory(found->packageRoot);
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(QIODevice::ReadWrite);
    if (m_process->waitForStarted(int(startupTimeout.count())) && readReply(-1, startupTimeout)) {
        m_failedStarts = 0;
        return true;
    }
    ++m_failedStarts;
    stop();
    return false;
}

// Reads lines until the reply to `id` (-1: the helper's ready line) arrives;
// replies to earlier, abandoned requests are skipped.
std::optional<QByteArray> MathTypesetter::readReply(qint64 id, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    while (true) {
        qsizetype newline;
        while ((newline = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(newline);
            m_pending.remove(0, newline + 1);
            const QJsonObject reply = QJsonDocument::fromJson(line).object();
            if (id < 0) {
                if (reply.value(QStringLiteral("ready")).toBool())
                    return QByteArray();
                continue;
            }
            if (reply.value(QStringLiteral("id")).toInteger(-1) != id)
                continue;
            const QJsonValue svg = reply.value(QStringLiteral("svg"));
            if (!svg.isString())
                return std::nullopt;
            return svg.toString().toUtf8();
        }
        if (!isRunning() || deadline.hasExpired() ||
            !m_process->waitForReadyRead(int(deadline.remainingTime())))
            break;
        m_pending += m_process->readAllStandardOutput();
    }
    // A helper that misses its deadline may be stuck in a runaway formula:
    // kill it; the next request starts a fresh one.
    halt(false);
    return std::nullopt;
}

std::optional<QByteArray> MathTypesetter::renderSvg(const QString& latex, bool display, const QColor& color)
{
    if (latex.trimmed().isEmpty() || latex.toUtf8().size() > maxLatexBytes)
        return std::nullopt;
    if (!start())
        return std::nullopt;
    const qint64 id = m_nextId++;
    QJsonObject request;
    request.insert(QStringLiteral("id"), id);
    request.insert(QStringLiteral("latex"), latex);
    request.insert(QStringLiteral("display"), display);
    request.insert(QStringLiteral("color"),
                   (color.isValid() ? color : QColor(Qt::black)).name(QColor::HexRgb));
    // Compact JSON escapes line feeds, so one request is one line.
    m_process->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    std::optional<QByteArray> svg = readReply(id, m_requestTimeout);
    if (!svg || !svg->startsWith("<svg"))
        return std::nullopt;
    return svg;
}

} // namespace tarno
