/*
 * Builds the editor's formatting toolbar and keeps it in step with the text being edited. A click
 * or pick runs a function of RichTextCommands or an action held by TarnoEditorActions, and the
 * signals of TextSelectionState and EditorState refresh what the controls show. The controls are
 * made once and listed in order in m_rowItems; on a resize placeControls() splits that list at
 * m_firstHidden, keeps the front part in the row and moves the rest into the panel of an overflow
 * menu. The widgets themselves move, so their connections and menus go with them. Construction
 * order matters: controls and menus first, then the overflow menu that connects to them, then the
 * bindings, then a first refresh.
 */
#include "Window/FormatBar.h"

#include "Commands/ImageCommands.h"
#include "Commands/RichTextCommands.h"
#include "Editor/PageTextItem.h"
#include "Editor/TextSelectionState.h"
#include "Themes/SuiteTheme.h"
#include "UIComponents/FontSizePicker.h"
#include "UIComponents/FontVariantPicker.h"
#include "UIComponents/HighlightColorPicker.h"
#include "UIComponents/HighlightPopover.h"
#include "UIComponents/ParagraphStylePicker.h"
#include "UIComponents/SymbolIcon.h"
#include "UIComponents/SystemFontPicker.h"
#include "UIComponents/ToolbarColorButton.h"
#include "Window/CommentPopover.h"
#include "Window/EditorState.h"
#include "Window/FormatBarButton.h"
#include "Window/FormatBarMenuButton.h"
#include "Window/LinkPopover.h"
#include "Window/TarnoEditorActions.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QTextDocument>
#include <QWidgetAction>

namespace tarno {

namespace {

using Run = std::function<void()>;
using Slot = TarnoEditorActions::Action TarnoEditorActions::*;

// Shared by the row, the trailing group and the overflow panel, so a control has the same space
// above and below it wherever it is placed.
constexpr int rowVerticalPadding = 4;
constexpr qreal labelSymbolPoints = 14;
constexpr qreal listSymbolPoints = 13;
constexpr qreal insertSymbolPoints = 13;

// The text an undo or redo of the bar acts on is the one the commands would
// edit: the header or footer zone being edited, else the page's text.
void stepHistory(bool forward)
{
    const CommandTarget target = RichTextCommands::activeTextView();
    QTextDocument* text = target.document();
    // Without a document there is no history to step through, and the click does nothing.
    if (!text)
        return;
    // A page item steps through its own history, so its document must not be undone here as well.
    // The cast gives null for another kind of item, and for no item, and the plain document
    // history below is used instead.
    if (auto* page = dynamic_cast<PageTextItem*>(target.textItem())) {
        page->stepHistory(forward);
        return;
    }
    // undo() and redo() move the cursor they are given to the place of the change. That cursor is
    // a local one, so it is handed back to the target afterwards; without this the caret would not
    // follow the change.
    QTextCursor cursor = target.textCursor();
    if (forward)
        text->redo(&cursor);
    else
        text->undo(&cursor);
    target.setTextCursor(cursor);
}

// A title as a menu shows it: "&" is Qt's mnemonic mark, so a literal one
// is doubled.
QString menuText(QString title)
{
    // "Headers & Footers" becomes "Headers && Footers", which the menu draws with a single "&".
    // Object names do not pass through here, so a lookup by name uses the undoubled text.
    return title.replace(u'&', QStringLiteral("&&"));
}

// Adds one named entry; entry() later finds it by that name, so the name has to stay distinct from
// the others in the four row menus. An empty symbol leaves the entry without an icon, and an empty
// run leaves it greyed out instead of connecting a call that would throw. The menu is the
// connection's context, so the callback ends with it.
QAction* addEntry(QMenu* menu, const QString& name, const QString& title, const QString& symbol, Run run)
{
    QAction* action = menu->addAction(menuText(title));
    action->setObjectName(name);
    if (!symbol.isEmpty())
        action->setIcon(symbolIcon(symbol));
    if (run)
        QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    else
        action->setEnabled(false);
    return action;
}

// A heading is an ordinary action that is disabled, so it cannot be triggered. The prefix in its
// name keeps it apart from real entries: the title "Insert" is named "section Insert".
void addSectionTitle(QMenu* menu, const QString& title)
{
    QAction* label = menu->addAction(menuText(title));
    label->setObjectName(QStringLiteral("section ") + title);
    label->setFont(SuiteTheme::systemFont(11, QFont::DemiBold));
    label->setEnabled(false);
}

// The name goes on the submenu and on the action that opens it. entry() searches for QAction
// objects, so without the second name it could not find the submenu's line in its parent menu.
QMenu* addSubmenu(QMenu* menu, const QString& name, const QString& title, const QString& symbol)
{
    QMenu* submenu = menu->addMenu(menuText(title));
    submenu->setObjectName(name);
    submenu->menuAction()->setObjectName(name);
    if (!symbol.isEmpty())
        submenu->setIcon(symbolIcon(symbol));
    return submenu;
}

// The button is the menu's parent, so the menu is destroyed with it and stays attached when
// placeControls() moves the button to another parent.
QMenu* attachMenu(FormatBarMenuButton* button)
{
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    return menu;
}

// Dividers are known by their object name alone. A divider with another name would be treated as a
// control by placeControls() and could be left at the end of the row.
bool isDivider(const QWidget* item)
{
    return item->objectName() == QLatin1String("formatBarDivider");
}

// Vertical flags are masked off first, so AlignRight | AlignVCenter still gives the right-aligned
// symbol. A value with no horizontal flag, or with plain left, falls through to the left-aligned
// one.
QString alignmentSymbol(Qt::Alignment alignment)
{
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal == Qt::AlignHCenter)
        return QStringLiteral("text.aligncenter");
    if (horizontal == Qt::AlignRight)
        return QStringLiteral("text.alignright");
    if (horizontal == Qt::AlignJustify)
        return QStringLiteral("text.justify");
    return QStringLiteral("text.alignleft");
}

} // namespace

