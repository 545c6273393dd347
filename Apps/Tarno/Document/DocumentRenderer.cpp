// The renderer: a RichDocument becomes the editor's text.
//
// Every model paragraph becomes one block; a line break run is U+2028
// inside it. Paragraph-level information is written so
// that the conversion back finds it without guessing: the engine keys on the
// block format and on every character (the page-break character and pictures
// included), the heading as its catalogue style name, the list as
// tarnoListType plus the marker format on the block. Nothing is written that
// the user did not write: no rule line under a bottom border, no space in an
// empty cell, no empty paragraph after a table.
//
// This file holds the entry points and the walk over the body's blocks; the
// DocumentRenderer*.cpp files beside it write what the blocks hold.

#include "Document/DocumentRenderer.h"

#include "Document/DocumentPartRenderer.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Platform/TextFill.h"

#include <QTextDocument>

#include <memory>
#include <optional>

namespace tarno {

namespace documentrenderer {

QString qString(const std::string& text)
{
    return QString::fromStdString(text);
}

Renderer::Renderer(const RichDocument& model, QTextDocument& document, double defaultSize)
    : m_model(model), m_document(&document), m_cursor(&document), m_defaultSize(defaultSize)
{
}

void Renderer::run()
{
    writeBlocks(m_model.blocks);
    finishBody();
}

void Renderer::continueIn(QTextDocument& document)
{
    // A section break that ended the text so far starts the new text's page.
    if (m_newPageAt)
        m_newPageAt = m_newPageAt == m_cursor.position() ? std::optional<int>(0) : std::nullopt;
    m_document = &document;
    m_cursor = QTextCursor(&document);
    m_blockUsed = false;
    m_continued = true;
    m_paragraphSpans.clear();
}

void Renderer::writeBlocks(std::span<const DocumentBlock> blocks)
{
    for (const DocumentBlock& block : blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            writeBodyParagraph(*paragraph);
        } else {
            m_lists.interrupt();
            m_tableOfContents.clear();
            writeTable(std::get<DocTable>(block), {m_cursor, m_blockUsed}, textWidth());
        }
    }
}

void Renderer::finishBody()
{
    if (!m_model.comments.empty())
        anchorComments();
    recordUnplacedFootnotes();
}

} // namespace documentrenderer

using documentrenderer::Renderer;

namespace {

constexpr double headerFooterFontSize = 9;

} // namespace

struct DocumentPartRenderer::State
{
    explicit State(const RichDocument& body) : model(body) {}

    const RichDocument& model;
    std::optional<Renderer> renderer; // from the first part on
};

DocumentPartRenderer::DocumentPartRenderer(const RichDocument& model)
    : m_state(std::make_unique<State>(model))
{
}

DocumentPartRenderer::~DocumentPartRenderer() = default;

std::unique_ptr<QTextDocument> DocumentPartRenderer::render(std::span<const DocumentBlock> blocks, bool last)
{
    auto document = std::make_unique<QTextDocument>();
    {
        const TextFill fill(*document);
        if (m_state->renderer)
            m_state->renderer->continueIn(*document);
        else
            m_state->renderer.emplace(m_state->model, *document);
        m_state->renderer->writeBlocks(blocks);
        if (last)
            m_state->renderer->finishBody();
    }
    document->setModified(false);
    return document;
}

std::unique_ptr<QTextDocument> TarnoDocument::attributedString(const RichDocument& model)
{
    auto document = std::make_unique<QTextDocument>();
    {
        const TextFill fill(*document);
        Renderer(model, *document).run();
    }
    document->setModified(false);
    // Registering creates the layout: only now, so filling did not lay out.
    registerAttachmentHandlers(document.get());
    return document;
}

std::unique_ptr<QTextDocument> TarnoDocument::hfAttributedString(const std::vector<DocumentBlock>& blocks,
                                                                 const std::optional<PageSetup>& page,
                                                                 bool linesWithoutFontGap)
{
    // A zone is laid out as the body is: indents, borders, tab stops,
    // pictures, merged cells and nested tables, only smaller where the file
    // gives no size.
    RichDocument zone(blocks);
    zone.pageSetup = page;
    zone.linesWithoutFontGap = linesWithoutFontGap;
    auto document = std::make_unique<QTextDocument>();
    {
        const TextFill fill(*document);
        Renderer(zone, *document, headerFooterFontSize).run();
    }
    document->setModified(false);
    registerAttachmentHandlers(document.get());
    return document;
}

} // namespace tarno
