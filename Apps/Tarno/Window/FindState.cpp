/*
 * Searches the canonical text of the page view's body and steps through, selects or replaces the
 * hits. New find text or options run performFind(), and with it search(), which fills the list;
 * actions on a hit go through refreshIfStale() first, because hits are bare offsets that fit one
 * state of the text. Staleness shows in a revision number that watch() raises with each document
 * change and search() records. The view is asked for anew each time and may be null.
 */
#include "Window/FindState.h"

#include "Commands/CommandText.h"
#include "Commands/FindCommands.h"
#include "Document/Text/CanonicalText.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/RichTextEditor.h"
#include "Editor/RichTextEditorCoordinator.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tarno {

FindState::FindState(ViewSource view, QObject* parent) : QObject(parent), m_view(std::move(view)) {}

void FindState::setFindText(const QString& text)
{
    if (text == m_findText)
        return;
    m_findText = text;
    emit findTextChanged();
    performFind();
}

void FindState::setReplaceText(const QString& text)
{
    if (text == m_replaceText)
        return;
    m_replaceText = text;
    emit replaceTextChanged();
}

void FindState::setOptions(FindOptions options)
{
    if (options == m_options)
        return;
    m_options = options;
    emit optionsChanged();
    performFind();
}

// Moves the connections to the view's present text item and document. The two are compared
// separately, since either may be replaced without the other.
void FindState::watch(PagedDocumentView* view)
{
    QTextDocument* document = view ? view->document() : nullptr;
    PageTextItem* item = view ? view->textItem() : nullptr;
    if (item != m_watchedItem) {
        if (m_watchedItem)
            disconnect(m_watchedItem, nullptr, this, nullptr);
        m_watchedItem = item;
        if (item)
            connect(item, &PageTextItem::historyStepped, this, [this] {
                if (m_findText.isEmpty())
                    return;
                // search() rather than performFind(), so the hit does not flash on undo. It has to
                // come first: followSelection() looks through the hits it finds.
                search();
                followSelection();
            });
    }
    if (document == m_watched)
        return;
    if (m_watched)
        disconnect(m_watched, nullptr, this, nullptr);
    m_watched = document;
    // Another document counts as a change, so hits found in the former one are stale.
    ++m_revision;
    if (document)
        connect(document, &QTextDocument::contentsChange, this, [this] { ++m_revision; });
}

void FindState::performFind()
{
    search();
    if (!m_matches.empty())
        RichTextCommands::highlightFindMatch(m_view ? m_view() : nullptr, m_matches[size_t(m_index)]);
}

// Completing the text comes before reading it and before the revision is recorded; otherwise the
// part that came in late would be missing or would make the new hits stale at once.
void FindState::search()
{
    PagedDocumentView* view = m_view ? m_view() : nullptr;
    QTextDocument* document = view ? view->document() : nullptr;
    // A search covers the whole of a file still coming in.
    if (view && !m_findText.isEmpty())
        view->completeText();
    watch(view);
    std::optional<std::vector<TextRange>> hits;
    if (document && !m_findText.isEmpty()) {
        // Each key in the find field searches again: the body's text is read
        // afresh only when it has changed since.
        if (document != m_searchedDocument || m_revision != m_searchedRevision || !m_textRead) {
            m_searchedText = CanonicalText(*document).text();
            // clear() leaves a null string, which the test below takes as "not folded yet". Typing
            // "c", "ca", "cat" over an unchanged body thus reads and folds it once and searches it
            // three times.
            m_foldedText.clear();
        }
        m_textRead = true;
        if (!m_options.caseSensitive && !m_options.useRegex && m_foldedText.isNull())
            m_foldedText = foldedForSearch(m_searchedText);
        hits = matchSearch(m_searchedText, m_foldedText, m_findText, m_options);
    } else {
        // The revision is recorded below although nothing was read here. Without this flag the
        // next search would take an older m_searchedText for the current one.
        m_textRead = false;
    }
    m_searchedDocument = document;
    m_searchedRevision = m_revision;
    if (!hits) {
        m_matches.clear();
    } else {
        m_matches = std::move(*hits);
        // Keeps the user's place as far as the new list allows: index 5 with only 3 hits becomes
        // 2.
        m_index = m_matches.empty() ? 0 : std::min(m_index, int(m_matches.size()) - 1);
    }
    emit matchesChanged();
}

void FindState::followSelection()
{
    PagedDocumentView* view = m_view ? m_view() : nullptr;
    if (m_matches.empty() || !view || !view->document() || !view->textItem())
        return;
    // The hit the step left selected; else the first from the caret on.
    const QTextCursor selection = view->textItem()->textCursor();
    const CanonicalText canonical(*view->document());
    // Cursor positions are turned into canonical offsets, the units the hits use. A selection must
    // equal a hit in start and length. With hits at 4, 20 and 33, a bare caret at 10 gives index
    // 1; a caret at 40 finds none and gives 0.
    const TextRange selected{canonical.offsetAt(selection.selectionStart()),
                             canonical.offsetAt(selection.selectionEnd()) -
                                 canonical.offsetAt(selection.selectionStart())};
    const auto hit = std::find_if(m_matches.begin(), m_matches.end(), [&](const TextRange& match) {
        return selection.hasSelection() ? match == selected : match.location >= selected.location;
    });
    const int index = hit == m_matches.end() ? 0 : int(hit - m_matches.begin());
    if (index != m_index) {
        m_index = index;
        emit matchesChanged();
    }
}

