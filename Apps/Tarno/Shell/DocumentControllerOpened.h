#pragma once

#include "Document/FileStamp.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "Shell/CopyAhead.h"
#include "Shell/DocumentController.h"
#include "Shell/DocumentWindow.h"
#include "Shell/RecoveryCopies.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarno {

// What a worker hands back from opening a file: the document, or the
// reader's message.
struct DocumentController::Opened
{
    std::optional<TarnoDocument> document;
    ContentType type = ContentType::plainText();
    std::optional<FileStamp> stamp;
    QString error;
    // The file, as the open knows it.
    QString path;
    // The window active when the open was asked for: a refusal is shown
    // over it, never behind whatever came to the front meanwhile.
    QPointer<QWidget> asker;
    // The file's place among all those asked for.
    int order = 0;
    // The open it was asked for in, with the other files named with it.
    int request = 0;
    // The recovery copy being opened, when it is one.
    std::optional<RecoveryCopies::Copy> recovered;
    // The document's window, shown while the file is read; null when the
    // window waits for the document.
    QPointer<DocumentWindow> window;
    // The copy of the words typed into that window meanwhile, when they
    // were last copied, and how many copies were taken.
    QString recoveryId;
    QString wordsInCopy;
    qint64 copiesOfWords = 0;
    // When they fall due; a child of the window.
    QPointer<CopyAhead> copyAhead;
    // Save or Save As chosen in that window meanwhile: done once the
    // document is there, with the words typed into it.
    enum class SaveWanted
    {
        none,
        save,
        saveAs
    };
    SaveWanted saveWanted = SaveWanted::none;
    // The other commands chosen there meanwhile (an export, printing), each
    // with what the window says of it, done in the order chosen.
    struct WantedCommand
    {
        QString note;
        std::function<void()> run;
    };
    std::vector<WantedCommand> commandsWanted;
    // Nobody waits for the document any more (its window closed, Tarno
    // ending): the read stops where it can, and what it read is dropped.
    // Shared with the read on its own, so that the reader need not keep
    // this whole record.
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};

} // namespace tarno
