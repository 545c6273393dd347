// The inspector of a real editor window: what its sections show for the
// text at the caret and the page, and what their controls do to the text,
// the page and the window.

#include "Window/Inspector.h"
#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "Commands/ListCommands.h"
#include "Commands/WindowOrder.h"
#include "Document/DocumentFileIO.h"
#include "Document/DocumentRoundtrip.h"
#include "Document/Text/SectionBreaks.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/TextSelectionState.h"
#include "Editor/ZoneItem.h"
#include "InspectorTestSupport.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "UIComponents/ColorPanel.h"
#include "UIComponents/ColorWell.h"
#include "UIComponents/FontVariantPicker.h"
#include "UIComponents/NativeColorWell.h"
#include "UIComponents/PopUpButton.h"
#include "Window/FocusMode.h"
#include "Window/InspectorBlocks.h"
#include "Window/InspectorSection.h"
#include "Window/TarnoEditorActions.h"
#include "WindowTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::breakAfterFirstParagraph;
using test::commit;
using test::InspectorWindow;
using test::WindowHost;
using Section = Inspector::Section;

// The text of one page of a PDF without its white space (pdftotext breaks
// turned or tabbed text into pieces); empty when pdftotext cannot run.
std::optional<QString> pdfPageText(const QString& pdf, int pageNumber)
{
    QProcess text;
    // The same number goes to -f and -l, so a single page is converted, and the closing "-" sends
    // the text to standard output instead of a file.
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(pageNumber), QStringLiteral("-l"),
                QString::number(pageNumber), pdf, QStringLiteral("-")});
    // waitForFinished also returns false when the program could not be started, so a missing
    // pdftotext, a run over 20 seconds, a crash and an error code all give nullopt. A page without
    // text gives an empty string instead, and callers skip their test on nullopt alone.
    if (!text.waitForFinished(20000) || text.exitStatus() != QProcess::NormalExit || text.exitCode() != 0)
        return std::nullopt;
    // The pattern also takes the form feed with which pdftotext ends a page, so callers can
    // compare the whole text, as with "first1", or its end, as with "Foliov".
    return QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression("\\s"));
}

// The locale for the length of a scope.
struct LocaleScope
{
    // Default-constructed, so it holds the default locale of that moment; as a member it is filled
    // before the constructor body puts the new default in place.
    QLocale before;
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(before); }
};

