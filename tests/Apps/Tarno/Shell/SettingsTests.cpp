/*
 * Drives the settings window as a user would and checks three things: what its controls show, what
 * lands in the preferences, and what other windows do as a result. Each test starts a fresh
 * application on a settings file in a temporary folder, opens the window, then works controls
 * found by object name. Default-application checks go to a shell script that answers from small
 * files and logs its calls, so the desktop's real associations stay untouched. That script has to
 * be set as the program before the settings window opens or the launch runs. Its answers last for
 * the whole test, even when a test tears its application down and starts another.
 */
#include "ShellTestSupport.h"

#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Editor/PagedLayout.h"
#include "Shell/AppIconView.h"
#include "Shell/DefaultApplication.h"
#include "Shell/HelpSite.h"
#include "Shell/SettingsWindow.h"
#include "Window/AutoSave.h"
#include "Window/TarnoEditorView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using namespace tarno;
using namespace tarno::test;

namespace {

// A stand-in for xdg-mime that logs its calls: "query" prints the answer
// file, "default" exits with the status file's code and, on success, makes
// the registered entry the answer.
class FakeXdgMime
{
public:
    // The script gets the folder's path written into it, so it finds its files whatever directory
    // it is started from. QString::arg replaces only %1, and printf's %s passes through unchanged.
    // A query looks for an answer to the one type first and then for the general answer; with
    // neither it prints nothing and still exits with 0.
    FakeXdgMime()
    {
        QFile script(m_dir.filePath(QStringLiteral("xdg-mime")));
        script.open(QIODevice::WriteOnly);
        script.write(
            QStringLiteral("#!/bin/sh\n"
                           "d='%1'\n"
                           "printf '%s\\n' \"$*\" >> \"$d/calls\"\n"
                           "case \"$1\" in\n"
                           "query) t=$(echo \"$3\" | tr / _)\n"
                           "  cat \"$d/answer-$t\" 2>/dev/null || cat \"$d/answer\" 2>/dev/null; exit 0;;\n"
                           "default) s=$(cat \"$d/status\" 2>/dev/null || echo 0)\n"
                           "  [ \"$s\" = 0 ] && echo \"$2\" > \"$d/answer\"; exit $s;;\n"
                           "esac\n")
                .arg(m_dir.path())
                .toUtf8());
        // The script is closed before its first use: that flushes it to disk, and Linux refuses to
        // execute a file still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString program() const { return m_dir.filePath(QStringLiteral("xdg-mime")); }
    void answer(const QString& desktopId) { write(QStringLiteral("answer"), desktopId + QLatin1Char('\n')); }
    // Who opens `mimeType` alone, whatever the others' answer.
    void answerFor(const QString& mimeType, const QString& desktopId)
    {
        // A slash cannot stand in a file name, so text/markdown becomes answer-text_markdown; the
        // script's tr makes the same change, and the two have to stay alike.
        write(QStringLiteral("answer-") + QString(mimeType).replace(QLatin1Char('/'), QLatin1Char('_')),
              desktopId + QLatin1Char('\n'));
    }
    // From here on a "default" call exits with 1 and leaves the answer as it was. Nothing here
    // takes the status back, so registration fails for the rest of the test.
    void failRegistration() { write(QStringLiteral("status"), QStringLiteral("1")); }
    QStringList calls() const
    {
        // The log exists only after the first call, so a log that cannot be opened reads as no
        // calls. Each entry is one call's arguments joined by spaces.
        QFile log(m_dir.filePath(QStringLiteral("calls")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    void write(const QString& name, const QString& text)
    {
        // WriteOnly truncates, so a later answer replaces the earlier one; the file is flushed and
        // closed when it goes out of scope.
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
    }

    // Removes the script, its answers and its log along with the object. GoogleTest builds a new
    // fixture for each test, so no answer reaches the next one.
    QTemporaryDir m_dir;
};

// Adds to the shell fixture the script and the means to work the settings window's controls by
// object name.
class Settings : public ShellFixture
{
protected:
    // Starts a new application with just `values` stored and returns once the window has its first
    // answer about the default application. A test that needs the application it already has must
    // call showSettingsWindow() itself, since start() would replace it.
    SettingsWindow& open(const std::map<QString, QVariant>& values = {})
    {
        start(values);
        app->defaultApplication().setProgram(xdgMime.program());
        app->showSettingsWindow();
        SettingsWindow& window = *app->settingsWindow();
        // The spy is made after the window is shown, so it sees only a signal that comes from the
        // event loop. Without the wait, the default-application row could be read before its
        // answer is in.
        EXPECT_TRUE(QSignalSpy(&window, &SettingsWindow::defaultAppChecked).wait(5000));
        return window;
    }

    // Looks only in the application's own settings window, which must have been shown before. A
    // missing name or a wrong type ends up as a failure that names the control.
    template <typename T> T& control(const char* name)
    {
        T* found = app->settingsWindow()->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return *found;
    }
    QVariant stored(const char* key) const { return preferences->value(QLatin1String(key)); }
    void choose(const char* name, const QString& title)
    {
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice the user makes,
        // so the signal is sent by hand. A title that is not in the list ends this helper, not the
        // test that called it.
        auto& box = control<QComboBox>(name);
        const int index = box.findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        box.setCurrentIndex(index);
        emit box.activated(index);
    }
    void enter(const char* name, const QString& text)
    {
        // setText() alone does not count as finished editing; the emitted signal takes the place
        // of Return or of leaving the field.
        auto& field = control<QLineEdit>(name);
        field.setText(text);
        emit field.editingFinished();
    }
    // Shown when its tab is: pages other than the current one are hidden as a whole.
    bool shown(const char* name) { return !control<QWidget>(name).isHidden(); }

    // Launches with no file, asking the stand-in xdg-mime at once whether
    // to put the launch question.
    TarnoApp& launchAsking()
    {
        // The program, the delay and the check are all set before launch(), so that the launch
        // already runs with them. start() empties the settings file, so nothing stored by an
        // earlier launch can hold the question back.
        TarnoApp& tarno = start();
        tarno.defaultApplication().setProgram(xdgMime.program());
        tarno.defaultAppPromptDelay = 0;
        tarno.checkDefaultAppStatus = [&tarno] { tarno.checkDefaultApplication(); };
        tarno.launch({});
        return tarno;
    }

    FakeXdgMime xdgMime;
};

} // namespace

TEST_F(Settings, OneWindowFromTheMenuWithFourTabs)
{
    start();
    app->defaultApplication().setProgram(xdgMime.program());
    DocumentWindow* document = app->documents().newDocument();
    // Searches the menus of the document window's bar; top-level entries without a menu count as
    // empty.
    const auto settingsItem = [&] {
        for (QAction* menu : document->menuBar()->actions()) {
            for (QAction* item : menu->menu() ? menu->menu()->actions() : QList<QAction*>()) {
                if (item->text() == QLatin1String("Settings..."))
                    return item;
            }
        }
        // The cast gives this return the same type as the one in the loop; a bare nullptr would
        // make the lambda's return type ambiguous.
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_TRUE(settingsItem() && settingsItem()->isEnabled());
    settingsItem()->trigger();
    SettingsWindow* first = app->settingsWindow();
    ASSERT_TRUE(first && first->isVisible());
    // A second trigger has to bring back the window already there: the same pointer, and still
    // just one visible.
    settingsItem()->trigger();
    EXPECT_EQ(app->settingsWindow(), first);
    EXPECT_EQ(visibleWindows<SettingsWindow>().size(), 1);
    EXPECT_EQ(first->tabs()->size(), QSize(480, 460));
    QStringList tabs;
    for (int i = 0; i < first->tabs()->count(); ++i)
        tabs.push_back(first->tabs()->tabText(i));
    EXPECT_EQ(tabs, QStringList({"General", "Editor", "Formats", "About"}));
}

TEST_F(Settings, EmptyStoreShowsTheDefaults)
{
    open();
    EXPECT_EQ(control<QComboBox>("newWindowBehavior").currentText(), QStringLiteral("Show Welcome screen"));
    EXPECT_EQ(control<QComboBox>("defaultZoom").currentText(), QStringLiteral("100%"));
    EXPECT_EQ(control<QLineEdit>("autoSaveInterval").text(), QStringLiteral("30"));
    // The expected state of each check box with nothing stored. askOnLaunch is on although its key
    // is absent, because the store holds the opposite: whether to suppress the question.
    const std::pair<const char*, bool> toggles[] = {
        {"showInspectorOnLaunch", true},
        {"showLayoutGuidesDefault", false},
        {"showColumnGuidesDefault", false},
        {"spellCheckEnabled", true},
        {"grammarCheckEnabled", false},
        {"autocorrectEnabled", true},
        {"smartQuotesEnabled", true},
        {"showWordCount", true},
        {"askOnLaunch", true},
        {"showHeaderDefault", false},
        {"showFooterDefault", false},
    };
    for (const auto& [name, on] : toggles)
        EXPECT_EQ(control<QCheckBox>(name).isChecked(), on) << name;
    EXPECT_EQ(control<QPushButton>("fontFamilyLink").text(), defaultSansFamily());
    EXPECT_EQ(control<QLineEdit>("defaultFontSize").text(), QStringLiteral("14"));
    EXPECT_EQ(control<QComboBox>("defaultLineSpacing").currentText(), QStringLiteral("1.5"));
    EXPECT_EQ(control<QComboBox>("defaultPageSize").currentText(), QStringLiteral("A4 (210 x 297 mm)"));
    EXPECT_EQ(control<QComboBox>("defaultMarginPreset").currentText(), QStringLiteral("Normal (1 in)"));
    EXPECT_EQ(control<QComboBox>("measurementUnit").currentText(), QStringLiteral("Inches (in)"));
    EXPECT_FALSE(shown("headerHeightRow"));
    EXPECT_FALSE(shown("customMarginsRow"));
    // Nothing was written by showing.
    EXPECT_FALSE(preferences->contains(QStringLiteral("autoSaveInterval")));
    // The margins count as Normal without a stored number, so opening the window must not turn
    // defaults into choices of the user.
    EXPECT_FALSE(preferences->contains(QStringLiteral("defaultMarginTop")));

    // Once their rows appear, the heights read the 50 pt that new documents
    // get when none is stored.
    control<QCheckBox>("showHeaderDefault").click();
    control<QCheckBox>("showFooterDefault").click();
    EXPECT_TRUE(shown("headerHeightRow"));
    EXPECT_EQ(control<QLineEdit>("defaultHeaderHeight").text(), QStringLiteral("50"));
    EXPECT_EQ(control<QLineEdit>("defaultFooterHeight").text(), QStringLiteral("50"));
}

TEST_F(Settings, ControlsStoreWhatTheUserSets)
{
    open({{"defaultFontSize", 0.0}});
    // A stored 0 shows as 0.
    EXPECT_EQ(control<QLineEdit>("defaultFontSize").text(), QStringLiteral("0"));

    // The box and its key are opposites: it starts checked, the first click unchecks it and stores
    // true for suppressing, and the second stores false.
    control<QCheckBox>("askOnLaunch").click();
    EXPECT_EQ(stored("suppressDefaultAppPrompt"), QVariant(true));
    control<QCheckBox>("askOnLaunch").click();
    EXPECT_EQ(stored("suppressDefaultAppPrompt"), QVariant(false));

    // Margins are stored in points, 72 to the inch, so a preset of 0.5 in writes 36 to all four
    // sides.
    choose("defaultMarginPreset", QStringLiteral("Narrow (0.5 in)"));
    for (const char* side :
         {"defaultMarginTop", "defaultMarginBottom", "defaultMarginLeft", "defaultMarginRight"})
        EXPECT_EQ(stored(side).toDouble(), 36) << side;
    // Custom only opens the fields: the 36 points of the previous preset stay and read as 36 / 72
    // = 0.50 inches.
    choose("defaultMarginPreset", QStringLiteral("Custom"));
    EXPECT_TRUE(shown("customMarginsRow"));
    EXPECT_EQ(control<QLineEdit>("defaultMarginTop").text(), QStringLiteral("0.50"));
    EXPECT_EQ(stored("defaultMarginTop").toDouble(), 36);

    // A unit changes only what the fields show.
    preferences->setValue(QStringLiteral("defaultMarginLeft"), 72.0);
    // The 72 points stored for the left margin are one inch and so read 2.54 in centimeters, while
    // the stored number stays 72.
    choose("measurementUnit", QStringLiteral("Centimeters (cm)"));
    EXPECT_EQ(control<QLineEdit>("defaultMarginLeft").text(), QStringLiteral("2.54"));
    EXPECT_EQ(control<QLabel>("marginRightLabel").text(), QStringLiteral("Right (cm)"));
    EXPECT_EQ(stored("defaultMarginLeft").toDouble(), 72);
    enter("defaultMarginTop", QStringLiteral("2.5"));
    // A centimeter counts as 28.3465 points here, so 2.5 gives 70.86625. The exact 72 / 2.54 would
    // give about 70.86614, which this comparison would not accept.
    EXPECT_DOUBLE_EQ(stored("defaultMarginTop").toDouble(), 70.86625);
    EXPECT_EQ(control<QLineEdit>("defaultMarginTop").text(), QStringLiteral("2.50"));

    // Text that is no number is never stored, nor is a margin a new
    // document could not take: one that leaves no room to write on the
    // default page, or one below zero.
    for (const char* refused : {"wide", "26", "-1"}) {
        // At 28.3465 points each, 26 cm come to about 737 points. With the 36 points at the
        // bottom, that leaves about 69 of A4's 842, which already counts as too little. After each
        // refusal the field goes back to the stored margin.
        SCOPED_TRACE(refused);
        enter("defaultMarginTop", QString::fromLatin1(refused));
        EXPECT_DOUBLE_EQ(stored("defaultMarginTop").toDouble(), 70.86625);
        EXPECT_EQ(control<QLineEdit>("defaultMarginTop").text(), QStringLiteral("2.50"));
    }

    // An unknown unit shows inches.
    preferences->setValue(QStringLiteral("measurementUnit"), QStringLiteral("mm"));
    EXPECT_EQ(control<QLineEdit>("defaultMarginLeft").text(), QStringLiteral("1.00"));
    EXPECT_EQ(control<QLabel>("marginRightLabel").text(), QStringLiteral("Right (in)"));
    // No item is selected for the unknown unit, so the box does not claim inches were chosen
    // although the fields use them.
    EXPECT_EQ(control<QComboBox>("measurementUnit").currentIndex(), -1);

    // A change from elsewhere shows at once.
    preferences->setValue(QStringLiteral("showWordCount"), false);
    EXPECT_FALSE(control<QCheckBox>("showWordCount").isChecked());
    preferences->setValue(QStringLiteral("defaultZoom"), 150);
    EXPECT_EQ(control<QComboBox>("defaultZoom").currentText(), QStringLiteral("150%"));
}

TEST_F(Settings, NumberFieldsReadTheUsersLocale)
{
    // The default locale belongs to the whole process, so it is kept here and put back at the end;
    // otherwise later tests would read and write numbers in German. The checks in between do not
    // leave the test early, so the last line is reached.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    open({{"defaultMarginPreset", "Custom"}});
    EXPECT_EQ(control<QLineEdit>("defaultMarginTop").text(), QStringLiteral("1,00"));
    // The comma is the decimal sign here: 1.25 inches are 1.25 × 72 = 90 points. Paragraph spacing
    // below is stored as typed, without a conversion.
    enter("defaultMarginTop", QStringLiteral("1,25"));
    EXPECT_EQ(stored("defaultMarginTop").toDouble(), 90);
    enter("defaultParagraphSpacing", QStringLiteral("6,5"));
    EXPECT_EQ(stored("defaultParagraphSpacing").toDouble(), 6.5);
    QLocale::setDefault(before);
}

// Space below a paragraph cannot be negative: a negative one drew every
// paragraph after the first over the one before it. The field refuses it,
// and one a settings file holds reads as none.
TEST_F(Settings, ParagraphSpacingRefusesNegativeValues)
{
    open();
    enter("defaultParagraphSpacing", QStringLiteral("12"));
    for (const QString& refused : {QStringLiteral("-100"), QStringLiteral("-0.5")}) {
        enter("defaultParagraphSpacing", refused);
        EXPECT_EQ(stored("defaultParagraphSpacing").toDouble(), 12) << refused.toStdString();
        EXPECT_EQ(control<QLineEdit>("defaultParagraphSpacing").text(), QStringLiteral("12"));
    }
    // Zero is the lowest value the field takes, so it must be stored and not refused with the
    // negative ones.
    enter("defaultParagraphSpacing", QStringLiteral("0"));
    EXPECT_EQ(stored("defaultParagraphSpacing").toDouble(), 0);

    // Goes past the field's check, as an edited file would. The field, the preferences' getter and
    // a new document must each read the -100 as 0.
    preferences->setValue(QStringLiteral("defaultParagraphSpacing"), -100.0);
    EXPECT_EQ(control<QLineEdit>("defaultParagraphSpacing").text(), QStringLiteral("0"));
    EXPECT_EQ(preferences->defaultParagraphSpacing(), 0);
    const TarnoDocument blank(*preferences);
    EXPECT_EQ(blank.attributedText->begin().blockFormat().bottomMargin(), 0);
}

TEST_F(Settings, AutoSaveIntervalRestartsAnOpenWindowsTimer)
{
    open();
    DocumentWindow* window = app->documents().newDocument();
    // The timer belongs to a window opened before the change, so the new interval has to reach
    // editors already running, not just later ones.
    QTimer& timer = window->findChild<TarnoEditorView*>()->autoSave().autoSaveTimer();
    ASSERT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 30'000);
    // The store keeps the 2 as entered, but the timer runs with 5,000 ms, whereas 30 seconds gave
    // the full 30,000: five seconds is the shortest interval used.
    enter("autoSaveInterval", QStringLiteral("2"));
    EXPECT_EQ(stored("autoSaveInterval"), QVariant(2.0));
    // The editor ticks at least every 5 seconds.
    EXPECT_EQ(timer.interval(), 5'000);
    EXPECT_TRUE(timer.isActive());
}

TEST_F(Settings, FontDialogStoresFamilyAndOnlyAChangedSize)
{
    open({{"defaultFontName", "DejaVu Sans"}, {"defaultFontSize", 11.5}});
    SettingsWindow& window = *app->settingsWindow();
    window.openFontPanel();
    QFontDialog* dialog = window.fontDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->currentFont().family(), QStringLiteral("DejaVu Sans"));
    // On the face the default font is drawn with, shown in a sample line.
    EXPECT_FALSE(dialog->currentFont().italic());
    EXPECT_EQ(dialog->currentFont().weight(), QFont::Normal);
    EXPECT_EQ(dialog->currentFont().styleName(), QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).styleName());
    bool sampleShown = false;
    // The sample is found by its kind, a line edit inside a group box of Qt's own font dialog.
    // isVisibleTo() asks whether it would show with the dialog, so a line hidden on purpose does
    // not count.
    for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
        if (const QLineEdit* sample = group->findChild<QLineEdit*>())
            sampleShown = sampleShown || (sample->isVisibleTo(dialog) && !sample->text().isEmpty());
    }
    EXPECT_TRUE(sampleShown);
    // Families, typefaces and sizes; no effects.
    for (QCheckBox* effect : dialog->findChildren<QCheckBox*>())
        EXPECT_FALSE(effect->isVisibleTo(dialog)) << effect->text().toStdString();

    QFont serif(QStringLiteral("DejaVu Serif"));
    // Takes the size the dialog reports, not 11.5, so that only the family differs when it is
    // accepted. The stored 11.5 must then survive untouched.
    serif.setPointSizeF(dialog->currentFont().pointSizeF());
    dialog->setCurrentFont(serif);
    dialog->accept();
    EXPECT_EQ(stored("defaultFontName"), QVariant(QStringLiteral("DejaVu Serif")));
    EXPECT_EQ(stored("defaultFontSize"), QVariant(11.5));
    EXPECT_EQ(control<QPushButton>("fontFamilyLink").text(), QStringLiteral("DejaVu Serif"));

    // Opening the panel again reuses the same dialog, which is why the pointer from the first
    // opening still serves. This time the size does change, to 18, and is stored.
    window.openFontPanel();
    QFont larger(QStringLiteral("DejaVu Serif"));
    larger.setPointSizeF(18);
    dialog->setCurrentFont(larger);
    dialog->accept();
    EXPECT_EQ(stored("defaultFontSize").toDouble(), 18);

    // A family that is not installed opens the dialog on the system font.
    preferences->setValue(QStringLiteral("defaultFontName"), QStringLiteral("No Such Family"));
    window.openFontPanel();
    EXPECT_NE(dialog->currentFont().family(), QStringLiteral("No Such Family"));
    // Cancelling stores nothing, so the link still names the missing family and not the one the
    // dialog fell back to.
    dialog->reject();
    EXPECT_EQ(control<QPushButton>("fontFamilyLink").text(), QStringLiteral("No Such Family"));
}

// The settings file is the user's to edit by hand: a font size written
// there that no font can be drawn at gives new documents, their layout and
// the font panel a size within the bounds every file reader keeps.
TEST_F(Settings, AFontSizeWrittenByHandIsKeptWithinTheBounds)
{
    struct Case
    {
        const char* written;
        double size;
    };
    // Sizes too large come down to 1638 and 0.01 goes up to 1, while a negative number or a text
    // is no size at all and gives the default of 14.
    const Case cases[] = {{"100000", 1638}, {"1e308", 1638}, {"0.01", 1}, {"-12", 14}, {"\"huge\"", 14}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.written);
        // The file is written as raw JSON and read by new preferences. start() would not do here,
        // since it clears the store.
        const QString settings =
            file(QStringLiteral("Tarno.json"), QByteArray(R"({"defaultFontSize": )") + each.written + '}');
        preferences = std::make_unique<Preferences>(Preferences::jsonSettings(settings));
        app = std::make_unique<TarnoApp>(*preferences, dir.filePath(QStringLiteral("recent.json")));
        app->defaultApplication().setProgram(xdgMime.program());

        DocumentWindow* window = app->documents().newDocument();
        // Typing goes to whichever window has the focus, so the new one must have the keyboard
        // first.
        ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
        ASSERT_TRUE(typeIntoFocus(QStringLiteral("Words")));
        turns();
        PagedDocumentView* pages = editorOf(window)->pageView();
        QTextCursor typed(pages->document());
        // charFormat() describes the character before the cursor, so position 3 reads the size of
        // a letter in the middle of the typed word.
        typed.setPosition(3);
        EXPECT_EQ(typed.charFormat().fontPointSize(), each.size);
        EXPECT_EQ(bodyText(window), QStringLiteral("Words"));
        EXPECT_GE(pages->pagedLayout()->pageCount(), 1);

        app->showSettingsWindow();
        app->settingsWindow()->openFontPanel();
        QFontDialog* dialog = app->settingsWindow()->fontDialog();
        ASSERT_TRUE(dialog && dialog->isVisible());
        EXPECT_LE(dialog->currentFont().pointSizeF(), 1638);
        dialog->reject();
        // Releases the application before the next round replaces the preferences it was built on.
        // GoogleTest calls this once more after the last round, which does no harm with no
        // application left.
        TearDown();
    }
}

TEST_F(Settings, TypingAFamilyKeepsTheFaceAndTheSample)
{
    open({{"defaultFontName", "DejaVu Sans"}, {"defaultFontSize", 12}});
    SettingsWindow& window = *app->settingsWindow();
    window.openFontPanel();
    QFontDialog* dialog = window.fontDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    // The dialog has several lists, so the one with the families is known by its content: it holds
    // an exact entry for Liberation Serif. The test therefore needs the Liberation and DejaVu
    // fonts installed.
    QListView* families = nullptr;
    for (QListView* list : dialog->findChildren<QListView*>()) {
        if (list->model() && !list->model()
                                  ->match(list->model()->index(0, 0), Qt::DisplayRole,
                                          QStringLiteral("Liberation Serif"), 1, Qt::MatchExactly)
                                  .isEmpty())
            families = list;
    }
    ASSERT_TRUE(families);
    families->setFocus();
    for (const char* family : {"Liberation Serif", "Liberation Mono", "DejaVu Serif"}) {
        SCOPED_TRACE(family);
        // Typing searches the list letter by letter and can stop at other families on the way; the
        // face must survive those too.
        QTest::keyClicks(families, QString::fromLatin1(family));
        // Letters typed within the keyboard input interval extend one search. Waiting it out makes
        // the next family's first letter start a new one.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        const QFont chosen = dialog->currentFont();
        EXPECT_EQ(chosen.family(), QString::fromLatin1(family));
        // The upright, regular face the user had, not the family's first face.
        EXPECT_FALSE(chosen.italic()) << chosen.styleName().toStdString();
        EXPECT_EQ(QFontInfo(chosen).weight(), QFont::Normal) << chosen.styleName().toStdString();
        QString sample;
        for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
            if (const QLineEdit* line = group->findChild<QLineEdit*>(); line && line->isVisibleTo(dialog))
                sample += line->text();
        }
        EXPECT_FALSE(sample.isEmpty());
    }
    dialog->reject();
}

TEST_F(Settings, DefaultApplicationRowShowsTheRealResult)
{
    {
        SCOPED_TRACE("already the default");
        // Each block starts its own application, but the script is shared, so its answers and its
        // log carry over from one block to the next.
        xdgMime.answer(DefaultApplication::desktopId());
        open();
        EXPECT_TRUE(shown("defaultAppCheckmark"));
        EXPECT_FALSE(shown("setAsDefaultButton"));
        EXPECT_FALSE(shown("askOnLaunch"));
        EXPECT_EQ(control<QLabel>("defaultAppStatus").text(),
                  QStringLiteral("Tarno is your default document editor"));
        EXPECT_EQ(control<QLabel>("defaultAppTypes").text(),
                  QStringLiteral("Applies to .docx, .doc, .rtf, .odt, .md, and .txt files"));
        TearDown();
    }
    {
        SCOPED_TRACE("another application");
        xdgMime.answer(QStringLiteral("other.desktop"));
        SettingsWindow& window = open();
        EXPECT_TRUE(shown("setAsDefaultButton"));
        EXPECT_FALSE(shown("defaultAppCheckmark"));
        EXPECT_EQ(control<QLabel>("defaultAppStatus").text(),
                  QStringLiteral("Tarno is not your default document editor"));
        EXPECT_EQ(control<QLabel>("defaultAppTypes").text(),
                  QStringLiteral("Applies to .docx, .doc, .rtf, .odt, .md, and .txt files"));
        control<QPushButton>("setAsDefaultButton").click();
        // The click only sets the registration going. The next defaultAppChecked brings the
        // outcome, and the row must not be read before it.
        ASSERT_TRUE(QSignalSpy(&window, &SettingsWindow::defaultAppChecked).wait(5000));
        EXPECT_TRUE(shown("defaultAppCheckmark"));
        EXPECT_FALSE(shown("setAsDefaultButton"));
        // The log holds a call's arguments on one line, so this matches only a single call that
        // names the types in this very order.
        const QString registered = QStringLiteral("default tarno.desktop ") +
                                   DefaultApplication::settingsTypes().join(QLatin1Char(' '));
        EXPECT_TRUE(xdgMime.calls().contains(registered))
            << xdgMime.calls().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(DefaultApplication::settingsTypes().size(), 6);
        EXPECT_TRUE(DefaultApplication::settingsTypes().contains(QStringLiteral("text/markdown")));
        TearDown();
    }
    {
        SCOPED_TRACE("registration fails");
        // The registration before this left Tarno as the answer. A blank answer takes it away, or
        // the window would open with the button hidden.
        xdgMime.answer(QString());
        xdgMime.failRegistration();
        SettingsWindow& window = open();
        control<QPushButton>("setAsDefaultButton").click();
        ASSERT_TRUE(QSignalSpy(&window, &SettingsWindow::defaultAppChecked).wait(5000));
        EXPECT_TRUE(shown("setAsDefaultButton"));
        EXPECT_FALSE(shown("defaultAppCheckmark"));
        EXPECT_EQ(control<QLabel>("defaultAppFailure").text(),
                  QStringLiteral("Tarno could not be made the default application."));
    }
}

// The launch question waits in the welcome window while the user makes
// Tarno the default from the settings: that answers it, and the document
// opened next does not ask it again.
TEST_F(Settings, SetAsDefaultHereAnswersTheLaunchQuestion)
{
    xdgMime.answer(QStringLiteral("other.desktop"));
    TarnoApp& tarno = launchAsking();
    ASSERT_TRUE(waitFor([&] { return defaultAppQuestion() != nullptr; }));
    ASSERT_EQ(defaultAppQuestion()->window(), tarno.welcomeWindow());

    // Not open(), which would start another application and lose the question that is waiting.
    tarno.showSettingsWindow();
    SettingsWindow& window = *tarno.settingsWindow();
    ASSERT_TRUE(QSignalSpy(&window, &SettingsWindow::defaultAppChecked).wait(5000));
    control<QPushButton>("setAsDefaultButton").click();
    ASSERT_TRUE(QSignalSpy(&window, &SettingsWindow::defaultAppChecked).wait(5000));
    ASSERT_TRUE(window.isDefaultApp());
    turns();
    EXPECT_EQ(defaultAppQuestion(), nullptr);

    DocumentWindow* document = tarno.documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return document->isVisible(); }));
    // Gives a question that should not come some turns of the event loop to appear in, once the
    // document shows.
    turns(10);
    EXPECT_EQ(defaultAppQuestion(), nullptr);
    // The question went away because it was answered, so no wish to suppress it may have been
    // stored.
    EXPECT_FALSE(preferences->contains(QStringLiteral("suppressDefaultAppPrompt")));
}

