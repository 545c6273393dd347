/*
 * Shows a small popup at a footnote marker and writes its text back to the document when it goes.
 * show() fills the popup and remembers the note's uid, its target and, for a new marker, the state
 * of the undo history. Done, Return and close() all lead to the popup being hidden; its hideEvent
 * calls popupHidden, which has commitText find the marker by uid and merge the text into its
 * format. The one shared controller holds one popup at a time, through a QPointer that becomes
 * null when Qt deletes the widget.
 */
#include "Commands/FootnotePopover.h"

#include "Commands/CommandScope.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextAttributes.h"
#include "UIComponents/PopupWithoutGrab.h"
#include "UIComponents/TextFields.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace tarno {

// The popup itself: frameless, closed by a click outside it, telling its
// controller when it goes.
class FootnotePopover : public QWidget
{
public:
    // `owner` is the window the note's marker is in: the popup is that
    // window's, and goes when another window is turned to.
    FootnotePopover(QWidget* owner, const std::function<void()>& done, std::function<void()> hidden)
        : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), m_hidden(std::move(hidden))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setFixedSize(300, 120);
        setAutoFillBackground(true);
        title = new QLabel(this);
        title->setGeometry(12, 12, 200, 18);
        QFont bold = QApplication::font();
        bold.setPointSizeF(11);
        bold.setBold(true);
        title->setFont(bold);
        title->setForegroundRole(QPalette::PlaceholderText);
        editor = new PlainTextField(this);
        editor->setGeometry(12, 34, 276, 50);
        editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QFont body = QApplication::font();
        body.setPointSizeF(12);
        editor->setFont(body);
        // The filter sees a key before the editor does, which would otherwise break the line at
        // Return.
        editor->installEventFilter(this);
        doneButton = new QPushButton(QStringLiteral("Done"), this);
        doneButton->setGeometry(220, 88, 68, 28);
        doneButton->setDefault(true);
        QObject::connect(doneButton, &QPushButton::clicked, this, done);
        // Closing its window stores the note first, so that closing asks
        // about it as about any edit; whatever else ends it stores it too.
        new PopupWithoutGrab(*this, [this](PopupWithoutGrab::Leaving) { close(); });
    }

    QLabel* title = nullptr;
    QPlainTextEdit* editor = nullptr;
    QPushButton* doneButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Return is Done; Shift+Return still breaks the line.
        if (watched == editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & Qt::ShiftModifier)) {
                // Goes the same way as a click with the mouse; returning true afterwards keeps the
                // key out of the note.
                doneButton->click();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (m_hidden) {
            // Taken out of the member before the call, so that another hide, even one during the
            // call, finds nothing to run. The member is emptied explicitly because a moved-from
            // std::function has no specified content.
            const std::function<void()> hidden = std::move(m_hidden);
            m_hidden = {};
            hidden();
        }
    }

private:
    std::function<void()> m_hidden;
};