FormatBar::FormatBar(TarnoEditorActions& actions, EditorState& state, const TextSelectionState& selection,
                     QWidget* parent)
    : QWidget(parent), m_actions(actions), m_state(state), m_selection(selection)
{
    setObjectName(QStringLiteral("formatBar"));
    auto* layout = new QHBoxLayout(this);
    // placeControls() subtracts this same margin when it works out the room for the row, so the
    // two have to change together.
    layout->setContentsMargins(leadingMargin, 0, 0, 0);
    layout->setSpacing(0);

    m_row = buildControls();
    // The row may be narrower than its controls: placeControls() decides
    // which of them it shows.
    m_row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Taken while the row still holds all its controls. Fixing the height now keeps the bar
    // equally tall after some of them have moved to the overflow menu.
    m_row->setFixedHeight(m_row->sizeHint().height());
    // The stretch of 1 gives the row the width that the trailing group leaves. The group must stay
    // the second item of this layout, because placeControls() fetches it as item 1 to measure it.
    layout->addWidget(m_row, 1);
    layout->addWidget(buildTrailingGroup());
    // Has to follow both builders: it hangs its menu on m_more from the trailing group and
    // connects to the pickers, buttons and menus made by buildControls().
    buildOverflow();

    m_linkPopover = new LinkPopover(m_selection, this);
    m_commentPopover = new CommentPopover(
        [this](const QString& text) {
            // The comment is added before the sidebar is refreshed, so the refreshed list can
            // include it. With the sidebar hidden there is nothing to refresh.
            RichTextCommands::addComment(text);
            if (m_state.showCommentsSidebar())
                m_actions.refreshComments();
        },
        this);
    // The keys typed after the form go to the page again.
    connect(m_commentPopover, &CommentPopover::closed, this, [] { RichTextCommands::focusedTextView(); });

    // bindSelection() fills the list of refreshers that refreshFromSelection() runs, so calling
    // them the other way round would leave the controls at their starting look. The sidebar titles
    // need the two entries stored by buildInsertMenu(), which has run by now.
    bindSelection();
    bindState();
    refreshFromSelection();
    refreshSidebarTitles();
}

