#include "Document/Text/SectionBreaks.h"

#include "Document/Text/HeaderFooterZone.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <cctype>

namespace tarno {

std::optional<DocumentSection> sectionOf(const QTextFormat& format)
{
    const QVariant value = format.property(sectionProperty);
    if (value.metaType() != QMetaType::fromType<DocumentSection>())
        return std::nullopt;
    return value.value<DocumentSection>();
}

void setSection(QTextFormat& format, const DocumentSection& section)
{
    format.setProperty(sectionProperty, QVariant::fromValue(section));
}

bool isBodyBlock(const QTextBlock& block)
{
    const QTextDocument* document = block.document();
    for (QTextFrame* frame = document->frameAt(block.position()); frame && frame != document->rootFrame();
         frame = frame->parentFrame()) {
        if (qobject_cast<QTextTable*>(frame))
            return false;
    }
    return true;
}

namespace {

// The settings the break at `position` carries: one lookup in the
// document's fragment map, so a paragraph of many runs costs no more than
// a short one.
std::optional<DocumentSection> sectionAtPosition(const QTextDocument& document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(position + 1);
    return sectionOf(cursor.charFormat());
}

// Every U+001D of `block` from `from` (a document position) up to `to`.
void collectBreaks(const QTextBlock& block, int from, int to, std::vector<int>& into)
{
    const QString text = block.text();
    const int start = block.position();
    for (qsizetype k = text.indexOf(sectionBreakChar, std::max(0, from - start)); k >= 0;
         k = text.indexOf(sectionBreakChar, k + 1)) {
        if (start + int(k) >= to)
            break;
        into.push_back(start + int(k));
    }
}

// Every U+001D in [from, to), cells included, in text order.
std::vector<int> scanBreaks(const QTextDocument& document, int from, int to)
{
    std::vector<int> positions;
    // A keystroke looks at its own characters, not at its whole paragraph,
    // which in a long one would be copied on every key.
    constexpr int fewCharacters = 64;
    if (to - from <= fewCharacters) {
        for (int position = from; position < to; ++position) {
            if (document.characterAt(position) == sectionBreakChar)
                positions.push_back(position);
        }
        return positions;
    }
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next())
        collectBreaks(block, from, to, positions);
    return positions;
}

// Keeps the positions of a document's section-break characters in step
// with its edits, so that asking which section holds the caret costs a
// binary search instead of a walk back through every paragraph (which,
// copying each paragraph's text, took ~10 ms per key at the end of a long
// document). An edit moves the positions after it and looks again only at
// the characters it added.
//
// A document announces each edit's range only while it has a layout (the
// editor's text always has one); without one, some of its edits say
// nothing and some only half. The revision the document counts for every
// edit then tells that the positions are out of date, and the next query
// scans the whole text once.
class SectionBreakIndex : public QObject
{
public:
    explicit SectionBreakIndex(QTextDocument* document) : QObject(document), m_document(*document)
    {
        connect(document, &QTextDocument::contentsChange, this, &SectionBreakIndex::applyChange,
                Qt::DirectConnection);
        connect(document, &QTextDocument::documentLayoutChanged, this, &SectionBreakIndex::layoutChanged,
                Qt::DirectConnection);
        // Every edit ends with this, announced or not; the revision alone
        // misses what an edit block changed after a query in its middle.
        connect(
            document, &QTextDocument::contentsChanged, this,
            [this] {
                if (!m_announced)
                    m_revision = -1;
            },
            Qt::DirectConnection);
        layoutChanged();
    }

    const std::vector<int>& positions()
    {
        if (m_document.revision() != m_revision)
            rescan();
        return m_positions;
    }

    static int fullScans;

private:
    void layoutChanged()
    {
        // The layout is the document's child from the moment it is set.
        m_announced =
            m_document.findChild<QAbstractTextDocumentLayout*>(QString(), Qt::FindDirectChildrenOnly);
        m_revision = -1;
    }

    void rescan()
    {
        ++fullScans;
        m_positions = scanBreaks(m_document, 0, m_document.characterCount());
        m_revision = m_document.revision();
    }

