/*
 * Builds the inspector controls for paper size, margins, orientation, guides, columns and
 * watermark, and fills them from the document and the editor state. Choices that alter the page go
 * through editPage(), which applies them to the section at the caret and then notifies the context
 * in a fixed order. Guides, columns and the watermark are written straight to the editor state,
 * followed by changed(). refresh() reads everything back, and also decides which rows are visible
 * and which column layouts are on offer.
 */
#include "Document/TarnoDocument.h"
#include "Editor/TextSelectionState.h"
#include "Themes/SuiteTheme.h"
#include "UIComponents/PopUpButton.h"
#include "UIComponents/TextFields.h"
#include "Window/EditorState.h"
#include "Window/InspectorBlocks.h"
#include "Window/InspectorSections.h"
#include "Window/PageSetupChoices.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace tarno {

namespace {

// The document keeps margins in points and the fields show inches, so this factor is applied once
// in each direction: multiplied on commit, divided in refresh().
constexpr double pointsPerInch = 72;
constexpr int columnControlWidth = 100;
// A watermark larger than this covers far more than a page.
constexpr double maximumWatermarkSize = 1000;

// The value is the name kept in the state and in the menu's item data. The fractions are each
// column's share from left to right and add up to 1, as in 0.25, 0.5 and 0.25; an empty list goes
// with equal columns. offeredFor is the column count the layout needs.
struct ColumnLayout
{
    const char* title;
    const char* value;
    QList<qreal> fractions;
    int offeredFor; // 0: always
};

// A static inside the function, so the lists are built once at first use and every caller shares
// the same table.
const std::array<ColumnLayout, 4>& columnLayouts()
{
    static const std::array<ColumnLayout, 4> layouts = {{
        {"Equal", "equal", {}, 0},
        {"Wide Left", "wideLeft", {0.65, 0.35}, 2},
        {"Wide Right", "wideRight", {0.35, 0.65}, 2},
        {"Wide Center", "wideCenter", {0.25, 0.5, 0.25}, 3},
    }};
    return layouts;
}

struct WatermarkStyle
{
    const char* title;
    const char* value;
    QColor color;
};

// The order is the menu's order, since the callback and refresh() both go by index. The first
// entry also supplies the colour for a preset name that matches none.
const std::array<WatermarkStyle, 4>& watermarkStyles()
{
    static const std::array<WatermarkStyle, 4> styles = {{
        {"Light Gray", "lightGray", QColor::fromRgbF(0.5, 0.5, 0.5, 0.15)},
        {"Medium Gray", "mediumGray", QColor::fromRgbF(0.5, 0.5, 0.5, 0.25)},
        {"Red", "red", QColor::fromRgbF(1.0, 0.231, 0.188, 0.12)},
        {"Blue", "blue", QColor::fromRgbF(0.0, 0.478, 1.0, 0.12)},
    }};
    return styles;
}

// This order, the one in marginValue() and the letters in the constructor must stay the same.
// Otherwise a field would show one margin and write another.
const PageSetupChoices::Margin marginOrder[4] = {
    PageSetupChoices::Margin::top, PageSetupChoices::Margin::bottom, PageSetupChoices::Margin::left,
    PageSetupChoices::Margin::right};

// Returns points. The index must be from 0 to 3 and is not checked.
double marginValue(const PageSetup& page, int index)
{
    const double values[4] = {page.marginTop, page.marginBottom, page.marginLeft, page.marginRight};
    return values[index];
}

} // namespace

