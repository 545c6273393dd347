/*
 * Checks the editor window's view state: the zoom, the values read from stored preferences, the
 * look of the chrome, and the signals sent on change. Zoom is kept between 0.5 and 2.0 in whole
 * hundredths, which is why the tests can compare doubles exactly. Opacity, material and blending
 * are not set directly but follow from the typing, dimming and focus flags.
 */
#include "Window/EditorState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarno {
namespace {

using Material = EditorState::Material;
using Blending = EditorState::BlendingMode;

TEST(EditorStateZoom, StepsStayWithinRangeOnWholeHundredths)
{
    EditorState state;
    // One step is 0.1, so 1.95 would become 2.05 and stops at 2.0; likewise 0.55 stops at 0.5
    // below.
    state.setZoom(1.95);
    state.zoomIn();
    EXPECT_EQ(state.zoom(), 2.0);
    state.zoomIn();
    EXPECT_EQ(state.zoom(), 2.0);

    state.setZoom(0.55);
    state.zoomOut();
    EXPECT_EQ(state.zoom(), 0.5);

    // Ten steps of 0.1 in floating point would miss 2.0 without rounding.
    state.setZoom(1.0);
    for (int k = 0; k < 10; ++k)
        state.zoomIn();
    EXPECT_EQ(state.zoom(), 2.0);
    state.zoomActual();
    EXPECT_EQ(state.zoom(), 1.0);
    for (int k = 0; k < 3; ++k)
        state.zoomOut();
    // Plain subtraction gives 0.7000000000000001 here, so this holds only because each step is
    // rounded.
    EXPECT_EQ(state.zoom(), 0.7);
}

TEST(EditorStateZoom, ValuesOutsideTheRangeAreClampedAndNonNumbersIgnored)
{
    EditorState state;
    // A zoom other than the default shows that a bad value leaves the old one alone instead of
    // resetting it.
    state.setZoom(1.25);
    state.setZoom(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(state.zoom(), 1.25);
    // Infinity is ignored like NaN, not clamped to 2.0 as the finite 7 is.
    state.setZoom(std::numeric_limits<double>::infinity());
    EXPECT_EQ(state.zoom(), 1.25);
    state.setZoom(7);
    EXPECT_EQ(state.zoom(), 2.0);
    state.setZoom(0.1);
    EXPECT_EQ(state.zoom(), 0.5);
}

// Stored percentages may be numbers or text. Positive finite ones are divided by 100 and clamped,
// so 10 gives 0.5; zero, negative and unusable ones give 1.0 instead of the lower limit.
TEST(EditorStateZoom, DefaultPercentGivesTheStartingZoom)
{
    const struct
    {
        const char* name;
        QVariant stored;
        double zoom;
    } rows[] = {
        {"absent", QVariant(), 1.0},
        {"75", 75, 0.75},
        {"125", 125, 1.25},
        {"1000 is clamped", 1000, 2.0},
        {"10 is clamped", 10, 0.5},
        {"0 means unset", 0, 1.0},
        {"negative", -50, 1.0},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 1.0},
        {"NaN as text", QStringLiteral("nan"), 1.0},
        {"infinite", std::numeric_limits<double>::infinity(), 1.0},
        {"not a number", QStringLiteral("large"), 1.0},
        {"text number", QStringLiteral("150"), 1.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EditorState::zoomForDefaultPercent(row.stored), row.zoom);
    }
}

// NaN is not above zero, so it takes the default of 50 too.
TEST(EditorStateZone, HeightNotAboveZeroOrAbsentIs50)
{
    const struct
    {
        const char* name;
        QVariant stored;
        double height;
    } rows[] = {
        {"absent", QVariant(), 50},
        {"0", 0, 50},
        {"-5", -5, 50},
        {"36", 36, 36},
        {"72.5 as text", QStringLiteral("72.5"), 72.5},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 50},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EditorState::zoneHeight(row.stored), row.height);
    }
}

// Without typing nothing dims. While typing, focus mode (0.15) wins over dimming (0.5), and each
// row with an opacity below 1 pairs the sidebar material with blending within the window.
TEST(EditorStateChrome, OpacityAndFormatBarBackgroundFollowTypingDimmingAndFocus)
{
    const struct
    {
        bool typing;
        bool dim;
        bool focus;
        double opacity;
        Material material;
        Blending blending;
    } rows[] = {
        {false, true, false, 1.0, Material::headerView, Blending::behindWindow},
        {true, true, false, 0.5, Material::sidebar, Blending::withinWindow},
        {true, false, false, 1.0, Material::headerView, Blending::behindWindow},
        {true, false, true, 0.15, Material::sidebar, Blending::withinWindow},
        {true, true, true, 0.15, Material::sidebar, Blending::withinWindow},
        {false, true, true, 1.0, Material::headerView, Blending::behindWindow},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "typing " << row.typing << " dim " << row.dim << " focus " << row.focus);
        // A new state for each row keeps flags from carrying over.
        EditorState state;
        state.setIsTyping(row.typing);
        state.setDimWhileWriting(row.dim);
        state.setFocusMode(row.focus);
        EXPECT_EQ(state.chromeOpacity(), row.opacity);
        EXPECT_EQ(state.formatBarMaterial(), row.material);
        EXPECT_EQ(state.formatBarBlending(), row.blending);
    }
}

TEST(EditorStateSignals, OnlyRealChangesAreAnnounced)
{
    EditorState state;
    // The spies are attached before the first setter, since they count only what is emitted after
    // that.
    QSignalSpy typing(&state, &EditorState::isTypingChanged);
    QSignalSpy chrome(&state, &EditorState::chromeChanged);
    QSignalSpy zoom(&state, &EditorState::zoomChanged);
    QSignalSpy inspector(&state, &EditorState::showInspectorChanged);

    state.setIsTyping(true);
    state.setIsTyping(true);
    state.setFocusMode(true);
    state.setZoom(1.0);   // the zoom it has
    state.setZoom(1.004); // rounds to the zoom it has
    state.setShowInspector(false);
    state.setShowInspector(false);

    EXPECT_EQ(typing.count(), 1);
    // One for the start of typing and one for focus mode; the repeated setIsTyping(true) adds
    // none.
    EXPECT_EQ(chrome.count(), 2);
    EXPECT_EQ(zoom.count(), 0);
    // The first call is a real change because the inspector is shown by default.
    EXPECT_EQ(inspector.count(), 1);
}

} // namespace
} // namespace tarno
