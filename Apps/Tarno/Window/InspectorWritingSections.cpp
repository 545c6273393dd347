#include "Document/Preferences.h"
#include "Window/EditorState.h"
#include "Window/InspectorBlocks.h"
#include "Window/InspectorSections.h"

#include <QVBoxLayout>

#include <algorithm>

namespace tarno {

namespace {
// Words read in a minute, for the reading-time estimate.
constexpr int wordsPerMinute = 200;
} // namespace

WritingSectionBody::WritingSectionBody(InspectorContext& context)
    : InspectorBody(context), m_dim(new InspectorSwitch(this)), m_focus(new InspectorSwitch(this))
{
    QVBoxLayout* column = inspectorColumn(this);
    column->addWidget(inspectorToggleRow(QStringLiteral("Dim While Writing"), m_dim));
    column->addWidget(inspectorToggleRow(QStringLiteral("Focus Mode"), m_focus));
    // The preference is the one switch for every window: each window follows
    // its change.
    connect(m_dim, &QAbstractButton::clicked, this, [this](bool on) {
        m_context.preferences.setValue(QLatin1String(PreferenceKeys::dimWhileWriting), on);
        m_context.changed();
    });
    // The switch shows focus mode; flipping it asks the window to enter or
    // leave, and the switch then follows what the window did.
    connect(m_focus, &QAbstractButton::clicked, this, [this] {
        if (m_context.toggleFocusMode)
            m_context.toggleFocusMode();
        m_context.changed();
    });
}

void WritingSectionBody::refresh()
{
    m_dim->setChecked(m_context.preferences.dimWhileWriting());
    m_focus->setChecked(m_context.state.focusMode());
}

DocStatsSectionBody::DocStatsSectionBody(InspectorContext& context) : InspectorBody(context)
{
    QVBoxLayout* column = inspectorColumn(this);
    const auto row = [this, column](const QString& label) {
        auto* value = new InspectorText(QString(), 13, QFont::Normal, InspectorTone::primary());
        column->addWidget(statRow(label, value));
        return value;
    };
    m_words = row(QStringLiteral("Words"));
    m_characters = row(QStringLiteral("Characters"));
    m_pages = row(QStringLiteral("Pages"));
    m_reading = row(QStringLiteral("Reading time"));
}

QString DocStatsSectionBody::readingTime(int words)
{
    return QStringLiteral("~%1 min").arg(std::max(1, words / wordsPerMinute));
}

void DocStatsSectionBody::refresh()
{
    const EditorState& state = m_context.state;
    // Plain digits, never grouped or localised.
    m_words->setText(QString::number(state.wordCount()));
    m_characters->setText(QString::number(state.charCount()));
    m_pages->setText(QString::number(state.pageCount()));
    m_reading->setText(readingTime(state.wordCount()));
}

QStringList DocStatsSectionBody::values() const
{
    return {m_words->text(), m_characters->text(), m_pages->text(), m_reading->text()};
}

} // namespace tarno
