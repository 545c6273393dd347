/*
 * Builds the inspector controls for page headers and footers and keeps them in step with the
 * editor state. The constructor ties each control to a callback that writes one value and then
 * calls the context's changed(); refresh() works the other way and puts the current values back
 * into the controls. Page number format and start have two homes: a later section of the document
 * holds its own, otherwise the editor state does. Writing and reading therefore both ask
 * PageSetupChoices about the caret first, and a section edit also passes through sectionEdited()
 * so that the pages are laid out again.
 */
#include "Commands/FieldTokenCommands.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/HeaderFooterZone.h"
#include "Editor/TextSelectionState.h"
#include "Themes/SuiteTheme.h"
#include "UIComponents/PopUpButton.h"
#include "Window/EditorState.h"
#include "Window/InspectorBlocks.h"
#include "Window/InspectorSections.h"
#include "Window/PageSetupChoices.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace tarno {

namespace {

constexpr int heightFieldWidth = 44;
// Lower end of the stepper's range, and also the number shown for a later section that states no
// start.
constexpr int firstStart = 1;
constexpr int lastStart = 999;

// A title for the menu and the name under which the format is stored in the state and compared in
// refresh().
struct NumberFormat
{
    const char* title;
    const char* value;
};

// The title is both the button's label and what tokenButton() searches for. The plain function
// pointer carries no context, so only functions without arguments fit.
struct FieldButton
{
    const char* title;
    void (*insert)();
};

// Two rows: the page fields, then the clock fields.
constexpr std::array<FieldButton, 3> pageFieldButtons = {
    {{"Page #", &RichTextCommands::insertPageNumber},
     {"Total", &RichTextCommands::insertPageCount},
     {"Page X of Y", &RichTextCommands::insertPageXofY}}};
constexpr std::array<FieldButton, 2> clockFieldButtons = {
    {{"Date", &RichTextCommands::insertDate}, {"Time", &RichTextCommands::insertTime}}};

// The order here is the menu's order: the callback indexes this array with the menu index and
// refresh() sets the index by position, so index 1 means "roman" in both directions.
constexpr std::array<NumberFormat, 5> numberFormats = {{{"1, 2, 3", "decimal"},
                                                        {"I, II, III", "roman"},
                                                        {"i, ii, iii", "romanLower"},
                                                        {"A, B, C", "alpha"},
                                                        {"a, b, c", "alphaLower"}}};

InspectorText* caption(const QString& text)
{
    return new InspectorText(text, 11, QFont::Medium, InspectorTone::secondary());
}

} // namespace

