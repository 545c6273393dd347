#include "Editor/RichTextEditor.h"

#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/SectionBreaks.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "Editor/CaretScroller.h"
#include "Editor/FocusDimming.h"
#include "Editor/HeaderFooterBand.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/RichTextEditorCoordinator.h"
#include "Editor/ZoneItem.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <cmath>
#include <memory>
#include <optional>

namespace tarno {

namespace {

// Below these differences a new value counts as unchanged.
constexpr qreal zoomTolerance = 0.001;
constexpr qreal lengthTolerance = 0.1;

// Thin rounded bars without a track, drawn over a transparent groove.
const char* const subtleScrollBars =
    "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
    "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; }"
    "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 64); border-radius: 2px; min-height: 24px;"
    " margin: 0 2px; }"
    "QScrollBar::handle:horizontal { background: rgba(0, 0, 0, 64); border-radius: 2px; min-width: 24px;"
    " margin: 2px 0; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }";

PageGeometry geometryOf(const RichTextEditor& editor)
{
    return {editor.pageWidth,   editor.pageHeight, editor.marginTop, editor.marginBottom, editor.marginLeft,
            editor.marginRight, std::nullopt,      std::nullopt,     editor.linePitch};
}

// A copy of the whole text: characters, formats, tables, objects and the
// document-level notes the saving path reads. The copy starts with an empty
// undo history, so the first Undo cannot take the loaded text away.
std::shared_ptr<QTextDocument> copyOf(const QTextDocument& text)
{
    std::shared_ptr<QTextDocument> copy = cloneWithUnplacedNotes(text);
    copy->clearUndoRedoStacks();
    copy->setModified(false);
    return copy;
}

// The bound text itself becomes the editor's: copying a book's text took
// seconds on the main thread before its first page could show, and held a
// second copy for as long as nothing was typed. Its history is emptied for
// the same reason as a copy's.
std::shared_ptr<QTextDocument> adopted(const std::shared_ptr<QTextDocument>& text)
{
    text->clearUndoRedoStacks();
    text->setModified(false);
    return text;
}

bool isEmptyText(const std::shared_ptr<QTextDocument>& text)
{
    return !text || text->isEmpty();
}

QString plainTextOf(const std::shared_ptr<QTextDocument>& text)
{
    return text ? CanonicalText(*text).text() : QString();
}

// The size of the first words the file's own zones hold, if any.
std::optional<qreal> storedZoneTextSize(const RichTextEditor& editor)
{
    for (const HeaderFooterZone zone : allHeaderFooterZones) {
        const std::shared_ptr<QTextDocument>& stored = editor.zoneAttributedText(zone);
        if (!stored) {
            continue;
        }
        for (QTextBlock block = stored->begin(); block.isValid(); block = block.next()) {
            for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
                const QTextFragment fragment = piece.fragment();
                const qreal size = fragment.charFormat().fontPointSize();
                if (size > 0 && !fragment.text().trimmed().isEmpty()) {
                    return size;
                }
            }
        }
    }
    return std::nullopt;
}

// A zone text as its editor and bands use it: laid out in points, with the
// band's tab stops, centred when it starts empty, and no undo history. An
// empty zone of a file whose zones hold text types in that text's size
// (`emptySize`), so that a first page's own header reads as the header
// beside it, and is saved so.
void makeZoneText(QTextDocument& text, qreal bandWidth, std::optional<qreal> emptySize)
{
    // Pictures are drawn by handlers, which a copy does not inherit.
    registerAttachmentHandlers(&text);
    HeaderFooterBand::prepareZoneDocument(text);
    if (text.isEmpty()) {
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        QTextCursor start(&text);
        start.setBlockFormat(centred);
        if (emptySize) {
            QTextCharFormat sized;
            sized.setFontPointSize(*emptySize);
            start.setBlockCharFormat(sized);
        }
    }
    HeaderFooterBand::setBandTabs(text, bandWidth);
    text.clearUndoRedoStacks();
    text.setModified(false);
}

// Caret scrolling after body edits, focus mode's dimming, and the note that
// lets the page item run the typed input rules.
void installCaretHooks(RichTextEditorCoordinator& coordinator, PagedDocumentView* view)
{
    auto* scroller = new CaretScroller(view);
    PageTextItem* item = view->textItem();
    coordinator.hooks().ensureCursorVisible = [scroller, item](QGraphicsTextItem* textView) {
        if (textView != item || !item->followsCaretOnEdit()) {
            return;
        }
        scroller->ensureCursorVisible(item->textCursor().position());
        // The edit is handled: the editing control's own scroll to the caret
        // would cut the glide short.
        item->skipAutoScrollThisTurn();
    };
    // The rules themselves run once the key that made the change is handled.
    coordinator.hooks().applyInputRules = [item](QGraphicsTextItem* textView) {
        if (textView == item) {
            item->noteEdit();
        }
    };
    const QPointer<RichTextEditorCoordinator> guarded(&coordinator);
    coordinator.hooks().updateFocusDimming = [guarded, view](QGraphicsTextItem* textView) {
        if (guarded && textView) {
            FocusDimming::update(*view->pagedLayout(), pageTextColor(),
                                 textView->textCursor().selectionStart(), guarded->lastFocusHighlightRange);
        }
    };
    coordinator.hooks().clearFocusDimming = [guarded, view] {
        if (guarded) {
            FocusDimming::clear(*view->pagedLayout(), guarded->lastFocusHighlightRange);
        }
    };
}

} // namespace

