#pragma once

#include "Document/Text/DocumentFonts.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTextOption>

#include <optional>

class QTextCharFormat;
class QTextBlockFormat;
class QTextDocument;

namespace tarno {

// The list kind at the caret, from the marker format of its paragraph.
struct ListStyle
{
    enum class Kind
    {
        none,
        bullet,   // text: the marker glyph
        numbered, // text: the suffix after the number
        lettered, // text: the suffix; uppercase
        roman     // uppercase
    };

    Kind kind = Kind::none;
    QString text;
    bool uppercase = false;

    static ListStyle none() { return {}; }
    static ListStyle bullet(const QString& glyph) { return {Kind::bullet, glyph, false}; }
    static ListStyle numbered(const QString& suffix) { return {Kind::numbered, suffix, false}; }
    static ListStyle lettered(bool uppercase, const QString& suffix)
    {
        return {Kind::lettered, suffix, uppercase};
    }
    static ListStyle roman(bool uppercase) { return {Kind::roman, QString(), uppercase}; }

    // The list kind a marker format ("{disc}", "{upper-roman}", ...) shows;
    // an unknown format shows as a plain bullet.
    static ListStyle forMarkerFormat(const QString& format);

    bool operator==(const ListStyle&) const = default;
};

// A selection in document positions (QTextCursor positions).
struct TextRange
{
    int location = 0;
    int length = 0;
    bool operator==(const TextRange&) const = default;
};

// What is at the caret or at the start of the selection, published for the
// window's format bar, inspector and status bar. Every assignment emits its
// change signal, also when the value stays the same, so that bound controls
// re-read it after every refresh.
class TextSelectionState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isBold READ isBold WRITE setIsBold NOTIFY isBoldChanged)
    Q_PROPERTY(bool isItalic READ isItalic WRITE setIsItalic NOTIFY isItalicChanged)
    Q_PROPERTY(bool isUnderline READ isUnderline WRITE setIsUnderline NOTIFY isUnderlineChanged)
    Q_PROPERTY(
        bool isStrikethrough READ isStrikethrough WRITE setIsStrikethrough NOTIFY isStrikethroughChanged)
    Q_PROPERTY(QString fontName READ fontName WRITE setFontName NOTIFY fontNameChanged)
    Q_PROPERTY(QString fontVariant READ fontVariant WRITE setFontVariant NOTIFY fontVariantChanged)
    Q_PROPERTY(qreal fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
    Q_PROPERTY(bool hasTextColor READ hasTextColor WRITE setHasTextColor NOTIFY hasTextColorChanged)
    Q_PROPERTY(std::optional<QColor> highlightColor READ highlightColor WRITE setHighlightColor NOTIFY
                   highlightColorChanged)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
    Q_PROPERTY(qreal spacingBefore READ spacingBefore WRITE setSpacingBefore NOTIFY spacingBeforeChanged)
    Q_PROPERTY(qreal spacingAfter READ spacingAfter WRITE setSpacingAfter NOTIFY spacingAfterChanged)
    Q_PROPERTY(qreal indentLeft READ indentLeft WRITE setIndentLeft NOTIFY indentLeftChanged)
    Q_PROPERTY(qreal indentRight READ indentRight WRITE setIndentRight NOTIFY indentRightChanged)
    Q_PROPERTY(
        qreal firstLineIndent READ firstLineIndent WRITE setFirstLineIndent NOTIFY firstLineIndentChanged)
    Q_PROPERTY(tarno::ListStyle listStyle READ listStyle WRITE setListStyle NOTIFY listStyleChanged)
    Q_PROPERTY(bool isNumberedList READ isNumberedList WRITE setIsNumberedList NOTIFY isNumberedListChanged)
    Q_PROPERTY(std::optional<QString> linkURL READ linkURL WRITE setLinkURL NOTIFY linkURLChanged)
    Q_PROPERTY(
        tarno::TextRange selectedRange READ selectedRange WRITE setSelectedRange NOTIFY selectedRangeChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection WRITE setHasSelection NOTIFY hasSelectionChanged)
    Q_PROPERTY(QList<QTextOption::Tab> tabStops READ tabStops WRITE setTabStops NOTIFY tabStopsChanged)
    Q_PROPERTY(QString paragraphStyleName READ paragraphStyleName WRITE setParagraphStyleName NOTIFY
                   paragraphStyleNameChanged)
    Q_PROPERTY(int pageCount READ pageCount WRITE setPageCount NOTIFY pageCountChanged)
    Q_PROPERTY(int caretPage READ caretPage WRITE setCaretPage NOTIFY caretPageChanged)
    Q_PROPERTY(
        int sectionPosition READ sectionPosition WRITE setSectionPosition NOTIFY sectionPositionChanged)

public:
    explicit TextSelectionState(QObject* parent = nullptr);

    bool isBold() const { return m_isBold; }
    bool isItalic() const { return m_isItalic; }
    bool isUnderline() const { return m_isUnderline; }
    bool isStrikethrough() const { return m_isStrikethrough; }
    QString fontName() const { return m_fontName; }
    QString fontVariant() const { return m_fontVariant; }
    qreal fontSize() const { return m_fontSize; }
    // The text's own colour; without one, the palette's text colour.
    QColor textColor() const { return m_textColor; }
    // Whether the text carries a colour of its own (black included).
    bool hasTextColor() const { return m_hasTextColor; }
    // A character background, or else the paragraph's shading.
    std::optional<QColor> highlightColor() const { return m_highlightColor; }
    // The paragraph's own shading and the sides its border is drawn on:
    // "none", "all", "topBottom", "bottom", or empty for any other set of
    // sides (a file's left border, say).
    std::optional<QColor> paragraphShading() const { return m_paragraphShading; }
    QString paragraphBorderSides() const { return m_paragraphBorderSides; }
    Qt::Alignment alignment() const { return m_alignment; }
    // Line-height multiple.
    qreal lineSpacing() const { return m_lineSpacing; }
    qreal spacingBefore() const { return m_spacingBefore; }
    qreal spacingAfter() const { return m_spacingAfter; }
    qreal indentLeft() const { return m_indentLeft; }
    // As a tail indent: 0 or negative, measured from the right margin.
    qreal indentRight() const { return m_indentRight; }
    // From the left margin, like indentLeft.
    qreal firstLineIndent() const { return m_firstLineIndent; }
    ListStyle listStyle() const { return m_listStyle; }
    bool isNumberedList() const { return m_isNumberedList; }
    std::optional<QString> linkURL() const { return m_linkURL; }
    TextRange selectedRange() const { return m_selectedRange; }
    bool hasSelection() const { return m_hasSelection; }
    QList<QTextOption::Tab> tabStops() const { return m_tabStops; }
    QString paragraphStyleName() const { return m_paragraphStyleName; }
    int pageCount() const { return m_pageCount; }
    // The page (from 1) that holds the caret of the page text.
    int caretPage() const { return m_caretPage; }
    // A position of the page text in the section the caret is in, for what
    // is set per section (the page, its numbers): the selection's start in
    // the page text; in a header or footer zone, the start of the section
    // whose page's band is edited (-1 for the first section).
    int sectionPosition() const { return m_sectionPosition; }

    void setIsBold(bool value);
    void setIsItalic(bool value);
    void setIsUnderline(bool value);
    void setIsStrikethrough(bool value);
    void setFontName(const QString& value);
    void setFontVariant(const QString& value);
    void setFontSize(qreal value);
    void setTextColor(const QColor& value);
    void setHasTextColor(bool value);
    void setHighlightColor(const std::optional<QColor>& value);
    void setAlignment(Qt::Alignment value);
    void setLineSpacing(qreal value);
    void setSpacingBefore(qreal value);
    void setSpacingAfter(qreal value);
    void setIndentLeft(qreal value);
    void setIndentRight(qreal value);
    void setFirstLineIndent(qreal value);
    void setListStyle(const ListStyle& value);
    void setIsNumberedList(bool value);
    void setLinkURL(const std::optional<QString>& value);
    void setSelectedRange(const TextRange& value);
    void setHasSelection(bool value);
    void setTabStops(const QList<QTextOption::Tab>& value);
    void setParagraphStyleName(const QString& value);
    void setPageCount(int value);
    void setCaretPage(int value);
    void setSectionPosition(int value);

    // Fills the fields from a selection of `document` (null: no text). With
    // a selection its first shown character decides (a break or paragraph
    // end it starts with is passed over); with a caret the
    // typing attributes do, and the caret's paragraph. pageCount and
    // caretPage are left alone; sectionPosition is the selection's start
    // unless given.
    void refresh(const QTextDocument* document, TextRange selection, const QTextCharFormat& typingFormat,
                 const QTextBlockFormat& typingBlockFormat,
                 std::optional<int> sectionPosition = std::nullopt);

signals:
    void isBoldChanged();
    void isItalicChanged();
    void isUnderlineChanged();
    void isStrikethroughChanged();
    void fontNameChanged();
    void fontVariantChanged();
    void fontSizeChanged();
    void textColorChanged();
    void hasTextColorChanged();
    void highlightColorChanged();
    void alignmentChanged();
    void lineSpacingChanged();
    void spacingBeforeChanged();
    void spacingAfterChanged();
    void indentLeftChanged();
    void indentRightChanged();
    void firstLineIndentChanged();
    void listStyleChanged();
    void isNumberedListChanged();
    void linkURLChanged();
    void selectedRangeChanged();
    void hasSelectionChanged();
    void tabStopsChanged();
    void paragraphStyleNameChanged();
    void pageCountChanged();
    void caretPageChanged();
    void sectionPositionChanged();

private:
    void applyCharacterFormat(const QTextCharFormat& format, const QTextDocument* document);
    void applyBlockFormat(const QTextBlockFormat& format);

    bool m_isBold = false;
    bool m_isItalic = false;
    bool m_isUnderline = false;
    bool m_isStrikethrough = false;
    QString m_fontName = defaultSansFamily();
    QString m_fontVariant = QStringLiteral("Regular");
    qreal m_fontSize = 12;
    QColor m_textColor;
    bool m_hasTextColor = false;
    std::optional<QColor> m_highlightColor;
    std::optional<QColor> m_paragraphShading;
    QString m_paragraphBorderSides = QStringLiteral("none");
    Qt::Alignment m_alignment = Qt::AlignLeft;
    qreal m_lineSpacing = 1.5;
    qreal m_spacingBefore = 0;
    qreal m_spacingAfter = 8;
    qreal m_indentLeft = 0;
    qreal m_indentRight = 0;
    qreal m_firstLineIndent = 0;
    ListStyle m_listStyle;
    bool m_isNumberedList = false;
    std::optional<QString> m_linkURL;
    TextRange m_selectedRange;
    bool m_hasSelection = false;
    QList<QTextOption::Tab> m_tabStops;
    QString m_paragraphStyleName = QStringLiteral("Body");
    int m_pageCount = 1;
    int m_caretPage = 1;
    int m_sectionPosition = 0;
};

} // namespace tarno

Q_DECLARE_METATYPE(tarno::ListStyle)
Q_DECLARE_METATYPE(tarno::TextRange)
