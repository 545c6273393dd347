/*
 * Builds the starter text of a named template in a temporary QTextDocument and returns it as a
 * fragment. templateContent picks a builder function by name, and the builder feeds a
 * TemplateWriter run by run from top to bottom. The writer works out its body styles once from the
 * preferences, looks headings up in the paragraph style catalogue, and inserts at one shared
 * cursor. Line breaks inside the strings make the paragraphs, so the order of the calls is the
 * layout.
 */
#include "Shell/DocumentTemplate.h"

#include "Commands/CommandFonts.h"
#include "Document/Preferences.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace tarno {

namespace {

// Secondary text is two points under the body, but never below this.
constexpr double minimumSecondarySize = 10;

struct Style
{
    QTextCharFormat chars;
    QTextBlockFormat block;
};

// Line height comes in as a multiple and goes to Qt as a percentage: 1.5 is stored as 150.
QTextBlockFormat paragraphFormat(double lineHeightMultiple, double spacingBefore, double spacingAfter,
                                 Qt::Alignment alignment = Qt::AlignLeft)
{
    QTextBlockFormat block;
    block.setLineHeight(lineHeightMultiple * 100, QTextBlockFormat::ProportionalHeight);
    block.setTopMargin(spacingBefore);
    block.setBottomMargin(spacingAfter);
    block.setAlignment(alignment);
    return block;
}

// The stored family name goes through installedFamilyOr before the font is built. The size must be
// above zero, since setPointSizeF ignores anything else.
QFont namedFont(const QString& family, double size)
{
    QFont font(installedFamilyOr(family));
    font.setPointSizeF(size);
    return font;
}

// The runs of one template text, written one after another into a cursor.
// A run that begins a paragraph gives that paragraph its style; the
// paragraph's own character format follows, so an empty line keeps its font.
class TemplateWriter
{
public:
    // The preferences are read once, here. The cursor is kept by reference and has to outlive the
    // writer, while the date is copied.
    TemplateWriter(QTextCursor& cursor, const Preferences& preferences, const QString& date)
        : m_cursor(cursor), m_date(date)
    {
        const QString family = preferences.defaultFontName();
        const double base = preferences.defaultFontSize();
        const QTextBlockFormat bodyBlock = paragraphFormat(1.5, 0, 8);
        setFont(m_body.chars, namedFont(family, base));
        m_body.block = bodyBlock;
        // Each variant starts as a copy of its base style, so spacing and colour carry over and
        // only the font is replaced.
        m_bold = m_body;
        setFont(m_bold.chars, withBold(namedFont(family, base), true));
        m_italic = m_body;
        setFont(m_italic.chars, withItalic(namedFont(family, base), true));
        // A 12 point body gives 10 and a 16 point body 14. An 11 point body would give 9, so the
        // floor lifts it to 10.
        const double secondarySize = std::max(base - 2, minimumSecondarySize);
        m_secondary.block = paragraphFormat(1.4, 0, 4);
        setFont(m_secondary.chars, namedFont(family, secondarySize));
        m_secondary.chars.setForeground(secondaryLabelColor());
        m_secondaryItalic = m_secondary;
        setFont(m_secondaryItalic.chars, withItalic(namedFont(family, secondarySize), true));
    }

    const QString& date() const { return m_date; }

