#pragma once

#include "Editor/PasteMode.h"

#include "Editor/CaretAtBreaks.h"
#include "Editor/PageContextMenu.h"
#include "Editor/TypingSubstitutions.h"

#include <QElapsedTimer>
#include <QGraphicsTextItem>

#include <functional>
#include <memory>

namespace tarno {

class CaretHistory;
class PagedLayout;
class PictureSelection;

// The one editor of all pages: Qt's own editing control (keys, selection,
// input methods, undo, clipboard) over the paged layout. Its coordinates are
// the layout's points.
class PageTextItem : public QGraphicsTextItem
{
    Q_OBJECT
public:
    // The document must already carry its PagedLayout.
    PageTextItem(QTextDocument* document, PagedLayout* layout, QGraphicsItem* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Moves the caret one page stride up or down, as PageUp and PageDown do.
    void movePage(int direction, bool keepAnchor);

    // Whether the editing control may scroll the view to show the caret.
    // An editor host that scrolls the caret into view itself after each edit
    // turns this off and on around its own scrolling.
    bool autoScrollAllowed() const { return m_autoScroll; }
    void setAutoScrollAllowed(bool allowed) { m_autoScroll = allowed; }
    // For the rest of this main-loop turn the editing control's requests to
    // show the caret are dropped: the host has scrolled for this edit
    // already, and two scrolls of one edit would fight.
    void skipAutoScrollThisTurn();
    // Off while the item changes the text away from the caret (a picture
    // resized by its handle): the view then stays where the user works
    // instead of gliding to the caret, as it does after other edits.
    bool followsCaretOnEdit() const { return m_followsCaret; }
    void setFollowsCaretOnEdit(bool follows) { m_followsCaret = follows; }

    // Ctrl+click on a link hands its target here (after the click has been
    // handled); unset, the standard LinkOpener decides. A plain click only
    // places the caret.
    using LinkHandler = std::function<void(const QUrl&)>;
    void setLinkHandler(LinkHandler handler) { m_linkHandler = std::move(handler); }

    // A click on a footnote number hands the number's character position
    // here instead of moving the caret; unset, the click places the caret.
    using FootnoteOpener = std::function<void(int position)>;
    void setFootnoteOpener(FootnoteOpener opener) { m_footnoteOpener = std::move(opener); }

    // The character whose glyph is drawn under a point, or -1.
    int characterAt(const QPointF& point) const;
    // Word-processor keys (lists, tables, breaks, undoing a typed
    // conversion), tried before Qt's own handling; true takes the key.
    using KeyRules = std::function<bool(PageTextItem*, QKeyEvent*)>;
    void setKeyRules(KeyRules rules) { m_keyRules = std::move(rules); }
    // Typed shortcuts, run after Qt's key or input-method handling has
    // inserted `typed`, when that changed the text. No rule may edit inside
    // the text's change notification, so the coordinator only notes the
    // change there (noteEdit) and the rules run here, afterwards.
    using InputRules = std::function<void(PageTextItem*, const QString& typed)>;
    void setInputRules(InputRules rules) { m_inputRules = std::move(rules); }
    // While a file is still coming in: appends the rest of it. Run before
    // any key, input, paste, drop or undo step that edits the text or needs
    // all of it; caret moves within the text and Copy go without it.
    void setLoadFinisher(std::function<void()> finish) { m_loadFinisher = std::move(finish); }
    // Quotes, dashes and corrections made while typing, after the input
    // rules.
    const TypingSubstitutions& typingSubstitutions() const { return m_substitutions; }
    void setTypingSubstitutions(const TypingSubstitutions& substitutions) { m_substitutions = substitutions; }
    void noteEdit() { m_edited = true; }
    // Qt's own handling of a key, followed by the input rules.
    void defaultKeyPress(QKeyEvent* event);
    // A key as if typed: the word-processor keys, clipboard handling and
    // Qt's own, in that order. Menu items that do what a key does use it.
    void pressKey(QKeyEvent* event) { keyPressEvent(event); }
    // Undo (or redo) one step, leaving the caret and the view at the text
    // the step changed.
    void stepHistory(bool forward);

    PagedLayout* pagedLayout() const { return m_layout; }
    // The picture picked with the mouse, with its frame and handle.
    PictureSelection& pictures() const { return *m_pictures; }

    // The picture and table items of the context menu; the window installs
    // them, as the editor knows no commands.
    void setMenuCommands(PageMenuCommands commands) { m_menuCommands = std::move(commands); }
    // The menu a right-click at a point (item coordinates) opens, made anew
    // each time; it may move the caret.
    std::unique_ptr<QMenu> contextMenu(const QPointF& point);

    // Pastes the clipboard in place of the selection as one undo step.
    // Qt's own paste is never used: it would read the pictures pasted HTML
    // names from files or the network.
    void pasteFromClipboard(PasteMode mode);
    // Copy and Cut put the editor's own form of the selection on the
    // clipboard, so pictures, rules, formulas and markers survive a paste
    // into another document.
    void copySelection();
    void cutSelection();

signals:
    // An undo or redo step was taken; the text may read as it did before.
    void historyStepped();

protected:
    bool sceneEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private slots:
    void showRequested(const QRectF& rect);
    void caretChanged();

private:
    void finishLoading();
    // At a caret, drops from the typing format what belongs to the marker,
    // link or comment before it; over a selection, takes the format from
    // before the selection.
    void takeOwnTypingFormat();
    // The input rules and the substitutions for what a key or an input
    // method has just typed.
    void afterTyping(const QString& typed);
    // Return in an empty paragraph, which Qt would not let make a new one;
    // false when Qt's own Return serves.
    bool insertParagraphAtEmptyLine(QKeyEvent* event);
    // Moves the caret off the place after the breaks that end a paragraph,
    // after a caret move of `kind`.
    void keepCaretBesideBreaks(CaretMove kind);
    // Moves a caret that stands in a list item's marker (or before it) to
    // the start of the item's text, where what is typed goes: the number
    // is the list's, not text one types into.
    void keepCaretAfterListMarker();
    // A triple click's paragraph, cut at the breaks around the clicked
    // position.
    void keepTripleClickBesideBreaks();
    // What to show for a caret rectangle: with the top of its page when it
    // stands on the page's first line.
    QRectF withPageTop(const QRectF& rect) const;

    PagedLayout* m_layout;
    bool openLinkAt(const QPointF& point);

    bool m_autoScroll = true;
    bool m_skipAutoScroll = false;
    bool m_followsCaret = true;
    LinkHandler m_linkHandler;
    FootnoteOpener m_footnoteOpener;
    KeyRules m_keyRules;
    InputRules m_inputRules;
    std::function<void()> m_loadFinisher;
    TypingSubstitutions m_substitutions;
    bool m_edited = false;
    QElapsedTimer m_doubleClickTime;
    QPointF m_doubleClickPoint;
    int m_tripleClickAt = -1;               // while the button of a triple click is down
    PictureSelection* m_pictures = nullptr; // a child object
    CaretHistory* m_caretHistory = nullptr; // a child object
    PageMenuCommands m_menuCommands;
};

} // namespace tarno
