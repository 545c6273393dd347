/*
 * Tests the pop-up button, the pickers built on it for paragraph style, font family, face and
 * size, and the colour well with its shared panel. Tests call pick() or click as a user would,
 * then use the setters as the owner would, and compare the item list, the selected title and the
 * signals. The pickers differ in who keeps the choice: the style picker just reports it, while the
 * others store it first. Font tests take their expected values from the installed font database,
 * so they adapt to the machine and some skip when no suitable family exists.
 */
#include "QtTestEnvironment.h"
#include "UIComponents/ColorPanel.h"
#include "UIComponents/ColorWell.h"
#include "UIComponents/FontFamilyList.h"
#include "UIComponents/FontSizePicker.h"
#include "UIComponents/FontSizePopUpButton.h"
#include "UIComponents/FontVariantPicker.h"
#include "UIComponents/NativeColorWell.h"
#include "UIComponents/ParagraphStylePicker.h"
#include "UIComponents/PopUpButton.h"
#include "UIComponents/SystemFontPicker.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDatabase>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarno {
namespace {

// Only item titles; separators show as empty titles.
QStringList titles(const PopUpButton* popUp)
{
    return popUp->itemTitles();
}

// An item without its own font, or a title that is not in the list, gives a default QFont and no
// failure. Checks should therefore ask for something a default font would not satisfy.
QFont itemFont(const PopUpButton* popUp, const QString& title)
{
    return popUp->itemData(popUp->indexOfTitle(title), Qt::FontRole).value<QFont>();
}

// An installed family with more than one face, for the face tests.
QString familyWithFaces(const QString& unlike = {})
{
    // Returns the first family with two or more faces. When another family is named, its face list
    // must differ, which also rules out that family itself; two families with equal lists would
    // not make the picker rebuild its items. The result is empty when nothing qualifies, and
    // callers must check for that.
    for (const QString& family : FontFamilyList::families()) {
        const QStringList faces = QFontDatabase::styles(family);
        if (faces.size() >= 2 && (unlike.isEmpty() || faces != QFontDatabase::styles(unlike)))
            return family;
    }
    return {};
}

TEST(PopUpButtonTest, AWheelOverAClosedPopUpChoosesNothing)
{
    QScrollArea holder;
    auto* content = new QWidget;
    content->setFixedSize(200, 2000);
    auto* popUp = new PopUpButton(120, content);
    popUp->addItems({QStringLiteral("None"), QStringLiteral("All"), QStringLiteral("Bottom")});
    holder.setWidget(content);
    holder.resize(220, 300);
    holder.show();
    int activations = 0;
    QObject::connect(popUp, &QComboBox::activated, [&activations] { ++activations; });

    const QPointF centre = QRectF(popUp->rect()).center();
    // An angle of -120 is one notch of a common wheel, turned down. On a plain QComboBox it would
    // move the choice from "None" to "All" and emit activated.
    QWheelEvent down(centre, popUp->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(popUp, &down);

    EXPECT_EQ(popUp->currentIndex(), 0);
    EXPECT_EQ(activations, 0);
    // Left to what holds it (a window's wheel event then scrolls the holder).
    EXPECT_FALSE(down.isAccepted());
}

TEST(PopUpButtonTest, ATitleTooLongForTheButtonEndsInAnEllipsis)
{
    const QString title = QStringLiteral("Condensed Bold Oblique Extended");
    PopUpButton full(70);
    full.addItem(title);
    // The option is filled in only as far as the style needs to work out the edit field, the part
    // left for text beside the arrow. The expected short title is then computed from that width,
    // independently of the button's own painting.
    QStyleOptionComboBox option;
    option.initFrom(&full);
    option.rect = full.rect();
    const QRect field =
        full.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &full);
    const QString shortened = full.fontMetrics().elidedText(title, Qt::ElideRight, field.width() - 2);
    // Makes sure that the title really was cut. With a font narrow enough to fit it whole, the
    // image comparison below would prove nothing.
    ASSERT_NE(shortened, title);
    ASSERT_TRUE(shortened.endsWith(QChar(0x2026)));
    // Drawn as a button holding the shortened title is drawn.
    PopUpButton same(70);
    same.addItem(shortened);
    EXPECT_EQ(full.grab().toImage(), same.grab().toImage());
    EXPECT_EQ(full.selectedTitle(), title) << "the item keeps its whole title";
}

TEST(ParagraphStylePickerTest, ListsTheStylesInOrderEachInItsOwnFont)
{
    // Built without arguments, the picker is 110 wide and shows "Body". The two empty titles in
    // the list are separators, and they take up an index like any other item.
    ParagraphStylePicker picker;
    EXPECT_EQ(picker.popUpButton()->width(), 110);
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), "Body");
    EXPECT_EQ(titles(picker.popUpButton()),
              QStringList({"Body", "Title", "Heading 1", "Heading 2", "Heading 3", "Heading 4", "", "Caption",
                           "Quote", "", "Term", "Definition"}));
    const PopUpButton* popUp = picker.popUpButton();
    EXPECT_EQ(itemFont(popUp, "Body").pixelSize(), 12);
    EXPECT_EQ(itemFont(popUp, "Title").pixelSize(), 14); // 18, capped at 14
    EXPECT_EQ(itemFont(popUp, "Heading 1").pixelSize(), 14);
    EXPECT_EQ(itemFont(popUp, "Heading 3").pixelSize(), 13);
    EXPECT_EQ(itemFont(popUp, "Caption").pixelSize(), 10);
    EXPECT_TRUE(itemFont(popUp, "Title").bold());
    EXPECT_FALSE(itemFont(popUp, "Body").bold());
    EXPECT_TRUE(itemFont(popUp, "Caption").italic());
    EXPECT_TRUE(itemFont(popUp, "Term").bold());
    EXPECT_FALSE(itemFont(popUp, "Definition").bold());
}

