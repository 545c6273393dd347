#pragma once

#include "Editor/PagedDocumentView.h"
#include <QObject>

#include <QTextDocument>

#include <QPointer>

namespace tarno {

class EditorState;
class Preferences;
class TextSelectionState;
struct RichTextEditor;
struct TarnoDocument;

// Connects one window to its page view: builds the editor's description
// from the document and the window's state, makes the view once, and
// brings it in line when a field it reads changes, at most once per
// event-loop turn however many fields changed. Body edits mark the
// document's plain text stale and say so; zone edits store the zone's text
// in that zone's own document field.
class DocumentHost : public QObject
{
    Q_OBJECT
public:
    DocumentHost(TarnoDocument& document, EditorState& state, TextSelectionState& selection,
                 const Preferences& preferences, QObject* parent = nullptr);

    // The editor as the document and the state describe it now.
    RichTextEditor editor() const;

    // Makes the page view (once; later calls return the same view while it
    // lives).
    PagedDocumentView* makeView();
    PagedDocumentView* view() const { return m_view; }

    // Applies the current description to the view now.
    void updateView();
    // Applies it on the next event-loop turn; calls made before then merge.
    void scheduleUpdate();
    bool isUpdatePending() const { return m_updatePending; }
    // How many times the view was brought in line (for tests).
    int updateCount() const { return m_updates; }

signals:
    // After every body edit; the document's text() then reads the edited
    // text.
    void textChanged();
    // After every edit in a header or footer zone, once the document holds
    // the zone's new text (the change count is raised right after).
    void zoneChanged();

private:
    void watchState();

    TarnoDocument& m_document;
    EditorState& m_state;
    TextSelectionState& m_selection;
    const Preferences& m_preferences;
    QPointer<PagedDocumentView> m_view;
    bool m_updatePending = false;
    int m_updates = 0;
};

} // namespace tarno
