/*
 * Builds a centred message naming the file being opened, with a smaller note below it that stays
 * hidden until setNote gives it text. Both labels take their colour through a theme binding.
 */
#include "Shell/OpeningPlaceholder.h"

#include "Themes/SuiteTheme.h"
#include "Themes/ThemeColorBinding.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarno {

OpeningPlaceholder::OpeningPlaceholder(const QString& fileName, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("openingPlaceholder"));
    auto* column = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Opening \u201c%1\u201d\u2026").arg(fileName), this);
    label->setObjectName(QStringLiteral("openingLabel"));
    // The name is shown as it is, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(SuiteTheme::systemFont(15));
    ThemeColorBinding::bind(label, QPalette::WindowText, SuiteTheme::textSecondary());
    // This stretch and the equal one after the note share the spare height, which keeps the two
    // labels together in the middle.
    column->addStretch();
    column->addWidget(label);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("openingNote"));
    m_note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_note->setWordWrap(true);
    m_note->setFont(SuiteTheme::systemFont(12));
    ThemeColorBinding::bind(m_note, QPalette::WindowText, SuiteTheme::textSecondary());
    m_note->hide();
    column->addWidget(m_note);
    column->addStretch();
}

// An empty note hides the label, so the layout gives it no room and the name moves back to the
// centre.
void OpeningPlaceholder::setNote(const QString& note)
{
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

} // namespace tarno