TEST(ParagraphStylePickerTest, APickIsReportedButTheShownStyleStaysTheOwners)
{
    ParagraphStylePicker picker("Heading 2");
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), "Heading 2");
    QStringList reported;
    QObject::connect(&picker, &ParagraphStylePicker::styleChange, [&](const QString& s) { reported << s; });

    // The style belongs to the owner: pick() emits the signal and then leaves "Heading 2" both
    // stored and shown. An owner that wants the pick to take effect must answer with
    // setSelectedStyle, as is done next.
    picker.pick("Title");
    EXPECT_EQ(reported, QStringList{"Title"});
    EXPECT_EQ(picker.selectedStyle(), "Heading 2");
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), "Heading 2");

    picker.setSelectedStyle("Title");
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), "Title");
    // An empty style counts as "Body", unlike an unknown one, which selects nothing.
    picker.setSelectedStyle("");
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), "Body");
    // A style outside the ten is asked for and not found: nothing is shown.
    picker.setSelectedStyle("Callout: Info");
    EXPECT_EQ(picker.popUpButton()->currentIndex(), -1);
}

TEST(SystemFontPickerTest, ListsTheSharedSortedFamiliesAndAppendsAnUninstalledOne)
{
    const QStringList& families = FontFamilyList::families();
    ASSERT_FALSE(families.isEmpty());
    // Compares addresses, not contents: each call must return the same list, so opening another
    // picker does not build it again.
    EXPECT_EQ(&families, &FontFamilyList::families());
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));

    const QString missing = QStringLiteral("Tarno Missing Family");
    SystemFontPicker picker(missing);
    EXPECT_EQ(picker.popUpButton()->width(), 160);
    const QStringList shown = titles(picker.popUpButton());
    // The missing family comes after the sorted ones and is not sorted in. With 50 installed
    // families the list would hold 51 titles, the missing one at index 50.
    ASSERT_EQ(shown.size(), families.size() + 1);
    EXPECT_EQ(shown.mid(0, families.size()), families);
    EXPECT_EQ(shown.last(), missing);
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), missing);
    // Installed items are drawn in their family; the missing one in the plain font.
    EXPECT_EQ(picker.popUpButton()->itemData(0, Qt::FontRole).value<QFont>().families(),
              QStringList{families.first()});
    EXPECT_FALSE(picker.popUpButton()->itemData(shown.size() - 1, Qt::FontRole).isValid());

    picker.setSelectedFont(families.first());
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), families.first());
    // Going to an installed family and back shows that the added item stays in the list while it
    // is not selected.
    picker.setSelectedFont(missing);
    EXPECT_EQ(picker.popUpButton()->count(), families.size() + 1)
        << "the added family is reused, not added twice";

    QStringList edited;
    QObject::connect(&picker, &SystemFontPicker::selectedFontEdited, [&](const QString& f) { edited << f; });
    // Unlike the style picker, this one keeps the pick itself, so selectedFont() changes without
    // any answer from the owner.
    picker.pick(families.last());
    EXPECT_EQ(edited, QStringList{families.last()});
    EXPECT_EQ(picker.selectedFont(), families.last());
}

