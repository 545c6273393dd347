#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tarno {

// One TrueType face as a PDF writes it: the glyphs a document used, kept at
// their own indexes so the page text can name them directly, the advance
// of each and the characters each one stands for, so that the text can be
// selected and searched.
class PdfEmbeddedFont
{
public:
    // Empty for faces without TrueType outlines (which are then drawn as
    // shapes) and for faces whose licence forbids embedding.
    static std::optional<PdfEmbeddedFont> fromRawFont(const QRawFont& font);

    // Records that `glyph` was drawn for `text` (empty when unknown); the
    // first text given for a glyph stays.
    void use(quint32 glyph, const QString& text);
    // Whether `glyph` was drawn and has its text.
    bool knows(quint32 glyph) const { return glyph < m_text.size() && !m_text[glyph].isNull(); }
    // The advance of `glyph` in thousandths of the font size.
    qreal advance(quint32 glyph) const { return glyph < m_advances.size() ? m_advances[glyph] : 0; }

    // The face with the used glyphs only, as a TrueType file.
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

    QByteArray m_name;
    QByteArray m_head;
    QByteArray m_loca;
    QByteArray m_glyf;
    QByteArray m_hmtx;
    std::map<QByteArray, QByteArray> m_otherTables;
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
