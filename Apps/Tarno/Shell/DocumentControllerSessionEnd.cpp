#include "Shell/DocumentController.h"

#include "Document/DocumentFileIO.h"
#include "Document/FileStamp.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "Platform/WordDocumentConverter.h"
#include "Shell/DocumentWindow.h"
#include "Shell/OpenDocument.h"
#include "Shell/PopupOwnership.h"
#include "Shell/RecoveryCopies.h"
#include "UIComponents/PopoverFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <optional>
#include <thread>

// Keeping every edit when the session ends, or when the session manager
// asks: recovery copies first, all at once, then the real saves in the time
// left.

namespace tarno {

namespace {

using Clock = std::chrono::steady_clock;

// How long before the end the conversions of the saves still under way are
// stopped: their process groups are killed and their folders removed, which
// takes a moment.
constexpr std::chrono::milliseconds conversionStopTime{400};

int msecsUntil(Clock::time_point until)
{
    return int(std::max<Clock::rep>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()));
}

// What the documents kept together share. Every copy comes before any file:
// a file may take seconds to write (the office suite converting a Word
// 97-2004 document), and would take them from the copies.
struct KeepingRound
{
    std::shared_ptr<RecoveryCopies::Folder> folder;
    // The saves begun before, which hold older texts.
    std::shared_ptr<std::atomic<int>> savesUnderWay;
    Clock::time_point until;
    std::atomic<int> copiesLeft{0};
    // Every document of the round has its copy under way.
    std::atomic<bool> allStarted{false};
    // The test switch that holds the writers back.
    std::shared_ptr<const std::atomic<bool>> held;

    bool filesMayGo() const { return allStarted && copiesLeft == 0 && savesUnderWay->load() == 0; }
    bool timeLeft() const { return Clock::now() < until; }
    void waitWhileHeld() const
    {
        while (held->load() && timeLeft())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

} // namespace

// One document kept: its recovery copy, when the copy written before does
// not hold every edit, and where it is written in place. Filled on the main
// thread; then written on a thread of its own, which sets the flags, and
// read on the main thread once `done`.
struct DocumentController::Keeping
{
    QPointer<OpenDocument> document;
    // What is written; none when nothing is.
    std::optional<DocumentSnapshot> snapshot;
    QString id;
    RecoveryCopies::Note note;
    // A copy the document's own replaces.
    QString superseded;
    bool needsCopy = false;
    // The document's own file and type; no type keeps the copy only.
    QString path;
    std::optional<ContentType> type;
    qint64 changeCount = 0;
    std::optional<FileStamp> stamp;
    std::atomic<bool> written{false};
    std::atomic<bool> done{false};

    // Writes the copy, then, once the round allows, the file; on the
    // calling thread.
    void write(KeepingRound& round)
    {
        round.waitWhileHeld();
        // The copy in the engine's own format, never through the office
        // suite: it is quick, and a DOCX file gets the same bytes.
        std::optional<Bytes> docx;
        if (needsCopy && round.timeLeft()) {
            try {
                docx = snapshot->fileWrapper(ContentType::docx());
                if (round.folder->write(id, changeCount, *docx, note) && !superseded.isEmpty())
                    round.folder->discard(superseded);
            } catch (const std::exception&) {
                // Without its copy the document may still reach its own file.
            }
        }
        --round.copiesLeft;
        while (type && !round.filesMayGo() && round.timeLeft())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A save begun before may have written these very edits meanwhile.
        if (type && round.filesMayGo() && !round.folder->holdsInFile(id, changeCount)) {
            try {
                if (*type == ContentType::docx() && docx)
                    writeFileAtomically(path, *docx);
                else
                    snapshot->writeFile(path, *type);
                stamp = FileStamp::of(path);
                // The copy goes at once: a process killed now must not
                // leave one that says what the file says.
                round.folder->fileHolds(id, changeCount, true);
                if (!superseded.isEmpty())
                    round.folder->discard(superseded);
                written = true;
            } catch (const std::exception&) {
                // The copy keeps the edits, and the next launch offers it.
            }
        }
        done = true;
    }
};

std::shared_ptr<DocumentController::Keeping> DocumentController::keepingOf(OpenDocument& document)
{
    if (!document.isEdited())
        return nullptr;
    auto keeping = std::make_shared<Keeping>();
    keeping->document = &document;
    keeping->changeCount = document.document().changeCount;
    keeping->id = recoveryIdOf(document);
    keeping->note = noteOf(document);
    keeping->superseded = document.supersededCopy();
    // The copy written ahead holds every edit, or is being written with them.
    keeping->needsCopy = !m_recovery->holds(keeping->id, keeping->changeCount) &&
                         !m_recovery->shared()->writing(keeping->id, keeping->changeCount);
    // Written in place only where autosave would write it.
    const std::optional<ContentType> type = document.typeToWrite();
    if (type && document.hasFile() && !document.needsNewName() && document.mayAutoSave() &&
        document.fileContentASaveDrops().isEmpty()) {
        keeping->path = document.filePath();
        keeping->type = type;
    }
    // What a file still coming in holds is known once all of it is read.
    if (keeping->needsCopy || keeping->type)
        keeping->snapshot = document.document().snapshot();
    return keeping;
}

std::shared_ptr<DocumentController::Keeping> DocumentController::keepingOf(const TypedWords& words)
{
    if (words.text.trimmed().isEmpty() || m_recovery->holds(words.recoveryId, words.version))
        return nullptr;
    // The document is not there to take them: the words alone are kept,
    // named after the file they were typed for.
    TarnoDocument typed(m_preferences);
    QTextCursor(typed.attributedText.get()).insertText(words.text);
    typed.changeCount = words.version;
    auto keeping = std::make_shared<Keeping>();
    keeping->snapshot = typed.snapshot();
    keeping->id = words.recoveryId;
    keeping->changeCount = words.version;
    keeping->note = RecoveryCopies::Note{words.path, false};
    keeping->needsCopy = true;
    return keeping;
}

void DocumentController::holdWritersAtSessionEnd(bool held)
{
    m_writersHeld->store(held);
}

void DocumentController::keepEveryEditNow()
{
    keepEveryEdit(Clock::now() + std::chrono::milliseconds(stuckWriteMs), false);
}

bool DocumentController::keepEveryEditBefore(Clock::time_point until)
{
    return keepEveryEdit(until, true);
}

bool DocumentController::keepEveryEdit(Clock::time_point until, bool ending)
{
    // A comment, link or note being typed into a popover reaches its
    // document only as the popover closes: the forms are confirmed as their
    // Add or Apply would, the rest closed as Escape would (a note keeps what
    // was typed), so those words are kept with the rest.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* popover = qobject_cast<PopoverFrame*>(window); popover && popover->isVisible())
            popover->keepAndClose();
    }
    PopupOwnership::closeAllBut(nullptr);
    if (ending) {
        // Nobody will see the files still being read. A save begun before
        // holds an older text, and the suite takes seconds: its conversion
        // ends now, and the document is written anew below.
        stopReads();
        WordDocumentConverter::stopAll();
    }