    void body(const QString& text) { write(text, m_body); }
    void bold(const QString& text) { write(text, m_bold); }
    void italic(const QString& text) { write(text, m_italic); }
    void secondary(const QString& text, bool italic = false)
    {
        write(text, italic ? m_secondaryItalic : m_secondary);
    }
    // The added break opens an empty paragraph that still has the heading's format, and the next
    // write restyles it. Callers pass no break of their own, or a blank paragraph in heading style
    // would follow.
    void heading(const QString& text, int level)
    {
        const QString name = headingStyleName(level);
        if (const ParagraphStyleDef* def = paragraphStyleNamed(name)) {
            write(text + QLatin1Char('\n'), catalogueStyle(*def));
            return;
        }
        // Used when the catalogue has no entry of that name. Levels outside 1 to 3 get 13 points,
        // in step with headingStyleName, which calls them all Heading 4.
        const double size = level == 1 ? 22 : level == 2 ? 18 : level == 3 ? 15 : 13;
        Style style;
        setFont(style.chars, withBold(systemFont(size), true));
        style.block = paragraphFormat(1.0, 12, 8);
        setValue(style.chars, TextKeys::paragraphStyleName, name);
        write(text + QLatin1Char('\n'), style);
    }
    // Without a Title entry the text becomes a level 1 heading, which tries the catalogue again
    // for Heading 1 and carries that name instead of Title.
    void title(const QString& text)
    {
        if (const ParagraphStyleDef* def = paragraphStyleNamed(QStringLiteral("Title"))) {
            write(text + QLatin1Char('\n'), catalogueStyle(*def));
            return;
        }
        heading(text, 1);
    }

private:
    static Style catalogueStyle(const ParagraphStyleDef& def)
    {
        Style style;
        // A catalogue face that is here only under a substitute's name would
        // be written into the document, and its files, under a name no font
        // on this desktop has: the desktop's own face stands in.
        const QString family =
            QFontDatabase::hasFamily(def.fontFamily) ? def.fontFamily : defaultSansFamily();
        QFont font;
        if (std::optional<QFont> face = fontWithTraits(family, def.isBold, def.isItalic, def.fontSize)) {
            font = *face;
        } else {
            font = QFont(family);
            font.setPointSizeF(def.fontSize);
            font = withBold(font, def.isBold);
        }
        setFont(style.chars, font);
        // With no stored colour the foreground stays unset, which leaves the choice to whatever
        // displays the text.
        if (const std::optional<QColor> color = storedTextColor(def))
            style.chars.setForeground(*color);
        setValue(style.chars, TextKeys::paragraphStyleName, def.name);
        style.block = paragraphFormat(def.lineHeightMultiple, def.paragraphSpacingBefore,
                                      def.paragraphSpacing, def.alignment);
        return style;
    }

    // Each break starts a new paragraph in this style, while the first piece goes where the cursor
    // already is. "A\n\n" splits into "A", "" and "": A fills the current paragraph, a blank one
    // follows, and then comes an empty one for the next call to fill.
    void write(const QString& text, const Style& style)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // A block length of 1 is the paragraph separator alone. Such an empty paragraph comes
            // from the new document or from an earlier call's last break, and takes the new style.
            // A paragraph that already has text keeps its own format, and only the added
            // characters get theirs.
            if (i > 0)
                m_cursor.insertBlock(style.block, style.chars);
            else if (m_cursor.atBlockStart() && m_cursor.block().length() == 1) {
                m_cursor.setBlockFormat(style.block);
                m_cursor.setBlockCharFormat(style.chars);
            }
            if (!lines[i].isEmpty())
                m_cursor.insertText(lines[i], style.chars);
        }
    }

    QTextCursor& m_cursor;
    QString m_date;
    Style m_body;
    Style m_bold;
    Style m_italic;
    Style m_secondary;
    Style m_secondaryItalic;
};

// Two breaks at the end of a text leave one blank line before what follows. The author line has a
// single break, so the date sits directly below it.
void longForm(TemplateWriter& t)
{
    t.title(QStringLiteral("Document Title"));
    t.secondary(QStringLiteral("Author Name\n"), true);
    t.secondary(t.date() + QStringLiteral("\n\n"));
    t.heading(QStringLiteral("Abstract"), 2);
    t.italic(QStringLiteral(
        "Provide a brief summary of the document's purpose, scope, and key conclusions. An abstract helps "
        "readers decide whether the full text is relevant to them. Aim for 100 to 250 words.\n\n"));
    t.heading(QStringLiteral("Introduction"), 1);
    t.body(
        QStringLiteral("Set the context for your topic. Explain why the subject matters, what questions you "
                       "are addressing, and how the document is organised. End with a clear thesis or "
                       "objective statement.\n\n"));
    t.heading(QStringLiteral("Background"), 1);
    t.body(
        QStringLiteral("Present the background information your reader needs. Cover prior work, established "
                       "facts, or historical context that frames your argument.\n\n"));
    t.heading(QStringLiteral("Analysis"), 1);
    t.heading(QStringLiteral("First Theme"), 2);
    t.body(
        QStringLiteral("Develop your first main point with evidence and reasoning. Use sub-sections to keep "
                       "long arguments organised.\n\n"));
    t.heading(QStringLiteral("Second Theme"), 2);
    t.body(QStringLiteral("Continue with subsequent points, linking each section back to your central "
                          "thesis.\n\n"));
    t.heading(QStringLiteral("Conclusion"), 1);
    t.body(
        QStringLiteral("Summarise your key findings, restate your thesis in light of the evidence presented, "
                       "and suggest directions for further exploration.\n\n"));
    t.heading(QStringLiteral("References"), 1);
    t.secondary(QStringLiteral("List your sources here, formatted in your preferred citation style (APA, "
                               "Chicago, MLA, etc.).\n"));
}