// The launch question's Set as Default claims five types, Markdown not
// among them; the settings then say what the question said: Tarno is the
// default document editor, for the types it now opens.
TEST_F(Settings, AfterTheLaunchQuestionsSetAsDefaultTheSettingsAgree)
{
    xdgMime.answer(QStringLiteral("other.desktop"));
    TarnoApp& tarno = launchAsking();
    ASSERT_TRUE(waitFor([&] { return defaultAppQuestion() != nullptr; }));
    QPushButton* setAsDefault = nullptr;
    // The question's buttons are told apart by their text.
    for (QPushButton* button : defaultAppQuestion()->findChildren<QPushButton*>())
        setAsDefault = button->text() == QStringLiteral("Set as Default") ? button : setAsDefault;
    ASSERT_TRUE(setAsDefault);
    setAsDefault->click();
    const QString registered =
        QStringLiteral("default tarno.desktop ") + DefaultApplication::launchTypes().join(QLatin1Char(' '));
    // The click returns before the script has run, so its log is the sign that the registration
    // reached it.
    ASSERT_TRUE(waitFor([&] { return xdgMime.calls().contains(registered); }));
    // Markdown keeps the application that opened it.
    xdgMime.answerFor(QStringLiteral("text/markdown"), QStringLiteral("other.desktop"));
    ASSERT_TRUE(waitFor([&] { return defaultAppQuestion() == nullptr; }));

    tarno.showSettingsWindow();
    SettingsWindow& window = *tarno.settingsWindow();
    ASSERT_TRUE(QSignalSpy(&window, &SettingsWindow::defaultAppChecked).wait(5000));
    EXPECT_TRUE(window.isDefaultApp());
    EXPECT_EQ(control<QLabel>("defaultAppStatus").text(),
              QStringLiteral("Tarno is your default document editor"));
    EXPECT_EQ(control<QLabel>("defaultAppTypes").text(),
              QStringLiteral("Applies to .docx, .doc, .rtf, .odt, and .txt files"));
    EXPECT_TRUE(shown("defaultAppCheckmark"));
    EXPECT_FALSE(shown("setAsDefaultButton"));
    EXPECT_FALSE(shown("askOnLaunch"));

    // The next launch, checking what the settings check, does not ask.
    app.reset();
    TarnoApp& next = launchAsking();
    ASSERT_TRUE(waitFor([&] { return next.welcomeWindow() && next.welcomeWindow()->isVisible(); }));
    // No signal tells that a question will not come, so the test waits a fixed time before it
    // looks.
    QTest::qWait(500);
    EXPECT_EQ(defaultAppQuestion(), nullptr);
}

