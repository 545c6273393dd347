#pragma once

// The laid-out copies of the zone texts the header and footer bands show.
// A copy is made the first time a band asks for it and serves every page
// whose band shows the same: the same zone, as wide, with the same values in
// the field tokens the zone holds. A change of the zone drops its copies, so
// a band is laid out once per change of its text and of what its fields
// show, not once per page drawn.

#include "Editor/FieldTokens.h"
#include "Editor/HeaderFooterBand.h"

#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QRectF>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QTextDocument;

namespace tarno {

class BandCache
{
public:
    BandCache();
    ~BandCache();
    BandCache(const BandCache&) = delete;
    BandCache& operator=(const BandCache&) = delete;

    // The copy HeaderFooterBand::bandDocument makes of `zone` for a band of
    // `width` on a page whose fields show `fields` at `now`, its paper and
    // text area `page` in the band's coordinates. The cache owns it; it
    // stays valid until the next call or a change of the zone, so draw it
    // at once.
    QTextDocument& band(const QTextDocument& zone, qreal width, const PageFields& fields,
                        const QDateTime& now, const HeaderFooterBand::BandPage& page = {});
    // The height of that copy; 0 for an empty zone or a band without width.
    qreal contentHeight(const QTextDocument& zone, qreal width, const PageFields& fields,
                        const QDateTime& now);

private:
    // What a copy depends on beside the zone's own text.
    struct Key
    {
        qreal width = 0;
        // Only a zone with framed paragraphs places them on the page.
        QRectF paper;
        QRectF textArea;
        // The values of the fields the zone holds.
        QStringList shown;
        bool operator==(const Key&) const = default;
    };
    struct Copy
    {
        Key key;
        std::unique_ptr<QTextDocument> text;
        std::uint64_t used = 0;
    };
    // What was read of a zone when its first copy was made; dropped with its
    // copies when the zone changes.
    struct Zone
    {
        QFont font;
        bool framed = false;
        bool page = false;
        bool pages = false;
        bool date = false;
        bool time = false;
        bool fileName = false;
        std::vector<Copy> copies;
        QMetaObject::Connection changed;
        QMetaObject::Connection gone;
    };

    Zone& zoneOf(const QTextDocument& zone);
    void forget(const QTextDocument* zone);
    Key keyOf(const Zone& zone, qreal width, const PageFields& fields, const QDateTime& now,
              const HeaderFooterBand::BandPage& page) const;
    void makeRoom();

    // A header or footer holds a few lines; a band whose fields change from
    // page to page (a page number) needs a copy per page in sight, and a
    // page drawn at a quarter of its size shows a dozen.
    static constexpr std::size_t maximumCopies = 32;

    // The receiver of the zones' signals, whose connections end with it.
    QObject m_watcher;
    std::map<const QTextDocument*, Zone> m_zones;
    std::uint64_t m_clock = 0;
};

} // namespace tarno
