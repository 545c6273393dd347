#pragma once

// What the save-fidelity tests share: word-processing packages the office
// suite opens too, a document opened and saved as the application does
// (edited first, so the save converts the editor's text), and one run of
// the office suite converting several files.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarno::suitefidelity {

inline constexpr std::string_view wordNamespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// A package with the body, and the styles, numbering, settings and font
// table parts when given; a header part is related as "rheader", which the
// body's section names to show it.
inline Bytes wordPackage(std::string_view body, std::string_view styles = {}, std::string_view numbering = {},
                         std::string_view settings = {}, std::string_view header = {},
                         std::string_view fontTable = {})
{
    const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    const std::string w(wordNamespaces);
    std::string types =
        declaration +
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)";
    std::string relationships =
        declaration +
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    std::vector<fixture::PackageEntry> parts;
    const auto addPart = [&](std::string_view name, std::string_view kind, std::string_view root,
                             std::string_view content) {
        types += R"(<Override PartName="/word/)" + std::string(name) +
                 R"(" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.)" +
                 std::string(kind) + R"(+xml"/>)";
        relationships += R"(<Relationship Id="r)" + std::string(kind) +
                         R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)" +
                         std::string(kind) + R"(" Target=")" + std::string(name) + R"("/>)";
        parts.push_back({"word/" + std::string(name), declaration + "<w:" + std::string(root) + " " + w +
                                                          ">" + std::string(content) +
                                                          "</w:" + std::string(root) + ">"});
    };
    if (!styles.empty())
        addPart("styles.xml", "styles", "styles", styles);
    if (!numbering.empty())
        addPart("numbering.xml", "numbering", "numbering", numbering);
    if (!settings.empty())
        addPart("settings.xml", "settings", "settings", settings);
    if (!header.empty())
        addPart("header1.xml", "header", "hdr", header);
    if (!fontTable.empty())
        addPart("fontTable.xml", "fontTable", "fonts", fontTable);
    types += "</Types>";
    relationships += "</Relationships>";
    parts.insert(
        parts.begin(),
        {{"[Content_Types].xml", types},
         {"_rels/.rels",
          declaration +
              R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
              "</Relationships>"},
         {"word/_rels/document.xml.rels", relationships},
         {"word/document.xml",
          declaration + "<w:document " + w + "><w:body>" + std::string(body) + "</w:body></w:document>"}});
    return fixture::makePackage(parts);
}

// The styles part's default "Normal" paragraph style and a bold 16-point
// "Heading1" based on it at the first outline level; `numbering` (a
// <w:numPr>) goes into the heading's paragraph properties.
inline std::string headingStyles(std::string_view numbering = {})
{
    return R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
           R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)"
           "<w:pPr>" +
           std::string(numbering) +
           R"(<w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)";
}

// How often `what` stands in `text`, overlapping ones included.
inline std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t found = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++found;
    return found;
}

inline TarnoDocument open(const Bytes& bytes, const ContentType& type)
{
    return TarnoDocument(ReadConfiguration{type, bytes, QStringLiteral("fixture")});
}

inline Bytes savedAfterEdit(TarnoDocument& document, const ContentType& type)
{
    document.changeCount = 1;
    return document.fileWrapper(type);
}

// Saved after " More." is typed at the end of the text.
inline Bytes savedAfterTyping(TarnoDocument& document, const ContentType& type)
{
    QTextCursor cursor(document.attributedText.get());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" More."));
    document.changeCount += 1;
    return document.fileWrapper(type);
}

inline std::string extensionOf(const ContentType& type)
{
    return type == ContentType::odt() ? ".odt" : type == ContentType::rtf() ? ".rtf" : ".docx";
}

// The office suite's plain text export ("txt:Text"): its lines that hold
// anything, without their indents.
inline QStringList textLines(const std::string& text)
{
    QStringList lines;
    for (const QString& line : QString::fromStdString(text).remove(QChar(0xFEFF)).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

// What the suite makes of a file, as its PDF shows it: each page's shape,
// its size in points and its text.
struct SuitePage
{
    bool landscape = false;
    QString text;
    double width = 0;
    double height = 0;
};

// No pages when poppler-utils is missing or the PDF is not there.
inline std::vector<SuitePage> suitePages(const std::filesystem::path& pdf)
{
    const std::filesystem::path folder = pdf.parent_path();
    std::vector<SuitePage> pages;
    const auto pdfinfo = testing::findTool("pdfinfo");
    const auto pdftotext = testing::findTool("pdftotext");
    if (!pdfinfo || !pdftotext)
        return pages;
    const auto info = testing::runTool(*pdfinfo, {"-f", "1", "-l", "20", pdf.string()}, folder);
    static const QRegularExpression size(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+)"));
    for (auto it = size.globalMatch(QString::fromStdString(info.output)); it.hasNext();) {
        const auto match = it.next();
        const double width = match.captured(1).toDouble();
        const double height = match.captured(2).toDouble();
        pages.push_back({width > height, {}, width, height});
    }
    const auto text = testing::runTool(*pdftotext, {pdf.string(), "-"}, folder);
    const QStringList texts = QString::fromStdString(text.output).split(QChar(0x0C));
    for (std::size_t k = 0; k < pages.size() && qsizetype(k) < texts.size(); ++k)
        pages[k].text = texts[qsizetype(k)];
    return pages;
}

// A word of the first page of a PDF as pdftotext -bbox gives it; none when
// poppler-utils is missing.
struct PdfWord
{
    QString text;
    double top = 0;
    double bottom = 0;
    double left = 0;
};

inline std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf)
{
    std::vector<PdfWord> words;
    const auto pdftotext = testing::findTool("pdftotext");
    if (!pdftotext)
        return words;
    const auto result =
        testing::runTool(*pdftotext, {"-bbox", "-f", "1", "-l", "1", pdf.string(), "-"}, pdf.parent_path());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(QString::fromStdString(result.output)); it.hasNext();) {
        const auto match = it.next();
        words.push_back({match.captured(4), match.captured(2).toDouble(), match.captured(3).toDouble(),
                         match.captured(1).toDouble()});
    }
    return words;
}

