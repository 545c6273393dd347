/*
 * Clicks through the highlight picker and the toolbar colour button, and checks which colour they
 * store, show and report. Both controls emit an edited signal for a new choice and a change signal
 * for applying a colour; a new choice sends edited first, and by the time of change the control
 * already holds the colour. The tests write both signals to one string list, so a single
 * comparison covers order, values and count. The colour button also works through the shared
 * ColorPanel, which has to be closed after each test.
 */
#include "QtTestEnvironment.h"
#include "Themes/SuiteTheme.h"
#include "UIComponents/ColorPanel.h"
#include "UIComponents/ColorWell.h"
#include "UIComponents/HighlightColorPicker.h"
#include "UIComponents/HighlightPopover.h"
#include "UIComponents/ToolbarColorButton.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// Gives the colour as #rrggbb, so a difference in alpha does not show in the logs. An invalid
// QColor prints as #000000 and not as "none", which is kept for an empty optional.
QString describe(const std::optional<QColor>& color)
{
    return color ? color->name() : QStringLiteral("none");
}

// Looks a preset up by its exact name. An unknown name returns an invalid QColor, whose name() is
// #000000, so a misspelt name makes a comparison fail without saying why.
QColor preset(const QString& name)
{
    for (const auto& p : HighlightColorPicker::presetColors()) {
        if (p.name == name)
            return p.color;
    }
    return {};
}

// Records the picker's reports, with the colour the picker held at each.
struct HighlightLog
{
    // Both lambdas capture this, and the connections end with the picker, not with the log. The
    // log must therefore stay in place, neither moved nor destroyed, for as long as the picker can
    // still report.
    explicit HighlightLog(HighlightColorPicker& picker)
    {
        QObject::connect(&picker, &HighlightColorPicker::colorEdited,
                         [this](std::optional<QColor> c) { events << "edited " + describe(c); });
        QObject::connect(&picker, &HighlightColorPicker::colorChange,
                         [this, &picker](std::optional<QColor> c) {
                             events << "change " + describe(c) + " holding " + describe(picker.color());
                         });
    }
    QStringList events;
};

// Each test gets a new window and a picker with no colour and nothing remembered. The window is
// the picker's parent and deletes it, so the raw pointer needs no clean-up.
class HighlightColorPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        picker = new HighlightColorPicker(std::nullopt, &window);
        window.resize(200, 100);
        window.show();
    }

    QWidget window;
    HighlightColorPicker* picker = nullptr;
};

TEST_F(HighlightColorPickerTest, OffersTheEightPresetsInOrder)
{
    const std::vector<std::pair<QString, QColor>> expected = {
        {"Yellow", QColor::fromRgbF(1.0f, 0.95f, 0.4f)}, {"Green", QColor::fromRgbF(0.6f, 0.95f, 0.55f)},
        {"Cyan", QColor::fromRgbF(0.55f, 0.9f, 1.0f)},   {"Pink", QColor::fromRgbF(1.0f, 0.7f, 0.78f)},
        {"Orange", QColor::fromRgbF(1.0f, 0.8f, 0.4f)},  {"Purple", QColor::fromRgbF(0.82f, 0.7f, 1.0f)},
        {"Red", QColor::fromRgbF(1.0f, 0.6f, 0.6f)},     {"Gray", QColor::fromRgbF(0.85f, 0.85f, 0.85f)},
    };
    const auto& presets = HighlightColorPicker::presetColors();
    ASSERT_EQ(presets.size(), expected.size());
    for (size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(presets[i].name, expected[i].first);
        EXPECT_EQ(presets[i].color, expected[i].second);
    }
    EXPECT_EQ(picker->size(), QSize(40, 30));
    EXPECT_EQ(picker->applyButton()->size(), QSize(26, 30));
    EXPECT_EQ(picker->chevronButton()->size(), QSize(14, 30));
    EXPECT_EQ(picker->applyButton()->toolTip(), "Apply Highlight");
    EXPECT_EQ(picker->chevronButton()->toolTip(), "Choose Highlight Color");

    picker->setPopoverShown(true);
    ASSERT_NE(picker->popover(), nullptr);
    EXPECT_EQ(picker->popover()->width(), 150);
    for (const auto& p : presets) {
        QAbstractButton* swatch = picker->popover()->swatch(p.name);
        ASSERT_NE(swatch, nullptr) << p.name.toStdString();
        EXPECT_EQ(swatch->toolTip(), p.name);
        EXPECT_EQ(swatch->size(), QSize(28, 28));
    }
    // Four columns: the fifth preset starts the second row.
    EXPECT_EQ(picker->popover()->swatch("Orange")->x(), picker->popover()->swatch("Yellow")->x());
    // Swatches are 28 wide, so a step of 34 from one column to the next leaves a gap of 6.
    EXPECT_EQ(picker->popover()->swatch("Green")->x() - picker->popover()->swatch("Yellow")->x(), 34);
    EXPECT_GT(picker->popover()->swatch("Orange")->y(), picker->popover()->swatch("Yellow")->y());

    // Only the popover's own shape is painted: the corners beside the arrow
    // stay outside it (they showed black without a compositor).
    const QRegion mask = picker->popover()->mask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(picker->popover()->width() - 1, 0)));
    // The arrow points at the picker, also where the popover is kept on screen.
    const int arrowX = picker->mapToGlobal(QPoint(picker->width() / 2, 0)).x() - picker->popover()->x();
    EXPECT_TRUE(mask.contains(QPoint(arrowX, 2)));
    EXPECT_TRUE(mask.contains(picker->popover()->rect().center()));
}

