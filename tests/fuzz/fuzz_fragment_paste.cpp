// Pastes arbitrary bytes as the editor's own clipboard form into a page of
// text, as Ctrl+V does, and lays the first pages out. Any program can put
// bytes under that form's type. Refusing them (the clipboard's text form is
// pasted instead) is fine; crashing, hanging, leaking or any sanitizer
// report is a bug. Its seeds are fragments the editor writes (see
// FragmentSeeds.cpp).

#include "FuzzPagedLayout.h"

#include "Document/Text/Attachments.h"
#include "Editor/EditorFragment.h"
#include "Editor/PageTextItem.h"
#include "Editor/PasteMode.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QTextTable>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tarno;
    fuzz::ensureQtApplication();

    // A page of text as a window shows it: a paragraph, a table, another
    // paragraph; the caret after the first.
    QTextDocument text;
    {
        QTextCursor cursor(&text);
        cursor.insertText(QStringLiteral("Typed before the paste."));
        cursor.insertBlock();
        cursor.insertTable(2, 2)->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("cell"));
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("After the table."));
    }
    auto* layout = new PagedLayout(&text); // owned by the text once set
    layout->setProgressiveBuild(true);
    text.setDocumentLayout(layout);
    registerAttachmentHandlers(&text, layout);
    PageTextItem page(&text, layout);
    QTextCursor caret(&text);
    caret.movePosition(QTextCursor::EndOfBlock);
    page.setTextCursor(caret);

    auto* clipboard = new QMimeData;
    clipboard->setData(EditorFragment::mimeType(),
                       QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    clipboard->setText(QStringLiteral("the clipboard's text form"));
    QApplication::clipboard()->setMimeData(clipboard);
    page.pasteFromClipboard(PasteMode::Clean);

    fuzz::askLaidOutText(text, *layout);
    return 0;
}
