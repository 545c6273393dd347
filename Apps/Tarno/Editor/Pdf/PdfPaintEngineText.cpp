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

struct RunSpan
{
    qreal left = 0;
    qreal width = 0;
    bool exact = true;
};

// Where each run is drawn on its line: its left edge and width. Text
// needing several fonts comes as one run per font, each with the whole
// piece's bounds, and Qt draws it a font at a time, each part from its own
// left edge, with widths of its own measure: the glyphs only come near.
// Left-to-right parts start at their first glyph. A right-to-left part
// starts at its leftmost letter, or left of it by what a justified line
// added there; its letters' advances suggest its width, which is no
// width where a face draws an invisible mark (the direction marks) as a
// space.
std::vector<RunSpan> runSpans(const QList<QGlyphRun>& runs)
{
    std::vector<RunSpan> spans(std::size_t(runs.size()));
    const auto sameSpan = [](const QGlyphRun& a, const QGlyphRun& b) {
        const QRectF one = a.boundingRect();
        const QRectF other = b.boundingRect();
        return one.left() == other.left() && one.width() == other.width();
    };
    for (qsizetype k = 0; k < runs.size(); ++k) {
        const QGlyphRun& run = runs[k];
        const QRectF bounds = run.boundingRect();
        const bool split =
            (k > 0 && sameSpan(runs[k - 1], run)) || (k + 1 < runs.size() && sameSpan(run, runs[k + 1]));
        const QList<QPointF> positions = run.positions();
        if (!split || positions.isEmpty()) {
            spans[std::size_t(k)] = {bounds.left(), bounds.width(), true};
            continue;
        }
        const QList<QPointF> steps = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        qreal left = positions.constFirst().x();
        qreal right = left;
        bool spacing = false;
        for (qsizetype g = 0; g < positions.size() && g < steps.size(); ++g) {
            const qreal x = positions[g].x();
            if (steps[g].x() > 0) {
                left = spacing ? std::min(left, x) : x;
                right = spacing ? std::max(right, x + steps[g].x()) : x + steps[g].x();
                spacing = true;
            } else if (!spacing) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (!run.isRightToLeft()) {
            left = positions.constFirst().x();
        }
        spans[std::size_t(k)] = {left, std::max<qreal>(0, right - left), false};
    }
    return spans;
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
        // Across, the glyphs stand where the layout put them; raised and
        // lowered text is drawn off its run's baseline.
        const QPointF shift(expected->origin.x(), p.y() - expected->start.y());
        writeGlyphs(expected->run, shift, item, item.text(), expected->text.clusters);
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
    const std::vector<RunText> texts = glyphClusters(line, item.text(), runs);
    for (qsizetype k = 0; k < runs.size(); ++k) {
        // Without clusters, which characters went to which font is not told.
        writeGlyphs(runs[k], p - QPointF(0, line.ascent()), item, runs.size() == 1 ? item.text() : QString(),
                    texts.empty() ? std::vector<GlyphCluster>() : texts[std::size_t(k)].clusters);
    }
}

// Writes `run` moved by `shift`, in the pen's colour; `text` is what its
// glyphs were shaped from, `clusters` (when known) which glyphs draw which
// of its characters.
void PdfPaintEngine::writeGlyphs(const QGlyphRun& run, const QPointF& shift, const QTextItem& item,
                                 const QString& text, const std::vector<GlyphCluster>& clusters)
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
    qsizetype clustered = 0;
    for (const GlyphCluster& cluster : clusters) {
        clustered += cluster.glyphCount;
    }
    const bool byClusters = !clusters.empty() && clustered == glyphs.size();
    const std::vector<TextPiece> pieces =
        byClusters ? readClusters(embedded, run, clusters) : std::vector<TextPiece>();
    if (!byClusters) {
        recordCharacters(embedded, font, glyphs, text);
    }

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
    const auto close = [&] {
        if (open) {
            m_page += "] TJ\n";
            open = false;
        }
    };
    const auto writeGlyph = [&](qsizetype k) {
        const QPointF at = positions[k] + shift;
        if (!open || std::abs(at.y() - baseline) > 0.001) {
            close();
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
        appendGlyph(m_page, glyphs[k]);
        x = at.x() + embedded.advance(glyphs[k]) * size / 1000;
    };
    if (byClusters) {
        for (const TextPiece& piece : pieces) {
            if (piece.reading != Reading::asDrawn) {
                close();
                m_page += "/Span <</ActualText " +
                          textString(piece.reading == Reading::marked ? piece.text : QString()) + ">> BDC\n";
            }
            for (qsizetype k = piece.firstGlyph; k < piece.endGlyph; ++k) {
                writeGlyph(k);
            }
            if (piece.reading != Reading::asDrawn) {
                close();
                m_page += "EMC\n";
            }
            if (piece.reading == Reading::spelledOut) {
                writeSpelledOut(embedded, run, shift, piece);
                m_page += syntheticBold ? "2 Tr\n" : "0 Tr\n";
            }
        }
    } else {
        for (qsizetype k = 0; k < glyphs.size(); ++k) {
            writeGlyph(k);
        }
    }
    close();
    if (syntheticBold) {
        m_page += "0 Tr\n";
    }
    m_page += "ET\n";
}

// Readers lay the characters of one glyph out from its left edge, which
// turns the letters of right-to-left text around, and take marks placed
// above or below their letter for text beside it. So a spelled-out piece
// reads as nothing where it is drawn, and its characters follow in unseen
// glyphs, each with its share of the piece's room from the right, each
// carrying its character as marked text. Leaves the text unseen.
void PdfPaintEngine::writeSpelledOut(const PdfEmbeddedFont& embedded, const QGlyphRun& run,
                                     const QPointF& shift, const TextPiece& piece)
{
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const qreal size = run.rawFont().pixelSize();
    qreal left = 0;
    qreal right = 0;
    qreal baseline = 0;
    quint32 widest = 0;
    qreal widestAdvance = 0;
    for (qsizetype k = piece.firstGlyph; k < piece.endGlyph; ++k) {
        const qreal advance = embedded.advance(glyphs[k]) * size / 1000;
        if (advance <= 0) {
            continue;
        }
        const QPointF at = positions[k] + shift;
        if (widestAdvance <= 0) {
            left = at.x();
            right = at.x() + advance;
            baseline = at.y();
        }
        left = std::min(left, at.x());
        right = std::max(right, at.x() + advance);
        if (advance > widestAdvance) {
            widest = glyphs[k];
            widestAdvance = advance;
        }
    }
    const QList<uint> characters = piece.text.toUcs4();
    if (widestAdvance <= 0 || characters.isEmpty()) {
        return;
    }
    const qreal share = (right - left) / qreal(characters.size());
    m_page += "3 Tr\n";
    for (qsizetype j = 0; j < characters.size(); ++j) {
        m_page += "/Span <</ActualText " + textString(QString::fromUcs4(&characters[j], 1)) + ">> BDC\n";
        appendNumber(m_page, share / widestAdvance, 4);
        m_page += " 0 0 -1 ";
        appendPoint(QPointF(right - qreal(j + 1) * share, baseline));
        m_page += "Tm [";
        appendGlyph(m_page, widest);
        m_page += "] TJ\nEMC\n";
    }
}

void PdfPaintEngine::appendGlyph(QByteArray& out, quint32 glyph)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out += '<';
    out += digits[glyph >> 12 & 15];
    out += digits[glyph >> 8 & 15];
    out += digits[glyph >> 4 & 15];
    out += digits[glyph & 15];
    out += '>';
}

