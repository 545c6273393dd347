/*
 * Turns the state gathered from RTF control words into what Qt's text classes take. The character,
 * block and extras builders are const and read the top of the group stack, so each gives the look
 * in force at the moment it is called. Font, colour and style numbers come from the document and
 * are checked against the parser's tables before use. Borders run the other way: a word first
 * names an edge, the words after it describe that edge, and the target is remembered from one call
 * to the next, so border words have to arrive in document order.
 */
#include "Platform/RtfParser.h"

#include <algorithm>

namespace tarno::rtfreader {

QTextCharFormat Parser::charFormat(bool complexScript) const
{
    const GroupState& s = m_stack.back();
    const CharState& c = s.chars;
    // Writers that know of no associated properties state only the run's
    // own: those hold for all its text.
    const bool associated = complexScript || c.rightToLeft;
    // A negative associated font, or an associated size of zero or less, counts as not stated and
    // falls back to the run's own. With no associated size and 24 half-points of its own, a
    // complex-script run still comes out at 12 points.
    const int font = associated && c.complexFont >= 0 ? c.complexFont : c.font;
    const int halfPoints = associated && c.complexHalfPoints > 0 ? c.complexHalfPoints : c.halfPoints;
    // These are optional rather than plain flags, so an associated "not bold" that was stated wins
    // over a bold run; only an unstated one falls back.
    const bool bold = associated ? c.complexBold.value_or(c.bold) : c.bold;
    const bool italic = associated ? c.complexItalic.value_or(c.italic) : c.italic;
    QTextCharFormat format;
    // A number outside the font table, or an entry without a name, leaves the family unset instead
    // of setting an empty one.
    if (font >= 0 && size_t(font) < m_fonts.size() && !m_fonts[font].isEmpty())
        format.setFontFamilies({m_fonts[font]});
    if (halfPoints > 0)
        format.setFontPointSize(halfPoints / 2.0);
    if (bold)
        format.setFontWeight(QFont::Bold);
    if (italic)
        format.setFontItalic(true);
    if (c.underline)
        format.setFontUnderline(true);
    if (c.strike)
        format.setFontStrikeOut(true);
    // Qt holds one capitalization per format, so all caps wins where both are on.
    if (c.allCaps)
        format.setFontCapitalization(QFont::AllUppercase);
    else if (c.smallCaps)
        format.setFontCapitalization(QFont::SmallCaps);
    // Index 0 sets no colour, nor does a table entry that holds none; the text then keeps its
    // default colour.
    if (c.foreground > 0 && size_t(c.foreground) < m_colors.size() && m_colors[c.foreground])
        format.setForeground(*m_colors[c.foreground]);
    if (c.background > 0 && size_t(c.background) < m_colors.size() && m_colors[c.background])
        format.setBackground(*m_colors[c.background]);
    if (c.vertical > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (c.vertical < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // The link belongs to the group, not to the character state, so changes to the character
    // properties do not end it.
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
    // A right-to-left paragraph starts at the right of the page, where Qt
    // aligns its leading edge: \qr is its start, \ql its end, and an
    // alignment it does not state is its start.
    Qt::Alignment alignment = p.alignment;
    // A paragraph runs left to right unless it says otherwise, whatever
    // its letters.
    format.setLayoutDirection(p.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Only left and right swap; centred and justified text passes through unchanged. A stated \qr
    // becomes AlignLeft here, which the next step leaves unset as Qt's default.
    if (p.rightToLeft) {
        if (!p.alignmentStated || alignment == Qt::AlignRight)
            alignment = Qt::AlignLeft;
        else if (alignment == Qt::AlignLeft)
            alignment = Qt::AlignRight;
    }
    if (alignment != Qt::AlignLeft)
        format.setAlignment(alignment);
    // Where start and end are not stated, left and right stand in for them, and so follow the
    // direction too: a right-to-left paragraph with only a left indent of 720 twips gets a right
    // margin of 36 points.
    const int start = p.start.value_or(p.left);
    const int end = p.end.value_or(p.right);
    if (const int left = p.rightToLeft ? end : start)
        format.setLeftMargin(left / twipsPerPoint);
    if (const int right = p.rightToLeft ? start : end)
        format.setRightMargin(right / twipsPerPoint);
    // Not swapped with the direction. A negative value makes a hanging first line.
    if (p.first)
        format.setTextIndent(p.first / twipsPerPoint);
    if (p.before)
        format.setTopMargin(p.before / twipsPerPoint);
    if (p.after)
        format.setBottomMargin(p.after / twipsPerPoint);
    // A multiple counts in 240ths of a line, so 360 gives 150 percent. Otherwise the sign chooses:
    // 240 means at least 12 points, -240 exactly 12 points.
    if (p.line > 0 && p.lineMultiple)
        format.setLineHeight(p.line / 240.0 * 100, QTextBlockFormat::ProportionalHeight);
    else if (p.line > 0)
        format.setLineHeight(p.line / twipsPerPoint, QTextBlockFormat::MinimumHeight);
    else if (p.line < 0)
        format.setLineHeight(-p.line / twipsPerPoint, QTextBlockFormat::FixedHeight);
    if (!p.tabs.empty()) {
        QList<QTextOption::Tab> tabs;
        for (const RtfTabStop& stop : p.tabs) {
            // The position is passed on without conversion, so the stops must already be in Qt's
            // unit when they are stored.
            QTextOption::Tab tab(stop.position, stop.type);
            if (tab.type == QTextOption::DelimiterTab)
                tab.delimiter = QLatin1Char('.');
            tabs.push_back(tab);
        }
        format.setTabPositions(tabs);
    }
    return format;
}

std::optional<QColor> Parser::color(int index) const
{
    // Empty for index 0, for a number beyond the table and for an entry without a colour, so
    // callers need only one test.
    if (index > 0 && size_t(index) < m_colors.size())
        return m_colors[index];
    return std::nullopt;
}

std::optional<RtfBorder> Parser::border(const BorderState& state) const
{
    // An edge counts only once a word has named it, and a "none" word cancels it whatever width or
    // style it also has.
    if (!state.named || state.none)
        return std::nullopt;
    RtfBorder border;
    // An invalid QColor stands for a border whose colour was not given.
    border.color = color(state.color).value_or(QColor());
    border.width = state.widthTwips / twipsPerPoint;
    border.style = state.style;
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
    extras.tabs = p.tabs;

    const std::optional<QColor> background = color(p.shadingBackground);
    const std::optional<QColor> foreground = color(p.shadingForeground);
    // The strength is in hundredths of a percent: black at 2500 over white gives a grey with each
    // channel at 0.75. At strength 0 the pattern colour is ignored and the background alone
    // counts.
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
        // Keeps the level within the range of list levels even if the document states another
        // number.
        list.level = std::clamp(p.listLevel, 0, maxListLevel);
        list.start = def->start;
        if (def->numbering == RtfList::Numbering::bullet) {
            // The first character counts the ones that follow; ";" ends it.
            QString text = def->text;
            // The terminator goes first, so that a count larger than the text cannot bring it into
            // the bullet. Empty text gives a length of 0 and an empty bullet.
            if (const int end = text.indexOf(QLatin1Char(';')); end >= 0)
                text.truncate(end);
            const int length = text.isEmpty() ? 0 : text.at(0).unicode();
            list.bullet = withStandardBullets(text.mid(1, length));
            if (def->font >= 0 && size_t(def->font) < m_fonts.size())
                list.bulletFont = m_fonts[std::size_t(def->font)];
        } else {
            list.label = levelLabel(*def, list.level);
        }
        extras.list = list;
    }

    // A style number with no entry in the style sheet gives neither a name nor an outline level.
    const auto style = m_styles.find(p.style);
    if (style != m_styles.end())
        extras.styleName = style->second.name;
    // The paragraph's own level, body text (9) too, over its style's.
    if (p.outlineLevel)
        extras.outlineLevel =
            *p.outlineLevel >= 0 && *p.outlineLevel <= maxOutlineLevel ? p.outlineLevel : std::nullopt;
    else if (style != m_styles.end())
        extras.outlineLevel = style->second.outlineLevel;
    extras.frame = p.frame;
    return extras;
}

// Returns whether the word is a border word. That includes those whose effect is dropped, so false
// means only that the word has to be handled elsewhere.
bool Parser::borderWord(const QByteArray& word, int value)
{
    if (!word.startsWith("brdr") && !word.startsWith("clbrdr") && !word.startsWith("trbrdr") && word != "box")
        return false;
    ParaState& p = state().para;
    // Naming an edge starts it afresh: a second \brdrt discards the width, colour and style given
    // after the first.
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
    } else if (word == "clbrdrt" || word == "clbrdrl" || word == "clbrdrb" || word == "clbrdrr") {
        // Top, left, bottom, right: the index into the pending edges, and the order the lookup by
        // target further down relies on.
        const int edge = word == "clbrdrt" ? 0 : word == "clbrdrl" ? 1 : word == "clbrdrb" ? 2 : 3;
        m_borderTarget = std::array{BorderTarget::cellTop, BorderTarget::cellLeft, BorderTarget::cellBottom,
                                    BorderTarget::cellRight}[std::size_t(edge)];
        m_pendingCellEdges[std::size_t(edge)] = BorderState{true};
    } else if (word.startsWith("clbrdr") || word.startsWith("trbrdr")) {
        // Reached only by cell words other than the four edges above, and by row borders. Their
        // look is not stored, only whether the row has borders.
        m_borderTarget = BorderTarget::table;
    } else if (word == "brdrbtw" || word == "brdrbar") {
        // Moving the target away keeps the width and style words that follow from landing on the
        // edge named before.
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
        case BorderTarget::cellTop:
        case BorderTarget::cellLeft:
        case BorderTarget::cellBottom:
        case BorderTarget::cellRight:
            // Needs the four cell targets to stay consecutive in the enum, in the order of the
            // edges: cellBottom less cellTop gives 2, the bottom edge.
            sides = {&m_pendingCellEdges[std::size_t(int(m_borderTarget) - int(BorderTarget::cellTop))]};
            break;
        case BorderTarget::table:
            // A width or a colour alone does not make a row bordered; it takes a style word other
            // than the two for no border.
            if (word != "brdrnone" && word != "brdrnil" && word != "brdrw" && word != "brdrcf")
                m_rowHasBorders = true;
            return true;
        case BorderTarget::none:
            return true;
        }
        // A style word not listed here changes nothing, so the edge keeps the style it had. The
        // dash test goes by prefix, which draws all the dashed variants alike.
        for (BorderState* side : sides) {
            // Limits the width to 1440 twips, which is 72 points, and turns a negative one into 0.
            if (word == "brdrw")
                side->widthTwips = std::clamp(value, 0, 20 * 72);
            else if (word == "brdrcf")
                side->color = value;
            else if (word == "brdrnone" || word == "brdrnil")
                side->none = true;
            else if (word == "brdrdb")
                side->style = QTextFrameFormat::BorderStyle_Double;
            else if (word == "brdrdot")
                side->style = QTextFrameFormat::BorderStyle_Dotted;
            else if (word.startsWith("brdrdash"))
                side->style = QTextFrameFormat::BorderStyle_Dashed;
        }
    }
    return true;
}

} // namespace tarno::rtfreader
