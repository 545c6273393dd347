/*
 * Words the message for a launch that got no answer and delivers it, first to the standard error
 * and then, if the platform has a screen, in a modal box.
 */
#include "Shell/UnansweredLaunch.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace tarno {

QString unansweredLaunchText(const QStringList& files, int seconds)
{
    QString text = QStringLiteral("Tarno is running but has not responded for %1 seconds.").arg(seconds);
    if (files.isEmpty())
        return text + QStringLiteral(" Its window may come forward once it responds.");
    // Names lose their folders: /a/x.md and /b/y.md read “x.md”, “y.md” and then "open them
    // again". The two-argument arg() below fills both places in one pass, so a "%2" inside a file
    // name stays as it is.
    QStringList names;
    for (const QString& file : files)
        names.push_back(QStringLiteral("\u201c%1\u201d").arg(QFileInfo(file).fileName()));
    // The request waits in the running Tarno's queue: it may still be taken.
    return text + QStringLiteral(" %1 may open once it responds; if not, open %2 again then.")
                      .arg(names.join(QStringLiteral(", ")),
                           files.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

void reportUnansweredLaunch(const QStringList& files, int seconds)
{
    const QString text = unansweredLaunchText(files, seconds);
    std::fprintf(stderr, "tarno: %s\n", text.toLocal8Bit().constData());
    const QString platform = QGuiApplication::platformName();
    // On these platforms nobody could press OK, and exec() would never return.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tarno"), text, QMessageBox::Ok);
    box.exec();
}

} // namespace tarno