void correspondence(TemplateWriter& t)
{
    t.body(QStringLiteral("Your Name\nYour Address\nCity, State ZIP\nEmail / Phone\n\n"));
    t.body(t.date() + QStringLiteral("\n\n"));
    t.body(QStringLiteral("Recipient Name\nTitle\nOrganisation\nStreet Address\nCity, State ZIP\n\n"));
    // There is no break here, so the next call continues the same paragraph: the cursor is past
    // its start, and only the character format changes from bold to body.
    t.bold(QStringLiteral("Re: "));
    t.body(QStringLiteral("Subject of this letter\n\n"));
    t.body(QStringLiteral("Dear [Recipient Name],\n\n"));
    t.body(QStringLiteral("State the purpose of your letter in the opening paragraph. Be direct: explain why "
                          "you are writing and what you hope to accomplish.\n\n"));
    t.body(QStringLiteral("Use the middle paragraphs to provide supporting details, background, or context. "
                          "Each paragraph should focus on a single point. If you are making a request, be "
                          "specific about what you need and by when.\n\n"));
    t.body(QStringLiteral("Close by summarising the action you expect or the next step. Thank the reader for "
                          "their time and indicate how you can be reached for follow-up.\n\n"));
    // Four breaks leave three blank paragraphs as room for a signature, then a fourth that takes
    // the name below.
    t.body(QStringLiteral("Sincerely,\n\n\n\n"));
    t.body(QStringLiteral("Your Name\nYour Title\n\n"));
    t.secondary(
        QStringLiteral("Enclosures: [list any attached documents]\ncc: [names of additional recipients]\n"));
}

// Section numbers are typed into the heading strings, so adding or moving a section means
// renumbering the later ones by hand. The level has to agree with the number's depth: 1.2 is level
// 2.
void report(TemplateWriter& t)
{
    t.title(QStringLiteral("Report Title"));
    t.secondary(QStringLiteral("Prepared by: Author Name\n"));
    t.secondary(QStringLiteral("Department / Organisation\n"));
    t.secondary(QStringLiteral("Date: ") + t.date() + QStringLiteral("\n"));
    t.secondary(QStringLiteral("Version: 1.0\n\n"));
    t.heading(QStringLiteral("Executive Summary"), 1);
    t.body(QStringLiteral(
        "Provide a concise overview of the report's purpose, methodology, key findings, and recommendations. "
        "This section should stand on its own so that a busy reader can grasp the essentials without reading "
        "the full document. Aim for one to two paragraphs.\n\n"));
    t.heading(QStringLiteral("1. Introduction"), 1);
    t.heading(QStringLiteral("1.1 Background"), 2);
    t.body(QStringLiteral("Describe the context that prompted this report. What problem or opportunity is "
                          "being addressed?\n\n"));
    t.heading(QStringLiteral("1.2 Objectives"), 2);
    t.body(
        QStringLiteral("State the specific goals of this report. What questions does it aim to answer?\n\n"));
    t.heading(QStringLiteral("1.3 Scope"), 2);
    t.body(QStringLiteral("Define what is included and excluded from this analysis.\n\n"));
    t.heading(QStringLiteral("2. Methodology"), 1);
    t.body(QStringLiteral("Explain the approach, data sources, and analytical methods used. Include enough "
                          "detail for a reader to assess the reliability of your findings.\n\n"));
    t.heading(QStringLiteral("3. Findings"), 1);
    t.heading(QStringLiteral("3.1 Key Finding"), 2);
    t.body(
        QStringLiteral("Present each major finding with supporting evidence. Use tables, charts, or figures "
                       "where they add clarity.\n\n"));
    t.heading(QStringLiteral("3.2 Key Finding"), 2);
    t.body(QStringLiteral("Continue with additional findings, each in its own sub-section.\n\n"));
    t.heading(QStringLiteral("4. Conclusions"), 1);
    t.body(
        QStringLiteral("Summarise what the findings mean. Connect the evidence back to the objectives stated "
                       "in the introduction.\n\n"));
    t.heading(QStringLiteral("5. Recommendations"), 1);
    t.body(QStringLiteral("Propose specific, actionable next steps based on the conclusions. Where possible, "
                          "indicate priority, responsible parties, and timelines.\n\n"));
    t.heading(QStringLiteral("Appendices"), 1);
    t.secondary(QStringLiteral("Appendix A: Supporting data and detailed tables\nAppendix B: Supplementary "
                               "figures or methodology notes\n"));
}