TEST_F(Settings, AboutTab)
{
    start();
    app->defaultApplication().setProgram(xdgMime.program());
    // Built directly, to pass an icon path that does not exist: the view then shows its monogram.
    // control() does not reach this window, hence the lookups on the window itself.
    SettingsWindow window(*preferences, app->defaultApplication(), dir.filePath(QStringLiteral("none.svg")));
    QList<QUrl> opened;
    // Collects the addresses in place of opening them, so the clicks below start no browser.
    window.setOpenUrl([&opened](const QUrl& url) { opened.push_back(url); });
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("aboutVersion"))->text(),
              QStringLiteral("Version dev (build 0)"));
    EXPECT_TRUE(window.findChild<AppIconView*>(QStringLiteral("aboutIcon"))->showsMonogram());
    EXPECT_EQ(window.findChild<AppIconView*>(QStringLiteral("aboutIcon"))->size(), QSize(64, 64));
    // The links share one object name and are clicked in the order they are found; the addresses
    // are compared in that order too.
    for (QPushButton* link : window.findChildren<QPushButton*>(QStringLiteral("aboutLink")))
        link->click();
    const QString host = QStringLiteral("https://") + HelpSite::host();
    EXPECT_EQ(opened, QList<QUrl>({QUrl(host + "/tarno/whats-new"), QUrl(host + "/acknowledgements"),
                                   QUrl(host + "/privacy"), QUrl(host + "/terms")}));
    SettingsWindow withIcon(*preferences, app->defaultApplication(), QLatin1String(appIconPath));
    EXPECT_FALSE(withIcon.findChild<AppIconView*>(QStringLiteral("aboutIcon"))->showsMonogram());
}

