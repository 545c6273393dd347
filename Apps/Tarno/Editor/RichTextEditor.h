#pragma once

#include "Document/Text/HeaderFooterZone.h"
#include "Editor/Binding.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QTextDocument;
class QWidget;

namespace tarno {

class PagedDocumentView;
class Preferences;
class TextLoading;
class RichTextEditorCoordinator;
class TextSelectionState;

// The editing surface as the editor window describes it: the document's text
// and change count as two-way bindings, the window's selection state, the
// page and display settings as plain values, and the callbacks. The window
// makes the view once (makeView) and hands every later value of its inputs
// to updateView, which brings the existing view in line without rebuilding
// it.
//
// The view edits the bound text itself when it has characters (a new empty
// text is replaced by one in the preferences' typing defaults, which the
// first edit hands back to the binding): the document and the editor share
// one text, which is never copied back and forth.
struct RichTextEditor
{
    using Coordinator = RichTextEditorCoordinator;

    Binding<std::shared_ptr<QTextDocument>> attributedText;
    Binding<qint64> changeCount;
    // Created and owned by the window; written by the coordinator.
    QPointer<TextSelectionState> selectionState;
    qreal zoom = 1.0; // 1 = 100 %
    // Points.
    qreal pageWidth = 612;
    qreal pageHeight = 792;
    qreal marginTop = 72;
    qreal marginBottom = 72;
    qreal marginLeft = 72;
    qreal marginRight = 72;
    // The pitch of the first section's line grid; absent where it has none.
    std::optional<qreal> linePitch;
    bool isEditable = true; // not consulted: the editor always edits
    bool showLayoutGuides = false;
    bool showColumnGuides = false;
    int columnCount = 1;
    // Guide columns as fractions of the text width.
    QList<qreal> columnWidths;
    bool showHeader = false;
    bool showFooter = false;
    qreal headerHeight = 50;
    qreal footerHeight = 50;
    // An opened file's distances of header and footer from the paper's
    // edges; absent, the bands keep their fixed places.
    std::optional<qreal> headerDistance;
    std::optional<qreal> footerDistance;
    // The gap the file keeps between a band that outgrows its margin and
    // the text.
    qreal headerSpacing = 0;
    qreal footerSpacing = 0;
    bool differentFirstPage = false;
    bool oddEvenHeaders = false;
    int pageNumberStartAt = 1;
    // "decimal", "roman", "romanLower", "alpha" or "alphaLower".
    QString pageNumberFormat = QStringLiteral("decimal");
    QString watermarkText; // empty: no watermark
    qreal watermarkFontSize = 54;
    QColor watermarkColor = QColor::fromRgbF(0.5, 0.5, 0.5, 0.15);
    qreal watermarkRotation = -45;
    // The colour the file paints its pages; white where it states none.
    QColor paperColor = Qt::white;
    // The document's stored header and footer texts, read once when the view
    // is made; they then show whatever showHeader and showFooter say. Null
    // where the document has none: that zone starts empty.
    std::shared_ptr<QTextDocument> headerAttributedText;
    std::shared_ptr<QTextDocument> footerAttributedText;
    std::shared_ptr<QTextDocument> firstPageHeaderAttributedText;
    std::shared_ptr<QTextDocument> firstPageFooterAttributedText;
    std::shared_ptr<QTextDocument> evenHeaderAttributedText;
    std::shared_ptr<QTextDocument> evenFooterAttributedText;
    // True while the user types: the scroll bars are hidden meanwhile.
    bool isTyping = false;
    bool focusMode = false;
    // After every edit of a header or footer zone, with the zone and a copy
    // of its text.
    std::function<void(HeaderFooterZone zone, std::shared_ptr<QTextDocument> text)> onHeaderFooterChange;
    // After every body edit, once the text binding holds the edited text.
    // No plain text comes with it: building one walks the whole text, too
    // slow for every key in a long document; a caller that needs it reads
    // it from the bound text when it needs it.
    std::function<void()> onTextChange;
    // First on every edit, body or zone.
    std::function<void()> onKeystroke;
    // The rest of the text while the file is still being read, read once
    // when the view is made: the view appends its parts as they come,
    // without counting them as edits, and finishes it before anything that
    // needs the whole text. Null when the text is whole.
    std::shared_ptr<TextLoading> loadingText;
    // Where the typing defaults and the spelling settings are read; null
    // means the application's preferences.
    const Preferences* preferences = nullptr;

    // Makes the page view over the bound text, with its
    // coordinator (a child of the view, so both live as long as the view).
    PagedDocumentView* makeView(QWidget* parent = nullptr) const;
    // Applies this value's inputs to a view made by makeView. Does nothing
    // for any other view.
    void updateView(PagedDocumentView* view) const;

    // The coordinator of a view made by makeView, or null.
    static Coordinator* coordinator(const PagedDocumentView* view);

    const Preferences& effectivePreferences() const;
    // The stored text of a zone: one of the six fields above.
    const std::shared_ptr<QTextDocument>& zoneAttributedText(HeaderFooterZone zone) const;
};

} // namespace tarno
