#pragma once

// How a document window saves its document: whether the document has a
// file, whether a save must ask for a new name (an import, or a type that is
// not written back), and the save itself, which finishes later through a
// completion. The window knows nothing of files, dialogs or threads; the
// application's document controller supplies the real one.

#include <QString>

#include <functional>
#include <utility>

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
    // Another program changed the file since Tarno last read or wrote it:
    // autosave holds until the user saves and chooses which version stays.
    virtual bool fileChangedElsewhere() const { return false; }
    // What the document's file holds that a save would drop (embedded
    // objects, say), as the import banner words it; empty when a save keeps
    // what the file holds. While it is not empty, autosave never writes the
    // file: it keeps the edits aside instead.
    virtual QString fileContentASaveDrops() const { return {}; }
    // Keeps the document as it is now without touching its file (a copy the
    // user is offered back should Tarno end before a save). The completion
    // as for save().
    virtual void keepAside(Completion completion)
    {
        if (completion)
            completion(SaveOutcome::cancelled());
    }
    // Asks for a name and type, whatever file the document has, and saves
    // there. The completion as for save().
    virtual void saveAs(Completion completion) { save(std::move(completion)); }
};

} // namespace tarno
