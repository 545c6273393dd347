#include "Shell/DocumentController.h"

#include "Commands/WindowOrder.h"
#include "Document/DialogFolder.h"
#include "Document/DocumentFileIO.h"
#include "Document/FileFailures.h"
#include "Document/FileStamp.h"
#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/TextLoading.h"
#include "Document/WorkerThreads.h"
#include "Platform/ContentType.h"
#include "Shell/DocumentControllerOpened.h"
#include "Shell/DocumentWindow.h"
#include "Shell/KeyHandover.h"
#include "Shell/OpenDialog.h"
#include "Shell/OpenDocument.h"
#include "Shell/OpeningPlaceholder.h"
#include "Shell/RecentDocuments.h"
#include "Shell/RecoveryCopies.h"
#include "UIComponents/WindowPlacement.h"
#include "Window/NoticeStrip.h"
#include "Window/TarnoEditorView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace tarno {

namespace {

QString openFilter()
{
    QStringList patterns;
    for (const ContentType& type : ContentType::readableContentTypes()) {
        for (const QString& extension : type.filenameExtensions()) {
            const QString pattern = QStringLiteral("*.") + extension;
            if (!patterns.contains(pattern))
                patterns.push_back(pattern);
        }
    }
    return QStringLiteral("Documents (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// A file the office suite converts before it is read: seconds at best.
bool readsSlowly(const QString& path)
{
    return ContentType::forFileName(QFileInfo(path).fileName()) == ContentType::doc();
}

// Whether a window of the application other than `except` is on screen to
// take the keys.
bool otherWindowShown(const QWidget* except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [except](const QWidget* window) {
        const Qt::WindowType type = window->windowType();
        return window != except && window->isVisible() && (type == Qt::Window || type == Qt::Dialog);
    });
}

} // namespace

QString DocumentController::absolute(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

DocumentController::DocumentController(Preferences& preferences, RecentDocuments& recents, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_recents(recents),
      m_recovery(new RecoveryCopies(
          QFileInfo(preferences.fileName()).dir().filePath(QStringLiteral("Recovery")), this)),
      m_keys(new KeyHandover(this))
{
    connect(m_keys, &KeyHandover::keyHeld, this, &DocumentController::keysHeld);
}

DocumentController::~DocumentController()
{
    // The windows ask this controller before closing: they go first, unasked.
    for (DocumentWindow* window : windows()) {
        disconnect(window, nullptr, this, nullptr);
        window->setCloseGuard({});
        delete window;
    }
    // Files still being read are nobody's now, and their windows go too.
    for (const std::shared_ptr<Opened>& opened : std::exchange(m_reads, {})) {
        opened->stop->store(true);
        if (DocumentWindow* window = opened->window) {
            disconnect(window, nullptr, this, nullptr);
            window->setCloseGuard({});
            delete window;
        }
    }
}

DocumentWindow* DocumentController::newDocument()
{
    auto document = std::make_unique<OpenDocument>(*this, TarnoDocument(m_preferences), this);
    document->setUntitledNumber(nextUntitledNumber());
    return show(std::move(document), QApplication::activeWindow(), true);
}

int DocumentController::nextUntitledNumber() const
{
    int number = 1;
    for (;;) {
        const bool taken =
            std::any_of(m_documents.begin(), m_documents.end(), [number](const auto& document) {
                return document && document->untitledNumber() == number;
            });
        if (!taken)
            return number;
        ++number;
    }
}

DocumentWindow* DocumentController::show(std::unique_ptr<OpenDocument> owned, const QWidget* asker,
                                         bool takesKeys, DocumentWindow* shownAlready)
{
    OpenDocument* document = owned.release(); // a child of this controller
    // Deletes itself when closed.
    DocumentWindow* window = shownAlready ? shownAlready : new DocumentWindow;
    document->setWindow(window);
    if (m_contentFactory)
        window->setCentralWidget(m_contentFactory(*document, *window));
    window->setCloseGuard([this, document] { return windowWantsToClose(*document); });
    connect(window, &QObject::destroyed, this, [this, document] {
        // Closed by the user's decision (saved, nothing to save, or not to
        // save): the copy of its edits has done its work.
        m_recovery->discard(document->recoveryId());
        m_recovery->discard(document->supersededCopy());
        m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), document), m_documents.end());
        document->deleteLater();
        emit documentClosed();
    });
    m_documents.push_back(document);
    if (shownAlready) {
        // On screen already, where the user may have moved it or turned
        // from it: it stays where it is, its text shows now, and the keys
        // typed into it meanwhile go to the text.
        if (QWidget* content = window->centralWidget())
            content->show();
        m_keys->contentCame(window);
        emit documentShown(window);
        return window;
    }
    if (m_windowSetUp)
        m_windowSetUp(*window);
    showInFront(*window, asker);
    if (takesKeys)
        m_keys->handTo(window);
    // A message naming files of the same open that failed stays in sight
    // over the windows of those that opened, without taking their keys.
    if (m_openFailureBox && m_openFailureBox->isVisible())
        m_openFailureBox->raise();
    emit documentShown(window);
    return window;
}

