/*
 * Declares the observable state of one editor window as Qt properties. A write goes from a setter
 * to assign(), which compares, stores and then emits; the signals carry no value, so a listener
 * reads the getter again. Opacity, material and blending have no field of their own: they follow
 * from isTyping, focusMode and dimWhileWriting. The properties do not adjust one another, so a
 * change that touches several, such as entering focus mode, is made by the caller one setter at a
 * time. The fields have no lock, so reads and writes belong on one thread.
 */
#pragma once

#include "Themes/VisualEffectView.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>

namespace tarno {

// Everything one editor window remembers about itself: which bars and panels
// are shown, focus mode and what it saved, zoom, whether the user is typing,
// the page display settings handed to the page view, and the inspector's
// section flags and inputs. Widgets bind to it and never hold these values
// themselves, so it can be driven and checked without a window.
//
// Every setter emits its change signal only when the value changes. The
// three derived chrome values change with isTyping, focusMode and
// dimWhileWriting; chromeChanged says so.
class EditorState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showInspector READ showInspector WRITE setShowInspector NOTIFY showInspectorChanged)
    Q_PROPERTY(bool showFindBar READ showFindBar WRITE setShowFindBar NOTIFY showFindBarChanged)
    Q_PROPERTY(bool showOutlineSidebar READ showOutlineSidebar WRITE setShowOutlineSidebar NOTIFY
                   showOutlineSidebarChanged)
    Q_PROPERTY(bool showCommentsSidebar READ showCommentsSidebar WRITE setShowCommentsSidebar NOTIFY
                   showCommentsSidebarChanged)
    Q_PROPERTY(
        bool showImportBanner READ showImportBanner WRITE setShowImportBanner NOTIFY showImportBannerChanged)
    Q_PROPERTY(bool focusMode READ focusMode WRITE setFocusMode NOTIFY focusModeChanged)
    Q_PROPERTY(bool preFocusInspector READ preFocusInspector WRITE setPreFocusInspector NOTIFY
                   preFocusInspectorChanged)
    Q_PROPERTY(bool preFocusOutlineSidebar READ preFocusOutlineSidebar WRITE setPreFocusOutlineSidebar NOTIFY
                   preFocusOutlineSidebarChanged)
    Q_PROPERTY(bool preFocusCommentsSidebar READ preFocusCommentsSidebar WRITE setPreFocusCommentsSidebar
                   NOTIFY preFocusCommentsSidebarChanged)
    Q_PROPERTY(double preFocusZoom READ preFocusZoom WRITE setPreFocusZoom NOTIFY preFocusZoomChanged)
    Q_PROPERTY(QRect preFocusWindowFrame READ preFocusWindowFrame WRITE setPreFocusWindowFrame NOTIFY
                   preFocusWindowFrameChanged)
    Q_PROPERTY(bool exitButtonHovering READ exitButtonHovering WRITE setExitButtonHovering NOTIFY
                   exitButtonHoveringChanged)
    Q_PROPERTY(bool isTyping READ isTyping WRITE setIsTyping NOTIFY isTypingChanged)
    Q_PROPERTY(
        bool dimWhileWriting READ dimWhileWriting WRITE setDimWhileWriting NOTIFY dimWhileWritingChanged)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(
        QColor stickyTextColor READ stickyTextColor WRITE setStickyTextColor NOTIFY stickyTextColorChanged)
    Q_PROPERTY(
        bool showLayoutGuides READ showLayoutGuides WRITE setShowLayoutGuides NOTIFY showLayoutGuidesChanged)
    Q_PROPERTY(
        bool showColumnGuides READ showColumnGuides WRITE setShowColumnGuides NOTIFY showColumnGuidesChanged)
    Q_PROPERTY(int columnCount READ columnCount WRITE setColumnCount NOTIFY columnCountChanged)
    Q_PROPERTY(QList<qreal> columnWidths READ columnWidths WRITE setColumnWidths NOTIFY columnWidthsChanged)
    Q_PROPERTY(QString columnPreset READ columnPreset WRITE setColumnPreset NOTIFY columnPresetChanged)
    Q_PROPERTY(bool showHeader READ showHeader WRITE setShowHeader NOTIFY showHeaderChanged)
    Q_PROPERTY(bool showFooter READ showFooter WRITE setShowFooter NOTIFY showFooterChanged)
    Q_PROPERTY(double headerHeightPt READ headerHeightPt WRITE setHeaderHeightPt NOTIFY headerHeightPtChanged)
    Q_PROPERTY(double footerHeightPt READ footerHeightPt WRITE setFooterHeightPt NOTIFY footerHeightPtChanged)
    Q_PROPERTY(bool differentFirstPage READ differentFirstPage WRITE setDifferentFirstPage NOTIFY
                   differentFirstPageChanged)
    Q_PROPERTY(bool oddEvenHeaders READ oddEvenHeaders WRITE setOddEvenHeaders NOTIFY oddEvenHeadersChanged)
    Q_PROPERTY(int pageNumberStartAt READ pageNumberStartAt WRITE setPageNumberStartAt NOTIFY
                   pageNumberStartAtChanged)
    Q_PROPERTY(QString pageNumberFormat READ pageNumberFormat WRITE setPageNumberFormat NOTIFY
                   pageNumberFormatChanged)
    Q_PROPERTY(bool isLandscape READ isLandscape WRITE setIsLandscape NOTIFY isLandscapeChanged)
    Q_PROPERTY(QString watermarkText READ watermarkText WRITE setWatermarkText NOTIFY watermarkTextChanged)
    Q_PROPERTY(double watermarkFontSize READ watermarkFontSize WRITE setWatermarkFontSize NOTIFY
                   watermarkFontSizeChanged)
    Q_PROPERTY(QColor watermarkColor READ watermarkColor WRITE setWatermarkColor NOTIFY watermarkColorChanged)
    Q_PROPERTY(double watermarkRotation READ watermarkRotation WRITE setWatermarkRotation NOTIFY
                   watermarkRotationChanged)
    Q_PROPERTY(
        QString watermarkPreset READ watermarkPreset WRITE setWatermarkPreset NOTIFY watermarkPresetChanged)
    Q_PROPERTY(bool showSelectionSection READ showSelectionSection WRITE setShowSelectionSection NOTIFY
                   showSelectionSectionChanged)
    Q_PROPERTY(bool showParagraphSection READ showParagraphSection WRITE setShowParagraphSection NOTIFY
                   showParagraphSectionChanged)
    Q_PROPERTY(bool showPageSetupSection READ showPageSetupSection WRITE setShowPageSetupSection NOTIFY
                   showPageSetupSectionChanged)
    Q_PROPERTY(bool showHeaderFooterSection READ showHeaderFooterSection WRITE setShowHeaderFooterSection
                   NOTIFY showHeaderFooterSectionChanged)
    Q_PROPERTY(bool showWritingSection READ showWritingSection WRITE setShowWritingSection NOTIFY
                   showWritingSectionChanged)
    Q_PROPERTY(bool showDocStatsSection READ showDocStatsSection WRITE setShowDocStatsSection NOTIFY
                   showDocStatsSectionChanged)
    Q_PROPERTY(bool showParaBordersSection READ showParaBordersSection WRITE setShowParaBordersSection NOTIFY
                   showParaBordersSectionChanged)
    Q_PROPERTY(bool showWatermarkSection READ showWatermarkSection WRITE setShowWatermarkSection NOTIFY
                   showWatermarkSectionChanged)
    Q_PROPERTY(QColor paraShadingColor READ paraShadingColor WRITE setParaShadingColor NOTIFY
                   paraShadingColorChanged)
    Q_PROPERTY(
        QColor paraBorderColor READ paraBorderColor WRITE setParaBorderColor NOTIFY paraBorderColorChanged)
    Q_PROPERTY(
        double paraBorderWidth READ paraBorderWidth WRITE setParaBorderWidth NOTIFY paraBorderWidthChanged)
    Q_PROPERTY(
        QString paraBorderSides READ paraBorderSides WRITE setParaBorderSides NOTIFY paraBorderSidesChanged)
    Q_PROPERTY(
        int listStartNumber READ listStartNumber WRITE setListStartNumber NOTIFY listStartNumberChanged)
    Q_PROPERTY(int wordCount READ wordCount WRITE setWordCount NOTIFY wordCountChanged)
    Q_PROPERTY(bool countsKnown READ countsKnown WRITE setCountsKnown NOTIFY countsKnownChanged)
    Q_PROPERTY(int charCount READ charCount WRITE setCharCount NOTIFY charCountChanged)
    Q_PROPERTY(int pageCount READ pageCount WRITE setPageCount NOTIFY pageCountChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(double chromeOpacity READ chromeOpacity NOTIFY chromeChanged)

public:
    using Material = VisualEffectView::Material;
    using BlendingMode = VisualEffectView::BlendingMode;

    // Both limits are whole hundredths, so the rounding that follows the clamp cannot push a zoom
    // past them.
    static constexpr double minimumZoom = 0.5;
    // Also caps a stored default: 250 percent gives 2, not 2.5.
    static constexpr double maximumZoom = 2.0;
    // Ten steps lead from 1 to the upper limit and five to the lower. As 0.1 has no exact binary
    // form, the sums need the rounding in setZoom().
    static constexpr double zoomStep = 0.1;
    // Below this content width the inspector is hidden.
    static constexpr double inspectorAutoHideWidth = 800;
    // A header or footer zone height that is absent or not positive.
    static constexpr double defaultZoneHeight = 50;

    // The starting state comes from the member initialisers below. No stored setting is read here,
    // so the owner applies those through the setters. A parent, when given, deletes this object
    // along with itself.
    explicit EditorState(QObject* parent = nullptr);

    // Page magnification, 1 = 100 %. Always within minimumZoom..maximumZoom
    // and on a whole hundredth, so repeated steps never drift; a value that
    // is not a number is ignored.
    double zoom() const { return m_zoom; }
    // A finite value outside the range is limited, not refused: 5 becomes 2 and 0.1 becomes 0.5.
    void setZoom(double value);
    // Steps from the current zoom and does not snap to tenths: 1.25 goes to 1.35.
    void zoomIn();
    // Undoes one zoomIn() unless that step was cut short by the limit: 1.95 goes up to 2, then
    // down to 1.9.
    void zoomOut();
    // Goes to 1, not to preFocusZoom, which stays as it was saved.
    void zoomActual();

    // The opacity of the bars and panels: faded while typing, further in
    // focus mode.
    double chromeOpacity() const;
    // The format bar's background while typing, and otherwise.
    Material formatBarMaterial() const;
    // Material and blending are plain methods, not properties, so a binding cannot see them.
    // Connect to chromeChanged and read both again.
    BlendingMode formatBarBlending() const;

    // The zoom a stored "defaultZoom" percent gives: 1 when absent, not a
    // number or not above 0, else percent / 100 kept within the zoom range.
    static double zoomForDefaultPercent(const QVariant& stored);
    // A stored header or footer height: defaultZoneHeight when absent, not a
    // number or not above 0.
    static double zoneHeight(const QVariant& stored);

    // Panels and bars
    bool showInspector() const { return m_showInspector; }
    // Independent of windowWidth: a narrow window does not clear the flag, so the inspector's
    // setting survives until there is room again.
    void setShowInspector(bool value);
    bool showFindBar() const { return m_showFindBar; }
    void setShowFindBar(bool value);
    bool showOutlineSidebar() const { return m_showOutlineSidebar; }
    // Does not touch the comments sidebar; both flags can be true at once.
    void setShowOutlineSidebar(bool value);
    bool showCommentsSidebar() const { return m_showCommentsSidebar; }
    void setShowCommentsSidebar(bool value);
    bool showImportBanner() const { return m_showImportBanner; }
    void setShowImportBanner(bool value);

    // Focus mode: what entering saved, restored on leaving
    bool focusMode() const { return m_focusMode; }
    // Save with the preFocus setters before changing panels, zoom or frame for focus mode, or the
    // changed values are what gets saved.
    void setFocusMode(bool value);
    bool preFocusInspector() const { return m_preFocusInspector; }
    // Writes the saved copy and leaves showInspector as it is. Restoring means passing
    // preFocusInspector() to setShowInspector().
    void setPreFocusInspector(bool value);
    bool preFocusOutlineSidebar() const { return m_preFocusOutlineSidebar; }
    void setPreFocusOutlineSidebar(bool value);
    bool preFocusCommentsSidebar() const { return m_preFocusCommentsSidebar; }
    void setPreFocusCommentsSidebar(bool value);
    double preFocusZoom() const { return m_preFocusZoom; }
    void setPreFocusZoom(double value);
    // The window's frame (decorations included, screen coordinates) before
    // focus mode; empty when none was saved.
    QRect preFocusWindowFrame() const { return m_preFocusWindowFrame; }
    // Passing QRect() clears the saved frame, since a default rectangle is empty.
    void setPreFocusWindowFrame(const QRect& value);
    bool exitButtonHovering() const { return m_exitButtonHovering; }
    void setExitButtonHovering(bool value);

    // Typing and the window
    bool isTyping() const { return m_isTyping; }
    // No timer here ends the typing state, so the caller has to pass false when typing stops.
    void setIsTyping(bool value);
    bool dimWhileWriting() const { return m_dimWhileWriting; }
    // Makes a visible difference while typing outside focus mode, where opacity is 0.5 with it and
    // 1 without.
    void setDimWhileWriting(bool value);
    // The width of the window's content, in points.
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double value);

    // Format bar
    // The colour the text-colour button applies; invalid means the
    // palette's text colour.
    QColor stickyTextColor() const { return m_stickyTextColor; }
    // Passing QColor() goes back to the palette's colour.
    void setStickyTextColor(const QColor& value);

    // Page display
    bool showLayoutGuides() const { return m_showLayoutGuides; }
    void setShowLayoutGuides(bool value);
    bool showColumnGuides() const { return m_showColumnGuides; }
    // Separate from showLayoutGuides, so either kind of guide can be on alone.
    void setShowColumnGuides(bool value);
    int columnCount() const { return m_columnCount; }
    // Leaves columnWidths alone. When the number of columns changes, set the widths to match or
    // pass an empty list for equal columns.
    void setColumnCount(int value);
    // Fractions of the text width; empty for equal columns.
    QList<qreal> columnWidths() const { return m_columnWidths; }
    // Fractions are kept as given, and their sum is not checked here. Two columns might use 0.3
    // and 0.7.
    void setColumnWidths(const QList<qreal>& value);
    QString columnPreset() const { return m_columnPreset; }
    // A label for the choice: setting it changes neither columnCount nor columnWidths.
    void setColumnPreset(const QString& value);
    bool showHeader() const { return m_showHeader; }
    // The height is a separate value, so hiding the header and showing it again keeps
    // headerHeightPt.
    void setShowHeader(bool value);
    bool showFooter() const { return m_showFooter; }
    void setShowFooter(bool value);
    // Points.
    double headerHeightPt() const { return m_headerHeightPt; }
    // Applies no fallback of its own, so run a stored height through zoneHeight() first.
    void setHeaderHeightPt(double value);
    double footerHeightPt() const { return m_footerHeightPt; }
    void setFooterHeightPt(double value);
    bool differentFirstPage() const { return m_differentFirstPage; }
    void setDifferentFirstPage(bool value);
    bool oddEvenHeaders() const { return m_oddEvenHeaders; }
    // Does not exclude differentFirstPage; both can be on together.
    void setOddEvenHeaders(bool value);
    int pageNumberStartAt() const { return m_pageNumberStartAt; }
    void setPageNumberStartAt(int value);
    QString pageNumberFormat() const { return m_pageNumberFormat; }
    void setPageNumberFormat(const QString& value);
    bool isLandscape() const { return m_isLandscape; }
    // Holds the orientation flag alone; no page measurements or column widths are recalculated.
    void setIsLandscape(bool value);
    QString watermarkText() const { return m_watermarkText; }
    void setWatermarkText(const QString& value);
    double watermarkFontSize() const { return m_watermarkFontSize; }
    void setWatermarkFontSize(double value);
    QColor watermarkColor() const { return m_watermarkColor; }
    // The alpha part sets how faint the mark is, so a new colour replaces the opacity too.
    void setWatermarkColor(const QColor& value);
    // Degrees.
    double watermarkRotation() const { return m_watermarkRotation; }
    // Angles are not wrapped to one turn: 315 and -45 are different values here, and going from
    // one to the other sends a signal.
    void setWatermarkRotation(double value);
    QString watermarkPreset() const { return m_watermarkPreset; }
    void setWatermarkPreset(const QString& value);

    // Inspector sections (expanded or not)
    bool showSelectionSection() const { return m_showSelectionSection; }
    // Each section has its own flag, so expanding one does not collapse another.
    void setShowSelectionSection(bool value);
    bool showParagraphSection() const { return m_showParagraphSection; }
    void setShowParagraphSection(bool value);
    bool showPageSetupSection() const { return m_showPageSetupSection; }
    void setShowPageSetupSection(bool value);
    bool showHeaderFooterSection() const { return m_showHeaderFooterSection; }
    void setShowHeaderFooterSection(bool value);
    bool showWritingSection() const { return m_showWritingSection; }
    void setShowWritingSection(bool value);
    bool showDocStatsSection() const { return m_showDocStatsSection; }
    void setShowDocStatsSection(bool value);
    bool showParaBordersSection() const { return m_showParaBordersSection; }
    void setShowParaBordersSection(bool value);
    bool showWatermarkSection() const { return m_showWatermarkSection; }
    void setShowWatermarkSection(bool value);

    // Inspector inputs
    QColor paraShadingColor() const { return m_paraShadingColor; }
    // Starts as Qt::transparent, which is a valid colour, so test the alpha and not isValid() to
    // find out whether there is shading.
    void setParaShadingColor(const QColor& value);
    // Invalid means the palette's separator colour.
    QColor paraBorderColor() const { return m_paraBorderColor; }
    // Passing QColor() returns to the palette's separator colour.
    void setParaBorderColor(const QColor& value);
    double paraBorderWidth() const { return m_paraBorderWidth; }
    void setParaBorderWidth(double value);
    QString paraBorderSides() const { return m_paraBorderSides; }
    // Colour and width are kept apart from the sides, so choosing "none" does not lose them.
    void setParaBorderSides(const QString& value);
    int listStartNumber() const { return m_listStartNumber; }
    void setListStartNumber(int value);

    // Counts
    int wordCount() const { return m_wordCount; }
    // Does not set countsKnown; that takes a call of its own.
    void setWordCount(int value);
    int charCount() const { return m_charCount; }
    void setCharCount(int value);
    int pageCount() const { return m_pageCount; }
    void setPageCount(int value);
    // False until the text was first counted (a file still coming in is
    // counted once all of it is in): until then the counts are no figures.
    bool countsKnown() const { return m_countsKnown; }
    // Tells an empty text from an uncounted one: wordCount is 0 in both cases, but this is true
    // only for the first.
    void setCountsKnown(bool value);

