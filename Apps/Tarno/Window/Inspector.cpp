/*
 * Builds the inspector's column of collapsible sections and keeps what they show in step with the
 * window's state and the text selection. The expansion of a section is read from the editor state,
 * and a user's toggle is written back there. Change signals from both sources lead to one queued
 * refresh, which reads the bodies of the expanded sections only. A section that is closed may
 * therefore hold old values until it is opened again.
 */
#include "Window/Inspector.h"

#include "Editor/TextSelectionState.h"
#include "Window/EditorState.h"
#include "Window/InspectorSection.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tarno {

namespace {

constexpr int topSpace = 12;
constexpr int bottomSpace = 20;

// The returned function runs later, when the section needs its body, and holds the context by
// reference. It must be given the m_context member, since the constructor's parameter is gone by
// then.
template <typename Body> InspectorSection::Builder builder(InspectorContext& context)
{
    return [&context] { return new Body(context); };
}

} // namespace

Inspector::Inspector(InspectorContext context, QWidget* parent)
    : QScrollArea(parent), m_context(std::move(context))
{
    setFrameShape(QFrame::NoFrame);
    // A click on a control passes focus to the first ancestor that takes it;
    // the panel must not be one, or every button would pull the keyboard out
    // of the text it acts on.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A thin bar only while the sections are taller than the panel.
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
                       "QScrollBar::handle:vertical { background: rgba(128,128,128,0.45); border-radius: 3px;"
                       " min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Set before the sections are bound below, because binding can expand a section and so build a
    // body from this context.
    m_context.changed = [this] { scheduleRefresh(); };

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, topSpace, 0, bottomSpace);
    column->setSpacing(0);

    // The place of an entry is the numeric value of its Section enumerator. Lookups index
    // m_sections with that value, so a new or moved section has to change in both places.
    const std::array<std::pair<QString, InspectorSection::Builder>, sectionCount> sections = {{
        {QStringLiteral("Selection"), builder<SelectionSectionBody>(m_context)},
        {QStringLiteral("Paragraph"), builder<ParagraphSectionBody>(m_context)},
        {QStringLiteral("Page Setup"), builder<PageSetupSectionBody>(m_context)},
        {QStringLiteral("Headers & Footers"), builder<HeaderFooterSectionBody>(m_context)},
        {QStringLiteral("Writing"), builder<WritingSectionBody>(m_context)},
        {QStringLiteral("Document Stats"), builder<DocStatsSectionBody>(m_context)},
    }};
    for (int k = 0; k < sectionCount; ++k) {
        m_sections[k] = new InspectorSection(sections[k].first, sections[k].second, content);
        column->addWidget(m_sections[k]);
        // A new body is filled at once instead of waiting for the next change. The connection is
        // made before bindSection, so sections that start expanded are covered too. The cast
        // relies on each builder above making an InspectorBody.
        connect(m_sections[k], &InspectorSection::bodyBuilt, this,
                [](QWidget* body) { static_cast<InspectorBody*>(body)->refresh(); });
    }
    // Takes up the spare height, so the sections stay together at the top.
    column->addStretch(1);
    setWidget(content);

    using S = EditorState;
    bindSection(Section::selection, &S::showSelectionSection, &S::setShowSelectionSection,
                &S::showSelectionSectionChanged);
    bindSection(Section::paragraph, &S::showParagraphSection, &S::setShowParagraphSection,
                &S::showParagraphSectionChanged);
    bindSection(Section::pageSetup, &S::showPageSetupSection, &S::setShowPageSetupSection,
                &S::showPageSetupSectionChanged);
    bindSection(Section::headerFooter, &S::showHeaderFooterSection, &S::setShowHeaderFooterSection,
                &S::showHeaderFooterSectionChanged);
    bindSection(Section::writing, &S::showWritingSection, &S::setShowWritingSection,
                &S::showWritingSectionChanged);
    bindSection(Section::docStats, &S::showDocStatsSection, &S::setShowDocStatsSection,
                &S::showDocStatsSectionChanged);

    watch(&m_context.state);
    watch(&m_context.selection);
}