TEST(InspectorFrame, SixSectionsInOrderOpenAsTheWindowSaysAndBuildOnFirstExpansion)
{
    InspectorWindow window;
    Inspector& inspector = window.inspector();
    EXPECT_EQ(inspector.parentWidget()->parentWidget()->width(), 280);
    // The place in this list is the numeric value of Inspector::Section, because the loop casts k
    // to it. A section added or moved in the enum needs its entry here at the same place.
    const std::vector<std::pair<QString, bool>> expected = {
        {QStringLiteral("SELECTION"), true},  {QStringLiteral("PARAGRAPH"), false},
        {QStringLiteral("PAGE SETUP"), true}, {QStringLiteral("HEADERS & FOOTERS"), false},
        {QStringLiteral("WRITING"), true},    {QStringLiteral("DOCUMENT STATS"), false}};
    // Starting at -1 lets the first section lie at y 0 and still pass the strict comparison. From
    // there each top must be below the one before, which checks the order on the screen and not
    // just in the enum.
    int previousTop = -1;
    for (int k = 0; k < Inspector::sectionCount; ++k) {
        SCOPED_TRACE(k);
        InspectorSection& section = inspector.section(static_cast<Section>(k));
        EXPECT_EQ(section.shownTitle(), expected[k].first);
        EXPECT_EQ(section.isExpanded(), expected[k].second);
        EXPECT_EQ(section.chevronSymbol(),
                  expected[k].second ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
        // Collapsed sections have built nothing yet.
        EXPECT_EQ(section.body() != nullptr, expected[k].second);
        EXPECT_GT(section.y(), previousTop);
        previousTop = section.y();
    }

    // A click on the header's empty part toggles through the window's state.
    InspectorSection& paragraph = inspector.section(Section::paragraph);
    QTest::mouseClick(paragraph.header(), Qt::LeftButton, {}, QPoint(paragraph.header()->width() - 4, 4));
    WindowHost::turns();
    EXPECT_TRUE(window.state().showParagraphSection());
    EXPECT_TRUE(paragraph.isExpanded());
    EXPECT_TRUE(paragraph.body());
    // The second toggle uses click() where the first used a real mouse press, so both ways into
    // the header are covered: the state goes to true with one and back to false with the other.
    paragraph.header()->click();
    WindowHost::turns();
    EXPECT_FALSE(window.state().showParagraphSection());
    // The body is dereferenced after the section has closed: collapsing hides what the first
    // expansion built and does not delete it.
    EXPECT_FALSE(paragraph.body()->isVisible());
}

TEST(InspectorFrame, ManyChangesInOneTurnReadTheSectionsOnce)
{
    InspectorWindow window;
    // Building the window has already caused some refreshes, so the test counts from here and not
    // from zero.
    const int before = window.inspector().refreshCount();
    TextSelectionState& selection = window.view->selectionState();
    for (int k = 0; k < 20; ++k)
        selection.setFontSize(10 + k);
    // A change from a second source, the window's state after the text selection. The 21 setter
    // calls together must end in one refresh, and it comes with the turn of the event loop, not
    // within the calls.
    window.state().setWatermarkText(QStringLiteral("x"));
    WindowHost::turns();
    EXPECT_EQ(window.inspector().refreshCount(), before + 1);
}

TEST(InspectorSelection, SizeColourAndHighlightFollowTheCaret)
{
    InspectorWindow window({QStringLiteral("plain"), QStringLiteral("black"), QStringLiteral("marked")});
    QTextCursor cursor(window.text());
    QTextCharFormat black;
    // Black set on purpose is different from no colour at all: this word has to read "Custom",
    // while "plain", which has no foreground, reads "Default".
    black.setForeground(QColor(Qt::black));
    // The section shows this as "12 pt" below, so a half point is not rounded up to 13.
    black.setFontPointSize(12.5);
    // "plain" takes positions 0 to 4 and its paragraph end 5, so "black" is 6 to 11. After its own
    // paragraph end at 11, "marked" is 12 to 18.
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(black);
    QTextCharFormat marked;
    marked.setBackground(QColor(Qt::yellow));
    cursor.setPosition(12);
    cursor.setPosition(18, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(marked);
    auto* body = window.inspector().body<SelectionSectionBody>(Section::selection);
    ASSERT_TRUE(body);

    window.caretAt(1, 2);
    EXPECT_EQ(body->colorWord(), QStringLiteral("Default"));
    // No highlight shows as a missing object and not as one with an empty colour, which is why the
    // marked text is checked for presence before its colour and word are read.
    EXPECT_FALSE(body->highlight());
    window.caretAt(7, 2);
    EXPECT_EQ(body->sizeText(), QStringLiteral("12 pt"));
    EXPECT_EQ(body->colorWord(), QStringLiteral("Custom"));
    EXPECT_FALSE(body->highlight());
    window.caretAt(13, 2);
    ASSERT_TRUE(body->highlight());
    EXPECT_EQ(body->highlight()->color(), QColor(Qt::yellow));
    EXPECT_EQ(body->highlight()->word(), QStringLiteral("Active"));
}

TEST(InspectorSelection, TheVariantRowNamesTheFaceAsTheFormatBarDoes)
{
    // A family that names its upright face "Book" and its slanted ones
    // "Oblique", while text only says regular or italic.
    const QString family = QStringLiteral("DejaVu Sans");
    // The test is worth something only with a face called "Book": with a family whose upright face
    // has an ordinary name, a section that ignores the font's own names would pass too.
    if (!QFontDatabase::styles(family).contains(QStringLiteral("Book")))
        GTEST_SKIP() << family.toStdString() << " is not installed";
    InspectorWindow window({QStringLiteral("plain slanted")});
    QTextCursor all(window.text());
    all.select(QTextCursor::Document);
    QTextCharFormat face;
    face.setFontFamilies({family});
    all.mergeCharFormat(face);
    QTextCursor slanted(window.text());
    // "slanted" runs from 6 to 13, so of the two places looked at below, 2 is in upright text and
    // 9 in italic text.
    slanted.setPosition(6);
    slanted.setPosition(13, QTextCursor::KeepAnchor);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    slanted.mergeCharFormat(italic);
    auto& selection =
        window.open<SelectionSectionBody>(Section::selection, &EditorState::setShowSelectionSection);
    // The picker in the format bar is the reference here: the test compares the two places with
    // each other and holds no face name of its own.
    auto* picker =
        window.view->slotContent(TarnoEditorView::Slot::formatBar)->findChild<FontVariantPicker*>();
    ASSERT_TRUE(picker);
    for (const int at : {2, 9}) {
        window.caretAt(at, 1);
        EXPECT_EQ(selection.variantText(), picker->popUpButton()->selectedTitle()) << at;
        // Two empty texts would be equal as well, so the comparison above needs this line beside
        // it.
        EXPECT_FALSE(selection.variantText().isEmpty());
    }
}

TEST(InspectorParagraph, LineSpacingShowsStepsAndCommits)
{
    InspectorWindow window;
    ParagraphSectionBody& body = window.paragraph();
    QTextBlockFormat spaced;
    // Proportional height is a percentage, so 150 is the multiple 1.5 that the field shows. The
    // lambda below divides by 100 for the same reason.
    spaced.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    QTextCursor(window.text()).setBlockFormat(spaced);
    window.caretAt(1);
    InspectorStepper& stepper = *body.lineSpacing();
    EXPECT_EQ(stepper.field()->text(), QStringLiteral("1.5"));

    const auto multiple = [&window] { return window.caretBlock().lineHeight() / 100; };
    stepper.stepUp();
    WindowHost::turns();
    EXPECT_EQ(stepper.field()->text(), QStringLiteral("1.55"));
    // One step is 0.05. From 1.55 the first step down returns to the starting 1.5 and the second
    // reaches 1.45, which shows that steps down work from the current value.
    for (int k = 0; k < 2; ++k) {
        stepper.stepDown();
        WindowHost::turns();
    }
    EXPECT_EQ(stepper.field()->text(), QStringLiteral("1.45"));

    // The cases build on each other: a refused entry is expected to leave the multiple of the case
    // before it. So 7 stands through "0", "-2" and "abc" until "5" replaces it.
    struct Case
    {
        const char* typed;
        double applied;
    };
    // The field passes what the stepper would not; nothing for no height
    // or for letters.
    for (const Case& c : {Case{"7", 7}, Case{"0", 7}, Case{"-2", 7}, Case{"abc", 7}, Case{"5", 5}}) {
        SCOPED_TRACE(c.typed);
        commit(stepper.field(), QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(multiple(), c.applied);
        // After a refusal the field must drop what was typed and show the value in force again:
        // "abc" turns back into "7".
        EXPECT_EQ(stepper.field()->text(), QLocale().toString(c.applied));
    }
    // The last case left 5, which is as far as the arrows go up, although 7 could be typed. Below,
    // 0.5 is in the same way as far as they go down.
    stepper.stepUp();
    WindowHost::turns();
    EXPECT_DOUBLE_EQ(multiple(), 5.0);
    commit(stepper.field(), QStringLiteral("0.5"));
    stepper.stepDown();
    WindowHost::turns();
    EXPECT_DOUBLE_EQ(multiple(), 0.5);
}

TEST(InspectorParagraph, IndentsAndSpacingReachTheParagraphOneUndoEach)
{
    InspectorWindow window({QStringLiteral("a paragraph long enough to wrap onto a second line when it is "
                                           "narrowed by a right indent of half an inch or so")});
    ParagraphSectionBody& body = window.paragraph();
    const QTextBlock block = window.text()->firstBlock();
    // Taken before any change, as the measure for the narrower line below. The width comes from
    // the layout of the first line, so the paragraph must have been laid out by now.
    const qreal fullWidth = block.layout()->lineAt(0).width();
    // Undo steps are counted from here, so steps left over from filling the window do not matter.
    const int undoBefore = window.text()->availableUndoSteps();

    commit(body.indentRight(), QStringLiteral("36"));
    EXPECT_EQ(body.indentRight()->text(), QStringLiteral("36"));
    EXPECT_DOUBLE_EQ(window.caretBlock().rightMargin(), 36);
    // The block format alone would not show that the text was laid out again. The first line must
    // also have lost the 36 points, give or take half a point.
    EXPECT_NEAR(window.text()->firstBlock().layout()->lineAt(0).width(), fullWidth - 36, 0.5);

    // The first line is set to 40 before the left indent so that there is something to lose:
    // setting the indent to 18 afterwards must move the field from 40 to 18.
    commit(body.firstLine(), QStringLiteral("40"));
    commit(body.indentLeft(), QStringLiteral("18"));
    // A left indent takes the first line with it.
    EXPECT_EQ(body.firstLine()->text(), QStringLiteral("18"));
    commit(body.before(), QStringLiteral("6"));
    commit(body.after(), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(window.caretBlock().topMargin(), 6);
    EXPECT_DOUBLE_EQ(window.caretBlock().bottomMargin(), 10);
    // Five commits so far: right, first line, left, before and after. The left indent counts once
    // although it changed the first line with it, so both changes belong to one undo step.
    EXPECT_EQ(window.text()->availableUndoSteps(), undoBefore + 5);
    // Letters change nothing and leave no undo step.
    commit(body.after(), QStringLiteral("ten"));
    EXPECT_EQ(body.after()->text(), QStringLiteral("10"));
    EXPECT_EQ(window.text()->availableUndoSteps(), undoBefore + 5);
}

TEST(InspectorParagraph, SpacingBelowZeroIsRefusedAndThePageKeepsItsPlace)
{
    InspectorWindow window({QStringLiteral("above"), QStringLiteral("below")});
    window.caretAt(7);
    ParagraphSectionBody& body = window.paragraph();
    PagedLayout& layout = *window.view->pageView()->pagedLayout();
    // "above" and its paragraph end take positions 0 to 5, so 7 is in the second paragraph. Its
    // top moves as soon as the spacing before it changes.
    const qreal top = layout.caretRect(7).top();
    const int undoBefore = window.text()->availableUndoSteps();
    // Pairs a field with the getter of the margin it edits, so the same checks run for the spacing
    // before and after the paragraph.
    struct Case
    {
        InspectorNumberField* field;
        qreal (QTextBlockFormat::*read)() const;
    };
    for (const Case& c : {Case{body.before(), &QTextBlockFormat::topMargin},
                          Case{body.after(), &QTextBlockFormat::bottomMargin}}) {
        // The value before the attempt is read from the paragraph and not assumed to be 0, so the
        // test does not depend on the spacing new text starts with.
        const qreal had = (window.caretBlock().*c.read)();
        commit(c.field, QStringLiteral("-100"));
        EXPECT_EQ(c.field->text(), QLocale().toString(had));
        EXPECT_DOUBLE_EQ((window.caretBlock().*c.read)(), had);
    }
    EXPECT_EQ(window.text()->availableUndoSteps(), undoBefore);
    EXPECT_DOUBLE_EQ(layout.caretRect(7).top(), top);
    commit(body.before(), QStringLiteral("24"));
    EXPECT_DOUBLE_EQ(window.caretBlock().topMargin(), 24);
    // A spacing that is accepted does move the line. Without this check, the unchanged top after
    // the refusals could just as well come from a layout that never follows the format.
    EXPECT_GT(layout.caretRect(7).top(), top);
}

TEST(InspectorParagraph, NumbersReadAndParseInTheLocale)
{
    // Declared before the window, so that the controls are built, filled and read under the German
    // locale. Being the older object it also goes last, after the window is gone.
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    InspectorWindow window;
    ParagraphSectionBody& body = window.paragraph();
    // The comma has to be read as the decimal sign: "1,5" becomes 150 percent. The field must then
    // write the number with a comma again.
    commit(body.lineSpacing()->field(), QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(window.caretBlock().lineHeight(), 150);
    EXPECT_EQ(body.lineSpacing()->field()->text(), QStringLiteral("1,5"));
}

TEST(InspectorParagraph, BorderMenuDrawsEachSideAndTheSidesSurviveDocx)
{
    InspectorWindow window({QStringLiteral("above"), QStringLiteral("bordered"), QStringLiteral("below")});
    ParagraphSectionBody& body = window.paragraph();
    window.caretAt(8);
    window.page->clearFocus();

    // Long runs of changed pixels, grouped into separate lines: borders are
    // lines across the paragraph (rows) and down its sides (columns).
    struct Lines
    {
        int rows = 0;
        int columns = 0;
    };
    const auto grab = [&window] {
        WindowHost::turns();
        // Processing events may have given the page the keyboard back. It is taken away again
        // right before the grab, so that a text caret does not add changed pixels to the
        // comparison.
        window.page->clearFocus();
        return window.view->pageView()->viewport()->grab().toImage();
    };
    // The picture without borders, taken once. All later pictures are compared with this one and
    // not with the one before, so each case shows the full set of its lines.
    const QImage bare = grab();
    const auto linesAgainstBare = [&bare](const QImage& image) {
        std::vector<int> rowRuns(image.height()), columnRuns(image.width());
        // Each pixel is compared with the one at the same place in the bare picture, so the
        // viewport must keep its size and its scroll position between the grabs. Each difference
        // counts once for its row and once for its column.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != bare.pixel(x, y)) {
                    ++rowRuns[y];
                    ++columnRuns[x];
                }
        // Neighbouring rows or columns over the limit count as one line, so a border may be
        // several pixels thick. With a limit of 200, the counts 0, 300, 300, 0, 250 give 2.
        const auto groups = [](const std::vector<int>& runs, int longer) {
            int count = 0;
            bool inside = false;
            for (int run : runs) {
                const bool line = run > longer;
                // Adds one only where a line begins: this row is over the limit and the one before
                // it was not.
                count += line && !inside ? 1 : 0;
                inside = line;
            }
            return count;
        };
        // The limits keep the two directions apart. A side border adds just its thickness to a
        // row, far below 200, and a top or bottom border just its thickness to a column, below 12.
        // So "topBottom" gives two rows and no columns.
        return Lines{groups(rowRuns, 200), groups(columnRuns, 12)};
    };

    struct Case
    {
        const char* sides;
        int rows;
        int columns;
    };
    // Each choice is made over the one before it, so the test also shows that sides no longer
    // wanted go away: from four sides to two and then to one.
    for (const Case& c : {Case{"all", 2, 2}, Case{"topBottom", 2, 0}, Case{"bottom", 1, 0}}) {
        SCOPED_TRACE(c.sides);
        body.chooseBorder(QString::fromLatin1(c.sides));
        const Lines lines = linesAgainstBare(grab());
        EXPECT_EQ(lines.rows, c.rows);
        EXPECT_EQ(lines.columns, c.columns);

        // The text goes through the whole path of a save and an opening: to the rich document, to
        // DOCX bytes, back through the parser and into a new text document. The checks below read
        // that new document, not the window's.
        const std::unique_ptr<QTextDocument> reopened = TarnoDocument::attributedString(
            DocxParser::parse(DocxParser::writeToData(DocumentRoundtrip::richDocument(*window.text()))));
        const QTextBlock saved = reopened->findBlockByNumber(1);
        ASSERT_EQ(saved.text(), QStringLiteral("bordered"));
        const std::string sides = c.sides;
        EXPECT_TRUE(paragraphString(saved, TextKeys::tarnoBottomBorder));
        // The bottom border is in all three choices. The top one is missing only for "bottom", and
        // left and right are there only for "all".
        EXPECT_EQ(paragraphString(saved, TextKeys::tarnoTopBorder).has_value(), sides != "bottom");
        EXPECT_EQ(paragraphString(saved, TextKeys::tarnoLeftBorder).has_value(), sides == "all");
        EXPECT_EQ(paragraphString(saved, TextKeys::tarnoRightBorder).has_value(), sides == "all");
    }
    // The chosen entry again does nothing: no undo step.
    const int undoSteps = window.text()->availableUndoSteps();
    body.chooseBorder(QStringLiteral("bottom"));
    EXPECT_EQ(window.text()->availableUndoSteps(), undoSteps);

    // Shading shows as the Selection section's highlight; None keeps it;
    // Clear removes it.
    window.caretAt(8);
    body.pickShading(QColor(0xFF, 0xEE, 0x88));
    body.chooseBorder(QStringLiteral("none"));
    WindowHost::turns();
    const QTextBlock block = window.text()->findBlockByNumber(1);
    EXPECT_FALSE(paragraphString(block, TextKeys::tarnoBottomBorder));
    // The shading is kept as six capital hex digits without the "#", so the colour picked above
    // reads "FFEE88" here.
    EXPECT_EQ(paragraphString(block, TextKeys::tarnoParagraphBg), QStringLiteral("FFEE88"));
    auto* selection = window.inspector().body<SelectionSectionBody>(Section::selection);
    ASSERT_TRUE(selection->highlight());
    EXPECT_EQ(selection->highlight()->color(), QColor(0xFF, 0xEE, 0x88));
    body.clearShading()->click();
    WindowHost::turns();
    // The paragraph is looked up again after the click, and no shading means that the attribute is
    // gone, not that it holds an empty text. The window's state shows the same as a colour with
    // alpha 0.
    EXPECT_FALSE(paragraphString(window.text()->findBlockByNumber(1), TextKeys::tarnoParagraphBg));
    EXPECT_FALSE(selection->highlight());
    EXPECT_EQ(window.state().paraShadingColor().alpha(), 0);
}

TEST(InspectorParagraph, TheShadingWellOpensOnAnOpaqueColourAndPicksShowingShades)
{
    InspectorWindow window({QStringLiteral("shaded")});
    ParagraphSectionBody& body = window.paragraph();
    body.borders()->setExpanded(true);
    WindowHost::turns();
    ColorWell* well = body.shadingWell()->findChild<ColorWell*>();
    ASSERT_TRUE(well);
    // With no shading the well holds a fully transparent colour. That is the case that matters
    // here, since the dialog must not take this alpha over as its own.
    ASSERT_EQ(well->color().alpha(), 0);
    QTest::mouseClick(well, Qt::LeftButton);
    WindowHost::turns();
    QColorDialog* dialog = ColorPanel::dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->currentColor().alpha(), 255);

    // A colour typed into the dialog keeps the alpha the dialog opened
    // with, as its swatches and its colour field do.
    QLineEdit* html = nullptr;
    // The hex field is known by its text, which starts with "#"; the other line edits belong to
    // the number boxes. This relies on Qt's own dialog, as a native one would have no such child
    // widgets.
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
        if (field->text().startsWith(u'#'))
            html = field;
    ASSERT_TRUE(html);
    html->selectAll();
    QTest::keyClicks(html, QStringLiteral("#336699"));
    QTest::keyClick(html, Qt::Key_Return);
    WindowHost::turns();
    EXPECT_EQ(dialog->currentColor(), QColor(0x33, 0x66, 0x99));
    const QColor picked = window.state().paraShadingColor();
    EXPECT_EQ(picked.alpha(), 255);
    // The stored text is built from the picked colour: "#336699" without its first character and
    // in capitals, the form in which the paragraph keeps its shading.
    EXPECT_EQ(paragraphString(window.text()->findBlockByNumber(0), TextKeys::tarnoParagraphBg),
              picked.name(QColor::HexRgb).mid(1).toUpper());
    // The dialog is reached through ColorPanel and not through the window, so the test closes it
    // itself instead of leaving it open.
    ColorPanel::close();
}

TEST(InspectorParagraph, ListStartRenumbersTheListAtTheCaretFromTheWholeNumberTyped)
{
    InspectorWindow window(
        {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"), QStringLiteral("tail")});
    // 16 characters cover the first three paragraphs: 5 for "alpha", 4 for "beta", 5 for "gamma"
    // and the two paragraph ends between them. "tail" stays outside the list.
    window.caretAt(0, 16);
    RichTextCommands::setListStyle(QStringLiteral("{decimal}"));
    // The markers are now part of the text. "1.", a tab and "alpha" make 8 characters, and with
    // the paragraph end the second item starts at 9. The caret is thus not in the item that
    // carries the start number.
    window.caretAt(9);
    ParagraphSectionBody& body = window.paragraph();
    ASSERT_TRUE(body.listStartRow()->isVisibleTo(&body));
    EXPECT_EQ(body.listStart()->field()->text(), QStringLiteral("1"));

    // Takes what stands before the first tab of each paragraph, which for a list item is its
    // marker. A paragraph without a tab gives its whole text, so "tail" shows up as itself.
    const auto markers = [&window] {
        QStringList shown;
        for (QTextBlock block = window.text()->firstBlock(); block.isValid(); block = block.next())
            shown << block.text().section(QLatin1Char('\t'), 0, 0);
        return shown;
    };
    const QStringList fromOne = {"1.", "2.", "3.", "tail"};
    ASSERT_EQ(markers(), fromOne);

    struct Case
    {
        const char* typed;
        int start;
    };
    // The fraction is cut off and the result is at least 1: "2.7" gives 2, "0.4" and "-3" give 1.
    // Letters keep the number of the case before. The 7 between "0" and "-3" makes sure that -3
    // itself leads to 1 and is not just refused.
    for (const Case& c : {Case{"5", 5}, Case{"0", 1}, Case{"7", 7}, Case{"-3", 1}, Case{"0.4", 1},
                          Case{"2.7", 2}, Case{"abc", 2}}) {
        SCOPED_TRACE(c.typed);
        commit(body.listStart()->field(), QString::fromLatin1(c.typed));
        EXPECT_EQ(window.state().listStartNumber(), c.start);
        EXPECT_EQ(body.listStart()->field()->text(), QString::number(c.start));
        // All three markers must move together although the caret is in the second item, and the
        // paragraph outside the list must stay as it is.
        EXPECT_EQ(markers(), (QStringList{QString::number(c.start) + '.', QString::number(c.start + 1) + '.',
                                          QString::number(c.start + 2) + '.', "tail"}));
    }
    // Stepping down to 0 applies 1.
    body.listStart()->stepDown();
    // The cases ended at 2, so the first step gives 1 and this second one would give 0.
    body.listStart()->stepDown();
    WindowHost::turns();
    EXPECT_EQ(markers(), fromOne);

    // One commit is one undo step.
    commit(body.listStart()->field(), QStringLiteral("5"));
    // A single undo must take all three markers back, although the commit rewrote each of them.
    window.text()->undo();
    EXPECT_EQ(markers(), fromOne);

    // Outside the list the row goes; the window keeps its number.
    window.caretAt(window.text()->lastBlock().position() + 1);
    EXPECT_FALSE(body.listStartRow()->isVisibleTo(&body));
    // This is the 5 of the last commit, while the markers were taken back to 1 by the undo. The
    // number is the window's own and follows neither the undo nor a caret outside the list.
    EXPECT_EQ(window.state().listStartNumber(), 5);
}

TEST(InspectorPageSetup, PaperSizesPresetsAndOrientation)
{
    InspectorWindow window;
    PageSetupSectionBody& body = window.pageSetup();
    TarnoDocument& document = *window.host.document;

    struct SizeCase
    {
        double width;
        double height;
        const char* shown;
    };
    // A size is matched either way round, so 842 by 595 is A4 too, and 600 by 800, which is no
    // known paper, shows as Letter. A small difference is allowed: 0.3 points off is still A4, 0.6
    // points off is not.
    for (const SizeCase& c : {SizeCase{595, 842, "A4"}, SizeCase{842, 595, "A4"},
                              SizeCase{600, 800, "Letter"}, SizeCase{612, 1008, "Legal"},
                              // A4 as other programs store it, in twentieths of a point.
                              SizeCase{595.3, 841.9, "A4"}, SizeCase{595.6, 842, "Letter"}}) {
        SCOPED_TRACE(c.shown);
        document.pageWidth = c.width;
        document.pageHeight = c.height;
        // The size was written straight into the document, so the section is made to read it by an
        // explicit call.
        window.inspector().refresh();
        EXPECT_EQ(body.sizeMenu()->selectedTitle(), QLatin1String(c.shown));
    }

    document.pageWidth = 612;
    document.pageHeight = 792;
    // Edits are counted from here. The direct assignments above are only preparation and are not
    // to be mixed up with the edits made by the controls.
    const qint64 changes = document.changeCount;
    body.chooseOrientation(true);
    EXPECT_EQ(document.pageWidth, 792);
    EXPECT_EQ(document.changeCount, changes + 1);
    EXPECT_TRUE(window.state().isLandscape());
    // The page is saved with the text: each change of it is an edit.
    body.choosePageSize(QStringLiteral("Legal"));
    // Legal is 612 by 1008. It was chosen while the page was landscape, so the long side becomes
    // the width: a new paper size keeps the orientation.
    EXPECT_EQ(document.pageWidth, 1008);
    EXPECT_EQ(document.pageHeight, 612);
    EXPECT_EQ(document.changeCount, changes + 2);
    body.chooseMarginPreset(QStringLiteral("Narrow"));
    EXPECT_EQ(document.marginLeft, 36);
    EXPECT_EQ(document.changeCount, changes + 3);
    // The pages follow on the next turn.
    WindowHost::turns();
    EXPECT_EQ(window.view->pageView()->pageRect(0).width(), 1008);
    body.chooseOrientation(false);
    EXPECT_EQ(document.pageWidth, 612);
    EXPECT_EQ(document.changeCount, changes + 4);
    // Choices that leave the page as it is change nothing.
    body.chooseOrientation(false);
    body.choosePageSize(QStringLiteral("Legal"));
    body.chooseMarginPreset(QStringLiteral("Narrow"));
    // Portrait, Legal and Narrow are all in force already, so the three calls must not mark the
    // document as edited again.
    EXPECT_EQ(document.changeCount, changes + 4);
}

TEST(InspectorPageSetup, PagesStayCentredWhenALandscapeSectionsBreakIsDeletedAndUndone)
{
    InspectorWindow window({QStringLiteral("first"), QStringLiteral("second")});
    breakAfterFirstParagraph(window);
    PagedDocumentView& pages = *window.view->pageView();
    window.caretAt(8);
    window.pageSetup().chooseOrientation(true);
    WindowHost::turns();
    ASSERT_EQ(pages.pageRect(1).size(), QSizeF(792, 612));
    // Centred: as much grey beside the widest page on the left as on the right.
    const auto offCentre = [&pages](int page) {
        // The sheet's place is first taken in the viewport and then moved by the scrolled
        // distance, so the result does not depend on where the view happens to be scrolled.
        const QRect sheet = pages.mapFromScene(pages.pageRect(page)).boundingRect();
        const int scrolled = pages.horizontalScrollBar()->value() - pages.horizontalScrollBar()->minimum();
        // The full width of the scrollable area is the viewport plus the range of the scroll bar;
        // without a scroll bar the range is 0.
        const int width = pages.viewport()->width() +
                          (pages.horizontalScrollBar()->maximum() - pages.horizontalScrollBar()->minimum());
        const int left = sheet.left() + scrolled;
        // Example: in an area 1000 pixels wide a sheet of 792 should start at 104, half of the
        // remaining 208. What is returned is the distance from that place, and the checks allow 6
        // pixels.
        return std::abs(left - (width - sheet.width()) / 2);
    };
    EXPECT_LE(offCentre(1), 6);

    QTextCursor cursor(window.text());
    // The first paragraph is "first" and the break character, and length() counts the paragraph
    // end too, so it is 7. Position 5 is thus right before the break, and deleteChar removes just
    // that.
    cursor.setPosition(window.text()->firstBlock().length() - 2);
    cursor.deleteChar();
    WindowHost::turns();
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_LE(offCentre(0), 6) << "deleted";
    window.text()->undo();
    WindowHost::turns();
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_LE(offCentre(1), 6) << "undone";
}

TEST(InspectorPageSetup, TheSectionAtTheCaretIsShownAndEdited)
{
    InspectorWindow window({QStringLiteral("first"), QStringLiteral("second")});
    breakAfterFirstParagraph(window);
    PageSetupSectionBody& body = window.pageSetup();
    TarnoDocument& document = *window.host.document;
    PagedDocumentView& pages = *window.view->pageView();
    ASSERT_EQ(pages.pageCount(), 2);

    // "first", the break and the paragraph end take positions 0 to 6, so 8 is inside "second".
    window.caretAt(8);
    body.chooseOrientation(true);
    body.chooseMarginPreset(QStringLiteral("Narrow"));
    WindowHost::turns();
    // Only the second section turned; the document's own page did not.
    EXPECT_EQ(document.pageWidth, 612);
    EXPECT_EQ(document.marginLeft, 72);
    EXPECT_EQ(pages.pageRect(0).size(), QSizeF(612, 792));
    EXPECT_EQ(pages.pageRect(1).size(), QSizeF(792, 612));
    // The landscape width less the two Narrow margins of 36 points each.
    EXPECT_EQ(pages.pagedLayout()->contentRect(1).width(), 792 - 72);
    EXPECT_EQ(body.orientationMenu()->currentIndex(), 1);
    EXPECT_EQ(body.marginMenu()->selectedTitle(), QStringLiteral("Narrow"));
    EXPECT_GT(document.changeCount, 0);

    // In the first section the document's page shows and changes.
    window.caretAt(2);
    EXPECT_EQ(body.orientationMenu()->currentIndex(), 0);
    EXPECT_EQ(body.marginMenu()->selectedTitle(), QStringLiteral("Normal"));
    body.choosePageSize(QStringLiteral("A4"));
    WindowHost::turns();
    EXPECT_EQ(document.pageWidth, 595);
    // A4 was chosen for the first section alone: the second has had a page of its own since it was
    // turned, so it no longer follows the document's page.
    EXPECT_EQ(pages.pageRect(1).size(), QSizeF(792, 612));

    // The second section's page is part of the text: a save keeps it, and
    // each edit of it undoes in one step, after the first section's newer one.
    const RichDocument saved = DocumentRoundtrip::richDocument(*window.text());
    ASSERT_EQ(saved.laterSections.size(), 1u);
    ASSERT_TRUE(saved.laterSections[0].page);
    EXPECT_EQ(saved.laterSections[0].page->width, 792);
    EXPECT_EQ(saved.laterSections[0].page->marginLeft, 36);
    // The newest edit is the A4 page of the first section. Undoing the text also takes back this
    // page, which is held by the document, and leaves the second section as it is.
    window.text()->undo();
    WindowHost::turns();
    EXPECT_EQ(document.pageWidth, 612);
    EXPECT_EQ(pages.pageRect(1).size(), QSizeF(792, 612));
    // The turn and the margins of the second section were two edits, so they need two steps.
    // Without a page of its own the section then has the first one's size again.
    window.text()->undo();
    window.text()->undo();
    WindowHost::turns();
    EXPECT_EQ(pages.pageRect(1).size(), pages.pageRect(0).size());
}

// Focus mode fits the window to the page the caret is on, a landscape
// section's page as much as the document's first.
TEST(InspectorPageSetup, FocusModeFitsThePageAtTheCaret)
{
    InspectorWindow window({QStringLiteral("first"), QStringLiteral("second")});
    breakAfterFirstParagraph(window);
    window.caretAt(8);
    window.pageSetup().chooseOrientation(true);
    WindowHost::turns();
    ASSERT_EQ(window.view->pageView()->pageRect(1).size(), QSizeF(792, 612));

    // The later section comes first, so a window that is always fitted to the first page of the
    // document fails at once. Each pair is a caret position and the width of the page that holds
    // it.
    for (const auto& [position, pageWidth] : {std::pair{8, 792}, std::pair{2, 612}}) {
        SCOPED_TRACE(position);
        window.caretAt(position);
        window.view->editorActions().toggleFocusMode();
        WindowHost::turns();
        EXPECT_EQ(window.view->window()->frameGeometry().width(), pageWidth + int(FocusMode::extraWidth));
        // The action is a switch, so focus mode has to be left before the next position. Otherwise
        // the second pass would turn it off and measure the ordinary window.
        window.view->editorActions().toggleFocusMode();
        WindowHost::turns();
    }
}

// Undoing or redoing a later section's page leaves the caret where the user
// was writing, never after the hidden break that carries the page: what is
// typed next stays in that section and is saved there.
TEST(InspectorPageSetup, TypingAfterUndoingAPageChangeStaysInItsSection)
{
    InspectorWindow window({QStringLiteral("first"), QStringLiteral("second")});
    breakAfterFirstParagraph(window);
    PageSetupSectionBody& body = window.pageSetup();
    PagedDocumentView& pages = *window.view->pageView();
    pages.setFocus();
    QTest::keyClick(&pages, Qt::Key_End, Qt::ControlModifier);
    WindowHost::turns();
    const int end = window.page->textCursor().position();
    // The end of the text: 7 characters up to the start of the second paragraph and 6 for
    // "second".
    ASSERT_EQ(end, 13);

    body.chooseOrientation(true);
    WindowHost::turns();
    ASSERT_EQ(pages.pageRect(1).size(), QSizeF(792, 612));
    // The steps go through the keyboard as they would for a user. The caret must stay at 13 after
    // each one, although the change it undoes or redoes sits on the break in the first paragraph.
    for (const QKeySequence& step : {QKeySequence(QKeySequence::Undo), QKeySequence(QKeySequence::Redo),
                                     QKeySequence(QKeySequence::Undo)}) {
        SCOPED_TRACE(step.toString().toStdString());
        QTest::keySequence(&pages, step);
        WindowHost::turns();
        EXPECT_EQ(window.page->textCursor().position(), end);
    }
    EXPECT_EQ(pages.pageRect(1).size(), QSizeF(612, 792));
    QTest::keyClicks(&pages, QStringLiteral("!"));
    EXPECT_EQ(window.text()->firstBlock().text(), QStringLiteral("first") + sectionBreakChar);
    EXPECT_EQ(window.text()->lastBlock().text(), QStringLiteral("second!"));
}

TEST(InspectorPageSetup, CustomMarginsInInchesKeepATextArea)
{
    InspectorWindow window;
    PageSetupSectionBody& body = window.pageSetup();
    TarnoDocument& document = *window.host.document;
    // With 72 points on the other three sides this fits no preset, which is how the test brings up
    // "Custom" and its fields without choosing it.
    document.marginRight = 36;
    window.inspector().refresh();
    EXPECT_EQ(body.marginMenu()->selectedTitle(), QStringLiteral("Custom"));
    ASSERT_TRUE(body.customMargins()->isVisibleTo(&body));
    const QStringList shown = {body.marginField(0)->text(), body.marginField(1)->text(),
                               body.marginField(2)->text(), body.marginField(3)->text()};
    // The fields show inches with two decimals, 72 points to the inch. Field 0 is the top margin,
    // 2 the left and 3 the right, so the 36 points set above appear last as 0.50.
    EXPECT_EQ(shown, (QStringList{"1.00", "1.00", "1.00", "0.50"}));

    commit(body.marginField(2), QStringLiteral("1.39"));
    // 1.39 times 72 is 100.08, so the margin keeps the fraction and is not rounded to whole
    // points.
    EXPECT_NEAR(document.marginLeft, 100.08, 1e-9);
    // Nine inches of a Letter page's 8.5 leave no text: refused, shown as
    // it was.
    commit(body.marginField(2), QStringLiteral("9"));
    EXPECT_NEAR(document.marginLeft, 100.08, 1e-9);
    EXPECT_EQ(body.marginField(2)->text(), QStringLiteral("1.39"));
    commit(body.marginField(0), QStringLiteral("-1"));
    EXPECT_EQ(document.marginTop, 72);
    // A portrait page with deep top and bottom margins cannot turn.
    document.marginTop = document.marginBottom = 300;
    // Turned, the page would be 612 points high, of which the two margins of 300 would leave 12.
    // That is too little for text, so the page and the window's state both stay portrait.
    body.chooseOrientation(true);
    EXPECT_EQ(document.pageWidth, 612);
    EXPECT_FALSE(window.state().isLandscape());

    // Top and bottom are brought to 108 points, which is 1.5 inches, before left and right are
    // typed. Once all four are equal the menu must find "Wide" by itself and the custom fields
    // must go.
    document.marginTop = document.marginBottom = 108;
    for (int k : {2, 3})
        commit(body.marginField(k), QStringLiteral("1.5"));
    EXPECT_EQ(document.marginLeft, 108);
    EXPECT_EQ(body.marginMenu()->selectedTitle(), QStringLiteral("Wide"));
    EXPECT_FALSE(body.customMargins()->isVisibleTo(&body));
    // "Custom" with preset margins changes nothing.
    body.chooseMarginPreset(QStringLiteral("Custom"));
    EXPECT_EQ(body.marginMenu()->selectedTitle(), QStringLiteral("Wide"));
}

TEST(InspectorPageSetup, ColumnGuidesOfferTheLayoutsOfTheirCount)
{
    InspectorWindow window;
    PageSetupSectionBody& body = window.pageSetup();
    EditorState& state = window.state();
    // Compared at the very end: columns are a matter of the window's state here, and no choice in
    // this test may count as an edit of the document.
    const qint64 changes = window.host.document->changeCount;
    EXPECT_FALSE(body.columnsRow()->isVisibleTo(&body));
    body.columnGuides()->click();
    WindowHost::turns();
    EXPECT_EQ(state.columnCount(), 2);
    EXPECT_TRUE(body.columnsRow()->isVisibleTo(&body));
    EXPECT_EQ(body.layoutMenu()->itemTitles(), (QStringList{"Equal", "Wide Left", "Wide Right"}));

    body.chooseColumnCount(3);
    WindowHost::turns();
    EXPECT_EQ(body.layoutMenu()->itemTitles(), (QStringList{"Equal", "Wide Center"}));
    body.chooseColumnPreset(QStringLiteral("wideCenter"));
    // The widths are shares of the text's width and add up to 1.
    EXPECT_EQ(state.columnWidths(), (QList<qreal>{0.25, 0.5, 0.25}));
    // Off and on again. Count and layout have to survive this, so the guides come back with three
    // columns and "Wide Center" and not with the two they started with.
    body.columnGuides()->click();
    body.columnGuides()->click();
    WindowHost::turns();
    EXPECT_EQ(state.columnCount(), 3);
    EXPECT_EQ(body.layoutMenu()->selectedTitle(), QStringLiteral("Wide Center"));
    body.chooseColumnCount(4);
    WindowHost::turns();
    // "Wide Center" does not exist for four columns, so the count change must also put the preset
    // back to equal and drop the three widths. An empty list of widths stands for equal columns.
    EXPECT_EQ(body.layoutMenu()->itemTitles(), QStringList{"Equal"});
    EXPECT_EQ(state.columnPreset(), QStringLiteral("equal"));
    EXPECT_TRUE(state.columnWidths().isEmpty());
    EXPECT_EQ(window.host.document->changeCount, changes);
}

TEST(InspectorPageSetup, WatermarkRowsFollowItsTextAndEveryPdfPageShowsIt)
{
    // Character 0x0C is a page break inside the text, so this one paragraph fills three pages.
    InspectorWindow window({QStringLiteral("one") + QChar(0x0C) + QStringLiteral("two") + QChar(0x0C) +
                            QStringLiteral("three")});
    PageSetupSectionBody& body = window.pageSetup();
    EditorState& state = window.state();
    state.setShowWatermarkSection(true);
    WindowHost::turns();
    EXPECT_FALSE(body.watermarkOptions()->isVisibleTo(&body));
    // One letter is enough to bring up the options; the rest of the word is typed later.
    QTest::keyClicks(body.watermarkText(), QStringLiteral("D"));
    WindowHost::turns();
    EXPECT_TRUE(body.watermarkOptions()->isVisibleTo(&body));
    EXPECT_EQ(body.watermarkSize()->field()->text(), QStringLiteral("54"));
    EXPECT_EQ(body.watermarkStyle()->selectedTitle(), QStringLiteral("Light Gray"));

    body.chooseWatermarkPreset(QStringLiteral("red"));
    // The tolerance allows for an alpha kept in steps of 1/255: 31 steps are 0.1216, which differs
    // from 0.12 by less than 0.002.
    EXPECT_NEAR(state.watermarkColor().alphaF(), 0.12, 0.002);
    EXPECT_GT(state.watermarkColor().red(), 200);
    struct Case
    {
        const char* typed;
        double size;
    };
    // A size of 0 is refused and leaves the 150 before it, while one that is too large is not
    // refused but brought down to 1000.
    for (const Case& c : {Case{"150", 150}, Case{"0", 150}, Case{"5000", 1000}}) {
        SCOPED_TRACE(c.typed);
        commit(body.watermarkSize()->field(), QString::fromLatin1(c.typed));
        EXPECT_EQ(state.watermarkFontSize(), c.size);
    }
    body.watermarkSize()->field()->setFocus();
    commit(body.watermarkSize()->field(), QStringLiteral("60"));
    // These letters are added to the "D" typed at the start. The text field must have kept its
    // content and its cursor through all the changes of size and colour in between for the word to
    // come out as "DRAFT".
    QTest::keyClicks(body.watermarkText(), QStringLiteral("RAFT"));
    WindowHost::turns();
    EXPECT_EQ(state.watermarkText(), QStringLiteral("DRAFT"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("marked.pdf"));
    ASSERT_TRUE(window.view->pageView()->exportPdf(pdf));
    // pdftotext breaks the turned text into pieces: compare without spaces,
    // page by page.
    for (int pageNumber = 1; pageNumber <= 3; ++pageNumber) {
        SCOPED_TRACE(pageNumber);
        const std::optional<QString> extracted = pdfPageText(pdf, pageNumber);
        // Without pdftotext the test ends here as skipped, and the checks after the loop do not
        // run either.
        if (!extracted)
            GTEST_SKIP() << "pdftotext is not available";
        EXPECT_TRUE(extracted->contains(QStringLiteral("DRAFT"))) << extracted->toStdString();
    }

    body.watermarkText()->selectAll();
    QTest::keyClick(body.watermarkText(), Qt::Key_Backspace);
    WindowHost::turns();
    EXPECT_FALSE(body.watermarkOptions()->isVisibleTo(&body));
    // Emptying the text hides the options but does not reset them, so a new watermark would start
    // with the size and the colour last chosen.
    EXPECT_EQ(state.watermarkFontSize(), 60);
    EXPECT_EQ(state.watermarkPreset(), QStringLiteral("red"));
}

TEST(InspectorHeadersFooters, OptionsOnlyWithAZoneAndHeightsAndStartKeepTheirBounds)
{
    InspectorWindow window;
    HeaderFooterSectionBody& body = window.headerFooter();
    EditorState& state = window.state();
    EXPECT_FALSE(body.options()->isVisibleTo(&body));
    EXPECT_FALSE(body.headerHeightRow()->isVisibleTo(&body));
    body.header()->click();
    WindowHost::turns();
    EXPECT_TRUE(state.showHeader());
    EXPECT_TRUE(body.options()->isVisibleTo(&body));
    EXPECT_FALSE(body.footerHeightRow()->isVisibleTo(&body));

    // The refused entries, "0" and "-5", are expected to leave the 72 that the first case set, so
    // that case has to stay first.
    struct Case
    {
        const char* typed;
        double height;
    };
    // Nothing for no height; at most half of the 792-point page.
    for (const Case& c : {Case{"72", 72}, Case{"0", 72}, Case{"-5", 72}, Case{"900", 396}}) {
        SCOPED_TRACE(c.typed);
        commit(body.headerHeight(), QString::fromLatin1(c.typed));
        EXPECT_EQ(state.headerHeightPt(), c.height);
    }

    // From 2, the first click down gives 1 and the second finds the lower bound. The same is done
    // from 998 at the upper bound, 999.
    state.setPageNumberStartAt(2);
    WindowHost::turns();
    body.startDown()->click();
    body.startDown()->click();
    // Read without a turn in between: a click changes the window's state at once. The text of the
    // field follows only with the next turn, which is why it is checked after one.
    EXPECT_EQ(state.pageNumberStartAt(), 1);
    state.setPageNumberStartAt(998);
    WindowHost::turns();
    body.startUp()->click();
    body.startUp()->click();
    EXPECT_EQ(state.pageNumberStartAt(), 999);
    WindowHost::turns();
    EXPECT_EQ(body.startAt()->text(), QStringLiteral("999"));

    body.differentFirstPage()->click();
    EXPECT_TRUE(state.differentFirstPage());
    body.header()->click();
    WindowHost::turns();
    EXPECT_FALSE(body.options()->isVisibleTo(&body));
}

TEST(InspectorHeadersFooters, FieldButtonsTypeIntoTheEditedZoneAndPagesNumberFromTheStart)
{
    const QChar pageBreak(0x0C);
    InspectorWindow window(
        {QStringLiteral("one") + pageBreak + QStringLiteral("two") + pageBreak + QStringLiteral("three")});
    HeaderFooterSectionBody& body = window.headerFooter();
    PagedDocumentView& pages = *window.view->pageView();
    body.header()->click();
    // Four clicks from 1 give 5. There is no turn between them, so each click has to step from the
    // number already in force and not from what the field still shows.
    for (int k = 0; k < 4; ++k)
        body.startUp()->click();
    WindowHost::turns();
    ASSERT_EQ(pages.pageCount(), 3);
    EXPECT_EQ(window.state().pageNumberStartAt(), 5);
    for (const char* title : {"Page #", "Total", "Page X of Y", "Date", "Time"})
        EXPECT_TRUE(body.tokenButton(QString::fromLatin1(title))) << title;

    // Page 2 shows the default zone; the button leaves the keyboard there.
    ASSERT_TRUE(pages.activateHeaderEditing(1));
    // Kept for later: this item is looked at again after another zone has been opened.
    ZoneItem* zone = pages.activeZoneItem();
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->zone(), HeaderFooterZone::header);
    body.tokenButton(QStringLiteral("Page X of Y"))->click();
    WindowHost::turns();
    EXPECT_EQ(zone->document()->toPlainText(), QStringLiteral("{pageXofY}"));
    EXPECT_TRUE(zone->hasFocus());
    // The token went into the header alone; the brace is a sign of it that the page text does not
    // otherwise contain.
    EXPECT_FALSE(window.text()->toPlainText().contains(QLatin1Char('{')));

    // With a first page of its own, page 1's band edits another zone.
    body.differentFirstPage()->click();
    WindowHost::turns();
    ASSERT_TRUE(pages.activateHeaderEditing(0));
    ASSERT_TRUE(pages.activeZoneItem());
    EXPECT_EQ(pages.activeZoneItem()->zone(), HeaderFooterZone::firstPageHeader);
    body.tokenButton(QStringLiteral("Page #"))->click();
    WindowHost::turns();
    EXPECT_EQ(pages.activeZoneItem()->document()->toPlainText(), QStringLiteral("{page}"));
    // Opening the first page's zone leaves the other zone in place with its text, so the earlier
    // pointer is still used here and the second token must not have landed in it.
    EXPECT_EQ(zone->document()->toPlainText(), QStringLiteral("{pageXofY}"));
    pages.deactivateZoneEditing();
    WindowHost::turns();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("numbered.pdf"));
    ASSERT_TRUE(pages.exportPdf(pdf));
    struct Case
    {
        int page;
        const char* shows;
        const char* lacks;
    };
    // Three pages starting at 5 are numbered 5, 6 and 7, and the total shown is the last number,
    // 7, not the count of 3. Page 1 has its own header with the bare number, so "Page" must be
    // missing there. The page text has no digits that could be found by mistake.
    for (const Case& c : {Case{1, "5", "Page"}, Case{2, "Page6of7", "5"}, Case{3, "Page7of7", "6"}}) {
        SCOPED_TRACE(c.page);
        const std::optional<QString> extracted = pdfPageText(pdf, c.page);
        if (!extracted)
            GTEST_SKIP() << "pdftotext is not available";
        EXPECT_TRUE(extracted->contains(QLatin1String(c.shows))) << extracted->toStdString();
        EXPECT_FALSE(extracted->contains(QLatin1String(c.lacks))) << extracted->toStdString();
    }
}

TEST(InspectorHeadersFooters, AnOpenedFilesPageNumberingNumbersItsPagesAndGoesBackIntoTheDocument)
{
    using namespace docxtest;
    // A footer with a fixed word and a page number field. The 1 inside the field is only the
    // stored result, which must give way to the page's real number.
    const std::string footer = R"(<w:p><w:r><w:t xml:space="preserve">Folio </w:t></w:r>)"
                               R"(<w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>)";
    WindowHost host;
    // The document is put into the host before show(), so that the view is built for this file and
    // takes its numbering from it.
    host.document = std::make_shared<TarnoDocument>(ReadConfiguration{
        ContentType::docx(),
        packageWithBody(
            R"(<w:p><w:r><w:t>One</w:t><w:br w:type="page"/><w:t>Two</w:t></w:r></w:p>)"
            R"(<w:sectPr><w:footerReference w:type="default" r:id="rF"/>)"
            R"(<w:pgNumType w:fmt="lowerRoman" w:start="5"/></w:sectPr>)",
            {{"word/_rels/document.xml.rels", relationshipsXml(relationship("rF", "footer", "footer1.xml"))},
             {"word/footer1.xml", partXml("ftr", footer)}}),
        QStringLiteral("numbered.docx")});
    TarnoEditorView& view = host.show();
    EXPECT_EQ(host.state().pageNumberStartAt(), 5);
    EXPECT_EQ(host.state().pageNumberFormat(), QStringLiteral("romanLower"));
    WindowHost::turns();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("numbered.pdf"));
    ASSERT_TRUE(view.pageView()->exportPdf(pdf));
    // Page 5 is "v" and page 6 is "vi". The end of the text is compared, since "Foliov" is also
    // contained in "Foliovi" and would match the wrong page.
    for (const auto& [page, folio] : {std::pair{1, "Foliov"}, std::pair{2, "Foliovi"}}) {
        const std::optional<QString> extracted = pdfPageText(pdf, page);
        if (!extracted)
            GTEST_SKIP() << "pdftotext is not available";
        EXPECT_TRUE(extracted->endsWith(QLatin1String(folio))) << extracted->toStdString();
    }

    // What the inspector sets is what the document saves.
    host.state().setPageNumberFormat(QStringLiteral("alpha"));
    host.state().setPageNumberStartAt(3);
    // There is no turn between the two calls above and this line, so the state has to write into
    // the document right away. The name "alpha" stands for capital letters there.
    EXPECT_EQ(host.document->pageNumbering, (PageNumbering{PageNumbering::Format::upperLetter, 3}));
}

TEST(InspectorHeadersFooters, TheFormatAndStartChosenInALaterSectionAreThatSectionsOnPagesAndInTheSaves)
{
    InspectorWindow window({QStringLiteral("first"), QStringLiteral("second")});
    breakAfterFirstParagraph(window);
    HeaderFooterSectionBody& body = window.headerFooter();
    PagedDocumentView& pages = *window.view->pageView();
    body.footer()->click();
    WindowHost::turns();
    ASSERT_EQ(pages.pageCount(), 2);
    // The token is typed into the footer on the first page only. The PDF below shows it on the
    // second page as well, so the sections share the footer and differ only in how they number.
    ASSERT_TRUE(pages.activateFooterEditing(0));
    body.tokenButton(QStringLiteral("Page #"))->click();
    pages.deactivateZoneEditing();
    WindowHost::turns();

    window.caretAt(8);
    body.formatMenu()->setCurrentIndex(1); // "I, II, III"
    // setCurrentIndex alone does not send activated(), which Qt keeps for a choice made by the
    // user, so the test sends it itself.
    emit body.formatMenu()->activated(1);
    body.startUp()->click();
    body.startUp()->click();
    WindowHost::turns();
    EXPECT_EQ(body.formatMenu()->currentIndex(), 1);
    // The section starts out at 1, and two clicks make it 3.
    EXPECT_EQ(body.startAt()->text(), QStringLiteral("3"));
    // The first section keeps its own.
    EXPECT_EQ(window.host.document->pageNumbering, PageNumbering{});
    window.caretAt(2);
    EXPECT_EQ(body.formatMenu()->currentIndex(), 0);
    EXPECT_EQ(body.startAt()->text(), QStringLiteral("1"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sections.pdf"));
    ASSERT_TRUE(pages.exportPdf(pdf));
    // The whole text of each page is compared: the page text followed by the footer's number. The
    // second section shows its first page as III, which needs both the chosen format and the
    // chosen start.
    for (const auto& [page, folio] : {std::pair{1, "first1"}, std::pair{2, "secondIII"}}) {
        const std::optional<QString> extracted = pdfPageText(pdf, page);
        if (!extracted)
            GTEST_SKIP() << "pdftotext is not available";
        EXPECT_EQ(*extracted, QLatin1String(folio));
    }

    // One entry for each file format: the type to save as and the function that reads those bytes
    // back. The lambdas capture nothing, so they can be held as plain function pointers.
    struct Format
    {
        ContentType type;
        RichDocument (*read)(const Bytes&);
    };
    const Format formats[] = {
        {ContentType::docx(), [](const Bytes& b) { return DocxParser::parse(b); }},
        {ContentType::odt(), [](const Bytes& b) { return ODTParser::parse(b); }},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.type.identifier().toStdString());
        const RichDocument reopened = format.read(window.host.document->fileWrapper(format.type));
        // The first section's numbering is the document's own and must come back unchanged, while
        // the later section's is read from its own entry. A save that mixed the two up would fail
        // on one of these checks.
        EXPECT_EQ(reopened.pageNumbering.format, PageNumbering::Format::decimal);
        EXPECT_EQ(reopened.pageNumbering.start, 1);
        ASSERT_EQ(reopened.laterSections.size(), 1u);
        EXPECT_EQ(reopened.laterSections[0].pageNumberFormat, PageNumbering::Format::upperRoman);
        EXPECT_EQ(reopened.laterSections[0].pageNumberStart, 3);
    }
}

// The widget that a mouse press on `widget` gives the keyboard to, as Qt
// chooses it: the first one up from the widget that takes focus on a click.
QWidget* takesFocusOnClick(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        // The test is for a bit and not for equality, as StrongFocus and WheelFocus contain
        // ClickFocus too. A widget that takes focus by Tab alone does not count, and a disabled
        // one is passed over in favour of its parent.
        if (widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus))
            return widget;
        // Checked after the policy, so the window itself can still be the answer, but the search
        // does not go on from a dialog or tool window into its parent.
        if (widget->isWindow())
            return nullptr;
    }
    return nullptr;
}

TEST(InspectorHeadersFooters, FieldButtonsClickedTypeAtTheCaretAndTheKeysStayInTheText)
{
    InspectorWindow window({QStringLiteral("body text")});
    HeaderFooterSectionBody& body = window.headerFooter();
    PagedDocumentView& pages = *window.view->pageView();
    body.header()->click();
    WindowHost::turns();

    // In the page text: the literal token at the caret, and typing goes on.
    window.caretAt(4);
    // A real mouse press and not click(), because only the press goes through Qt's choice of a new
    // focus widget, which is what could take the keyboard from the text.
    QTest::mouseClick(body.tokenButton(QStringLiteral("Page #")), Qt::LeftButton);
    WindowHost::turns();
    EXPECT_EQ(QApplication::focusWidget(), &pages);
    QTest::keyClicks(&pages, QStringLiteral("!"));
    EXPECT_EQ(window.text()->toPlainText(), QStringLiteral("body{page}! text"));

    // In a zone being edited: each button's token, in turn, at its caret.
    ASSERT_TRUE(pages.activateHeaderEditing(0));
    ZoneItem* zone = pages.activeZoneItem();
    ASSERT_TRUE(zone);
    // Grows with each button, so every pass checks that the new token stands after all earlier
    // ones and that none was replaced.
    QString expected;
    for (const auto& [title, token] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("Page #"), QStringLiteral("{page}")},
             {QStringLiteral("Total"), QStringLiteral("{pages}")},
             {QStringLiteral("Page X of Y"), QStringLiteral("{pageXofY}")},
             {QStringLiteral("Date"), QStringLiteral("{date}")},
             {QStringLiteral("Time"), QStringLiteral("{time}")}}) {
        QTest::mouseClick(body.tokenButton(title), Qt::LeftButton);
        WindowHost::turns();
        expected += token;
        EXPECT_EQ(zone->document()->toPlainText(), expected) << title.toStdString();
        EXPECT_TRUE(zone->hasFocus()) << title.toStdString();
    }
    // The keys are sent to the page view, which passes them on to the zone being edited: the full
    // stop must land after the last token there, and the page text below must be as it was.
    QTest::keyClicks(&pages, QStringLiteral("."));
    EXPECT_EQ(zone->document()->toPlainText(), expected + QLatin1Char('.'));
    EXPECT_EQ(window.text()->toPlainText(), QStringLiteral("body{page}! text"));
}

