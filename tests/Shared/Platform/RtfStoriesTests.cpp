// What RTF holds beside and around the body text: header and footer
// fields, notes, comments, the page, and the pictures of shapes; and the
// characters of the Symbol font.

#include "Platform/RtfPageSetup.h"
#include "Platform/RtfReader.h"
#include "Platform/RtfWriter.h"
#include "PngFixture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::pngBytes;

// The caller's names for page fields, as a word processor gives them.
std::optional<QString> pageToken(const QString& instruction)
{
    // Only the first word decides, in any case, so switches do not matter: " NUMPAGES \* ARABIC "
    // gives NUMPAGES.
    const QString type = instruction.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    if (type == QLatin1String("PAGE"))
        return QStringLiteral("{page}");
    if (type == QLatin1String("NUMPAGES") || type == QLatin1String("SECTIONPAGES"))
        return QStringLiteral("{pages}");
    if (type == QLatin1String("DATE"))
        return QStringLiteral("{date}");
    // No name leaves the field the result saved in the file, as FILENAME keeps "a.doc" in the
    // header test.
    return std::nullopt;
}

// Goes the other way from pageToken for the writer: cuts a header's or footer's text at its tokens
// into plain pieces and fields. "Page {page} of {pages}" gives "Page ", PAGE, " of " and NUMPAGES.
// A "{date}" is not looked for and stays plain text.
std::vector<RtfTextPiece> pageFields(const QString& text)
{
    std::vector<RtfTextPiece> pieces;
    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype page = rest.indexOf(QLatin1String("{page}"));
        const qsizetype pages = rest.indexOf(QLatin1String("{pages}"));
        // The nearer token comes first. indexOf gives -1 for an absent one, so the minimum is
        // taken only when both are there; with neither, the result is negative and the rest is
        // plain text. "{page}" cannot match inside "{pages}", whose fifth letter comes before the
        // brace.
        const qsizetype at = page < 0 ? pages : pages < 0 ? page : std::min(page, pages);
        if (at < 0) {
            pieces.push_back({rest, {}});
            break;
        }
        if (at > 0)
            pieces.push_back({rest.left(at), {}});
        const bool count = at == pages;
        // The "1" is the text that stands in the field beside its instruction; reading back
        // through pageToken puts the token in its place.
        pieces.push_back({QStringLiteral("1"), count ? QStringLiteral("NUMPAGES") : QStringLiteral("PAGE")});
        // Steps over the token just handled, 7 characters for "{pages}" and 6 for "{page}", so the
        // rest shrinks each round and the loop ends.
        rest = rest.mid(at + (count ? 7 : 6));
    }
    return pieces;
}

// A comment with its range as positions in the body; from equals to when it stands on a point.
struct ReadComment
{
    int from = 0;
    int to = 0;
    RtfComment comment;
};

// Collects what one reading yields, so that a test can check body, zones and hook calls together.
// It is held by pointer because a QTextDocument can be neither copied nor moved.
struct Read
{
    QTextDocument body;
    RtfZones zones;
    std::vector<RtfNote> notes;
    std::vector<ReadComment> comments;
    std::vector<RtfPicture> pictures;

    QString zone(RtfZones::Zone zone) const
    {
        // A zone the file does not state shows as "(none)", which tells it from one that is there
        // but empty.
        return zones.texts[zone] ? zones.texts[zone]->toPlainText() : QStringLiteral("(none)");
    }
};

// Reads with hooks that record each call in the result. They capture a reference to the Read
// object itself, not to the local pointer. Sections are not asked for here, so a test that needs
// them calls the reader itself.
std::unique_ptr<Read> readAll(const QByteArray& rtf)
{
    auto read = std::make_unique<Read>();
    RtfReadHooks hooks;
    hooks.pictures = [&read = *read](QTextDocument&, const RtfPicture& picture) {
        read.pictures.push_back(picture);
        return QTextCharFormat();
    };
    hooks.notes = [&read = *read](const QTextCharFormat& base, const RtfNote& note) {
        read.notes.push_back(note);
        // The mark shown in the text is the note's number in brackets, so "[1]" takes three
        // positions; the comment ranges expected further down count them.
        return std::pair{QStringLiteral("[%1]").arg(note.number), base};
    };
    hooks.fields = pageToken;
    hooks.comments = [&read = *read](QTextDocument&, int from, int to, const RtfComment& comment) {
        read.comments.push_back({from, to, comment});
    };
    RtfReader::read(rtf, read->body, hooks, &read->zones);
    return read;
}