TEST_F(HighlightColorPickerTest, AFreshPickerOpensThePopoverInsteadOfApplying)
{
    HighlightLog log(*picker);
    // With neither an owner's colour nor a remembered preset there is nothing to apply, so this
    // half opens the popover and reports nothing. The chevron then closes it, which shows that it
    // toggles.
    QTest::mouseClick(picker->applyButton(), Qt::LeftButton);
    EXPECT_TRUE(picker->isPopoverShown());
    EXPECT_TRUE(log.events.isEmpty());
    QTest::mouseClick(picker->chevronButton(), Qt::LeftButton);
    EXPECT_FALSE(picker->isPopoverShown());
}

TEST_F(HighlightColorPickerTest, PickingAPresetStoresItReportsItAndCloses)
{
    HighlightLog log(*picker);
    QTest::mouseClick(picker->chevronButton(), Qt::LeftButton);
    ASSERT_TRUE(picker->isPopoverShown());
    QTest::mouseClick(picker->popover()->swatch("Yellow"), Qt::LeftButton);
    const QString yellow = preset("Yellow").name();
    EXPECT_EQ(log.events, QStringList({"edited " + yellow, "change " + yellow + " holding " + yellow}));
    EXPECT_FALSE(picker->isPopoverShown());
    EXPECT_EQ(picker->lastAppliedColor(), preset("Yellow"));
}

TEST_F(HighlightColorPickerTest, NoHighlightKeepsTheRememberedPresetForTheApplyHalf)
{
    picker->setPopoverShown(true);
    QTest::mouseClick(picker->popover()->swatch("Green"), Qt::LeftButton);
    // The log starts after the first pick, so the Green pick that sets up the remembered preset
    // does not appear in it.
    HighlightLog log(*picker);

    picker->setPopoverShown(true);
    QTest::mouseClick(picker->popover()->noHighlightButton(), Qt::LeftButton);
    EXPECT_EQ(log.events, QStringList({"edited none", "change none holding none"}));
    EXPECT_FALSE(picker->color().has_value());
    EXPECT_FALSE(picker->isPopoverShown());

    log.events.clear();
    QTest::mouseClick(picker->applyButton(), Qt::LeftButton);
    // Applying sends change without edited, because the stored colour does not move: the picker
    // reports Green while it still holds none.
    EXPECT_EQ(log.events, QStringList({"change " + preset("Green").name() + " holding none"}));
    EXPECT_FALSE(picker->isPopoverShown());
    // The swatch shows the remembered preset.
    const QImage image = picker->applyButton()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(4, 7)).name(), preset("Green").name());
}

TEST_F(HighlightColorPickerTest, AnOwnersColourOutsideThePresetsIsAppliedButMarksNone)
{
    picker->setPopoverShown(true);
    QTest::mouseClick(picker->popover()->swatch("Pink"), Qt::LeftButton);
    // Pink is now the remembered preset, but a colour set by the owner comes before it, both when
    // applying and in the swatch on the button.
    picker->setColor(QColor("#123456"));
    HighlightLog log(*picker);
    QTest::mouseClick(picker->applyButton(), Qt::LeftButton);
    EXPECT_EQ(log.events, QStringList({"change #123456 holding #123456"}));

    picker->setPopoverShown(true);
    for (const auto& p : HighlightColorPicker::presetColors())
        EXPECT_FALSE(picker->popover()->isMarked(p.name)) << p.name.toStdString();
    const QImage image = picker->applyButton()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(4, 7)), QColor("#123456"));
}