signals:
    // Sent after the field is stored, so a slot that calls zoom() gets the new value.
    void zoomChanged();
    // Says that the derived values may differ, not that they do: switching focus mode while nobody
    // is typing leaves the opacity at 1. It follows the signal of the flag that changed.
    void chromeChanged();
    void showInspectorChanged();
    void showFindBarChanged();
    void showOutlineSidebarChanged();
    void showCommentsSidebarChanged();
    void showImportBannerChanged();
    // Goes out before chromeChanged, but the flag is already stored, so chromeOpacity() is up to
    // date in a slot connected here.
    void focusModeChanged();
    void preFocusInspectorChanged();
    void preFocusOutlineSidebarChanged();
    void preFocusCommentsSidebarChanged();
    void preFocusZoomChanged();
    void preFocusWindowFrameChanged();
    void exitButtonHoveringChanged();
    void isTypingChanged();
    void dimWhileWritingChanged();
    void windowWidthChanged();
    void stickyTextColorChanged();
    void showLayoutGuidesChanged();
    void showColumnGuidesChanged();
    void columnCountChanged();
    void columnWidthsChanged();
    void columnPresetChanged();
    void showHeaderChanged();
    void showFooterChanged();
    void headerHeightPtChanged();
    void footerHeightPtChanged();
    void differentFirstPageChanged();
    void oddEvenHeadersChanged();
    void pageNumberStartAtChanged();
    void pageNumberFormatChanged();
    void isLandscapeChanged();
    void watermarkTextChanged();
    void watermarkFontSizeChanged();
    void watermarkColorChanged();
    void watermarkRotationChanged();
    void watermarkPresetChanged();
    void showSelectionSectionChanged();
    void showParagraphSectionChanged();
    void showPageSetupSectionChanged();
    void showHeaderFooterSectionChanged();
    void showWritingSectionChanged();
    void showDocStatsSectionChanged();
    void showParaBordersSectionChanged();
    void showWatermarkSectionChanged();
    void paraShadingColorChanged();
    void paraBorderColorChanged();
    void paraBorderWidthChanged();
    void paraBorderSidesChanged();
    void listStartNumberChanged();
    void wordCountChanged();
    void charCountChanged();
    void pageCountChanged();
    // Needed besides the count signals: counting an empty text leaves wordCount and charCount at
    // 0, so neither of them signals, and this one tells that counting is done.
    void countsKnownChanged();

