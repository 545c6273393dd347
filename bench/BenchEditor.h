#pragma once

// The page view as a window holds it (made by RichTextEditor::makeView, its
// bindings written here), over a text the benchmark built; and that text's
// usual shape, about 500 pages of 12-point Helvetica prose.

#include "Document/Text/DocumentFonts.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/RichTextEditor.h"
#include "Editor/TextSelectionState.h"

#include "BenchApplication.h"
#include "GeneratedProse.h"

#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace {

struct BenchEditor
{
    std::shared_ptr<QTextDocument> text;
    qint64 changeCount = 0;
    tarno::TextSelectionState state;
    std::unique_ptr<tarno::PagedDocumentView> view;

    // `configure` sets what a benchmark needs beyond the bindings.
    explicit BenchEditor(std::shared_ptr<QTextDocument> document,
                         const std::function<void(tarno::RichTextEditor&)>& configure = {})
        : text(std::move(document))
    {
        tarno::RichTextEditor editor;
        editor.attributedText = tarno::Binding<std::shared_ptr<QTextDocument>>::to(text);
        editor.changeCount = tarno::Binding<qint64>::to(changeCount);
        editor.selectionState = &state;
        if (configure)
            configure(editor);
        view.reset(editor.makeView());
    }

    // Shown as in a window of that size, after the deferred first layout.
    void show(int width, int height, int turns = 1)
    {
        view->resize(width, height);
        view->show();
        for (int k = 0; k < turns; ++k)
            QCoreApplication::processEvents();
    }
};

// One editor for the whole binary, made on first use (sharedFixture).
template <typename Editor> Editor& sharedEditor()
{
    benchApplication();
    tarno::installFontSubstitutions();
    return sharedFixture<Editor>();
}

// 12-point Helvetica, in the prose's paragraphs (115% lines, 8 points
// after each).
QTextCharFormat helveticaRun()
{
    QTextCharFormat run;
    run.setFontFamilies({QStringLiteral("Helvetica")});
    run.setFontPointSize(12);
    run.setFontWeight(QFont::Normal);
    run.setFontItalic(false);
    return run;
}

// 2,850 paragraphs make about 500 pages of US Letter. `special` may write
// paragraph n itself (returning true), at the cursor, in place of prose.
using SpecialParagraph = std::function<bool(QTextCursor&, int)>;
std::shared_ptr<QTextDocument> helveticaProse(int paragraphs, const SpecialParagraph& special = {})
{
    auto document = std::make_shared<QTextDocument>();
    const QTextCharFormat run = helveticaRun();
    const QTextBlockFormat format = proseBlockFormat();
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    cursor.setBlockFormat(format);
    for (int n = 0; n < paragraphs; ++n) {
        if (n)
            cursor.insertBlock(format, run);
        if (!special || !special(cursor, n))
            cursor.insertText(generatedParagraph(n), run);
    }
    cursor.endEditBlock();
    document->clearUndoRedoStacks();
    return document;
}

} // namespace