TEST(RtfReader, HeaderAndFooterFieldsShowWhatTheCallerNames)
{
    const auto read =
        readAll(R"({\rtf1{\footer \pard Seite {\field{\*\fldinst PAGE}{\fldrslt 9}} von )"
                R"({\field{\*\fldinst{ NUMPAGES \\* ARABIC }}{\fldrslt {\b 2}}}\par})"
                R"({\header \pard {\field{\*\fldinst SECTIONPAGES}{\fldrslt 3}} )"
                R"({\field{\*\fldinst DATE \\@ "d.M.yyyy"}{\fldrslt 1.1.2020}} {\field{\*\fldinst PAGE}} )"
                R"({\field{\*\fldinst FILENAME}{\fldrslt a.doc}} )"
                R"({\field{\*\fldinst HYPERLINK "https://example.org"}{\fldrslt site}}\par})"
                R"(\pard Body {\field{\*\fldinst PAGE}{\fldrslt 4}}\par})");
    // Each page shows its own number, not the one it was saved with.
    EXPECT_EQ(read->zone(RtfZones::footer), QStringLiteral("Seite {page} von {pages}"));
    // The replacement takes the look of the result it stands for.
    const QTextBlock footer = read->zones.texts[RtfZones::footer]->firstBlock();
    QTextCursor count(footer);
    // A cursor's charFormat is that of the character before it, so the position is one past the
    // token's opening brace.
    count.setPosition(footer.position() + footer.text().indexOf(QLatin1String("{pages}")) + 1);
    EXPECT_GE(count.charFormat().fontWeight(), QFont::Bold);
    // Without a result a field still shows; fields the caller does not
    // name keep theirs.
    EXPECT_EQ(read->zone(RtfZones::header), QStringLiteral("{pages} {date} {page} a.doc site"));
    // The body keeps what it shows: only headers and footers are per page.
    EXPECT_EQ(read->body.toPlainText(), QStringLiteral("Body 4"));
}

TEST(RtfReader, ShapesShowTheirPictureOnce)
{
    // Picture data in RTF is hexadecimal text unless \bin announces raw bytes.
    const QByteArray shown = pngBytes(20, 10).toHex();
    const QByteArray fill = pngBytes(2, 2).toHex();
    // The shape holds three pictures: its fill, its own under "pib", and a metafile in the result
    // for older readers. Only the "pib" one may reach the hook, and the word "older" may not reach
    // the header.
    const auto read =
        readAll("{\\rtf1{\\header \\pard {\\shp{\\*\\shpinst\\shpleft0\\shpright1440"
                "{\\sp{\\sn fillBlip}{\\sv {\\pict\\pngblip\\picwgoal40\\pichgoal40 " +
                fill +
                "}}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picscalex480\\picscaley480\\picw20\\pich10"
                "\\picwgoal300\\pichgoal150 " +
                shown +
                "}}}}{\\shprslt {\\pict\\wmetafile8 0102}\\par older}}Head\\par}"
                // A text box: its text for older readers is all there is to read.
                "\\pard a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt inside}}"
                "{\\shprslt{\\pard box text\\par}}}b\\par}");
    ASSERT_EQ(read->pictures.size(), 1u);
    EXPECT_EQ(read->pictures[0].data, QByteArray::fromHex(shown));
    // The goal size is in twips, 20 to a point, and the scale in percent: 300 twips are 15 points,
    // times 4.8 is 72; 150 are 7.5, which gives 36.
    EXPECT_EQ(read->pictures[0].size, QSizeF(72, 36));
    EXPECT_EQ(read->zone(RtfZones::header),
              QString(QChar::ObjectReplacementCharacter) + QStringLiteral("Head"));
    // "inside" is left out, since the same box is read from its result; the \par in that result is
    // what puts "b" in a new paragraph.
    EXPECT_EQ(read->body.toPlainText(), QStringLiteral("abox text\nb"));
}