void PdfPaintEngine::expect(const QList<QGlyphRun>& runs, const std::vector<RunText>& texts,
                            const QPointF& origin, const QTransform& toDevice)
{
    const qreal scale = std::sqrt(std::abs(toDevice.determinant()));
    const std::vector<RunSpan> spans = runSpans(runs);
    for (qsizetype k = 0; k < runs.size(); ++k) {
        const QGlyphRun& run = runs[k];
        if (run.glyphIndexes().isEmpty()) {
            continue;
        }
        const RunSpan& span = spans[std::size_t(k)];
        const qreal size = run.rawFont().pixelSize() * scale;
        ExpectedRun expected;
        expected.run = run;
        if (std::size_t(k) < texts.size()) {
            expected.text = texts[std::size_t(k)];
        }
        expected.origin = origin;
        expected.start = QPointF(span.left, run.positions().constFirst().y());
        expected.width = span.width * scale;
        expected.exact = span.exact;
        expected.slack = span.exact || !run.isRightToLeft() ? 0.5 : std::max<qreal>(0.5, size / 2);
        expected.reach = std::max<qreal>(0.5, size / 2);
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

// Gives each glyph of `clusters` (of `run`) its share of the text, and
// tells how the text reaches the page: as the glyphs read, or, where they
// read otherwise than they draw here (a glyph drawing other text elsewhere
// in the file, glyphs that shaping moved before the characters they
// follow), as marked text. Right-to-left clusters of several characters
// are spelled out, and so are whole right-to-left words whose letters a
// justified line set apart: readers take a gap for the end of a word.
std::vector<PdfPaintEngine::TextPiece> PdfPaintEngine::readClusters(PdfEmbeddedFont& embedded,
                                                                    const QGlyphRun& run,
                                                                    const std::vector<GlyphCluster>& clusters)
{
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const qreal size = run.rawFont().pixelSize();
    const bool rightToLeft = run.isRightToLeft();
    struct Extent
    {
        qreal left = 0;
        qreal right = 0;
        bool room = false; // whether any glyph takes room
    };
    std::vector<TextPiece> pieces;
    std::vector<Extent> extents;
    qsizetype k = 0;
    for (const GlyphCluster& cluster : clusters) {
        TextPiece piece{k, k + cluster.glyphCount, cluster.text, Reading::asDrawn};
        Extent extent;
        QString reads;
        for (int j = 0; j < cluster.glyphCount; ++j, ++k) {
            embedded.use(glyphs[k], cluster.glyphTexts[std::size_t(j)]);
            reads += embedded.text(glyphs[k]);
            const qreal advance = embedded.advance(glyphs[k]) * size / 1000;
            if (advance > 0) {
                const qreal left = positions[k].x();
                extent.left = extent.room ? std::min(extent.left, left) : left;
                extent.right = extent.room ? std::max(extent.right, left + advance) : left + advance;
                extent.room = true;
            }
        }
        const bool severalCharacters = cluster.text.size() > 1 && cluster.text.toUcs4().size() > 1;
        if (rightToLeft && severalCharacters && extent.room) {
            piece.reading = Reading::spelledOut;
        } else if (reads != cluster.text) {
            piece.reading = Reading::marked;
        }
        pieces.push_back(std::move(piece));
        extents.push_back(extent);
    }
    if (!rightToLeft) {
        return pieces;
    }
    // A reader that finds room between every two letters of a line takes
    // the wider gaps for spaces; joined letters leave none.
    const qreal widestGap = size * 0.002;
    const auto inWord = [&](std::size_t c) {
        const QString& text = pieces[c].text;
        return extents[c].room && !text.isEmpty() &&
               std::none_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isSpace(); });
    };
    std::vector<TextPiece> joined;
    for (std::size_t c = 0; c < pieces.size();) {
        std::size_t end = c + 1;
        bool apart = false;
        if (inWord(c)) {
            while (end < pieces.size() && inWord(end)) {
                apart = apart || extents[end - 1].left - extents[end].right > widestGap;
                ++end;
            }
        }
        if (!apart) {
            joined.insert(joined.end(), pieces.begin() + qsizetype(c), pieces.begin() + qsizetype(end));
        } else {
            TextPiece word{pieces[c].firstGlyph, pieces[end - 1].endGlyph, {}, Reading::spelledOut};
            for (std::size_t w = c; w < end; ++w) {
                word.text += pieces[w].text;
            }
            joined.push_back(std::move(word));
        }
        c = end;
    }
    return joined;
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
// width, or for a part of text needing several fonts, the one nearest in
// place and width, and of those with the item's characters (where known)
// first: an empty part (a direction mark) may start where a word does.
// Raised and lowered text (superscripts, subscripts) is drawn off the
// baseline its run gives, so the nearest within half its size counts.
PdfPaintEngine::ExpectedRun* PdfPaintEngine::findExpected(const QPointF& p, const QTextItem& item)
{
    if (m_expected.empty()) {
        return nullptr;
    }
    const QPointF device = m_matrix.map(p);
    const qreal scale = std::sqrt(std::abs(m_matrix.determinant()));
    const qreal width = item.width() * scale;
    ExpectedRun* best = nullptr;
    qreal bestScore = 0;
    bool bestSaysSo = false; // whether the best one's characters are the item's
    const auto first = m_expectedAt.lower_bound(qint64(std::floor(device.y() - m_expectedReach)));
    const auto last = m_expectedAt.upper_bound(qint64(std::ceil(device.y() + m_expectedReach)));
    for (auto it = first; it != last; ++it) {
        ExpectedRun& candidate = m_expected[it->second];
        const QPointF at = m_expectedDevice[it->second];
        const qreal distance = std::abs(at.y() - device.y());
        const qreal across = std::abs(at.x() - device.x());
        const qreal widthOff = std::abs(candidate.width - width);
        if (candidate.used || distance > candidate.reach || across >= candidate.slack ||
            (candidate.exact && widthOff >= 0.5)) {
            continue;
        }
        const bool saysSo = !candidate.exact && candidate.text.characters == item.text();
        const qreal score = distance + across + widthOff;
        if (!best || (saysSo && !bestSaysSo) || (saysSo == bestSaysSo && score < bestScore)) {
            best = &candidate;
            bestScore = score;
            bestSaysSo = saysSo;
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