QList<DocumentWindow*> DocumentController::windows() const
{
    // Visible windows in the order the commands use, then any hidden ones.
    QList<DocumentWindow*> result;
    for (QWidget* window : WindowOrder::shared().windows()) {
        if (auto* documentWindow = qobject_cast<DocumentWindow*>(window);
            documentWindow && documentOf(window))
            result.push_back(documentWindow);
    }
    for (const auto& document : m_documents) {
        if (document && document->window() && !result.contains(document->window()))
            result.push_back(document->window());
    }
    return result;
}

DocumentWindow* DocumentController::frontWindow() const
{
    for (QWidget* window : WindowOrder::shared().windows()) {
        if (auto* documentWindow = qobject_cast<DocumentWindow*>(window))
            return documentWindow;
    }
    return nullptr;
}

OpenDocument* DocumentController::documentOf(const QWidget* window) const
{
    for (const auto& document : m_documents) {
        if (document && document->window() == window)
            return document;
    }
    return nullptr;
}

OpenDocument* DocumentController::documentAt(const QString& path) const
{
    const QString wanted = absolute(path);
    for (const auto& document : m_documents) {
        if (document && document->hasFile() && absolute(document->filePath()) == wanted)
            return document;
    }
    return nullptr;
}

void DocumentController::showOpenDialog(std::function<void()> cancelled)
{
    auto* dialog = new OpenDialog(nullptr, QStringLiteral("Open"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters({openFilter(), QStringLiteral("All Files (*)")});
    dialog->setDirectory(dialogFolder());
    // Asked for by the window behind the dialog, not by the dialog itself.
    const QPointer<QWidget> asker(QApplication::activeWindow());
    // With no other window of Tarno on screen, nothing would take the keys
    // typed while the files are read: the desktop would give them to
    // another program. Their windows show at once instead.
    connect(dialog, &QFileDialog::filesSelected, this, [this, asker, dialog](const QStringList& paths) {
        open(paths, asker, !otherWindowShown(dialog));
        dialog->handOverTo(m_keys->followedWindow());
    });
    if (cancelled)
        connect(dialog, &QFileDialog::rejected, this, [cancelled] { cancelled(); });
    dialog->open();
}

void DocumentController::openFiles(const QStringList& paths)
{
    open(paths, QApplication::activeWindow());
}

void DocumentController::open(const QStringList& paths, const QPointer<QWidget>& asker, bool windowsAtOnce)
{
    const int request = ++m_openRequests;
    for (const QString& requested : paths) {
        const QString path = absolute(requested);
        if (OpenDocument* open = documentAt(path)) {
            open->window()->bringToFront();
            m_keys->handTo(open->window());
            continue;
        }
        if (m_opening.contains(path))
            continue;
        m_opening.push_back(path);
        auto opened = std::make_shared<Opened>();
        opened->request = request;
        if (windowsAtOnce || readsSlowly(path))
            showWhileReading(path, asker, opened);
        else
            m_keys->expect();
        read(path, asker, std::move(opened));
    }
}

void DocumentController::showWhileReading(const QString& path, const QWidget* asker,
                                          const std::shared_ptr<Opened>& opened)
{
    const QString name = QFileInfo(path).fileName();
    auto* window = new DocumentWindow; // deletes itself when closed
    window->setWindowTitle(name);
    window->setCentralWidget(new OpeningPlaceholder(name));
    // Closing it stops the read; words typed into it are asked about first.
    window->setCloseGuard([this, opened] {
        if (!hasTypedWords(*opened)) {
            opened->stop->store(true);
            return true;
        }
        askToCloseWhileOpening(opened, [this, opened](bool proceed) {
            DocumentWindow* window = opened->window;
            if (!proceed || !window)
                return;
            // Come meanwhile, the document is asked about as any other.
            if (documentOf(window))
                window->close();
            else
                closeWhileOpening(*opened, {});
        });
        return false;
    });
    connect(window, &QObject::destroyed, this, [this, path, opened] {
        // Gone with its window, as the words it kept are.
        m_recovery->discard(opened->recoveryId);
        m_opening.removeAll(path);
        m_reads.erase(std::remove(m_reads.begin(), m_reads.end(), opened), m_reads.end());
        emit documentClosed();
    });
    if (m_windowSetUp)
        m_windowSetUp(*window);
    opened->window = window;
    opened->recoveryId = RecoveryCopies::newId();
    // The words typed into it are copied ahead as a document's edits are.
    opened->copyAhead = new CopyAhead(
        [this, weak = std::weak_ptr<Opened>(opened)] {
            if (const std::shared_ptr<Opened> typedFor = weak.lock())
                keepTypedWords(typedFor);
        },
        m_copyDelays, window);
    showInFront(*window, asker);
    m_keys->holdKeysFor(window);
    m_keys->handTo(window);
}

bool DocumentController::hasTypedWords(const Opened& opened) const
{
    return opened.window && !m_keys->typedText(opened.window).trimmed().isEmpty();
}

void DocumentController::askToCloseWhileOpening(const std::shared_ptr<Opened>& opened,
                                                std::function<void(bool proceed)> answered)
{
    DocumentWindow* window = opened->window;
    if (!window || window->findChild<QMessageBox*>(QStringLiteral("closeWhileOpeningQuestion")))
        return; // already asking
    window->bringToFront();
    // The question leaves its window open to keys: a window it blocked
    // would drop the words waiting for the document when that comes while
    // it is asked, and the keys typed before the desktop has moved the
    // keyboard to the question (Escape among them) would go nowhere.
    askBeforeLosing(
        window, QStringLiteral("closeWhileOpeningQuestion"),
        QStringLiteral("Do you want to close \u201c%1\u201d before it has opened?")
            .arg(QFileInfo(opened->path).fileName()),
        Qt::PlainText,
        QStringLiteral(
            "The words you typed go into the document once it has opened. Closing it now loses them."),
        QStringLiteral("Close"), std::move(answered), Qt::NonModal);
}

void DocumentController::askBeforeLosing(QWidget* parent, const QString& name, const QString& text,
                                         Qt::TextFormat format, const QString& informativeText,
                                         const QString& loseLabel, std::function<void(bool lose)> answered,
                                         Qt::WindowModality modality)
{
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Tarno"), text, QMessageBox::NoButton, parent);
    box->setObjectName(name);
    box->setTextFormat(format);
    box->setInformativeText(informativeText);
    QPushButton* lose = box->addButton(loseLabel, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    // Nothing is lost but on a click on its button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this,
            [box, lose, answered = std::move(answered)](int) { answered(box->clickedButton() == lose); });
    if (modality == Qt::WindowModal) {
        box->open();
        return;
    }
    box->setWindowModality(modality);
    box->show();
    box->raise();
    box->activateWindow();
}

void DocumentController::closeWhileOpening(Opened& opened, std::function<void()> then)
{
    DocumentWindow* window = opened.window;
    opened.stop->store(true);
    if (!window) {
        if (then)
            then();
        return;
    }
    if (then)
        connect(window, &QObject::destroyed, this, then, Qt::QueuedConnection);
    window->closeWithoutAsking();
}

std::shared_ptr<DocumentController::Opened> DocumentController::readFor(const DocumentWindow* window) const
{
    const auto opened = std::find_if(m_reads.begin(), m_reads.end(),
                                     [window](const auto& each) { return window && each->window == window; });
    return opened == m_reads.end() ? nullptr : *opened;
}

void DocumentController::showWanted(const Opened& opened)
{
    auto* placeholder =
        opened.window ? qobject_cast<OpeningPlaceholder*>(opened.window->centralWidget()) : nullptr;
    if (!placeholder)
        return;
    QStringList notes;
    if (opened.saveWanted == Opened::SaveWanted::saveAs)
        notes << QStringLiteral("Save As opens once it has opened.");
    else if (opened.saveWanted == Opened::SaveWanted::save)
        notes << QStringLiteral("It is saved once it has opened.");
    for (const Opened::WantedCommand& command : opened.commandsWanted)
        notes << command.note;
    placeholder->setNote(notes.join(u'\n'));
}

void DocumentController::saveOnceOpened(DocumentWindow* window, bool asNewFile)
{
    const std::shared_ptr<Opened> opened = readFor(window);
    if (!opened)
        return;
    // Save As asked for once is not taken back by a later Save.
    if (opened->saveWanted != Opened::SaveWanted::saveAs)
        opened->saveWanted = asNewFile ? Opened::SaveWanted::saveAs : Opened::SaveWanted::save;
    showWanted(*opened);
}

void DocumentController::runWhenOpened(DocumentWindow* window, const QString& note,
                                       std::function<void()> command)
{
    const std::shared_ptr<Opened> opened = documentOf(window) ? nullptr : readFor(window);
    if (!opened) {
        command();
        return;
    }
    // Another window's document is never what the command meant: it waits
    // for this one.
    const bool chosenAlready =
        std::any_of(opened->commandsWanted.begin(), opened->commandsWanted.end(),
                    [&note](const Opened::WantedCommand& wanted) { return wanted.note == note; });
    if (!chosenAlready)
        opened->commandsWanted.push_back({note, std::move(command)});
    showWanted(*opened);
}

void DocumentController::showInFront(DocumentWindow& window, const QWidget* asker)
{
    QList<const QWidget*> others;
    for (const auto& other : m_documents) {
        if (other && other->window() && other->window() != &window)
            others.append(other->window());
    }
    WindowPlacement::place(&window, asker && asker->isVisible() ? asker : nullptr, others);
    window.show();
    window.raise();
    window.activateWindow();
}

void DocumentController::stopReads()
{
    for (const std::shared_ptr<Opened>& opened : m_reads)
        opened->stop->store(true);
}

std::vector<DocumentController::TypedWords> DocumentController::wordsTypedWhileOpening() const
{
    std::vector<TypedWords> typed;
    for (const std::shared_ptr<Opened>& opened : m_reads) {
        if (!opened->window)
            continue;
        TypedWords words{opened->path, m_keys->typedText(opened->window), opened->recoveryId,
                         opened->copiesOfWords};
        // Typed on since the last copy: the next one is newer.
        if (words.text != opened->wordsInCopy)
            ++words.version;
        typed.push_back(std::move(words));
    }
    return typed;
}

void DocumentController::stopOpening()
{
    stopReads();
    // A conversion ends within moments of being told; a file being parsed
    // cannot stop halfway, and is not waited for long.
    QElapsedTimer waited;
    waited.start();
    while (m_readsUnderWay->load() > 0 && waited.elapsed() < stoppingReadMs)
        QThread::msleep(5);
}

void DocumentController::read(const QString& path, const QPointer<QWidget>& asker,
                              std::shared_ptr<Opened> opened)
{
    QThread* const mainThread = thread();
    QPointer<DocumentController> self(this);
    opened->path = path;
    opened->asker = asker;
    opened->order = ++m_openOrder;
    m_reads.push_back(opened);
    ++*m_readsUnderWay;
    // A thread of Tarno's own: the rest of a long text waits there for the
    // main thread to take it, part by part.
    WorkerThreads::start([path, mainThread, self, opened, underWay = m_readsUnderWay] {
        std::shared_ptr<TextLoading> loading;
        // Taken before reading: a file written while it is read then
        // counts as changed, never the other way round.
        opened->stamp = FileStamp::of(path);
        try {
            ReadConfiguration configuration = ReadConfiguration::fromFile(path);
            configuration.deferTextModel = true;
            configuration.loadInParts = true;
            configuration.stopRequested = [stop = opened->stop] { return stop->load(); };
            opened->type = configuration.contentType;
            opened->document.emplace(configuration);
            // The texts were made here; the windows use them on the main thread.
            if (opened->document->attributedText)
                opened->document->attributedText->moveToThread(mainThread);
            for (const HeaderFooterZone zone : allHeaderFooterZones) {
                if (const auto& text = opened->document->zoneText(zone))
                    text->moveToThread(mainThread);
            }
            loading = opened->document->loadingText;
            if (loading)
                loading->moveToThread(mainThread);
        } catch (const std::exception& error) {
            opened->document.reset();
            opened->error = failureText(error, FileAccess::reading);
        }
        const bool stopped = opened->stop->load();
        --*underWay;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, path, opened] {
                if (self)
                    self->finishOpen(path, opened);
            },
            Qt::QueuedConnection);
        // The rest of a long text, while the window shows its start.
        if (loading && !stopped)
            TextLoading::run(std::move(loading));
    });
}