// The tokens belong to the pages: with the watermark's field focused a
// token button leaves the watermark and the page text as typed.
TEST(InspectorHeadersFooters, AFieldButtonLeavesTheWatermarkAsTyped)
{
    InspectorWindow window({QStringLiteral("body text")});
    PageSetupSectionBody& setup = window.pageSetup();
    window.state().setShowWatermarkSection(true);
    HeaderFooterSectionBody& body = window.headerFooter();
    body.header()->click();
    WindowHost::turns();
    // Puts the keyboard into a text field outside the pages. A button that simply typed into
    // whatever has the focus would now write its token into the watermark.
    setup.watermarkText()->setFocus();
    QTest::keyClicks(setup.watermarkText(), QStringLiteral("DRAFT"));
    WindowHost::turns();
    for (const QString& title : {QStringLiteral("Total"), QStringLiteral("Page #")}) {
        QTest::mouseClick(body.tokenButton(title), Qt::LeftButton);
        WindowHost::turns();
    }
    EXPECT_EQ(setup.watermarkText()->text(), QStringLiteral("DRAFT"));
    EXPECT_EQ(window.state().watermarkText(), QStringLiteral("DRAFT"));
    EXPECT_EQ(window.text()->toPlainText(), QStringLiteral("body text"));
}

TEST(InspectorFrame, NoButtonSwitchOrPopUpTakesTheKeyboardFromTheText)
{
    InspectorWindow window;
    // All six sections are opened through their setters because a section builds its controls on
    // first expansion; those of a closed one would not be found below.
    for (void (EditorState::*expand)(bool) :
         {&EditorState::setShowSelectionSection, &EditorState::setShowParagraphSection,
          &EditorState::setShowPageSetupSection, &EditorState::setShowHeaderFooterSection,
          &EditorState::setShowWritingSection, &EditorState::setShowDocStatsSection})
        (window.state().*expand)(true);
    window.state().setShowHeader(true);
    WindowHost::turns();
    std::vector<QWidget*> controls;
    for (QWidget* panel : {static_cast<QWidget*>(&window.inspector()),
                           window.view->slotContent(TarnoEditorView::Slot::formatBar)}) {
        ASSERT_TRUE(panel);
        for (QAbstractButton* button : panel->findChildren<QAbstractButton*>())
            controls.push_back(button);
        for (QComboBox* popUp : panel->findChildren<QComboBox*>())
            controls.push_back(popUp);
    }
    // Guards against an empty search: if the controls were no longer found, the loop below would
    // pass without checking anything.
    ASSERT_GT(controls.size(), 40u);
    for (QWidget* control : controls) {
        QWidget* taker = takesFocusOnClick(control);
        // Not even a parent further up may take the focus, because Qt passes the press on to it
        // when the control itself declines. The message names that parent.
        EXPECT_EQ(taker, nullptr) << control->metaObject()->className() << " gives the keyboard to "
                                  << (taker ? taker->metaObject()->className() : "");
    }
}

