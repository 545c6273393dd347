#pragma once

// A file opened as a document and paged as the document window pages it,
// for the tests that compare its pages with what the file's author saw.

#include "EditorTestSupport.h"

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Editor/PagePainter.h"
#include "Editor/PagedLayout.h"
#include "Platform/ContentType.h"

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <optional>

namespace tarno::test {

struct OpenedDocument
{
    TarnoDocument document;
    PagedLayout* layout = nullptr;

    explicit OpenedDocument(const Bytes& bytes, const ContentType& type = ContentType::docx())
        : document((ensureApp(), installFontSubstitutions(),
                    ReadConfiguration{type, bytes, QStringLiteral("fixture")}))
    {
        PageGeometry geometry;
        geometry.width = document.pageWidth;
        geometry.height = document.pageHeight;
        geometry.marginTop = document.marginTop;
        geometry.marginBottom = document.marginBottom;
        geometry.marginLeft = document.marginLeft;
        geometry.marginRight = document.marginRight;
        if (document.richDocument)
            geometry.linePitch = document.richDocument->lineGrid.linePitch();
        layout = new PagedLayout(document.attributedText.get(), geometry);
        document.attributedText->setDocumentLayout(layout); // the document owns it
    }

    QTextBlock block(int index) const { return document.attributedText->findBlockByNumber(index); }

    // The first block whose text holds `word`.
    QTextBlock blockStarting(const QString& word) const
    {
        for (QTextBlock block = document.attributedText->begin(); block.isValid(); block = block.next()) {
            if (block.text().contains(word))
                return block;
        }
        return {};
    }

    // The top of the first line of the block holding `word`.
    std::optional<qreal> top(const QString& word) const
    {
        const QTextBlock block = blockStarting(word);
        if (!block.isValid() || !block.layout() || block.layout()->lineCount() == 0)
            return std::nullopt;
        return block.layout()->lineAt(0).y();
    }

    // The page drawn on white paper at one pixel a point: its text, tables
    // and frames, and with `decorations` what the page painter adds.
    QImage drawnPage(int page, bool decorations = false) const
    {
        QImage image(int(document.pageWidth), int(document.pageHeight), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(0, -layout->pageRect(page).top());
        if (decorations)
            PagePainter(*layout, {}).paintScreenPage(&painter, page);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = layout->pageRect(page);
        layout->draw(&painter, context);
        return image;
    }
};

} // namespace tarno::test
