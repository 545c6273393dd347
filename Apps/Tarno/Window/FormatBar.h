#pragma once

#include "Window/Inspector.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace tarno {

class CommentPopover;
class EditorState;
class FontSizePicker;
class FontVariantPicker;
class FormatBarButton;
class FormatBarMenuButton;
class HighlightColorPicker;
class LinkPopover;
class ParagraphStylePicker;
class SystemFontPicker;
class TarnoEditorActions;
class TextSelectionState;
class ToolbarColorButton;

// The row of formatting controls at the top of a document window. It keeps
// no formatting of its own: each control shows the window's selection state
// (or, for the text-colour button, the window's sticky colour) and hands a
// pick to a formatting command, which finds its own text. From the leading
// edge: the history buttons, the style and font pickers, bold, italic and
// the underline menu, text colour and highlight, then the alignment, list
// and insert menus; the Find and Inspector buttons stay at the trailing edge.
// When the window is too narrow for the row, the controls that do not fit
// move, in order, into the menu of a "More Controls" button beside the
// trailing buttons, so none is ever cut off or out of reach.
//
// No control takes the keyboard focus, so after a pick typing goes on in the
// text that had it (a header zone included). The link and comment forms
// hang from the insert menu's button, also when the application's menus
// open them. Menu entries are found by object name.
class FormatBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int leadingMargin = 8;
    static constexpr int rowSpacing = 6;
    static constexpr int rowPadding = 8;

    // The bar acts through the window's editor actions, never through the
    // view that holds it.
    FormatBar(TarnoEditorActions& actions, EditorState& state, const TextSelectionState& selection,
              QWidget* parent = nullptr);

    // The two openers the window's actions call.
    void openLinkPopover();
    void openCommentPopover();

    FormatBarButton& undoButton() const { return *m_undo; }
    FormatBarButton& redoButton() const { return *m_redo; }
    ParagraphStylePicker& stylePicker() const { return *m_style; }
    SystemFontPicker& fontPicker() const { return *m_font; }
    FontVariantPicker& variantPicker() const { return *m_variant; }
    FontSizePicker& sizePicker() const { return *m_size; }
    FormatBarButton& boldButton() const { return *m_bold; }
    FormatBarButton& italicButton() const { return *m_italic; }
    FormatBarMenuButton& underlineMenu() const { return *m_underlineMenu; }
    ToolbarColorButton& colorButton() const { return *m_color; }
    HighlightColorPicker& highlightPicker() const { return *m_highlight; }
    FormatBarMenuButton& alignmentMenu() const { return *m_alignmentMenu; }
    FormatBarMenuButton& listMenu() const { return *m_listMenu; }
    FormatBarMenuButton& insertMenu() const { return *m_insertMenu; }
    FormatBarButton& findButton() const { return *m_find; }
    FormatBarButton& inspectorButton() const { return *m_inspector; }
    QWidget& controlRow() const { return *m_row; }
    // Shown only while some controls do not fit the row; its menu holds them.
    FormatBarMenuButton& overflowButton() const { return *m_more; }
    QMenu& overflowMenu() const { return *m_overflowMenu; }
    LinkPopover& linkPopover() const { return *m_linkPopover; }
    CommentPopover& commentPopover() const { return *m_commentPopover; }

    // A menu entry of any of the bar's menus by object name, or null.
    QAction* entry(const QString& name) const;

signals:
    // A menu entry opened this section of the inspector for the user to see.
    void inspectorSectionOpened(Inspector::Section section);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildControls();
    void buildOverflow();
    // Puts as many controls as fit in the row, the rest in the overflow menu.
    void placeControls();
    QWidget* insertAnchor() const;
    QWidget* buildTrailingGroup();
    void buildUnderlineMenu();
    void buildAlignmentMenu();
    void buildListMenu();
    void buildInsertMenu();
    void bindSelection();
    void bindState();
    void refreshFromSelection();
    void refreshSidebarTitles();

    TarnoEditorActions& m_actions;
    EditorState& m_state;
    const TextSelectionState& m_selection;

    FormatBarButton* m_undo = nullptr;
    FormatBarButton* m_redo = nullptr;
    ParagraphStylePicker* m_style = nullptr;
    SystemFontPicker* m_font = nullptr;
    FontVariantPicker* m_variant = nullptr;
    FontSizePicker* m_size = nullptr;
    FormatBarButton* m_bold = nullptr;
    FormatBarButton* m_italic = nullptr;
    FormatBarMenuButton* m_underlineMenu = nullptr;
    ToolbarColorButton* m_color = nullptr;
    HighlightColorPicker* m_highlight = nullptr;
    FormatBarMenuButton* m_alignmentMenu = nullptr;
    FormatBarMenuButton* m_listMenu = nullptr;
    FormatBarMenuButton* m_insertMenu = nullptr;
    FormatBarButton* m_find = nullptr;
    FormatBarButton* m_inspector = nullptr;
    QWidget* m_row = nullptr;
    FormatBarMenuButton* m_more = nullptr;
    QMenu* m_overflowMenu = nullptr;
    QWidget* m_overflowPanel = nullptr;
    // The row's controls and dividers in order; those from m_firstHidden on
    // are in the overflow menu.
    std::vector<QWidget*> m_rowItems;
    std::size_t m_firstHidden = 0;
    LinkPopover* m_linkPopover = nullptr;
    CommentPopover* m_commentPopover = nullptr;
    QAction* m_outlineEntry = nullptr;
    QAction* m_commentsSidebarEntry = nullptr;
    std::vector<std::function<void()>> m_selectionRefreshers;
};

} // namespace tarno
