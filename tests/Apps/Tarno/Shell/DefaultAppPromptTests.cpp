/*
 * Puts the question that offers Tarno as the default document editor through real launches, and
 * checks what reaches the desktop's registry and the desktop entry. A launch sets the delay, the
 * program to ask and the status check between start() and launch(), then waits on the event loop
 * for the question. Some tests ask the real xdg-mime, where the fixture's stub editor owns a set
 * of types; others put a logging program in its place and read its calls back. TearDown() followed
 * by another start within a test plays a restart. The last test leaves the fixture out and points
 * the XDG variables at folders of its own.
 */
#include "ShellTestSupport.h"

#include "Shell/DefaultApplication.h"

#include <QLabel>
#include <QProcess>
#include <QStandardPaths>

#include <map>
#include <optional>

using namespace tarno;
using namespace tarno::test;

namespace {

// Looked up afresh on each call and not kept, since the question can move to another window and
// goes away once it is answered. Null means that none is up.
DefaultAppQuestion* prompt()
{
    return defaultAppQuestion();
}

// Finds the button by its visible title. A title that matches none clicks nothing, and the
// assertion on a missing question leaves this helper alone, so callers check the effect of the
// answer themselves.
void answer(const char* title)
{
    DefaultAppQuestion* question = prompt();
    ASSERT_TRUE(question);
    for (QAbstractButton* button : question->buttons()) {
        if (button->text() == QLatin1String(title))
            button->click();
    }
}

// QFile creates a file but not its folders, hence the mkpath first. The file is closed when it
// goes out of scope, so its text is on disk for other processes once this returns.
void writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// Asks xdg-mime which application opens each of `mimeTypes`, all at once:
// one question takes the script a second or more.
std::map<QString, QString> defaultsFor(const QStringList& mimeTypes)
{
    // The processes are started in one loop and collected in the next, so the whole takes about as
    // long as the slowest question and not the sum of them. QProcess cannot be copied, so the map
    // holds pointers.
    std::map<QString, std::unique_ptr<QProcess>> running;
    for (const QString& type : mimeTypes) {
        auto& xdgMime = running[type] = std::make_unique<QProcess>();
        xdgMime->start(QStringLiteral("xdg-mime"),
                       {QStringLiteral("query"), QStringLiteral("default"), type});
    }
    std::map<QString, QString> answers;
    for (auto& [type, xdgMime] : running) {
        xdgMime->waitForFinished();
        // The answer comes as a line, and trimming takes the line end off so that it compares
        // equal to a bare desktop id. A type without a handler, or a program that did not start,
        // gives an empty string.
        answers[type] = QString::fromUtf8(xdgMime->readAllStandardOutput()).trimmed();
    }
    return answers;
}

QString defaultFor(const QString& mimeType)
{
    return defaultsFor({mimeType})[mimeType];
}

// Types the user's editor opens and a document question must leave alone.
const QStringList editorTypes = {
    "text/x-csrc", "application/x-shellscript", "application/json", "application/yaml",
    "text/html",   "application/xml",           "text/markdown"};

// A desktop on which one stub editor claims the types in editorTypes and nothing claims the types
// Tarno asks for. Tests can then tell a registration that takes its own types from one that takes
// too many.
class DefaultAppPrompt : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The desktop's own applications stay out of it: no handler at first.
        qputenv("XDG_DATA_DIRS", dataDirs.path().toUtf8());
        // A default or a desktop entry left by an earlier registration would make Tarno the
        // handler already, and then no question comes up.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/mimeapps.list"));
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                      QStringLiteral("/tarno.desktop"));
        // The system's editor, which no explicit default names.
        writeText(dataDirs.filePath(QStringLiteral("applications/editor.desktop")),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Editor\nExec=sh %F\nMimeType=%1;\n")
                      .arg(editorTypes.join(QLatin1Char(';'))));
    }
    // Not in TearDown(), which the tests call between two launches.
    ~DefaultAppPrompt() override { qunsetenv("XDG_DATA_DIRS"); }

    // Starts Tarno with `values` as its preferences and launches it with the real status check and
    // no delay before the question. The order matters: the program and the check have to be in
    // place before launch(), which sets the check going. An empty `program` leaves the one
    // DefaultApplication uses by itself.
    TarnoApp& launchChecking(const std::map<QString, QVariant>& values = {}, const QString& program = {})
    {
        TarnoApp& tarno = start(values);
        tarno.defaultAppPromptDelay = 0;
        if (!program.isEmpty())
            tarno.defaultApplication().setProgram(program);
        // The check refers to the application it is stored in, so a later start needs a check of
        // its own.
        tarno.checkDefaultAppStatus = [&tarno] { tarno.checkDefaultApplication(); };
        tarno.launch({});
        return tarno;
    }

    // Gives an empty string while the file does not exist yet, which lets a wait poll it from
    // before the registration has written anything.
    QString mimeApps() const
    {
        QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                   QStringLiteral("/mimeapps.list"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // Belongs to the fixture and not to a launch, so the stub editor is still there after a
    // TearDown() and a second start in the same test. The destructor's body unsets the variable
    // before this folder is removed.
    QTemporaryDir dataDirs;
};

} // namespace

