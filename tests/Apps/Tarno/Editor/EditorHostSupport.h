/*
 * Puts an editor view on screen for a test and records what it reports back. EditorHost prepares
 * the application and preferences, value() ties an editor description to the host's own fields,
 * and make() turns it into a shown view and runs the event loop. The accessors and setCursor reach
 * through that view, so they need make() to have run. The free functions prepare a plain document
 * and print one with its note markers readable.
 */
#pragma once

// A window's side of the editor host, as the tests play it: the document's
// text and change count behind the bindings, the selection state, recorded
// callbacks (zone edits by zone) and preferences kept in a temporary file.

#include "Document/Preferences.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/NoteMarks.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/RichTextEditor.h"
#include "Editor/RichTextEditorCoordinator.h"
#include "Editor/TextSelectionState.h"
#include "EditorTestSupport.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <map>
#include <memory>
#include <vector>

namespace tarno::test {

// The callbacks capture `this` and the bindings refer to members, so the host must stay where it
// is while its view lives. Its destructor and unique_ptr members leave it neither copyable nor
// movable.
class EditorHost
{
    QTemporaryDir m_dir; // first: the preferences file outlives its QSettings

public:
    explicit EditorHost(std::shared_ptr<QTextDocument> text = nullptr,
                        const std::map<QString, QVariant>& preferences = {})
        : documentText(std::move(text))
    {
        ensureApp();
        installFontSubstitutions();
        auto settings =
            std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        // The values are stored before Preferences takes over the settings object, so they are
        // there from its first read.
        for (const auto& [key, value] : preferences) {
            settings->setValue(key, value);
        }
        prefs = std::make_unique<Preferences>(std::move(settings));
    }

    ~EditorHost()
    {
        // The view goes first, and events still queued then run while the fields that its bindings
        // and callbacks use exist.
        view.reset();
        QCoreApplication::processEvents();
    }

    RichTextEditor value()
    {
        RichTextEditor editor;
        editor.attributedText = Binding<std::shared_ptr<QTextDocument>>::to(documentText);
        editor.changeCount = Binding<qint64>::to(changeCount);
        editor.selectionState = &state;
        // What a host reading the bound text at the callback would see.
        editor.onTextChange = [this] {
            // Every callback adds one entry, an empty one when there is no document, so the length
            // of the list is the number of callbacks.
            texts.append(documentText ? CanonicalText(*documentText).text() : QString());
        };
        editor.onHeaderFooterChange = [this](HeaderFooterZone zone, std::shared_ptr<QTextDocument> text) {
            zoneChanges.append({zone, text ? text->toRawText() : QString()});
        };
        editor.preferences = prefs.get();
        return editor;
    }

    // Makes the view as the window does, shows it and lets the deferred
    // first-layout turns run.
    PagedDocumentView* make(const RichTextEditor& editor)
    {
        // A second call replaces the earlier view, while the bound text, the count and the
        // recorded callbacks carry over.
        view.reset(editor.makeView());
        view->resize(900, 700);
        view->show();
        view->activateWindow();
        // The result is ignored on purpose: a window that is not exposed in time does not fail the
        // test here.
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(view.get());
        turns(3);
        return view.get();
    }
    PagedDocumentView* make() { return make(value()); }

    static void turns(int count)
    {
        for (int k = 0; k < count; ++k) {
            QCoreApplication::processEvents();
        }
    }

    RichTextEditor::Coordinator* coordinator() const { return RichTextEditor::coordinator(view.get()); }
    PageTextItem* item() const { return view->textItem(); }
    QTextDocument* storage() const { return coordinator()->textStorage().get(); }
    PagedLayout* layout() const { return view->pagedLayout(); }

    // Without an anchor both ends go to `position` and nothing is selected. With setCursor(8, 3)
    // the selection covers 3 to 8 and the cursor stands at 8.
    void setCursor(int position, int anchor = -1)
    {
        QTextCursor cursor(storage());
        cursor.setPosition(anchor < 0 ? position : anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        item()->setTextCursor(cursor);
    }

    struct ZoneChange
    {
        HeaderFooterZone zone;
        QString text;
    };

    std::shared_ptr<QTextDocument> documentText;
    qint64 changeCount = 0;
    TextSelectionState state;
    QStringList texts;
    QList<ZoneChange> zoneChanges;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<PagedDocumentView> view;
};

inline std::shared_ptr<QTextDocument> textOf(const QString& plain, qreal pointSize = 12)
{
    auto document = std::shared_ptr<QTextDocument>(makeDocument().release());
    QTextCursor cursor(document.get());
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Liberation Serif")});
    format.setFontPointSize(pointSize);
    cursor.insertText(plain, format);
    // The inserted text is not left as an undo step, so an undo in a test cannot take it away.
    document->clearUndoRedoStacks();
    return document;
}

// The text with each note marker shown as "[number:note]".
inline QString shown(const QTextDocument& text)
{
    // Raw text has one character for each document position, so the runs' positions can be used as
    // indexes into it.
    QString result = text.toRawText();
    const std::vector<FootnoteRun> runs = footnoteRuns(text);
    // Replacing from the last marker to the first keeps the earlier positions valid, since a label
    // is rarely as long as the marker it replaces.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        result.replace(it->from, it->to - it->from, QStringLiteral("[%1:%2]").arg(it->number).arg(it->text));
    return result;
}

} // namespace tarno::test
