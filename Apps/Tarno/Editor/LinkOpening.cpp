/*
 * Sorts a link's URL into refuse, ask or open, and acts on the result through replaceable
 * callbacks. decideLink looks at the scheme and, for a local file, at the file itself. Each call
 * of a LinkOpener runs that decision first, then refused, or confirm where needed, and last open.
 * standard() fills the three callbacks with the desktop service and message boxes.
 */
#include "Editor/LinkOpening.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QWidget>

namespace tarno {

namespace {

// Types that run something when the desktop opens them.
bool isProgram(const QString& path)
{
    const QFileInfo info(path);
    // Folders usually carry the execute bit too, so isFile() keeps them out of this test.
    if (info.isFile() && info.isExecutable()) {
        return true;
    }
    static const char* const programTypes[] = {
        "application/x-executable",
        "application/x-sharedlib",
        "application/x-shellscript",
        "application/x-desktop",
        "application/x-ms-dos-executable",
        "application/vnd.microsoft.portable-executable",
        "application/x-msi",
        "application/x-msdownload",
        "application/x-java-archive",
        "application/x-perl",
        "text/x-python",
        "text/x-python3",
        "application/x-ruby",
        "application/javascript",
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const char* name : programTypes) {
        // inherits() is true for the type itself and for its descendants, so a subtype of a listed
        // type counts as a program as well.
        if (type.inherits(QString::fromLatin1(name))) {
            return true;
        }
    }
    return false;
}

} // namespace

LinkDecision decideLink(const QUrl& url)
{
    if (!url.isValid() || url.isRelative()) {
        return LinkDecision::refuse;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto") {
        return LinkDecision::openAtOnce;
    }
    // The type counts even without the execute bit: a shell script that may not be run is still
    // refused.
    if (url.isLocalFile() && isProgram(url.toLocalFile())) {
        return LinkDecision::refuse;
    }
    return LinkDecision::askFirst;
}

LinkOpener LinkOpener::standard(QWidget* parent)
{
    // The callbacks may outlive the parent; the guarded pointer then turns null and the boxes open
    // without one.
    const QPointer<QWidget> guarded(parent);
    LinkOpener opener;
    opener.open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    opener.refused = [guarded](const QUrl& url, const QString& message) {
        QMessageBox::information(
            guarded, QStringLiteral("Link Not Opened"),
            QStringLiteral("%1\n\n%2").arg(message, url.toDisplayString(QUrl::RemovePassword)));
    };
    // Cancel is the default button, so pressing Enter at once does not open the link.
    opener.confirm = [guarded](const QUrl& url) {
        return QMessageBox::question(
                   guarded, QStringLiteral("Open Link"),
                   QStringLiteral("Open this link?\n\n%1").arg(url.toDisplayString(QUrl::RemovePassword)),
                   QMessageBox::Open | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Open;
    };
    return opener;
}

bool LinkOpener::operator()(const QUrl& url) const
{
    switch (decideLink(url)) {
    case LinkDecision::refuse:
        if (refused)
            refused(url, !url.isValid() || url.isRelative()
                             ? QStringLiteral("This link has no complete address, so it cannot be opened.")
                             : QStringLiteral("This link leads to a program or a script, which Tarno does "
                                              "not open from a document."));
        return false;
    case LinkDecision::askFirst:
        // Without a confirm callback nobody can agree, so the link stays closed; calling an empty
        // std::function would throw.
        if (!confirm || !confirm(url)) {
            return false;
        }
        break;
    case LinkDecision::openAtOnce:
        break;
    }
    if (open) {
        open(url);
    }
    return bool(open);
}

} // namespace tarno