// Makes the controls as children of the row, fills their menus and connects them to their
// commands, then records them in m_rowItems in display order. The row has no parent yet; adding it
// to the bar's layout in the constructor gives it one.
QWidget* FormatBar::buildControls()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(rowPadding, rowVerticalPadding, 0, rowVerticalPadding);
    layout->setSpacing(rowSpacing);
    layout->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

    // Wraps a member of the actions object as a callback. The member is looked up when the click
    // comes, not when the bar is built, so the bar keeps no copy of the action.
    const auto slotRun = [this](Slot slot) -> Run { return [this, slot] { (m_actions.*slot)(); }; };
    // The row is the context of the connection. It stays in place when placeControls() moves a
    // button into the overflow panel, so the button goes on working there.
    const auto button = [row](const QString& icon, const QString& help, Run run) {
        auto* made = new FormatBarButton(icon, help, row);
        QObject::connect(made, &QAbstractButton::clicked, row, [run = std::move(run)] { run(); });
        return made;
    };

    m_undo =
        button(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo"), [] { stepHistory(false); });
    m_redo = button(QStringLiteral("arrow.uturn.forward"), QStringLiteral("Redo"), [] { stepHistory(true); });

    m_style = new ParagraphStylePicker(m_selection.paragraphStyleName(), 110, row);
    connect(m_style, &ParagraphStylePicker::styleChange, this,
            [](const QString& name) { RichTextCommands::applyParagraphStyle(name); });
    m_font = new SystemFontPicker(m_selection.fontName(), 140, row);
    // The picker shows what the text has: after the command it returns to
    // the selection's family, which is the picked one only if it applied.
    connect(m_font, &SystemFontPicker::selectedFontEdited, this, [this](const QString& family) {
        RichTextCommands::setFontFamily(family);
        m_font->setSelectedFont(m_selection.fontName());
    });
    // Starts from the family as well as the face, because the faces on offer belong to a family.
    // After a pick it is set back to the selection's values, as the font picker is.
    m_variant = new FontVariantPicker(m_selection.fontName(), m_selection.fontVariant(), 90, row);
    connect(m_variant, &FontVariantPicker::variantChange, this, [this](const QString& face) {
        RichTextCommands::setFontVariant(face);
        m_variant->setFontFamilyAndVariant(m_selection.fontName(), m_selection.fontVariant());
    });
    // Set back after the command in the same way, so a size that the command did not apply does
    // not remain on display.
    m_size = new FontSizePicker(m_selection.fontSize(), 58, row);
    connect(m_size, &FontSizePicker::sizeChange, this, [this](double size) {
        RichTextCommands::setFontSize(size);
        m_size->setFontSize(m_selection.fontSize());
    });

    m_bold = button(QStringLiteral("bold"), QStringLiteral("Bold (Ctrl+B)"),
                    slotRun(&TarnoEditorActions::toggleBold));
    m_italic = button(QStringLiteral("italic"), QStringLiteral("Italic (Ctrl+I)"),
                      slotRun(&TarnoEditorActions::toggleItalic));
    m_underlineMenu = new FormatBarMenuButton(QStringLiteral("underline"), labelSymbolPoints, true,
                                              QStringLiteral("Underline & Strikethrough"), row);
    buildUnderlineMenu();

    // With no valid sticky colour the button starts in the palette's text colour. bindState()
    // likewise passes on valid colours only, so an invalid one never reaches the button.
    const QColor sticky = m_state.stickyTextColor();
    m_color = new ToolbarColorButton(QStringLiteral("A"), SuiteTheme::systemFont(14, QFont::Bold),
                                     sticky.isValid() ? sticky : palette().color(QPalette::Text),
                                     std::nullopt, false, row);
    m_color->setToolTip(QStringLiteral("Text Color"));
    // The colour stays on the button, also when no text takes it, so the
    // next click applies it again.
    connect(m_color, &ToolbarColorButton::colorChange, this, [this](const QColor& color) {
        m_state.setStickyTextColor(color);
        RichTextCommands::setTextColor(color);
    });
    // Unlike the text colour, the highlight is not kept in the editor state: after the command the
    // picker returns to what the selection reports.
    m_highlight = new HighlightColorPicker(m_selection.highlightColor(), row);
    connect(m_highlight, &HighlightColorPicker::colorChange, this, [this](std::optional<QColor> color) {
        RichTextCommands::setHighlightColor(color);
        m_highlight->setColor(m_selection.highlightColor());
    });

    m_alignmentMenu = new FormatBarMenuButton(QStringLiteral("text.alignleft"), labelSymbolPoints, true,
                                              QStringLiteral("Alignment & Indent"), row);
    buildAlignmentMenu();
    m_listMenu = new FormatBarMenuButton(QStringLiteral("list.bullet"), listSymbolPoints, true,
                                         QStringLiteral("List Style"), row);
    buildListMenu();
    m_insertMenu = new FormatBarMenuButton(QStringLiteral("plus"), insertSymbolPoints, false,
                                           QStringLiteral("Insert & More"), row);
    buildInsertMenu();

    // This order is the order on screen and the order in which controls give way, the last going
    // first. The insert menu has to stay last, because insertAnchor() takes any hidden control to
    // mean that this one is hidden too. The 18 items include four dividers, at indexes 2, 7, 11
    // and 14.
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_undo, m_redo, makeFormatBarDivider(row), m_style, m_font, m_variant, m_size,
             makeFormatBarDivider(row), m_bold, m_italic, m_underlineMenu, makeFormatBarDivider(row), m_color,
             m_highlight, makeFormatBarDivider(row), m_alignmentMenu, m_listMenu, m_insertMenu}) {
        layout->addWidget(control, 0, Qt::AlignVCenter);
        m_rowItems.push_back(control);
    }
    // An index equal to the count means that nothing is hidden. It matches the overflow button,
    // which starts hidden, so the first placeControls() call changes nothing if all controls fit.
    m_firstHidden = m_rowItems.size();
    return row;
}

// Holds the controls that stay visible at the right end whatever the width. The overflow button
// sits first in the group, next to the row whose hidden controls it offers.
QWidget* FormatBar::buildTrailingGroup()
{
    auto* group = new QWidget(this);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, rowVerticalPadding, rowPadding, rowVerticalPadding);
    layout->setSpacing(rowSpacing);
    m_find = new FormatBarButton(QStringLiteral("magnifyingglass"), QStringLiteral("Find (Ctrl+F)"), group);
    connect(m_find, &QAbstractButton::clicked, this, [this] { m_actions.toggleFind(); });
    m_inspector =
        new FormatBarButton(QStringLiteral("sidebar.trailing"), QStringLiteral("Toggle Inspector"), group);
    connect(m_inspector, &QAbstractButton::clicked, this, [this] { m_actions.toggleInspector(); });
    m_more = new FormatBarMenuButton(QStringLiteral("chevron.right"), labelSymbolPoints, false,
                                     QStringLiteral("More Controls"), group);
    m_more->setObjectName(QStringLiteral("moreControls"));
    // Hidden explicitly, since placeControls() reads isHidden() to tell whether the group's
    // measured width includes this button.
    m_more->hide();
    layout->addWidget(m_more, 0, Qt::AlignVCenter);
    layout->addWidget(makeFormatBarDivider(group), 0, Qt::AlignVCenter);
    layout->addWidget(m_find, 0, Qt::AlignVCenter);
    layout->addWidget(m_inspector, 0, Qt::AlignVCenter);
    return group;
}