private:
    // The shared body of the plain setters. The field and the value must have the same type, as T
    // is deduced from both, and the signal comes as a member function pointer called on this
    // object. Since an equal value ends here, two objects that pass a property back and forth stop
    // after one round.
    template <typename T, typename Signal> void assign(T& field, const T& value, Signal changed)
    {
        // Doubles are compared exactly, so a difference in the last bit counts as a change. Zoom
        // is rounded before it gets here, which keeps equal zooms equal.
        if (field == value)
            return;
        // Has to come before the emit: directly connected slots run inside it and would otherwise
        // read the old value.
        field = value;
        emit(this->*changed)();
    }

    // Written through setZoom() alone, which keeps it in range and on a hundredth; the starting
    // value meets both rules.
    double m_zoom = 1.0;
    // Panels and bars
    bool m_showInspector = true;
    bool m_showFindBar = false;
    bool m_showOutlineSidebar = false;
    bool m_showCommentsSidebar = false;
    bool m_showImportBanner = false;
    // Focus mode: what entering saved, restored on leaving
    bool m_focusMode = false;
    // False until saved, although the inspector starts shown, so restoring without saving first
    // would hide it.
    bool m_preFocusInspector = false;
    bool m_preFocusOutlineSidebar = false;
    bool m_preFocusCommentsSidebar = false;
    // Equal to the starting zoom, so restoring an unsaved value gives 100 %.
    double m_preFocusZoom = 1.0;
    // Default constructed and therefore empty, which marks that no frame was saved.
    QRect m_preFocusWindowFrame;
    bool m_exitButtonHovering = false;
    // Typing and the window
    bool m_isTyping = false;
    // On from the start, so typing fades the bars unless a caller turns this off.
    bool m_dimWhileWriting = true;
    // Used until the real width is set. It lies above inspectorAutoHideWidth, so a check made
    // before then does not hide the inspector.
    double m_windowWidth = 1100;
    // Format bar
    QColor m_stickyTextColor;
    // Page display
    bool m_showLayoutGuides = true;
    bool m_showColumnGuides = false;
    int m_columnCount = 1;
    // Empty to begin with, which agrees with the "equal" preset below.
    QList<qreal> m_columnWidths;
    QString m_columnPreset = QStringLiteral("equal");
    bool m_showHeader = false;
    bool m_showFooter = false;
    // The same number as defaultZoneHeight but written out here and for the footer, so change them
    // together.
    double m_headerHeightPt = 50;
    double m_footerHeightPt = 50;
    bool m_differentFirstPage = false;
    bool m_oddEvenHeaders = false;
    int m_pageNumberStartAt = 1;
    QString m_pageNumberFormat = QStringLiteral("decimal");
    bool m_isLandscape = false;
    QString m_watermarkText;
    double m_watermarkFontSize = 54;
    // Mid grey at 15 % opacity, so that text under or over the mark stays readable.
    QColor m_watermarkColor = QColor::fromRgbF(0.5, 0.5, 0.5, 0.15);
    double m_watermarkRotation = -45;
    QString m_watermarkPreset = QStringLiteral("lightGray");
    // Inspector sections (expanded or not)
    bool m_showSelectionSection = true;
    bool m_showParagraphSection = false;
    bool m_showPageSetupSection = true;
    bool m_showHeaderFooterSection = false;
    bool m_showWritingSection = true;
    bool m_showDocStatsSection = false;
    bool m_showParaBordersSection = false;
    bool m_showWatermarkSection = false;
    // Inspector inputs
    QColor m_paraShadingColor = Qt::transparent;
    // Default constructed, so invalid until a colour is chosen.
    QColor m_paraBorderColor;
    double m_paraBorderWidth = 1.0;
    QString m_paraBorderSides = QStringLiteral("none");
    int m_listStartNumber = 1;
    // Counts
    int m_wordCount = 0;
    int m_charCount = 0;
    // Starts at 1, unlike the word and character counts, which start at 0.
    int m_pageCount = 1;
    // Starts false so that the zeros above are not shown as real counts.
    bool m_countsKnown = false;
};

} // namespace tarno
