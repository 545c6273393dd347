/*
 * Builds toolbar buttons, an accordion, an inspector panel, a zoom control, a status bar, an
 * empty-state view and window helpers, drives them with synthetic events, and checks what they
 * show and report. Signals are collected in local vectors, so a test can tell a user's action,
 * which is reported, from a setter call by the owner, which is not. Expected theme colours are
 * resolved against the same widget or palette as the control, so they hold in either appearance.
 * Where a widget defers its work, the test flushes the posted events by hand before looking at the
 * result.
 */
#include "QtTestEnvironment.h"
#include "Themes/SuiteTheme.h"
#include "UIComponents/EmptyStateView.h"
#include "UIComponents/InspectorAccordion.h"
#include "UIComponents/InspectorPanel.h"
#include "UIComponents/SuiteStatusBar.h"
#include "UIComponents/SymbolLabel.h"
#include "UIComponents/TbHoverButton.h"
#include "UIComponents/TbTextButton.h"
#include "UIComponents/UndoBox.h"
#include "UIComponents/VisualEffectBackground.h"
#include "UIComponents/WindowAccessor.h"
#include "UIComponents/ZoomControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// Sends the enter or leave event straight to the widget, so the result does not depend on where
// the real mouse pointer is. An enter event needs local, scene and global positions; a leave event
// carries none.
void hover(QWidget* widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

// Takes the colour by value, so the caller's copy keeps its alpha. The tests compare with exact
// equality, so the alpha must be given as the same float the button uses, 0.15f.
QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

TEST(TbHoverButtonTest, ActiveLookWinsOverHoverAndHoverShowsOnlyWhileInside)
{
    TbHoverButton button("magnifyingglass", "Find");
    EXPECT_EQ(button.size(), QSize(28, 24));
    EXPECT_EQ(button.toolTip(), "Find");
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    const QColor gray(142, 142, 147);

    EXPECT_EQ(button.backgroundColor().alpha(), 0);
    EXPECT_EQ(button.foregroundColor(), SuiteTheme::textPrimary().resolved(&button));
    hover(&button, true);
    EXPECT_EQ(button.backgroundColor(), withAlpha(gray, 0.15f));
    EXPECT_EQ(button.foregroundColor(), SuiteTheme::textPrimary().resolved(&button));
    hover(&button, false);
    EXPECT_EQ(button.backgroundColor().alpha(), 0);

    button.setActive(true);
    const QColor accent = SuiteTheme::accentBlue().resolved(&button);
    // Leaving and entering must give the same result here: while active, the accent replaces both
    // the hover gray and the clear background.
    for (bool inside : {false, true}) {
        hover(&button, inside);
        EXPECT_EQ(button.backgroundColor(), withAlpha(accent, 0.15f));
        EXPECT_EQ(button.foregroundColor(), accent);
    }

    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(TbTextButtonTest, IsAtLeast24SquareAndAsWideAsItsTitle)
{
    TbTextButton letter("B", "Bold");
    EXPECT_EQ(letter.sizeHint(), QSize(24, 24));
    EXPECT_EQ(letter.toolTip(), "Bold");
    const QString longTitle = "A rather long button title";
    TbTextButton wide(longTitle, "Long");
    // The size hint is in whole pixels, so the fractional text width is rounded up; rounding down
    // could cut the last letter. The hint equals this width exactly, which means the button adds
    // no side padding to a long title, while the short "B" is widened to 24.
    const int textWidth =
        static_cast<int>(std::ceil(QFontMetricsF(wide.font()).horizontalAdvance(longTitle)));
    EXPECT_EQ(wide.sizeHint(), QSize(textWidth, 24));
    hover(&wide, true);
    EXPECT_GT(wide.backgroundColor().alpha(), 0);
}

TEST(InspectorAccordionTest, TheWholeHeaderRowTogglesTheSection)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* accordion = new InspectorAccordion("Paragraph", false);
    accordion->addContent(new QLabel("content"));
    layout->addWidget(accordion);
    host.resize(250, 200);
    host.show();
    // Holds one entry for each report, so the later checks catch a wrong value as well as a
    // missing or repeated report.
    std::vector<bool> edits;
    QObject::connect(accordion, &InspectorAccordion::expandedEdited, [&](bool e) { edits.push_back(e); });

    EXPECT_FALSE(accordion->content()->isVisible());
    EXPECT_EQ(accordion->chevronSymbol(), "chevron.right");
    // Far right of the title, in the empty part of the row.
    QTest::mouseClick(accordion->header(), Qt::LeftButton, {},
                      QPoint(accordion->header()->width() - 3, accordion->header()->height() / 2));
    EXPECT_TRUE(accordion->isExpanded());
    EXPECT_TRUE(accordion->content()->isVisible());
    EXPECT_EQ(accordion->chevronSymbol(), "chevron.down");
    EXPECT_EQ(edits, std::vector<bool>{true});

    // Closing from code must hide the content without emitting, or an owner that answers each
    // report by calling setExpanded would hear its own change again.
    accordion->setExpanded(false);
    EXPECT_FALSE(accordion->content()->isVisible());
    EXPECT_EQ(edits.size(), 1u) << "the owner's change is not reported back";
}

TEST(InspectorPanelTest, HideOnlyAsksItsOwner)
{
    InspectorPanel panel;
    panel.resize(250, 400);
    panel.show();
    EXPECT_EQ(panel.width(), 250);
    EXPECT_EQ(panel.hideButton()->toolTip(), "Hide Inspector");
    std::vector<bool> edits;
    QObject::connect(&panel, &InspectorPanel::showInspectorEdited, [&](bool s) { edits.push_back(s); });
    // The click reports false but leaves the panel visible, so an owner that ignores the signal
    // sees no change. Hiding the panel is the owner's part.
    QTest::mouseClick(panel.hideButton(), Qt::LeftButton);
    EXPECT_EQ(edits, std::vector<bool>{false});
    EXPECT_TRUE(panel.isVisible());
}

TEST(ZoomControlTest, ShowsTheTruncatedPercentageOfTheOwnersZoom)
{
    // The cases tell truncation from rounding: 0.999 gives 99.9 and shows 99%, and 0.29 * 100 is
    // 28.999999999999996 in double arithmetic, so it shows 28% where rounding would give 29%. The
    // last case, 5.0, lies past the slider's end, yet the text still shows the owner's value in
    // full.
    const std::pair<double, const char*> cases[] = {{1.0, "100%"},  {0.25, "25%"}, {4.0, "400%"},
                                                    {0.999, "99%"}, {0.29, "28%"}, {5.0, "500%"}};
    ZoomControl control;
    for (const auto& [zoom, text] : cases) {
        SCOPED_TRACE(text);
        control.setZoom(zoom);
        EXPECT_EQ(control.percentageText(), text);
    }
    EXPECT_EQ(control.slider()->value(), control.slider()->maximum()) << "5 is shown at the slider's end";
}

TEST(ZoomControlTest, MovingTheSliderChangesAndReportsTheZoom)
{
    ZoomControl control(1.0);
    EXPECT_EQ(control.slider()->width(), 100);
    std::vector<double> edits;
    QObject::connect(&control, &ZoomControl::zoomEdited, [&](double z) { edits.push_back(z); });
    // A value set by the owner is silent, although it also moves the slider. The slider's own
    // change below is reported once, and its two ends stand for 4.0 and 0.25.
    control.setZoom(2.0);
    EXPECT_TRUE(edits.empty());
    control.slider()->setValue(control.slider()->maximum());
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_DOUBLE_EQ(edits[0], 4.0);
    EXPECT_EQ(control.percentageText(), "400%");
    control.slider()->setValue(0);
    EXPECT_DOUBLE_EQ(control.zoom(), 0.25);
}

TEST(ZoomControlTest, KeepsItsPartsTogetherInAWideBar)
{
    QWidget bar;
    auto* layout = new QHBoxLayout(&bar);
    auto* control = new ZoomControl(1.0);
    layout->addWidget(control);
    bar.resize(1200, 30);
    bar.show();
    QApplication::processEvents();
    // The control is alone in a 1200 pixel bar, so a layout would stretch it if its size policy
    // allowed that. Keeping to its size hint is what holds its parts side by side.
    EXPECT_EQ(control->width(), control->sizeHint().width());
}

TEST(SuiteStatusBarTest, AnEmptyBarStillDrawsItsBackgroundAndTopHairline)
{
    for (const QPalette& palette : {test::lightPalette(), test::darkPalette()}) {
        SuiteStatusBar bar;
        bar.setPalette(palette);
        bar.resize(300, 24);
        bar.show();
        // Row 0 is the hairline and row 12 is half-way down the 24 pixel bar, clear of it. Both
        // are read at x = 150, away from the side edges.
        const QImage image = bar.grab().toImage();
        EXPECT_EQ(QColor(image.pixel(150, 0)), SuiteTheme::dividerColor().resolved(palette));
        EXPECT_EQ(QColor(image.pixel(150, 12)), SuiteTheme::windowBg().resolved(palette));
    }
}

TEST(EmptyStateViewTest, SitsInTheMiddleOfALargePane)
{
    QWidget pane;
    auto* layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new EmptyStateView("doc.text", "No Comments", "Select text and add a comment.");
    layout->addWidget(view);
    pane.resize(600, 500);
    pane.show();
    // A child's geometry is in its parent's coordinates, so the points are mapped from the view to
    // the pane. The pane is 600 by 500, which puts the expected middle at 300 and 250. The
    // vertical check takes the middle of the span from the symbol's top to the subtitle's bottom,
    // and the tolerances absorb rounding to whole pixels.
    const QRect title = view->titleLabel()->geometry();
    EXPECT_NEAR(view->mapTo(&pane, title.center()).x(), 300, 2);
    const int top = view->mapTo(&pane, view->symbol()->geometry().topLeft()).y();
    const int bottom = view->mapTo(&pane, view->subtitleLabel()->geometry().bottomLeft()).y();
    EXPECT_NEAR((top + bottom) / 2.0, 250, 3);
}

TEST(WindowAccessorTest, StylesItsWindowOnTheNextTurnAndRefreshKeepsDraggingAsSet)
{
    QWidget window;
    auto* accessor = new WindowAccessor(&window);
    EXPECT_FALSE(WindowAccessor::isMovableByBackground(&window)) << "nothing happens inside the make call";
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(WindowAccessor::isMovableByBackground(&window));
    EXPECT_TRUE(window.autoFillBackground());
    EXPECT_EQ(window.backgroundRole(), QPalette::Window);

    // Dragging is switched off and the fill cleared so that refresh has one thing to restore and
    // one to leave alone. The fill must come back, while the owner's dragging choice must survive.
    WindowAccessor::setMovableByBackground(&window, false);
    // A plain sendPostedEvents call can leave deferred deletes in the queue, so they are asked for
    // by type. Refresh therefore has to work after any helper object queued for deletion is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.setAutoFillBackground(false);
    accessor->refresh();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(window.autoFillBackground());
    EXPECT_FALSE(WindowAccessor::isMovableByBackground(&window));
}

TEST(WindowAccessorTest, AnAccessorGoneBeforeItsTurnChangesNoWindow)
{
    // This window is never given to either accessor. The first accessor has its turn without a
    // parent, and the second is deleted while its turn is still pending; flushing the queue
    // afterwards must neither touch the deleted object nor style this window.
    QWidget window;
    {
        auto accessor = std::make_unique<WindowAccessor>();
        QCoreApplication::sendPostedEvents();
    }
    auto* late = new WindowAccessor;
    delete late;
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(WindowAccessor::isMovableByBackground(&window));
    EXPECT_FALSE(window.autoFillBackground());
}

TEST(VisualEffectBackgroundTest, KeepsTheStateItWasGiven)
{
    QWidget window;
    auto* background = new VisualEffectBackground(VisualEffectView::Material::sidebar,
                                                  VisualEffectView::BlendingMode::withinWindow,
                                                  VisualEffectView::State::inactive, &window);
    window.show();
    // The window is made active on purpose: a background that followed its window would now count
    // as active, while one given the inactive state must stay inactive.
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(background->isEmphasized());
    EXPECT_FALSE(background->isEffectivelyActive());
    background->setEffect(VisualEffectView::Material::menu, VisualEffectView::BlendingMode::behindWindow,
                          VisualEffectView::State::active);
    EXPECT_TRUE(background->isEffectivelyActive());
    EXPECT_EQ(background->material(), VisualEffectView::Material::menu);
    EXPECT_EQ(background->blendingMode(), VisualEffectView::BlendingMode::behindWindow);
    EXPECT_TRUE(background->isEmphasized());
}

TEST(UndoBoxTest, IsOneSharedInstance)
{
    EXPECT_EQ(&UndoBox::shared(), &UndoBox::shared());
}

} // namespace
} // namespace tarno
