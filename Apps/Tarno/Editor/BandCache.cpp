/*
 * Serves header and footer bands from copies already laid out, making a new one only when none
 * stored for the zone has an equal key. A request first finds or rebuilds the zone's record, reads
 * from it which page values matter, then searches that zone's copies. An edit, the zone's
 * destruction or a changed default font drops the record with its copies, while one use counter
 * shared by the zones decides what goes when the limit across them is reached.
 */
#include "Editor/BandCache.h"

#include "Document/Text/FramePlacementValue.h"
#include "Document/Text/TextAttributes.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tarno {

BandCache::BandCache() = default;

BandCache::~BandCache() = default;

// Does nothing for an unknown zone. The connections must go with the record, or a rebuilt one
// would add a second pair beside the old. This also runs while the zone is being destroyed, so the
// pointer serves only as a map key.
void BandCache::forget(const QTextDocument* zone)
{
    const auto found = m_zones.find(zone);
    if (found == m_zones.end())
        return;
    QObject::disconnect(found->second.changed);
    QObject::disconnect(found->second.gone);
    m_zones.erase(found);
}

BandCache::Zone& BandCache::zoneOf(const QTextDocument& zone)
{
    const auto found = m_zones.find(&zone);
    // A font set on the zone is no change of its content: nothing tells of it.
    if (found != m_zones.end() && found->second.font == zone.defaultFont())
        return found->second;
    forget(&zone);
    Zone& made = m_zones[&zone];
    made.font = zone.defaultFont();
    const QString text = zone.toPlainText();
    // The combined token shows both numbers, so it sets both flags.
    made.page = text.contains(FieldTokens::page) || text.contains(FieldTokens::pageXofY);
    made.pages = text.contains(FieldTokens::pages) || text.contains(FieldTokens::pageXofY);
    made.date = text.contains(FieldTokens::date);
    made.time = text.contains(FieldTokens::time);
    for (QTextBlock block = zone.begin(); block.isValid() && !(made.framed && made.fileName);
         block = block.next()) {
        made.framed = made.framed || (blockFrame(block.blockFormat()) && !QTextCursor(block).currentTable());
        for (auto it = block.begin(); !it.atEnd() && !made.fileName; ++it)
            made.fileName = stringValue(it.fragment().charFormat(), TextKeys::fieldSpans).has_value();
    }
    const QTextDocument* key = &zone;
    // Any edit, of characters or of formats, changes what the bands show.
    made.changed =
        QObject::connect(&zone, &QTextDocument::contentsChange, &m_watcher, [this, key] { forget(key); });
    made.gone = QObject::connect(&zone, &QObject::destroyed, &m_watcher, [this, key] { forget(key); });
    return made;
}

BandCache::Key BandCache::keyOf(const Zone& zone, qreal width, const PageFields& fields, const QDateTime& now,
                                const HeaderFooterBand::BandPage& page) const
{
    Key key{width, {}, {}, {}};
    if (zone.framed) {
        key.paper = page.paper;
        key.textArea = page.textArea;
    }
    // Values go in without labels: keys are compared only within one zone, whose flags fix the
    // order. In plain digits, page 3 with a last number of 12 gives "3", "12" when the zone holds
    // both.
    if (zone.page)
        key.shown.append(formatPageNumber(fields.number, fields.format));
    if (zone.pages)
        key.shown.append(formatPageNumber(fields.lastNumber, fields.format));
    const QLocale locale;
    if (zone.date)
        key.shown.append(mediumDateText(now.date(), locale));
    if (zone.time)
        key.shown.append(shortTimeText(now.time(), locale));
    if (zone.fileName)
        key.shown.append(fields.filePath);
    return key;
}

void BandCache::makeRoom()
{
    std::size_t count = 0;
    for (const auto& [text, zone] : m_zones)
        count += zone.copies.size();
    // Leaves one place free: at 32 copies one goes, and the caller adds to the remaining 31. The
    // lowest stamp across the zones marks the copy unused for longest.
    while (count >= maximumCopies) {
        std::vector<Copy>* oldestIn = nullptr;
        std::size_t oldest = 0;
        for (auto& [text, zone] : m_zones) {
            for (std::size_t k = 0; k < zone.copies.size(); ++k) {
                if (!oldestIn || zone.copies[k].used < (*oldestIn)[oldest].used) {
                    oldestIn = &zone.copies;
                    oldest = k;
                }
            }
        }
        oldestIn->erase(oldestIn->begin() + std::ptrdiff_t(oldest));
        --count;
    }
}

QTextDocument& BandCache::band(const QTextDocument& zone, qreal width, const PageFields& fields,
                               const QDateTime& now, const HeaderFooterBand::BandPage& page)
{
    Zone& record = zoneOf(zone);
    Key key = keyOf(record, width, fields, now, page);
    const auto found = std::find_if(record.copies.begin(), record.copies.end(),
                                    [&key](const Copy& copy) { return copy.key == key; });
    if (found != record.copies.end()) {
        found->used = ++m_clock;
        return *found->text;
    }
    // Done before the new copy is added, so that one cannot be the copy evicted. This zone may
    // lose copies here too, but its record stays in the map, so the reference holds.
    makeRoom();
    std::unique_ptr<QTextDocument> text = HeaderFooterBand::bandDocument(zone, width, fields, now, page);
    record.copies.push_back(Copy{std::move(key), std::move(text), ++m_clock});
    return *record.copies.back().text;
}

qreal BandCache::contentHeight(const QTextDocument& zone, qreal width, const PageFields& fields,
                               const QDateTime& now)
{
    // Written as a negation so that a NaN width gives 0 too.
    if (zone.isEmpty() || !(width > 0))
        return 0;
    return band(zone, width, fields, now).documentLayout()->documentSize().height();
}

} // namespace tarno
