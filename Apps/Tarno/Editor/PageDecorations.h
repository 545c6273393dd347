#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace tarno {

// What the page view paints around the text: guides, bands, watermark.
// Lengths in points.
struct PageDecorations
{
    bool showLayoutGuides = true;
    bool showColumnGuides = false;
    // Guides only: the text itself is never set in columns.
    int columnCount = 1;
    // Fractions of the content width, used when there is one per column.
    QList<qreal> columnWidths;
    bool showHeader = false;
    bool showFooter = false;
    qreal headerHeight = 50;
    qreal footerHeight = 50;
    // From the paper's top edge to the header and from its bottom edge to
    // the footer's last line, as an opened file gives them; absent, the
    // bands keep their fixed insets and heights.
    std::optional<qreal> headerDistance;
    std::optional<qreal> footerDistance;
    // The gap the file keeps between such a band and the text.
    qreal headerSpacing = 0;
    qreal footerSpacing = 0;
    QString watermarkText;
    qreal watermarkFontSize = 54;
    QColor watermarkColor = QColor::fromRgbF(0.5, 0.5, 0.5, 0.15);
    qreal watermarkRotation = -45; // degrees; negative rises to the right
    // The colour of every page's paper, on screen and on paper.
    QColor paperColor = Qt::white;
    // Page 1 shows the first-page zones, even pages the even zones.
    bool differentFirstPage = false;
    bool oddEvenHeaders = false;
    // The number of the first page and the style of page numbers
    // ("decimal", "roman", "romanLower", "alpha", "alphaLower").
    int pageNumberStartAt = 1;
    QString pageNumberFormat = QStringLiteral("decimal");
    // The height of the tallest header and footer text laid out at the text
    // width: the view's own measure, which bands and body make room for.
    qreal headerContentHeight = 0;
    qreal footerContentHeight = 0;
    // The first page's own header's and footer's, when that page shows
    // ones of its own.
    std::optional<qreal> firstPageHeaderContentHeight;
    std::optional<qreal> firstPageFooterContentHeight;
    // Page whose header or footer band is being edited, -1 for none.
    int editingHeaderOnPage = -1;
    int editingFooterOnPage = -1;
    // The file the document is in, whose name the bands' FILENAME fields
    // show; empty, they show what their text holds.
    QString filePath;

    // What one page (counted from 0) shows: its own header's and footer's
    // heights.
    PageDecorations onPage(int page) const
    {
        PageDecorations own = *this;
        if (page == 0 && firstPageHeaderContentHeight)
            own.headerContentHeight = *firstPageHeaderContentHeight;
        if (page == 0 && firstPageFooterContentHeight)
            own.footerContentHeight = *firstPageFooterContentHeight;
        own.firstPageHeaderContentHeight.reset();
        own.firstPageFooterContentHeight.reset();
        return own;
    }

    bool operator==(const PageDecorations&) const = default;
};

} // namespace tarno
