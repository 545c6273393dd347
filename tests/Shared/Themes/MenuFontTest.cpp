#include "Themes/MenuFont.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QScreen>

#include <gtest/gtest.h>

namespace tarno {
namespace {

TEST(MenuFont, MenusAndListsKeepTheirSizeAfterThePagesSetTheirFaceAtTheSamePixelSize)
{
    // A size no other test gives the interface, so that nothing has
    // rendered the face at this pixel size before the page does.
    const QFont desktop = QApplication::font();
    QFont interface = desktop;
    interface.setPointSizeF(10.5);
    QApplication::setFont(interface);
    keepMenusInTheirFont();
    // Worked out, not asked of the font: asking would render the face at
    // this size ahead of the page.
    const int pixels = qRound(10.5 * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72);

    // The pages' device: 72 dpi, where a point is a pixel.
    QImage page(8, 8, QImage::Format_RGB32);
    page.setDotsPerMeterX(2835);
    page.setDotsPerMeterY(2835);
    QFont body(interface.family());
    body.setPointSizeF(pixels);
    EXPECT_GT(QFontMetricsF(body, &page).height(), 0);

    QMenu menu;
    const QString label = QStringLiteral("Paste with Original Formatting");
    menu.addAction(label);
    QComboBox list;
    list.addItem(label);
    // As showing them does, before a menu measures its items.
    menu.ensurePolished();
    list.ensurePolished();
    // The style draws an item at the point size it reads back from the
    // font; the menu is as wide as the label in its own font.
    for (const QFont& font : {menu.font(), list.font()})
        EXPECT_NEAR(QFontInfo(font).pointSizeF(), 10.5, 0.5);
    QFont drawn = menu.font();
    drawn.setPointSizeF(QFontInfo(menu.font()).pointSizeF());
    EXPECT_LT(QFontMetricsF(drawn, &menu).horizontalAdvance(label), menu.sizeHint().width());

    QApplication::setFont(desktop);
}

} // namespace
} // namespace tarno