TEST_F(DefaultAppPrompt, OffersItselfAndRegistersFiveTypes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed";
    // Read from a plain start, because launchChecking() sets the delay to 0.
    EXPECT_EQ(start().defaultAppPromptDelay, 1500);
    TearDown();

    // The state before is pinned down first: if the stub editor were not the answer already,
    // finding it afterwards would not show that registering left these types alone.
    const std::map<QString, QString> before = defaultsFor(editorTypes);
    for (const QString& type : editorTypes)
        ASSERT_EQ(before.at(type).toStdString(), "editor.desktop") << type.toStdString();
    launchChecking();
    ASSERT_TRUE(waitFor([] { return prompt() != nullptr; }));
    QStringList buttons;
    for (QAbstractButton* button : prompt()->buttons())
        buttons.push_back(button->text());
    EXPECT_EQ(buttons, QStringList({"Set as Default", "Not Now", "Don't Ask Again"}));
    EXPECT_EQ(prompt()->messageLabel().text(), QStringLiteral("Set Tarno as your default document editor?"));
    EXPECT_EQ(
        prompt()->detailLabel().text(),
        QStringLiteral("Tarno can open Word (.docx), Rich Text (.rtf), OpenDocument (.odt), and plain text "
                       "files. Would you like to make Tarno the default app for these file types?"));
    // A strip in the welcome window, which keeps its keyboard focus.
    EXPECT_EQ(prompt()->window(), app->welcomeWindow());
    EXPECT_FALSE(prompt()->isAncestorOf(QApplication::focusWidget()));

    // The click only sets the registration going; other processes do the work. So the test polls
    // mimeapps.list until the plain text line is there before it compares the rest.
    bool registered = false;
    answer("Set as Default");
    ASSERT_TRUE(waitFor([&] {
        registered = mimeApps().contains(QStringLiteral("text/plain=tarno.desktop"));
        return registered;
    }));
    const std::map<QString, QString> after = defaultsFor(editorTypes);
    for (const QString& type : DefaultApplication::launchTypes()) {
        EXPECT_TRUE(mimeApps().contains(type + QStringLiteral("=tarno.desktop"))) << type.toStdString();
    }
    EXPECT_FALSE(mimeApps().contains(QStringLiteral("text/markdown")));
    // Source code, scripts, data and web pages still open in the editor.
    for (const QString& type : editorTypes)
        EXPECT_EQ(after.at(type).toStdString(), "editor.desktop") << type.toStdString();
    TearDown();

    // The next launch finds itself the handler and stays silent.
    TarnoApp& again = launchChecking();
    // The flag turns true only on a positive answer, so the wait ends when the check has found
    // Tarno to be the handler and runs out if it says otherwise. The turns after it give a
    // question time to appear.
    bool checked = false;
    again.defaultApplication().checkIsDefault([&checked](bool isDefault) { checked = isDefault; });
    ASSERT_TRUE(waitFor([&] { return checked; }));
    turns(10);
    EXPECT_FALSE(prompt());
}

TEST_F(DefaultAppPrompt, AnswersAreRemembered)
{
    // Three launches with the logging program give the three answers in turn, and a fourth shows
    // that the last one lasts. The folder outlives the launches, so the log grows across them and
    // its length can be compared.
    QTemporaryDir bin;
    const QString program = loggingXdgMime(bin);
    const auto calls = [&bin] { return xdgMimeCalls(bin); };

    launchChecking({}, program);
    ASSERT_TRUE(waitFor([] { return prompt() != nullptr; }));
    answer("Not Now");
    // Putting the question off stores nothing, which is why the next launch asks again.
    EXPECT_FALSE(preferences->contains(QStringLiteral("suppressDefaultAppPrompt")));
    TearDown();

    launchChecking({}, program);
    ASSERT_TRUE(waitFor([] { return prompt() != nullptr; }));
    answer("Set as Default");
    // The logging program takes the command but the registration does not succeed, so a message
    // must say so. It is picked out by its text, and the log then shows one command naming the
    // launch types together.
    ASSERT_TRUE(waitFor([] {
        const auto boxes = visibleWindows<QMessageBox>();
        return std::any_of(boxes.begin(), boxes.end(), [](QMessageBox* box) {
            return box->text() == QLatin1String("Tarno could not be made the default application.");
        });
    }));
    EXPECT_TRUE(calls().contains(QStringLiteral("default tarno.desktop ") +
                                 DefaultApplication::launchTypes().join(QLatin1Char(' '))));
    TearDown();

    launchChecking({}, program);
    ASSERT_TRUE(waitFor([] { return prompt() != nullptr; }));
    answer("Don't Ask Again");
    EXPECT_EQ(preferences->value(QStringLiteral("suppressDefaultAppPrompt")), QVariant(true));
    // Counted before the last launch, so that an equal count afterwards proves that no further
    // process was run.
    const qsizetype before = calls().size();
    TearDown();

    // Silenced: the desktop is not even asked.
    launchChecking({{"suppressDefaultAppPrompt", true}}, program);
    turns(10);
    EXPECT_FALSE(prompt());
    EXPECT_EQ(calls().size(), before);
}

