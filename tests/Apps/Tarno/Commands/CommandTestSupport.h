#pragma once

// Editor windows as the command tests need them: a shown paged view with its
// host, activated, its text built from runs.

#include "../Editor/EditorHostSupport.h"
#include "Commands/WindowOrder.h"
#include "Document/TarnoDocument.h"
#include "Editor/ZoneItem.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <utility>
#include <vector>

namespace tarno::test {

// A text of runs, each with its own format, all in the first paragraph
// unless a run holds "\n" (a new paragraph).
inline std::shared_ptr<QTextDocument> textOfRuns(const std::vector<std::pair<QString, QTextCharFormat>>& runs)
{
    auto document = std::shared_ptr<QTextDocument>(makeDocument().release());
    QTextCursor cursor(document.get());
    for (const auto& [text, format] : runs) {
        const QStringList parts = text.split(u'\n');
        for (qsizetype k = 0; k < parts.size(); ++k) {
            if (k > 0) {
                cursor.insertBlock(QTextBlockFormat(), format);
            }
            cursor.insertText(parts[k], format);
        }
    }
    document->clearUndoRedoStacks();
    return document;
}

inline QTextCharFormat fontFormat(const QString& family, qreal size, bool bold = false)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(size);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(false);
    return format;
}

// The format of the character at a position.
inline QTextCharFormat formatAt(QTextDocument* document, int position)
{
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

// An editor window made, shown and made the active window.
struct EditorWindow
{
    EditorHost host;
    explicit EditorWindow(std::shared_ptr<QTextDocument> text) : host(std::move(text))
    {
        WindowOrder::shared();
        host.make();
        activate();
    }
    void activate()
    {
        host.view->activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(host.view.get());
        EditorHost::turns(2);
    }
    QTextDocument* text() const { return host.storage(); }
    // Shows the header and footer bands and opens the header's (or the
    // footer's) editor over page 1, the view focused as after the click.
    ZoneItem* editZone(bool header)
    {
        RichTextEditor editor = host.value();
        editor.showHeader = true;
        editor.showFooter = true;
        editor.updateView(host.view.get());
        const bool opened =
            header ? host.view->activateHeaderEditing(0) : host.view->activateFooterEditing(0);
        host.view->setFocus();
        return opened ? host.view->activeZoneItem() : nullptr;
    }
    // Gives `document` the edited text and its count of edits, as a
    // document window does before a save.
    void handOver(TarnoDocument& document) const
    {
        document.attributedText = host.documentText;
        document.changeCount = host.changeCount;
    }
};

} // namespace tarno::test
