/*
 * Checks what becomes of a link, first by its address alone and then by the click that lands on
 * it. The first test passes a table of addresses to decideLink, then hands each one to a
 * LinkOpener whose callbacks only record their calls, so nothing is really opened. The second test
 * puts a link into an editor's text and clicks on it with and without Ctrl, watching which
 * addresses reach the link handler.
 */
#include "EditorHostSupport.h"

#include "Editor/LinkOpening.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace tarno;
using namespace tarno::test;

TEST(LinkOpening, WebAndMailOpenOtherSchemesAskProgramsNeverRun)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("tool"));
    const QString script = dir.filePath(QStringLiteral("setup.sh"));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    for (const QString& path : {program, script, notes}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(path == notes ? "plain words\n" : "#!/bin/sh\necho hi\n");
    }
    // Only the first file gets the execute bit. The script has the same bytes without it, so its
    // refusal below can't depend on that permission.
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);

    struct Case
    {
        QUrl url;
        LinkDecision expected;
    };
    const Case cases[] = {
        {QUrl(QStringLiteral("https://example.com/a?b=c")), LinkDecision::openAtOnce},
        {QUrl(QStringLiteral("HTTP://example.com")), LinkDecision::openAtOnce},
        {QUrl(QStringLiteral("mailto:a@b.c")), LinkDecision::openAtOnce},
        {QUrl(QStringLiteral("javascript:alert(1)")), LinkDecision::askFirst},
        {QUrl(QStringLiteral("tel:123")), LinkDecision::askFirst},
        {QUrl::fromLocalFile(notes), LinkDecision::askFirst},
        {QUrl::fromLocalFile(program), LinkDecision::refuse},
        {QUrl::fromLocalFile(script), LinkDecision::refuse},
        {QUrl(QStringLiteral("relative/page.html")), LinkDecision::refuse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        EXPECT_EQ(decideLink(c.url), c.expected);

        QList<QUrl> opened;
        QList<QUrl> asked;
        QStringList told;
        // Each address goes through with both answers, because only the askFirst cases may depend
        // on the answer: tel:123 is asked about in both rounds but opens only in the second.
        for (const bool answer : {false, true}) {
            opened.clear();
            asked.clear();
            told.clear();
            LinkOpener opener;
            opener.open = [&](const QUrl& url) { opened.append(url); };
            opener.confirm = [&](const QUrl& url) {
                asked.append(url);
                return answer;
            };
            opener.refused = [&](const QUrl& url, const QString& message) {
                EXPECT_EQ(url, c.url);
                told.append(message);
            };
            opener(c.url);
            EXPECT_EQ(asked.size(), c.expected == LinkDecision::askFirst ? 1 : 0);
            // A refused link says why instead of doing nothing.
            ASSERT_EQ(told.size(), c.expected == LinkDecision::refuse ? 1 : 0);
            // Both kinds of refusal have their own wording: relative/page.html lacks a scheme,
            // while the two local files are turned down as programs.
            if (c.expected == LinkDecision::refuse)
                EXPECT_TRUE(told.front().contains(c.url.isRelative() ? u"no complete address" : u"program"))
                    << told.front().toStdString();
            const bool opens =
                c.expected == LinkDecision::openAtOnce || (c.expected == LinkDecision::askFirst && answer);
            EXPECT_EQ(opened, opens ? QList<QUrl>{c.url} : QList<QUrl>{});
        }
    }
}

TEST(LinkOpening, OnlyCtrlClickOpensALinkAPlainClickPlacesTheCaret)
{
    auto text = textOf(QStringLiteral("see example here"));
    QTextCursor cursor(text.get());
    // Positions 4 to 11 cover the word "example", since "see " takes up 0 to 3.
    cursor.setPosition(4);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.com"));
    cursor.mergeCharFormat(link);

    EditorHost host(text);
    host.make();
    QList<QUrl> opened;
    host.item()->setLinkHandler([&](const QUrl& url) { opened.append(url); });

    // Aims at the middle of the character after the position, halfway between two neighbouring
    // carets, so both must be on the same line.
    auto pointAt = [&](int position) {
        const QRectF a = host.layout()->caretRect(position);
        const QRectF b = host.layout()->caretRect(position + 1);
        return host.view->mapFromScene(QPointF((a.left() + b.left()) / 2, a.center().y()));
    };
    QTest::mouseClick(host.view->viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(6));
    host.turns(2);
    EXPECT_TRUE(opened.isEmpty());
    // A click in the middle of a letter may put the caret on either side of it, hence the
    // tolerance of one.
    EXPECT_NEAR(host.item()->textCursor().position(), 6, 1);

    QTest::mouseClick(host.view->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(6));
    host.turns(2);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com"))});

    // Ctrl+click on plain text is an ordinary click.
    opened.clear();
    // Position 13 is the first "e" of "here", past the link's end at 11.
    QTest::mouseClick(host.view->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(13));
    host.turns(2);
    EXPECT_TRUE(opened.isEmpty());
}