namespace {

// Below the marker where the screen has room, else above it, and always
// whole on the marker's screen: a note typed into must be seen.
QPoint besideMarker(const QRect& marker, const QSize& size, const QScreen* screen)
{
    QPoint where(marker.left(), marker.top() + marker.height());
    if (!screen) {
        return where;
    }
    // bottom() and right() name the last pixel inside, hence the + 1. On a screen from 0 to 799, a
    // popup 120 high under a marker at 700 that is 20 high would end at 720 + 120 = 840, past 800;
    // 700 - 120 = 580 is on the screen, so it goes there. The std::max in the clamps keeps the
    // upper bound from falling below the lower one when the popup is larger than the screen.
    const QRect area = screen->availableGeometry();
    if (where.y() + size.height() > area.bottom() + 1 && marker.top() - size.height() >= area.top()) {
        where.setY(marker.top() - size.height());
    }
    where.setX(std::clamp(where.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    where.setY(std::clamp(where.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    return where;
}

} // namespace

FootnotePopoverController& FootnotePopoverController::shared()
{
    // Created at the first call and never deleted, so no destructor runs for it after the
    // application object is gone.
    static auto* controller = new FootnotePopoverController();
    return *controller;
}

void FootnotePopoverController::show(const QString& uid, const QString& label, const QString& currentText,
                                     const QRectF& anchor, QWidget* view, const CommandTarget& source,
                                     bool inserted)
{
    // Must come first: closing stores the open note, which still needs the old m_uid and m_source.
    close();
    m_uid = uid;
    m_source = source;
    m_insertion.reset();
    // Recorded before anything can be typed, so that commitText can tell whether the text has
    // changed since the marker went in.
    if (QTextDocument* text = source.document(); inserted && text) {
        m_insertion = Insertion{text, text->availableUndoSteps(), text->revision()};
    }
    auto* popup = new FootnotePopover(
        view ? view->window() : nullptr, [this] { donePressed(); }, [this] { popupHidden(); });
    m_popup = popup;
    popup->title->setText(QStringLiteral("Footnote ") + label);
    popup->editor->setPlainText(currentText == footnotePlaceholderText() ? QString() : currentText);
    // Rounded outwards to whole pixels: an anchor from 10.4 to 30.4 becomes 10 to 31.
    QRect marker = anchor.toAlignedRect();
    if (view) {
        marker.moveTopLeft(view->mapToGlobal(marker.topLeft()));
    }
    // Without a view the anchor counts as screen coordinates, and the screen is the one under its
    // centre.
    popup->move(besideMarker(marker, popup->size(),
                             view ? view->screen() : QGuiApplication::screenAt(marker.center())));
    popup->show();
    // Runs from the event loop, once the popup is shown. With the popup as its context the call is
    // dropped if the popup is deleted first.
    QTimer::singleShot(0, popup, [popup] {
        popup->editor->setFocus(Qt::PopupFocusReason);
        if (!popup->editor->document()->isEmpty()) {
            popup->editor->selectAll();
        }
    });
}

void FootnotePopoverController::commitText()
{
    // Needs m_popup still set, as the text is read from its editor.
    QTextDocument* text = m_source.document();
    if (!m_popup || !text) {
        return;
    }
    QString note = m_popup->editor->toPlainText();
    if (note.isEmpty()) {
        note = footnotePlaceholderText();
    }
    // Runs that already have this text are left out, so an unchanged note opens no edit. The
    // positions collected stay valid through the loop below, because merging a format moves no
    // characters.
    std::vector<FootnoteRun> targets;
    for (const FootnoteRun& run : footnoteRuns(*text)) {
        if (run.uid == m_uid && run.text != note) {
            targets.push_back(run);
        }
    }
    // Taken before the early return, so it serves one commit at most, whether or not that commit
    // writes anything.
    const std::optional<Insertion> insertion = std::exchange(m_insertion, std::nullopt);
    if (targets.empty()) {
        return;
    }
    // The same document with the same number of undo steps can still hold other changes, so the
    // revision must match too.
    const bool joinsInsertion = insertion && insertion->text == text &&
                                insertion->undoSteps == text->availableUndoSteps() &&
                                insertion->revision == text->revision();
    CommandScope scope(m_source);
    QTextCursor& edit = scope.edit(joinsInsertion);
    // Holds the note's text alone; merging it leaves the marker's number, id and look as they are.
    QTextCharFormat change;
    setValue(change, TextKeys::footnoteText, note);
    for (const FootnoteRun& run : targets) {
        edit.setPosition(run.from);
        edit.setPosition(run.to, QTextCursor::KeepAnchor);
        edit.mergeCharFormat(change);
    }
}

void FootnotePopoverController::close()
{
    // The popup is hidden within this call, so the note is stored before show() goes on to the
    // next one.
    if (m_popup) {
        m_popup->close();
    }
    m_popup = nullptr;
}

void FootnotePopoverController::donePressed()
{
    // Stores nothing itself: hiding the popup does that.
    close();
}

void FootnotePopoverController::popupHidden()
{
    // Every way out of the popup commits, once.
    if (m_closing) {
        return;
    }
    // Turns away a nested call while the note is being stored. m_popup is cleared only after
    // commitText, which reads the editor through it.
    m_closing = true;
    commitText();
    m_closing = false;
    m_popup = nullptr;
    // The keys and shortcuts typed next belong to the page again.
    m_source.focus();
}

QWidget* FootnotePopoverController::popup() const
{
    return m_popup;
}

QPlainTextEdit* FootnotePopoverController::editor() const
{
    return m_popup ? m_popup->editor : nullptr;
}

QPushButton* FootnotePopoverController::doneButton() const
{
    return m_popup ? m_popup->doneButton : nullptr;
}

QString FootnotePopoverController::title() const
{
    return m_popup ? m_popup->title->text() : QString();
}

} // namespace tarno