void DocumentController::finishOpen(const QString& path, std::shared_ptr<Opened> opened)
{
    // Its window was closed while the file was read: nobody waits for it.
    if (opened->stop->load())
        return;
    m_opening.removeAll(path);
    m_reads.erase(std::remove(m_reads.begin(), m_reads.end(), opened), m_reads.end());
    DocumentWindow* const shownAlready = opened->window;
    if (shownAlready)
        disconnect(shownAlready, &QObject::destroyed, this, nullptr);
    // Given back before the message comes up over the window they were
    // typed in. A window shown already took them itself.
    if (!opened->recovered && !shownAlready)
        m_keys->expectationEnded(opened->document.has_value());
    if (!opened->document) {
        m_recovery->discard(opened->recoveryId);
        // No document for the window shown for it: it goes, with the keys
        // typed into it, before the message says why.
        if (shownAlready)
            shownAlready->closeWithoutAsking();
        // Listeners first: a window they bring back (the welcome window)
        // then owns the message, which stays above it.
        emit openFailed(path, opened->error);
        // Over the window of a file of the same open, which the user looks
        // at now, rather than over an older window that would come up
        // before it.
        QWidget* owner = shownFrom(opened->request);
        if (!owner)
            owner = opened->asker && opened->asker->isVisible() ? opened->asker.data() : nullptr;
        if (!owner && m_alertOwner)
            owner = m_alertOwner();
        // A recovery copy is named after the file it was kept for; it stays
        // where it is, for whatever else may read it.
        reportOpenFailure(OpenFailure{opened->order, opened->request,
                                      opened->recovered ? opened->recovered->note.originalPath : path,
                                      opened->error, opened->recovered.has_value()},
                          owner);
        return;
    }
    auto document = std::make_unique<OpenDocument>(*this, std::move(*opened->document), this);
    opened->document.reset();
    if (opened->recovered) {
        // A copy has no file to go back to: saving asks for a name.
        const RecoveryCopies::Copy& copy = *opened->recovered;
        document->setRecovered(copy.id, copy.note.originalPath, copy.note.fileWritten);
        m_recovery->shared()->adopt(copy.id, document->document().changeCount, copy.note);
        OpenDocument& recovered = *document;
        show(std::move(document), opened->asker, false);
        showRecovered(recovered);
        return;
    }
    document->setFile(path, opened->type, opened->stamp);
    if (shownAlready) {
        // The words typed meanwhile go into the document now; their copy
        // stays until the document's own holds them.
        delete opened->copyAhead;
        if (!opened->wordsInCopy.isEmpty())
            document->setSupersededCopy(opened->recoveryId);
        else
            m_recovery->discard(opened->recoveryId);
    }
    DocumentWindow* window = show(std::move(document), opened->asker, true, shownAlready);
    if (opened->saveWanted != Opened::SaveWanted::none) {
        // Asked for while the file was read: on the next turn, once the
        // window shows the document with the words typed meanwhile.
        const bool asNewFile = opened->saveWanted == Opened::SaveWanted::saveAs;
        QTimer::singleShot(0, window, [this, window, asNewFile] {
            if (asNewFile)
                saveAsFromMenu(window);
            else
                saveFromMenu(window);
        });
    }
    for (Opened::WantedCommand& command : opened->commandsWanted)
        QTimer::singleShot(0, window, std::move(command.run));
    std::erase_if(m_shownByRequest, [](const auto& shown) { return !shown.second; });
    m_shownByRequest[opened->request] = window;
    standBeside(window, opened->request);
    remember(path);
}