TEST(FontVariantPickerTest, UnknownFamilyShowsRegularAndIsRebuiltOnEveryUpdate)
{
    FontVariantPicker picker("Tarno No Such Family", "Bold");
    // As wide as for any family: at least the width asked for.
    EXPECT_GE(picker.popUpButton()->width(), 100);
    // The second picker is a temporary with a different family. Equal widths mean that the button
    // does not change size when the owner switches families.
    EXPECT_EQ(picker.popUpButton()->width(), FontVariantPicker("DejaVu Sans", "Bold").popUpButton()->width());
    EXPECT_EQ(titles(picker.popUpButton()), QStringList{"Regular"});
    // The marker is data on the item, so it disappears when the item is replaced. Its absence
    // after the update shows that the list was rebuilt, even though the same single title is back.
    picker.popUpButton()->setItemData(0, "marker", Qt::UserRole);
    picker.setSelectedVariant("Regular");
    EXPECT_FALSE(picker.popUpButton()->itemData(0, Qt::UserRole).isValid());
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), "Regular");
}

TEST(FontVariantPickerTest, ASubstitutedFamilyOffersTheFacesItIsDrawnWith)
{
    // A family the set-up installs by name: whichever family comes first in
    // the database depends on what else is installed, and some (the URW
    // fonts) are not reached through a substitution.
    const QString family = QStringLiteral("Liberation Serif");
    // This check can end the test early, so it stands before the substitution is added. The checks
    // after that do not return, which means the removal at the end is reached.
    ASSERT_GE(QFontDatabase::styles(family).size(), 2) << "fonts-liberation2 is not installed";
    const QString face = QFontDatabase::styles(family).last();
    // Substitutions apply to the whole program and not just to this picker, so the entry has to be
    // removed again or later tests could see it.
    QFont::insertSubstitution("Tarno Substituted Family", family);
    FontVariantPicker picker("Tarno Substituted Family", face);
    EXPECT_EQ(titles(picker.popUpButton()), QFontDatabase::styles(family));
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), face);
    // QFontInfo describes the font that is really used, whereas the QFont just repeats the
    // request. This is what shows that the item is drawn in its face.
    EXPECT_EQ(QFontInfo(itemFont(picker.popUpButton(), face)).styleName(), face)
        << "each item drawn in its face";
    QFont::removeSubstitutions("Tarno Substituted Family");
}