// The header and footer differ only in which EditorState setter they call, so the rows are made by
// two local helpers that take the setter as a member pointer.
HeaderFooterSectionBody::HeaderFooterSectionBody(InspectorContext& context)
    : InspectorBody(context), m_header(new InspectorSwitch), m_footer(new InspectorSwitch),
      m_firstPage(new InspectorSwitch), m_oddEven(new InspectorSwitch)
{
    QVBoxLayout* column = inspectorColumn(this);

    // The field comes in as a reference to the member pointer, so the call itself fills
    // m_headerHeight or m_footerHeight. The commit callback outlives the constructor and therefore
    // copies the setter pointer instead of referring to it.
    const auto heightRow = [this](InspectorNumberField*& field, void (EditorState::*set)(double)) {
        field = new InspectorNumberField([this, set](double points) {
            // A zone of no height holds nothing; refused like any page
            // change that leaves no room.
            if (points > 0)
                (m_context.state.*set)(zoneHeight(points));
            // Reported for a refused height too, though the state is then untouched.
            m_context.changed();
        });
        field->setFixedWidth(heightFieldWidth);
        field->setFont(SuiteTheme::systemFont(11));
        return inspectorRow(QStringLiteral("Height"),
                            inspectorHBox({field, new InspectorText(QStringLiteral("pt"), 11, QFont::Normal,
                                                                    InspectorTone::secondary())},
                                          4));
    };
    // Listens to clicked, which setChecked() does not emit, so refresh() can set the switches
    // without writing the state again.
    const auto bind = [this](InspectorSwitch* toggle, void (EditorState::*set)(bool)) {
        connect(toggle, &QAbstractButton::clicked, this, [this, set](bool on) {
            (m_context.state.*set)(on);
            m_context.changed();
        });
    };

    column->addWidget(inspectorToggleRow(QStringLiteral("Header"), m_header));
    bind(m_header, &EditorState::setShowHeader);
    // The whole row is kept besides the field, so that refresh() can hide label, field and unit
    // together.
    m_headerHeightRow = heightRow(m_headerHeight, &EditorState::setHeaderHeightPt);
    column->addWidget(m_headerHeightRow);
    column->addWidget(inspectorToggleRow(QStringLiteral("Footer"), m_footer));
    bind(m_footer, &EditorState::setShowFooter);
    m_footerHeightRow = heightRow(m_footerHeight, &EditorState::setFooterHeightPt);
    column->addWidget(m_footerHeightRow);

    // Gathers what only matters while a header or a footer is shown; refresh() hides it as one
    // when both are off.
    m_options = new QWidget;
    QVBoxLayout* options = inspectorColumn(m_options);
    options->addWidget(inspectorToggleRow(QStringLiteral("Different First Page"), m_firstPage));
    bind(m_firstPage, &EditorState::setDifferentFirstPage);
    options->addWidget(inspectorToggleRow(QStringLiteral("Different Odd/Even Pages"), m_oddEven));
    bind(m_oddEven, &EditorState::setOddEvenHeaders);
    auto* hint = new InspectorText(QStringLiteral("Click the header or footer area on the page to edit it."),
                                   11, QFont::Normal, InspectorTone::tertiary());
    hint->setWordWrap(true);
    hint->setContentsMargins(0, 2, 0, 0);
    options->addWidget(hint);

    // The buttons never take focus, so a press types into the zone being
    // edited rather than into the inspector.
    const auto buttonRow = [](const auto& buttons) {
        // The two button arrays have different types, three entries and two, which is why this
        // helper takes its argument as auto.
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        for (const FieldButton& field : buttons) {
            QAbstractButton* button = makeSmallButton(QString::fromLatin1(field.title), row);
            // The function pointer is copied into the callback, so nothing refers to the loop
            // variable later. With the row as context the connection ends when the row is
            // destroyed.
            QObject::connect(button, &QAbstractButton::clicked, row, [insert = field.insert] { insert(); });
            layout->addWidget(button);
        }
        // Takes up the spare width, so the buttons stay together at the leading edge.
        layout->addStretch(1);
        return row;
    };
    auto* fields = new QWidget;
    QVBoxLayout* fieldStack = inspectorColumn(fields, 6);
    fieldStack->addWidget(caption(QStringLiteral("Insert at cursor:")));
    fieldStack->addWidget(buttonRow(pageFieldButtons));
    fieldStack->addWidget(buttonRow(clockFieldButtons));
    options->addWidget(fields);

    QStringList formatTitles;
    for (const NumberFormat& format : numberFormats)
        formatTitles << QString::fromLatin1(format.title);
    m_format = makeInspectorMenu(formatTitles);
    // activated comes only from a choice by the user, not from setCurrentIndex() in refresh(). The
    // index needs no check because the menu was filled from the same array.
    connect(m_format, &QComboBox::activated, this, [this](int index) {
        const QString value = QString::fromLatin1(numberFormats[index].value);
        if (PageSetupChoices::inLaterSection(m_context.document, caret()))
            sectionEdited(PageSetupChoices::setSectionPageNumberFormat(
                m_context.document, pageNumberFormatNamed(value), caret()));
        else
            m_context.state.setPageNumberFormat(value);
        m_context.changed();
    });
    options->addWidget(inspectorHBox({caption(QStringLiteral("Format:")), m_format}, 6, true));

    // A field like its neighbours' steppers: the keyboard goes to it on a
    // click, so digits typed there (and Select All) stay in it rather than
    // reaching the page out of sight.
    m_startAt = new InspectorStepper(firstStart, lastStart, 1, [this](double typed) {
        // A typed number is taken whole and kept within the stepper's range.
        const double whole = std::trunc(typed);
        // Clamped while still a double, so a huge number cannot overflow the cast: 12.7 becomes
        // 12, 0.5 becomes 0 and then 1, and 5000 becomes 999.
        chooseStart(static_cast<int>(std::clamp(whole, double(firstStart), double(lastStart))));
    });
    m_startAt->field()->setFont(SuiteTheme::systemFont(11));
    options->addWidget(inspectorHBox({caption(QStringLiteral("Start at:")), m_startAt}, 6));
    column->addWidget(m_options);
}

