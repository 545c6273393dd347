#pragma once

// The find bar's state for one window: what to find and what to put in its
// place, the three options, the hits of the last search and the current
// one. It searches the body text of the window's page view and acts on that
// text only, never on a header or footer zone.
//
// Editing the document does not search again, so the counter keeps the last
// search's figures; but the hits of a text that has changed since are never
// used: stepping and replacing search again first. An undo or redo step does
// search again, quietly: it may bring back the text the hits were replaced
// in, and the counter then says so, counting from where the step left the
// selection.

#include "Editor/TextSelectionState.h"
#include "Window/MatchSearch.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QTextDocument;

namespace tarno {

class PagedDocumentView;
class PageTextItem;

class FindState : public QObject
{
    Q_OBJECT
public:
    // Gives the page view whose body is searched, or null when there is none.
    using ViewSource = std::function<PagedDocumentView*()>;

    explicit FindState(ViewSource view, QObject* parent = nullptr);

    const QString& findText() const { return m_findText; }
    // A change searches again.
    void setFindText(const QString& text);
    const QString& replaceText() const { return m_replaceText; }
    void setReplaceText(const QString& text);

    FindOptions options() const { return m_options; }
    // A change searches again.
    void setOptions(FindOptions options);

    // The hits of the last search, in text order, as offsets into the body's
    // canonical text at that time.
    const std::vector<TextRange>& matches() const { return m_matches; }
    // The current hit; within the hits whenever there are any.
    int matchIndex() const { return m_index; }

    // Searches the body and flashes the current hit without selecting it.
    // An empty find text or a pattern that cannot run gives no hits and
    // keeps the index; a search without hits sets it to 0.
    void performFind();
    // Step to the next or previous hit, wrapping, and select it; the
    // keyboard focus stays where it is.
    void findNext();
    void findPrevious();
    // Selects the current hit, when there is one, without stepping.
    void selectCurrent();
    // Replace the current hit, then search again.
    void replaceOne();
    // replaceOne(), then the next hit.
    void replaceAndFind();
    // Replaces every hit as one undo step, then searches again.
    void replaceAllMatches();
    // Closing the bar: the find text and the hits go; the replace text, the
    // options and the index stay.
    void clear();

signals:
    void findTextChanged();
    void replaceTextChanged();
    void optionsChanged();
    // The hits or the current index changed.
    void matchesChanged();

private:
    // performFind() without showing the current hit.
    void search();
    // After an undo or redo: the current hit becomes the one the step left
    // selected, else the first from the caret on, so that the counter names
    // what typing or Replace acts on.
    void followSelection();
    // Searches again when the body is not the text the hits were found in.
    void refreshIfStale();
    void step(int delta);
    // Replaces the current hit; false when there was nothing to replace.
    bool replaceCurrent();
    void watch(PagedDocumentView* view);

    ViewSource m_view;
    QString m_findText;
    QString m_replaceText;
    FindOptions m_options;
    std::vector<TextRange> m_matches;
    int m_index = 0;

    // The text the hits describe, and where and when it was read.
    QString m_searchedText;
    QPointer<QTextDocument> m_searchedDocument;
    QPointer<QTextDocument> m_watched;
    QPointer<PageTextItem> m_watchedItem;
    quint64 m_revision = 0;
    quint64 m_searchedRevision = 0;
    // m_searchedText lower-cased for plain searches, made on first need.
    QString m_foldedText;
    // Whether m_searchedText was read at m_searchedRevision.
    bool m_textRead = false;
};

} // namespace tarno