void DocumentController::standBeside(DocumentWindow* window, int request)
{
    QMessageBox* box = m_openFailureBox;
    if (!box || !box->isVisible() || !box->parentWidget() || box->parentWidget()->window() == window ||
        std::none_of(m_openFailures.begin(), m_openFailures.end(),
                     [request](const OpenFailure& failure) { return failure.request == request; }))
        return;
    // The message came up over the window the open was asked from, and the
    // desktop keeps it with that window, behind the one that just opened.
    // It moves over the new window, which keeps the keys: shown without
    // taking them, and blocking nothing.
    box->hide();
    box->setParent(window, box->windowFlags());
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    WindowPlacement::centreOver(box, window);
    box->show();
}

DocumentWindow* DocumentController::shownFrom(int request) const
{
    const auto found = m_shownByRequest.find(request);
    return found != m_shownByRequest.end() && found->second && found->second->isVisible()
               ? found->second.data()
               : nullptr;
}

void DocumentController::reportOpenFailure(const OpenFailure& failure, QWidget* owner)
{
    // Files opened together that fail are named in one message, not in one
    // message each to be dismissed in turn.
    const bool gathering = m_openFailureBox && m_openFailureBox->isVisible();
    if (!gathering) {
        m_openFailures.clear();
        m_openFailureBox =
            new QMessageBox(QMessageBox::Warning, QStringLiteral("Tarno"), QString(), QMessageBox::Ok, owner);
        m_openFailureBox->setObjectName(QStringLiteral("openFailure"));
        // File names are shown as they are, never read as markup.
        m_openFailureBox->setTextFormat(Qt::PlainText);
        m_openFailureBox->setAttribute(Qt::WA_DeleteOnClose);
        // Dismissed, it leaves the keys with the newest window its open
        // brought, not with the window it stood over or one the desktop
        // picks.
        connect(m_openFailureBox, &QMessageBox::finished, this, [this] {
            DocumentWindow* newest = nullptr;
            for (auto failure = m_openFailures.rbegin(); !newest && failure != m_openFailures.rend();
                 ++failure)
                newest = shownFrom(failure->request);
            if (!newest)
                return;
            newest->bringToFront();
            m_keys->handTo(newest);
        });
    }
    const auto at =
        std::upper_bound(m_openFailures.begin(), m_openFailures.end(), failure.order,
                         [](int wanted, const OpenFailure& other) { return wanted < other.order; });
    m_openFailures.insert(at, failure);
    fillOpenFailureMessage();
    if (!gathering) {
        m_openFailureBox->open();
    } else if (!m_openFailureBox->parentWidget() && owner) {
        // A window came up since (the welcome window): the message stands
        // over it rather than behind.
        m_openFailureBox->setParent(owner, m_openFailureBox->windowFlags());
        m_openFailureBox->open();
    } else {
        // Grown by the names it gained: in the middle again, whole on screen.
        m_openFailureBox->adjustSize();
        WindowPlacement::centreOver(m_openFailureBox, m_openFailureBox->parentWidget());
    }
    // The reader may have taken long enough for another window to come to
    // the front.
    if (owner)
        owner->raise();
    m_openFailureBox->raise();
    m_openFailureBox->activateWindow();
}

