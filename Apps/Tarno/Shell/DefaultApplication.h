#pragma once

// Whether Tarno is the desktop's default application for Word documents,
// and making it the default. The desktop's registry is read and written by
// xdg-mime, run with an argument list (never through a shell) and never
// waited for on the main thread: answers come back through callbacks.

#include <QObject>
#include <QStringList>

#include <functional>

namespace tarno {

class DefaultApplication : public QObject
{
    Q_OBJECT

public:
    // Tarno's desktop entry id, set when the build is configured
    // (TARNO_DESKTOP_ID).
    static QString desktopId();
    // What the launch prompt claims: DOCX, DOC, RTF, ODT and plain text.
    static QStringList launchTypes();
    // What the settings window claims: the same with Markdown before plain
    // text.
    static QStringList settingsTypes();
    // The type whose handler says whether Tarno is the default document
    // editor, for the launch question and the settings alike: DOCX.
    static QString defaultType();
    // The one-line message of a registration that did not take.
    static QString failureMessage();

    explicit DefaultApplication(QObject* parent = nullptr);

    // The xdg-mime program; found on the search path unless replaced.
    void setProgram(const QString& program) { m_program = program; }
    const QString& program() const { return m_program; }

    // Asks who opens .docx files; `answered` gets whether it is Tarno. A
    // program that fails, or hangs past a limit, counts as "not Tarno".
    void checkIsDefault(std::function<void(bool isDefault)> answered);
    // Asks who opens each of `mimeTypes`, one after another; `answered` gets
    // those that Tarno opens, in their order.
    void checkDefaultTypes(const QStringList& mimeTypes, std::function<void(QStringList ours)> answered);
    // The extension a user knows each of Tarno's types by (".docx").
    static QString extensionOf(const QString& mimeType);
    // Registers Tarno for `mimeTypes`, then asks again: `done` gets true only
    // when xdg-mime succeeded and the check agrees.
    void makeDefault(const QStringList& mimeTypes, std::function<void(bool succeeded)> done);

    // The desktop entry a run from the build tree writes before registering,
    // when no installed one is found, starting `executable`. It lists only
    // `mimeTypes`, the types being claimed: the desktop hands a type nobody
    // was made the default for to the first entry that lists it, the user's
    // own entries first, so any wider list would take source code, scripts
    // and web pages from the user's editor. What Tarno can open stays in the
    // entry an installation puts in the system's folder.
    static QByteArray desktopEntry(const QString& executable, const QStringList& mimeTypes);

signals:
    // A check found Tarno opening .docx files, whoever asked: the launch
    // question, which asks about those, has its answer.
    void foundDefault();

private:
    void run(const QStringList& arguments,
             std::function<void(bool succeeded, const QByteArray& output)> done);
    void ensureDesktopEntry(const QStringList& mimeTypes);
    void checkTypesFrom(const QStringList& mimeTypes, qsizetype index, QStringList ours,
                        std::function<void(QStringList ours)> answered);

    QString m_program = QStringLiteral("xdg-mime");
};

} // namespace tarno
