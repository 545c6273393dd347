#pragma once

// A document of a few hundred pages (headings, prose, tables), as a Word
// and as an OpenDocument package: long enough to come in parts and to take
// a noticeable moment to write.

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <QByteArray>

#include <string>

namespace tarno::test {

inline QByteArray bytesOf(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

inline const std::string& longBookSentence()
{
    static const std::string sentence =
        "Every page of this book says the same thing in fourteen quite plain words. ";
    return sentence;
}

// Each chapter is a heading, twelve paragraphs and a table, a little less
// than a page: 560 of them fill about 500 pages.
inline Bytes longDocxBytes(int chapters = 300)
{
    const std::string& sentence = longBookSentence();
    std::string body;
    for (int chapter = 1; chapter <= chapters; ++chapter) {
        body += R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Chapter )" +
                std::to_string(chapter) + "</w:t></w:r></w:p>";
        for (int n = 0; n < 12; ++n)
            body += "<w:p><w:r><w:t>" + sentence + sentence + sentence + "</w:t></w:r></w:p>";
        body += R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc>)"
                R"(<w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)";
    }
    return docxtest::packageWithBody(body);
}

inline QByteArray longDocx(int chapters = 300)
{
    return bytesOf(longDocxBytes(chapters));
}

inline QByteArray longOdt()
{
    return bytesOf(ODTWriter::writeToData(DocxParser::parse(longDocxBytes())));
}

} // namespace tarno::test