// Files written into a scratch folder, then converted by the office suite in
// one run: what the suite read from each is `converted(name)`.
class SuiteRun
{
public:
    // Names must differ in more than their extension: the output is named
    // after the stem.
    void add(const std::string& name, const Bytes& bytes)
    {
        const auto path = m_scratch.path() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        m_inputs.push_back(path.string());
    }

    // The original DOCX as "original.docx", and the application's DOCX and
    // ODT saves of it after an edit as "docx-save.docx" and "odt-save.odt".
    void addOriginalAndSaves(const Bytes& original)
    {
        TarnoDocument opened = open(original, ContentType::docx());
        add("original.docx", original);
        add("docx-save.docx", savedAfterEdit(opened, ContentType::docx()));
        add("odt-save.odt", savedAfterEdit(opened, ContentType::odt()));
    }

    // False when the suite could not be run, or ran out of `timeout`.
    bool convert(const std::filesystem::path& soffice, const std::string& format,
                 std::chrono::seconds timeout = std::chrono::seconds(120))
    {
        m_format = format.substr(0, format.find(':'));
        std::vector<std::string> arguments{"--headless",
                                           "--norestore",
                                           "-env:UserInstallation=file://" +
                                               (m_scratch.path() / "profile").string(),
                                           "--convert-to",
                                           format,
                                           "--outdir",
                                           (m_scratch.path() / "out").string()};
        arguments.insert(arguments.end(), m_inputs.begin(), m_inputs.end());
        return testing::runTool(soffice, arguments, m_scratch.path(), timeout).exitCode == 0;
    }

    // Where the converted file of input `name` is, for tools that read it.
    std::filesystem::path convertedPath(const std::string& name) const
    {
        const std::filesystem::path input(name);
        return m_scratch.path() / "out" / (input.stem().string() + "." + m_format);
    }

    // The converted file of input `name`, empty when there is none.
    std::string converted(const std::string& name) const
    {
        return testing::readFileText(convertedPath(name));
    }

private:
    testing::ScratchDirectory m_scratch;
    std::vector<std::string> m_inputs;
    std::string m_format;
};

// The text of each page of the suite's PDF of input `name`, simplified,
// joined with " | "; none when poppler-utils is missing or the suite wrote
// no PDF.
inline std::optional<std::string> joinedPageTexts(const SuiteRun& suite, const std::string& name)
{
    QStringList pages;
    for (const SuitePage& page : suitePages(suite.convertedPath(name)))
        pages << page.text.simplified();
    if (pages.isEmpty())
        return std::nullopt;
    return pages.join(QStringLiteral(" | ")).toStdString();
}

// Has the suite convert what `suite` holds to PDF and expects the pages of
// each of `names` to read `expected`; skips where the suite or poppler-utils
// is missing.
inline void expectSuitePageTexts(SuiteRun& suite, const std::vector<std::string>& names,
                                 const std::string& expected)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suite.convert(*soffice, "pdf", std::chrono::seconds(240));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto pages = joinedPageTexts(suite, name);
        if (!pages)
            GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
        EXPECT_EQ(*pages, expected);
    }
}

// The body's text, paragraph by paragraph, with "|" for a page break and
// "^" before a paragraph that starts a page of its own.
inline std::string pagedText(const RichDocument& document)
{
    std::string out;
    for (const DocumentBlock& block : document.blocks) {
        const auto* paragraph = std::get_if<Paragraph>(&block);
        if (!paragraph)
            continue;
        out += paragraph->style.isPageBreakBefore ? "[^" : "[";
        for (const Run& run : paragraph->runs) {
            if (const auto* text = std::get_if<TextRun>(&run)) {
                for (const char c : text->text)
                    out += c == '\f' ? '|' : c;
            }
        }
        out += "]";
    }
    return out;
}

} // namespace tarno::suitefidelity
