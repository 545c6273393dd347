// Costs that must grow no faster than the document: a paragraph of
// `range(0)` lines joined by line breaks, each line with a bold and an
// italic word, opened from .docx and paged whole, then typed into at its
// end through the editor host (median and 95th percentile in ms); and an
// .odt of `range(0)` sections saved as .docx, with the number of header and
// footer parts the save holds (the file has none of its own).

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/RichTextEditor.h"
#include "Editor/TextSelectionState.h"
#include "FormatKit/OOXMLArchive.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "PaintCounter.h"

#include <memory>
#include <string>

namespace {

// Builds documents in memory from the engine's model, writes them to bytes with the program's own
// writers, and gives those bytes to TarnoDocument as if they had been read from a file. Opening
// and typing share one paragraph builder, while saving has a builder of its own and parses its
// result again after the loop to count what was written. Each benchmark runs at 2,500 and at
// 10,000, so a cost in step with the document shows as about four times the time, and a quadratic
// one as about sixteen. Input is built before the timed loop.
tarno::Bytes manyRunParagraphDocx(int lines)
{
    tarno::Paragraph paragraph;
    tarno::CharacterStyle bold;
    bold.isBold = true;
    tarno::CharacterStyle italic;
    italic.isItalic = true;
    for (int n = 0; n < lines; ++n) {
        // The break goes in front of each line but the first, so none trails the last: 2,500 lines
        // give 12,500 text runs and 2,499 breaks, all in one paragraph.
        if (n > 0)
            paragraph.runs.emplace_back(tarno::LineBreak{});
        paragraph.runs.emplace_back(tarno::TextRun{"Line " + std::to_string(n) + " has a ", {}});
        paragraph.runs.emplace_back(tarno::TextRun{"bold", bold});
        paragraph.runs.emplace_back(tarno::TextRun{" and an ", {}});
        paragraph.runs.emplace_back(tarno::TextRun{"italic", italic});
        paragraph.runs.emplace_back(tarno::TextRun{" word.", {}});
    }
    tarno::RichDocument document;
    document.blocks.emplace_back(std::move(paragraph));
    return tarno::DocxParser::writeToData(document);
}

tarno::ReadConfiguration manyRunParagraph(int lines)
{
    return {tarno::ContentType::docx(), manyRunParagraphDocx(lines), QStringLiteral("lines.docx")};
}

void BM_OpenAndLayoutManyRunParagraph(benchmark::State& state)
{
    benchApplication();
    tarno::installFontSubstitutions();
    const tarno::ReadConfiguration read = manyRunParagraph(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        // Parsing is inside the timed loop, and so is freeing the document at the end of the pass.
        const tarno::TarnoDocument document(read);
        // The text document takes the layout and owns it from here.
        auto* layout = new tarno::PagedLayout(document.attributedText.get());
        document.attributedText->setDocumentLayout(layout);
        // Must be read here, because the layout goes with the text document when this pass ends.
        pages = layout->pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_OpenAndLayoutManyRunParagraph)
    ->Arg(2500)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_KeyPressInManyRunParagraph(benchmark::State& state)
{
    benchApplication();
    tarno::installFontSubstitutions();
    const tarno::TarnoDocument document(manyRunParagraph(int(state.range(0))));
    // The document is const, and so is its pointer; this copy is a separate, writable variable
    // that shares the same text.
    std::shared_ptr<QTextDocument> text = document.attributedText;
    qint64 changeCount = 0;
    // Declared before the view, like the text and the change count: locals are destroyed in
    // reverse order, so the view goes while the things it was given still exist.
    tarno::TextSelectionState selection;
    tarno::RichTextEditor editor;
    editor.attributedText = tarno::Binding<std::shared_ptr<QTextDocument>>::to(text);
    editor.changeCount = tarno::Binding<qint64>::to(changeCount);
    editor.selectionState = &selection;
    std::unique_ptr<tarno::PagedDocumentView> view(editor.makeView());
    view->resize(1000, 800);
    view->show();
    for (int k = 0; k < 5; ++k)
        QCoreApplication::processEvents();
    QTextCursor cursor(view->textItem()->document());
    cursor.movePosition(QTextCursor::End);
    view->textItem()->setTextCursor(cursor);
    // The caret has to be on screen, or a typed letter would change only an area outside the
    // viewport.
    view->centerOn(view->pagedLayout()->caretRect(cursor.position()).center());
    PaintCounter counter;
    // A scroll area paints on its viewport, so the filter sits there and not on the view.
    view->viewport()->installEventFilter(&counter);
    for (int k = 0; k < 5; ++k)
        QCoreApplication::processEvents();

    timeKeysToRepaint(state, view.get(), counter);
}
BENCHMARK(BM_KeyPressInManyRunParagraph)
    ->Arg(2500)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// One paragraph a section, each ending in its break.
tarno::Bytes manySectionsOdt(int sections)
{
    tarno::RichDocument document;
    for (int n = 0; n < sections; ++n) {
        tarno::Paragraph paragraph;
        std::string text = "Section " + std::to_string(n + 1);
        // Three sections give two texts ending in the break and a last one without it.
        if (n + 1 < sections)
            text += tarno::sectionBreakCharacter;
        paragraph.runs.emplace_back(tarno::TextRun{text, {}});
        document.blocks.emplace_back(std::move(paragraph));
        // The first section is described by the document itself, so this list holds one entry
        // fewer than there are sections and matches the number of breaks.
        if (n > 0)
            document.laterSections.push_back(tarno::continuedSection(tarno::firstSectionOf(document)));
    }
    return tarno::ODTWriter::writeToData(document);
}

void BM_SaveManySectionsAsDocx(benchmark::State& state)
{
    benchApplication();
    tarno::TarnoDocument document(
        {tarno::ContentType::odt(), manySectionsOdt(int(state.range(0))), QStringLiteral("sections.odt")});
    ++document.changeCount;
    tarno::Bytes saved;
    for (auto _ : state)
        saved = document.fileWrapper(tarno::ContentType::docx());
    // Parsed outside the loop, so the check adds nothing to the save's time.
    const tarno::RichDocument reread = tarno::DocxParser::parse(saved);
    state.counters["sections"] = double(reread.laterSections.size() + 1);
    const tarno::OOXMLArchive archive(std::make_shared<const tarno::Bytes>(saved));
    int zoneParts = 0;
    // Each match adds one, as true converts to 1; the prefix leaves out entries in other folders,
    // such as word/_rels.
    for (const std::string& name : archive.listEntries())
        zoneParts += name.starts_with("word/header") || name.starts_with("word/footer");
    state.counters["zone_parts"] = zoneParts;
}
BENCHMARK(BM_SaveManySectionsAsDocx)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