const std::shared_ptr<QTextDocument>& RichTextEditor::zoneAttributedText(HeaderFooterZone zone) const
{
    return zoneTextField(*this, zone);
}

const Preferences& RichTextEditor::effectivePreferences() const
{
    return preferences ? *preferences : Preferences::shared();
}

RichTextEditor::Coordinator* RichTextEditor::coordinator(const PagedDocumentView* view)
{
    return view ? view->findChild<Coordinator*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

PagedDocumentView* RichTextEditor::makeView(QWidget* parent) const
{
    const std::shared_ptr<QTextDocument> bound = attributedText.get();
    // A new empty text types in the preferences' font, size, line height
    // and paragraph spacing; a text with characters keeps its own.
    std::shared_ptr<QTextDocument> storage =
        isEmptyText(bound) ? std::shared_ptr<QTextDocument>(
                                 TarnoDocument::defaultAttributedString(QString(), effectivePreferences()))
                           : adopted(bound);

    PageGeometry geometry = geometryOf(*this);
    if (!geometry.hasTextArea()) {
        // A page without room for text could never take a line.
        geometry = PageGeometry{};
    }
    auto* view =
        new PagedDocumentView(storage.get(), geometry, parent, PagedDocumentView::FirstLayout::progressive);
    // The page surface stays light whatever the desktop's colour scheme.
    if (const std::unique_ptr<QStyle> fusion{QStyleFactory::create(QStringLiteral("Fusion"))}) {
        view->setPalette(fusion->standardPalette());
    }
    view->verticalScrollBar()->setStyleSheet(QLatin1String(subtleScrollBars));
    view->horizontalScrollBar()->setStyleSheet(QLatin1String(subtleScrollBars));
    view->setZoom(zoom);
    // The editing control keeps the typing format of the empty document it
    // started with; a fresh cursor types in the text's own attributes (for a
    // new text, the preference defaults set on its first paragraph).
    view->textItem()->setTextCursor(QTextCursor(storage.get()));

    auto* coordinator = new Coordinator(*this, view);
    coordinator->attach(view, storage);
    installCaretHooks(*coordinator, view);
    coordinator->followLoading(loadingText);

    PageDecorations decorations = view->decorations();
    decorations.showLayoutGuides = showLayoutGuides;
    decorations.showColumnGuides = showColumnGuides;
    decorations.columnCount = columnCount;
    decorations.showHeader = showHeader;
    decorations.showFooter = showFooter;
    decorations.headerHeight = headerHeight;
    decorations.footerHeight = footerHeight;
    decorations.headerDistance = headerDistance;
    decorations.footerDistance = footerDistance;
    decorations.headerSpacing = headerSpacing;
    decorations.footerSpacing = footerSpacing;
    // Every zone has a text of its own from the start, a copy of the stored
    // one or an empty one; a stored header or footer is shown whatever the
    // window asks.
    std::array<std::shared_ptr<QTextDocument>, 6> zones;
    const qreal bandWidth = view->pageGeometry().contentWidth();
    const std::optional<qreal> storedSize = storedZoneTextSize(*this);
    for (const HeaderFooterZone zone : allHeaderFooterZones) {
        const std::shared_ptr<QTextDocument>& stored = zoneAttributedText(zone);
        std::shared_ptr<QTextDocument> text = stored ? copyOf(*stored) : std::make_shared<QTextDocument>();
        (isHeaderZone(zone) ? decorations.showHeader : decorations.showFooter) |= !isEmptyText(stored);
        makeZoneText(*text, bandWidth, storedSize);
        zones[zoneIndex(zone)] = std::move(text);
    }
    // A later section's own header shows on its pages though the first
    // section has none.
    decorations.showHeader = decorations.showHeader || laterSectionShowsZone(*storage, true);
    decorations.showFooter = decorations.showFooter || laterSectionShowsZone(*storage, false);
    view->setDecorations(decorations);
    for (const HeaderFooterZone zone : allHeaderFooterZones) {
        view->setZoneText(zone, zones[zoneIndex(zone)].get());
        coordinator->addZoneEditor(view->zoneItem(zone), zone);
    }
    coordinator->setZoneTexts(std::move(zones));

    // Focus and the first selection refresh come two main-loop turns later,
    // once the window holding the view is shown.
    const QPointer<Coordinator> guarded(coordinator);
    QTimer::singleShot(0, coordinator, [guarded] {
        QTimer::singleShot(0, guarded, [guarded] {
            if (guarded) {
                guarded->finishFirstLayout();
            }
        });
    });

    updateView(view);
    return view;
}

void RichTextEditor::updateView(PagedDocumentView* view) const
{
    Coordinator* coordinator = RichTextEditor::coordinator(view);
    if (!coordinator) {
        return;
    }
    const bool headerWas = coordinator->parentEditor().showHeader;
    const bool footerWas = coordinator->parentEditor().showFooter;
    coordinator->setParentEditor(*this);

    if (std::abs(view->zoom() - zoom) > zoomTolerance) {
        view->setZoom(zoom);
    }

    const Qt::ScrollBarPolicy scrollBars = isTyping ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (view->verticalScrollBarPolicy() != scrollBars) {
        view->setVerticalScrollBarPolicy(scrollBars);
        view->setHorizontalScrollBarPolicy(scrollBars);
    }

    if (!focusMode && coordinator->lastFocusHighlightRange.location >= 0 &&
        coordinator->hooks().clearFocusDimming) {
        coordinator->hooks().clearFocusDimming();
    }

    const PageGeometry current = view->pageGeometry();
    PageGeometry next = current;
    auto take = [](qreal& field, qreal value) {
        if (std::abs(field - value) > lengthTolerance) {
            field = value;
        }
    };
    take(next.width, pageWidth);
    take(next.height, pageHeight);
    take(next.marginTop, marginTop);
    take(next.marginBottom, marginBottom);
    take(next.marginLeft, marginLeft);
    take(next.marginRight, marginRight);
    next.linePitch = linePitch;
    if (next != current) {
        // Refused when it leaves no text area; the pages keep their paper.
        view->setPageGeometry(next);
    }

    PageDecorations decorations = view->decorations();
    decorations.showLayoutGuides = showLayoutGuides;
    if (decorations.showColumnGuides != showColumnGuides || decorations.columnCount != columnCount ||
        decorations.columnWidths != columnWidths) {
        decorations.showColumnGuides = showColumnGuides;
        decorations.columnCount = columnCount;
        decorations.columnWidths = columnWidths;
    }
    // Taken when the window changes its flag, so that a stored header or
    // footer forced on when the view was made stays until the window says
    // otherwise.
    if (showHeader != headerWas) {
        decorations.showHeader = showHeader;
    }
    if (showFooter != footerWas) {
        decorations.showFooter = showFooter;
    }
    take(decorations.headerHeight, headerHeight);
    take(decorations.footerHeight, footerHeight);
    decorations.headerDistance = headerDistance;
    decorations.footerDistance = footerDistance;
    decorations.headerSpacing = headerSpacing;
    decorations.footerSpacing = footerSpacing;
    decorations.differentFirstPage = differentFirstPage;
    decorations.oddEvenHeaders = oddEvenHeaders;
    decorations.pageNumberStartAt = pageNumberStartAt;
    decorations.pageNumberFormat = pageNumberFormat;
    decorations.watermarkText = watermarkText;
    decorations.watermarkFontSize = watermarkFontSize;
    decorations.watermarkColor = watermarkColor;
    decorations.watermarkRotation = watermarkRotation;
    decorations.paperColor = paperColor;
    // Redraws only when something differs.
    view->setDecorations(decorations);

    // The text is loaded again only when it came from elsewhere: never once
    // the document holds the storage itself, never for a text the editor
    // pushed, never for formatting alone, and never to empty a text.
    const std::shared_ptr<QTextDocument> bound = attributedText.get();
    const std::shared_ptr<QTextDocument>& storage = coordinator->textStorage();
    if (bound != storage) {
        const QString boundText = plainTextOf(bound);
        const QString storageText = plainTextOf(storage);
        if (boundText != storageText && boundText != coordinator->lastPushedString() &&
            !(!storageText.isEmpty() && boundText.isEmpty())) {
            coordinator->reload(*bound, boundText);
        }
    }

    const Preferences& settings = effectivePreferences();
    Coordinator::TextChecking checking;
    checking.continuousSpellChecking = settings.spellCheckEnabled();
    checking.grammarChecking = settings.grammarCheckEnabled();
    checking.automaticSpellingCorrection = settings.autocorrectEnabled();
    checking.automaticQuoteSubstitution = settings.smartQuotesEnabled();
    checking.automaticDashSubstitution = checking.automaticQuoteSubstitution;
    coordinator->setTextChecking(checking);
}

} // namespace tarno
