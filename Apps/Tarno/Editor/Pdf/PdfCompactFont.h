#pragma once

#include <QByteArray>
#include <QPainterPath>

#include <optional>
#include <vector>

namespace tarno {

// The outlines of a face with PostScript outlines: the "CFF " table of an
// OpenType face, as a PDF embeds it. Every glyph keeps its own index, so
// that the page text names glyphs by the numbers the shaper gave; a face
// whose glyphs are keyed by character ids gets an identity map from ids
// to glyphs for the same reason.
class PdfCompactFont
{
public:
    // Empty when the table is not a CFF program this writer understands
    // (version 2, Type 1 glyph programs, damaged offsets).
    static std::optional<PdfCompactFont> fromTable(const QByteArray& table);

    // A program keyed by character ids drawing `outlines`, by glyph index,
    // as Qt gives them at a size of 1000 (y downwards): for faces whose
    // own outlines cannot travel as they are.
    static QByteArray fromOutlines(const QByteArray& name, const std::vector<QPainterPath>& outlines);

    int glyphCount() const { return int(m_charStrings.size()); }

    // The program with the glyphs `used` marks (by index), .notdef and the
    // glyphs an accented letter may be assembled from; every other glyph
    // draws nothing.
    QByteArray subset(const std::vector<char>& used) const;

private:
    // One operator of a DICT with its operands as written.
    struct DictEntry
    {
        int op = 0; // 0-21, or 1200 + the second byte of a two-byte operator
        QByteArray operands;
    };
    using Dict = std::vector<DictEntry>;

    struct FontDict
    {
        Dict font; // the entries of an FDArray's Font DICT; empty for a name-keyed face
        Dict priv; // its Private DICT
        std::vector<QByteArray> subrs;
        bool hasSubrs = false;
    };

    PdfCompactFont() = default;

    static std::optional<Dict> readDict(const QByteArray& data);
    static QByteArray writeDict(const Dict& dict);
    static QByteArray privateDict(const FontDict& fd);

    QByteArray m_header;
    std::vector<QByteArray> m_names;
    Dict m_top;
    std::vector<QByteArray> m_strings;
    std::vector<QByteArray> m_globalSubrs;
    std::vector<QByteArray> m_charStrings;
    std::vector<FontDict> m_fontDicts;
    bool m_cidKeyed = false;
    // Name-keyed faces only: the charset and encoding tables when the face
    // carries its own, empty for the predefined ones.
    QByteArray m_charset;
    int m_predefinedCharset = 0;
    QByteArray m_encoding;
    int m_predefinedEncoding = 0;
    // Character-keyed faces only: which Font DICT draws each glyph.
    QByteArray m_fdSelect;
    // Glyphs named in the standard encoding, which an accented letter
    // built from two of them names by code.
    std::vector<char> m_standardGlyphs;
};

} // namespace tarno