void DocumentController::fillOpenFailureMessage()
{
    // Beyond this many, the rest are in the details.
    constexpr std::size_t namedInMessage = 10;
    QMessageBox& box = *m_openFailureBox;
    const auto name = [](const OpenFailure& failure) { return QFileInfo(failure.path).fileName(); };
    if (m_openFailures.size() == 1) {
        const OpenFailure& failure = m_openFailures[0];
        box.setText(
            failure.recovered
                ? QStringLiteral("The changes kept for \u201c%1\u201d could not be recovered.")
                      .arg(name(failure))
                : QStringLiteral("The document \u201c%1\u201d could not be opened.").arg(name(failure)));
        box.setInformativeText(failure.reason);
        return;
    }
    box.setText(QStringLiteral("%1 documents could not be opened.").arg(m_openFailures.size()));
    QStringList lines;
    for (const OpenFailure& failure : m_openFailures)
        lines.append((failure.recovered ? QStringLiteral("Changes kept for \u201c%1\u201d: %2")
                                        : QStringLiteral("\u201c%1\u201d: %2"))
                         .arg(name(failure), failure.reason));
    if (lines.size() <= qsizetype(namedInMessage)) {
        box.setInformativeText(lines.join(u'\n'));
        return;
    }
    QStringList named = lines.mid(0, qsizetype(namedInMessage));
    named.append(QStringLiteral("and %1 more.").arg(lines.size() - qsizetype(namedInMessage)));
    box.setInformativeText(named.join(u'\n'));
    box.setDetailedText(lines.join(u'\n'));
}

