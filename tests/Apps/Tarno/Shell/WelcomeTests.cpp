/*
 * Exercises the welcome window at two levels: plain functions that turn a file's path, size and
 * date into text and badges, and the live window reached through the `Welcome` fixture. Window
 * tests write `recent.json` first, then start the application, because the list must be in place
 * when it starts. From there they click rows or press keys and check which windows are visible and
 * what `hasOpenedDocument` records. File facts arrive later than the rows they belong to, so tests
 * wait for them before reading them.
 */
#include "ShellTestSupport.h"

#include "Shell/RecentDocuments.h"
#include "Shell/RecentFileItem.h"
#include "Shell/WelcomeView.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>

using namespace tarno;
using namespace tarno::test;

namespace {

// Adds to the shell fixture a way to reach the welcome window with a chosen recent list, and a
// lookup of its rows. The returned window belongs to `app`, so a reference to it must not be used
// after `TearDown()`.
class Welcome : public ShellFixture
{
protected:
    WelcomeWindow& showWelcome(const std::map<QString, QVariant>& values = {},
                               const QStringList& recents = {})
    {
        // Recents are written before the application reads its state file.
        RecentDocuments file(dir.filePath(QStringLiteral("recent.json")));
        // Starts from an empty list, so a second call within one test does not carry over entries
        // from the first.
        file.clear();
        // Adds in reverse because the entry added last is listed first: for {a, b, c} the calls
        // are c, b, a, which leaves a at the front, in the order the test gave.
        for (auto it = recents.rbegin(); it != recents.rend(); ++it)
            file.add(*it);
        start(values).showWelcomeWindow();
        return *app->welcomeWindow();
    }

    // Matches by object name through all levels of children, so several rows may share one name
    // and the result's size is the number of rows shown.
    QList<QAbstractButton*> rows(WelcomeWindow& window, const char* name)
    {
        return window.findChildren<QAbstractButton*>(QLatin1String(name));
    }
};

} // namespace

TEST(RecentFileFacts, SizeStringIsLocaleFree)
{
    // Each unit is tried on both sides of its boundary. 1048575 bytes is one short of 1024 * 1024
    // and reads "1023 KB", so kilobytes are cut down, not rounded up to 1024. Only megabytes carry
    // a decimal: 1572864 / 1048576 = 1.5.
    const std::pair<quint64, const char*> cases[] = {
        {0, "0 B"},           {1023, "1023 B"},    {1024, "1 KB"},
        {1048575, "1023 KB"}, {1048576, "1.0 MB"}, {1572864, "1.5 MB"},
    };
    const QLocale before;
    // German writes a decimal comma, so a size formatted with the default locale would read "1,5
    // MB" here. The default is global to the process and has to be put back for the tests that
    // follow.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(sizeString(bytes), QLatin1String(text)) << bytes;
    QLocale::setDefault(before);
}

TEST(RecentFileFacts, BadgesAndNames)
{
    using C = FileTypeBadge::Color;
    // Only the last dot separates the extension: "archive.tar.gz" keeps the name "archive.tar" and
    // gets the badge GZ in the fallback colour. A name without a dot, such as "README", gets the
    // badge DOC.
    const struct
    {
        const char* path;
        const char* name;
        FileTypeBadge badge;
    } cases[] = {
        {"/d/notes.md", "notes", {"MD", C::secondary}},
        {"/d/Paper.docx", "Paper", {"DOCX", C::blue}},
        {"/d/README", "README", {"DOC", C::secondary}},
        {"/d/a.rtf", "a", {"RTF", C::orange}},
        {"/d/b.odt", "b", {"ODT", C::green}},
        {"/d/c.txt", "c", {"TXT", C::grey}},
        {"/d/d.json", "d", {"JSON", C::purple}},
        {"/d/archive.tar.gz", "archive.tar", {"GZ", C::secondary}},
    };
    for (const auto& c : cases) {
        RecentFileItem item;
        item.path = QString::fromUtf8(c.path);
        EXPECT_EQ(item.displayName(), QLatin1String(c.name)) << c.path;
        EXPECT_EQ(fileTypeBadge(item.extension()), c.badge) << c.path;
    }
}