// Puts a panel inside a menu by way of a widget action, so real controls, not copies, can be shown
// in it. The panel starts empty and placeControls() fills it. The close connections are made after
// those in buildControls(); Qt runs slots in connection order, so for the buttons and pickers the
// command runs before the menu closes.
void FormatBar::buildOverflow()
{
    m_overflowMenu = attachMenu(m_more);
    m_overflowPanel = new QWidget(m_overflowMenu);
    auto* layout = new QHBoxLayout(m_overflowPanel);
    layout->setContentsMargins(rowPadding, rowVerticalPadding, rowPadding, rowVerticalPadding);
    layout->setSpacing(rowSpacing);
    auto* holder = new QWidgetAction(m_overflowMenu);
    // The action takes ownership of the panel, and the action belongs to the menu, so the panel
    // must not be deleted separately.
    holder->setDefaultWidget(m_overflowPanel);
    m_overflowMenu->addAction(holder);

    // A pick made from the menu closes it, so the keys go to the text again.
    const auto close = [this] { m_overflowMenu->close(); };
    for (FormatBarButton* button : {m_undo, m_redo, m_bold, m_italic})
        connect(button, &QAbstractButton::clicked, m_overflowMenu, close);
    // These buttons open menus of their own, so the overflow menu closes when an entry is
    // triggered, not when the button is clicked. menu() must already be set here, which the build
    // methods called from buildControls() see to.
    for (FormatBarMenuButton* button : {m_underlineMenu, m_alignmentMenu, m_listMenu, m_insertMenu})
        connect(button->menu(), &QMenu::triggered, m_overflowMenu, close);
    connect(m_style, &ParagraphStylePicker::styleChange, m_overflowMenu, close);
    connect(m_font, &SystemFontPicker::selectedFontEdited, m_overflowMenu, close);
    connect(m_variant, &FontVariantPicker::variantChange, m_overflowMenu, close);
    connect(m_size, &FontSizePicker::sizeChange, m_overflowMenu, close);
    connect(m_color, &ToolbarColorButton::colorChange, m_overflowMenu, close);
    connect(m_highlight, &HighlightColorPicker::colorChange, m_overflowMenu, close);
}

void FormatBar::resizeEvent(QResizeEvent* event)
{
    // A resize that does not move the split costs little more than the measuring, because
    // placeControls() then returns before it touches a layout.
    QWidget::resizeEvent(event);
    placeControls();
}

// Finds how many controls fit and moves the others to the overflow menu. It first tries without
// the overflow button, and reserves space for that button only if something does not fit.
// Otherwise a bar just wide enough for all controls would hide some to make room for a button it
// does not need.
void FormatBar::placeControls()
{
    // The wanted width is used instead of the current one, because a control may be hidden or
    // squeezed at the moment. The answer therefore does not depend on where a control sits now.
    const auto widthOf = [](const QWidget* item) { return item->sizeHint().width(); };
    // Returns the index of the first control that does not fit, or the count if all do. For
    // example, with padding 8, spacing 4 and three controls 30 wide, used grows to 38, 72 and 106,
    // so 100 available gives 2, while 106 gives 3.
    const auto fitting = [&](int available) {
        int used = rowPadding;
        for (std::size_t i = 0; i < m_rowItems.size(); ++i) {
            // Spacing lies between controls, so the first one adds none.
            used += (i > 0 ? rowSpacing : 0) + widthOf(m_rowItems[i]);
            if (used > available)
                return i;
        }
        return m_rowItems.size();
    };
    // The trailing group's width without the overflow button.
    const int trailing = layout()->itemAt(1)->widget()->sizeHint().width() -
                         (m_more->isHidden() ? 0 : widthOf(m_more) + rowSpacing);
    // Both margins of the calculation are now free of the overflow button, whether or not it is
    // shown. If its width were counted only while visible, the result would depend on the previous
    // split and could flip between two answers at one bar width.
    const int room = width() - leadingMargin - trailing;
    std::size_t first = fitting(room);
    if (first < m_rowItems.size()) {
        // The second pass gives up the button's width and one spacing. If bold, at index 8, is the
        // first that no longer fits, the divider at index 7 would end the row, so first drops to
        // 7. It can reach 0, and then the whole list goes to the menu.
        first = fitting(room - widthOf(m_more) - rowSpacing);
        // A divider never ends the row.
        while (first > 0 && isDivider(m_rowItems[first - 1]))
            --first;
    }
    // Skips the removal and reparenting below while a drag changes the width without pushing a
    // control over the edge.
    if (first == m_firstHidden)
        return;
    m_firstHidden = first;

    // The casts hold because buildControls() and buildOverflow() gave these two widgets horizontal
    // box layouts. Changing either layout's type means changing this as well.
    auto* rowLayout = static_cast<QHBoxLayout*>(m_row->layout());
    auto* panelLayout = static_cast<QHBoxLayout*>(m_overflowPanel->layout());
    // Both layouts are emptied before either is refilled, since adding a widget appends it. Moving
    // only the changed ones would put a returning control in the wrong place in the menu or row.
    // Removing a widget from a layout that does not hold it has no effect.
    for (QWidget* item : m_rowItems) {
        rowLayout->removeWidget(item);
        panelLayout->removeWidget(item);
    }
    // Adding a widget to a layout also makes it a child of that layout's widget. In the example
    // with first at 7, the divider at index 7 opens the panel and is hidden, while the later
    // dividers, at 11 and 14, still separate groups and are shown.
    for (std::size_t i = 0; i < m_rowItems.size(); ++i) {
        QWidget* item = m_rowItems[i];
        const bool inRow = i < first;
        (inRow ? rowLayout : panelLayout)->addWidget(item, 0, Qt::AlignVCenter);
        // Reparenting hides a widget; a divider opening the menu has nothing
        // to divide.
        item->setVisible(inRow || i > first || !isDivider(item));
    }
    // The panel has just gained or lost controls, so it takes its new size before the menu
    // measures it.
    m_overflowPanel->adjustSize();
    // The menu measures its entries once; given again, the panel is
    // measured anew.
    QAction* holder = m_overflowMenu->actions().value(0);
    m_overflowMenu->removeAction(holder);
    m_overflowMenu->addAction(holder);
    m_more->setVisible(first < m_rowItems.size());
}

