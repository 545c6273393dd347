/*
 * Rebuilds a complete editor description from the document and the window state each time one is
 * needed, and applies it to a single page view. A state signal leads to scheduleUpdate, which
 * queues one updateView, which calls editor() afresh and hands the result to the view. Edits
 * travel the other way, through callbacks in the description that write to the document and then
 * emit this object's signals. The pending flag and the view pointer are the state these steps
 * share, and updates do nothing until makeView has run.
 */
#include "Window/DocumentHost.h"

#include "Commands/FootnoteCommands.h"
#include "Commands/PageKeys.h"
#include "Commands/PageMenuCommands.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/ColorHex.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/RichTextEditor.h"
#include "Editor/TextSelectionState.h"
#include "Window/EditorState.h"

#include <QTextDocument>

#include <algorithm>

namespace tarno {

DocumentHost::DocumentHost(TarnoDocument& document, EditorState& state, TextSelectionState& selection,
                           const Preferences& preferences, QObject* parent)
    : QObject(parent), m_document(document), m_state(state), m_selection(selection),
      m_preferences(preferences)
{
    watchState();
}

void DocumentHost::watchState()
{
    // These are the signals of the state fields that editor() reads, so a new state field read
    // there needs its signal added here. Changes to the document's own fields, such as margins or
    // page size, are not connected; whoever makes them has to ask for an update.
    for (auto signal :
         {&EditorState::zoomChanged, &EditorState::focusModeChanged, &EditorState::isTypingChanged,
          &EditorState::showLayoutGuidesChanged, &EditorState::showColumnGuidesChanged,
          &EditorState::columnCountChanged, &EditorState::columnWidthsChanged,
          &EditorState::showHeaderChanged, &EditorState::showFooterChanged,
          &EditorState::headerHeightPtChanged, &EditorState::footerHeightPtChanged,
          &EditorState::differentFirstPageChanged, &EditorState::oddEvenHeadersChanged,
          &EditorState::pageNumberStartAtChanged, &EditorState::pageNumberFormatChanged,
          &EditorState::watermarkTextChanged, &EditorState::watermarkFontSizeChanged,
          &EditorState::watermarkColorChanged, &EditorState::watermarkRotationChanged})
        connect(&m_state, signal, this, &DocumentHost::scheduleUpdate);
}

RichTextEditor DocumentHost::editor() const
{
    const TarnoDocument& document = m_document;
    const EditorState& state = m_state;
    RichTextEditor editor;
    editor.attributedText = Binding<std::shared_ptr<QTextDocument>>::to(m_document.attributedText);
    editor.changeCount = Binding<qint64>::to(m_document.changeCount);
    // Selection and preferences are handed over by address, not copied, so both must outlive
    // whatever uses the description.
    editor.selectionState = &m_selection;
    editor.preferences = &m_preferences;
    editor.zoom = state.zoom();
    editor.pageWidth = document.pageWidth;
    editor.pageHeight = document.pageHeight;
    editor.marginTop = document.marginTop;
    editor.marginBottom = document.marginBottom;
    editor.marginLeft = document.marginLeft;
    editor.marginRight = document.marginRight;
    if (document.richDocument)
        editor.linePitch = document.richDocument->lineGrid.linePitch();
    editor.isEditable = true;
    editor.showLayoutGuides = state.showLayoutGuides();
    editor.showColumnGuides = state.showColumnGuides();
    editor.columnCount = state.columnCount();
    editor.columnWidths = state.columnWidths();
    // A stored zone shows even while its switch is off.
    const auto stored = [&](bool header) {
        // The test is for a null pointer, so a zone that exists but holds no text still counts as
        // stored.
        return std::any_of(allHeaderFooterZones.begin(), allHeaderFooterZones.end(),
                           [&](HeaderFooterZone zone) {
                               return isHeaderZone(zone) == header && document.zoneText(zone) != nullptr;
                           });
    };
    editor.showHeader = state.showHeader() || stored(true);
    editor.showFooter = state.showFooter() || stored(false);
    editor.headerHeight = state.headerHeightPt();
    editor.footerHeight = state.footerHeightPt();
    // The bands sit where a save puts them: where the file placed them, and
    // in a document made here at the distances its save writes.
    {
        const PageSetup page = document.pageSetup();
        // A distance off the page's half is a damaged value, not a place.
        const auto usable = [&](double distance) {
            // With a page height of 800, a distance of 36 is kept, while -1 and 400 are not, since
            // the upper bound is exclusive. An unusable distance stays unset, and an unusable
            // spacing becomes 0.
            return distance >= 0 && distance < document.pageHeight / 2 ? std::optional<qreal>(distance)
                                                                       : std::nullopt;
        };
        editor.headerDistance = usable(page.headerDistance);
        editor.footerDistance = usable(page.footerDistance);
        editor.headerSpacing = usable(page.headerSpacing).value_or(0);
        editor.footerSpacing = usable(page.footerSpacing).value_or(0);
    }
    editor.differentFirstPage = state.differentFirstPage();
    editor.oddEvenHeaders = state.oddEvenHeaders();
    editor.pageNumberStartAt = state.pageNumberStartAt();
    editor.pageNumberFormat = state.pageNumberFormat();
    editor.watermarkText = state.watermarkText();
    editor.watermarkFontSize = state.watermarkFontSize();
    editor.watermarkColor = state.watermarkColor();
    editor.watermarkRotation = state.watermarkRotation();
    // A colour string that cannot be parsed gives white paper; with no page colour at all, the
    // description keeps its own default.
    if (document.richDocument && document.richDocument->pageColor)
        editor.paperColor = colorFromHexString(QString::fromStdString(*document.richDocument->pageColor))
                                .value_or(QColor(Qt::white));
    editor.headerAttributedText = document.headerAttributedText;
    editor.footerAttributedText = document.footerAttributedText;
    editor.firstPageHeaderAttributedText = document.firstPageHeaderAttributedText;
    editor.firstPageFooterAttributedText = document.firstPageFooterAttributedText;
    editor.evenHeaderAttributedText = document.evenHeaderAttributedText;
    editor.evenFooterAttributedText = document.evenFooterAttributedText;
    editor.loadingText = document.loadingText;
    editor.isTyping = state.isTyping();
    editor.focusMode = state.focusMode();
    // The callbacks may be called after this host is gone, so they hold a guarded pointer and
    // check it first. The cast is needed because editor() is const while the callbacks change the
    // document and emit signals.
    QPointer<DocumentHost> self(const_cast<DocumentHost*>(this));
    editor.onTextChange = [self] {
        if (!self)
            return;
        // The document is told before the signal goes out, so listeners that read its text get the
        // edited version.
        self->m_document.textDidChange();
        emit self->textChanged();
    };
    // Each zone's text goes to that zone's own field; the editor raises the
    // change count itself.
    editor.onHeaderFooterChange = [self](HeaderFooterZone zone, std::shared_ptr<QTextDocument> text) {
        if (!self)
            return;
        self->m_document.zoneText(zone) = std::move(text);
        emit self->zoneChanged();
    };
    return editor;
}

PagedDocumentView* DocumentHost::makeView()
{
    // The pointer turns null when the view is destroyed, so a later call builds a new view and
    // installs the page rules, the menu commands and the footnote opener on it again.
    if (!m_view) {
        m_view = editor().makeView();
        RichTextCommands::installPageRules(m_view);
        RichTextCommands::installPageMenuCommands(m_view);
        // A click on a footnote number opens its note editor.
        if (QPointer<PageTextItem> item = m_view->textItem())
            item->setFootnoteOpener([item](int position) {
                if (item)
                    RichTextCommands::editFootnoteAt(CommandTarget(item.data()), position);
            });
    }
    return m_view;
}

void DocumentHost::updateView()
{
    // Cleared before anything else, even without a view, so a change raised while the view is
    // being updated can queue another turn, and a call already queued finds nothing left to do.
    m_updatePending = false;
    if (!m_view)
        return;
    ++m_updates;
    editor().updateView(m_view);
}

void DocumentHost::scheduleUpdate()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    // Queued with this object as context, so Qt drops the call if the host is destroyed first.
    // Three state signals in one turn queue one call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct updateView may have run since this was queued; the flag is then clear and
            // the second update is skipped.
            if (m_updatePending)
                updateView();
        },
        Qt::QueuedConnection);
}

} // namespace tarno