PageSetupSectionBody::PageSetupSectionBody(InspectorContext& context) : InspectorBody(context)
{
    QVBoxLayout* column = inspectorColumn(this);

    m_size = makeInspectorMenu(PageSetupChoices::paperSizeNames());
    // The menu's title is itself the name handed on, so the titles have to be the names
    // PageSetupChoices knows. The same holds for the margin presets below.
    connect(m_size, &QComboBox::activated, this,
            [this](int index) { choosePageSize(m_size->itemText(index)); });
    column->addWidget(inspectorRow(QStringLiteral("Size"), m_size));

    m_margins = makeInspectorMenu(PageSetupChoices::marginPresetNames());
    connect(m_margins, &QComboBox::activated, this,
            [this](int index) { chooseMarginPreset(m_margins->itemText(index)); });
    column->addWidget(inspectorRow(QStringLiteral("Margins"), m_margins));

    // Holds the four margin fields; refresh() shows it only while the margins at the caret go by
    // the name "Custom".
    m_custom = new QWidget;
    auto* customColumn = inspectorColumn(m_custom, 4);
    customColumn->setContentsMargins(4, 0, 0, 0);
    const char* letters[4] = {"T", "B", "L", "R"};
    for (int k = 0; k < 4; ++k) {
        // The fields show two fraction digits: a margin of 54 points reads as 0.75, and typing 0.5
        // sends 36 points. The index is copied because the callback outlives the loop.
        m_marginFields[k] = new InspectorNumberField(
            [this, k](double inches) {
                // Capturing by reference is enough here, since editPage() runs the change before
                // it returns and does not keep it.
                editPage([&] {
                    return PageSetupChoices::setMargin(m_context.document, marginOrder[k],
                                                       inches * pointsPerInch, caret());
                });
            },
            2);
    }
    // Row 0 takes fields 0 and 1, top and bottom; row 1 takes fields 2 and 3, left and right.
    for (int row = 0; row < 2; ++row) {
        customColumn->addWidget(inspectorHBox(
            {inspectorMarginField(QLatin1String(letters[2 * row]), m_marginFields[2 * row]),
             inspectorMarginField(QLatin1String(letters[2 * row + 1]), m_marginFields[2 * row + 1])},
            8));
    }
    column->addWidget(m_custom);

    m_orientation = makeInspectorMenu({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    // Index 1 is Landscape, the second title above; refresh() relies on the same numbering.
    connect(m_orientation, &QComboBox::activated, this, [this](int index) { chooseOrientation(index == 1); });
    column->addWidget(inspectorRow(QStringLiteral("Orientation"), m_orientation));

    m_layoutGuides = new InspectorSwitch;
    connect(m_layoutGuides, &QAbstractButton::clicked, this, [this](bool on) {
        m_context.state.setShowLayoutGuides(on);
        m_context.changed();
    });
    column->addWidget(inspectorToggleRow(QStringLiteral("Layout Guides"), m_layoutGuides));
    m_columnGuides = new InspectorSwitch;
    connect(m_columnGuides, &QAbstractButton::clicked, this, [this](bool on) {
        EditorState& state = m_context.state;
        state.setShowColumnGuides(on);
        // The buttons below offer two to four columns, so turning the guides on with a single
        // column raises the count to 2. Turning them off leaves the count alone.
        if (on && state.columnCount() < 2)
            state.setColumnCount(2);
        m_context.changed();
    });
    column->addWidget(inspectorToggleRow(QStringLiteral("Column Guides"), m_columnGuides));

    auto* segments = new QWidget;
    segments->setFixedWidth(columnControlWidth);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    // The group is exclusive by default, so checking one button releases the others. Each button's
    // id is its column count, which idClicked passes directly to chooseColumnCount() and refresh()
    // uses to find the button.
    m_columnButtons = new QButtonGroup(this);
    for (int count = 2; count <= 4; ++count) {
        QAbstractButton* button = makeSmallButton(QString::number(count), segments);
        button->setCheckable(true);
        // Without a minimum width, and with an expanding policy, the three buttons can share the
        // fixed width of the control.
        button->setMinimumWidth(0);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_columnButtons->addButton(button, count);
        segmentRow->addWidget(button);
    }
    connect(m_columnButtons, &QButtonGroup::idClicked, this, &PageSetupSectionBody::chooseColumnCount);
    m_columnsRow = inspectorRow(QStringLiteral("Columns"), inspectorHBox({segments}, 0));
    column->addWidget(m_columnsRow);

    // Starts empty because refresh() fills it to suit the column count. The item data identifies a
    // layout, as the index does not: index 1 is "wideLeft" with two columns but "wideCenter" with
    // three.
    m_layout = makeInspectorMenu({});
    connect(m_layout, &QComboBox::activated, this,
            [this](int index) { chooseColumnPreset(m_layout->itemData(index).toString()); });
    m_layoutRow = inspectorRow(QStringLiteral("Layout"), m_layout);
    column->addWidget(m_layoutRow);

    m_watermark = new InspectorDisclosure(QStringLiteral("Watermark"));
    // The expansion is kept in the editor state, and refresh() hands it back to the group.
    connect(m_watermark, &InspectorDisclosure::expandedEdited, this,
            [this](bool expanded) { m_context.state.setShowWatermarkSection(expanded); });
    m_watermarkText = new LineField;
    m_watermarkText->setPlaceholderText(QStringLiteral("Text..."));
    m_watermarkText->setFont(SuiteTheme::systemFont(11));
    // textEdited is emitted for the user's typing but not for setText(), so refresh() can fill the
    // field without causing another edit.
    connect(m_watermarkText, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_context.state.setWatermarkText(text);
        m_context.changed();
    });
    m_watermark->contentLayout()->addWidget(m_watermarkText);
    m_watermarkOptions = new QWidget;
    auto* options = inspectorColumn(m_watermarkOptions, 8);
    // The range of 0 to 100 binds only the arrows. A typed number arrives as it is, so 250 is kept
    // and 5000 is cut to 1000. The negated test below also turns away a value that is not a
    // number.
    m_watermarkSize = new InspectorStepper(0, 100, 1, [this](double size) {
        // A size of nothing draws nothing; a huge one only costs time.
        if (!(size > 0))
            return;
        m_context.state.setWatermarkFontSize(std::min(size, maximumWatermarkSize));
        m_context.changed();
    });
    options->addWidget(inspectorRow(QStringLiteral("Size"), m_watermarkSize));
    QStringList styleTitles;
    for (const WatermarkStyle& style : watermarkStyles())
        styleTitles << QString::fromLatin1(style.title);
    m_watermarkStyle = makeInspectorMenu(styleTitles);
    connect(m_watermarkStyle, &QComboBox::activated, this, [this](int index) {
        chooseWatermarkPreset(QString::fromLatin1(watermarkStyles()[index].value));
    });
    options->addWidget(inspectorHBox(
        {new InspectorText(QStringLiteral("Style"), 11, QFont::Medium, InspectorTone::secondary()),
         m_watermarkStyle},
        8, true));
    m_watermark->contentLayout()->addWidget(m_watermarkOptions);
    column->addWidget(m_watermark);
}

// Runs one page change and sends out its consequences. The change must return whether it altered
// anything: if not, only changed() is called. For the first section the order is state,
// firstPageChanged, pageChanged, changed; for a later one the first two are left out. Both page
// callbacks are optional.
void PageSetupSectionBody::editPage(const std::function<bool()>& change)
{
    // The position, the kind of section and the old page are all taken before the change runs,
    // because afterwards the former page could no longer be read.
    const int at = caret();
    const bool later = PageSetupChoices::inLaterSection(m_context.document, at);
    const PageSetup before = PageSetupChoices::pageAt(m_context.document, at);
    const bool changed = change();
    if (changed && !later) {
        // Worked out from the new page rather than from the choice made, so a change of size
        // updates it too: 792 wide by 612 high is landscape, while a square page counts as
        // portrait.
        const PageSetup now = m_context.document.pageSetup();
        m_context.state.setIsLandscape(now.height < now.width);
        // A later section's page is an edit of the text, which the editor
        // records and hands on by itself; the first's is the document's.
        if (m_context.firstPageChanged)
            m_context.firstPageChanged(before);
    }
    if (changed && m_context.pageChanged)
        m_context.pageChanged();
    // Also a refused value: the controls show the page as it is.
    m_context.changed();
}

int PageSetupSectionBody::caret() const
{
    return m_context.selection.sectionPosition();
}

// The first section answers from the state's flag, which editPage() keeps up to date. A later
// section has no such flag and is judged by its own width and height.
bool PageSetupSectionBody::isLandscape() const
{
    if (!PageSetupChoices::inLaterSection(m_context.document, caret()))
        return m_context.state.isLandscape();
    const PageSetup page = PageSetupChoices::pageAt(m_context.document, caret());
    return page.width > page.height;
}

// Passes on the present orientation, so choosing another paper does not turn the page.
void PageSetupSectionBody::choosePageSize(const QString& name)
{
    editPage(
        [&] { return PageSetupChoices::applyPageSize(m_context.document, name, isLandscape(), caret()); });
}

void PageSetupSectionBody::chooseMarginPreset(const QString& name)
{
    editPage([&] { return PageSetupChoices::applyMarginPreset(m_context.document, name, caret()); });
}

// Asking for the orientation the page already has ends the test early and yields false, so no page
// change is reported and the page is not applied again.
void PageSetupSectionBody::chooseOrientation(bool landscape)
{
    editPage([&] {
        return landscape != isLandscape() &&
               PageSetupChoices::applyOrientation(m_context.document, landscape, caret());
    });
}

// An uneven layout belongs to one column count: the two shares of "wideLeft" would not fit three
// columns. A new count therefore goes back to equal columns with no widths, while clicking the
// present count keeps the layout.
void PageSetupSectionBody::chooseColumnCount(int count)
{
    EditorState& state = m_context.state;
    if (count != state.columnCount()) {
        state.setColumnCount(count);
        state.setColumnPreset(QStringLiteral("equal"));
        state.setColumnWidths({});
    }
    m_context.changed();
}

// Stores the name and the matching shares together, so "wideRight" also sets 0.35 and 0.65.
// "equal", or a name not in the table, leaves the list of widths empty.
void PageSetupSectionBody::chooseColumnPreset(const QString& value)
{
    EditorState& state = m_context.state;
    if (value != state.columnPreset()) {
        state.setColumnPreset(value);
        QList<qreal> fractions;
        for (const ColumnLayout& layout : columnLayouts()) {
            if (value == QLatin1String(layout.value))
                fractions = layout.fractions;
        }
        state.setColumnWidths(fractions);
    }
    m_context.changed();
}

// The colour is set only when the preset changes, so choosing the present one again leaves the
// state's colour as it is.
void PageSetupSectionBody::chooseWatermarkPreset(const QString& value)
{
    EditorState& state = m_context.state;
    if (value != state.watermarkPreset()) {
        state.setWatermarkPreset(value);
        QColor color = watermarkStyles().front().color;
        for (const WatermarkStyle& style : watermarkStyles()) {
            if (value == QLatin1String(style.value))
                color = style.color;
        }
        state.setWatermarkColor(color);
    }
    m_context.changed();
}

// The page values are those of the section at the caret, so this has to run again when the caret
// enters another section as well as after an edit.
void PageSetupSectionBody::refresh()
{
    const TarnoDocument& document = m_context.document;
    const EditorState& state = m_context.state;
    m_size->selectItemWithTitle(PageSetupChoices::pageSizeName(document, caret()));
    const QString preset = PageSetupChoices::marginPresetName(document, caret());
    m_margins->selectItemWithTitle(preset);
    m_custom->setVisible(preset == u"Custom");
    const PageSetup page = PageSetupChoices::pageAt(document, caret());
    // From points to inches: 72 points show as 1 with two fraction digits.
    for (int k = 0; k < 4; ++k)
        m_marginFields[k]->setValue(marginValue(page, k) / pointsPerInch);
    m_orientation->setCurrentIndex(isLandscape() ? 1 : 0);

    m_layoutGuides->setChecked(state.showLayoutGuides());
    m_columnGuides->setChecked(state.showColumnGuides());
    m_columnsRow->setVisible(state.showColumnGuides());
    // Only ids 2 to 4 have a button. For any other count the lookup gives null and the checked
    // button stays as it was.
    if (QAbstractButton* button = m_columnButtons->button(state.columnCount()))
        button->setChecked(true);
    m_layoutRow->setVisible(state.showColumnGuides() && state.columnCount() >= 2);
    QStringList offered;
    // Two columns offer equal, wideLeft and wideRight; three offer equal and wideCenter; four
    // offer only equal.
    for (const ColumnLayout& layout : columnLayouts()) {
        if (layout.offeredFor == 0 || layout.offeredFor == state.columnCount())
            offered << QString::fromLatin1(layout.value);
    }
    QStringList shown;
    for (int k = 0; k < m_layout->count(); ++k)
        shown << m_layout->itemData(k).toString();
    // The menu is rebuilt only when the offered layouts differ from those it holds, so an ordinary
    // refresh does not clear it.
    if (shown != offered) {
        m_layout->clear();
        for (const ColumnLayout& layout : columnLayouts()) {
            if (offered.contains(QLatin1String(layout.value)))
                m_layout->addItem(QString::fromLatin1(layout.title), QString::fromLatin1(layout.value));
        }
    }
    // findData() gives -1 for a preset that is not on offer, which leaves the menu with no current
    // item.
    m_layout->setCurrentIndex(m_layout->findData(state.columnPreset()));

    m_watermark->setExpanded(state.showWatermarkSection());
    // Setting the text would move the cursor to the end, so it is left alone when it already
    // matches, as it does while the user types.
    if (m_watermarkText->text() != state.watermarkText())
        m_watermarkText->setText(state.watermarkText());
    // Size and style have nothing to act on without a text, so they appear once there is one.
    m_watermarkOptions->setVisible(!state.watermarkText().isEmpty());
    m_watermarkSize->setValue(state.watermarkFontSize());
    // A preset name outside the table leaves the menu's entry unchanged.
    for (std::size_t k = 0; k < watermarkStyles().size(); ++k) {
        if (state.watermarkPreset() == QLatin1String(watermarkStyles()[k].value))
            m_watermarkStyle->setCurrentIndex(static_cast<int>(k));
    }
}

} // namespace tarno