// Ties one section to its flag in the editor state, in both directions. The three member pointers
// must belong to the same flag, or a toggle would write one flag and read another.
void Inspector::bindSection(Section which, bool (EditorState::*get)() const, void (EditorState::*set)(bool),
                            void (EditorState::*changed)())
{
    InspectorSection* section = m_sections[static_cast<int>(which)];
    EditorState& state = m_context.state;
    section->setExpanded((state.*get)());
    connect(section, &InspectorSection::expandedEdited, this, [&state, set](bool on) { (state.*set)(on); });
    // The section is the context object here, so the connection ends when the section is
    // destroyed.
    connect(&state, changed, section, [this, section, &state, get] {
        section->setExpanded((state.*get)());
        // A section opened again shows what changed while it was closed.
        if (section->isExpanded())
            scheduleRefresh();
    });
}

// Every property of the source that announces its changes asks for a read.
void Inspector::watch(QObject* source)
{
    const QMetaObject* meta = source->metaObject();
    // The method is looked up by its text at run time, so it has to stay invokable and keep this
    // exact signature. After a rename the code would still compile, but the lookup would find
    // nothing to connect.
    const QMetaMethod schedule = metaObject()->method(metaObject()->indexOfMethod("scheduleRefresh()"));
    // Starting at the offset leaves out inherited properties such as objectName. Two properties
    // that share a signal are connected twice, which the pending flag in scheduleRefresh makes
    // harmless.
    for (int k = meta->propertyOffset(); k < meta->propertyCount(); ++k) {
        const QMetaProperty property = meta->property(k);
        if (!property.hasNotifySignal())
            continue;
        QObject::connect(source, property.notifySignal(), this, schedule);
    }
}

void Inspector::reveal(Section which)
{
    // The section was just expanded and the panel perhaps just shown: their
    // sizes are known only after the pending layout requests ran.
    QPointer<InspectorSection> section = m_sections[static_cast<int>(which)];
    QMetaObject::invokeMethod(
        this,
        [this, section] {
            // The call is queued, so the section may be gone by the time it runs; the QPointer is
            // then null.
            if (!section)
                return;
            if (QLayout* column = widget()->layout())
                column->activate();
            QCoreApplication::sendPostedEvents(widget(), QEvent::LayoutRequest);
            // If the content is 900 tall in a 500 tall viewport, the maximum is 400: a section at
            // y = 150 scrolls to 150, one at y = 600 stops at 400.
            verticalScrollBar()->setValue(std::min(section->y(), verticalScrollBar()->maximum()));
        },
        Qt::QueuedConnection);
}

QWidget* Inspector::bodyOf(Section which) const
{
    InspectorSection* section = m_sections[static_cast<int>(which)];
    QWidget* holder = section->body();
    if (!holder)
        return nullptr;
    // The section's body is a holder around the real one. Searching direct children only keeps a
    // nested widget from being picked.
    return holder->findChild<InspectorBody*>(QString(), Qt::FindDirectChildrenOnly);
}

void Inspector::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct refresh() since the request has cleared the flag and done the work, so the
            // queued call then does nothing.
            if (m_refreshPending)
                refresh();
        },
        Qt::QueuedConnection);
}

void Inspector::refresh()
{
    // Cleared before the bodies are read, so a change raised during the read queues another
    // refresh instead of being dropped.
    m_refreshPending = false;
    ++m_refreshes;
    for (InspectorSection* section : m_sections) {
        // Skipping closed sections is sound because bindSection schedules a refresh when one opens
        // again.
        if (!section->isExpanded() || !section->body())
            continue;
        if (auto* body = section->body()->findChild<InspectorBody*>(QString(), Qt::FindDirectChildrenOnly))
            body->refresh();
    }
}

} // namespace tarno