    void applyChange(int from, int removed, int added)
    {
        if (!m_announced)
            return;
        // The revision counts edits and moves before their change is
        // announced. If it has not moved since the positions were last
        // brought up to date, something already looked during this edit (a
        // query in an edit block's first steps) or the edit is announced in
        // two parts: the change cannot be applied on top, so look again.
        if (m_revision == m_document.revision()) {
            rescan();
            return;
        }
        if (m_revision < 0)
            return;
        const int removedEnd = from + removed;
        const int shift = added - removed;
        std::vector<int> kept;
        kept.reserve(m_positions.size());
        auto it = m_positions.begin();
        for (; it != m_positions.end() && *it < from; ++it)
            kept.push_back(*it);
        it = std::lower_bound(it, m_positions.end(), removedEnd);
        // What the edit put in (or re-formatted) is looked at again.
        if (added > 0) {
            const std::vector<int> inserted = scanBreaks(m_document, from, from + added);
            kept.insert(kept.end(), inserted.begin(), inserted.end());
        }
        for (; it != m_positions.end(); ++it)
            kept.push_back(*it + shift);
        m_positions = std::move(kept);
        m_revision = m_document.revision();
    }

    const QTextDocument& m_document;
    std::vector<int> m_positions;
    // The document revision the positions hold for; -1 when they are out
    // of date.
    int m_revision = -1;
    bool m_announced = false;
};

int SectionBreakIndex::fullScans = 0;

constexpr const char* indexProperty = "tarnoSectionBreakIndex";

// The positions of every U+001D of `document`, cells included. A document
// that lives on another thread (a save reading the text) is scanned anew:
// the index belongs to the document's own thread.
std::vector<int> breakPositions(const QTextDocument& document)
{
    if (document.thread() != QThread::currentThread())
        return scanBreaks(document, 0, document.characterCount());
    auto& owner = const_cast<QTextDocument&>(document);
    auto* index = dynamic_cast<SectionBreakIndex*>(owner.property(indexProperty).value<QObject*>());
    // A copied document may carry the property over: the index must be its own.
    if (!index || index->parent() != &owner) {
        index = new SectionBreakIndex(&owner);
        owner.setProperty(indexProperty, QVariant::fromValue<QObject*>(index));
    }
    return index->positions();
}

bool inBody(const QTextDocument& document, int position)
{
    return isBodyBlock(document.findBlock(position));
}

} // namespace

int sectionBreakFullScans()
{
    return SectionBreakIndex::fullScans;
}

std::vector<SectionBreak> sectionBreaks(const QTextDocument& document)
{
    std::vector<SectionBreak> breaks;
    for (const int position : breakPositions(document)) {
        if (inBody(document, position))
            breaks.push_back({position, sectionAtPosition(document, position)});
    }
    return breaks;
}

std::vector<DocumentSection> laterSectionsOf(const QTextDocument& document, const DocumentSection& first)
{
    std::vector<DocumentSection> sections;
    for (const SectionBreak& sectionBreak : sectionBreaks(document)) {
        const DocumentSection& previous = sections.empty() ? first : sections.back();
        sections.push_back(sectionBreak.section ? *sectionBreak.section : continuedSection(previous));
    }
    return sections;
}

namespace {

// Blocks with more than empty paragraphs: a header of one empty paragraph
// shows nothing and needs no band.
bool showsSomething(const std::vector<DocumentBlock>& blocks)
{
    return std::any_of(blocks.begin(), blocks.end(), [](const DocumentBlock& block) {
        const auto* paragraph = std::get_if<Paragraph>(&block);
        if (!paragraph)
            return true;
        return std::any_of(paragraph->runs.begin(), paragraph->runs.end(), [](const Run& run) {
            const auto* text = std::get_if<TextRun>(&run);
            return !text || std::any_of(text->text.begin(), text->text.end(),
                                        [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
        });
    });
}

} // namespace

bool laterSectionShowsZone(const QTextDocument& document, bool header)
{
    for (const SectionBreak& sectionBreak : sectionBreaks(document)) {
        if (!sectionBreak.section)
            continue;
        for (const HeaderFooterZone zone : allHeaderFooterZones) {
            const auto& blocks = zoneBlocks(*sectionBreak.section, zone);
            if (isHeaderZone(zone) == header && blocks && showsSomething(*blocks))
                return true;
        }
    }
    return false;
}

std::optional<SectionBreak> sectionBreakBefore(const QTextDocument& document, int position)
{
    const std::vector<int> positions = breakPositions(document);
    for (auto it = std::lower_bound(positions.begin(), positions.end(), position); it != positions.begin();) {
        --it;
        if (inBody(document, *it))
            return SectionBreak{*it, sectionAtPosition(document, *it)};
    }
    return std::nullopt;
}

void setSectionAt(QTextDocument& document, int position, const DocumentSection& section)
{
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    setSection(format, section);
    cursor.mergeCharFormat(format);
}

} // namespace tarno
