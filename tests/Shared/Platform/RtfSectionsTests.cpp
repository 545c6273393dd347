// The sections of an RTF file: each one's paper, start, page numbers,
// columns and headers and footers, read where it ends and written back.

#include "Platform/RtfReader.h"
#include "Platform/RtfWriter.h"

#include <QFile>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using Layout = RtfSectionLayout;

QByteArray fixture()
{
    QFile file(QStringLiteral(TARNO_FIXTURES_DIR "/fuzz/rtf/sections.rtf"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

struct Read
{
    QTextDocument body;
    std::vector<RtfSection> sections;

    QString zone(std::size_t section, RtfZones::Zone zone) const
    {
        const auto& text = sections.at(section).zones.texts[zone];
        return text ? text->toPlainText().trimmed() : QStringLiteral("(none)");
    }
};

std::unique_ptr<Read> readAll(const QByteArray& rtf)
{
    auto read = std::make_unique<Read>();
    RtfReader::read(rtf, read->body, RtfReadHooks{}, nullptr, &read->sections);
    return read;
}

QString sizeOf(const RtfSection& section)
{
    return QStringLiteral("%1x%2").arg(section.page.width.value_or(0)).arg(section.page.height.value_or(0));
}

// Letter portrait with footer "One"; landscape in two columns numbered
// from i with footer "Two"; portrait again, with the footer before it and its pages counted on.
void expectFixtureSections(const Read& read)
{
    ASSERT_EQ(read.sections.size(), 3u);
    EXPECT_EQ(sizeOf(read.sections[0]), QStringLiteral("612x792"));
    EXPECT_EQ(sizeOf(read.sections[1]), QStringLiteral("792x612"));
    EXPECT_EQ(sizeOf(read.sections[2]), QStringLiteral("612x792"));
    EXPECT_EQ(read.sections[1].page.marginLeft, 72);
    EXPECT_EQ(read.sections[0].layout, Layout{});
    Layout roman;
    roman.pageNumbers = Layout::PageNumbers::lowerRoman;
    roman.pageNumberStart = 1;
    roman.columns = 2;
    EXPECT_EQ(read.sections[1].layout, roman);
    EXPECT_EQ(read.sections[2].layout, Layout{});
    EXPECT_EQ(read.zone(0, RtfZones::footer), QStringLiteral("One"));
    EXPECT_TRUE(read.zone(1, RtfZones::footer).startsWith(QStringLiteral("Two")));
    EXPECT_EQ(read.zone(2, RtfZones::footer), QStringLiteral("(none)"));
    // Each break ends its section's last paragraph.
    EXPECT_EQ(read.body.toPlainText(),
              QStringLiteral("Letter portrait.\x1D\nLandscape, numbered in roman.\x1D\n"
                             "Portrait again."));
}

TEST(RtfSections, EachSectionIsReadWithItsPageLayoutAndZones)
{
    expectFixtureSections(*readAll(fixture()));
}

TEST(RtfSections, ASectionKeepsTheOneBeforeUnlessSectdSetsItBack)
{
    const QByteArray head = R"({\rtf1\paperw11906\paperh16838 )";
    const struct
    {
        const char* body;
        QStringList sizes;
        std::optional<int> lastStart;
    } cases[] = {
        // Without \sectd the next section is the one before.
        {R"(\sectd\pgwsxn15840\pghsxn12240\pgnrestart\pgnstarts3 A\sect B})", {"792x612", "792x612"}, 3},
        // \sectd stating nothing is the document's paper, numbered on.
        {R"(\sectd\pgwsxn15840\pghsxn12240 A\sect\sectd B})", {"792x612", "595.3x841.9"}, std::nullopt},
        // Landscape turns a tall page; the start may come before \pgnrestart.
        {R"(A\sect\sectd\lndscpsxn\pgnstarts5\pgnrestart B})", {"595.3x841.9", "841.9x595.3"}, 5},
        // The break character itself, as older files hold it, and a break
        // in a table cell, which starts nothing.
        {R"(A\u29?B\par\intbl C\u29?\cell\row\pard D})", {"595.3x841.9", "595.3x841.9"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto read = readAll(head + c.body);
        QStringList sizes;
        for (const RtfSection& section : read->sections)
            sizes << sizeOf(section);
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(read->sections.back().layout.pageNumberStart, c.lastStart);
    }
    // A break that ends the file starts no empty section after it.
    const auto ended = readAll(head + R"(A\sect\sectd\pgwsxn15840 })");
    EXPECT_EQ(ended->sections.size(), 1u);
    EXPECT_EQ(ended->body.toPlainText(), QStringLiteral("A"));
}

TEST(RtfSections, TheFirstPageIsTheDocumentsWordsThenTheSectionsOwnInPoints)
{
    const auto read = readAll(
        R"({\rtf1\ansi\paperw11906\paperh16838\margl1134\margr1134\margt1417\margb1417\headery709\footery709)"
        R"({\fonttbl{\f0 Times;}}{\header {\pard\margl5000 Head\par}}\sectd\marglsxn1440 \pard Text\par})");
    ASSERT_EQ(read->sections.size(), 1u);
    // The section's left margin wins; the word inside the header's group is
    // none of the page's; the distances said before \sectd stay.
    EXPECT_EQ(read->sections[0].page, (RtfPageSetup{595.3, 841.9, 70.85, 70.85, 72, 56.7, 35.45, 35.45}));
}

TEST(RtfSections, APageWordThatIsTextOrSomethingElsesSaysNothing)
{
    for (const char* rtf : {
             R"({\rtf1 plain \\paperw9000 text\par})",    // an escaped backslash is text
             R"({\rtf1{\*\generator \paperw9000;}text})", // inside a destination
             R"({\rtf1\paperw-9000\margl text})",         // negative, or no number
             R"({\rtf1{\pict\bin4 }}}}\paperw9000}x})",   // raw bytes passed over: still in the picture
         }) {
        SCOPED_TRACE(rtf);
        EXPECT_EQ(readAll(rtf)->sections.at(0).page, RtfPageSetup{});
    }
    // A page word right after raw bytes that hold braces is still read.
    EXPECT_EQ(readAll(R"({\rtf1{\pict\bin2 }}}\paperw12240 x})")->sections.at(0).page.width, 612);
}

TEST(RtfSections, WrittenSectionsReadBackAsTheyWere)
{
    const auto read = readAll(fixture());
    RtfPages pages;
    const auto pagesOf = [](const RtfSection& section) {
        RtfSectionPages written;
        written.page = section.page;
        written.layout = section.layout;
        written.titlePage = section.zones.titlePage;
        for (std::size_t zone = 0; zone < RtfZones::count; ++zone)
            written.zones[zone] = section.zones.texts[zone].get();
        return written;
    };
    static_cast<RtfSectionPages&>(pages) = pagesOf(read->sections[0]);
    for (std::size_t k = 1; k < read->sections.size(); ++k)
        pages.laterSections.push_back(pagesOf(read->sections[k]));
    // Columns and a start of their own in the last section.
    pages.laterSections[1].layout.columns = 2;
    pages.laterSections[1].layout.columnSpacing = 18;
    pages.laterSections[1].layout.columnSeparator = true;
    pages.laterSections[1].layout.start = Layout::Start::oddPage;

    const QByteArray rtf = RtfWriter::write(read->body, RtfWriteHooks{}, pages);
    const auto again = readAll(rtf);
    ASSERT_EQ(again->sections.size(), 3u);
    EXPECT_EQ(again->sections[2].layout.columns, 2);
    EXPECT_EQ(again->sections[2].layout.columnSpacing, 18);
    EXPECT_TRUE(again->sections[2].layout.columnSeparator);
    EXPECT_EQ(again->sections[2].layout.start, Layout::Start::oddPage);
    again->sections[2].layout = Layout{};
    // The last section states the footer it keeps from the one before,
    // which not every reader would carry over.
    EXPECT_EQ(again->zone(2, RtfZones::footer), again->zone(1, RtfZones::footer));
    again->sections[2].zones.texts[RtfZones::footer].reset();
    expectFixtureSections(*again);
}

TEST(RtfSections, TextAfterABreakInItsParagraphGoesOnInTheNextSection)
{
    QTextDocument body;
    body.setPlainText(QStringLiteral("One\x1DTwo"));
    RtfPages pages;
    RtfSectionPages wide;
    wide.page = RtfPageSetup{.width = 792, .height = 612};
    pages.laterSections = {wide};
    const auto read = readAll(RtfWriter::write(body, RtfWriteHooks{}, pages));
    EXPECT_EQ(read->body.toPlainText(), QStringLiteral("One\x1D\nTwo"));
    ASSERT_EQ(read->sections.size(), 2u);
    EXPECT_EQ(sizeOf(read->sections[1]), QStringLiteral("792x612"));
}

} // namespace
} // namespace tarno
