#pragma once

// The LaTeX typesetter: one long-lived node process running the MathJax
// helper script (mathjax/helper.js beside this file), fed one JSON request
// per line on its standard input and answering SVG. It is started with an
// argument list, never through a shell, on the first formula, and stopped
// when the process ends.
//
// Runaway formulas cost far more than their length suggests, so every
// request has a deadline: when it passes, the helper is killed and started
// again for the next request. Formulas longer than maxLatexBytes are
// refused without asking the helper, and node's heap is capped.
//
// Use it from one thread (the GUI thread): it owns a QProcess.

#include <QByteArray>
#include <QColor>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QProcess;

namespace tarno {

class MathTypesetter
{
public:
    static constexpr qsizetype maxLatexBytes = 4096;
    static constexpr std::chrono::milliseconds defaultRequestTimeout{3000};
    static constexpr std::chrono::milliseconds startupTimeout{15000};

    // Where the helper and its packages are: the node program, the script,
    // and the folder holding node_modules.
    struct Installation
    {
        QString node;
        QString script;
        QString packageRoot;
    };

    // The process-wide instance.
    static MathTypesetter& shared();

    MathTypesetter();
    ~MathTypesetter();
    MathTypesetter(const MathTypesetter&) = delete;
    MathTypesetter& operator=(const MathTypesetter&) = delete;

    // The installation, looked up once: next to the executable
    // (mathjax/helper.js and node_modules), else in the source tree this was
    // built from. Null when node, the script or the MathJax package is
    // missing; a console line then says that formulas stay text.
    static const std::optional<Installation>& installation();
    bool isAvailable() const { return installation().has_value(); }

    // Starts the helper unless it runs; true when it is ready.
    bool start();
    bool isRunning() const;
    // Ends the helper; the next request starts it again.
    void stop();

    // The SVG of one formula, or nothing on a TeX error, a refused or
    // malformed reply, a time-out or a helper failure. `color` is the
    // formula's colour (an invalid colour means black).
    std::optional<QByteArray> renderSvg(const QString& latex, bool display, const QColor& color = {});

    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

private:
    void halt(bool graceful);
    std::optional<QByteArray> readReply(qint64 id, std::chrono::milliseconds timeout);

    std::unique_ptr<QProcess> m_process;
    QByteArray m_pending;
    qint64 m_nextId = 1;
    int m_failedStarts = 0;
    std::chrono::milliseconds m_requestTimeout = defaultRequestTimeout;
};

} // namespace tarno
