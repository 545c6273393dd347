#include "Platform/RtfReader.h"

#include "Platform/TextFill.h"

#include <QColor>
#include <QImage>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <climits>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tarno {

namespace {

// Groups deeper than this are read as if flat: a file never decides how
// much state we keep.
constexpr int maxGroupDepth = 2048;
// Control-word names and parameters longer than the format allows are cut.
constexpr int maxWordLength = 32;
constexpr int maxParameterDigits = 10;
constexpr double twipsPerPoint = 20;

// Windows code page 1252, bytes 0x80 to 0x9F; the rest are Latin-1.
constexpr char16_t cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Cell edges of different rows closer than this are one grid line.
constexpr int gridToleranceTwips = 15;
// RTF lists have nine levels.
constexpr int maxListLevel = 8;

enum class Destination
{
    body,
    skip,
    fontTable,
    colorTable,
    picture,
    fieldInstruction,
    listTable,
    listLevelText,
    listOverrideTable,
};

// Where the border words that follow a side word go.
enum class BorderTarget
{
    none,
    paragraphTop,
    paragraphLeft,
    paragraphBottom,
    paragraphRight,
    paragraphBox,
    table, // a cell's or row's border: only whether the table has borders
};

struct BorderState
{
    bool named = false; // the side word came
    bool none = false;  // \brdrnone or \brdrnil
    int widthTwips = 0;
    int color = 0;
};

enum class PictureKind
{
    none,
    png,
    jpeg,
    other
};

struct CharState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int font = -1;
    int halfPoints = 0;
    int foreground = 0;
    int background = 0;
    int vertical = 0; // 1 super, -1 sub
};

struct ParaState
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0, right = 0, first = 0, before = 0, after = 0;
    int line = 0;
    bool lineMultiple = false;
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType pendingTabType = QTextOption::LeftTab;
    bool inTable = false;
    BorderState topBorder, leftBorder, bottomBorder, rightBorder;
    int shadingBackground = 0; // \cbpat
    int shadingForeground = 0; // \cfpat
    int shadingPercent = 0;    // \shading, in hundredths of a percent
    int listOverride = 0;      // \ls
    int listLevel = 0;         // \ilvl
};

struct GroupState
{
    CharState chars;
    ParaState para;
    Destination destination = Destination::body;
    int unicodeSkip = 1;
    QString href;
    // What closing this group finishes.
    bool opensPicture = false;
    bool opensField = false;
    bool opensShapePicture = false;
    bool opensListText = false;
};

struct Run
{
    QString text;
    QTextCharFormat format;
    std::optional<RtfPicture> picture;
};

struct Para
{
    QTextBlockFormat format;
    RtfParagraphExtras extras;
    std::vector<Run> runs;
    QTextCharFormat markFormat; // the formatting in force where the paragraph ends
    // The runs [begin, end) hold the list text that a writer put before the
    // paragraph's own text.
    std::optional<std::size_t> listTextBegin, listTextEnd;
    bool listTextIsOldStyle = false; // from \pntext, which \listtext replaces
};

struct Cell
{
    std::vector<Para> paragraphs;
};

struct CellMerge
{
    bool firstOfColumns = false; // \clmgf
    bool columns = false;        // \clmrg
    bool firstOfRows = false;    // \clvmgf
    bool rows = false;           // \clvmrg
};

struct CellDef
{
    int right = 0;
    std::optional<QColor> background;
    CellMerge merge;
};

struct Row
{
    std::vector<Cell> cells;
    std::vector<CellDef> defs;
};

struct Table
{
    std::vector<Row> rows;
    bool borders = false;
};

using Block = std::variant<Para, Table>;

struct Field
{
    QString instruction;
};

struct ListLevelDef
{
    bool numbered = true; // false for levels that show no number
    RtfList::Numbering numbering = RtfList::Numbering::decimal;
    int start = 1;
    int follow = 0; // \levelfollow: 0 tab, 1 space, 2 nothing
    QString text;   // \leveltext: a length character, then the text
};

struct ListDef
{
    int id = 0;
    std::vector<ListLevelDef> levels;
};

struct ListOverride
{
    int listId = 0;
    int number = 0; // \ls
};

// Bullets that writers give in the private-use area of a symbol font.
QString withStandardBullets(QString text)
{
    for (QChar& c : text) {
        if (c.unicode() == 0xF0B7)
            c = QChar(0x2022);
        else if (c.unicode() == 0xF0A7)
            c = QChar(0x25AA);
    }
    return text;
}

RtfList::Numbering numberingFor(int code)
{
    switch (code) {
    case 0:
        return RtfList::Numbering::decimal;
    case 1:
        return RtfList::Numbering::upperRoman;
    case 2:
        return RtfList::Numbering::lowerRoman;
    case 3:
        return RtfList::Numbering::upperLetter;
    case 4:
        return RtfList::Numbering::lowerLetter;
    default:
        // Bullets (23) and numberings we do not draw.
        return code == 23 ? RtfList::Numbering::bullet : RtfList::Numbering::decimal;
    }
}

// A level that shows no number (outline numbering of headings without
// numbers): no list, its text as written.
constexpr int noNumberCode = 255;

