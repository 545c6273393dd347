#pragma once

#include "Document/Text/HeaderFooterZone.h"
#include "Editor/RichTextEditor.h"
#include "Editor/TextSelectionState.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGraphicsTextItem;
class QTextDocument;

namespace tarno {

class PageTextItem;
class PagedDocumentView;
class SpellingOverlay;
class TextLoading;
struct LoadedPart;

// The one bridge from the editor's text views (the page text item and any
// header or footer zone editor) to the document. Every change of the body
// text, whatever made it (typing, paste, a command, undo), reaches
// textDidChange and runs the body steps in this order: the keystroke
// callback, repagination, the sync, the text-change callback, the input
// rules, caret scrolling and focus dimming. A zone edit runs only the
// keystroke and header/footer callbacks and raises the change count.
//
// Made by RichTextEditor::makeView; a child of the view it serves.
class RichTextEditorCoordinator : public QObject
{
    Q_OBJECT
public:
    // The record of the last typed input-rule conversion, which Backspace may
    // revert shortly after.
    struct LastMarkdownConversion
    {
        QString originalText;
        TextRange originalRange;
        TextRange convertedRange;
        // What the conversion left in convertedRange; a revert acts only
        // while the text still holds it.
        QString convertedText;
        QString styleName;
        QDateTime timestamp;
    };

    // Spelling and substitution settings of the page text view.
    struct TextChecking
    {
        bool continuousSpellChecking = true;
        // Kept so the setting survives; no grammar checker exists here.
        bool grammarChecking = false;
        bool automaticSpellingCorrection = true;
        bool automaticQuoteSubstitution = true;
        bool automaticDashSubstitution = true;
        bool operator==(const TextChecking&) const = default;
    };

    // Steps that other parts of the editor fill in; each is skipped while
    // unset.
    struct Hooks
    {
        std::function<void(QGraphicsTextItem*)> applyInputRules;
        std::function<void(QGraphicsTextItem*)> ensureCursorVisible;
        std::function<void(QGraphicsTextItem*)> updateFocusDimming;
        std::function<void()> clearFocusDimming;
    };

    explicit RichTextEditorCoordinator(const RichTextEditor& parentEditor, QObject* parent = nullptr);
    ~RichTextEditorCoordinator() override;

    // The latest inputs; replaced by every update.
    const RichTextEditor& parentEditor() const { return m_parent; }
    void setParentEditor(const RichTextEditor& editor) { m_parent = editor; }

    PagedDocumentView* documentView() const { return m_documentView; }
    PageTextItem* pageTextItem() const;
    // The body text the view edits; the document shares it after the first
    // edit.
    const std::shared_ptr<QTextDocument>& textStorage() const { return m_storage; }
    // The text view whose selection changed last (page item or zone editor).
    QGraphicsTextItem* lastActiveTextView() const { return m_lastActiveTextView; }
    // The storage's plain text at the last sync or reload; built when read,
    // as the storage never changes without a sync.
    const QString& lastPushedString() const;

    bool isApplyingInputRule() const { return m_isApplyingInputRule; }
    void setApplyingInputRule(bool applying) { m_isApplyingInputRule = applying; }
    std::optional<LastMarkdownConversion> lastConversion;
    // The range focus mode leaves undimmed; location -1 while nothing is dimmed.
    TextRange lastFocusHighlightRange{-1, 0};

    Hooks& hooks() { return m_hooks; }

    // The body and zone edit steps; connected to every text view's document.
    void textDidChange(QGraphicsTextItem* textView);
    // Hands the live storage to the document (the very object, not a copy)
    // and raises the change count by 1. Every command ends with it.
    void syncAttributedText();
    void textViewDidChangeSelection(QGraphicsTextItem* textView);
    // Refreshes the selection state from the text view on the next
    // main-loop turn, with the selection as it is now.
    void updateSelectionState(QGraphicsTextItem* textView);

    // Zone editors of the header and footer bands; their edits take the zone
    // path and name their zone. The editor must outlive nothing: it may be
    // deleted at any time.
    void addZoneEditor(QGraphicsTextItem* editor, HeaderFooterZone zone);
    bool isHeaderFooterTextView(const QGraphicsTextItem* textView) const;

    // The page text view's checking settings; setTextChecking writes only the
    // fields that differ.
    const TextChecking& textChecking() const { return m_textChecking; }
    void setTextChecking(const TextChecking& checking);
    SpellingOverlay* spellingOverlay() const { return m_spelling; }

    // The zones' texts, which their editors edit and their bands show:
    // the document's stored texts as loaded when the view was made, an empty
    // text for a zone the document had none for.
    const std::shared_ptr<QTextDocument>& zoneText(HeaderFooterZone zone) const
    {
        return m_zoneTexts[zoneIndex(zone)];
    }

    // Used by RichTextEditor while making and updating the view.
    void attach(PagedDocumentView* view, std::shared_ptr<QTextDocument> storage);
    void setZoneTexts(std::array<std::shared_ptr<QTextDocument>, 6> texts);
    // Replaces the storage's content with a copy of `text` without running
    // the edit steps or raising the change count.
    void reload(const QTextDocument& text, const QString& plainText);

    // Appends a part of a file still being read to the end of the body. It
    // is not an edit: no change count, no edited mark, no undo step, no
    // input rules, no callbacks (so no autosave); the pages, the page count
    // and the scroll range grow with it. Main thread.
    void appendLoadedText(const LoadedPart& part);
    // Appends the parts of `loading` as they come, one per turn of the
    // event loop. Whatever edits the body or needs all of it (keys other
    // than caret moves, commands, find, printing) finishes the load first;
    // the coordinator going away stops it. Null does nothing.
    void followLoading(std::shared_ptr<TextLoading> loading);
    // Waits for the rest of the text and appends it; nothing when whole.
    void finishLoading();
    bool isLoading() const;
    // The second deferred turn after the view was made: focus and selection.
    void finishFirstLayout();

private slots:
    void controlSelectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the page that holds the page text's caret into the selection
    // state, on the next main-loop turn.
    void refreshCaretPage();
    void watchSelection(QGraphicsTextItem* textView);

    RichTextEditor m_parent;
    QPointer<PagedDocumentView> m_documentView;
    std::shared_ptr<QTextDocument> m_storage;
    QPointer<QGraphicsTextItem> m_lastActiveTextView;
    mutable QString m_lastPushedString;
    mutable bool m_lastPushedStringIsStale = false;
    bool m_isApplyingInputRule = false;
    bool m_isReloading = false;
    std::shared_ptr<TextLoading> m_loading;
    Hooks m_hooks;
    struct Zone
    {
        QPointer<QGraphicsTextItem> editor;
        HeaderFooterZone zone = HeaderFooterZone::header;
    };
    std::vector<Zone> m_zones;
    TextChecking m_textChecking;
    SpellingOverlay* m_spelling = nullptr; // a child item of the page text item
    std::array<std::shared_ptr<QTextDocument>, 6> m_zoneTexts;
};

} // namespace tarno
