/*
 * Drives the engine's shared object with paths in a scratch directory. The extension, in any case,
 * decides what happens: a Word document opens as a RichDocument, the text kinds open as the file's
 * own string, and the other formats tried here end in an EngineError, as do saving and PDF export.
 * A helper turns that error into its message for comparison. Failures of the file system are a
 * different exception type and are tested apart.
 */
#include "ExternalTool.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/EngineError.h"
#include "TarnoEngine/TarnoEngine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace tarno;
using namespace tarno::testing;

namespace {

// Binary mode stops line ends from being translated, so the text read back can be compared byte
// for byte. The stream is a temporary that closes at the end of the statement, so the file is
// complete before the engine opens it.
void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The description of the EngineError that `call` throws, or "" when it
// throws none.
template <typename Call> std::string engineErrorOf(Call call)
{
    // Other exception types are not caught here: they leave the helper and fail the test.
    try {
        call();
    } catch (const EngineError& error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST(TarnoEngineFacade, OpensWordDocumentsAndTextByExtensionInAnyCase)
{
    ScratchDirectory scratch;
    const auto docx = scratch.path() / "Letter.DOCX";
    DocxParser::write(RichDocument::fromParagraphs({Paragraph{{TextRun{"Dear reader", {}}}, {}}}), docx);
    const auto opened = TarnoEngine::shared().openDocument(docx);
    EXPECT_EQ(opened.type, DocumentModel::DocumentType::text);
    const auto* document = std::get_if<RichDocument>(&opened.content);
    // Stops the test when the content is of another type, since the pointer is dereferenced next.
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->paragraphs().size(), 1u);
    EXPECT_EQ(std::get<TextRun>(document->paragraphs()[0].runs.at(0)).text, "Dear reader");

    for (const char* name : {"notes.txt", "table.CSV", "styled.rtf"}) {
        SCOPED_TRACE(name);
        // The same bytes go into all three files and must come back unchanged: the RTF markup is
        // not interpreted, the semicolon splits no cells, and the two-byte UTF-8 letter stays as
        // it is.
        const std::string text = "{\\rtf1 caf\xC3\xA9, 1;2}\n";
        writeFile(scratch.path() / name, text);
        const auto model = TarnoEngine::shared().openDocument(scratch.path() / name);
        EXPECT_EQ(model.type, DocumentModel::DocumentType::text);
        EXPECT_EQ(std::get<std::string>(model.content), text);
    }
}

TEST(TarnoEngineFacade, RefusesWhatItCannotOpen)
{
    ScratchDirectory scratch;
    // In UTF-8 the byte E9 starts a three-byte sequence, and here nothing follows it, so the file
    // is not valid UTF-8.
    writeFile(scratch.path() / "latin1.txt", "caf\xE9");
    writeFile(scratch.path() / "noextension", "text");
    const auto openError = [&](const char* name) {
        return engineErrorOf([&] { TarnoEngine::shared().openDocument(scratch.path() / name); });
    };
    EXPECT_EQ(openError("latin1.txt"), "Could not read file encoding");
    // The message puts a dot before the extension, so an empty extension leaves the dot alone.
    EXPECT_EQ(openError("noextension"), "Unsupported file format: .");
    // This file and those below are never created: the extension must be refused before the file
    // is looked for. The message gives it in lower case.
    EXPECT_EQ(openError("picture.PNG"), "Unsupported file format: .png");
    EXPECT_EQ(openError("book.xlsx"), "XLSX parsing is not yet implemented");
    EXPECT_EQ(openError("slides.pptx"), "PPTX parsing is not yet implemented");
    for (const char* name : {"text.odt", "sheet.ods", "show.odp"}) {
        EXPECT_EQ(openError(name), "ODF parsing is not yet implemented") << name;
    }
    // A missing text file is a file-system failure, not an engine one.
    EXPECT_THROW(TarnoEngine::shared().openDocument(scratch.path() / "missing.txt"),
                 std::filesystem::filesystem_error);
}

TEST(TarnoEngineFacade, SavingAndExportAlwaysFailAndWriteNothing)
{
    ScratchDirectory scratch;
    const DocumentModel model{DocumentModel::DocumentType::text, std::string("text")};
    const std::pair<const char*, const char*> cases[] = {
        {"out.docx", "DOCX writing is not yet implemented"},
        {"out.XLSX", "XLSX writing is not yet implemented"},
        {"out.pptx", "PPTX writing is not yet implemented"},
        {"out.txt", "Unsupported file format: .txt"},
        {"out", "Unsupported file format: ."},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(engineErrorOf([&] { TarnoEngine::shared().saveDocument(model, scratch.path() / name); }),
                  message);
        // The refusal has to come before the output is opened, as even an empty file left behind
        // would fail here.
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / name));
    }
    EXPECT_EQ(engineErrorOf([&] { TarnoEngine::shared().exportToPDF(model, scratch.path() / "out.pdf"); }),
              "PDF export is not yet implemented");
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "out.pdf"));

    EXPECT_FALSE(TarnoEngine::shared().isLOKAvailable());
    EXPECT_EQ(TarnoEngine::version, "0.1.0");
    // what() returns a C string, so EXPECT_STREQ compares the characters where EXPECT_EQ would
    // compare pointers.
    EXPECT_STREQ(EngineError::lokNotAvailable().what(), "LibreOfficeKit is not available");
}