TEST(FontVariantPickerTest, AGenericFaceNameShowsTheFaceItIsDrawnWith)
{
    // Text states its face only as a weight and a slant; families such as
    // DejaVu name their upright face "Book" and their slanted ones "Oblique".
    QString family;
    // There is no break, so the last matching family wins. Four faces are asked for so that
    // upright, slanted, bold and bold slanted can each have one.
    for (const QString& candidate : FontFamilyList::families()) {
        const QStringList faces = QFontDatabase::styles(candidate);
        if (faces.size() >= 4 && !faces.contains("Regular") && !faces.contains("Italic"))
            family = candidate;
    }
    if (family.isEmpty())
        GTEST_SKIP() << "no installed family names its faces otherwise";
    const struct
    {
        QString generic;
        int weight;
        bool italic;
    } cases[] = {{"Regular", QFont::Normal, false},
                 {"Bold", QFont::Bold, false},
                 {"Italic", QFont::Normal, true},
                 {"Bold Italic", QFont::Bold, true}};
    for (const auto& c : cases) {
        // Builds the expected face the way text would, from weight and slant, and lets Qt resolve
        // its name. In a DejaVu family "Regular" comes out as "Book", which the picker must show
        // while still holding "Regular".
        QFont drawn(family);
        drawn.setWeight(QFont::Weight(c.weight));
        drawn.setItalic(c.italic);
        const QString face = QFontInfo(drawn).styleName();
        FontVariantPicker picker(family, c.generic);
        EXPECT_FALSE(picker.popUpButton()->selectedTitle().isEmpty()) << c.generic.toStdString();
        EXPECT_EQ(picker.popUpButton()->selectedTitle(), face) << c.generic.toStdString();
        EXPECT_EQ(picker.selectedVariant(), c.generic) << "the owner's value is kept";
        EXPECT_EQ(FontVariantPicker::shownFace(family, c.generic), face) << "the name other displays show";
        // Goes through "Regular" and back so that the setter has to find the face too. The checks
        // above cover just the constructor.
        picker.setFontFamilyAndVariant(family, "Regular");
        picker.setFontFamilyAndVariant(family, c.generic);
        EXPECT_EQ(picker.popUpButton()->selectedTitle(), face)
            << "after an update: " << c.generic.toStdString();
    }
}

TEST(FontVariantPickerTest, EveryFaceNameFitsThePopUpUncut)
{
    // The longest face names of the installed families, in a picker asked
    // to be narrow.
    QString family;
    // The longest name is measured in characters, not pixels, and the first family wins a tie. It
    // is a way to choose a demanding family; the fit itself is checked in pixels below, for every
    // face of that family.
    int longest = 0;
    for (const QString& candidate : FontFamilyList::families())
        for (const QString& face : QFontDatabase::styles(candidate))
            if (face.size() > longest) {
                longest = int(face.size());
                family = candidate;
            }
    if (family.isEmpty())
        GTEST_SKIP() << "no installed family has faces";
    // The requested 40 is a lower limit. The button has to grow beyond it when a face name needs
    // more room.
    FontVariantPicker picker(family, "Regular", 40);
    PopUpButton* popUp = picker.popUpButton();
    QStyleOptionComboBox option;
    option.initFrom(popUp);
    option.rect = popUp->rect();
    const QRect field =
        popUp->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, popUp);
    for (const QString& face : titles(popUp))
        EXPECT_LE(popUp->fontMetrics().horizontalAdvance(face), field.width()) << face.toStdString();
    EXPECT_GE(popUp->width(), 40);
}

TEST(FontVariantPickerTest, AGenericAliasOffersTheFacesOfTheFamilyItIsDrawnWith)
{
    const QString alias = "Sans Serif";
    // Needs a name that is not an installed family but for which the database still returns faces.
    // Systems that do not resolve the alias that way skip the test.
    if (QFontDatabase::hasFamily(alias) || QFontDatabase::styles(alias).isEmpty())
        GTEST_SKIP() << "the font database has no such alias here";
    // The family that Qt really draws the alias with. Both the list of faces and the fonts of the
    // items must come from it.
    const QString drawn = QFontInfo(QFont(alias)).family();
    FontVariantPicker picker(alias, "Bold");
    EXPECT_EQ(titles(picker.popUpButton()), QFontDatabase::styles(drawn));
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), "Bold");
    EXPECT_EQ(QFontInfo(itemFont(picker.popUpButton(), "Bold")).family(), drawn);
    EXPECT_TRUE(QFontInfo(itemFont(picker.popUpButton(), "Bold")).bold()) << "each item drawn in its face";
}