struct Picture
{
    PictureKind kind = PictureKind::none;
    QByteArray data;
    int widthGoal = 0, heightGoal = 0, width = 0, height = 0;
    int scaleX = 100, scaleY = 100;
    bool highNibble = true;
    char nibble = 0;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString hyperlinkTarget(const QString& instruction)
{
    const QString trimmed = instruction.trimmed();
    if (!trimmed.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    const QString rest = trimmed.mid(9).trimmed();
    if (rest.startsWith(QLatin1Char('"'))) {
        const int end = rest.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? rest.mid(1) : rest.mid(1, end - 1);
    }
    return rest.section(QLatin1Char(' '), 0, 0);
}

class Parser
{
public:
    // `dropListText`: the list text of a list paragraph is left out, as its
    // list draws the marker.
    Parser(const QByteArray& rtf, bool dropListText) : m_rtf(rtf), m_dropListText(dropListText) {}

    std::vector<Block> parse();

private:
    void openGroup();
    void closeGroup();
    void controlWord(const QByteArray& word, std::optional<int> parameter);
    void controlSymbol(char symbol);
    void textByte(char byte);
    void flushBytes();
    void emitText(const QString& text);
    void emitPicture(const Picture& picture);
    void finishParagraph();
    void endParagraph();
    void endCell();
    void endRow();
    void closeTable();
    QTextCharFormat charFormat() const;
    QTextBlockFormat blockFormat() const;
    RtfParagraphExtras paragraphExtras() const;
    const ListLevelDef* listLevel() const;
    void tidyListText();
    std::optional<RtfBorder> border(const BorderState& state) const;
    std::optional<QColor> color(int index) const;
    bool borderWord(const QByteArray& word, int value);
    bool listWord(const QByteArray& word, int value);
    bool consumeSkip();

    GroupState& state() { return m_stack.back(); }

    const QByteArray& m_rtf;
    const bool m_dropListText;
    // The last number given at each level of each list (by \ls).
    std::map<int, std::array<int, maxListLevel + 1>> m_listNumbers;
    int m_pos = 0;
    std::vector<GroupState> m_stack{GroupState{}};
    int m_ignoredGroups = 0;
    bool m_starPending = false;
    int m_skipCount = 0;
    QByteArray m_bytes;
    int m_codePage = 1252;
    std::optional<QStringDecoder> m_decoder;

    std::vector<QString> m_fonts;
    int m_fontBeingNamed = -1;
    QString m_fontName;
    int m_defaultFont = -1;
    std::vector<std::optional<QColor>> m_colors;
    std::optional<int> m_red, m_green, m_blue;

    std::vector<Field> m_fields;
    std::vector<Picture> m_pictures;
    bool m_shapePictureJustRead = false;

    Para m_para;
    std::vector<Block> m_blocks;
    std::optional<Table> m_table;
    Row m_row;
    Cell m_cell;
    std::vector<CellDef> m_rowDefs;
    std::optional<QColor> m_pendingCellBackground;
    CellMerge m_pendingCellMerge;
    bool m_rowHasBorders = false;
    BorderTarget m_borderTarget = BorderTarget::none;

    std::vector<ListDef> m_lists;
    std::vector<ListOverride> m_listOverrides;
    // The next text starts a run of its own.
    bool m_runBarrier = false;
};

std::vector<Block> Parser::parse()
{
    const int size = int(m_rtf.size());
    while (m_pos < size) {
        const char c = m_rtf[m_pos++];
        if (c == '{') {
            flushBytes();
            openGroup();
        } else if (c == '}') {
            flushBytes();
            closeGroup();
            if (m_stack.size() == 1 && m_ignoredGroups == 0)
                break; // the document's own group closed: what follows is no part of it
        } else if (c == '\\') {
            if (m_pos >= size)
                break;
            const char next = m_rtf[m_pos];
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
                QByteArray word;
                while (m_pos < size && word.size() < maxWordLength &&
                       ((m_rtf[m_pos] >= 'a' && m_rtf[m_pos] <= 'z') ||
                        (m_rtf[m_pos] >= 'A' && m_rtf[m_pos] <= 'Z')))
                    word += m_rtf[m_pos++];
                std::optional<int> parameter;
                bool negative = false;
                if (m_pos < size && m_rtf[m_pos] == '-' && m_pos + 1 < size &&
                    std::isdigit(uchar(m_rtf[m_pos + 1]))) {
                    negative = true;
                    ++m_pos;
                }
                long long value = 0;
                int digits = 0;
                while (m_pos < size && std::isdigit(uchar(m_rtf[m_pos]))) {
                    if (digits++ < maxParameterDigits)
                        value = value * 10 + (m_rtf[m_pos] - '0');
                    ++m_pos;
                }
                if (digits > 0) {
                    value = std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX);
                    parameter = int(value);
                }
                if (m_pos < size && m_rtf[m_pos] == ' ')
                    ++m_pos;
                if (word != "u" && word != "bin")
                    flushBytes();
                controlWord(word, parameter);
            } else {
                ++m_pos;
                controlSymbol(next);
            }
        } else if (c == '\r' || c == '\n') {
            continue;
        } else {
            textByte(c);
        }
    }
    flushBytes();
    if (!m_para.runs.empty())
        endParagraph();
    closeTable();
    return std::move(m_blocks);
}

void Parser::openGroup()
{
    m_skipCount = 0;
    if (int(m_stack.size()) >= maxGroupDepth) {
        ++m_ignoredGroups;
        return;
    }
    GroupState inner = state();
    inner.opensPicture = inner.opensField = inner.opensShapePicture = inner.opensListText = false;
    m_stack.push_back(std::move(inner));
}

void Parser::closeGroup()
{
    m_skipCount = 0;
    m_starPending = false;
    if (m_ignoredGroups > 0) {
        --m_ignoredGroups;
        return;
    }
    if (m_stack.size() <= 1)
        return; // an unbalanced "}" closes nothing
    // The document's own group: its last paragraph may lack a \par and
    // takes the properties in force here.
    if (m_stack.size() == 2 && !m_para.runs.empty())
        endParagraph();
    const GroupState closing = state();
    if (closing.destination == Destination::fontTable && m_fontBeingNamed >= 0 &&
        !m_fontName.trimmed().isEmpty()) {
        // A font entry without its ";".
        if (m_fonts.size() <= size_t(m_fontBeingNamed))
            m_fonts.resize(m_fontBeingNamed + 1);
        m_fonts[m_fontBeingNamed] = m_fontName.trimmed();
        m_fontName.clear();
    }
    m_stack.pop_back();
    if (closing.opensPicture && !m_pictures.empty()) {
        const Picture picture = std::move(m_pictures.back());
        m_pictures.pop_back();
        if (closing.destination == Destination::picture)
            emitPicture(picture);
    }
    if (closing.opensField && !m_fields.empty())
        m_fields.pop_back();
    if (closing.opensShapePicture)
        m_shapePictureJustRead = true;
    if (closing.opensListText) {
        m_para.listTextEnd = m_para.runs.size();
        m_runBarrier = true;
    }
}

bool Parser::consumeSkip()
{
    if (m_skipCount > 0) {
        --m_skipCount;
        return true;
    }
    return false;
}

