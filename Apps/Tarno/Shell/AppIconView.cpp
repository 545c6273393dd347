/*
 * Settles once, on construction, whether an icon can be shown, and paints either that icon or a
 * monogram tile on each paint event.
 */
#include "Shell/AppIconView.h"

#include "Themes/SuiteTheme.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace tarno {

AppIconView::AppIconView(const QString& iconPath, int side, const Monogram& monogram, QWidget* parent)
    : QWidget(parent), m_monogram(monogram)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // QIcon of a missing file is not null; it only has no sizes.
    if (!iconPath.isEmpty() && QFile::exists(iconPath)) {
        QIcon icon(iconPath);
        // An icon that draws at any size may list none, so a trial pixmap at `side` can admit it
        // too. When both tests fail, m_icon stays null, which is what paintEvent and
        // showsMonogram() go by.
        if (!icon.availableSizes().isEmpty() || !icon.pixmap(side, side).isNull())
            m_icon = icon;
    }
}

void AppIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_icon.isNull()) {
        m_icon.paint(&painter, rect());
        return;
    }
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), m_monogram.cornerRadius, m_monogram.cornerRadius);
    painter.fillPath(tile, m_monogram.fill.resolved(this));
    painter.setPen(Qt::white);
    painter.setFont(SuiteTheme::systemFont(m_monogram.letterPoints, QFont::Bold));
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("T"));
}

} // namespace tarno
