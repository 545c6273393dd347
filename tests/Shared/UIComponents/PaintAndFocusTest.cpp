/*
 * Checks two things across the whole set of controls: that they paint without Qt warnings under a
 * light and a dark palette, and that using them leaves the keyboard focus in the text field. A
 * table of factory functions supplies a new control for every palette, which is then shown in a
 * host window, grabbed to an image and, where its size is fixed, measured. Popovers and pop-up
 * lists are opened explicitly, because they are not part of the host's image. The focus test puts
 * the controls beside a line edit and clicks them in turn.
 */
#include "QtTestEnvironment.h"
#include "UIComponents/EmptyStateView.h"
#include "UIComponents/FontSizePicker.h"
#include "UIComponents/FontSizePopUpButton.h"
#include "UIComponents/FontVariantPicker.h"
#include "UIComponents/HighlightColorPicker.h"
#include "UIComponents/HighlightPopover.h"
#include "UIComponents/InspectorAccordion.h"
#include "UIComponents/InspectorPanel.h"
#include "UIComponents/NativeColorWell.h"
#include "UIComponents/ParagraphStylePicker.h"
#include "UIComponents/PopUpButton.h"
#include "UIComponents/SuiteStatusBar.h"
#include "UIComponents/SystemFontPicker.h"
#include "UIComponents/TbHoverButton.h"
#include "UIComponents/TbTextButton.h"
#include "UIComponents/ToolbarColorButton.h"
#include "UIComponents/VisualEffectBackground.h"
#include "UIComponents/ZoomControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tarno {
namespace {

// One row of the paint test. The factory returns an unowned widget, and the caller must hand it to
// a parent or layout that will delete it.
struct ControlCase
{
    const char* name;
    std::function<QWidget*()> make;
    // A default QSize is -1 by -1, so isValid() is false and the size check is skipped.
    QSize expectedSize; // empty when the control sizes itself by its content
};

// Returns factories and not widgets, since each control is built twice, once for each palette, and
// each copy dies with its host.
std::vector<ControlCase> controls()
{
    return {
        {"TbHoverButton", [] { return new TbHoverButton("sidebar.trailing", "Toggle", true); }, {28, 24}},
        {"TbTextButton", [] { return new TbTextButton("B", "Bold"); }, {}},
        {"InspectorAccordion",
         [] {
             auto* a = new InspectorAccordion("Selection", true);
             a->addContent(new QLabel("Text"));
             return a;
         },
         {}},
        {"InspectorPanel", [] { return new InspectorPanel; }, {}},
        {"ZoomControl", [] { return new ZoomControl(1.25); }, {}},
        {"SuiteStatusBar",
         [] {
             auto* bar = new SuiteStatusBar;
             bar->addItem(new QLabel("Page 1 of 3"));
             return bar;
         },
         {}},
        {"EmptyStateView",
         [] { return new EmptyStateView("bubble.left", "No Comments", "Nothing yet."); },
         {}},
        {"ParagraphStylePicker", [] { return new ParagraphStylePicker("Heading 1", 110); }, {}},
        {"SystemFontPicker", [] { return new SystemFontPicker("Tarno Missing Family", 140); }, {}},
        {"FontVariantPicker", [] { return new FontVariantPicker("DejaVu Sans", "Bold", 90); }, {}},
        {"FontSizePicker", [] { return new FontSizePicker(15, 58); }, {}},
        {"NativeColorWell", [] { return new NativeColorWell(QColor("#3366CC")); }, {32, 22}},
        {"HighlightColorPicker", [] { return new HighlightColorPicker(QColor("#FFF266")); }, {40, 30}},
        {"ToolbarColorButton",
         [] { return new ToolbarColorButton("A", QFont(), Qt::red, std::nullopt, false); },
         {38, 30}},
        {"VisualEffectBackground",
         [] {
             return new VisualEffectBackground(VisualEffectView::Material::sidebar,
                                               VisualEffectView::BlendingMode::withinWindow,
                                               VisualEffectView::State::active);
         },
         {}},
    };
}

TEST(PaintTest, EveryControlPaintsWithoutWarningsInLightAndDark)
{
    for (const ControlCase& control : controls()) {
        for (const QPalette& palette : {test::lightPalette(), test::darkPalette()}) {
            SCOPED_TRACE(control.name);
            QWidget host;
            // Set before the control is added, so the control inherits the palette from its host
            // when the layout takes it in.
            host.setPalette(palette);
            auto* layout = new QHBoxLayout(&host);
            QWidget* widget = control.make();
            layout->addWidget(widget);
            host.resize(400, 300);
            // Starts after construction and before show, so it covers the showing, layout and
            // painting of the control but not its constructor.
            test::WarningCatcher catcher;
            host.show();
            const QImage image = host.grab().toImage();
            EXPECT_FALSE(image.isNull());
            if (control.expectedSize.isValid())
                EXPECT_EQ(widget->size(), control.expectedSize);
            EXPECT_TRUE(catcher.warnings().isEmpty()) << catcher.warnings().join('\n').toStdString();
        }
    }
}

TEST(PaintTest, ThePopoverAndThePopUpListsPaintInBothAppearances)
{
    for (const QPalette& palette : {test::lightPalette(), test::darkPalette()}) {
        QWidget host;
        host.setPalette(palette);
        auto* picker = new HighlightColorPicker(std::nullopt, &host);
        auto* styles = new ParagraphStylePicker("", 110, &host);
        // There is no layout here, and both pickers start at the origin. Moving this one to x = 60
        // clears the 40 pixel highlight picker.
        styles->move(60, 0);
        host.resize(300, 200);
        host.show();
        picker->setPopoverShown(true);
        test::WarningCatcher catcher;
        EXPECT_FALSE(picker->popover()->grab().isNull());
        // The list's view is grabbed while it is open, then closed before the catcher is read, so
        // warnings from closing count too.
        styles->popUpButton()->showPopup();
        EXPECT_FALSE(styles->popUpButton()->view()->grab().isNull());
        styles->popUpButton()->hidePopup();
        picker->setPopoverShown(false);
        EXPECT_TRUE(catcher.warnings().isEmpty()) << catcher.warnings().join('\n').toStdString();
    }
}

TEST(FocusTest, ControlsLeaveTheKeyboardFocusInTheText)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* text = new QLineEdit(&window);
    auto* hoverButton = new TbHoverButton("bold", "Bold");
    auto* textButton = new TbTextButton("B", "Bold");
    auto* sizes = new FontSizePicker(12);
    auto* highlight = new HighlightColorPicker(QColor(Qt::yellow));
    auto* colorButton = new ToolbarColorButton("A", QFont(), Qt::red, std::nullopt, false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{text, hoverButton, textButton, sizes, highlight, colorButton})
        layout->addWidget(w);
    window.show();
    // A widget has the focus only while its window is the active one, so without this the check on
    // the line edit would fail before any control is clicked.
    QApplication::setActiveWindow(&window);
    text->setFocus();
    ASSERT_TRUE(text->hasFocus());

    QTest::mouseClick(hoverButton, Qt::LeftButton);
    QTest::mouseClick(textButton, Qt::LeftButton);
    // The picker was given yellow, so this half applies it; without a colour it would open the
    // popover. The click at (5, 5) below likewise hits the body of the colour button and not the
    // strip that opens the panel.
    QTest::mouseClick(highlight->applyButton(), Qt::LeftButton);
    QTest::mouseClick(colorButton, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(text->hasFocus());

    // Choosing from a pop-up list hands the focus back to the text.
    std::vector<double> picked;
    QObject::connect(sizes, &FontSizePicker::sizeChange, [&](double s) { picked.push_back(s); });
    sizes->popUpButton()->showPopup();
    QAbstractItemView* list = sizes->popUpButton()->view();
    // The combo box index serves as the model row. The click goes to the viewport, because that is
    // the widget in an item view that receives the mouse and whose coordinates visualRect uses.
    const QModelIndex item = list->model()->index(sizes->popUpButton()->indexOfTitle("18"), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    EXPECT_EQ(picked, std::vector<double>{18});
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), text);
}

} // namespace
} // namespace tarno
