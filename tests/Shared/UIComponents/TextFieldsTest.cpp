// The application's text fields paste from whatever another program left on
// the X clipboard, or from nothing at all, without a crash, whichever way
// the paste is asked for: a one-line field takes the first line with text,
// a multi-line field the whole text, and a paste that would make the field
// longer than it holds is refused whole.

#include "UIComponents/TextFields.h"
#include "ForeignClipboard.h"
#include "QtTestEnvironment.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarno {
namespace {

using test::ForeignClipboard;
using Holding = ForeignClipboard::Holding;

// Lines of text from another program, `size` characters in all.
QString manyLines(qsizetype size)
{
    QString text;
    text.reserve(size + 64);
    for (int line = 0; text.size() < size; ++line)
        text += QStringLiteral("Line %1 of a long paste.\n").arg(line);
    return text;
}

struct Source
{
    const char* name;
    // What another program copies; null when nothing was copied.
    std::function<std::unique_ptr<ForeignClipboard>()> copy;
    // Whether that program has quit before the paste.
    bool ownerQuits = false;
    // What a one-line and a multi-line field gain.
    QString lineGains;
    QString textGains;
};

std::unique_ptr<ForeignClipboard> copied(Holding holding, const QString& text = {})
{
    return std::make_unique<ForeignClipboard>(holding, text);
}

std::vector<Source> sources()
{
    const QString lines = QStringLiteral("\n  \n first line\r\nsecond line\n");
    const QString tenMegabytes = manyLines(10'000'000);
    return {
        {"nothing copied", nullptr, false, {}, {}},
        {"owner quit", [] { return copied(Holding::text, QStringLiteral("gone")); }, true, {}, {}},
        {"picture only", [] { return copied(Holding::picture); }, false, {}, {}},
        {"private type only", [] { return copied(Holding::fragment); }, false, {}, {}},
        {"lines", [=] { return copied(Holding::text, lines); }, false, QStringLiteral(" first line"),
         QStringLiteral("\n  \n first line\nsecond line\n")},
        {"10 MB of lines",
         [=] { return copied(Holding::text, tenMegabytes); },
         false,
         QStringLiteral("Line 0 of a long paste."),
         {}},
        {"10 MB on one line",
         [=] {
             return copied(Holding::text, QString(tenMegabytes).replace(QLatin1Char('\n'), QLatin1Char(' ')));
         },
         false,
         {},
         {}},
    };
}

struct Way
{
    const char* name;
    std::function<void(QWidget& field, QWidget& surface)> paste;
};

void pasteFromContextMenu(QWidget& surface)
{
    const QPoint at = surface.rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, surface.mapToGlobal(at));
    QApplication::sendEvent(&surface, &event);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* paste = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(QLatin1String("&Paste")))
            paste = action;
    }
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
}

std::vector<Way> ways()
{
    return {
        {"Ctrl+V", [](QWidget& field, QWidget&) { QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert",
         [](QWidget& field, QWidget&) { QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier); }},
        // Past the end of the text, where the caret already is.
        {"middle button",
         [](QWidget&, QWidget& surface) {
             QTest::mouseClick(&surface, Qt::MiddleButton, {},
                               QPoint(surface.width() - 4, surface.height() - 4));
         }},
        {"context menu", [](QWidget&, QWidget& surface) { pasteFromContextMenu(surface); }},
        // The Edit menu's plain paste finds the focused field's slot by name.
        {"Edit menu",
         [](QWidget& field, QWidget&) { QMetaObject::invokeMethod(&field, "pasteAsPlainText"); }},
    };
}

TEST(TextFields, PasteWhateverTheClipboardHoldsEveryWayWithoutACrash)
{
    if (!test::onX11())
        return test::rerunOnX11();
    const QString start = QStringLiteral("Start");
    LineField line;
    PlainTextField text;
    line.resize(300, 30);
    text.resize(300, 120);
    line.show();
    text.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&line));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&text));

    for (const Source& source : sources()) {
        SCOPED_TRACE(source.name);
        const std::unique_ptr<ForeignClipboard> clipboard = source.copy ? source.copy() : nullptr;
        ASSERT_TRUE(!clipboard || clipboard->ready());
        if (source.ownerQuits) {
            ASSERT_TRUE(clipboard->quit());
        }
        for (const Way& way : ways()) {
            SCOPED_TRACE(way.name);
            line.setText(start);
            way.paste(line, line);
            EXPECT_EQ(line.text(), start + source.lineGains);

            text.setPlainText(start);
            text.moveCursor(QTextCursor::End);
            way.paste(text, *text.viewport());
            EXPECT_EQ(text.toPlainText(), start + source.textGains);
        }
    }
}

} // namespace
} // namespace tarno