void DocumentController::showRecovered(OpenDocument& document)
{
    auto* editor =
        document.window() ? qobject_cast<TarnoEditorView*>(document.window()->centralWidget()) : nullptr;
    if (!editor)
        return;
    const QString original = document.recoveredFrom();
    auto* strip = new NoticeStrip(QStringLiteral("Recovered changes"));
    strip->setObjectName(QStringLiteral("recoveredNotice"));
    // Tarno may have written the file with the edits made before these.
    strip->setDetail(
        (document.originalFileWritten()
             ? QStringLiteral(
                   "Tarno kept these changes to \u201c%1\u201d when it last ended before they were "
                   "saved. The file holds what Tarno saved before them.")
             : QStringLiteral(
                   "Tarno kept these changes to \u201c%1\u201d when it last ended before they were "
                   "saved. The file itself was not changed."))
            .arg(original.isEmpty() ? document.displayName() : QFileInfo(original).fileName()));
    QAbstractButton* saveAs = strip->addButton(QStringLiteral("Save As..."));
    strip->addCloseButton();
    QPointer<DocumentWindow> window(document.window());
    connect(saveAs, &QAbstractButton::clicked, this, [this, window] {
        if (window)
            saveAsFromMenu(window);
    });
    connect(strip, &NoticeStrip::closeRequested, strip, &QObject::deleteLater);
    editor->addNotice(strip);
}