// Expects a start already within the range, as the stepper's callback passes it. The value goes to
// the later section at the caret if there is one, otherwise to the state.
void HeaderFooterSectionBody::chooseStart(int start)
{
    if (PageSetupChoices::inLaterSection(m_context.document, caret()))
        sectionEdited(PageSetupChoices::setSectionPageNumberStart(m_context.document, start, caret()));
    else
        m_context.state.setPageNumberStartAt(start);
    // Shown at once: a second step before the next refresh goes on from it.
    m_startAt->setValue(startShown());
    m_context.changed();
}

InspectorNumberField* HeaderFooterSectionBody::startAt() const
{
    return m_startAt->field();
}

QAbstractButton* HeaderFooterSectionBody::startUp() const
{
    return m_startAt->upButton();
}

QAbstractButton* HeaderFooterSectionBody::startDown() const
{
    return m_startAt->downButton();
}

// Read anew at each call, so a callback acts on the section the selection is in at that moment.
int HeaderFooterSectionBody::caret() const
{
    return m_context.selection.sectionPosition();
}

// A section's stored format is turned into its name here, so both sources give a string that can
// be compared with the values in numberFormats.
QString HeaderFooterSectionBody::formatShown() const
{
    if (const std::optional<DocumentSection> section =
            PageSetupChoices::laterSectionAt(m_context.document, caret()))
        return pageNumberFormatName(section->pageNumberFormat);
    return m_context.state.pageNumberFormat();
}

int HeaderFooterSectionBody::startShown() const
{
    // A later section that counts on from the one before states no start:
    // stepping gives it one from 1.
    if (const std::optional<DocumentSection> section =
            PageSetupChoices::laterSectionAt(m_context.document, caret()))
        return section->pageNumberStart.value_or(firstStart);
    return m_context.state.pageNumberStartAt();
}

// Takes the result of a PageSetupChoices setter: when nothing changed no new layout is asked for.
// The pageChanged callback is optional and tested before the call.
void HeaderFooterSectionBody::sectionEdited(bool changed)
{
    // A later section's numbering is an edit of the text, which counts
    // itself; its pages are laid out and numbered again.
    if (changed && m_context.pageChanged)
        m_context.pageChanged();
}

// Only caps the height; the caller has already refused zero and below. On a page 792 points high,
// 500 becomes 396 and 100 stays 100.
double HeaderFooterSectionBody::zoneHeight(double points) const
{
    // A zone taller than half the page would leave the body no room.
    return std::min(points, m_context.document.pageHeight / 2);
}

// Searches all descendant buttons by their exact text and returns the first match, or null when no
// button has that title.
QAbstractButton* HeaderFooterSectionBody::tokenButton(const QString& title) const
{
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

// Values are set even in rows that are being hidden, so a row is already right when it is shown
// again.
void HeaderFooterSectionBody::refresh()
{
    const EditorState& state = m_context.state;
    m_header->setChecked(state.showHeader());
    m_footer->setChecked(state.showFooter());
    m_headerHeightRow->setVisible(state.showHeader());
    m_footerHeightRow->setVisible(state.showFooter());
    m_headerHeight->setValue(state.headerHeightPt());
    m_footerHeight->setValue(state.footerHeightPt());
    m_options->setVisible(state.showHeader() || state.showFooter());
    m_firstPage->setChecked(state.differentFirstPage());
    m_oddEven->setChecked(state.oddEvenHeaders());
    const QString format = formatShown();
    // A format name that is not in the table matches nothing and leaves the menu at its former
    // entry.
    for (std::size_t k = 0; k < numberFormats.size(); ++k) {
        if (format == QLatin1String(numberFormats[k].value))
            m_format->setCurrentIndex(static_cast<int>(k));
    }
    m_startAt->setValue(startShown());
}

} // namespace tarno
