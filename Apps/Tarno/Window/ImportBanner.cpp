/*
 * Lays out and fills the strip shown for an imported document: an icon, the source, a line of
 * advice and a close button. The close button only emits a signal, so hiding the strip is left to
 * whoever listens.
 */
#include "Window/ImportBanner.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/SymbolLabel.h"
#include "Window/NoticeStrip.h"
#include "Window/SidebarParts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

namespace tarno {

ImportBanner::ImportBanner(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    row->addWidget(new SymbolLabel(QStringLiteral("info.circle"), 12, SuiteTheme::textSecondary(), this));
    m_source = makeSecondaryLabel(QString(), 11, this, 1.0, QFont::Medium);
    m_advice = makeSecondaryLabel(QStringLiteral("Save as DOCX, Markdown, RTF, or ODT to keep formatting"),
                                  11, this, 0.8);
    row->addWidget(m_source);
    row->addWidget(m_advice);
    row->addStretch(1);
    m_close = makeSymbolButton(QStringLiteral("xmark"), 10, this);
    row->addWidget(m_close);
    connect(m_close, &QAbstractButton::clicked, this, &ImportBanner::closeRequested);
}

void ImportBanner::setSource(const QString& source)
{
    m_source->setText(QStringLiteral("Imported from %1").arg(source));
}

void ImportBanner::setNotice(const QString& notice)
{
    // An empty notice leaves the advice as it stands.
    if (notice.isEmpty())
        return;
    m_advice->setText(notice);
    // Whether the source shows is decided from its text at this moment, so setSource has to come
    // before setNotice when there are both.
    m_source->setVisible(!m_source->text().isEmpty());
}

void ImportBanner::paintEvent(QPaintEvent*)
{
    NoticeStrip::paintBackground(*this);
}

} // namespace tarno