void DocumentController::remember(const QString& path)
{
    m_recents.add(path);
    emit recentsChanged();
}

bool DocumentController::windowWantsToClose(OpenDocument& document)
{
    if (!document.isEdited())
        return true;
    QPointer<DocumentWindow> window(document.window());
    askToSave(document, [window](bool proceed) {
        if (proceed && window)
            window->closeWithoutAsking();
    });
    return false;
}

void DocumentController::askToSave(OpenDocument& document, std::function<void(bool proceed)> answered)
{
    DocumentWindow* window = document.window();
    if (window && window->findChild<QMessageBox*>(QStringLiteral("saveChangesQuestion")))
        return; // already asking
    if (window)
        window->bringToFront();
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Save changes?"),
                                QStringLiteral("Do you want to save the changes made to the document "
                                               "\u201c%1\u201d?")
                                    .arg(document.displayName()),
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window);
    box->setObjectName(QStringLiteral("saveChangesQuestion"));
    box->setInformativeText(QStringLiteral("Your changes will be lost if you don't save them."));
    box->button(QMessageBox::Discard)->setText(QStringLiteral("Don't Save"));
    box->setDefaultButton(QMessageBox::Save);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<OpenDocument> target(&document);
    document.questionOpened();
    connect(box, &QMessageBox::finished, this, [this, box, target, answered](int) {
        const QMessageBox::StandardButton choice = box->standardButton(box->clickedButton());
        if (!target) {
            return;
        }
        target->questionClosed();
        if (choice == QMessageBox::Discard) {
            answered(true);
        } else if (choice == QMessageBox::Save) {
            save(*target, [this, target, answered](const SaveOutcome& outcome) {
                if (outcome.kind == SaveOutcome::Kind::failure && target)
                    showSaveError(*target, outcome.reason);
                answered(outcome.kind == SaveOutcome::Kind::success);
            });
        } else {
            answered(false);
        }
    });
    box->open();
}