TEST(FontVariantPickerTest, KeepsItsFacesUntilTheFamilysFacesDiffer)
{
    const QString family = familyWithFaces();
    ASSERT_FALSE(family.isEmpty());
    const QStringList faces = QFontDatabase::styles(family);
    FontVariantPicker picker(family, faces.last());
    EXPECT_EQ(titles(picker.popUpButton()), faces);
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), faces.last());
    EXPECT_EQ(picker.popUpButton()->itemData(0, Qt::FontRole).value<QFont>().pixelSize(), 11);

    // Here the marker has to survive, because another face of the same family changes the
    // selection but not the list. Replacing the family below must remove it.
    picker.popUpButton()->setItemData(0, "marker", Qt::UserRole);
    picker.setSelectedVariant(faces.first());
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), faces.first());
    EXPECT_TRUE(picker.popUpButton()->itemData(0, Qt::UserRole).isValid()) << "items kept";

    const QString other = familyWithFaces(family);
    // A machine may have no second family with a different list of faces; the rebuild check is
    // then left out and the test can still pass.
    if (!other.isEmpty()) {
        picker.setFontFamily(other);
        EXPECT_EQ(titles(picker.popUpButton()), QFontDatabase::styles(other));
        EXPECT_FALSE(picker.popUpButton()->itemData(0, Qt::UserRole).isValid()) << "items rebuilt";
    }
}

TEST(FontVariantPickerTest, APickIsStoredFirstAndThenReported)
{
    const QString family = familyWithFaces();
    ASSERT_FALSE(family.isEmpty());
    const QStringList faces = QFontDatabase::styles(family);
    FontVariantPicker picker(family, faces.first());
    QStringList events;
    QObject::connect(&picker, &FontVariantPicker::selectedVariantEdited,
                     [&](const QString& v) { events << "edited:" + v; });
    // Asks the picker for its value during the signal, so the log shows whether the new face was
    // already stored at that moment.
    QObject::connect(&picker, &FontVariantPicker::variantChange, [&](const QString& v) {
        events << "change:" + v + " holding " + picker.selectedVariant();
    });
    picker.pick(faces.last());
    EXPECT_EQ(events,
              QStringList({"edited:" + faces.last(), "change:" + faces.last() + " holding " + faces.last()}));
}

TEST(FontSizePickerTest, ShowsTheWholeNumberPartAndAppendsSizesNotInTheList)
{
    // The size is cut to its whole part for display, so 12.4 selects "12". The list itself has 13
    // fixed sizes.
    FontSizePicker picker(12.4);
    EXPECT_EQ(picker.popUpButton()->width(), 60);
    EXPECT_EQ(titles(picker.popUpButton()),
              QStringList({"9", "10", "11", "12", "13", "14", "18", "24", "36", "48", "64", "72", "96"}));
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), "12");

    // 15 is not a listed size and goes to the end, after "96" at index 12, not between 14 and 18.
    // Later 15.9 is cut to 15 and finds this item again, which keeps the count at 14.
    picker.setFontSize(15);
    EXPECT_EQ(titles(picker.popUpButton()).last(), "15");
    EXPECT_EQ(titles(picker.popUpButton()).at(12), "96");
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), "15");

    picker.setFontSize(13.5);
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), "13");
    picker.setFontSize(15.9);
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), "15");
    EXPECT_EQ(picker.popUpButton()->count(), 14);

    // Sizes without a whole-number form leave the shown item alone.
    picker.setFontSize(std::numeric_limits<double>::quiet_NaN());
    picker.setFontSize(std::numeric_limits<double>::infinity());
    // Converting a NaN, an infinity or a value this large to an int is undefined in C++, so the
    // picker has to recognise them before it converts. Both the title and the count must stay as
    // they were.
    picker.setFontSize(1e300);
    EXPECT_EQ(picker.popUpButton()->selectedTitle(), "15");
    EXPECT_EQ(picker.popUpButton()->count(), 14);
}