TEST_F(DefaultAppPrompt, TheDesktopIsAskedOnceTheFirstWindowIsOnTheScreen)
{
    QTemporaryDir bin;
    const QString program = loggingXdgMime(bin);
    QStringList calls;
    TarnoApp& tarno = start();
    // Keeps the question itself far off, so that the test sees the query to the desktop by itself.
    tarno.defaultAppPromptDelay = 60000;
    tarno.defaultApplication().setProgram(program);
    tarno.checkDefaultAppStatus = [&tarno] { tarno.checkDefaultApplication(); };
    bool shown = false;
    tarno.launch({});
    // Nothing runs while the launch still makes its first window.
    EXPECT_TRUE(tarno.defaultApplication().findChildren<QProcess*>().isEmpty());

    ASSERT_TRUE(waitFor([&] {
        // Each pass looks at the window before it reads the log. `shown` can therefore be true at
        // the end only if the window was visible by the time the query was first seen.
        shown = shown || (tarno.welcomeWindow() && tarno.welcomeWindow()->isVisible());
        calls = xdgMimeCalls(bin);
        return !calls.isEmpty();
    }));
    EXPECT_TRUE(shown);
    // One query for the first launch type stands for the whole set; asking for each type would
    // cost a run of the script apiece.
    EXPECT_EQ(calls,
              QStringList({QStringLiteral("query default ") + DefaultApplication::launchTypes().first()}));
}

// Asked while the launch's open dialog is up, the question waits for a
// window; it then goes with the user from the welcome window to the first
// document.
TEST_F(DefaultAppPrompt, TheQuestionWaitsForAWindowAndMovesToTheFirstDocument)
{
    QTemporaryDir bin;
    TarnoApp& tarno = launchChecking({{"newWindowBehavior", "open"}}, loggingXdgMime(bin));
    QFileDialog* dialog = nullptr;
    // Waits until the query has been logged and no process is left under the registry object. The
    // answer is then in while the dialog is still open, so the missing question below is one held
    // back and not one still to be decided.
    ASSERT_TRUE(waitFor([&] {
        const auto dialogs = visibleWindows<QFileDialog>();
        dialog = dialogs.isEmpty() ? nullptr : dialogs.front();
        return dialog && !xdgMimeCalls(bin).isEmpty() &&
               tarno.defaultApplication().findChildren<QProcess*>().isEmpty();
    }));
    turns();
    EXPECT_EQ(prompt(), nullptr);

    dialog->reject();
    ASSERT_TRUE(waitFor([] { return prompt() != nullptr; }));
    EXPECT_EQ(prompt()->window(), tarno.welcomeWindow());

    DocumentWindow* window = tarno.documents().newDocument();
    // The question is looked up again in each pass, as its window changes from the welcome window
    // to the document.
    ASSERT_TRUE(waitFor([&] { return prompt() && prompt()->window() == window; }));
    // The welcome window goes once the document has the keyboard.
    EXPECT_TRUE(waitFor([&] { return !(tarno.welcomeWindow() && tarno.welcomeWindow()->isVisible()); }));
    EXPECT_FALSE(prompt()->isAncestorOf(QApplication::focusWidget()));
    answer("Not Now");
    turns();
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_FALSE(preferences->contains(QStringLiteral("suppressDefaultAppPrompt")));
}

