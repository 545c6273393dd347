#pragma once

// How a document window saves its document: whether the document has a
// file, whether a save must ask for a new name (an import, or a type that is
// not written back), and the save itself, which finishes later through a
// completion. The window knows nothing of files, dialogs or threads; the
// application's document controller supplies the real one.

#include <QString>

#include <functional>

namespace tarno {

struct SaveOutcome
{
    enum class Kind
    {
        success,
        failure,
        cancelled
    };

    Kind kind = Kind::success;
    // The reason shown to the user; empty unless the save failed.
    QString reason;

    static SaveOutcome succeeded() { return {Kind::success, {}}; }
    static SaveOutcome failed(const QString& why) { return {Kind::failure, why}; }
    static SaveOutcome cancelled() { return {Kind::cancelled, {}}; }
};

class DocumentSaving
{
public:
    using Completion = std::function<void(const SaveOutcome&)>;

    virtual ~DocumentSaving() = default;

    virtual bool hasFile() const = 0;
    virtual bool needsNewName() const = 0;
    // Saves the document as it is now. The completion runs once, on the main
    // thread, after the write finished, failed or was cancelled (a save that
    // needs a name and gets none is cancelled); it is dropped when the
    // document was closed meanwhile.
    virtual void save(Completion completion) = 0;
    // False while an autosave must wait: the user is being asked whether to
    // save, or a save in place would drop something the document holds.
    virtual bool mayAutoSave() const { return true; }
};

} // namespace tarno
