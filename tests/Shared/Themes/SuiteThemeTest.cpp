/*
 * Checks the suite's colours, fonts, label style, dividers and glass background by building small
 * widgets and reading back what they resolve to, measure or paint. Appearance is switched by
 * setting a light or dark palette on a widget, usually the parent, and the colours are expected to
 * follow without any restyling. The tests rely on the shared QApplication from QtTestEnvironment,
 * whose light palette is why a new widget starts out light.
 */
#include "Themes/SuiteTheme.h"
#include "QtTestEnvironment.h"
#include "Themes/LiquidGlassBackground.h"
#include "Themes/SuiteDivider.h"
#include "Themes/SuiteLabelStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::darkPalette;
using test::lightPalette;

// The getter is kept as a function pointer, so the colour is fetched inside the loop, under the
// row's trace, and not while the table is built.
struct NamedColor
{
    const char* name;
    AppearanceColor (*color)();
    QColor light;
    QColor dark;
};

TEST(SuiteThemeTest, EveryColourResolvesToItsLightOrDarkValue)
{
    const NamedColor colors[] = {
        {"windowBg", SuiteTheme::windowBg, QColor(0xF5, 0xF5, 0xF7), QColor(0x1E, 0x1E, 0x1E)},
        {"canvasBg", SuiteTheme::canvasBg, QColor(0xFF, 0xFF, 0xFF), QColor(0, 0, 0)},
        {"accentBlue", SuiteTheme::accentBlue, QColor(0x00, 0x7A, 0xFF), QColor(0x0A, 0x84, 0xFF)},
        {"textPrimary", SuiteTheme::textPrimary, QColor(0x1D, 0x1D, 0x1F), QColor(0xF5, 0xF5, 0xF7)},
        {"textSecondary", SuiteTheme::textSecondary, QColor(0x86, 0x86, 0x8B), QColor(0xA1, 0xA1, 0xA6)},
        {"dividerColor", SuiteTheme::dividerColor, QColor(0xD2, 0xD2, 0xD7), QColor(0x38, 0x38, 0x3A)},
    };
    for (const NamedColor& c : colors) {
        // All rows fail at the same source lines, so the trace is what tells which colour a
        // failure belongs to.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.color().resolved(lightPalette()), c.light);
        EXPECT_EQ(c.color().resolved(darkPalette()), c.dark);
    }
}

TEST(SuiteThemeTest, ColourFollowsAPaletteChangeOfTheWidgetItIsDrawnIn)
{
    QWidget parent;
    QWidget child(&parent);
    EXPECT_EQ(SuiteTheme::windowBg().resolved(&child), QColor(0xF5, 0xF5, 0xF7));
    // Only the parent's palette is set. The child has none of its own and inherits the change,
    // which is what resolved() has to pick up.
    parent.setPalette(darkPalette());
    EXPECT_EQ(SuiteTheme::windowBg().resolved(&child), QColor(0x1E, 0x1E, 0x1E));
    parent.setPalette(lightPalette());
    EXPECT_EQ(SuiteTheme::windowBg().resolved(&child), QColor(0xF5, 0xF5, 0xF7));
}

TEST(SuiteThemeTest, FontsHaveTheirSizesAndWeightsAndAreShared)
{
    struct FontCase
    {
        const char* name;
        const QFont& (*font)();
        int pixels;
        QFont::Weight weight;
    };
    const FontCase fonts[] = {
        {"header", SuiteTheme::headerFont, 13, QFont::DemiBold},
        {"body", SuiteTheme::bodyFont, 14, QFont::Normal},
        {"data", SuiteTheme::dataFont, 12, QFont::Normal},
        {"label", SuiteTheme::labelFont, 11, QFont::Medium},
        {"mono", SuiteTheme::monoFont, 12, QFont::Normal},
        {"caption", SuiteTheme::captionFont, 11, QFont::Normal},
    };
    for (const FontCase& f : fonts) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.font().pixelSize(), f.pixels);
        EXPECT_EQ(f.font().weight(), f.weight);
        // Two calls must give the same address: the getter has to return a reference to one
        // lasting font, not build a new one each time.
        EXPECT_EQ(&f.font(), &f.font());
    }
    // The fixed-width family differs between machines, so it is compared with the system's answer
    // and not with a literal name.
    EXPECT_EQ(SuiteTheme::monoFont().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

TEST(SuiteThemeTest, LabelStyleIsUpperCaseTrackedAndFollowsTheAppearance)
{
    QWidget parent;
    auto* label = new QLabel("Section", &parent);
    applySuiteLabelStyle(label);
    EXPECT_EQ(label->font().capitalization(), QFont::AllUppercase);
    EXPECT_DOUBLE_EQ(label->font().letterSpacing(), 0.5);
    EXPECT_EQ(label->font().pixelSize(), 11);
    // The label uses the textSecondary pair from the colour table: 0x86868B in light, 0xA1A1A6 in
    // dark.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x86, 0x86, 0x8B));

    // The label is not styled again; the new colour has to reach it through the parent's palette
    // change.
    parent.setPalette(darkPalette());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xA1, 0xA1, 0xA6));
    // Only the text role is pinned: the background still comes from the parent.
    EXPECT_EQ(label->palette().color(QPalette::Window), darkPalette().color(QPalette::Window));

    parent.setPalette(lightPalette());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x86, 0x86, 0x8B));
}

