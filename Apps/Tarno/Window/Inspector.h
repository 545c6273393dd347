#pragma once

#include "Window/InspectorSections.h"

#include <QScrollArea>

#include <array>

namespace tarno {

class InspectorSection;

// The inspector panel: a vertical scroll area 280 points wide of six
// collapsible sections (Selection, Paragraph, Page Setup, Headers & Footers,
// Writing, Document Stats). The expansion of each lives in the window's
// state; a section's body is built the first time it is expanded.
//
// What the sections show is read again after any change of the window's
// state or the selection state, at most once per event-loop turn, and only
// for the sections that are expanded.
class Inspector : public QScrollArea
{
    Q_OBJECT
public:
    enum class Section
    {
        selection,
        paragraph,
        pageSetup,
        headerFooter,
        writing,
        docStats,
    };
    static constexpr int sectionCount = 6;

    // The context's references must outlive the inspector.
    explicit Inspector(InspectorContext context, QWidget* parent = nullptr);

    InspectorSection& section(Section which) const { return *m_sections[static_cast<int>(which)]; }
    // The section's body, or null until it was first expanded.
    template <typename Body> Body* body(Section which) const { return qobject_cast<Body*>(bodyOf(which)); }

    // Scrolls the section's title to the top of the panel, or as near as the
    // sections below it allow, once the panel has laid out what it holds.
    void reveal(Section which);

    // Reads every shown value now.
    void refresh();
    // Reads them on the next event-loop turn; requests before then merge.
    Q_INVOKABLE void scheduleRefresh();
    bool isRefreshPending() const { return m_refreshPending; }
    // How many times the sections were read (for tests).
    int refreshCount() const { return m_refreshes; }

private:
    QWidget* bodyOf(Section which) const;
    void watch(QObject* source);
    void bindSection(Section which, bool (EditorState::*get)() const, void (EditorState::*set)(bool),
                     void (EditorState::*changed)());

    InspectorContext m_context;
    std::array<InspectorSection*, sectionCount> m_sections{};
    bool m_refreshPending = false;
    int m_refreshes = 0;
};

} // namespace tarno