    auto round = std::make_shared<KeepingRound>();
    round->folder = m_recovery->shared();
    round->savesUnderWay = m_writesUnderWay;
    round->until = until;
    round->held = m_writersHeld;
    std::vector<std::shared_ptr<Keeping>> keepings;
    const auto write = [&](std::shared_ptr<Keeping> keeping) {
        if (!keeping)
            return;
        keepings.push_back(keeping);
        ++*m_keepingUnderWay;
        ++round->copiesLeft;
        // Side by side, each on a thread of its own: a pool's threads may
        // all be busy reading the rest of long files. Nothing here waits for
        // a thread that does not end in time.
        std::thread([keeping, round, underWay = m_keepingUnderWay] {
            keeping->write(*round);
            --*underWay;
        }).detach();
    };
    for (const QPointer<OpenDocument>& document : std::vector(m_documents)) {
        if (document && Clock::now() < until)
            write(keepingOf(*document));
    }
    const std::vector<TypedWords> typedWords = ending ? wordsTypedWhileOpening() : std::vector<TypedWords>();
    for (const TypedWords& words : typedWords)
        write(keepingOf(words));
    round->allStarted = true;

    const auto allDone = [&keepings] {
        return std::all_of(keepings.begin(), keepings.end(),
                           [](const std::shared_ptr<Keeping>& keeping) { return keeping->done.load(); });
    };
    const auto waitUntil = [&allDone](Clock::time_point end) {
        while (!allDone() && Clock::now() < end)
            QThread::msleep(5);
    };
    if (ending) {
        // A conversion that has not finished by then would outlive Tarno.
        waitUntil(until - conversionStopTime);
        WordDocumentConverter::stopAll();
    }
    waitUntil(until);
    for (const std::shared_ptr<Keeping>& keeping : keepings) {
        // Written: the file holds the edits, and the copy goes.
        if (keeping->done && keeping->written && keeping->document)
            recordWrite(*keeping->document, keeping->path, *keeping->type, keeping->stamp,
                        keeping->changeCount);
    }
    // A copy written ahead that was under way when the end came.
    m_recovery->waitForDone(msecsUntil(until));

    bool everyEditKept = true;
    for (const QPointer<OpenDocument>& document : m_documents) {
        if (document && document->isEdited() &&
            !m_recovery->holds(recoveryIdOf(*document), document->document().changeCount))
            everyEditKept = false;
    }
    for (const TypedWords& words : typedWords) {
        if (!words.text.trimmed().isEmpty() && !m_recovery->holds(words.recoveryId, words.version))
            everyEditKept = false;
    }
    return everyEditKept;
}

void DocumentController::waitForSaves()
{
    // One that has not ended in a while is stuck and left behind.
    QElapsedTimer waited;
    waited.start();
    while (m_writesUnderWay->load() > 0 && waited.elapsed() < stuckWriteMs)
        QThread::msleep(5);
}

void DocumentController::waitForWrites()
{
    waitForSaves();
    m_recovery->waitForDone();
}

std::function<bool()> DocumentController::writesUnderWay() const
{
    return [saves = m_writesUnderWay, copies = m_recovery->writesUnderWay(), keeping = m_keepingUnderWay] {
        return saves->load() > 0 || copies->load() > 0 || keeping->load() > 0;
    };
}

} // namespace tarno
