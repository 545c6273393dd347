#pragma once

// A file opened as a document and paged as the document window pages it,
// for the tests that compare its pages with what the file's author saw.

#include "EditorHostSupport.h"
#include "EditorTestSupport.h"

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/DocumentFonts.h"
#include "Editor/PagePainter.h"
#include "Editor/PagedLayout.h"
#include "Platform/ContentType.h"

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <optional>
#include <string>
#include <string_view>

namespace tarno::test {

// One DOCX paragraph of 12-point Liberation Serif, with paragraph properties.
inline std::string paragraph(const std::string& text, std::string_view properties = {})
{
    return "<w:p><w:pPr>" + std::string(properties) +
           R"(</w:pPr><w:r><w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/>)"
           R"(<w:sz w:val="24"/></w:rPr><w:t xml:space="preserve">)" +
           text + "</w:t></w:r></w:p>";
}

// Paragraphs of generated prose, each with the given properties.
inline std::string prose(int paragraphs, std::string_view properties = {})
{
    std::string body;
    for (int n = 0; n < paragraphs; ++n)
        body += paragraph(generatedParagraph(n).toStdString(), properties);
    return body;
}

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

// The file opened as the application opens it and shown in the page view,
// its header and footer in their bands at the file's distances.
struct ShownDocument
{
    EditorHost host;
    TarnoDocument document;

    explicit ShownDocument(const Bytes& bytes, const ContentType& type = ContentType::docx())
        : document((ensureApp(), installFontSubstitutions(),
                    ReadConfiguration{type, bytes, QStringLiteral("fixture")}))
    {
        host.documentText = document.attributedText;
        RichTextEditor editor = host.value();
        editor.pageWidth = document.pageWidth;
        editor.pageHeight = document.pageHeight;
        editor.marginTop = document.marginTop;
        editor.marginBottom = document.marginBottom;
        editor.marginLeft = document.marginLeft;
        editor.marginRight = document.marginRight;
        if (document.richDocument)
            editor.linePitch = document.richDocument->lineGrid.linePitch();
        editor.headerAttributedText = document.headerAttributedText;
        editor.footerAttributedText = document.footerAttributedText;
        editor.showHeader = document.headerAttributedText && !document.headerAttributedText->isEmpty();
        editor.showFooter = document.footerAttributedText && !document.footerAttributedText->isEmpty();
        editor.differentFirstPage = document.differentFirstPage;
        editor.firstPageHeaderAttributedText = document.firstPageHeaderAttributedText;
        editor.firstPageFooterAttributedText = document.firstPageFooterAttributedText;
        if (document.richDocument && document.richDocument->pageSetup) {
            editor.headerDistance = document.richDocument->pageSetup->headerDistance;
            editor.footerDistance = document.richDocument->pageSetup->footerDistance;
            editor.headerSpacing = document.richDocument->pageSetup->headerSpacing;
            editor.footerSpacing = document.richDocument->pageSetup->footerSpacing;
        }
        if (document.richDocument && document.richDocument->pageColor)
            editor.paperColor = colorFromHexString(QString::fromStdString(*document.richDocument->pageColor))
                                    .value_or(QColor(Qt::white));
        host.make(editor);
    }

    PagedLayout& layout() const { return *host.layout(); }
    PagedDocumentView& view() const { return *host.view; }

    // Saved as the application saves an edited document.
    Bytes saved(const ContentType& type)
    {
        document.changeCount = 1;
        return document.fileWrapper(type);
    }
};

} // namespace tarno::test
