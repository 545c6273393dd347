#include "Commands/ListCommands.h"
#include "Commands/ParagraphCommands.h"
#include "Editor/TextSelectionState.h"
#include "UIComponents/NativeColorWell.h"
#include "UIComponents/PopUpButton.h"
#include "Window/EditorState.h"
#include "Window/InspectorBlocks.h"
#include "Window/InspectorSections.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

#include <array>
#include <climits>
#include <cmath>

namespace tarno {

namespace {

constexpr double minimumLineSpacing = 0.5;
constexpr double maximumLineSpacing = 5.0;
constexpr double lineSpacingStep = 0.05;
// What the line spacing shows for a paragraph without a multiple of its own.
constexpr double unsetLineSpacing = 1.5;
constexpr int shadingWellSize = 22;

struct BorderChoice
{
    const char* title;
    const char* value;
};

constexpr std::array<BorderChoice, 4> borderChoices = {
    {{"None", "none"}, {"All", "all"}, {"Top/Bottom", "topBottom"}, {"Bottom", "bottom"}}};

// Two labelled fields sharing a row's width equally.
QWidget* fieldPair(QWidget* first, QWidget* second)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(first, 1);
    row->addWidget(second ? second : new QWidget(box), 1);
    return box;
}

// The whole part of a list start as typed: fractions dropped, at least 1.
int listStartFor(double value)
{
    const double whole = std::trunc(value);
    if (!(whole >= 1))
        return 1;
    return whole >= INT_MAX ? INT_MAX : static_cast<int>(whole);
}

} // namespace

ParagraphSectionBody::ParagraphSectionBody(InspectorContext& context)
    : InspectorBody(context),
      m_style(new InspectorText(QString(), 13, QFont::Normal, InspectorTone::primary(), this))
{
    namespace C = RichTextCommands;
    QVBoxLayout* column = inspectorColumn(this);
    column->addWidget(inspectorRow(QStringLiteral("Style"), m_style));

    m_lineSpacing =
        new InspectorStepper(minimumLineSpacing, maximumLineSpacing, lineSpacingStep, [](double multiple) {
            // No line can have no height.
            if (multiple > 0)
                C::setLineSpacing(multiple);
        });
    column->addWidget(inspectorRow(QStringLiteral("Line Spacing"), m_lineSpacing));

    const auto field = [](void (*command)(qreal, const CommandTarget&)) {
        return new InspectorNumberField([command](double value) { command(value, C::activeTextView()); });
    };
    m_before = field(&C::setSpacingBefore);
    m_after = field(&C::setSpacingAfter);
    // Space around a paragraph cannot be taken back: a negative one would
    // draw the paragraph over its neighbour, outside the margin.
    m_before->setMinimum(0);
    m_after->setMinimum(0);
    m_indentLeft = field(&C::setIndentLeft);
    // Shown and typed as a distance from the right margin.
    m_indentRight = field(&C::setIndentRight);
    m_firstLine = field(&C::setFirstLineIndent);
    column->addWidget(fieldPair(inspectorEditableField(QStringLiteral("Before"), m_before),
                                inspectorEditableField(QStringLiteral("After"), m_after)));
    column->addWidget(fieldPair(inspectorEditableField(QStringLiteral("Indent L"), m_indentLeft),
                                inspectorEditableField(QStringLiteral("Indent R"), m_indentRight)));
    column->addWidget(fieldPair(inspectorEditableField(QStringLiteral("1st Line"), m_firstLine), nullptr));

    // The window remembers the start it applied last; it is not read back
    // from the list at the caret.
    m_listStart = new InspectorStepper(0, 100, 1, [this](double value) {
        const int start = listStartFor(value);
        m_context.state.setListStartNumber(start);
        C::setListStartingNumber(start);
        m_context.changed();
    });
    m_listStartRow = inspectorRow(QStringLiteral("List Start #"), m_listStart);
    column->addWidget(m_listStartRow);

    m_borders = new InspectorDisclosure(QStringLiteral("Borders & Shading"));
    connect(m_borders, &InspectorDisclosure::expandedEdited, this,
            [this](bool expanded) { m_context.state.setShowParaBordersSection(expanded); });
    m_shading = new NativeColorWell(Qt::transparent, shadingWellSize, shadingWellSize);
    connect(m_shading, &NativeColorWell::colorEdited, this, &ParagraphSectionBody::pickShading);
    m_clear = makeSmallButton(QStringLiteral("Clear"));
    m_clear->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_context.state.setParaShadingColor(Qt::transparent);
        C::setParagraphShading(std::nullopt);
        m_context.changed();
    });
    auto* shadingRow = new QWidget;
    auto* shadingLayout = new QHBoxLayout(shadingRow);
    shadingLayout->setContentsMargins(0, 0, 0, 0);
    shadingLayout->setSpacing(8);
    shadingLayout->addWidget(m_shading);
    shadingLayout->addWidget(
        new InspectorText(QStringLiteral("Shading"), 11, QFont::Normal, InspectorTone::secondary()));
    shadingLayout->addStretch(1);
    shadingLayout->addWidget(m_clear);
    m_borders->contentLayout()->addWidget(shadingRow);

    QStringList titles;
    for (const BorderChoice& choice : borderChoices)
        titles << QString::fromLatin1(choice.title);
    m_borderMenu = makeInspectorMenu(titles);
    connect(m_borderMenu, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(borderChoices.size()))
            chooseBorder(QString::fromLatin1(borderChoices[index].value));
    });
    m_borders->contentLayout()->addWidget(inspectorHBox(
        {new InspectorText(QStringLiteral("Border"), 11, QFont::Normal, InspectorTone::secondary()),
         m_borderMenu},
        8, true));
    column->addWidget(m_borders);
}

