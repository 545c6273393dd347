// What a package's font table says of its faces.
#include "DocxTestSupport.h"

#include "TarnoEngine/DocxFontTableParser.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tarno;
using namespace tarno::docxtest;
using Kind = FontFaceDescription::Kind;
using Pitch = FontFaceDescription::Pitch;

namespace {

// Moves the bytes into shared ownership, the form parsePackage takes a package in, so a temporary
// built in the call isn't copied again. The null case below passes nullptr directly.
std::shared_ptr<const Bytes> shared(Bytes bytes)
{
    return std::make_shared<const Bytes>(std::move(bytes));
}

} // namespace

TEST(DocxFontTableTest, ReadsEachFacesClassPitchClassificationAndCharset)
{
    const std::string table = partXml(
        "fonts",
        R"(<w:font w:name="Times New Roman Cyr"><w:panose1 w:val="02020603050405020304"/>)"
        R"(<w:charset w:val="CC"/><w:family w:val="roman"/><w:pitch w:val="variable"/></w:font>)"
        // Values out of their range count as unstated, not as a guess.
        R"(<w:font w:name="Odd"><w:panose1 w:val="0202"/><w:charset w:val="1FF"/>)"
        R"(<w:family w:val="auto"/><w:pitch w:val="default"/></w:font>)"
        R"(<w:font w:name=""><w:family w:val="swiss"/></w:font>)"
        R"(<w:font w:name="Courier Other"><w:family w:val="modern"/><w:pitch w:val="fixed"/></w:font>)");
    // Four fonts go in and three come out, in table order, because an entry with an empty name
    // gives no description. The charset is read as hexadecimal: CC is 12 * 16 + 12 = 204, while
    // 1FF is 511, more than one byte holds, and so stays nullopt. A panose of four digits instead
    // of twenty becomes an empty string.
    const std::vector<FontFaceDescription> expected{
        {"Times New Roman Cyr", Kind::roman, Pitch::variable, "02020603050405020304", 204},
        {"Odd", Kind::unstated, Pitch::unstated, "", std::nullopt},
        {"Courier Other", Kind::modern, Pitch::fixed, "", std::nullopt},
    };
    EXPECT_EQ(DocxFontTableParser::parse(Bytes(table.begin(), table.end())), expected);
}

TEST(DocxFontTableTest, FindsTheTableWhereThePackageSaysAndReadsNoneFromDamage)
{
    const std::string table =
        partXml("fonts", R"(<w:font w:name="Named There"><w:family w:val="script"/></w:font>)");
    // The target is relative to the folder of the main part, so "fonts/table.xml" leads to
    // word/fonts/table.xml.
    const auto named = DocxFontTableParser::parsePackage(shared(
        packageWithBody("<w:p/>", {{"word/_rels/document.xml.rels",
                                    relationshipsXml(relationship("rF", "fontTable", "fonts/table.xml"))},
                                   {"word/fonts/table.xml", table}})));
    // Asserted, since named[0] below would read past the end of an empty list.
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].name, "Named There");
    EXPECT_EQ(named[0].kind, Kind::script);

    // No table, bytes that are no archive and no package at all each give an empty list rather
    // than an exception.
    EXPECT_EQ(DocxFontTableParser::parsePackage(shared(packageWithBody("<w:p/>"))).size(), 0u);
    EXPECT_EQ(DocxFontTableParser::parsePackage(shared(Bytes{'n', 'o', 't', ' ', 'z', 'i', 'p'})).size(), 0u);
    EXPECT_EQ(DocxFontTableParser::parsePackage(nullptr).size(), 0u);
}