void Parser::textByte(char byte)
{
    if (consumeSkip())
        return;
    GroupState& s = state();
    if (s.destination == Destination::picture) {
        const int value = hexValue(byte);
        if (value < 0 || m_pictures.empty())
            return;
        Picture& picture = m_pictures.back();
        if (picture.highNibble) {
            picture.nibble = char(value << 4);
        } else {
            picture.data += char(picture.nibble | value);
        }
        picture.highNibble = !picture.highNibble;
        return;
    }
    if (s.destination == Destination::skip)
        return;
    if (s.destination == Destination::colorTable) {
        if (byte == ';') {
            if (m_red || m_green || m_blue)
                m_colors.push_back(QColor(m_red.value_or(0), m_green.value_or(0), m_blue.value_or(0)));
            else
                m_colors.push_back(std::nullopt);
            m_red.reset();
            m_green.reset();
            m_blue.reset();
        }
        return;
    }
    m_bytes += byte;
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    QString text;
    if (m_decoder && m_decoder->isValid()) {
        text = m_decoder->decode(m_bytes);
    } else {
        text.reserve(m_bytes.size());
        for (const char c : std::as_const(m_bytes)) {
            const uchar b = uchar(c);
            text += (b >= 0x80 && b < 0xA0) ? QChar(cp1252High[b - 0x80]) : QChar(b);
        }
    }
    m_bytes.clear();
    emitText(text);
}

void Parser::emitText(const QString& text)
{
    GroupState& s = state();
    switch (s.destination) {
    case Destination::skip:
    case Destination::picture:
    case Destination::colorTable:
        return;
    case Destination::fieldInstruction:
        if (!m_fields.empty())
            m_fields.back().instruction += text;
        return;
    case Destination::listTable:
    case Destination::listOverrideTable:
        return;
    case Destination::listLevelText:
        if (!m_lists.empty() && !m_lists.back().levels.empty())
            m_lists.back().levels.back().text += text;
        return;
    case Destination::fontTable:
        for (const QChar c : text) {
            if (c == QLatin1Char(';')) {
                if (m_fontBeingNamed >= 0) {
                    if (m_fonts.size() <= size_t(m_fontBeingNamed))
                        m_fonts.resize(m_fontBeingNamed + 1);
                    m_fonts[m_fontBeingNamed] = m_fontName.trimmed();
                }
                m_fontName.clear();
            } else {
                m_fontName += c;
            }
        }
        return;
    case Destination::body:
        break;
    }
    m_shapePictureJustRead = false;
    const QTextCharFormat format = charFormat();
    if (!m_para.runs.empty() && !m_para.runs.back().picture && m_para.runs.back().format == format &&
        !std::exchange(m_runBarrier, false))
        m_para.runs.back().text += text;
    else
        m_para.runs.push_back(Run{text, format, std::nullopt});
}

void Parser::emitPicture(const Picture& picture)
{
    if (picture.kind != PictureKind::png && picture.kind != PictureKind::jpeg)
        return;
    QSizeF size;
    if (picture.widthGoal > 0 && picture.heightGoal > 0) {
        size = QSizeF(picture.widthGoal / twipsPerPoint * picture.scaleX / 100.0,
                      picture.heightGoal / twipsPerPoint * picture.scaleY / 100.0);
    } else {
        QImage image;
        image.loadFromData(picture.data);
        const QSizeF pixels = image.isNull() ? QSizeF(picture.width, picture.height) : QSizeF(image.size());
        size = QSizeF(pixels.width() * picture.scaleX / 100.0, pixels.height() * picture.scaleY / 100.0);
    }
    m_shapePictureJustRead = false;
    m_para.runs.push_back(
        Run{QString(QChar::ObjectReplacementCharacter), charFormat(), RtfPicture{picture.data, size}});
}

