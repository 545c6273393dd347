#pragma once

// What opening and saving a TarnoDocument exchange with the document
// machinery: the read configuration, the errors of opening, the copy of the
// document that a save writes, and the file-level steps around them.

#include "Document/Text/HeaderFooterZone.h"
#include "FormatKit/Bytes.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/RichDocument.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

class QTextDocument;

namespace tarno {

class ModelFromFile;

// A file's bytes, shared by every copy of its configuration and by the
// document opened from them, which keeps them to save the file back and to
// draw its pictures: a large file is held once, not once per holder.
class FileContents
{
public:
    FileContents() = default;
    FileContents(std::nullopt_t) {}
    FileContents(Bytes bytes) : m_bytes(std::make_shared<const Bytes>(std::move(bytes))) {}

    explicit operator bool() const { return m_bytes != nullptr; }
    const Bytes& operator*() const { return *m_bytes; }
    const Bytes* operator->() const { return m_bytes.get(); }
    const std::shared_ptr<const Bytes>& shared() const { return m_bytes; }

private:
    std::shared_ptr<const Bytes> m_bytes;
};

// The file to open: its bytes (absent for a folder or anything that is not
// a regular file), its name and the content type it is opened as.
struct ReadConfiguration
{
    ContentType contentType;
    FileContents contents;
    QString fileName;
    // The folder the file is in, where a Markdown file's pictures are
    // looked for; empty for bytes from anywhere else.
    QString folder = {};
    // A Markdown file opens without its model, which takes longer to build
    // than the text the window shows; TarnoDocument::openedTextModel builds
    // it afterwards from the same bytes.
    bool deferTextModel = false;
    // A long Markdown or DOCX file opens with the start of its text only;
    // the rest comes through the document's loadingText, run on a worker.
    bool loadInParts = false;
    // Asked, from the reading thread, while a step that takes seconds runs
    // (the office suite converting a Word 97-2004 file): true stops the
    // step, and opening throws.
    std::function<bool()> stopRequested = {};

    // Reads a file, typed by its name. The size limit is checked before the
    // bytes are read, so a huge file is refused without loading it. Throws
    // DocumentOpenError (too large) or DocumentReadError (missing, a folder,
    // not readable).
    static ReadConfiguration fromFile(const QString& path);
};

// The largest file that opens, in bytes.
inline constexpr std::uint64_t maximumOpenSize = 200'000'000;
// Throws DocumentOpenError::fileTooLarge when `byteCount` exceeds the limit;
// `fileName` empty names the file "document".
void checkOpenSize(std::uint64_t byteCount, const QString& fileName);

// The platform-level failures of opening.
class DocumentReadError : public std::runtime_error
{
public:
    enum class Case
    {
        fileReadCorrupt,
        inapplicableStringEncoding,
        fileReadFailed,
        formatUnavailable
    };

    static DocumentReadError fileReadCorrupt();
    static DocumentReadError inapplicableStringEncoding();
    // The file could not be read; the text says why, from the error number
    // the system left (errno) or, without a sentence for it, `systemText`.
    static DocumentReadError fileReadFailed(int errorNumber, const QString& fileName,
                                            const QString& systemText);
    static DocumentReadError formatUnavailable(const QString& formatName);

    Case errorCase() const { return m_case; }

private:
    DocumentReadError(Case errorCase, const std::string& description)
        : std::runtime_error(description), m_case(errorCase)
    {
    }
    Case m_case;
};

// Everything a save reads, copied from the document on the thread that owns
// its text. The copy shares nothing mutable with the editor, so it may be
// written on any thread while editing goes on. Its text is made a document
// of its own on a thread of its own (TextCopy), which the first write waits
// for: copies of one snapshot are written on one thread at a time.
class DocumentSnapshot
{
public:
    // The bytes of the document as `contentType`; see TarnoDocument::fileWrapper.
    Bytes fileWrapper(const ContentType& contentType) const;
    // Writes the document to the file at `path` as `contentType`
    // atomically; a Markdown file's pictures go into a folder beside it.
    // Throws std::runtime_error with the system's reason.
    void writeFile(const QString& path, const ContentType& contentType) const;
    // The edits the document had when the copy was taken.
    qint64 changeCount() const { return m_changeCount; }

private:
    friend struct TarnoDocument;
    struct Text;
    const QTextDocument& text() const;
    std::shared_ptr<Text> m_text;
    std::optional<RichDocument> m_richDocument;
    bool m_bodyInOriginal = false;
    std::shared_ptr<ModelFromFile> m_modelFromFile; // shared: built once
    std::shared_ptr<const Bytes> m_originalData;
    std::optional<QString> m_originalType;
    qint64 m_changeCount = 0;
    QString m_lineEnding;
    HeaderFooterTexts m_zones; // copies, like m_text
    PageSetup m_pageSetup;
};

// Replaces the file at `path` with `data` atomically: the bytes go to a new
// file in the same folder, which is renamed over the old one only once it
// is complete, so a crash or a full disk never leaves a truncated file.
// Throws std::runtime_error with the system's reason.
void writeFileAtomically(const QString& path, const Bytes& data);

} // namespace tarno
