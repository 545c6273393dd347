// Which installed dictionaries a window reads while a document is opened
// and typed into: the other Englishes cost megabytes each, and only a
// correction about to be made may look into them.

#include "Document/DocumentFileIO.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/SpellChecker.h"
#include "Platform/ContentType.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fanotify.h>
#include <unistd.h>

namespace tarno {
namespace {

using test::WindowHost;

// The dictionaries (by name, "en_GB") whose files this process opens from
// the moment it is made. Other processes (tests running beside this one)
// read the same files: only the opening process tells them apart, which
// needs the privilege to watch a whole folder's openings.
class DictionaryOpenings
{
public:
    DictionaryOpenings() : m_fd(fanotify_init(FAN_CLASS_NOTIF | FAN_NONBLOCK | FAN_CLOEXEC, O_RDONLY))
    {
        for (const char* folder : {"/usr/share/hunspell", "/usr/share/myspell/dicts", "/usr/share/myspell"}) {
            if (m_fd >= 0 && QFileInfo(QString::fromLatin1(folder)).isDir())
                m_watching |=
                    fanotify_mark(m_fd, FAN_MARK_ADD, FAN_OPEN | FAN_EVENT_ON_CHILD, AT_FDCWD, folder) == 0;
        }
    }
    ~DictionaryOpenings()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DictionaryOpenings(const DictionaryOpenings&) = delete;
    DictionaryOpenings& operator=(const DictionaryOpenings&) = delete;

    bool watching() const { return m_watching; }

    QSet<QString> opened()
    {
        alignas(fanotify_event_metadata) char buffer[16384];
        ssize_t size = 0;
        while ((size = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (; FAN_EVENT_OK(event, size); event = FAN_EVENT_NEXT(event, size)) {
                if (event->fd < 0)
                    continue;
                const QString name =
                    QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(event->fd)).symLinkTarget();
                ::close(event->fd);
                if (event->pid == ::getpid() &&
                    (name.endsWith(QLatin1String(".aff")) || name.endsWith(QLatin1String(".dic"))))
                    m_opened.insert(QFileInfo(name).completeBaseName());
            }
        }
        return m_opened;
    }

private:
    int m_fd = -1;
    bool m_watching = false;
    QSet<QString> m_opened;
};

int installedEnglishDictionaries()
{
    QSet<QString> names;
    for (const char* folder : {"/usr/share/hunspell", "/usr/share/myspell/dicts", "/usr/share/myspell"}) {
        for (const QFileInfo& file :
             QDir(QString::fromLatin1(folder)).entryInfoList({QStringLiteral("en_*.dic")}, QDir::Files))
            names.insert(file.completeBaseName());
    }
    return int(names.size());
}

TEST(DictionaryReading, OpeningAndTypingWithoutACorrectionReadsOnlyTheLocalesOwnDictionary)
{
    DictionaryOpenings openings;
    if (!openings.watching())
        GTEST_SKIP() << "no dictionary folder to watch, or no privilege to watch it";

    WindowHost host;
    const QByteArray markdown = "A line to check, with a word we recieve.\n";
    host.document = std::make_shared<TarnoDocument>(ReadConfiguration{
        ContentType::markdown(), Bytes(markdown.begin(), markdown.end()), QStringLiteral("notes.md")});
    TarnoEditorView& view = host.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return SpellChecker::loaded() != nullptr; }, 20000));
    if (!SpellChecker::shared().hasDictionary())
        GTEST_SKIP() << "no Hunspell dictionary";
    PageTextItem* page = view.pageView()->textItem();
    page->setFocus();
    QTextCursor end = page->textCursor();
    end.movePosition(QTextCursor::End);
    page->setTextCursor(end);
    // Right words, and a misspelling with no one sure correction.
    QTest::keyClicks(view.pageView(), QStringLiteral(" More words, typed with care. And wierd ones. "));
    // Time for anything the checker would read on the side.
    QTest::qWait(300);
    WindowHost::turns();
    EXPECT_TRUE(page->document()->toPlainText().endsWith(QStringLiteral("And wierd ones. ")));
    const QSet<QString> opened = openings.opened();
    EXPECT_LE(opened.size(), 1) << opened.values().join(u' ').toStdString();

    // A correction about to be made looks into the others: the watch sees
    // their reading.
    QTest::keyClicks(view.pageView(), QStringLiteral("teh "));
    WindowHost::turns();
    EXPECT_TRUE(page->document()->toPlainText().endsWith(QStringLiteral("the ")));
    if (installedEnglishDictionaries() > 1) {
        EXPECT_GT(openings.opened().size(), opened.size());
    }
}

} // namespace
} // namespace tarno