TEST(RtfReader, SymbolFontCharactersAreTheCharactersTheyShow)
{
    const struct
    {
        const char* name;
        QByteArray run;
        QString text;
    } cases[] = {
        {"private use, as Word writes it", "{\\f1 \\u61553\\'3f}", QStringLiteral("\u03B8")},
        {"negative private use", "{\\f1 \\u-3983?}", QStringLiteral("\u03B8")},
        {"bytes of the font's encoding", "{\\f1 a\\'b3\\'a5}", QStringLiteral("\u03B1\u2265\u221E")},
        {"private use outside the font's range", "{\\f1 \\u61472?\\u62000?}", QStringLiteral(" \uF230")},
        {"another font keeps its characters", "{\\f0 q\\u61553?}", QStringLiteral("q\uF071")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // \f1 is the Symbol font and \f0 an ordinary one, so the font each run names decides
        // whether its codes are translated.
        const auto read = readAll(
            "{\\rtf1{\\fonttbl{\\f0 Liberation Serif;}{\\f1\\froman\\fcharset2 Symbol;}}" + c.run + "}");
        EXPECT_EQ(read->body.toPlainText(), c.text);
    }
}

// The marks, authors and annotations add nothing to the body, so ranges count only the text left:
// "marked" runs from 2 to 8, "Point" ends at 15 and "open" runs from 20 to 24. A \par inside an
// annotation becomes a line break in the comment's text. The annotation in the header reaches no
// hook, which leaves three.
TEST(RtfReader, CommentsAreLaidOverTheirRanges)
{
    // \atndate packs the date in bits, from the lowest: six for the minute (20), five for the hour
    // (10), five for the day (5), four for the month (3), nine for the years since 1900 (124),
    // then the weekday.
    const auto read =
        readAll(R"({\rtf1 A {\*\atrfstart 7}marked{\*\atrfend 7}{\*\atnid AB}{\*\atnauthor Ann Bee}\chatn)"
                R"({\*\annotation{\*\atnref 7}{\*\atndate 1203972756}\pard\plain A remark\par second}. Point)"
                R"({\*\atnid}{\*\atnauthor Cy}\chatn{\*\annotation\pard Here} and )"
                R"({\*\atrfstart 9}open{\*\atnauthor Di}\chatn{\*\annotation{\*\atnref 9}\pard Unclosed}.)"
                R"({\header {\*\annotation\pard Not in a header}head}\par})");
    EXPECT_EQ(read->body.toPlainText(), QStringLiteral("A marked. Point and open."));
    ASSERT_EQ(read->comments.size(), 3u);
    EXPECT_EQ(read->comments[0].from, 2);
    EXPECT_EQ(read->comments[0].to, 8);
    EXPECT_EQ(read->comments[0].comment,
              (RtfComment{QStringLiteral("A remark\nsecond"), QStringLiteral("Ann Bee"), QStringLiteral("AB"),
                          QDateTime(QDate(2024, 3, 5), QTime(10, 20), Qt::UTC)}));
    // A comment on a point, with no date.
    EXPECT_EQ(read->comments[1].from, 15);
    EXPECT_EQ(read->comments[1].to, 15);
    EXPECT_EQ(read->comments[1].comment.author, QStringLiteral("Cy"));
    EXPECT_FALSE(read->comments[1].comment.date.isValid());
    // A range the file never closes ends at its comment.
    EXPECT_EQ(read->comments[2].from, 20);
    EXPECT_EQ(read->comments[2].to, 24);
    EXPECT_EQ(read->comments[2].comment.text, QStringLiteral("Unclosed"));
    EXPECT_EQ(read->zone(RtfZones::header), QStringLiteral("head"));
}

// A text whose runs name their notes and comments in properties of their
// own, as the editor keeps them.
constexpr int noteProperty = QTextFormat::UserProperty + 900;
// This and the anchor property are mere flags, with the comments themselves made in runExtras; the
// note property holds the note's text.
constexpr int commentProperty = QTextFormat::UserProperty + 901;
constexpr int anchorProperty = QTextFormat::UserProperty + 902;

// The writer's hook for runs: turns the properties above into the note and comments of a run, and
// hands back the format to write it with.
RtfRunExtras runExtras(const QTextCharFormat& format)
{
    RtfRunExtras extras{{}, {}, format};
    // Italic marks an endnote here, a convention of this test alone. The number stays 0, and
    // reading back still gives numbered notes.
    if (format.hasProperty(noteProperty))
        extras.note = RtfNote{format.stringProperty(noteProperty), format.fontItalic(), 0};
    const RtfComment remark{QStringLiteral("Look\nagain"), QStringLiteral("Ann Bee"), QStringLiteral("AB"),
                            QDateTime(QDate(2024, 3, 5), QTime(10, 20), Qt::UTC)};
    if (format.hasProperty(commentProperty)) {
        // Each flagged run gives the same id, "c1", so the runs on both sides of a paragraph break
        // come back as one comment and not two.
        extras.comments.push_back({QStringLiteral("c1"), remark, RtfCommentAt::Place::covers});
        // The comment's own highlight is no look of the text.
        extras.format.clearBackground();
    }
    if (format.hasProperty(anchorProperty))
        extras.comments.push_back({QStringLiteral("c2"),
                                   RtfComment{QStringLiteral("Point"), QStringLiteral("Cy"), {}, {}},
                                   RtfCommentAt::Place::after});
    return extras;
}

TEST(RtfWriter, NotesCommentsHeadersAndThePageReadBack)
{
    QTextDocument body;
    QTextCursor cursor(&body);
    cursor.insertText(QStringLiteral("Intro"));
    QTextCharFormat note;
    note.setProperty(noteProperty, QStringLiteral("The note\nits second line"));
    cursor.insertText(QStringLiteral("1"), note);
    // Copies the footnote's format, then replaces the text and adds the italic that runExtras
    // takes for an endnote.
    QTextCharFormat endnote = note;
    endnote.setProperty(noteProperty, QStringLiteral("At the end"));
    endnote.setFontItalic(true);
    cursor.insertText(QStringLiteral("i"), endnote);
    // The plain format is given outright; without it the text would take on the note's format from
    // the cursor, property and all.
    cursor.insertText(QStringLiteral(" with "), QTextCharFormat());
    QTextCharFormat commented;
    commented.setProperty(commentProperty, true);
    commented.setBackground(QColor(Qt::yellow));
    cursor.insertText(QStringLiteral("commented"), commented);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("words"), commented);
    cursor.insertText(QStringLiteral(" then"), QTextCharFormat());
    QTextCharFormat anchored;
    anchored.setProperty(anchorProperty, true);
    cursor.insertText(QStringLiteral("!"), anchored);

    QTextDocument footer;
    QTextCursor(&footer).insertText(QStringLiteral("Page {page} of {pages}"));
    QTextDocument firstHeader;
    QTextCursor(&firstHeader).insertText(QStringLiteral("Title page"));
    RtfPages pages;
    // Width, height, top, bottom, left, right, header and footer distance in points. All differ,
    // so a swapped pair would show, and each is a whole number of twips (841.9 is 16838), so none
    // is rounded. Being wider than tall, the page also has to bring out \landscape.
    pages.page = RtfPageSetup{841.9, 595.3, 50, 40, 30, 20, 25, 15};
    pages.zones[RtfZones::footer] = &footer;
    pages.zones[RtfZones::firstPageHeader] = &firstHeader;
    pages.titlePage = true;

    const QByteArray rtf = RtfWriter::write(body, RtfWriteHooks{{}, {}, runExtras, pageFields}, pages);
    const auto read = readAll(rtf);
    // The characters "1" and "i" that carried the notes are gone, replaced by the reading hook's
    // marks. Both read "[1]", as footnotes and endnotes are counted apart.
    EXPECT_EQ(read->body.toPlainText(), QStringLiteral("Intro[1][1] with commented\nwords then!"));
    ASSERT_EQ(read->notes.size(), 2u);
    EXPECT_EQ(read->notes[0].text, QStringLiteral("The note\nits second line"));
    EXPECT_FALSE(read->notes[0].endnote);
    EXPECT_EQ(read->notes[1].text, QStringLiteral("At the end"));
    EXPECT_TRUE(read->notes[1].endnote);
    // The range runs over the paragraph break; the point comment stands
    // after its character.
    ASSERT_EQ(read->comments.size(), 2u);
    // "Intro" and two marks of three make 11, " with " brings it to 17; "commented", the break and
    // "words" add 9, 1 and 5, which ends at 32. " then!" takes the text to 38, where the point
    // comment stands.
    EXPECT_EQ(read->comments[0].from, 17);
    EXPECT_EQ(read->comments[0].to, 32);
    EXPECT_EQ(read->comments[0].comment, runExtras(commented).comments[0].comment);
    EXPECT_EQ(read->comments[1].from, 38);
    EXPECT_EQ(read->comments[1].to, 38);
    EXPECT_EQ(read->comments[1].comment.author, QStringLiteral("Cy"));
    // The highlight was the comment's, not the text's.
    QTextCursor at(&read->body);
    // Position 20 lies within "commented", which runs from 17 to 26.
    at.setPosition(20);
    EXPECT_EQ(at.charFormat().background().style(), Qt::NoBrush);

    EXPECT_EQ(read->zone(RtfZones::footer), QStringLiteral("Page {page} of {pages}"));
    EXPECT_EQ(read->zone(RtfZones::firstPageHeader), QStringLiteral("Title page"));
    // Only the first page's header was set, and it must not turn up as the header of the other
    // pages.
    EXPECT_EQ(read->zone(RtfZones::header), QStringLiteral("(none)"));
    EXPECT_TRUE(read->zones.titlePage);
    QTextDocument text;
    std::vector<RtfSection> sections;
    // A second reading of the same bytes, for the sections alone: no hooks and no zones.
    RtfReader::read(rtf, text, RtfReadHooks{}, nullptr, &sections);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].page, (RtfPageSetup{841.9, 595.3, 50, 40, 30, 20, 25, 15}));
    EXPECT_TRUE(rtf.contains("\\landscape"));
}

// RTF's colour table has no alpha, so a translucent fill has to be blended before it is written.
// Red at alpha 128 over white keeps red at 255 and leaves green and blue 255 - 128 = 127. The
// opaque blue beside it must come back unchanged.
TEST(RtfWriter, TranslucentColoursAreWrittenAsTheyShowOnWhite)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTable* table = cursor.insertTable(1, 2);
    QTextTableCellFormat fill;
    fill.setBackground(QColor(255, 0, 0, 128));
    table->cellAt(0, 0).setFormat(fill);
    fill.setBackground(QColor(0, 0, 255));
    table->cellAt(0, 1).setFormat(fill);
    const auto read = RtfReader::read(RtfWriter::write(document));
    QTextTable* again = nullptr;
    // Keeps the first child frame that is a table; qobject_cast gives null for other frames.
    for (QTextFrame* frame : read->rootFrame()->childFrames())
        again = again ? again : qobject_cast<QTextTable*>(frame);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->cellAt(0, 0).format().background().color(), QColor(255, 127, 127));
    EXPECT_EQ(again->cellAt(0, 1).format().background().color(), QColor(0, 0, 255));
}

} // namespace
} // namespace tarno
