// One document taken through the document window as a user takes it,
// offscreen: opened as `tarno FILE` opens it, exported as PDF through the
// export's own writer, one word typed at the start of the body, a Word
// 97-2004 document saved in place as autosave would save it, and saved as
// DOCX, ODT and RTF through Save As, the dialog answered here. The
// outside-documents sweep runs it once per document and reads the one line
// of JSON it prints:
//
//   outside_documents_sweep DOCUMENT OUTPUT_FOLDER
//
// writes NAME.pdf, NAME.docx, NAME.odt and NAME.rtf into OUTPUT_FOLDER (and
// for a .doc NAME-in-place.doc, the file its save in place left) and prints
// {"document", "pages" (the window's page count at export), the paths
// written, "in place" ("held" when autosave would hold off), "seconds",
// "errors"}. Exits 1 when a step failed; the steps after it are still tried
// where they can be.
//
// The application gets a home and user folders of its own, so nothing of
// the user's preferences, fonts or recent files takes part, and the document
// is opened from a copy, so that autosave never writes beside the original.

#include "Commands/ExportCommands.h"
#include "Document/Preferences.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/RichTextEditor.h"
#include "Editor/RichTextEditorCoordinator.h"
#include "Shell/DocumentController.h"
#include "Shell/DocumentWindow.h"
#include "Shell/OpenDocument.h"
#include "Shell/RecentDocuments.h"
#include "Shell/TarnoApp.h"
#include "Themes/MenuFont.h"
#include "Window/TarnoEditorView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using namespace tarno;

// Generous: a .doc goes through the office suite before it opens, and the
// longest documents take a while to lay out whole.
constexpr int openLimitMs = 15 * 60 * 1000;
constexpr int stepLimitMs = 5 * 60 * 1000;
// Longer than the window's own delayed steps after opening.
constexpr int settleMs = 2000;

// The word typed; a real word, so no correction or input rule touches it.
const QString typedWord = QStringLiteral("Sweep ");

struct SaveChoice
{
    const char* extension;
    // The start of the Save As dialog's filter for the type.
    const char* filter;
};
const SaveChoice saves[] = {
    {"docx", "Word Document ("},
    {"odt", "OpenDocument ("},
    {"rtf", "Rich Text ("},
};

template <typename F> bool waitFor(F condition, int limitMs)
{
    return QTest::qWaitFor(condition, limitMs);
}

// The user folders and the temporary folder, under one temporary folder,
// set before the application reads any of them.
QString useFoldersOf(const QTemporaryDir& sandbox)
{
    const auto folder = [&sandbox](const char* name) {
        const QString path = sandbox.filePath(QLatin1String(name));
        QDir().mkpath(path);
        return path;
    };
    qputenv("HOME", folder("home").toUtf8());
    qputenv("XDG_CONFIG_HOME", folder("config").toUtf8());
    qputenv("XDG_DATA_HOME", folder("data").toUtf8());
    qputenv("XDG_STATE_HOME", folder("state").toUtf8());
    qputenv("XDG_CACHE_HOME", folder("cache").toUtf8());
    const QString runtime = folder("runtime");
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qputenv("TMPDIR", folder("tmp").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return sandbox.filePath(QStringLiteral("home"));
}

QFileDialog* visibleSaveDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->acceptMode() == QFileDialog::AcceptSave)
            return dialog;
    }
    return nullptr;
}

// Save As, with the dialog answered as a user answers it: the type chosen
// in its list, the file named, Save pressed. Returns the failure, or nothing.
std::optional<QString> saveAs(DocumentController& controller, OpenDocument& document,
                              const SaveChoice& choice, const QString& path)
{
    std::optional<SaveOutcome> outcome;
    controller.saveAs(document, [&outcome](const SaveOutcome& result) { outcome = result; });
    QFileDialog* dialog = nullptr;
    if (!waitFor([&dialog] { return (dialog = visibleSaveDialog()) != nullptr; }, stepLimitMs))
        return QStringLiteral("no Save As dialog");
    QString filter;
    for (const QString& offered : dialog->nameFilters()) {
        if (offered.startsWith(QLatin1String(choice.filter)))
            filter = offered;
    }
    if (filter.isEmpty())
        return QStringLiteral("Save As offers no %1").arg(QLatin1String(choice.filter));
    dialog->selectNameFilter(filter);
    dialog->selectFile(path);
    QMetaObject::invokeMethod(dialog, "accept");
    if (!waitFor([&outcome] { return outcome.has_value(); }, stepLimitMs))
        return QStringLiteral("the save did not finish");
    if (outcome->kind == SaveOutcome::Kind::failure)
        return outcome->reason;
    if (outcome->kind == SaveOutcome::Kind::cancelled)
        return QStringLiteral("the save was cancelled");
    return std::nullopt;
}

