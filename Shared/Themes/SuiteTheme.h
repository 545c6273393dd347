#pragma once

#include "Themes/AppearanceColor.h"

#include <QFont>

// The shared look of the application's chrome: colours that follow light and
// dark, the chrome fonts, and the fixed measures. Lengths are points, which
// are logical pixels on screen; durations are seconds.
namespace tarno::SuiteTheme {

// Colours are built on every call and resolved when drawn (see
// AppearanceColor::resolved), never cached as a fixed value.
AppearanceColor windowBg();
AppearanceColor canvasBg();
AppearanceColor accentBlue();
AppearanceColor textPrimary();
AppearanceColor textSecondary();
AppearanceColor dividerColor();

// Each font is made once on first use and shared. Sizes are in points,
// i.e. pixel sizes, so the chrome keeps its proportions at any screen dpi.
const QFont& headerFont();
const QFont& bodyFont();
const QFont& dataFont();
const QFont& labelFont();
const QFont& monoFont();
const QFont& captionFont();

// The system's general font at a size in points, for controls that ask for
// "the system font" of some size and weight.
QFont systemFont(qreal points, QFont::Weight weight = QFont::Normal);

inline constexpr qreal labelTracking = 0.5;
inline constexpr qreal bodyLineHeight = 1.5;
inline constexpr qreal bodyMaxWidth = 700;
inline constexpr qreal containerRadius = 8;
inline constexpr qreal inputRadius = 4;
inline constexpr qreal inspectorWidth = 250;
inline constexpr qreal toolbarHeight = 36;
inline constexpr qreal toolbarPadding = 12;
inline constexpr qreal pageMargin = 72;
inline constexpr double accordionDuration = 0.15;
inline constexpr double panelDuration = 0.2;
inline constexpr double pressAnimDuration = 0.08;
inline constexpr double liquidGlassOpacity = 0.75;
inline constexpr qreal liquidGlassBlur = 20;
inline constexpr double vanishingChromeFade = 0.5;

} // namespace tarno::SuiteTheme