TEST(InspectorWriting, DimWhileWritingIsOnePreferenceForEveryWindow)
{
    InspectorWindow window;
    auto* writing = window.inspector().body<WritingSectionBody>(Section::writing);
    ASSERT_TRUE(writing);
    EXPECT_TRUE(writing->dimWhileWriting()->isChecked());
    // A second window over the same preferences.
    TarnoEditorView other(window.host.document, *window.host.prefs);
    writing->dimWhileWriting()->click();
    WindowHost::turns();
    EXPECT_FALSE(window.host.prefs->dimWhileWriting());
    EXPECT_FALSE(window.state().dimWhileWriting());
    EXPECT_FALSE(other.state().dimWhileWriting());
    // Typing would fade the window's controls if the preference were on. With it off they must
    // stay fully visible.
    window.state().setIsTyping(true);
    EXPECT_EQ(window.state().chromeOpacity(), 1.0);
}

TEST(InspectorWriting, FocusModeSwitchEntersAndComesBackOff)
{
    InspectorWindow window;
    auto* writing = window.inspector().body<WritingSectionBody>(Section::writing);
    ASSERT_TRUE(writing);
    writing->focusMode()->click();
    WindowHost::turns();
    EXPECT_TRUE(window.state().focusMode());
    EXPECT_FALSE(window.state().showInspector());
    // Focus mode has hidden the inspector and the switch with it, so it is left through the
    // window's action. The switch must then show off without having been clicked.
    window.view->editorActions().toggleFocusMode();
    WindowHost::turns();
    EXPECT_TRUE(window.state().showInspector());
    EXPECT_FALSE(writing->focusMode()->isChecked());
}

TEST(InspectorStats, CountsAndReadingTime)
{
    InspectorWindow window;
    auto& stats = window.open<DocStatsSectionBody>(Section::docStats, &EditorState::setShowDocStatsSection);
    struct Case
    {
        int words;
        int characters;
        int pages;
        QStringList shown;
    };
    // Reading time is 200 words a minute, cut to whole minutes and at least 1: no words give 1,
    // 399 give 1, 400 give 2, and 12345, which is 61.7, gives 61. The counts are shown without
    // separators between thousands.
    const std::vector<Case> cases = {
        {0, 0, 1, {"0", "0", "1", "~1 min"}},
        {399, 2000, 2, {"399", "2000", "2", "~1 min"}},
        {400, 2400, 2, {"400", "2400", "2", "~2 min"}},
        {12345, 67890, 50, {"12345", "67890", "50", "~61 min"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        window.state().setWordCount(c.words);
        window.state().setCharCount(c.characters);
        window.state().setPageCount(c.pages);
        WindowHost::turns();
        EXPECT_EQ(stats.values(), c.shown);
    }
}

} // namespace
} // namespace tarno