// Underline goes through the actions object and strikethrough straight to its command. The
// button's tint covers both, as set up in bindSelection().
void FormatBar::buildUnderlineMenu()
{
    QMenu* menu = attachMenu(m_underlineMenu);
    addEntry(menu, QStringLiteral("underline"), QStringLiteral("Underline"), QStringLiteral("underline"),
             [this] { m_actions.toggleUnderline(); });
    addEntry(menu, QStringLiteral("strikethrough"), QStringLiteral("Strikethrough"),
             QStringLiteral("strikethrough"), [] { RichTextCommands::toggleStrikethrough(); });
}

void FormatBar::buildAlignmentMenu()
{
    QMenu* menu = attachMenu(m_alignmentMenu);
    // The entries capture a reference to the actions object itself, not to something that ends
    // with this method. That object must outlive the menu.
    TarnoEditorActions& actions = m_actions;
    const auto slot = [&actions](Slot which) -> Run { return [&actions, which] { (actions.*which)(); }; };
    addSectionTitle(menu, QStringLiteral("Alignment"));
    addEntry(menu, QStringLiteral("alignLeft"), QStringLiteral("Align Left"),
             QStringLiteral("text.alignleft"), slot(&TarnoEditorActions::alignLeft));
    addEntry(menu, QStringLiteral("alignCenter"), QStringLiteral("Center"),
             QStringLiteral("text.aligncenter"), slot(&TarnoEditorActions::alignCenter));
    addEntry(menu, QStringLiteral("alignRight"), QStringLiteral("Align Right"),
             QStringLiteral("text.alignright"), slot(&TarnoEditorActions::alignRight));
    addEntry(menu, QStringLiteral("alignJustify"), QStringLiteral("Justify"), QStringLiteral("text.justify"),
             slot(&TarnoEditorActions::alignJustify));
    menu->addSeparator();
    addSectionTitle(menu, QStringLiteral("Indent"));
    addEntry(menu, QStringLiteral("increaseIndent"), QStringLiteral("Increase Indent"),
             QStringLiteral("increase.indent"), [] { RichTextCommands::increaseIndent(); });
    addEntry(menu, QStringLiteral("decreaseIndent"), QStringLiteral("Decrease Indent"),
             QStringLiteral("decrease.indent"), [] { RichTextCommands::decreaseIndent(); });
}

// The entry that removes a list stands apart; the styles come from two tables, so adding a style
// takes one more row and no new callback.
void FormatBar::buildListMenu()
{
    QMenu* menu = attachMenu(m_listMenu);
    addEntry(menu, QStringLiteral("noList"), QStringLiteral("No List"), QStringLiteral("minus"),
             [] { RichTextCommands::removeList(); });
    menu->addSeparator();
    addSectionTitle(menu, QStringLiteral("Bullets"));
    // One row per list style. The name is for lookup through entry(), the format is the text
    // handed to setListStyle(), and an empty symbol, as in the numbering rows, means no icon.
    struct ListEntry
    {
        const char* name;
        const char* title;
        const char* symbol;
        const char* format;
    };
    static constexpr ListEntry bullets[] = {
        {"bullet", "Bullet", "circle.fill", "{disc}"},
        {"square", "Square", "square.fill", "{square}"},
        {"check", "Check", "checkmark", "{check}"},
        {"dash", "Dash", "minus", "{hyphen}"},
    };
    static constexpr ListEntry numbering[] = {
        {"decimal", "1. 2. 3. ...", "", "{decimal}"},
        {"upperAlpha", "A. B. C. ...", "", "{upper-alpha}"},
        {"lowerAlpha", "a. b. c. ...", "", "{lower-alpha}"},
        {"upperRoman", "I. II. III. ...", "", "{upper-roman}"},
        {"lowerRoman", "i. ii. iii. ...", "", "{lower-roman}"},
    };
    const auto add = [menu](const ListEntry& entry) {
        // Turned into a string here and captured by value, so the callback does not refer to the
        // loop's entry.
        const QString format = QLatin1String(entry.format);
        addEntry(menu, QLatin1String(entry.name), QLatin1String(entry.title), QLatin1String(entry.symbol),
                 [format] { RichTextCommands::setListStyle(format); });
    };
    for (const ListEntry& entry : bullets)
        add(entry);
    menu->addSeparator();
    addSectionTitle(menu, QStringLiteral("Numbering"));
    for (const ListEntry& entry : numbering)
        add(entry);
}

