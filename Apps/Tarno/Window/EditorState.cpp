/*
 * Puts the window's inputs into the stored state and works out the values derived from it. Most
 * setters pass their field, the new value and a change signal to assign(), which drops a value
 * equal to the stored one. Zoom is limited and rounded before it gets there, and the flags behind
 * the faded look send a second signal. Opacity, material and blending are worked out from those
 * flags on each read, so no cached copy can go stale. Two static functions turn stored settings
 * into usable numbers.
 */
#include "Window/EditorState.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarno {

namespace {

// Chrome opacities while the user types.
constexpr double typingOpacity = 0.5;
// Lower than typingOpacity, and tested first in chromeOpacity(), so it wins when both apply.
constexpr double focusTypingOpacity = 0.15;

// Takes off what binary fractions leave behind: 1.1 + 0.1 is 1.2000000000000002 and comes back as
// 1.2.
double toHundredths(double value)
{
    return std::round(value * 100) / 100;
}

// Gives a stored setting as a finite number, or nothing. Text that parses counts as a number, so
// "150" gives 150 and "wide" gives nothing.
std::optional<double> storedNumber(const QVariant& stored)
{
    if (!stored.isValid())
        return std::nullopt;
    bool ok = false;
    const double value = stored.toDouble(&ok);
    // A QVariant holding a NaN or infinite double still converts with ok true, so finiteness needs
    // its own test.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

EditorState::EditorState(QObject* parent) : QObject(parent) {}

// zoomIn(), zoomOut() and zoomActual() all pass through here, which keeps the range and rounding
// in one place. The value is clamped, then rounded: 1.234 is stored as 1.23.
void EditorState::setZoom(double value)
{
    // std::clamp would let NaN through, because comparisons with it are false. An infinite value
    // is dropped as well, not turned into a limit.
    if (!std::isfinite(value))
        return;
    assign(m_zoom, toHundredths(std::clamp(value, minimumZoom, maximumZoom)), &EditorState::zoomChanged);
}

// At 2.0 the step gives 2.1, which is clamped back to 2.0; assign() finds no change and no signal
// goes out.
void EditorState::zoomIn()
{
    setZoom(m_zoom + zoomStep);
}

// A step that would pass the lower limit lands on it: 0.55 goes to 0.5, not 0.45.
void EditorState::zoomOut()
{
    setZoom(m_zoom - zoomStep);
}

void EditorState::zoomActual()
{
    setZoom(1.0);
}

// Focus mode is tested first because both flags may be set. Typing with both gives 0.15, typing
// with dimming alone 0.5, and without typing the result is 1 whatever the flags say.
double EditorState::chromeOpacity() const
{
    if (m_focusMode && m_isTyping)
        return focusTypingOpacity;
    if (m_dimWhileWriting && m_isTyping)
        return typingOpacity;
    return 1.0;
}

// The condition matches the one that takes chromeOpacity() below 1, so background and fade switch
// together. A change to it has to be made in formatBarBlending() and chromeOpacity() too.
EditorState::Material EditorState::formatBarMaterial() const
{
    return m_isTyping && (m_dimWhileWriting || m_focusMode) ? Material::sidebar : Material::headerView;
}

// Pairs with formatBarMaterial(): sidebar goes with withinWindow, headerView with behindWindow.
EditorState::BlendingMode EditorState::formatBarBlending() const
{
    return m_isTyping && (m_dimWhileWriting || m_focusMode) ? BlendingMode::withinWindow
                                                            : BlendingMode::behindWindow;
}

// Returns the zoom without applying it. 125 gives 1.25, 300 is held at 2 and 20 at 0.5.
double EditorState::zoomForDefaultPercent(const QVariant& stored)
{
    const auto percent = storedNumber(stored);
    if (!percent || *percent <= 0)
        return 1.0;
    return toHundredths(std::clamp(*percent / 100, minimumZoom, maximumZoom));
}

// Sets no upper bound: 500 stays 500, while 0, -3 and "tall" give 50.
double EditorState::zoneHeight(const QVariant& stored)
{
    const auto height = storedNumber(stored);
    return height && *height > 0 ? *height : defaultZoneHeight;
}

void EditorState::setShowInspector(bool value)
{
    assign(m_showInspector, value, &EditorState::showInspectorChanged);
}

void EditorState::setShowFindBar(bool value)
{
    assign(m_showFindBar, value, &EditorState::showFindBarChanged);
}

void EditorState::setShowOutlineSidebar(bool value)
{
    assign(m_showOutlineSidebar, value, &EditorState::showOutlineSidebarChanged);
}

void EditorState::setShowCommentsSidebar(bool value)
{
    assign(m_showCommentsSidebar, value, &EditorState::showCommentsSidebarChanged);
}

void EditorState::setShowImportBanner(bool value)
{
    assign(m_showImportBanner, value, &EditorState::showImportBannerChanged);
}

// Flips the flag and signals, nothing more. Panels, zoom and the preFocus values are neither saved
// nor restored here, so the caller does that through their own setters.
void EditorState::setFocusMode(bool value)
{
    if (m_focusMode == value)
        return;
    m_focusMode = value;
    emit focusModeChanged();
    emit chromeChanged();
}

void EditorState::setPreFocusInspector(bool value)
{
    assign(m_preFocusInspector, value, &EditorState::preFocusInspectorChanged);
}

void EditorState::setPreFocusOutlineSidebar(bool value)
{
    assign(m_preFocusOutlineSidebar, value, &EditorState::preFocusOutlineSidebarChanged);
}

void EditorState::setPreFocusCommentsSidebar(bool value)
{
    assign(m_preFocusCommentsSidebar, value, &EditorState::preFocusCommentsSidebarChanged);
}

// Kept as given, without the clamp and rounding of setZoom(); a value passed back through
// setZoom() gets them there.
void EditorState::setPreFocusZoom(double value)
{
    assign(m_preFocusZoom, value, &EditorState::preFocusZoomChanged);
}

void EditorState::setPreFocusWindowFrame(const QRect& value)
{
    assign(m_preFocusWindowFrame, value, &EditorState::preFocusWindowFrameChanged);
}

void EditorState::setExitButtonHovering(bool value)
{
    assign(m_exitButtonHovering, value, &EditorState::exitButtonHoveringChanged);
}

// The master switch of the fade: while it is false the other two flags have no effect on opacity,
// material or blending.
void EditorState::setIsTyping(bool value)
{
    if (m_isTyping == value)
        return;
    m_isTyping = value;
    emit isTypingChanged();
    emit chromeChanged();
}

void EditorState::setDimWhileWriting(bool value)
{
    if (m_dimWhileWriting == value)
        return;
    m_dimWhileWriting = value;
    emit dimWhileWritingChanged();
    emit chromeChanged();
}

// Records the width and leaves showInspector alone, so inspectorAutoHideWidth has to be applied by
// whoever reads both.
void EditorState::setWindowWidth(double value)
{
    assign(m_windowWidth, value, &EditorState::windowWidthChanged);
}

// QColor equality also compares the colour model, so the same red given as HSV and then as RGB
// counts as a change.
void EditorState::setStickyTextColor(const QColor& value)
{
    assign(m_stickyTextColor, value, &EditorState::stickyTextColorChanged);
}

void EditorState::setShowLayoutGuides(bool value)
{
    assign(m_showLayoutGuides, value, &EditorState::showLayoutGuidesChanged);
}

void EditorState::setShowColumnGuides(bool value)
{
    assign(m_showColumnGuides, value, &EditorState::showColumnGuidesChanged);
}

void EditorState::setColumnCount(int value)
{
    assign(m_columnCount, value, &EditorState::columnCountChanged);
}

// Lists are compared element by element, so a new list with the same fractions sends no signal.
void EditorState::setColumnWidths(const QList<qreal>& value)
{
    assign(m_columnWidths, value, &EditorState::columnWidthsChanged);
}

void EditorState::setColumnPreset(const QString& value)
{
    assign(m_columnPreset, value, &EditorState::columnPresetChanged);
}

void EditorState::setShowHeader(bool value)
{
    assign(m_showHeader, value, &EditorState::showHeaderChanged);
}

void EditorState::setShowFooter(bool value)
{
    assign(m_showFooter, value, &EditorState::showFooterChanged);
}

void EditorState::setHeaderHeightPt(double value)
{
    assign(m_headerHeightPt, value, &EditorState::headerHeightPtChanged);
}

void EditorState::setFooterHeightPt(double value)
{
    assign(m_footerHeightPt, value, &EditorState::footerHeightPtChanged);
}

void EditorState::setDifferentFirstPage(bool value)
{
    assign(m_differentFirstPage, value, &EditorState::differentFirstPageChanged);
}

void EditorState::setOddEvenHeaders(bool value)
{
    assign(m_oddEvenHeaders, value, &EditorState::oddEvenHeadersChanged);
}

void EditorState::setPageNumberStartAt(int value)
{
    assign(m_pageNumberStartAt, value, &EditorState::pageNumberStartAtChanged);
}

void EditorState::setPageNumberFormat(const QString& value)
{
    assign(m_pageNumberFormat, value, &EditorState::pageNumberFormatChanged);
}

void EditorState::setIsLandscape(bool value)
{
    assign(m_isLandscape, value, &EditorState::isLandscapeChanged);
}

void EditorState::setWatermarkText(const QString& value)
{
    assign(m_watermarkText, value, &EditorState::watermarkTextChanged);
}

void EditorState::setWatermarkFontSize(double value)
{
    assign(m_watermarkFontSize, value, &EditorState::watermarkFontSizeChanged);
}

void EditorState::setWatermarkColor(const QColor& value)
{
    assign(m_watermarkColor, value, &EditorState::watermarkColorChanged);
}

void EditorState::setWatermarkRotation(double value)
{
    assign(m_watermarkRotation, value, &EditorState::watermarkRotationChanged);
}

// Stores the name alone. Text, size, colour and rotation keep their values until their own setters
// are called.
void EditorState::setWatermarkPreset(const QString& value)
{
    assign(m_watermarkPreset, value, &EditorState::watermarkPresetChanged);
}

void EditorState::setShowSelectionSection(bool value)
{
    assign(m_showSelectionSection, value, &EditorState::showSelectionSectionChanged);
}

void EditorState::setShowParagraphSection(bool value)
{
    assign(m_showParagraphSection, value, &EditorState::showParagraphSectionChanged);
}

void EditorState::setShowPageSetupSection(bool value)
{
    assign(m_showPageSetupSection, value, &EditorState::showPageSetupSectionChanged);
}

void EditorState::setShowHeaderFooterSection(bool value)
{
    assign(m_showHeaderFooterSection, value, &EditorState::showHeaderFooterSectionChanged);
}

void EditorState::setShowWritingSection(bool value)
{
    assign(m_showWritingSection, value, &EditorState::showWritingSectionChanged);
}

void EditorState::setShowDocStatsSection(bool value)
{
    assign(m_showDocStatsSection, value, &EditorState::showDocStatsSectionChanged);
}

void EditorState::setShowParaBordersSection(bool value)
{
    assign(m_showParaBordersSection, value, &EditorState::showParaBordersSectionChanged);
}

void EditorState::setShowWatermarkSection(bool value)
{
    assign(m_showWatermarkSection, value, &EditorState::showWatermarkSectionChanged);
}

void EditorState::setParaShadingColor(const QColor& value)
{
    assign(m_paraShadingColor, value, &EditorState::paraShadingColorChanged);
}

void EditorState::setParaBorderColor(const QColor& value)
{
    assign(m_paraBorderColor, value, &EditorState::paraBorderColorChanged);
}

void EditorState::setParaBorderWidth(double value)
{
    assign(m_paraBorderWidth, value, &EditorState::paraBorderWidthChanged);
}

void EditorState::setParaBorderSides(const QString& value)
{
    assign(m_paraBorderSides, value, &EditorState::paraBorderSidesChanged);
}

void EditorState::setListStartNumber(int value)
{
    assign(m_listStartNumber, value, &EditorState::listStartNumberChanged);
}

void EditorState::setWordCount(int value)
{
    assign(m_wordCount, value, &EditorState::wordCountChanged);
}

void EditorState::setCharCount(int value)
{
    assign(m_charCount, value, &EditorState::charCountChanged);
}

// Set this after the counts themselves, so that a slot on countsKnownChanged reads finished
// figures.
void EditorState::setCountsKnown(bool value)
{
    assign(m_countsKnown, value, &EditorState::countsKnownChanged);
}

void EditorState::setPageCount(int value)
{
    assign(m_pageCount, value, &EditorState::pageCountChanged);
}

} // namespace tarno