TEST(DesktopEntry, ExecLineNamesAPlainPathBareAndQuotesAnyOther)
{
    const QStringList types = DefaultApplication::launchTypes();
    EXPECT_TRUE(
        QString::fromUtf8(DefaultApplication::desktopEntry(QStringLiteral("/opt/tarno-1.2/bin/tarno"), types))
            .contains(QStringLiteral("\nExec=/opt/tarno-1.2/bin/tarno %F\n")));
    // Traces the quoting: the space and the special characters put the path in double quotes, each
    // inner quote and the dollar sign get a backslash, and the percent sign is doubled because a
    // single one starts a field code such as %F.
    const QString entry =
        QString::fromUtf8(DefaultApplication::desktopEntry(QStringLiteral("/opt/my \"x\" $y%/tarno"), types));
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"/opt/my \\\"x\\\" \\$y%%/tarno\" %F\n")))
        << entry.toStdString();
    // The user's entry lists only what it claims; the installed one lists
    // all that Tarno opens.
    EXPECT_TRUE(
        entry.contains(QStringLiteral("\nMimeType=") + types.join(QLatin1Char(';')) + QStringLiteral(";\n")));
    // Read from the source tree, so the entry that is installed cannot fall behind the list of
    // types in the code.
    QFile installed(QStringLiteral(TARNO_SOURCE_DIR "/Apps/Tarno/Shell/tarno.desktop"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(installed.readAll());
    for (const QString& type : DefaultApplication::settingsTypes())
        EXPECT_TRUE(text.contains(type + QLatin1Char(';'))) << type.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=tarno %F")));
}

namespace {

// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment
{
public:
    void set(const char* name, const QString& value)
    {
        // Only the first change of a name saves its value, so setting it twice still brings back
        // the value from before the scope. An empty optional stands for a variable that was not
        // set, which differs from one set to nothing. The map's keys are the pointers themselves,
        // so names are passed as string literals.
        if (!m_saved.contains(name))
            m_saved.emplace(name,
                            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    std::map<const char*, std::optional<QByteArray>> m_saved;
};

} // namespace

// The registry as xdg-mime keeps it on a desktop it does not recognise (its
// generic mode), in temporary folders where another program already opens
// Word documents: registering makes Tarno the answer to the check, whether
// the build tree's entry is new or an earlier run wrote it quoted.
TEST(DefaultApplicationUnderXdgMime, GenericModeFindsTheRegisteredEntry)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed";
    QTemporaryDir root;
    ScopedEnvironment environment;
    environment.set("XDG_CURRENT_DESKTOP", QStringLiteral("X-Generic"));
    environment.set("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")));
    environment.set("XDG_CONFIG_DIRS", root.filePath(QStringLiteral("config-dirs")));
    environment.set("XDG_DATA_HOME", root.filePath(QStringLiteral("data")));
    environment.set("XDG_DATA_DIRS", root.filePath(QStringLiteral("system")));
    // The check queries the first launch type, as the launch test above shows, so the other
    // program has to own exactly that one for the check to start out negative.
    const QString docx = DefaultApplication::launchTypes().front();
    writeText(root.filePath(QStringLiteral("system/applications/other.desktop")),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Other\nExec=sh %F\nMimeType=%1;\n")
                  .arg(docx));
    writeText(root.filePath(QStringLiteral("system/applications/mimeinfo.cache")),
              QStringLiteral("[MIME Cache]\n%1=other.desktop;\n").arg(docx));
    const QString entry = root.filePath(QStringLiteral("data/applications/tarno.desktop"));
    for (const bool writtenEarlier : {false, true}) {
        SCOPED_TRACE(writtenEarlier ? "entry written quoted by an earlier run" : "no entry yet");
        // Both rounds begin without a recorded default and without an entry, so the first round's
        // registration cannot answer for the second.
        QFile::remove(root.filePath(QStringLiteral("config/mimeapps.list")));
        QFile::remove(entry);
        if (writtenEarlier)
            writeText(entry, QStringLiteral("[Desktop Entry]\nType=Application\nName=Tarno\nExec=\"%1\" %F\n"
                                            "MimeType=%2;\n")
                                 .arg(QCoreApplication::applicationFilePath(), docx));
        // The other program must be the answer even when Tarno's own entry already lists the type;
        // otherwise the negative check below would mean nothing.
        ASSERT_EQ(defaultFor(docx), QStringLiteral("other.desktop"));

        DefaultApplication registry;
        // Optionals tell an answer of false from no answer yet, which a plain bool could not do
        // for the waits.
        std::optional<bool> before, made, after;
        registry.checkIsDefault([&before](bool isDefault) { before = isDefault; });
        ASSERT_TRUE(waitFor([&] { return before.has_value(); }));
        EXPECT_FALSE(*before);
        registry.makeDefault(DefaultApplication::launchTypes(),
                             [&made](bool succeeded) { made = succeeded; });
        ASSERT_TRUE(waitFor([&] { return made.has_value(); }));
        EXPECT_TRUE(*made);
        // Asks xdg-mime directly as well, so the success reported by the registry object is
        // confirmed from outside before it is asked to check itself.
        EXPECT_EQ(defaultFor(docx), DefaultApplication::desktopId());
        registry.checkIsDefault([&after](bool isDefault) { after = isDefault; });
        ASSERT_TRUE(waitFor([&] { return after.has_value(); }));
        EXPECT_TRUE(*after);
    }
}