class Sweep
{
public:
    Sweep(TarnoApp& app, QString outputFolder, QString name)
        : m_app(app), m_output(std::move(outputFolder)), m_name(std::move(name))
    {
        QObject::connect(&app.documents(), &DocumentController::openFailed,
                         [this](const QString&, const QString& message) { m_openFailure = message; });
    }

    void run(const QString& file)
    {
        // Left from an earlier run, a file would be taken for this run's, and
        // Save As would ask whether to replace it.
        for (const char* extension : {"pdf", "docx", "odt", "rtf"})
            QFile::remove(outputPath(QLatin1String(extension)));
        QFile::remove(outputPath(QStringLiteral("doc"), QStringLiteral("-in-place")));
        m_app.launch({file});
        DocumentWindow* window = nullptr;
        const bool shown = waitFor(
            [&] {
                const QList<DocumentWindow*> windows = m_app.documents().windows();
                window = windows.isEmpty() ? nullptr : windows.front();
                return !m_openFailure.isEmpty() || (window && window->isVisible() &&
                                                    QGuiApplication::focusWindow() == window->windowHandle());
            },
            openLimitMs);
        if (!m_openFailure.isEmpty() || !shown || !window) {
            fail(m_openFailure.isEmpty() ? QStringLiteral("no window came up") : m_openFailure);
            return;
        }
        auto* editor = qobject_cast<TarnoEditorView*>(window->centralWidget());
        PagedDocumentView* view = editor ? editor->pageView() : nullptr;
        RichTextEditorCoordinator* coordinator = view ? RichTextEditor::coordinator(view) : nullptr;
        if (!coordinator) {
            fail(QStringLiteral("the window shows no page view"));
            return;
        }
        // What a user sees once the window has settled: the whole file in
        // and laid out, and nothing moved for a while. The header and footer
        // are measured on later turns, and the text area they leave is laid
        // out again then.
        QElapsedTimer quiet;
        int pages = -1;
        const bool settled = waitFor(
            [&] {
                const bool whole = !coordinator->isLoading() && view->pagedLayout()->isComplete();
                if (!whole || view->pageCount() != pages) {
                    pages = view->pageCount();
                    quiet.start();
                    return false;
                }
                return quiet.elapsed() >= settleMs;
            },
            openLimitMs);
        if (!settled) {
            fail(QStringLiteral("the document never finished loading"));
            return;
        }
        m_seconds.insert(QStringLiteral("open"), lap());

        const QString pdf = outputPath(QStringLiteral("pdf"));
        if (const auto error = RichTextCommands::writePdf(view, pdf, window))
            fail(QStringLiteral("PDF export: ") + *error);
        else
            m_result.insert(QStringLiteral("pdf"), pdf);
        m_result.insert(QStringLiteral("pages"), view->pageCount());
        m_seconds.insert(QStringLiteral("pdf"), lap());

        OpenDocument* document = m_app.documents().documentOf(window);
        if (!document) {
            fail(QStringLiteral("the window has no document"));
            return;
        }
        typeWord(*window, *document, *view);
        if (file.endsWith(QLatin1String(".doc"), Qt::CaseInsensitive))
            saveInPlace(*document, file);
        for (const SaveChoice& choice : saves) {
            const QString extension = QLatin1String(choice.extension);
            const QString path = outputPath(extension);
            if (const auto error = saveAs(m_app.documents(), *document, choice, path))
                fail(extension + QStringLiteral(" save: ") + *error);
            else
                m_result.insert(extension, path);
            m_seconds.insert(extension, lap());
        }
    }

