#include "Editor/Pdf/PdfPaintEngine.h"

#include <QTextLayout>
#include <QVarLengthArray>

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace tarno {

// Text: announced runs matched to what Qt draws, glyphs written as strings
// in embedded fonts tied back to their characters, and the font objects
// written at the end.

namespace {

// The code points of `text`, each as its own string.
QStringList codePoints(const QString& text)
{
    QStringList out;
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k].isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate()) {
            out.append(text.mid(k, 2));
            ++k;
        } else {
            out.append(QString(text[k]));
        }
    }
    return out;
}

} // namespace

void PdfPaintEngine::drawTextItem(const QPointF& p, const QTextItem& item)
{
    // Text drawn without ink (a section break the text keeps) leaves
    // nothing on the page, its characters included.
    if (m_pen.brush().style() == Qt::SolidPattern && m_pen.color().alpha() == 0) {
        return;
    }
    if (ExpectedRun* expected = findExpected(p, item)) {
        expected->used = true;
        prepareDrawing();
        writeGlyphs(expected->run, p - expected->start, item, item.text());
        return;
    }
    if (outsideClip(p, item)) {
        return;
    }
    // Text drawn without its layout (a label, a picture's text) is shaped
    // again from its characters; when that gives other widths than were
    // drawn, its shapes are drawn instead.
    QTextLayout layout(item.text(), item.font(), &m_device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const qreal scale = std::sqrt(std::abs(m_matrix.determinant()));
    if (!line.isValid() || std::abs(line.naturalTextWidth() - item.width()) * scale >= 0.5) {
        QPaintEngine::drawTextItem(p, item);
        return;
    }
    prepareDrawing();
    const QList<QGlyphRun> runs = line.glyphRuns();
    for (const QGlyphRun& run : runs) {
        // Which characters went to which font is not told.
        writeGlyphs(run, p - QPointF(0, line.ascent()), item, runs.size() == 1 ? item.text() : QString());
    }
}

// Writes `run` moved by `shift`, in the pen's colour; `text` is what its
// glyphs were shaped from.
void PdfPaintEngine::writeGlyphs(const QGlyphRun& run, const QPointF& shift, const QTextItem& item,
                                 const QString& text)
{
    const QRawFont font = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const int fontIndex = embeddedFont(font);
    if (fontIndex < 0) {
        QPainterPath path;
        for (qsizetype k = 0; k < glyphs.size(); ++k) {
            path.addPath(font.pathForGlyph(glyphs[k]).translated(positions[k] + shift));
        }
        const QBrush brush = m_brush;
        const QPen pen = m_pen;
        m_brush = m_pen.brush();
        m_pen = QPen(Qt::NoPen);
        m_penSet = m_brushSet = false;
        appendPath(m_page, path);
        paintCurrentPath(Qt::WindingFill);
        m_brush = brush;
        m_pen = pen;
        m_penSet = m_brushSet = false;
        return;
    }
    PdfEmbeddedFont& embedded = *m_fonts[std::size_t(fontIndex)].font;
    recordCharacters(embedded, font, glyphs, text);

    const QFont requested = item.font();
    const bool syntheticItalic = requested.style() != QFont::StyleNormal && !embedded.isItalic();
    // A face without a bold of its own (the fallback for East Asian text,
    // often) is emboldened on screen; its raw font then claims the weight
    // asked for, so the face's own tables tell.
    const bool syntheticBold = requested.weight() >= QFont::DemiBold && !embedded.isBold();
    const qreal size = font.pixelSize();
    const QColor color = m_pen.color();
    m_page += "BT\n";
    const QRgba64 textColor = color.rgba64();
    if (!m_textColorSet || textColor != m_textColor || syntheticBold) {
        m_page += alphaState(color.alphaF() * m_opacity, color.alphaF() * m_opacity) + " gs ";
        appendColor(color, "rg\n");
        m_brushSet = m_penSet = false;
        m_textColorSet = true;
        m_textColor = textColor;
    }
    if (syntheticBold) {
        appendColor(color, "RG ");
        appendNumber(m_page, size / 30);
        m_page += " w 2 Tr\n";
        m_textColorSet = false;
    }
    m_page += "/F" + QByteArray::number(fontIndex) + ' ';
    appendNumber(m_page, size);
    m_page += " Tf\n";
    const qreal toText = size > 0 ? 1000 / size : 0;
    bool open = false;
    qreal x = 0;
    qreal baseline = 0;
    for (qsizetype k = 0; k < glyphs.size(); ++k) {
        const QPointF at = positions[k] + shift;
        if (!open || std::abs(at.y() - baseline) > 0.001) {
            if (open) {
                m_page += "] TJ\n";
            }
            // The page runs downwards, so glyphs are turned upright here.
            m_page += syntheticItalic ? "1 0 0.2 -1 " : "1 0 0 -1 ";
            appendPoint(at);
            m_page += "Tm [";
            open = true;
            baseline = at.y();
        } else {
            const qreal adjust = (x - at.x()) * toText;
            if (std::abs(adjust) >= 0.05) {
                appendNumber(m_page, adjust);
            }
        }
        m_page += '<';
        static constexpr char digits[] = "0123456789ABCDEF";
        const quint32 g = glyphs[k];
        m_page += digits[g >> 12 & 15];
        m_page += digits[g >> 8 & 15];
        m_page += digits[g >> 4 & 15];
        m_page += digits[g & 15];
        m_page += '>';
        x = at.x() + embedded.advance(g) * size / 1000;
    }
    if (open) {
        m_page += "] TJ\n";
    }
    if (syntheticBold) {
        m_page += "0 Tr\n";
    }
    m_page += "ET\n";
}

void PdfPaintEngine::expect(const QList<QGlyphRun>& runs, const QPointF& origin, const QTransform& toDevice)
{
    const qreal scale = std::sqrt(std::abs(toDevice.determinant()));
    for (qsizetype k = 0; k < runs.size(); ++k) {
        const QGlyphRun& run = runs[k];
        if (run.glyphIndexes().isEmpty()) {
            continue;
        }
        // Text needing several fonts comes as one run per font, each with
        // the whole piece's bounds, and is drawn a font at a time: those
        // runs start at their first glyph and their widths are not known.
        const QRectF bounds = run.boundingRect();
        auto sameSpan = [&bounds](const QGlyphRun& other) {
            const QRectF b = other.boundingRect();
            return b.left() == bounds.left() && b.width() == bounds.width();
        };
        const bool split = (k > 0 && sameSpan(runs[k - 1])) || (k + 1 < runs.size() && sameSpan(runs[k + 1]));
        ExpectedRun expected;
        expected.run = run;
        const QPointF first = run.positions().constFirst();
        expected.start = QPointF(split ? first.x() : bounds.left(), first.y());
        expected.width = split ? -1 : bounds.width() * scale;
        expected.reach = std::max<qreal>(0.5, run.rawFont().pixelSize() * scale / 2);
        m_expectedReach = std::max(m_expectedReach, expected.reach);
        const QPointF device = toDevice.map(expected.start + origin);
        m_expectedAt.emplace(std::llround(device.y()), m_expected.size());
        m_expected.push_back(std::move(expected));
        m_expectedDevice.push_back(device);
    }
}

// The index of the PDF font for `font`, or -1 when it cannot be embedded.
int PdfPaintEngine::embeddedFont(const QRawFont& font)
{
    const QString key = font.familyName() + QLatin1Char('\n') + font.styleName() + QLatin1Char('\n') +
                        QString::number(font.weight()) + QLatin1Char('\n') + QString::number(font.style());
    const auto known = m_fontIndex.constFind(key);
    if (known != m_fontIndex.constEnd()) {
        return m_fonts[std::size_t(known.value())].font ? known.value() : -1;
    }
    Font entry;
    entry.key = key;
    entry.font = PdfEmbeddedFont::fromRawFont(font);
    if (entry.font) {
        entry.object = newObject();
    }
    const int index = int(m_fonts.size());
    m_fonts.push_back(std::move(entry));
    m_fontIndex.insert(key, index);
    return m_fonts.back().font ? index : -1;
}

// Ties each glyph to the characters it was shaped from: glyphs the
// face's character map gives for a character take that character, and
// any other glyph (a ligature, a contextual form) takes the characters up
// to the next one that maps.
//
// A run set in capitals, small capitals or lower case draws its letters
// in the other case, and a glyph has one text for the whole file: such a
// glyph takes the letter it draws, so that a capital reads back as a
// capital whether it was typed or set, and the set run reads as drawn.
void PdfPaintEngine::recordCharacters(PdfEmbeddedFont& embedded, const QRawFont& font,
                                      const QList<quint32>& glyphs, const QString& text)
{
    if (std::all_of(glyphs.cbegin(), glyphs.cend(), [&](quint32 g) { return embedded.knows(g); })) {
        return;
    }
    const QStringList characters = codePoints(text);
    auto glyphOf = [&font](const QString& character) {
        int count = 1;
        quint32 glyph = 0;
        if (!font.glyphIndexesForChars(character.constData(), int(character.size()), &glyph, &count) ||
            count < 1) {
            return quint32(0);
        }
        return glyph;
    };
    struct Form
    {
        quint32 glyph = 0;
        QString text;
    };
    // Each character as typed, then in the other cases where they differ.
    std::vector<QVarLengthArray<Form, 3>> forms(std::size_t(characters.size()));
    for (qsizetype k = 0; k < characters.size(); ++k) {
        const QString& character = characters[k];
        auto& own = forms[std::size_t(k)];
        own.append({glyphOf(character), character});
        const char32_t typed = character.toUcs4().value(0);
        for (const char32_t cased : {QChar::toUpper(typed), QChar::toLower(typed)}) {
            if (cased != typed) {
                const QString other = QString::fromUcs4(&cased, 1);
                own.append({glyphOf(other), other});
            }
        }
    }
    // The form of character `k` that draws `glyph`, if any.
    auto drawnAs = [&forms](qsizetype k, quint32 glyph) -> const QString* {
        for (const Form& form : forms[std::size_t(k)]) {
            if (form.glyph == glyph) {
                return &form.text;
            }
        }
        return nullptr;
    };
    qsizetype next = 0;
    for (qsizetype k = 0; k < glyphs.size(); ++k) {
        if (next < characters.size()) {
            if (const QString* drawn = drawnAs(next, glyphs[k])) {
                embedded.use(glyphs[k], *drawn);
                ++next;
                continue;
            }
        }
        qsizetype end = characters.size();
        if (k + 1 < glyphs.size()) {
            end = next + 1;
            while (end < characters.size() && !drawnAs(end, glyphs[k + 1])) {
                ++end;
            }
            if (end >= characters.size()) {
                end = std::min(next + 1, characters.size());
            }
        }
        QString joined;
        for (qsizetype j = next; j < end; ++j) {
            // A page or line break drawn with its neighbour is no text.
            if (characters[j].size() != 1 || characters[j][0].category() != QChar::Other_Control) {
                joined += characters[j];
            }
        }
        embedded.use(glyphs[k], joined);
        next = std::max(next, end);
    }
}

// Whether text that no run was announced for would fall wholly outside
// the clip (Qt draws lines near the clip's edge that cannot show).
bool PdfPaintEngine::outsideClip(const QPointF& p, const QTextItem& item) const
{
    if (!m_clipEnabled || m_clips.isEmpty()) {
        return false;
    }
    const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    const QRectF device = m_matrix.mapRect(box);
    for (const QPainterPath& clip : m_clips) {
        if (!clip.boundingRect().intersects(device)) {
            return true;
        }
    }
    return false;
}

// The announced run drawn at `p`: the one starting there with the item's
// width. Raised and lowered text (superscripts, subscripts) is drawn off
// the baseline its run gives, so the nearest within half its size counts.
PdfPaintEngine::ExpectedRun* PdfPaintEngine::findExpected(const QPointF& p, const QTextItem& item)
{
    if (m_expected.empty()) {
        return nullptr;
    }
    const QPointF device = m_matrix.map(p);
    const qreal scale = std::sqrt(std::abs(m_matrix.determinant()));
    const qreal width = item.width() * scale;
    ExpectedRun* best = nullptr;
    qreal bestDistance = 0;
    const auto first = m_expectedAt.lower_bound(qint64(std::floor(device.y() - m_expectedReach)));
    const auto last = m_expectedAt.upper_bound(qint64(std::ceil(device.y() + m_expectedReach)));
    for (auto it = first; it != last; ++it) {
        ExpectedRun& candidate = m_expected[it->second];
        const QPointF at = m_expectedDevice[it->second];
        const qreal distance = std::abs(at.y() - device.y());
        if (!candidate.used && std::abs(at.x() - device.x()) < 0.5 &&
            (candidate.width < 0 || std::abs(candidate.width - width) < 0.5) && distance <= candidate.reach &&
            (!best || distance < bestDistance)) {
            best = &candidate;
            bestDistance = distance;
        }
    }
    return best;
}

void PdfPaintEngine::writeFonts()
{
    for (std::size_t k = 0; k < m_fonts.size(); ++k) {
        Font& entry = m_fonts[k];
        if (!entry.font) {
            continue;
        }
        const PdfEmbeddedFont& font = *entry.font;
        // A subset's name starts with six capitals that differ between subsets.
        QByteArray tag;
        for (std::size_t n = k + 1, j = 0; j < 6; ++j, n /= 26) {
            tag += char('A' + n % 26);
        }
        const QByteArray name = tag + '+' + font.postScriptName();
        const int cidFont = newObject();
        const int descriptor = newObject();
        const int file = newObject();
        const int unicode = newObject();
        m_fontResources +=
            "/F" + QByteArray::number(qsizetype(k)) + ' ' + QByteArray::number(entry.object) + " 0 R\n";
        writeObjectStart(entry.object);
        write("<<\n/Type /Font\n/Subtype /Type0\n/BaseFont /" + name +
              "\n/Encoding /Identity-H\n/DescendantFonts [" + QByteArray::number(cidFont) +
              " 0 R]\n/ToUnicode " + QByteArray::number(unicode) + " 0 R\n>>\nendobj\n");
        // Glyphs are named by index: a TrueType face maps ids to glyphs
        // itself, and a CFF program's ids are its glyph indexes.
        writeObjectStart(cidFont);
        write("<<\n/Type /Font\n/Subtype /" + QByteArray(font.isCompact() ? "CIDFontType0" : "CIDFontType2") +
              "\n/BaseFont /" + name +
              "\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
              ">>\n/FontDescriptor " +
              QByteArray::number(descriptor) + " 0 R\n" +
              QByteArray(font.isCompact() ? "" : "/CIDToGIDMap /Identity\n") + "/W " + font.widthsArray() +
              "\n>>\nendobj\n");
        writeObjectStart(descriptor);
        QByteArray text = "<<\n/Type /FontDescriptor\n/FontName /" + name + "\n/Flags " +
                          QByteArray(font.isItalic() ? "68" : "4") + "\n/FontBBox " + font.boundingBox() +
                          "\n/ItalicAngle " + QByteArray(font.isItalic() ? "-12" : "0") + "\n/Ascent ";
        appendNumber(text, font.ascent());
        text += "\n/Descent ";
        appendNumber(text, font.descent());
        text += "\n/CapHeight ";
        appendNumber(text, font.ascent());
        text += "\n/StemV 80\n/FontFile" + QByteArray(font.isCompact() ? "3 " : "2 ") +
                QByteArray::number(file) + " 0 R\n>>\nendobj\n";
        write(text);
        const QByteArray subset = font.subsetFile();
        writeStream(file, subset,
                    font.isCompact() ? QByteArray("/Subtype /CIDFontType0C\n")
                                     : "/Length1 " + QByteArray::number(subset.size()) + '\n',
                    Z_DEFAULT_COMPRESSION);
        writeStream(unicode, font.toUnicodeMap(), {}, Z_DEFAULT_COMPRESSION);
    }
}

} // namespace tarno
