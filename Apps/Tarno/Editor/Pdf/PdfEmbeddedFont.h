#pragma once

#include "Editor/Pdf/PdfCompactFont.h"

#include <QByteArray>
#include <QRawFont>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tarno {

// One face as a PDF writes it: the glyphs a document used, kept at their
// own indexes so the page text can name them directly, the advance of each
// and the characters each one stands for, so that the text can be selected
// and searched. A TrueType face travels as a TrueType subset, a face with
// PostScript outlines as a subset of its CFF program, and any other face
// with outlines (Type 1, variable faces) as a CFF program drawing the
// outlines it gives.
class PdfEmbeddedFont
{
public:
    // Empty for faces whose licence forbids embedding (their text is drawn
    // as shapes).
    static std::optional<PdfEmbeddedFont> fromRawFont(const QRawFont& font);

    // Records that `glyph` was drawn for `text` (empty when unknown); the
    // first text given for a glyph stays.
    void use(quint32 glyph, const QString& text);
    // Whether `glyph` was drawn and has its text.
    bool knows(quint32 glyph) const { return glyph < m_text.size() && !m_text[glyph].isNull(); }
    // What the map back to characters says `glyph` stands for.
    QString text(quint32 glyph) const { return glyph < m_text.size() ? m_text[glyph] : QString(); }
    // The advance of `glyph` in thousandths of the font size.
    qreal advance(quint32 glyph) const { return glyph < m_advances.size() ? m_advances[glyph] : 0; }

    // Whether the face is written as a CFF program.
    bool isCompact() const { return m_compact.has_value() || m_outlinesOnly; }
    // The face with the used glyphs only: a TrueType file or a CFF program.
    QByteArray subsetFile() const;
    // The PDF arrays and maps describing the used glyphs.
    QByteArray widthsArray() const;
    QByteArray toUnicodeMap() const;

    QByteArray postScriptName() const { return m_name; }
    // In thousandths of the font size, from the face's tables.
    qreal ascent() const { return m_ascent; }
    qreal descent() const { return m_descent; }
    QByteArray boundingBox() const { return m_box; }
    bool isItalic() const { return m_italic; }
    // Whether the face itself is bold, by its own tables: a regular face
    // that the font system emboldens for bold text says it is not.
    bool isBold() const { return m_bold; }

private:
    PdfEmbeddedFont() = default;
    void addGlyphWithComponents(quint32 glyph, std::map<quint32, bool>& kept) const;
    std::pair<quint32, quint32> glyphRange(quint32 glyph) const;
    bool readTableMetrics(const QByteArray& hhea);
    void readOutlineMetrics(const QRawFont& font);

    QByteArray m_name;
    QByteArray m_head;
    QByteArray m_loca;
    QByteArray m_glyf;
    QByteArray m_hmtx;
    std::map<QByteArray, QByteArray> m_otherTables;
    std::optional<PdfCompactFont> m_compact;
    // A face without TrueType or CFF tables: its glyphs are known only as
    // the outlines this font gives, at a size of 1000.
    bool m_outlinesOnly = false;
    QRawFont m_outlines;
    int m_glyphCount = 0;
    int m_metricCount = 0;
    bool m_longOffsets = false;
    qreal m_unitsPerEm = 1000;
    qreal m_ascent = 0;
    qreal m_descent = 0;
    QByteArray m_box;
    bool m_italic = false;
    bool m_bold = false;
    std::vector<float> m_advances;
    std::vector<char> m_used;
    // Null for glyphs without text yet.
    std::vector<QString> m_text;
};

} // namespace tarno