    int report()
    {
        m_result.insert(QStringLiteral("document"), m_name);
        m_result.insert(QStringLiteral("seconds"), m_seconds);
        m_result.insert(QStringLiteral("errors"), m_errors);
        std::fputs(QJsonDocument(m_result).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return m_errors.isEmpty() ? 0 : 1;
    }

private:
    // The word, a key press each, at the start of the first paragraph that
    // shows text, the caret put there as a click on its first word puts it:
    // after a list item's number, which a word typed in front of would push
    // into the text. A document that starts with a table or a picture has an
    // empty paragraph before it that Ctrl+Home reaches, and a word typed
    // there adds a line the file never had.
    void typeWord(DocumentWindow& window, OpenDocument& document, PagedDocumentView& view)
    {
        static const QRegularExpression wordCharacter(QStringLiteral("\\w"));
        QTextCursor caret(view.document());
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            if (block.text().contains(wordCharacter)) {
                // A list item's text starts with its label and a tab.
                const bool listItem = block.blockFormat().hasProperty(TextKeys::listMarkerFormat.id);
                const qsizetype labelEnd = listItem ? block.text().indexOf(QLatin1Char('\t')) + 1 : 0;
                caret.setPosition(block.position() + int(labelEnd));
                break;
            }
        }
        view.textItem()->setFocus();
        view.textItem()->setTextCursor(caret);
        const qint64 before = document.document().changeCount;
        QWindow* handle = window.windowHandle();
        for (const QChar c : typedWord)
            QTest::keyClick(handle, c.toLatin1());
        QCoreApplication::processEvents();
        if (document.document().changeCount == before ||
            !view.document()->toPlainText().contains(typedWord.trimmed()))
            fail(QStringLiteral("the typed word did not reach the text"));
    }

    // The save autosave makes once the word is typed, when it would make
    // one; the file it left, whatever it holds, goes to the output.
    void saveInPlace(OpenDocument& document, const QString& file)
    {
        if (!document.mayAutoSave() || !document.fileContentASaveDrops().isEmpty()) {
            m_result.insert(QStringLiteral("in place"), QStringLiteral("held"));
            return;
        }
        std::optional<SaveOutcome> outcome;
        m_app.documents().save(document, [&outcome](const SaveOutcome& result) { outcome = result; });
        if (!waitFor([&outcome] { return outcome.has_value(); }, stepLimitMs)) {
            fail(QStringLiteral("the save in place did not finish"));
            return;
        }
        m_seconds.insert(QStringLiteral("in place"), lap());
        if (outcome->kind != SaveOutcome::Kind::success) {
            fail(QStringLiteral("save in place: ") + outcome->reason);
            return;
        }
        const QString kept = outputPath(QStringLiteral("doc"), QStringLiteral("-in-place"));
        QFile::remove(kept);
        if (!QFile::copy(file, kept))
            fail(QStringLiteral("the file saved in place could not be copied"));
        else
            m_result.insert(QStringLiteral("in place"), kept);
    }

    QString outputPath(const QString& extension, const QString& suffix = {}) const
    {
        return QDir(m_output).filePath(m_name + suffix + QLatin1Char('.') + extension);
    }

    // Seconds since the last step ended.
    double lap() { return double(m_clock.restart()) / 1000; }

    void fail(const QString& why) { m_errors.append(why); }

    TarnoApp& m_app;
    QString m_output;
    QString m_name;
    QString m_openFailure;
    QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    QJsonObject m_result;
    QJsonObject m_seconds;
    QJsonArray m_errors;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DOCUMENT OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString source = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    if (!QFileInfo(source).isFile() || !QDir().mkpath(output)) {
        std::fprintf(stderr, "%s: no document %s, or no output folder %s\n", argv[0], argv[1], argv[2]);
        return 2;
    }

    QTemporaryDir sandbox;
    const QString home = useFoldersOf(sandbox);
    const QString copy = QDir(home).filePath(QFileInfo(source).fileName());
    QFile::copy(source, copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    // As main() sets the application up, without the single-instance socket
    // and the hang watchdog: this process is alone in its folders.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarno"));
    QApplication::setOrganizationName(QStringLiteral("Tarno"));
    tarno::installFontSubstitutions();
    tarno::keepMenusInTheirFont();
    tarno::TarnoApp tarnoApp(tarno::Preferences::shared(), tarno::RecentDocuments::defaultPath());

    Sweep sweep(tarnoApp, output, QFileInfo(source).completeBaseName());
    sweep.run(copy);
    const int status = sweep.report();
    // The window holds an unsaved edit, and a file that failed may still be
    // read on a worker: leave without asking or waiting for either.
    tarnoApp.documents().waitForWrites();
    sandbox.remove();
    std::_Exit(status);
}