void ParagraphSectionBody::pickShading(const QColor& color)
{
    m_context.state.setParaShadingColor(color);
    // The clear colour is no shading.
    if (color.alpha() == 0)
        RichTextCommands::setParagraphShading(std::nullopt);
    else
        RichTextCommands::setParagraphShading(color);
    m_context.changed();
}

void ParagraphSectionBody::chooseBorder(const QString& sides)
{
    EditorState& state = m_context.state;
    // Choosing what is chosen does nothing: another paragraph gets the same
    // sides by choosing another entry first.
    if (sides == state.paraBorderSides())
        return;
    state.setParaBorderSides(sides);
    if (sides == u"none") {
        RichTextCommands::removeParagraphBorder();
    } else {
        const QColor color = state.paraBorderColor().isValid()
                                 ? state.paraBorderColor()
                                 : QGuiApplication::palette().color(QPalette::Mid);
        RichTextCommands::setParagraphBorder(color, state.paraBorderWidth(), sides);
    }
    m_context.changed();
}

void ParagraphSectionBody::refresh()
{
    const TextSelectionState& selection = m_context.selection;
    EditorState& state = m_context.state;
    // The group shows the paragraph at the caret, and a choice is measured
    // against what that paragraph carries: choosing "All" where the caret
    // moved to an unbordered paragraph borders it.
    state.setParaShadingColor(selection.paragraphShading().value_or(QColor(Qt::transparent)));
    state.setParaBorderSides(selection.paragraphBorderSides());
    const QString style = selection.paragraphStyleName();
    m_style->setText(style.isEmpty() ? QStringLiteral("Body") : style);
    m_lineSpacing->setValue(selection.lineSpacing() > 0 ? selection.lineSpacing() : unsetLineSpacing);
    m_before->setValue(selection.spacingBefore());
    m_after->setValue(selection.spacingAfter());
    m_indentLeft->setValue(selection.indentLeft());
    m_indentRight->setValue(selection.indentRight() == 0 ? 0 : -selection.indentRight());
    m_firstLine->setValue(selection.firstLineIndent());
    m_listStartRow->setVisible(selection.isNumberedList());
    m_listStart->setValue(state.listStartNumber());
    m_borders->setExpanded(state.showParaBordersSection());
    m_shading->setColor(state.paraShadingColor());
    // Sides the menu does not offer show no entry.
    int shownSides = -1;
    for (std::size_t k = 0; k < borderChoices.size(); ++k) {
        if (state.paraBorderSides() == QLatin1String(borderChoices[k].value))
            shownSides = static_cast<int>(k);
    }
    m_borderMenu->setCurrentIndex(shownSides);
}

} // namespace tarno