TEST(RecentFileFacts, RelativeDatesAreAbbreviated)
{
    // The reference time is passed in, which keeps the expected texts independent of the day the
    // test runs.
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    const QLocale english(QStringLiteral("en_US"));
    // A file time 300 ms ahead of `now` must still read as past, not as a time to come.
    EXPECT_EQ(relativeDateText(now.addMSecs(300), now, english), QStringLiteral("0 sec. ago"));
    EXPECT_EQ(relativeDateText(now.addSecs(-5 * 60), now, english), QStringLiteral("5 min. ago"));
    EXPECT_EQ(relativeDateText(now.addSecs(-3 * 3600), now, english), QStringLiteral("3 hr. ago"));
    EXPECT_EQ(relativeDateText(now.addDays(-2), now, english), QStringLiteral("2 days ago"));
    EXPECT_EQ(relativeDateText(now.addDays(-400), now, english), QStringLiteral("1 yr. ago"));
    // The language comes from the locale argument, with the process default left as it is.
    EXPECT_EQ(relativeDateText(now.addDays(-2), now, QLocale(QStringLiteral("de_DE"))),
              QStringLiteral("vor 2 Tagen"));
}

TEST_F(Welcome, FirstRunShowsTheWelcomeAndStartTypingOpensAnUntitledDocument)
{
    // No recent files and no stored preferences together make a first run; either one would lead
    // to a different right side.
    WelcomeWindow& window = showWelcome();
    EXPECT_EQ(window.view()->rightState(), WelcomeView::RightState::firstRun);
    EXPECT_EQ(rows(window, "templateRow").size(), 5);
    for (const char* text : {"Welcome to the quiet.", "NEW DOCUMENT", "RECENT DOCUMENTS"}) {
        const auto labels = window.findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [text](QLabel* l) {
            return l->text() == QLatin1String(text);
        })) << text;
    }

    QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("startTypingButton")),
                      Qt::LeftButton);
    turns();
    EXPECT_TRUE(preferences->value(QStringLiteral("hasOpenedDocument")).toBool());
    EXPECT_FALSE(window.isVisible());
    const QList<DocumentWindow*> documents = visibleWindows<DocumentWindow>();
    ASSERT_EQ(documents.size(), 1);
    // `[*]` is Qt's placeholder for the modified mark, and `windowTitle()` returns it unreplaced.
    EXPECT_EQ(documents.front()->windowTitle(), QStringLiteral("Untitled[*]"));

    // The next welcome window without recent documents shows the empty state.
    app->showWelcomeWindow();
    // The click above set `hasOpenedDocument`, which is what now tells "empty" from "first run".
    EXPECT_EQ(app->welcomeWindow()->view()->rightState(), WelcomeView::RightState::empty);
}

TEST_F(Welcome, EveryTemplateRowShowsItsNameAndSubtitleWhole)
{
    WelcomeWindow& window = showWelcome();
    const WelcomeView& view = *window.view();
    for (const DocumentTemplate& item : view.templates()) {
        SCOPED_TRACE(item.name.toStdString());
        EXPECT_EQ(view.templateRowText(item.name).join(u'|').toStdString(),
                  (item.name + u'|' + item.subtitle).toStdString());
    }
    // The window keeps its size: the column takes its room from the right.
    EXPECT_EQ(view.size(), QSize(720, 460));
}

TEST_F(Welcome, RecentDocumentsListTheFirstFifteenWithTheirFacts)
{
    QStringList recents;
    // File i holds i * 100 bytes, so a row's size shows which file its facts were read from.
    for (int i = 0; i < 20; ++i)
        recents.push_back(file(QStringLiteral("doc%1.docx").arg(i), QByteArray(i * 100, 'x')));
    QFile::remove(recents[3]); // deleted since it was opened
    WelcomeWindow& window = showWelcome({}, recents);
    WelcomeView& view = *window.view();

    // A first launch that finds recent documents counts as having started.
    EXPECT_TRUE(preferences->value(QStringLiteral("hasOpenedDocument")).toBool());
    EXPECT_EQ(view.rightState(), WelcomeView::RightState::list);
    ASSERT_EQ(view.recentFiles().size(), 15u);
    EXPECT_EQ(rows(window, "recentRow").size(), 15);
    EXPECT_EQ(view.recentFiles().front().path, recents.front());
    // `factsLoaded` means the reading is over, not that it found something: the deleted file
    // reaches it too, with no date and no size.
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(view.recentFiles().begin(), view.recentFiles().end(),
                           [](const RecentFileItem& item) { return item.factsLoaded; });
    }));
    const RecentFileItem& deleted = view.recentFiles()[3];
    EXPECT_FALSE(deleted.facts.modified);
    EXPECT_FALSE(deleted.facts.size);
    // Index 5 is doc5.docx, hence 5 * 100 = 500 bytes. The deleted entry at index 3 keeps its
    // place and does not shift the ones after it.
    const RecentFileItem& present = view.recentFiles()[5];
    EXPECT_TRUE(present.facts.modified);
    EXPECT_EQ(present.facts.size, 500u);
}