void FormatBar::buildInsertMenu()
{
    namespace C = RichTextCommands;
    QMenu* menu = attachMenu(m_insertMenu);
    TarnoEditorActions& actions = m_actions;

    addSectionTitle(menu, QStringLiteral("Insert"));
    addEntry(menu, QStringLiteral("insertImage"), QStringLiteral("Image"), QStringLiteral("photo"),
             [] { C::insertImageFromPicker(); });
    QMenu* tables =
        addSubmenu(menu, QStringLiteral("tableMenu"), QStringLiteral("Table"), QStringLiteral("tablecells"));
    // The pair {0, 0} is not a table size but marks the separator between the square sizes and the
    // other two.
    for (const auto& [rows, columns] : {std::pair{2, 2}, {3, 3}, {4, 4}, {5, 5}, {0, 0}, {3, 2}, {2, 4}}) {
        if (rows == 0) {
            tables->addSeparator();
            continue;
        }
        // Rows come first: {3, 2} is titled "3 x 2", is named "table 3 x 2" and inserts three rows
        // of two columns. The callback copies both numbers, as the loop's own are gone by the time
        // of the click.
        const QString size = QStringLiteral("%1 x %2").arg(rows).arg(columns);
        addEntry(tables, QStringLiteral("table ") + size, size, {},
                 [rows = rows, columns = columns] { C::insertTable(rows, columns); });
    }
    QMenu* editTable = addSubmenu(menu, QStringLiteral("editTableMenu"), QStringLiteral("Edit Table"),
                                  QStringLiteral("tablecells.badge.ellipsis"));
    addEntry(editTable, QStringLiteral("addRowBelow"), QStringLiteral("Add Row Below"), {},
             [] { C::tableAddRow(); });
    addEntry(editTable, QStringLiteral("addColumnRight"), QStringLiteral("Add Column Right"), {},
             [] { C::tableAddColumn(); });
    editTable->addSeparator();
    addEntry(editTable, QStringLiteral("deleteRow"), QStringLiteral("Delete Row"), {},
             [] { C::tableDeleteRow(); });
    addEntry(editTable, QStringLiteral("deleteColumn"), QStringLiteral("Delete Column"), {},
             [] { C::tableDeleteColumn(); });
    editTable->addSeparator();
    QMenu* styles =
        addSubmenu(editTable, QStringLiteral("tableStyleMenu"), QStringLiteral("Table Style"), {});
    // The preset's raw value serves as title and, after a prefix, as name, so a preset added to
    // the list appears here without further work.
    for (const C::TableStylePreset preset : C::allTableStylePresets)
        addEntry(styles, QStringLiteral("tableStyle ") + C::rawValue(preset), C::rawValue(preset), {},
                 [preset] { C::applyTableStyle(preset); });

    // Named apart from the "Image" entry that inserts one.
    QMenu* image = addSubmenu(menu, QStringLiteral("imageLayoutMenu"), QStringLiteral("Image Layout"),
                              QStringLiteral("photo.badge.arrow.down"));
    for (const auto& [name, title, alignment] : {std::tuple{"imageAlignLeft", "Align Left", Qt::AlignLeft},
                                                 {"imageAlignCenter", "Align Center", Qt::AlignHCenter},
                                                 {"imageAlignRight", "Align Right", Qt::AlignRight}})
        addEntry(image, QLatin1String(name), QLatin1String(title), {},
                 [alignment = alignment] { C::setImageAlignment(alignment); });
    image->addSeparator();
    QMenu* wrapping =
        addSubmenu(image, QStringLiteral("textWrappingMenu"), QStringLiteral("Text Wrapping"), {});
    // The raw text is converted once, while the menu is built, and the callback keeps the result.
    // A text that gives no mode leaves an entry that does nothing when chosen.
    for (const auto& [raw, title] : {std::pair{"inline", "Inline with Text"},
                                     {"break", "Break from Text"},
                                     {"tight", "Wrap Around"},
                                     {"behind", "Behind Text"}})
        addEntry(wrapping, QStringLiteral("wrap ") + QLatin1String(raw), QLatin1String(title), {},
                 [mode = C::imageWrapModeFromRaw(QLatin1String(raw))] {
                     if (mode)
                         C::setImageWrapMode(*mode);
                 });
    // In the sizes that follow, 1.25 and 0.8 are reciprocals: 1.25 x 0.8 = 1. Changing one without
    // the other would lose that pairing.
    image->addSeparator();
    // Original Size passes 0: the picture's own pixel size.
    for (const auto& [name, title, factor] : {std::tuple{"makeLarger", "Make Larger", 1.25},
                                              {"makeSmaller", "Make Smaller", 0.8},
                                              {"originalSize", "Original Size", 0.0}})
        addEntry(image, QLatin1String(name), QLatin1String(title), {},
                 [factor = factor] { C::resizeImageAtCursor(factor); });

    addEntry(menu, QStringLiteral("link"), QStringLiteral("Link"), QStringLiteral("link"),
             [&actions] { actions.showLinkPopover(); });
    addEntry(menu, QStringLiteral("pageBreak"), QStringLiteral("Page Break"),
             QStringLiteral("arrow.down.doc"), [] { C::insertPageBreak(); });
    addEntry(menu, QStringLiteral("sectionBreak"), QStringLiteral("Section Break"),
             QStringLiteral("rectangle.split.1x2"), [] { C::insertSectionBreak(); });
    addEntry(menu, QStringLiteral("horizontalRule"), QStringLiteral("Horizontal Rule"),
             QStringLiteral("minus"), [] { C::insertHorizontalRule(); });
    addEntry(menu, QStringLiteral("footnote"), QStringLiteral("Footnote"), QStringLiteral("text.append"),
             [] { C::insertFootnote(); });

    menu->addSeparator();
    addSectionTitle(menu, QStringLiteral("Document"));
    addEntry(menu, QStringLiteral("pageSetup"), QStringLiteral("Page Setup / Margins"), QStringLiteral("doc"),
             [this] {
                 // The state is set before the signal goes out, so a receiver finds the inspector
                 // and its section already marked as shown. The headers and word count entries
                 // keep to the same order.
                 m_state.setShowInspector(true);
                 m_state.setShowPageSetupSection(true);
                 emit inspectorSectionOpened(Inspector::Section::pageSetup);
             });
    addEntry(menu, QStringLiteral("headersFooters"), QStringLiteral("Headers & Footers"),
             QStringLiteral("text.alignleft"), [this] {
                 m_state.setShowInspector(true);
                 m_state.setShowHeaderFooterSection(true);
                 emit inspectorSectionOpened(Inspector::Section::headerFooter);
             });
    addEntry(menu, QStringLiteral("tableOfContents"), QStringLiteral("Table of Contents"),
             QStringLiteral("list.bullet.rectangle"), [] { C::insertTableOfContents(); });
    addEntry(menu, QStringLiteral("updateTableOfContents"), QStringLiteral("Update Table of Contents"),
             QStringLiteral("arrow.clockwise"), [] { C::updateTableOfContents(); });
    QMenu* columns = addSubmenu(menu, QStringLiteral("textColumnsMenu"), QStringLiteral("Text Columns"),
                                QStringLiteral("rectangle.split.3x1"));
    for (const auto& [count, title] : {std::pair{1, "1 Column (Normal)"}, {2, "2 Columns"}, {3, "3 Columns"}})
        addEntry(columns, QStringLiteral("columns %1").arg(count), QLatin1String(title), {},
                 [count = count] { C::applyTextColumns(count); });

    menu->addSeparator();
    addSectionTitle(menu, QStringLiteral("View"));
    // The outline is rebuilt by the window whenever it is shown.
    m_outlineEntry = addEntry(menu, QStringLiteral("outline"), QStringLiteral("Show Outline"),
                              QStringLiteral("list.bullet.indent"),
                              [this] { m_state.setShowOutlineSidebar(!m_state.showOutlineSidebar()); });

    menu->addSeparator();
    addSectionTitle(menu, QStringLiteral("Review"));
    addEntry(menu, QStringLiteral("addComment"), QStringLiteral("Add Comment"), QStringLiteral("bubble.left"),
             [&actions] { actions.addComment(); });
    addEntry(menu, QStringLiteral("removeComment"), QStringLiteral("Remove Comment"),
             QStringLiteral("bubble.left.and.exclamationmark.bubble.right"), [] { C::removeComment(); });
    menu->addSeparator();
    // Kept in a member, like the outline entry, so that refreshSidebarTitles() can reword it. The
    // title given here lasts only until the constructor makes that call.
    m_commentsSidebarEntry =
        addEntry(menu, QStringLiteral("commentsSidebar"), QStringLiteral("Show Comments Sidebar"),
                 QStringLiteral("sidebar.right"), [&actions] { actions.toggleCommentsSidebar(); });
    menu->addSeparator();
    addEntry(menu, QStringLiteral("wordCount"), QStringLiteral("Word Count"), QStringLiteral("number"),
             [this] {
                 m_state.setShowInspector(true);
                 m_state.setShowDocStatsSection(true);
                 emit inspectorSectionOpened(Inspector::Section::docStats);
             });
}

