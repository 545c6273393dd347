#pragma once

// Word 97-2004 documents (.doc) through a headless office suite: .doc is
// converted to DOCX to read it (its DOCX keeps more than its RTF: first-page
// zones, pictures in text boxes, list levels, each section's columns,
// embedded objects) and DOCX or RTF to .doc to write it. Each call runs its own "soffice" process in a
// private temporary folder (mode 0700) with its own profile, from an
// argument list (never a shell), under a time limit; the whole process
// group is killed when the limit passes, or when the caller asks it to stop.
// The suite runs in a session of its own and would outlive Tarno: whatever
// ends Tarno ends its conversions first (stopAll, endAll).
//
// A conversion takes several seconds: call it off the main thread.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace tarno {

class WordDocumentError : public std::runtime_error
{
public:
    enum class Case
    {
        converterMissing,
        notWordDocument,
        passwordProtected,
        timedOut,
        conversionFailed,
        stopped
    };

    WordDocumentError(Case errorCase, const std::string& description)
        : std::runtime_error(description), m_case(errorCase)
    {
    }
    Case errorCase() const { return m_case; }

private:
    Case m_case;
};

class WordDocumentConverter
{
public:
    static constexpr std::chrono::seconds defaultTimeLimit{90};

    // `program` is the converter's executable; empty means "soffice" from
    // the PATH.
    explicit WordDocumentConverter(QString program = {},
                                   std::chrono::milliseconds timeLimit = defaultTimeLimit);

    // True when the converter's executable can be found.
    bool isAvailable() const;
    // Asked every few tens of milliseconds while a conversion runs, on the
    // thread that runs it: true ends it at once (WordDocumentError stopped),
    // its whole process group killed. Nobody waiting for the document (its
    // window closed, Tarno quitting) should not keep the suite at work.
    void setStopRequested(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }

    // Throws WordDocumentError: notWordDocument when the bytes carry no
    // Word signature (see hasWordSignature), passwordProtected when they are
    // encrypted (no converter is started), converterMissing, timedOut,
    // stopped or conversionFailed. `fileName` is the name the document was opened
    // under: the temporary copy carries it, so fields that show the file's
    // name show it. Only its last component counts.
    QByteArray docToDocx(const QByteArray& doc, const QString& fileName = {}) const;
    // Throw WordDocumentError: converterMissing, timedOut, stopped or
    // conversionFailed.
    QByteArray rtfToDoc(const QByteArray& rtf) const;
    QByteArray docxToDoc(const QByteArray& docx) const;

    // True when the bytes start with the signature of a Word document the
    // suite may read: a compound file (Word 6 to 2003), or the header of
    // Word for Windows 1.x/2.0, for the Macintosh or for DOS.
    static bool hasWordSignature(const QByteArray& data);

    // Ends every conversion under way in this process, from any thread: its
    // process group is killed and the call converting throws stopped, its
    // temporary folder removed on the way out. Later conversions run.
    static void stopAll();
    // For a process about to end, from any thread: stops every conversion
    // as stopAll() does, removes their temporary folders at once (the
    // threads converting may not get to it before the process is gone),
    // and refuses every conversion asked for later.
    static void endAll();

private:
    QByteArray convert(const QByteArray& input, const QString& inputName, const QString& target,
                       const QString& inputFilter) const;
    QString executable() const;

    QString m_program;
    std::chrono::milliseconds m_timeLimit;
    std::function<bool()> m_stopRequested;
};

} // namespace tarno