TEST_F(HighlightColorPickerTest, MarksThePresetWithinAToleranceOfTheOwnersColour)
{
    struct Case
    {
        const char* name;
        std::optional<QColor> color;
        bool yellowMarked;
    };
    // The second case is 0.04 away from Yellow in each channel and still matches; "justOutside"
    // differs by 0.06 in blue alone and does not. The comparison ignores alpha and converts an HSV
    // colour first. Orange differs from Yellow by 0.15 in green, so it must stay unmarked
    // throughout.
    const Case cases[] = {
        {"exact", QColor::fromRgbF(1.0f, 0.95f, 0.4f), true},
        {"withinTolerance", QColor::fromRgbF(0.96f, 0.99f, 0.36f), true},
        {"alphaIgnored", QColor::fromRgbF(1.0f, 0.95f, 0.4f, 0.2f), true},
        {"otherSpecConverted", QColor::fromRgbF(1.0f, 0.95f, 0.4f).toHsv(), true},
        {"justOutside", QColor::fromRgbF(1.0f, 0.95f, 0.34f), false},
        {"absent", std::nullopt, false},
        {"invalid", QColor(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker->setColor(c.color);
        EXPECT_EQ(picker->isSelected(preset("Yellow")), c.yellowMarked);
        EXPECT_FALSE(picker->isSelected(preset("Orange")));
    }
    // The remembered preset does not count as the owner's colour.
    picker->choosePreset(preset("Red"));
    // Clearing the colour leaves Red as the remembered preset alone, which separates it from the
    // owner's colour that decides the mark.
    picker->setColor(std::nullopt);
    EXPECT_FALSE(picker->isSelected(preset("Red")));

    picker->setColor(preset("Cyan"));
    picker->setPopoverShown(true);
    EXPECT_TRUE(picker->popover()->isMarked("Cyan"));
    const QImage image = picker->popover()->swatch("Cyan")->grab().toImage();
    // The pixel is on the left edge, half-way down the 28 pixel swatch, where a marked swatch
    // shows the accent colour in place of its own.
    EXPECT_EQ(QColor(image.pixel(0, 14)), SuiteTheme::accentBlue().resolved(picker));
}

class ToolbarColorButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        button = new ToolbarColorButton("A", SuiteTheme::systemFont(14, QFont::Bold), Qt::red, std::nullopt,
                                        false, &window);
        window.resize(100, 50);
        window.show();
        QObject::connect(button, &ToolbarColorButton::colorEdited,
                         [this](const QColor& c) { events << "edited " + c.name(); });
        QObject::connect(button, &ToolbarColorButton::colorChange, [this](const QColor& c) {
            events << "change " + c.name() + " holding " + button->color().name();
        });
    }
    // The panel is shared by the whole program. Closing it here, while the window and button still
    // exist, keeps an active well from carrying over into the next test.
    void TearDown() override { ColorPanel::close(); }

    // Samples one point of the colour bar, near the bottom of the 38 by 30 button.
    QColor barPixel() const { return QColor(button->grab().toImage().pixel(15, 24)); }

    QWidget window;
    ToolbarColorButton* button = nullptr;
    QStringList events;
};

TEST_F(ToolbarColorButtonTest, TheStripOpensThePanelAndTheBodyAppliesTheColour)
{
    EXPECT_EQ(button->size(), QSize(38, 30));
    // The border is tested from both sides: x = 23 is the last column of the body and x = 24 the
    // first of the strip, which leaves the strip 14 of the 38 pixels. The body reports at once and
    // leaves the panel alone; the strip opens it and reports nothing.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(23, 15));
    EXPECT_EQ(events, QStringList({"change #ff0000 holding #ff0000"}));
    EXPECT_EQ(ColorPanel::activeWell(), nullptr);

    events.clear();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(24, 15));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(ColorPanel::activeWell(), button->colorWell());
    ASSERT_NE(ColorPanel::dialog(), nullptr);
}

TEST_F(ToolbarColorButtonTest, APanelColourIsStoredThenReportedAndAppliedAgainByTheBody)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(30, 15));
    ASSERT_NE(ColorPanel::dialog(), nullptr);
    // Setting the dialog's colour emits its signal directly, so the reports are already in the
    // list on the next line.
    ColorPanel::dialog()->setCurrentColor(QColor("#00aa00"));
    EXPECT_EQ(events, QStringList({"edited #00aa00", "change #00aa00 holding #00aa00"}));
    EXPECT_EQ(barPixel(), QColor("#00aa00"));

    events.clear();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(events, QStringList({"change #00aa00 holding #00aa00"}));
}

TEST_F(ToolbarColorButtonTest, ADisplayColourShowsInTheBarOnly)
{
    EXPECT_EQ(barPixel(), QColor(Qt::red));
    // The first colour is the one applied and the second the one displayed. The bar turns blue,
    // but a click on the body still reports red.
    button->updateColor(Qt::red, QColor(Qt::blue), false);
    EXPECT_EQ(button->shownColor(), QColor(Qt::blue));
    EXPECT_EQ(barPixel(), QColor(Qt::blue));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(events, QStringList({"change #ff0000 holding #ff0000"}));

    // The owner's colour follows into the well, and so into the next click.
    events.clear();
    // Passing no display colour ends the override, so the bar goes back to the button's own
    // colour, now green.
    button->updateColor(Qt::green, std::nullopt, true);
    EXPECT_TRUE(button->isHighlightStyle());
    EXPECT_EQ(barPixel(), QColor(Qt::green));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(events, QStringList({"change #00ff00 holding #00ff00"}));
}

} // namespace
} // namespace tarno