void FindState::refreshIfStale()
{
    PagedDocumentView* view = m_view ? m_view() : nullptr;
    QTextDocument* document = view ? view->document() : nullptr;
    if (view && !m_findText.isEmpty())
        view->completeText();
    watch(view);
    if (document == m_searchedDocument && m_revision == m_searchedRevision)
        return;
    // Format-only changes move the revision too: search again only when the
    // text itself is not the one searched.
    if (document && document == m_searchedDocument && CanonicalText(*document).text() == m_searchedText) {
        // Adopting the revision spares the next call this comparison of the whole text.
        m_searchedRevision = m_revision;
        return;
    }
    performFind();
}

void FindState::step(int delta)
{
    refreshIfStale();
    if (m_matches.empty())
        return;
    const int count = int(m_matches.size());
    // The remainder of a negative number is negative in C++, hence the added count. With 5 hits,
    // stepping back from 0 gives -1, then 4; stepping on from 4 gives 0.
    m_index = ((m_index + delta) % count + count) % count;
    emit matchesChanged();
    RichTextCommands::selectRange(m_view ? m_view() : nullptr, m_matches[size_t(m_index)]);
}

void FindState::selectCurrent()
{
    refreshIfStale();
    // Covers an empty list too, since the index can outlast the hits it pointed into.
    if (m_index < int(m_matches.size()))
        RichTextCommands::selectRange(m_view ? m_view() : nullptr, m_matches[size_t(m_index)]);
}

void FindState::findNext()
{
    step(1);
}

void FindState::findPrevious()
{
    step(-1);
}

// Gives replaceRange() the text the hit had when it was found, along with its range. The search
// afterwards is needed because a replacement of another length shifts later hits: 5 characters for
// 3 move them by 2.
bool FindState::replaceCurrent()
{
    refreshIfStale();
    if (m_matches.empty() || m_index >= int(m_matches.size()))
        return false;
    const TextRange hit = m_matches[size_t(m_index)];
    RichTextCommands::replaceRange(m_view ? m_view() : nullptr, hit,
                                   m_searchedText.mid(hit.location, hit.length), m_replaceText);
    performFind();
    return true;
}

void FindState::replaceOne()
{
    if (replaceCurrent())
        RichTextCommands::focusBody(m_view ? m_view() : nullptr);
}

void FindState::replaceAndFind()
{
    if (replaceCurrent() && !m_matches.empty())
        findNext();
}

void FindState::replaceAllMatches()
{
    refreshIfStale();
    PagedDocumentView* view = m_view ? m_view() : nullptr;
    QTextDocument* document = view ? view->document() : nullptr;
    if (m_matches.empty() || !document)
        return;
    // Taken once, before the first edit, and used to map every hit. That holds only because the
    // edits run from the end towards the start.
    const CanonicalText canonical(*document);
    QTextCursor edit(document);
    // From the last hit to the first, so the earlier hits keep their
    // positions; one block is one undo step and one sync.
    edit.beginEditBlock();
    for (auto hit = m_matches.rbegin(); hit != m_matches.rend(); ++hit) {
        // A hit that reaches past the end, or whose text is not what was searched, is left alone.
        if (hit->location + hit->length > canonical.text().size() ||
            QStringView(canonical.text()).mid(hit->location, hit->length) !=
                QStringView(m_searchedText).mid(hit->location, hit->length))
            continue;
        const int from = canonical.positionAt(hit->location);
        const int to = canonical.positionAt(hit->location + hit->length);
        edit.setPosition(from);
        edit.setPosition(to, QTextCursor::KeepAnchor);
        // Read before insertText() removes the hit. An empty hit has no character to take a format
        // from, so the cursor's own is used.
        const QTextCharFormat format =
            hit->length > 0 ? characterFormatAt(document, from) : edit.charFormat();
        edit.insertText(m_replaceText, format);
    }
    edit.endEditBlock();
    if (RichTextEditorCoordinator* coordinator = RichTextEditor::coordinator(view))
        coordinator->updateSelectionState(view->textItem());
    RichTextCommands::focusBody(view);
    // Lists what remains, including hits the replacement itself contains: "cats" for "cat" leaves
    // as many as before.
    performFind();
}

// Empties the text directly, not through setFindText(), so closing runs no search. matchesChanged
// goes out even if there were no hits.
void FindState::clear()
{
    if (!m_findText.isEmpty()) {
        m_findText.clear();
        emit findTextChanged();
    }
    m_matches.clear();
    emit matchesChanged();
}

} // namespace tarno