TEST_F(Welcome, RecentFactsArriveWithoutHoldingTheWindow)
{
    const QString path = file(QStringLiteral("slow.md"), "x");
    RecentDocuments state(dir.filePath(QStringLiteral("recent.json")));
    state.clear();
    state.add(path);
    start();
    // The reader holds its own share of the flag, so a reader still running when the test function
    // returns does not read a dead local.
    auto release = std::make_shared<std::atomic<bool>>(false);
    RecentDocuments recents(dir.filePath(QStringLiteral("recent.json")));
    // A view of its own, apart from the application's window, lets the reader be replaced before
    // any file is read.
    WelcomeView view(*preferences, recents, {});
    // Spins until released. Were it called on the test's thread, `loadRecentFiles()` would never
    // return and the release below would never be reached.
    view.setFileFactsReader([release](const QString& file) {
        while (!*release)
            std::this_thread::yield();
        return readFileFacts(file);
    });
    view.loadRecentFiles(); // returns while the reader is still stuck
    ASSERT_EQ(view.recentFiles().size(), 1u);
    EXPECT_FALSE(view.recentFiles().front().factsLoaded);
    // Set up before the release, so the update cannot slip by unseen.
    QSignalSpy updated(&view, &WelcomeView::recentFileUpdated);
    *release = true;
    ASSERT_TRUE(updated.wait(5000));
    EXPECT_TRUE(view.recentFiles().front().facts.size);
}

// Each block runs a whole application of its own. The first two call `TearDown()` by hand to end
// theirs before the next starts; the last leaves that to the fixture.
TEST_F(Welcome, ActionsRecordTheStartAndCloseTheWindow)
{
    const QString docx = file(QStringLiteral("Paper.txt"), "hello");
    {
        SCOPED_TRACE("open a recent document");
        WelcomeWindow& window = showWelcome({}, {docx});
        QTest::mouseClick(rows(window, "recentRow").front(), Qt::LeftButton);
        // Closed once the document's window is there to take the keys.
        ASSERT_TRUE(waitFor([] { return visibleWindows<DocumentWindow>().size() == 1; }));
        EXPECT_TRUE(waitFor([&] { return !window.isVisible(); }));
        TearDown();
    }
    {
        SCOPED_TRACE("Ctrl+O is Open existing");
        WelcomeWindow& window = showWelcome();
        window.activateWindow();
        // Qt matches shortcuts against the active window, so the key press would do nothing before
        // the activation has arrived.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        turns();
        EXPECT_TRUE(preferences->value(QStringLiteral("hasOpenedDocument")).toBool());
        EXPECT_FALSE(window.isVisible());
        const QList<QFileDialog*> dialogs = visibleWindows<QFileDialog>();
        ASSERT_EQ(dialogs.size(), 1);
        // Nothing chosen: the welcome window comes back.
        dialogs.front()->reject();
        turns();
        EXPECT_TRUE(app->welcomeWindow() && app->welcomeWindow()->isVisible());
        TearDown();
    }
    {
        SCOPED_TRACE("a recent document that fails to open brings the welcome window back");
        // This path is listed as recent but no file is created there, which makes the opening
        // fail.
        const QString missing = dir.filePath(QStringLiteral("gone.docx"));
        WelcomeWindow& window = showWelcome({}, {missing});
        QTest::mouseClick(rows(window, "recentRow").front(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([] { return !visibleWindows<QMessageBox>().isEmpty(); }));
        EXPECT_TRUE(visibleWindows<DocumentWindow>().isEmpty());
        // Centred again, with the message above it, saying what happened.
        WelcomeWindow* back = app->welcomeWindow();
        // Asked for again from `app`, since the window that comes back need not be the object
        // clicked above.
        ASSERT_TRUE(back && back->isVisible());
        // The frame with its decorations is centred, within the screen area that panels leave
        // free.
        EXPECT_EQ(back->frameGeometry().center(),
                  QGuiApplication::primaryScreen()->availableGeometry().center());
        QMessageBox* message = visibleWindows<QMessageBox>().front();
        EXPECT_EQ(message->informativeText(), QStringLiteral("The file doesn't exist."));
        EXPECT_EQ(message->parentWidget(), back);
    }
}

TEST_F(Welcome, RowsShowThePointingHand)
{
    WelcomeWindow& window = showWelcome();
    for (const char* name : {"templateRow", "openExistingRow", "startTypingButton"}) {
        for (QAbstractButton* row : rows(window, name))
            EXPECT_EQ(row->cursor().shape(), Qt::PointingHandCursor) << name;
    }
}