TEST(SuiteThemeTest, DividerSpansTheEdgeItIsAttachedTo)
{
    QWidget view;
    view.resize(300, 40);
    // A hidden widget gets its resize event only once it is shown. The geometry checks straight
    // after the later resize() depend on the view being visible.
    view.show();
    auto* bottom = SuiteDivider::attach(&view, SuiteDivider::Edge::bottom);
    auto* leading = SuiteDivider::attach(&view, SuiteDivider::Edge::leading);
    auto* trailing = SuiteDivider::attach(&view, SuiteDivider::Edge::trailing);
    auto* top = SuiteDivider::attach(&view, SuiteDivider::Edge::top);
    // Each line is one pixel thick and lies inside the view: the bottom one at y = 40 - 1 = 39,
    // the trailing one at x = 300 - 1 = 299.
    EXPECT_EQ(bottom->geometry(), QRect(0, 39, 300, 1));
    EXPECT_EQ(leading->geometry(), QRect(0, 0, 1, 40));
    EXPECT_EQ(trailing->geometry(), QRect(299, 0, 1, 40));
    EXPECT_EQ(top->geometry(), QRect(0, 0, 300, 1));

    view.resize(200, 60);
    EXPECT_EQ(bottom->geometry(), QRect(0, 59, 200, 1));

    view.setLayoutDirection(Qt::RightToLeft);
    // Leading follows the layout direction, so right to left it moves to the right edge, x = 200 -
    // 1 = 199, with the new height of 60.
    EXPECT_EQ(leading->geometry(), QRect(199, 0, 1, 60));

    // Children added later stay beneath the hairline, and it takes no clicks.
    auto* late = new QWidget(&view);
    late->setGeometry(view.rect());
    late->show();
    EXPECT_TRUE(bottom->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The point lies on the bottom line, y = 60 - 1 = 59, but childAt() passes over widgets that
    // are transparent for mouse events and so finds the child below.
    EXPECT_EQ(view.childAt(100, 59), late);

    view.setLayoutDirection(Qt::LeftToRight);
    view.setPalette(darkPalette());
    const QImage image = view.grab().toImage();
    // Reads a point on the bottom line; the expected value is dividerColor's dark one, so the line
    // must have followed the palette set just before.
    EXPECT_EQ(QColor(image.pixel(100, 59)), QColor(0x38, 0x38, 0x3A));
}

TEST(SuiteThemeTest, GlassBackgroundIsTranslucentWhileActiveAndKeepsItsSetUpOnUpdate)
{
    QWidget host;
    host.resize(120, 80);
    host.show();
    auto* glass = LiquidGlassBackground::placeBehind(&host, VisualEffectView::Material::sidebar,
                                                     VisualEffectView::BlendingMode::behindWindow);
    EXPECT_EQ(glass->geometry(), host.rect());
    // Nothing is called on the glass between the resize and the check, so it has to follow its
    // host's size by itself.
    host.resize(150, 90);
    EXPECT_EQ(glass->geometry(), host.rect());
    EXPECT_TRUE(glass->isEmphasized());
    EXPECT_EQ(glass->state(), VisualEffectView::State::followsWindowActiveState);

    // Changing the material must leave the emphasis and the state as they were after
    // placeBehind().
    glass->setMaterial(VisualEffectView::Material::popover);
    EXPECT_EQ(glass->material(), VisualEffectView::Material::popover);
    EXPECT_TRUE(glass->isEmphasized());
    EXPECT_EQ(glass->state(), VisualEffectView::State::followsWindowActiveState);

    // The host window is not active: the backdrop is drawn opaque.
    EXPECT_FALSE(glass->isEffectivelyActive());
    EXPECT_EQ(glass->fillColor().alpha(), 255);
    // Forcing the active state takes the window's own activity out of the decision. The fill's
    // alpha then drops from 255 to about 0.75, or roughly 191 of 255; the tolerance absorbs
    // rounding of the stored alpha.
    glass->setState(VisualEffectView::State::active);
    EXPECT_NEAR(glass->fillColor().alphaF(), 0.75, 0.01);
}

TEST(SuiteThemeTest, ThemeWidgetsPaintWithoutWarningsInBothAppearances)
{
    for (const QPalette& palette : {lightPalette(), darkPalette()}) {
        QWidget host;
        host.setPalette(palette);
        host.resize(200, 60);
        LiquidGlassBackground::placeBehind(&host, VisualEffectView::Material::sidebar,
                                           VisualEffectView::BlendingMode::withinWindow);
        SuiteDivider::attach(&host, SuiteDivider::Edge::top);
        auto* label = new QLabel("Paragraph", &host);
        applySuiteLabelStyle(label);
        // Created after the widgets are set up, so it records what painting emits and not what
        // construction does. It is destroyed at the end of each round, so the second palette
        // starts with an empty list.
        test::WarningCatcher catcher;
        // grab() renders the host and its children straight away, so the paint code runs without
        // the host being shown.
        const QImage image = host.grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(catcher.warnings().isEmpty()) << catcher.warnings().join('\n').toStdString();
    }
}

} // namespace
} // namespace tarno