void scratch(TemplateWriter& t)
{
    t.heading(QStringLiteral("Notes"), 1);
    t.secondary(t.date() + QStringLiteral("\n\n"));
    t.heading(QStringLiteral("Key Points"), 2);
    // The bullets here and the boxes below are ordinary characters followed by a space, not Qt
    // list items, so each line is a plain body paragraph.
    t.body(QStringLiteral("\u2022 \n\u2022 \n\u2022 \n\n"));
    t.heading(QStringLiteral("Action Items"), 2);
    t.body(QStringLiteral("\u2610 \n\u2610 \n\u2610 \n\n"));
    t.heading(QStringLiteral("Details"), 2);
    // The lone break splits into two empty pieces. The first turns the paragraph left by the
    // heading into body text, and the second adds another body paragraph under it.
    t.body(QStringLiteral("\n"));
}

} // namespace

// templateContent compares these names with its own strings, so a name changed here must change
// there too, or the template yields no text. An id kept from one call matches no entry of the
// next.
std::vector<DocumentTemplate> documentTemplates()
{
    const auto make = [](const char* name, const char* subtitle, const char* icon) {
        return DocumentTemplate{QUuid::createUuid(), QString::fromUtf8(name), QString::fromUtf8(subtitle),
                                QString::fromUtf8(icon)};
    };
    return {
        make("Blank", "Start from scratch", "doc"),
        make("Long Form", "Title, body, headings", "text.alignleft"),
        make("Correspondence", "Formal letter layout", "envelope"),
        make("Report", "Sections with table of contents", "doc.richtext"),
        make("Scratch", "Quick notes and lists", "note.text"),
    };
}

QString headingStyleName(int level)
{
    // Level 2 gives Heading 2, while 0 and 7 both give Heading 4.
    return QStringLiteral("Heading %1").arg(level >= 1 && level <= 3 ? level : 4);
}

QString longDateText(const QDate& date, const QLocale& locale)
{
    const icu::Locale icuLocale(locale.name().toLatin1().constData());
    // The factory hands over ownership of the formatter and returns null when it fails, in which
    // case Qt formats the date instead.
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kLong, icuLocale));
    if (!format)
        return locale.toString(date, QLocale::LongFormat);
    // Noon keeps the day the same in any time zone offset the formatter uses.
    const UDate when = UDate(QDateTime(date, QTime(12, 0)).toMSecsSinceEpoch());
    icu::UnicodeString text;
    format->format(when, text);
    // ICU and Qt both hold UTF-16, so the buffer can be read as QChar. The length is passed
    // because getBuffer promises no terminating null, and QString copies the characters before the
    // ICU string is destroyed.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QTextDocumentFragment templateContent(const QString& name, const Preferences& preferences, const QDate& today,
                                      const QLocale& locale)
{
    using Builder = void (*)(TemplateWriter&);
    // Stays null for a name that matches nothing exactly, case and spaces included, and the
    // function then returns before any document is built.
    Builder builder = nullptr;
    if (name == QLatin1String("Long Form"))
        builder = longForm;
    else if (name == QLatin1String("Correspondence"))
        builder = correspondence;
    else if (name == QLatin1String("Report"))
        builder = report;
    else if (name == QLatin1String("Scratch"))
        builder = scratch;
    if (!builder)
        return {};
    // The order of these declarations matters: the cursor works on the document and the writer
    // refers to the cursor, so each is destroyed before what it depends on. The returned fragment
    // holds its own copy of the content and outlives the document.
    QTextDocument text;
    QTextCursor cursor(&text);
    TemplateWriter writer(cursor, preferences, longDateText(today, locale));
    builder(writer);
    // The text ends with a line break, which leaves an empty last paragraph
    // where the caret can go.
    return QTextDocumentFragment(&text);
}

} // namespace tarno
