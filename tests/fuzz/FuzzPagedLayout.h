#pragma once

// Opens bytes as the application opens a file of the type and lays the
// first pages out in the page layout, offscreen, as the window would show
// them: a reader's output that only the layout trips over (tables nested
// past what it can recurse through, objects of no size) is found here. Only
// a few pages are built, so a long input costs no more than a short one.

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Editor/PagedLayout.h"
#include "Platform/ContentType.h"

#include "FuzzQtApplication.h"

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

namespace tarno::fuzz {

inline std::unique_ptr<TarnoDocument> opened(const ContentType& type, const std::uint8_t* data,
                                             std::size_t size)
{
    try {
        return std::make_unique<TarnoDocument>(
            ReadConfiguration{type, Bytes(data, data + size), QStringLiteral("fuzz")});
    } catch (const std::exception&) {
        return nullptr; // refused, as the window would say
    }
}

// The first page drawn small, then a few questions the caret and the mouse
// ask of the laid-out text.
inline void askLaidOutText(QTextDocument& text, PagedLayout& layout)
{
    QImage page(160, 200, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.scale(0.25, 0.25);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = layout.pageRect(0);
        layout.draw(&painter, context);
    }
    const int end = text.characterCount() - 1;
    for (const int position : {0, end / 2, end}) {
        (void)layout.caretRect(position);
        (void)layout.pageOfPosition(position);
    }
    (void)layout.hitTest(layout.contentRect(0).center(), Qt::FuzzyHit);
    (void)layout.blockBoundingRect(text.lastBlock());
}

inline void layOutFirstPages(const ContentType& type, const std::uint8_t* data, std::size_t size)
{
    ensureQtApplication();
    const std::unique_ptr<TarnoDocument> document = opened(type, data, size);
    if (!document || !document->attributedText)
        return;
    QTextDocument& text = *document->attributedText;
    PageGeometry geometry;
    geometry.width = document->pageWidth;
    geometry.height = document->pageHeight;
    geometry.marginTop = document->marginTop;
    geometry.marginBottom = document->marginBottom;
    geometry.marginLeft = document->marginLeft;
    geometry.marginRight = document->marginRight;
    PagedLayout* layout = nullptr;
    try {
        layout = new PagedLayout(&text, geometry); // owned by the text once set
    } catch (const std::exception&) {
        layout = new PagedLayout(&text);
    }
    layout->setProgressiveBuild(true);
    text.setDocumentLayout(layout);
    askLaidOutText(text, *layout);
}

} // namespace tarno::fuzz