void FormatBar::bindSelection()
{
    const TextSelectionState* s = &m_selection;
    // Each control re-reads only its own fields when they are published.
    const auto follow = [this, s](auto signal, std::function<void()> refresh) {
        // The same function serves the signal and the stored list, so later changes and the first
        // refresh cannot differ. It is connected before it is moved into the list; after the move
        // it would be empty.
        connect(s, signal, this, refresh);
        m_selectionRefreshers.push_back(std::move(refresh));
    };
    follow(&TextSelectionState::isBoldChanged, [this] { m_bold->setActive(m_selection.isBold()); });
    follow(&TextSelectionState::isItalicChanged, [this] { m_italic->setActive(m_selection.isItalic()); });
    // One button stands for two properties, so either signal recomputes the tint from both.
    // Turning underline off leaves it tinted while strikethrough is on. The function is stored
    // twice and runs twice in a full refresh, with the same result.
    const auto underline = [this] {
        m_underlineMenu->setTinted(m_selection.isUnderline() || m_selection.isStrikethrough());
    };
    follow(&TextSelectionState::isUnderlineChanged, underline);
    follow(&TextSelectionState::isStrikethroughChanged, underline);
    follow(&TextSelectionState::paragraphStyleNameChanged,
           [this] { m_style->setSelectedStyle(m_selection.paragraphStyleName()); });
    // Family and face are refreshed together, since the variant picker needs both: a new family
    // with an unchanged face still has to reach it.
    const auto font = [this] {
        m_font->setSelectedFont(m_selection.fontName());
        m_variant->setFontFamilyAndVariant(m_selection.fontName(), m_selection.fontVariant());
    };
    follow(&TextSelectionState::fontNameChanged, font);
    follow(&TextSelectionState::fontVariantChanged, font);
    follow(&TextSelectionState::fontSizeChanged, [this] { m_size->setFontSize(m_selection.fontSize()); });
    follow(&TextSelectionState::highlightColorChanged,
           [this] { m_highlight->setColor(m_selection.highlightColor()); });
    follow(&TextSelectionState::alignmentChanged,
           [this] { m_alignmentMenu->setSymbol(alignmentSymbol(m_selection.alignment())); });
    follow(&TextSelectionState::listStyleChanged, [this] {
        using Kind = ListStyle::Kind;
        // Numbered, lettered and roman lists show the number symbol, and other kinds show the
        // bullet. No list also shows the bullet, so only the tint tells it from a bulleted list.
        const Kind kind = m_selection.listStyle().kind;
        const bool numbered = kind == Kind::numbered || kind == Kind::lettered || kind == Kind::roman;
        m_listMenu->setSymbol(numbered ? QStringLiteral("list.number") : QStringLiteral("list.bullet"));
        m_listMenu->setTinted(kind != Kind::none);
    });
}

