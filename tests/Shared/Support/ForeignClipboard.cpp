/*
 * Runs a helper process that owns the X clipboard, so that a test can read data coming from
 * another program. The constructor writes any text to a temporary file, starts the helper, waits
 * for its "ready" line, then polls this process's clipboard until the offered type shows up. The
 * helper lives while its standard input stays open, so quit() and the destructor both end it by
 * closing that channel.
 */
#include "ForeignClipboard.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

namespace tarno::test {

namespace {

bool clipboardHoldsSomething()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && !data->formats().isEmpty();
}

// The type each holding is offered under.
QString offeredType(ForeignClipboard::Holding holding)
{
    switch (holding) {
    case ForeignClipboard::Holding::text:
        return QStringLiteral("text/plain");
    case ForeignClipboard::Holding::picture:
        return QStringLiteral("image/png");
    case ForeignClipboard::Holding::fragment:
        return QStringLiteral("application/x-tarno-fragment");
    }
    return {};
}

} // namespace

ForeignClipboard::ForeignClipboard(Holding holding, const QString& text)
{
    QStringList arguments;
    switch (holding) {
    case Holding::text: {
        const QString path = m_folder.filePath(QStringLiteral("text"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            return;
        arguments = {QStringLiteral("text"), path};
        break;
    }
    case Holding::picture:
        arguments = {QStringLiteral("picture")};
        break;
    case Holding::fragment:
        arguments = {QStringLiteral("fragment")};
        break;
    }
    m_owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_owner.start(QStringLiteral(TARNO_CLIPBOARD_OWNER), arguments);
    // readLine() keeps the newline, hence startsWith(). Returning here leaves m_ready false.
    if (!m_owner.waitForStarted() || !m_owner.waitForReadyRead(30'000) ||
        !m_owner.readLine().startsWith("ready"))
        return;
    // Until then this process may still answer from what it knew before;
    // and Qt's first read of a large text from another program can come
    // back empty.
    m_ready = QTest::qWaitFor(
        [&] {
            // Sizes are compared in UTF-16 units, so an empty or partial text keeps the poll going
            // until it matches or ten seconds pass.
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasFormat(offeredType(holding)) &&
                   (holding != Holding::text || data->text().size() == text.size());
        },
        10'000);
}

ForeignClipboard::~ForeignClipboard()
{
    if (m_owner.state() != QProcess::NotRunning) {
        m_owner.closeWriteChannel();
        if (!m_owner.waitForFinished(10'000))
            m_owner.kill();
        // Reaps the process after kill(); if it has already finished, this returns at once.
        m_owner.waitForFinished();
    }
}

bool ForeignClipboard::quit()
{
    m_owner.closeWriteChannel();
    if (!m_owner.waitForFinished(10'000))
        return false;
    return QTest::qWaitFor([] { return !clipboardHoldsSomething(); }, 10'000);
}

} // namespace tarno::test
