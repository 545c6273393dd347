/*
 * Turns RTF control words and symbols into parser state and text: the current group's destination
 * and formatting, the open fields and pictures, the row and cells being defined, and characters
 * sent on with emitText(). controlWord() is one long chain of tests whose order matters. Words
 * that must act even inside skipped fallback text come first, then those that open destinations,
 * then unknown starred groups are dropped, and only words in body text reach the formatting and
 * table branches. Row and cell properties wait in members until \cellx makes a cell definition of
 * them.
 */
#include "Platform/RtfParser.h"

#include <algorithm>
#include <utility>

namespace tarno::rtfreader {

namespace {

// `HYPERLINK "a b" \o "tip"` gives `a b`. Without quotes the target ends at the first space, and a
// missing closing quote takes everything left. Any other instruction gives an empty string, which
// fieldResult() takes as no link.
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

// The side (top, left, bottom, right) a padding word names after its
// prefix, or -1.
int paddingSide(const QByteArray& word, const char* prefix)
{
    // The exact length keeps the value and unit words apart: \trpaddfl is two letters longer than
    // "trpadd", so it matches only the prefix "trpaddf", where its last letter l gives 1.
    const QByteArray start(prefix);
    if (word.size() != start.size() + 1 || !word.startsWith(start))
        return -1;
    switch (word.back()) {
    case 't':
        return 0;
    case 'l':
        return 1;
    case 'b':
        return 2;
    case 'r':
        return 3;
    default:
        return -1;
    }
}

// Word writes a cell's top padding as \clpadl and its left as \clpadt, and
// other readers take them so: a file means them that way round.
int cellPaddingSide(int side)
{
    return side == 0 ? 1 : side == 1 ? 0 : side;
}

} // namespace

// Works from the instruction gathered so far, so \fldinst has to come before \fldrslt in its
// field. A link target and a table of contents are set on the result's group, for the text inside
// it; with no field open nothing happens.
void Parser::fieldResult(GroupState& s)
{
    if (m_fields.empty())
        return;
    Field& field = m_fields.back();
    field.resultRead = true;
    const QString target = hyperlinkTarget(field.instruction);
    if (!target.isEmpty())
        s.href = target;
    const QString instruction = field.instruction.trimmed();
    if (instruction.section(QLatin1Char(' '), 0, 0).compare(QLatin1String("TOC"), Qt::CaseInsensitive) == 0)
        s.tableOfContents = instruction;
    // A page number or count in a header or footer was right for the page
    // it was written on only: the caller's live replacement stands for it.
    if (m_fieldSink && isZoneStory(m_story)) {
        field.replacement = m_fieldSink(field.instruction);
        if (field.replacement)
            s.fieldResult = int(m_fields.size()) - 1;
    }
}

void Parser::controlSymbol(char symbol)
{
    switch (symbol) {
    case '\'': {
        // Both hex digits must still be there. They are stepped over before any other test, so a
        // skipped or malformed pair does not leave its digits behind as text. \'e9 gives 14 * 16 +
        // 9 = 233, gathered as a byte in m_bytes because a double-byte code page needs two of them
        // for one character.
        if (m_pos + 1 >= int(m_rtf.size()))
            return;
        const int high = hexValue(m_rtf[m_pos]);
        const int low = hexValue(m_rtf[m_pos + 1]);
        m_pos += 2;
        if (consumeSkip() || high < 0 || low < 0)
            return;
        if (state().destination == Destination::body || state().destination == Destination::fontTable ||
            state().destination == Destination::styleSheet ||
            state().destination == Destination::fieldInstruction ||
            state().destination == Destination::listLevelText || state().destination == Destination::value)
            m_bytes += char(high * 16 + low);
        return;
    }
    case '*':
        // Only noted here: the next control word takes the flag and clears it, whatever that word
        // is.
        m_starPending = true;
        return;
    case '\\':
    case '{':
    case '}':
        if (!consumeSkip())
            m_bytes += symbol;
        return;
    case '~':
        // Bytes gathered so far come before this character and must be turned into text first, or
        // the two would change places.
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

void Parser::controlWord(const QByteArray& word, std::optional<int> parameter)
{
    GroupState& s = state();
    const int value = parameter.value_or(0);
    // A bare \b and \b1 switch on, \b0 switches off. A missing parameter reads as 0 in `value`.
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
    // Also ahead of the general skip: the raw bytes may contain braces and backslashes, so they
    // have to be stepped over in any case. The length is held to what is left of the input, and a
    // negative one counts as 0.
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
        // Of a shape's pictures only the one it shows, not its fill.
        if (s.destination == Destination::shapeInstruction && m_shapeProperty != QLatin1String("pib")) {
            s.destination = Destination::skip;
            return;
        }
        // Asked before the next line overwrites the destination.
        const bool ofShape = s.destination == Destination::shapeInstruction;
        s.destination = Destination::picture;
        s.opensPicture = true;
        m_pictures.push_back(Picture{.ofShape = ofShape});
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
        fieldResult(s);
        return;
    }
    if (word == "listtext" || word == "pntext") {
        // Writers give old-style list text beside the new for older
        // readers: only one of the two is the marker.
        const bool oldStyle = word == "pntext";
        // The new style wins in either order. \listtext after \pntext cuts the runs back to where
        // the old marker began and reads its own; \pntext after \listtext is skipped, as is a
        // second marker of the same style.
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
    // \header and \headerr share one story, as do \footer and \footerr: the right-hand page is the
    // ordinary one, and only left and first pages have stories of their own.
    static const std::pair<const char*, Story> stories[] = {
        {"header", Story::header},       {"headerr", Story::header},      {"headerl", Story::evenHeader},
        {"headerf", Story::firstHeader}, {"footer", Story::footer},       {"footerr", Story::footer},
        {"footerl", Story::evenFooter},  {"footerf", Story::firstFooter}, {"footnote", Story::note}};
    for (const auto& [name, story] : stories) {
        if (word != name)
            continue;
        // One story at a time, and only where the body is read: a note in a
        // header, or a story in a skipped group, is passed over.
        if (m_body || s.destination != Destination::body) {
            s.destination = Destination::skip;
        } else {
            beginStory(story);
            s.opensStory = story;
        }
        return;
    }
    if (annotationWord(word, s) || shapeWord(word, parameter, s))
        return;
    // The outer row's definition is set aside before the nested one overwrites it. The exchange
    // makes this happen once per group, so a repeated word does not push a second copy.
    if (word == "nesttableprops") {
        // Read as the body is: the row definition in it is the nested row's.
        if (!std::exchange(s.opensNestedRowDefinition, true))
            m_outerRowDefinitions.push_back(rowDefinition());
        return;
    }
    if (word == "stylesheet") {
        s.destination = s.destination == Destination::body ? Destination::styleSheet : Destination::skip;
        m_styleSheetDepth = m_stack.size();
        return;
    }
    static const char* const skipped[] = {"info", "pn", "object", "revtbl", "filetbl", "xe", "tc",
                                          "bkmkstart", "bkmkend", "themedata",
                                          // The text of nested tables for readers that cannot nest them.
                                          "nonesttables"};
    for (const char* name : skipped) {
        if (word == name) {
            s.destination = Destination::skip;
            return;
        }
    }
    // Reached only by words no test above took, which is why \*\shppict and \*\fldinst are read
    // despite their star. A new starred destination has to be handled before this point.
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
            // \ansicpg1251 asks for "windows-1251". A name the decoder does not know leaves it
            // invalid, and it is then dropped so that m_decoder does not keep an unusable one.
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
        // Here \f opens a table entry instead of choosing a font for text. Other words that get
        // this far are ignored, and the return keeps them from the character formatting below.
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
        // The innermost open picture. A scale of 0 or less means unscaled, 100 percent, and
        // negative sizes count as 0.
        Picture& picture = m_pictures.back();
        if (word == "pngblip")
            picture.kind = PictureKind::png;
        else if (word == "jpegblip")
            picture.kind = PictureKind::jpeg;
        else if (word == "emfblip")
            picture.kind = PictureKind::enhancedMetafile;
        else if (word == "wmetafile")
            picture.kind = PictureKind::windowsMetafile;
        else if (word == "macpict" || word == "dibitmap" || word == "wbitmap" || word == "pmmetafile")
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
    if (s.destination == Destination::styleSheet) {
        styleWord(word, value, s);
        return;
    }
    // Skipped groups, field instructions and other destinations stop here, so nothing below can
    // format or emit text from them.
    if (s.destination != Destination::body)
        return;

    // Headers, footers and notes.
    if (word == "ftnalt") {
        m_noteIsEndnote = true;
        return;
    }
    if (word == "chftn") {
        // m_body is set while a story is read, so the mark in the main text is passed over and the
        // one inside the note says that the note is numbered.
        if (!m_body)
            m_noteNumbered = true;
        return;
    }
    if (!m_body && sectionWord(word, parameter))
        return;
    if (word == "facingp") {
        m_facingPages = true;
        return;
    }

    // Special characters.
    if (word == "par") {
        endParagraph();
    } else if (word == "sect") {
        // The break character goes out before endParagraph() so that it lies in the paragraph that
        // closes the section. In a header, note or comment \sect only ends the paragraph.
        if (m_story == Story::none) {
            // The break ends its section's last paragraph, which is the
            // body's own: a table before it has ended.
            state().para.inTable = false;
            emitText(QString(rtfSectionBreak));
        }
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
        // Defaults come from CharState, but the font number is the document's, from \deff, and has
        // to be put back.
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
    } else if (word == "strike") {
        s.chars.strike = on;
    } else if (word == "striked") {
        s.chars.strike = on;
        s.chars.effects.doubleStrike = on;
    } else if (word == "scaps") {
        s.chars.smallCaps = on;
    } else if (word == "caps") {
        s.chars.allCaps = on;
    } else if (word == "shad") {
        s.chars.effects.shadow = on;
    } else if (word == "outl") {
        s.chars.effects.outline = on;
    } else if (word == "embo") {
        s.chars.effects.embossed = on;
    } else if (word == "impr") {
        s.chars.effects.engraved = on;
    } else if (word == "f") {
        s.chars.font = value;
    } else if (word == "fs") {
        // Sizes are in half points: \fs24 is 12 points. Zero or less falls back to the default,
        // and 3276, or 1638 points, is the most.
        s.chars.halfPoints = value > 0 ? std::min(value, 3276) : defaultHalfPoints;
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
    } else if (word == "rtlch" || word == "ltrch") {
        // \rtlch and \ltrch each announce that the \af, \afs, \ab and \ai after them describe
        // complex script text; \loch, \hich and \dbch turn that off, and the same words are then
        // ignored.
        s.chars.rightToLeft = word == "rtlch";
        s.chars.associatedIsComplex = true;
    } else if (word == "loch" || word == "hich" || word == "dbch") {
        s.chars.associatedIsComplex = false;
    } else if (word == "af" || word == "afs" || word == "ab" || word == "ai") {
        if (!s.chars.associatedIsComplex)
            return;
        if (word == "af")
            s.chars.complexFont = value;
        else if (word == "afs")
            s.chars.complexHalfPoints = value > 0 ? std::min(value, 3276) : 0;
        else if (word == "ab")
            s.chars.complexBold = on;
        else
            s.chars.complexItalic = on;
    }
    // Paragraph formatting.
    else if (word == "pard") {
        // Table membership, list and tabs go too, so \intbl, \ls and \tx count only when they come
        // after \pard.
        s.para = ParaState{};
    } else if (word == "pagebb") {
        s.para.pageBreakBefore = on;
    } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
        s.para.alignment = word == "ql"   ? Qt::AlignLeft
                           : word == "qc" ? Qt::AlignHCenter
                           : word == "qr" ? Qt::AlignRight
                                          : Qt::AlignJustify;
        s.para.alignmentStated = true;
    } else if (word == "rtlpar" || word == "ltrpar") {
        s.para.rightToLeft = word == "rtlpar";
    } else if (word == "li") {
        s.para.left = value;
    } else if (word == "ri") {
        s.para.right = value;
    } else if (word == "lin") {
        s.para.start = value;
    } else if (word == "rin") {
        s.para.end = value;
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
    } else if (word == "tldot" || word == "tlmdot") {
        s.para.pendingLeader = word == "tldot" ? RtfTabStop::Leader::dot : RtfTabStop::Leader::middleDot;
    } else if (word == "tlhyph") {
        s.para.pendingLeader = RtfTabStop::Leader::hyphen;
    } else if (word == "tlul" || word == "tlth") {
        s.para.pendingLeader = RtfTabStop::Leader::underscore;
    } else if (word == "tx" || word == "tb") {
        // Type and leader come before the position they belong to: \tqr\tldot\tx9360 is a right
        // tab with dots at 468 points. Both return to their defaults afterwards, so the next \tx
        // does not take them over.
        s.para.tabs.push_back({value / twipsPerPoint, s.para.pendingTabType, s.para.pendingLeader});
        s.para.pendingTabType = QTextOption::LeftTab;
        s.para.pendingLeader = RtfTabStop::Leader::none;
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
    } else if (borderWord(word, value) || styleWord(word, value, s) || frameWord(word, value, s.para)) {
    }
    // Tables.
    else if (word == "intbl") {
        s.para.inTable = true;
    } else if (word == "itap") {
        s.para.tableDepth = std::clamp(value, 0, maxTableDepth);
        // \itap0 takes the paragraph out of its table, while \itap1 and deeper put it in one even
        // without \intbl.
        s.para.inTable = value > 0;
    } else if (word == "trowd") {
        // A new definition starts from nothing: properties left from the previous row, or pending
        // for a cell that never got its \cellx, must not reach this row.
        m_rowDefs.clear();
        m_rowHeight = 0;
        m_rowHeader = false;
        m_rowKeep = false;
        m_rowRightToLeft = false;
        m_pendingCellBackground.reset();
        m_pendingCellAlignment.reset();
        m_pendingCellMerge = CellMerge{};
        m_rowHasBorders = false;
        m_pendingCellEdges = {};
        m_borderTarget = BorderTarget::none;
        m_rowGap = 0;
        m_rowPadding = {};
        m_pendingCellPadding = {};
    } else if (word == "trgaph") {
        m_rowGap = value;
    } else if (word == "trhdr") {
        m_rowHeader = on;
    } else if (word == "trkeep") {
        m_rowKeep = on;
    } else if (word == "rtlrow" || word == "ltrrow") {
        m_rowRightToLeft = word == "rtlrow";
    } else if (word == "trrh") {
        // Taller than any page is a damaged value.
        m_rowHeight = std::clamp(value, -31680, 31680);
    } else if (const int side = paddingSide(word, "trpadd"); side >= 0) {
        // Amount and unit arrive as separate words in either order, so each is stored alone and
        // the two are joined only at \cellx.
        m_rowPadding[std::size_t(side)].value = value;
    } else if (const int side = paddingSide(word, "trpaddf"); side >= 0) {
        m_rowPadding[std::size_t(side)].unit = value;
    } else if (const int side = paddingSide(word, "clpad"); side >= 0) {
        m_pendingCellPadding[std::size_t(cellPaddingSide(side))].value = value;
    } else if (const int side = paddingSide(word, "clpadf"); side >= 0) {
        m_pendingCellPadding[std::size_t(cellPaddingSide(side))].unit = value;
    } else if (word == "clcbpat") {
        // Colour 0 and indexes outside the table set nothing. The colour is looked up at once, so
        // the colour table has to come before the rows that use it.
        if (value > 0 && size_t(value) < m_colors.size())
            m_pendingCellBackground = m_colors[value];
    } else if (word == "clvertalt" || word == "clvertalc" || word == "clvertalb") {
        m_pendingCellAlignment = word == "clvertalc"   ? CellVerticalAlignment::middle
                                 : word == "clvertalb" ? CellVerticalAlignment::bottom
                                                       : CellVerticalAlignment::top;
    } else if (word == "clmgf") {
        m_pendingCellMerge.firstOfColumns = true;
    } else if (word == "clmrg") {
        m_pendingCellMerge.columns = true;
    } else if (word == "clvmgf") {
        m_pendingCellMerge.firstOfRows = true;
    } else if (word == "clvmrg") {
        m_pendingCellMerge.rows = true;
    } else if (word == "cellx") {
        // Ends a cell's definition: the words before \cellx describe the cell whose right edge it
        // gives. The pending members are cleared afterwards for the next cell, while the row's
        // padding and gap stay for the cells that follow.
        const int right = std::clamp(value, -maxCellEdgeTwips, maxCellEdgeTwips);
        CellDef def{right, m_pendingCellBackground, m_pendingCellMerge, {}, false};
        def.verticalAlignment = m_pendingCellAlignment;
        for (std::size_t edge = 0; edge < m_pendingCellEdges.size(); ++edge) {
            const BorderState& state = m_pendingCellEdges[edge];
            // True as soon as one edge was named, even with no line to draw, which tells a cell
            // stated to have no borders from one that says nothing.
            def.statesEdges = def.statesEdges || state.named;
            // A line without a width is the thinnest a writer means.
            if (std::optional<RtfBorder> line = border(state)) {
                if (!(line->width > 0))
                    line->width = 0.5;
                def.edges[edge] = line;
            }
        }
        for (std::size_t side = 0; side < def.padding.size(); ++side) {
            constexpr int twipsUnit = 3;
            const Padding& cell = m_pendingCellPadding[side];
            const Padding& row = m_rowPadding[side];
            // A gap or padding wider than any page is a damaged value.
            const auto points = [](int twips) { return std::clamp(twips, 0, 31680) / 20.0; };
            // The cell's own padding wins, then the row's, and amounts in a unit other than twips
            // are passed over. Left and right (1 and 3) fall back to the gap, so \trgaph108 gives
            // 108 / 20 = 5.4 points; top and bottom then stay unset.
            if (cell.value && cell.unit == twipsUnit)
                def.padding[side] = points(*cell.value);
            else if (row.value && row.unit == twipsUnit)
                def.padding[side] = points(*row.value);
            else if (side == 1 || side == 3)
                def.padding[side] = points(m_rowGap);
        }
        m_pendingCellPadding = {};
        m_rowDefs.push_back(def);
        m_pendingCellBackground.reset();
        m_pendingCellAlignment.reset();
        m_pendingCellMerge = CellMerge{};
        m_pendingCellEdges = {};
        m_borderTarget = BorderTarget::none;
    } else if (word == "cell") {
        endCell(1);
    } else if (word == "nestcell") {
        // The word has no depth of its own: the cell's depth is that of the current paragraph, and
        // at least the outermost table's.
        endCell(std::max(1, paragraphDepth()));
    } else if (word == "row") {
        endRow(1);
    } else if (word == "nestrow") {
        // The row of the deepest table open.
        endRow(int(m_nested.size()) + 1);
    }
}

} // namespace tarno::rtfreader