// Signals report changes only, so values that the selection held before the bar was built have to
// be read once by this call.
void FormatBar::refreshFromSelection()
{
    for (const std::function<void()>& refresh : m_selectionRefreshers)
        refresh();
}

void FormatBar::bindState()
{
    connect(&m_state, &EditorState::showFindBarChanged, this,
            [this] { m_find->setActive(m_state.showFindBar()); });
    connect(&m_state, &EditorState::showInspectorChanged, this,
            [this] { m_inspector->setActive(m_state.showInspector()); });
    // An invalid colour is not passed on, and the button keeps the last one it showed.
    connect(&m_state, &EditorState::stickyTextColorChanged, this, [this] {
        if (m_state.stickyTextColor().isValid())
            m_color->setColor(m_state.stickyTextColor());
    });
    connect(&m_state, &EditorState::showOutlineSidebarChanged, this, &FormatBar::refreshSidebarTitles);
    connect(&m_state, &EditorState::showCommentsSidebarChanged, this, &FormatBar::refreshSidebarTitles);
    // Read directly once, because the connections above report only later changes.
    m_find->setActive(m_state.showFindBar());
    m_inspector->setActive(m_state.showInspector());
}

// The titles name what the next click does, so they are the opposite of the current state. Both
// are rewritten when either sidebar changes, which is harmless as each is read from the state.
void FormatBar::refreshSidebarTitles()
{
    m_outlineEntry->setText(m_state.showOutlineSidebar() ? QStringLiteral("Hide Outline")
                                                         : QStringLiteral("Show Outline"));
    m_commentsSidebarEntry->setText(m_state.showCommentsSidebar() ? QStringLiteral("Hide Comments Sidebar")
                                                                  : QStringLiteral("Show Comments Sidebar"));
}

void FormatBar::openLinkPopover()
{
    // The anchor is asked for at each opening, since a resize may have moved the insert button
    // into the overflow menu in the meantime.
    m_linkPopover->open(insertAnchor());
}

void FormatBar::openCommentPopover()
{
    m_commentPopover->open(insertAnchor());
}

// The insert button is the last of the row's items, so comparing the split with the count is
// enough: with 18 items, a split at 17 already hides it and the overflow button is used.
QWidget* FormatBar::insertAnchor() const
{
    // The forms hang from the insert menu's button, or from the button whose
    // menu holds it when the row has no room for it.
    return m_firstHidden < m_rowItems.size() ? static_cast<QWidget*>(m_more) : m_insertMenu;
}

// Looks through the menus in the order given, submenus included, and returns the first action with
// that name, or null if there is none. The menus belong to their buttons, so the result is the
// same whether a button is in the row or in the overflow panel.
QAction* FormatBar::entry(const QString& name) const
{
    for (const FormatBarMenuButton* button : {m_underlineMenu, m_alignmentMenu, m_listMenu, m_insertMenu}) {
        if (auto* action = button->menu()->findChild<QAction*>(name))
            return action;
    }
    return nullptr;
}

} // namespace tarno
