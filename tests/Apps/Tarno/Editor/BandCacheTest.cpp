// The copies of zone texts the bands are drawn from: one for every page
// whose band shows the same, one for each page where the fields differ,
// and a new one as soon as the zone changes.

#include "EditorTestSupport.h"

#include "Editor/BandCache.h"
#include "Editor/HeaderFooterBand.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace tarno {
namespace {

std::unique_ptr<QTextDocument> zoneOf(const QString& text)
{
    auto zone = std::make_unique<QTextDocument>();
    HeaderFooterBand::prepareZoneDocument(*zone);
    QTextCursor(zone.get()).insertText(text);
    return zone;
}

PageFields page(int number)
{
    return PageFields{number, 9, QStringLiteral("decimal")};
}

TEST(BandCache, PagesShareACopyUnlessTheFieldsTheZoneHoldsDiffer)
{
    test::ensureApp();
    const QDateTime now = QDateTime::currentDateTime();
    struct Case
    {
        const char* text;
        bool ownCopies;
        const char* secondShows;
    };
    const Case cases[] = {
        {"Report", false, "Report"},     {"{pages} pages", false, "9 pages"}, {"{date}", false, nullptr},
        {"Page {page}", true, "Page 2"}, {"{pageXofY}", true, "Page 2 of 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto zone = zoneOf(QString::fromUtf8(c.text));
        BandCache cache;
        const int before = HeaderFooterBand::layoutsMade();
        const QTextDocument* first = &cache.band(*zone, 400, page(1), now);
        const QTextDocument& second = cache.band(*zone, 400, page(2), now);
        EXPECT_EQ(&second != first, c.ownCopies);
        EXPECT_EQ(HeaderFooterBand::layoutsMade() - before, c.ownCopies ? 2 : 1);
        if (c.secondShows)
            EXPECT_EQ(second.toPlainText(), QString::fromUtf8(c.secondShows));
        // Page 1 again: its copy is kept.
        cache.band(*zone, 400, page(1), now);
        EXPECT_EQ(HeaderFooterBand::layoutsMade() - before, c.ownCopies ? 2 : 1);
        // Another width is another band.
        cache.band(*zone, 300, page(1), now);
        EXPECT_EQ(HeaderFooterBand::layoutsMade() - before, c.ownCopies ? 3 : 2);
    }
}

TEST(BandCache, AChangeOfTheZoneIsShownByTheNextBand)
{
    test::ensureApp();
    const QDateTime now = QDateTime::currentDateTime();
    const auto zone = zoneOf(QStringLiteral("Report"));
    BandCache cache;
    ASSERT_EQ(cache.band(*zone, 400, page(1), now).toPlainText(), QStringLiteral("Report"));

    QTextCursor cursor(zone.get());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" 2"));
    EXPECT_EQ(cache.band(*zone, 400, page(1), now).toPlainText(), QStringLiteral("Report 2"));

    cursor.select(QTextCursor::Document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    const QTextDocument& emboldened = cache.band(*zone, 400, page(1), now);
    EXPECT_EQ(emboldened.begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);

    // A font set on the zone tells nothing of itself.
    QFont font = zone->defaultFont();
    font.setPointSizeF(20);
    zone->setDefaultFont(font);
    EXPECT_EQ(cache.band(*zone, 400, page(1), now).defaultFont().pointSizeF(), 20);

    // A zone that goes takes its copies with it; the cache stays usable.
    auto other = zoneOf(QStringLiteral("Other"));
    cache.band(*other, 400, page(1), now);
    other.reset();
    EXPECT_EQ(cache.band(*zoneOf(QStringLiteral("New")), 400, page(1), now).toPlainText(),
              QStringLiteral("New"));
}

} // namespace
} // namespace tarno
