/*
 * Feeds short documents to the parser and compares what comes back. A recording handler turns its
 * callbacks into one string, so a single comparison covers names, attributes, text and their
 * order. The tests then take three ways a parse can end early: malformed XML, a document type
 * declaration and a handler that throws.
 */
#include "TarnoEngine/XmlReader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tarno {
namespace {

// Records the events as a compact trace: "<name attr=value>", "text", "</name>".
struct TraceHandler : XmlHandler
{
    std::string trace;
    // Empty unless a test sets it, and since an element name is never empty, nothing throws by
    // default.
    std::string throwAt;

    void startElement(std::string_view name, const XmlAttributes& attributes) override
    {
        // Thrown before anything is appended, so the failing element leaves no mark in the trace.
        if (name == throwAt)
            throw std::runtime_error("handler failed");
        trace += "<" + std::string(name);
        // The first name has precedence: an element with val="1" and w:val="2" is traced as val=1.
        if (auto val = attributes.value("val", "w:val"))
            trace += " val=" + std::string(*val);
        trace += ">";
    }
    void endElement(std::string_view name) override { trace += "</" + std::string(name) + ">"; }
    void characters(std::string_view text) override { trace += text; }
};

TEST(XmlReader, DeliversEventsWithNamesAsWrittenAndAttributeFallback)
{
    TraceHandler handler;
    const auto result = XmlReader::parse(
        std::string_view(R"(<w:p xmlns:w="u"><w:jc w:val="center"/><x val="1" w:val="2">a&amp;b</x></w:p>)"),
        handler);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(handler.trace, "<w:p><w:jc val=center></w:jc><x val=1>a&b</x></w:p>");
    EXPECT_EQ(XmlReader::localName("w:p"), "p");
    EXPECT_EQ(XmlReader::localName("a:b:c"), "c");
    EXPECT_EQ(XmlReader::localName("p"), "p");
}

TEST(XmlReader, MalformedXmlReportsExpatMessageAfterEarlierEvents)
{
    TraceHandler handler;
    const auto result = XmlReader::parse(std::string_view("<a><b></a>"), handler);
    EXPECT_FALSE(result.ok);
    // The column counts from zero: offset 8 in the input is the "a" of "</a>".
    EXPECT_EQ(result.errorDescription, "mismatched tag (line 1, column 8)");
    EXPECT_EQ(handler.trace, "<a><b>");
}

TEST(XmlReader, RefusesDoctypeBeforeAnyEntityIsExpanded)
{
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY a" + std::to_string(i) + " \"" + std::string(10 * 5, ' ') + "\">";
    laughs += "]><r>&a9;</r>";
    TraceHandler handler;
    const auto result = XmlReader::parse(laughs, handler);
    EXPECT_FALSE(result.ok);
    // Searching backwards from position 0 can match only there, so this tests the start of the
    // message and leaves the rest open.
    EXPECT_EQ(result.errorDescription.rfind("document type declarations are not allowed", 0), 0u);
    EXPECT_TRUE(handler.trace.empty());
}

TEST(XmlReader, HandlerExceptionStopsTheParseAndPropagates)
{
    TraceHandler handler;
    handler.throwAt = "b";
    EXPECT_THROW(XmlReader::parse(std::string_view("<a><b/><c/></a>"), handler), std::runtime_error);
    EXPECT_EQ(handler.trace, "<a>");
}

} // namespace
} // namespace tarno
