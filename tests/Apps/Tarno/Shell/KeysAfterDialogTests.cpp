// A dialog, a panel or a question closes and the user types on: the words
// go into the window that opened it. As a dialog closes the desktop gives
// the keyboard to a window of its own choice, at times another document
// hidden behind; these tests play that desktop.

#include "ShellTestSupport.h"

#include <QAction>
#include <QTimer>

#include <functional>
#include <vector>

using namespace tarno;
using namespace tarno::test;

namespace {

// The desktop that, as any dialog closes, hands the keyboard to `behind`
// before the application asks for anything.
class DesktopFallingBackTo : public QObject
{
public:
    explicit DesktopFallingBackTo(QWidget* behind) : m_behind(behind)
    {
        // Installed last, it hears of a dialog closing first.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~DesktopFallingBackTo() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->windowType() == Qt::Dialog && m_behind)
                m_behind->windowHandle()->requestActivate();
        }
        return false;
    }

private:
    QPointer<QWidget> m_behind;
};

class KeysAfterDialog : public ShellFixture
{
protected:
    static QAction* menuItem(QWidget* window, const QString& text)
    {
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // Answers the first question that comes up with `answer`.
    static void answerNextQuestion(QMessageBox::StandardButton answer)
    {
        auto* timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
            const QList<QMessageBox*> boxes = visibleWindows<QMessageBox>();
            if (boxes.isEmpty())
                return;
            if (QAbstractButton* button = boxes.front()->button(answer))
                button->click();
            timer->deleteLater();
        });
        timer->start();
    }
};

} // namespace

TEST_F(KeysAfterDialog, TheWindowThatOpenedADialogTakesTheKeysWhenItCloses)
{
    TarnoApp& tarno = start();
    const QString existing = file(QStringLiteral("existing.pdf"), "an older export");
    DocumentWindow* behind = tarno.documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == behind->windowHandle(); }));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Behind ")));
    DocumentWindow* front = tarno.documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == front->windowHandle(); }));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Front ")));

    struct Case
    {
        const char* name;
        std::function<void()> askAndAnswer;
    };
    const std::vector<Case> cases = {
        // The file dialog, then its question whether to replace the file.
        {"export onto an existing file",
         [&] {
             menuItem(front, QStringLiteral("Export as PDF..."))->trigger();
             ASSERT_TRUE(waitFor([] { return !visibleWindows<QFileDialog>().isEmpty(); }));
             QFileDialog* dialog = visibleWindows<QFileDialog>().front();
             dialog->selectFile(existing);
             answerNextQuestion(QMessageBox::Yes);
             static_cast<QDialog*>(dialog)->accept();
             ASSERT_TRUE(waitFor([&] { return QFile(existing).size() > qint64(sizeof("an older export")); }));
         }},
        {"a question answered Cancel",
         [&] {
             front->close();
             ASSERT_TRUE(waitFor([] { return !visibleWindows<QMessageBox>().isEmpty(); }));
             visibleWindows<QMessageBox>().front()->button(QMessageBox::Cancel)->click();
         }},
    };
    QString typedInFront = QStringLiteral("Front ");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const DesktopFallingBackTo desktop(behind);
        each.askAndAnswer();
        ASSERT_TRUE(waitFor([&] {
            return visibleWindows<QDialog>().isEmpty() &&
                   QGuiApplication::focusWindow() == front->windowHandle();
        }));
        turns(5);
        ASSERT_TRUE(typeIntoFocus(QStringLiteral("typed on")));
        typedInFront += QStringLiteral("typed on");

        EXPECT_EQ(bodyText(front), typedInFront);
        EXPECT_EQ(bodyText(behind), QStringLiteral("Behind "));
    }
}

// "Yes" chosen with Alt+Y is clicked a moment later, once the button has
// been shown pressed; the user, typing on at once, meant the keys typed in
// that moment for the document, not for the question still in front.
TEST_F(KeysAfterDialog, KeysTypedWhileAnAnswersKeyClicksItsButtonGoToTheDocument)
{
    TarnoApp& tarno = start();
    const QString existing = file(QStringLiteral("existing.pdf"), "an older export");
    DocumentWindow* window = tarno.documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Typed ")));

    menuItem(window, QStringLiteral("Export as PDF..."))->trigger();
    ASSERT_TRUE(waitFor([] { return !visibleWindows<QFileDialog>().isEmpty(); }));
    QFileDialog* dialog = visibleWindows<QFileDialog>().front();
    dialog->selectFile(existing);
    bool answered = false;
    auto* answer = new QTimer(qApp);
    answer->setInterval(20);
    QObject::connect(answer, &QTimer::timeout, answer, [answer, &answered] {
        const QList<QMessageBox*> boxes = visibleWindows<QMessageBox>();
        if (boxes.isEmpty() || !QTest::qWaitForWindowActive(boxes.front()))
            return;
        QWindow* question = boxes.front()->windowHandle();
        QTest::keyClick(question, Qt::Key_Y, Qt::AltModifier);
        typeBeforeTheDesktopMoves(question, QStringLiteral("at"));
        answered = true;
        answer->deleteLater();
    });
    answer->start();
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(waitFor([&] { return QFile(existing).size() > qint64(sizeof("an older export")); }));
    ASSERT_TRUE(waitFor([&] {
        return visibleWindows<QDialog>().isEmpty() &&
               QGuiApplication::focusWindow() == window->windowHandle();
    }));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral(" once")));
    EXPECT_EQ(bodyText(window), QStringLiteral("Typed at once"));
}