QTextCharFormat Parser::charFormat() const
{
    const GroupState& s = m_stack.back();
    const CharState& c = s.chars;
    QTextCharFormat format;
    if (c.font >= 0 && size_t(c.font) < m_fonts.size() && !m_fonts[c.font].isEmpty())
        format.setFontFamilies({m_fonts[c.font]});
    if (c.halfPoints > 0)
        format.setFontPointSize(c.halfPoints / 2.0);
    if (c.bold)
        format.setFontWeight(QFont::Bold);
    if (c.italic)
        format.setFontItalic(true);
    if (c.underline)
        format.setFontUnderline(true);
    if (c.strike)
        format.setFontStrikeOut(true);
    if (c.foreground > 0 && size_t(c.foreground) < m_colors.size() && m_colors[c.foreground])
        format.setForeground(*m_colors[c.foreground]);
    if (c.background > 0 && size_t(c.background) < m_colors.size() && m_colors[c.background])
        format.setBackground(*m_colors[c.background]);
    if (c.vertical > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (c.vertical < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (!s.href.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(s.href);
    }
    return format;
}

QTextBlockFormat Parser::blockFormat() const
{
    const ParaState& p = m_stack.back().para;
    QTextBlockFormat format;
    if (p.alignment != Qt::AlignLeft)
        format.setAlignment(p.alignment);
    if (p.left)
        format.setLeftMargin(p.left / twipsPerPoint);
    if (p.right)
        format.setRightMargin(p.right / twipsPerPoint);
    if (p.first)
        format.setTextIndent(p.first / twipsPerPoint);
    if (p.before)
        format.setTopMargin(p.before / twipsPerPoint);
    if (p.after)
        format.setBottomMargin(p.after / twipsPerPoint);
    if (p.line > 0 && p.lineMultiple)
        format.setLineHeight(p.line / 240.0 * 100, QTextBlockFormat::ProportionalHeight);
    else if (p.line > 0)
        format.setLineHeight(p.line / twipsPerPoint, QTextBlockFormat::MinimumHeight);
    else if (p.line < 0)
        format.setLineHeight(-p.line / twipsPerPoint, QTextBlockFormat::FixedHeight);
    if (!p.tabs.isEmpty())
        format.setTabPositions(p.tabs);
    return format;
}

std::optional<QColor> Parser::color(int index) const
{
    if (index > 0 && size_t(index) < m_colors.size())
        return m_colors[index];
    return std::nullopt;
}

std::optional<RtfBorder> Parser::border(const BorderState& state) const
{
    if (!state.named || state.none)
        return std::nullopt;
    RtfBorder border;
    border.color = color(state.color).value_or(QColor());
    border.width = state.widthTwips / twipsPerPoint;
    return border;
}

RtfParagraphExtras Parser::paragraphExtras() const
{
    const ParaState& p = m_stack.back().para;
    RtfParagraphExtras extras;
    extras.top = border(p.topBorder);
    extras.left = border(p.leftBorder);
    extras.bottom = border(p.bottomBorder);
    extras.right = border(p.rightBorder);

    const std::optional<QColor> background = color(p.shadingBackground);
    const std::optional<QColor> foreground = color(p.shadingForeground);
    if (foreground && p.shadingPercent > 0) {
        // A pattern colour over the background at that strength.
        const double share = std::clamp(p.shadingPercent, 0, 10000) / 10000.0;
        const QColor under = background.value_or(QColor(Qt::white));
        extras.shading = QColor::fromRgbF(float(foreground->redF() * share + under.redF() * (1 - share)),
                                          float(foreground->greenF() * share + under.greenF() * (1 - share)),
                                          float(foreground->blueF() * share + under.blueF() * (1 - share)));
    } else if (background) {
        extras.shading = background;
    }

    if (const ListLevelDef* def = listLevel(); def && def->numbered) {
        RtfList list;
        list.numbering = def->numbering;
        list.level = std::clamp(p.listLevel, 0, maxListLevel);
        list.start = def->start;
        if (def->numbering == RtfList::Numbering::bullet) {
            // The first character counts the ones that follow; ";" ends it.
            QString text = def->text;
            if (const int end = text.indexOf(QLatin1Char(';')); end >= 0)
                text.truncate(end);
            const int length = text.isEmpty() ? 0 : text.at(0).unicode();
            list.bullet = withStandardBullets(text.mid(1, length));
        }
        extras.list = list;
    }
    return extras;
}

const ListLevelDef* Parser::listLevel() const
{
    const ParaState& p = m_stack.back().para;
    if (p.listOverride <= 0)
        return nullptr;
    const auto override = std::find_if(m_listOverrides.begin(), m_listOverrides.end(),
                                       [&](const ListOverride& o) { return o.number == p.listOverride; });
    if (override == m_listOverrides.end())
        return nullptr;
    const auto list = std::find_if(m_lists.begin(), m_lists.end(),
                                   [&](const ListDef& d) { return d.id == override->listId; });
    const int level = std::clamp(p.listLevel, 0, maxListLevel);
    if (list == m_lists.end() || size_t(level) >= list->levels.size())
        return nullptr;
    return &list->levels[level];
}

void Parser::tidyListText()
{
    const ListLevelDef* level = listLevel();
    const std::optional<std::size_t> begin = m_para.listTextBegin;
    const std::size_t end = std::min(m_para.listTextEnd.value_or(m_para.runs.size()), m_para.runs.size());
    if (!level || !begin || *begin >= end)
        return;
    // Some writers put a space before the marker, a tab after it whatever
    // the level says, and symbol-font bullets: the paragraph gets the
    // marker as the list draws it.
    bool leading = true;
    for (std::size_t i = *begin; i < end; ++i) {
        Run& run = m_para.runs[i];
        if (run.picture)
            continue;
        run.text = withStandardBullets(run.text);
        if (leading) {
            qsizetype spaces = 0;
            while (spaces < run.text.size() && run.text.at(spaces) == QLatin1Char(' '))
                ++spaces;
            run.text.remove(0, spaces);
            leading = run.text.isEmpty();
        }
    }
    for (std::size_t i = end; i-- > *begin;) {
        Run& run = m_para.runs[i];
        if (run.picture || run.text.isEmpty())
            continue;
        if (run.text.endsWith(QLatin1Char('\t')) && level->follow == 1)
            run.text.back() = QLatin1Char(' ');
        else if (run.text.endsWith(QLatin1Char('\t')) && level->follow == 2)
            run.text.chop(1);
        break;
    }
}

void Parser::finishParagraph()
{
    m_para.format = blockFormat();
    m_para.extras = paragraphExtras();
    m_para.markFormat = charFormat();
    if (RtfList* list = m_para.extras.list ? &*m_para.extras.list : nullptr) {
        std::array<int, maxListLevel + 1>& numbers = m_listNumbers[state().para.listOverride];
        list->number = numbers[list->level] > 0 ? numbers[list->level] + 1 : list->start;
        numbers[list->level] = list->number;
        std::fill(numbers.begin() + list->level + 1, numbers.end(), 0);
    }
    if (m_dropListText && m_para.extras.list && m_para.listTextBegin) {
        const std::size_t begin = std::min(*m_para.listTextBegin, m_para.runs.size());
        QString listText;
        for (std::size_t i = begin;
             i < std::min(m_para.listTextEnd.value_or(m_para.runs.size()), m_para.runs.size()); ++i)
            listText += m_para.runs[i].text;
        // The level says what follows the marker; a level that says
        // nothing (as our writer's) leaves it to the list text.
        const ListLevelDef* level = listLevel();
        const QChar last = listText.isEmpty() ? QChar() : listText.back();
        const int follow = level ? level->follow : 2;
        m_para.extras.list->separator = follow == 0                     ? QChar(u'\t')
                                        : follow == 1                   ? QChar(u' ')
                                        : last == u'\t' || last == u' ' ? last
                                                                        : QChar();
        const std::size_t end =
            std::clamp(m_para.listTextEnd.value_or(m_para.runs.size()), begin, m_para.runs.size());
        m_para.runs.erase(m_para.runs.begin() + std::ptrdiff_t(begin),
                          m_para.runs.begin() + std::ptrdiff_t(end));
    } else {
        tidyListText();
    }
}

void Parser::endParagraph()
{
    finishParagraph();
    if (state().para.inTable) {
        m_cell.paragraphs.push_back(std::move(m_para));
    } else {
        closeTable();
        m_blocks.push_back(std::move(m_para));
    }
    m_para = Para{};
}

void Parser::endCell()
{
    finishParagraph();
    m_cell.paragraphs.push_back(std::move(m_para));
    m_para = Para{};
    m_row.cells.push_back(std::move(m_cell));
    m_cell = Cell{};
}

void Parser::endRow()
{
    if (!m_para.runs.empty() || !m_cell.paragraphs.empty())
        endCell();
    m_row.defs = m_rowDefs;
    if (!m_table)
        m_table = Table{};
    m_table->borders = m_table->borders || m_rowHasBorders;
    m_table->rows.push_back(std::move(m_row));
    m_row = Row{};
}

void Parser::closeTable()
{
    if (!m_row.cells.empty())
        endRow();
    if (m_table) {
        m_blocks.push_back(std::move(*m_table));
        m_table.reset();
    }
}

void Parser::controlSymbol(char symbol)
{
    switch (symbol) {
    case '\'': {
        if (m_pos + 1 >= int(m_rtf.size()))
            return;
        const int high = hexValue(m_rtf[m_pos]);
        const int low = hexValue(m_rtf[m_pos + 1]);
        m_pos += 2;
        if (consumeSkip() || high < 0 || low < 0)
            return;
        if (state().destination == Destination::body || state().destination == Destination::fontTable ||
            state().destination == Destination::fieldInstruction ||
            state().destination == Destination::listLevelText)
            m_bytes += char(high * 16 + low);
        return;
    }
    case '*':
        m_starPending = true;
        return;
    case '\\':
    case '{':
    case '}':
        if (!consumeSkip())
            m_bytes += symbol;
        return;
    case '~':
        flushBytes();
        if (!consumeSkip())
            emitText(QString(QChar(0x00A0)));
        return;
    case '_':
        flushBytes();
        if (!consumeSkip())
            emitText(QString(QChar(0x2011)));
        return;
    case '\r':
    case '\n':
        flushBytes();
        controlWord("par", std::nullopt);
        return;
    default:
        flushBytes();
        consumeSkip(); // "\-" and other symbols stand for nothing we keep
        return;
    }
}

bool Parser::borderWord(const QByteArray& word, int value)
{
    if (!word.startsWith("brdr") && !word.startsWith("clbrdr") && !word.startsWith("trbrdr") && word != "box")
        return false;
    ParaState& p = state().para;
    if (word == "brdrt") {
        m_borderTarget = BorderTarget::paragraphTop;
        p.topBorder = BorderState{true};
    } else if (word == "brdrl") {
        m_borderTarget = BorderTarget::paragraphLeft;
        p.leftBorder = BorderState{true};
    } else if (word == "brdrb") {
        m_borderTarget = BorderTarget::paragraphBottom;
        p.bottomBorder = BorderState{true};
    } else if (word == "brdrr") {
        m_borderTarget = BorderTarget::paragraphRight;
        p.rightBorder = BorderState{true};
    } else if (word == "box") {
        m_borderTarget = BorderTarget::paragraphBox;
        p.topBorder = p.leftBorder = p.bottomBorder = p.rightBorder = BorderState{true};
    } else if (word.startsWith("clbrdr") || word.startsWith("trbrdr")) {
        m_borderTarget = BorderTarget::table;
    } else if (word == "brdrbtw" || word == "brdrbar") {
        m_borderTarget = BorderTarget::none; // between paragraphs, or a bar: not kept
    } else {
        // A style, the width or the colour of the border named last.
        std::vector<BorderState*> sides;
        switch (m_borderTarget) {
        case BorderTarget::paragraphTop:
            sides = {&p.topBorder};
            break;
        case BorderTarget::paragraphLeft:
            sides = {&p.leftBorder};
            break;
        case BorderTarget::paragraphBottom:
            sides = {&p.bottomBorder};
            break;
        case BorderTarget::paragraphRight:
            sides = {&p.rightBorder};
            break;
        case BorderTarget::paragraphBox:
            sides = {&p.topBorder, &p.leftBorder, &p.bottomBorder, &p.rightBorder};
            break;
        case BorderTarget::table:
            if (word != "brdrnone" && word != "brdrnil" && word != "brdrw" && word != "brdrcf")
                m_rowHasBorders = true;
            return true;
        case BorderTarget::none:
            return true;
        }
        for (BorderState* side : sides) {
            if (word == "brdrw")
                side->widthTwips = std::clamp(value, 0, 20 * 72);
            else if (word == "brdrcf")
                side->color = value;
            else if (word == "brdrnone" || word == "brdrnil")
                side->none = true;
        }
    }
    return true;
}

bool Parser::listWord(const QByteArray& word, int value)
{
    const Destination destination = state().destination;
    if (destination == Destination::listTable) {
        if (word == "list") {
            m_lists.emplace_back();
        } else if (word == "listid" && !m_lists.empty()) {
            m_lists.back().id = value;
        } else if (word == "listlevel" && !m_lists.empty()) {
            m_lists.back().levels.emplace_back();
        } else if (!m_lists.empty() && !m_lists.back().levels.empty()) {
            ListLevelDef& level = m_lists.back().levels.back();
            if (word == "levelnfc" || word == "levelnfcn") {
                level.numbering = numberingFor(value);
                level.numbered = value != noNumberCode;
            } else if (word == "levelstartat")
                level.start = value;
            else if (word == "levelfollow")
                level.follow = value;
            else if (word == "leveltext")
                state().destination = Destination::listLevelText;
            else if (word == "levelnumbers")
                state().destination = Destination::skip;
        }
        if (word == "listname")
            state().destination = Destination::skip;
        return true;
    }
    if (destination == Destination::listOverrideTable) {
        if (word == "listoverride")
            m_listOverrides.emplace_back();
        else if (word == "listid" && !m_listOverrides.empty())
            m_listOverrides.back().listId = value;
        else if (word == "ls" && !m_listOverrides.empty())
            m_listOverrides.back().number = value;
        else if (word == "lfolevel")
            state().destination = Destination::skip; // per-level overrides: the list's own levels hold
        return true;
    }
    return destination == Destination::listLevelText;
}

void Parser::controlWord(const QByteArray& word, std::optional<int> parameter)
{
    GroupState& s = state();
    const int value = parameter.value_or(0);
    const bool on = !parameter || *parameter != 0;
    const bool star = std::exchange(m_starPending, false);

    if (word == "u") {
        if (!consumeSkip() && parameter) {
            flushBytes();
            emitText(QString(QChar(char16_t(value < 0 ? value + 65536 : value))));
        }
        m_skipCount = s.unicodeSkip;
        return;
    }
    if (word == "bin") {
        // Raw bytes follow; they belong to a picture or to nothing.
        const int length = std::clamp(value, 0, int(m_rtf.size()) - m_pos);
        if (s.destination == Destination::picture && !m_pictures.empty())
            m_pictures.back().data += m_rtf.mid(m_pos, length);
        m_pos += length;
        return;
    }
    if (consumeSkip())
        return;

    // Destinations.
    if (word == "fonttbl") {
        s.destination = Destination::fontTable;
        return;
    }
    if (word == "colortbl") {
        s.destination = Destination::colorTable;
        return;
    }
    if (word == "pict") {
        if (s.destination == Destination::skip)
            return;
        s.destination = Destination::picture;
        s.opensPicture = true;
        m_pictures.push_back(Picture{});
        return;
    }
    if (word == "shppict") {
        s.opensShapePicture = true;
        return;
    }
    if (word == "nonshppict") {
        // The same picture again for older readers: read it only when no
        // \shppict came just before.
        if (m_shapePictureJustRead)
            s.destination = Destination::skip;
        return;
    }
    if (word == "field") {
        s.opensField = true;
        m_fields.push_back(Field{});
        return;
    }
    if (word == "fldinst") {
        s.destination = Destination::fieldInstruction;
        return;
    }
    if (word == "fldrslt") {
        if (!m_fields.empty()) {
            const QString target = hyperlinkTarget(m_fields.back().instruction);
            if (!target.isEmpty())
                s.href = target;
        }
        return;
    }
    if (word == "listtext" || word == "pntext") {
        // Writers give old-style list text beside the new for older
        // readers: only one of the two is the marker.
        const bool oldStyle = word == "pntext";
        if (m_para.listTextBegin) {
            if (oldStyle || !m_para.listTextIsOldStyle) {
                s.destination = Destination::skip;
                return;
            }
            m_para.runs.resize(*m_para.listTextBegin);
        }
        m_para.listTextIsOldStyle = oldStyle;
        // The list marker as the writer drew it: kept as text, in runs of
        // its own so that the paragraph's list can tidy it.
        s.opensListText = true;
        m_para.listTextBegin = m_para.runs.size();
        m_para.listTextEnd.reset();
        m_runBarrier = true;
        return;
    }
    if (word == "listtable") {
        s.destination = Destination::listTable;
        return;
    }
    if (word == "listoverridetable") {
        s.destination = Destination::listOverrideTable;
        return;
    }
    static const char* const skipped[] = {"stylesheet", "info", "header", "footer", "headerl", "headerr",
                                          "headerf", "footerl", "footerr", "footerf", "footnote",
                                          "annotation", "pn", "object", "atnid", "atnauthor", "revtbl",
                                          "filetbl", "xe", "tc", "bkmkstart", "bkmkend", "themedata",
                                          // The text of nested tables for readers that cannot nest them.
                                          "nonesttables"};
    for (const char* name : skipped) {
        if (word == name) {
            s.destination = Destination::skip;
            return;
        }
    }
    if (star) {
        // An optional destination this reader does not know.
        s.destination = Destination::skip;
        return;
    }
    if (listWord(word, value))
        return;

    // Document.
    if (word == "ansicpg") {
        m_codePage = value;
        if (m_codePage != 1252 && m_codePage > 0) {
            m_decoder.emplace(QByteArray("windows-" + QByteArray::number(m_codePage)).constData());
            if (!m_decoder->isValid())
                m_decoder.reset();
        }
        return;
    }
    if (word == "deff") {
        m_defaultFont = value;
        s.chars.font = value;
        return;
    }
    if (word == "uc") {
        s.unicodeSkip = std::clamp(value, 0, 8);
        return;
    }

    // Tables of fonts and colours.
    if (s.destination == Destination::fontTable) {
        if (word == "f") {
            m_fontBeingNamed = std::clamp(value, 0, 4096);
            m_fontName.clear();
        }
        return;
    }
    if (s.destination == Destination::colorTable) {
        if (word == "red")
            m_red = std::clamp(value, 0, 255);
        else if (word == "green")
            m_green = std::clamp(value, 0, 255);
        else if (word == "blue")
            m_blue = std::clamp(value, 0, 255);
        return;
    }
    if (s.destination == Destination::picture) {
        if (m_pictures.empty())
            return;
        Picture& picture = m_pictures.back();
        if (word == "pngblip")
            picture.kind = PictureKind::png;
        else if (word == "jpegblip")
            picture.kind = PictureKind::jpeg;
        else if (word == "wmetafile" || word == "emfblip" || word == "macpict" || word == "dibitmap" ||
                 word == "wbitmap" || word == "pmmetafile")
            picture.kind = PictureKind::other;
        else if (word == "picwgoal")
            picture.widthGoal = std::max(0, value);
        else if (word == "pichgoal")
            picture.heightGoal = std::max(0, value);
        else if (word == "picw")
            picture.width = std::max(0, value);
        else if (word == "pich")
            picture.height = std::max(0, value);
        else if (word == "picscalex")
            picture.scaleX = value > 0 ? value : 100;
        else if (word == "picscaley")
            picture.scaleY = value > 0 ? value : 100;
        return;
    }
    if (s.destination != Destination::body)
        return;

    // Special characters.
    if (word == "par") {
        endParagraph();
    } else if (word == "sect") {
        endParagraph();
    } else if (word == "line") {
        emitText(QString(QChar::LineSeparator));
    } else if (word == "page") {
        emitText(QString(QChar(0x000C)));
    } else if (word == "tab") {
        emitText(QStringLiteral("\t"));
    } else if (word == "emdash") {
        emitText(QString(QChar(0x2014)));
    } else if (word == "endash") {
        emitText(QString(QChar(0x2013)));
    } else if (word == "bullet") {
        emitText(QString(QChar(0x2022)));
    } else if (word == "lquote") {
        emitText(QString(QChar(0x2018)));
    } else if (word == "rquote") {
        emitText(QString(QChar(0x2019)));
    } else if (word == "ldblquote") {
        emitText(QString(QChar(0x201C)));
    } else if (word == "rdblquote") {
        emitText(QString(QChar(0x201D)));
    }
    // Character formatting.
    else if (word == "plain") {
        s.chars = CharState{};
        s.chars.font = m_defaultFont;
    } else if (word == "b") {
        s.chars.bold = on;
    } else if (word == "i") {
        s.chars.italic = on;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" ||
               word == "ulth" || word == "ulwave") {
        s.chars.underline = on;
    } else if (word == "ulnone") {
        s.chars.underline = false;
    } else if (word == "strike" || word == "striked") {
        s.chars.strike = on;
    } else if (word == "f") {
        s.chars.font = value;
    } else if (word == "fs") {
        s.chars.halfPoints = std::clamp(value, 0, 3276);
    } else if (word == "cf") {
        s.chars.foreground = value;
    } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
        s.chars.background = value;
    } else if (word == "super") {
        s.chars.vertical = 1;
    } else if (word == "sub") {
        s.chars.vertical = -1;
    } else if (word == "nosupersub") {
        s.chars.vertical = 0;
    }
    // Paragraph formatting.
    else if (word == "pard") {
        s.para = ParaState{};
    } else if (word == "ql") {
        s.para.alignment = Qt::AlignLeft;
    } else if (word == "qc") {
        s.para.alignment = Qt::AlignHCenter;
    } else if (word == "qr") {
        s.para.alignment = Qt::AlignRight;
    } else if (word == "qj") {
        s.para.alignment = Qt::AlignJustify;
    } else if (word == "li") {
        s.para.left = value;
    } else if (word == "ri") {
        s.para.right = value;
    } else if (word == "fi") {
        s.para.first = value;
    } else if (word == "sb") {
        s.para.before = value;
    } else if (word == "sa") {
        s.para.after = value;
    } else if (word == "sl") {
        s.para.line = value;
    } else if (word == "slmult") {
        s.para.lineMultiple = on;
    } else if (word == "tqr") {
        s.para.pendingTabType = QTextOption::RightTab;
    } else if (word == "tqc") {
        s.para.pendingTabType = QTextOption::CenterTab;
    } else if (word == "tqdec") {
        s.para.pendingTabType = QTextOption::DelimiterTab;
    } else if (word == "tx" || word == "tb") {
        QTextOption::Tab tab;
        tab.position = value / twipsPerPoint;
        tab.type = s.para.pendingTabType;
        if (tab.type == QTextOption::DelimiterTab)
            tab.delimiter = QLatin1Char('.');
        s.para.tabs.push_back(tab);
        s.para.pendingTabType = QTextOption::LeftTab;
    } else if (word == "cbpat") {
        s.para.shadingBackground = value;
    } else if (word == "cfpat") {
        s.para.shadingForeground = value;
    } else if (word == "shading") {
        s.para.shadingPercent = value;
    } else if (word == "ls") {
        s.para.listOverride = value;
    } else if (word == "ilvl") {
        s.para.listLevel = value;
    } else if (borderWord(word, value)) {
    }
    // Tables.
    else if (word == "intbl") {
        s.para.inTable = true;
    } else if (word == "trowd") {
        m_rowDefs.clear();
        m_pendingCellBackground.reset();
        m_pendingCellMerge = CellMerge{};
        m_rowHasBorders = false;
        m_borderTarget = BorderTarget::none;
    } else if (word == "clcbpat") {
        if (value > 0 && size_t(value) < m_colors.size())
            m_pendingCellBackground = m_colors[value];
    } else if (word == "clmgf") {
        m_pendingCellMerge.firstOfColumns = true;
    } else if (word == "clmrg") {
        m_pendingCellMerge.columns = true;
    } else if (word == "clvmgf") {
        m_pendingCellMerge.firstOfRows = true;
    } else if (word == "clvmrg") {
        m_pendingCellMerge.rows = true;
    } else if (word == "cellx") {
        m_rowDefs.push_back(CellDef{value, m_pendingCellBackground, m_pendingCellMerge});
        m_pendingCellBackground.reset();
        m_pendingCellMerge = CellMerge{};
    } else if (word == "cell" || word == "nestcell") {
        endCell();
    } else if (word == "row" || word == "nestrow") {
        endRow();
    }
}

// A cell of the read table at its place in the grid, with the cells merged
// into it.
struct PlacedCell
{
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    std::optional<QColor> background;
    std::vector<Para*> paragraphs;
    std::size_t ownParagraphs = 0; // the rest came from the cells merged into it
};

// The grid lines of a table: every distinct right cell edge of every row.
std::vector<int> gridLines(const Table& table)
{
    std::vector<int> edges;
    for (const Row& row : table.rows) {
        for (const CellDef& def : row.defs)
            edges.push_back(def.right);
    }
    std::sort(edges.begin(), edges.end());
    std::vector<int> lines;
    for (const int edge : edges) {
        if (lines.empty() || edge - lines.back() > gridToleranceTwips)
            lines.push_back(edge);
    }
    return lines;
}

int nearestLine(const std::vector<int>& lines, int position)
{
    const auto it = std::lower_bound(lines.begin(), lines.end(), position);
    if (it == lines.end())
        return int(lines.size()) - 1;
    if (it != lines.begin() && position - *(it - 1) < *it - position)
        return int(it - lines.begin()) - 1;
    return int(it - lines.begin());
}

// Places every cell on the grid its rows' edges draw: a cell wider than the
// grid columns spans them, and \clmrg and \clvmrg cells join the cell
// before them or above them.
std::vector<PlacedCell> placeCells(Table& table, int& columns)
{
    bool everyCellHasEdges = true;
    for (const Row& row : table.rows)
        everyCellHasEdges = everyCellHasEdges && row.defs.size() >= row.cells.size();
    const std::vector<int> lines = everyCellHasEdges ? gridLines(table) : std::vector<int>{};
    const bool onGrid = everyCellHasEdges && !lines.empty();

    std::vector<PlacedCell> placed;
    std::map<int, std::size_t> openRowMerges; // column -> placed cell
    columns = 0;
    for (int r = 0; r < int(table.rows.size()); ++r) {
        Row& row = table.rows[r];
        std::map<int, std::size_t> continued;
        std::optional<std::size_t> previous;
        int nextColumn = 0;
        for (int i = 0; i < int(row.cells.size()); ++i) {
            int column = nextColumn;
            int span = 1;
            if (onGrid) {
                column = i == 0 ? 0 : nearestLine(lines, row.defs[i - 1].right) + 1;
                const int last = nearestLine(lines, row.defs[i].right);
                column = std::max(column, nextColumn);
                span = std::max(1, last - column + 1);
            }
            nextColumn = column + span;
            columns = std::max(columns, nextColumn);
            const CellMerge merge = i < int(row.defs.size()) ? row.defs[i].merge : CellMerge{};
            std::vector<Para*> content;
            for (Para& para : row.cells[i].paragraphs)
                content.push_back(&para);

            std::optional<std::size_t> into;
            if (merge.columns && !merge.firstOfColumns && previous)
                into = previous;
            else if (merge.rows && !merge.firstOfRows) {
                if (const auto open = openRowMerges.find(column); open != openRowMerges.end())
                    into = open->second;
            }
            if (into) {
                PlacedCell& target = placed[*into];
                target.rowSpan = std::max(target.rowSpan, r - target.row + 1);
                target.columnSpan = std::max(target.columnSpan, column + span - target.column);
                target.paragraphs.insert(target.paragraphs.end(), content.begin(), content.end());
                if (merge.rows)
                    continued[column] = *into;
                previous = into;
                continue;
            }
            PlacedCell cell;
            cell.row = r;
            cell.column = column;
            cell.columnSpan = span;
            if (i < int(row.defs.size()))
                cell.background = row.defs[i].background;
            cell.paragraphs = std::move(content);
            cell.ownParagraphs = cell.paragraphs.size();
            placed.push_back(std::move(cell));
            previous = placed.size() - 1;
            if (merge.firstOfRows)
                continued[column] = *previous;
        }
        openRowMerges = std::move(continued);
    }
    return placed;
}

// A covered cell as other writers leave it: one empty paragraph.
bool isEmpty(const Para& para)
{
    return para.runs.empty() ||
           (para.runs.size() == 1 && !para.runs[0].picture && para.runs[0].text.isEmpty());
}

void build(std::vector<Block>& blocks, QTextDocument& document, const RtfPictureMaker& makePicture,
           const RtfParagraphSink& paragraphSink)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    bool reuseBlock = cursor.block().length() <= 1;

    const auto insertParagraph = [&](QTextCursor& at, Para& para, bool reuse, bool inCell) {
        QTextCharFormat keys;
        QString marker;
        if (paragraphSink)
            marker = paragraphSink(para.extras, para.format, keys);
        else if (para.extras.shading)
            para.format.setBackground(*para.extras.shading);
        const auto withKeys = [&](const QTextCharFormat& format) {
            QTextCharFormat merged = keys;
            merged.merge(format);
            return merged;
        };
        const QTextCharFormat blockChars =
            withKeys(para.runs.empty() ? para.markFormat : para.runs.front().format);
        if (reuse) {
            at.setBlockFormat(para.format);
            // A cell keeps its own format in its first block's char format.
            if (inCell)
                at.mergeBlockCharFormat(blockChars);
            else
                at.setBlockCharFormat(blockChars);
        } else {
            at.insertBlock(para.format, blockChars);
        }
        if (!marker.isEmpty())
            at.insertText(marker, blockChars);
        for (Run& run : para.runs) {
            if (run.picture) {
                QTextCharFormat format = makePicture(document, *run.picture);
                QTextCharFormat merged = withKeys(run.format);
                merged.merge(format);
                at.insertText(QString(QChar::ObjectReplacementCharacter), merged);
            } else {
                at.insertText(run.text, withKeys(run.format));
            }
        }
    };

    for (Block& block : blocks) {
        if (auto* para = std::get_if<Para>(&block)) {
            insertParagraph(cursor, *para, reuseBlock, false);
            reuseBlock = false;
            continue;
        }
        Table& table = std::get<Table>(block);
        int columns = 0;
        const std::vector<PlacedCell> cells = placeCells(table, columns);
        if (table.rows.empty() || columns == 0)
            continue;
        QTextTableFormat format;
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setBorder(table.borders ? 1 : 0);
        format.setBorderStyle(table.borders ? QTextFrameFormat::BorderStyle_Solid
                                            : QTextFrameFormat::BorderStyle_None);
        const std::vector<int> lines = gridLines(table);
        if (int(lines.size()) == columns) {
            QList<QTextLength> widths;
            int previous = 0;
            for (const int line : lines) {
                widths.push_back(
                    QTextLength(QTextLength::FixedLength, std::max(1, line - previous) / twipsPerPoint));
                previous = line;
            }
            format.setColumnWidthConstraints(widths);
        }
        QTextTable* qtable = cursor.insertTable(int(table.rows.size()), columns, format);
        for (const PlacedCell& placed : cells) {
            if (placed.rowSpan > 1 || placed.columnSpan > 1)
                qtable->mergeCells(placed.row, placed.column,
                                   std::min(placed.rowSpan, qtable->rows() - placed.row),
                                   std::min(placed.columnSpan, columns - placed.column));
        }
        for (const PlacedCell& placed : cells) {
            QTextTableCell cell = qtable->cellAt(placed.row, placed.column);
            if (cell.row() != placed.row || cell.column() != placed.column)
                continue; // overlapping merges in a damaged file: the first one holds
            if (placed.background) {
                QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                cellFormat.setBackground(*placed.background);
                cell.setFormat(cellFormat);
            }
            QTextCursor at = cell.firstCursorPosition();
            bool first = true;
            for (std::size_t i = 0; i < placed.paragraphs.size(); ++i) {
                Para& para = *placed.paragraphs[i];
                // The cells merged into this one are empty as we and others
                // write them; only text someone put there is kept.
                if (i >= placed.ownParagraphs && isEmpty(para))
                    continue;
                insertParagraph(at, para, first, true);
                first = false;
            }
        }
        cursor = qtable->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        reuseBlock = true;
    }
}