TEST(FontSizePickerTest, APickFartherThanATenthIsStoredThenReported)
{
    FontSizePicker picker(12.05);
    std::vector<std::pair<std::string, double>> events;
    QObject::connect(&picker, &FontSizePicker::fontSizeEdited,
                     [&](double s) { events.emplace_back("edited", s); });
    // Records the size the picker holds and not the one the signal carries. The pair ("change",
    // 18) below thus proves that the size was stored before the report.
    QObject::connect(&picker, &FontSizePicker::sizeChange,
                     [&](double s) { events.emplace_back("change", picker.fontSize()); });

    // The title reads as 12, which is 0.05 from the bound 12.05 and so does not count as a change.
    // Without this tolerance, choosing the item already shown would turn 12.05 into 12. The next
    // pick, 18, is 5.95 away and is reported.
    picker.pick("12");
    EXPECT_TRUE(events.empty()) << "the bound size, within 0.1";
    picker.pick("18");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(std::string("edited"), 18.0));
    EXPECT_EQ(events[1], std::make_pair(std::string("change"), 18.0));
    EXPECT_DOUBLE_EQ(picker.fontSize(), 18);
}

TEST(NativeColorWellTest, PanelColoursAreStoredBeforeTheyAreReported)
{
    QWidget window;
    auto* well = new NativeColorWell(Qt::red, 32, 22, &window);
    window.show();
    EXPECT_EQ(well->well()->size(), QSize(32, 22));

    QStringList events;
    QObject::connect(well, &NativeColorWell::colorEdited,
                     [&](const QColor& c) { events << "edited " + c.name(); });
    QObject::connect(well, &NativeColorWell::colorChange, [&](const QColor& c) {
        events << "change " + c.name() + " holding " + well->color().name();
    });

    QTest::mouseClick(well->well(), Qt::LeftButton);
    ASSERT_NE(ColorPanel::dialog(), nullptr);
    EXPECT_EQ(ColorPanel::activeWell(), well->well());
    // Opening loads the well's colour into the dialog. That changes the dialog's current colour,
    // and it must not come back as a pick.
    EXPECT_EQ(ColorPanel::dialog()->currentColor(), QColor(Qt::red));
    EXPECT_TRUE(events.isEmpty()) << "opening the panel reports nothing";

    // Two colours in a row, as while dragging through the dialog.
    ColorPanel::dialog()->setCurrentColor(QColor("#336699"));
    // Each step is reported by itself and in full, edited then change; steps are not merged into
    // the last colour.
    ColorPanel::dialog()->setCurrentColor(QColor("#112233"));
    EXPECT_EQ(events, QStringList({"edited #336699", "change #336699 holding #336699", "edited #112233",
                                   "change #112233 holding #112233"}));

    // Setting the owner's colour is not a pick.
    well->setColor(Qt::blue);
    // The panel is still open on this well, so the new colour must not travel through the dialog
    // and return as a report. The count stays at the four entries from the two picks.
    EXPECT_EQ(events.size(), 4);
    ColorPanel::close();
    EXPECT_EQ(ColorPanel::activeWell(), nullptr);
    EXPECT_FALSE(well->well()->isActive());
}

TEST(NativeColorWellTest, OnlyOneWellIsActiveAtATime)
{
    QWidget window;
    auto* first = new NativeColorWell(Qt::red, 32, 22, &window);
    auto* second = new NativeColorWell(Qt::green, 32, 22, &window);
    second->move(40, 0);
    window.show();
    int firstReports = 0;
    QObject::connect(first, &NativeColorWell::colorChange, [&] { ++firstReports; });

    QTest::mouseClick(first->well(), Qt::LeftButton);
    // Clicking the second well takes the panel over: the first is deactivated, and the dialog
    // switches from red to green. That switch must not reach the first well, whose report count is
    // still 0 at the end.
    QTest::mouseClick(second->well(), Qt::LeftButton);
    EXPECT_FALSE(first->well()->isActive());
    EXPECT_TRUE(second->well()->isActive());
    EXPECT_EQ(ColorPanel::dialog()->currentColor(), QColor(Qt::green));
    ColorPanel::dialog()->setCurrentColor(Qt::yellow);
    EXPECT_EQ(firstReports, 0);
    EXPECT_EQ(second->color(), QColor(Qt::yellow));
    // The panel outlives the test, so it is closed while both wells still exist.
    ColorPanel::close();
}

} // namespace
} // namespace tarno