void DocumentController::closeAll(std::function<void()> allClosed)
{
    m_afterCloseAll = std::move(allClosed);
    closeNext();
}

void DocumentController::closeNext()
{
    const QList<DocumentWindow*> open = windows();
    if (open.isEmpty()) {
        // The windows of files still being read hold nothing to keep but
        // the words typed into them, which are asked about.
        for (const std::shared_ptr<Opened>& opened : std::vector(m_reads)) {
            if (!opened->window)
                continue;
            if (!hasTypedWords(*opened)) {
                opened->window->close();
                continue;
            }
            askToCloseWhileOpening(opened, [this, opened](bool proceed) {
                if (!proceed) {
                    m_afterCloseAll = {}; // a kept window stops the quit
                    return;
                }
                // Come meanwhile, the document is asked about as any other.
                if (opened->window && documentOf(opened->window))
                    closeNext();
                else
                    closeWhileOpening(*opened, [this] { closeNext(); });
            });
            return;
        }
        if (auto done = std::exchange(m_afterCloseAll, {}))
            done();
        return;
    }
    DocumentWindow* window = open.front();
    OpenDocument* document = documentOf(window);
    auto closeThenGoOn = [this, window = QPointer<DocumentWindow>(window)] {
        if (window) {
            // Go on once the window is really gone.
            connect(
                window, &QObject::destroyed, this, [this] { closeNext(); }, Qt::QueuedConnection);
            window->closeWithoutAsking();
        } else {
            closeNext();
        }
    };
    if (!document || !document->isEdited()) {
        closeThenGoOn();
        return;
    }
    askToSave(*document, [this, closeThenGoOn](bool proceed) {
        if (proceed)
            closeThenGoOn();
        else
            m_afterCloseAll = {}; // a kept window stops the quit
    });
}

} // namespace tarno
