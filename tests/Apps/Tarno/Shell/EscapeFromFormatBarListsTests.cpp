// The format bar's lists, used with the mouse and the keyboard together on
// a real X server: a list closed with Escape gives the keys back to the
// page, as a pick from it does.

#include "OtherProgram.h"
#include "QtTestEnvironment.h"
#include "ShellTestSupport.h"

#include "UIComponents/FontSizePicker.h"
#include "UIComponents/FontVariantPicker.h"
#include "UIComponents/ParagraphStylePicker.h"
#include "UIComponents/SystemFontPicker.h"
#include "Window/FormatBar.h"

#include <QComboBox>
#include <QStandardPaths>

using namespace tarno;
using namespace tarno::test;

namespace {

class EscapeFromFormatBarLists : public ShellFixture
{
};

} // namespace

// After each list is opened and closed with Escape, the words typed go on
// into the text, and Ctrl+S writes them.
TEST_F(EscapeFromFormatBarLists, WordsTypedAfterEscapeAreSaved)
{
    if (!onX11())
        return rerunOnX11(WindowManager::Openbox);
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    TarnoApp& tarno = start();
    const QString path = file(QStringLiteral("notes.md"), "# Notes\n\nSome words.\n");
    DocumentWindow* window = openToType(tarno, path);
    ASSERT_TRUE(window);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")}));
    const FormatBar& bar = *window->findChild<FormatBar*>();
    const std::pair<const char*, QWidget*> lists[] = {
        {"style", &bar.stylePicker()},
        {"font", &bar.fontPicker()},
        {"variant", &bar.variantPicker()},
        {"size", &bar.sizePicker()},
    };
    QStringList typed;
    for (const auto& [name, picker] : lists) {
        SCOPED_TRACE(name);
        auto* list = picker->findChild<QComboBox*>();
        ASSERT_TRUE(list);
        ASSERT_TRUE(clickAt(list->mapToGlobal(list->rect().center())));
        ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        const QString word = QStringLiteral(" after") + QLatin1String(name);
        ASSERT_TRUE(typeOnKeyboard(word));
        typed << word;
        EXPECT_TRUE(waitFor([&] { return bodyText(window).endsWith(typed.join(QString())); }))
            << bodyText(window).toStdString();
    }

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    const auto saved = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(waitFor([&] {
        return saved().contains(QStringLiteral("Some words.") + typed.join(QString()));
    })) << saved().toStdString();
}