TEST_F(Settings, OpensInTheMiddleOfTheScreenOfTheWindowThatAsked)
{
    start();
    app->defaultApplication().setProgram(xdgMime.program());
    DocumentWindow* document = app->documents().newDocument();
    // The settings open on the screen of the window that asked, so the document has to be active
    // before they do.
    document->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == document; }));
    app->showSettingsWindow();
    SettingsWindow& window = *app->settingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect available = document->screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(available.contains(frame));
    // Centers are whole pixels, so an odd difference between frame and screen can put them one
    // apart.
    EXPECT_LE(std::abs(frame.center().x() - available.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - available.center().y()), 1);

    // Moved by the user, closed and opened again: where the user left it.
    window.move(frame.topLeft() + QPoint(40, 30));
    turns();
    window.close();
    turns();
    app->showSettingsWindow();
    turns();
    EXPECT_EQ(window.frameGeometry().topLeft(), frame.topLeft() + QPoint(40, 30));
}

TEST_F(Settings, FitsOnAScreenTooShortForIt)
{
    SettingsWindow& window = open();
    const QSize usual = window.tabs()->size();
    // A 1280×720 screen scaled by half as much again.
    const QRect screen(0, 0, 853, 480);
    // Starts partly outside: with tabs 480 wide, the window reaches at least to 1080, past the
    // right edge at 853. The width fits once it has moved, but tabs 460 high leave just 20 pixels
    // for the rest of the window, so the height has to give.
    window.move(600, 300);
    window.fitInto(screen);
    turns();
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << window.frameGeometry().y();
    EXPECT_EQ(window.tabs()->width(), usual.width());
    EXPECT_LT(window.tabs()->height(), usual.height());
    // What no longer shows is scrolled to.
    auto* general = qobject_cast<QScrollArea*>(window.tabs()->widget(0));
    ASSERT_TRUE(general);
    // A maximum above zero means the page is taller than its view and can be scrolled.
    EXPECT_GT(general->verticalScrollBar()->maximum(), 0);

    // Back on a screen with room, it takes its usual size again.
    window.fitInto(QRect(0, 0, 1600, 1000));
    EXPECT_EQ(window.tabs()->size(), usual);
}

TEST_F(Settings, PopUpsAreWideEnoughForEveryItem)
{
    SettingsWindow& window = open();
    for (int tab = 0; tab < window.tabs()->count(); ++tab) {
        // A page is laid out when it shows, so each tab is brought to the front before its boxes
        // are measured.
        window.tabs()->setCurrentIndex(tab);
        turns();
        for (QComboBox* box : window.tabs()->widget(tab)->findChildren<QComboBox*>()) {
            for (int i = 0; i < box->count(); ++i) {
                SCOPED_TRACE(box->itemText(i).toStdString());
                // A box with this one item in the same font tells by its size hint how much width
                // the item needs, arrow and frame included.
                QComboBox alone;
                alone.setFont(box->font());
                alone.addItem(box->itemText(i));
                EXPECT_GE(box->width(), alone.sizeHint().width());
            }
        }
    }
}