QTextCharFormat defaultPicture(QTextDocument& document, const RtfPicture& picture)
{
    static std::atomic<int> counter = 0;
    QImage image;
    image.loadFromData(picture.data);
    const QUrl name(QStringLiteral("rtf-picture:%1").arg(++counter));
    document.addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(picture.size.width());
    format.setHeight(picture.size.height());
    return format;
}

} // namespace

std::unique_ptr<QTextDocument> RtfReader::read(const QByteArray& rtf, const RtfPictureMaker& makePicture,
                                               const RtfParagraphSink& paragraphSink)
{
    auto document = std::make_unique<QTextDocument>();
    read(rtf, *document, makePicture, paragraphSink);
    return document;
}

void RtfReader::read(const QByteArray& rtf, QTextDocument& document, const RtfPictureMaker& makePicture,
                     const RtfParagraphSink& paragraphSink)
{
    int start = 0;
    while (start < rtf.size() && std::isspace(uchar(rtf[start])))
        ++start;
    if (!rtf.mid(start, 5).startsWith("{\\rtf"))
        throw RtfError("The file is not in Rich Text Format");
    Parser parser(rtf, bool(paragraphSink));
    std::vector<Block> blocks = parser.parse();
    const TextFill fill(document);
    build(blocks, document, makePicture ? makePicture : RtfPictureMaker(defaultPicture), paragraphSink);
}

} // namespace tarno
