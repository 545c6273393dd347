#include "EditorHostSupport.h"

#include "Document/Attachments.h"
#include "Editor/PasteHandling.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextTable>

using namespace tarno;
using namespace tarno::test;

namespace {

void setClipboardHtml(const QString& html, const QString& text = {})
{
    auto* data = new QMimeData;
    data->setHtml(html);
    data->setText(text.isEmpty() ? QStringLiteral("plain") : text);
    QApplication::clipboard()->setMimeData(data);
}

void pressPaste(PageTextItem* item)
{
    const QKeyCombination key = QKeySequence(QKeySequence::Paste)[0];
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    item->setFocus();
    QCoreApplication::sendEvent(item->scene(), &press);
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Each object character's format, in text order.
std::vector<QTextCharFormat> objects(const QTextDocument& text)
{
    std::vector<QTextCharFormat> found;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.objectType() != QTextFormat::NoObject || format.isImageFormat())
                found.push_back(format);
        }
    }
    return found;
}

int tableCount(const QTextDocument& text)
{
    int count = 0;
    for (QTextFrame* frame : text.rootFrame()->childFrames())
        count += qobject_cast<QTextTable*>(frame) ? 1 : 0;
    return count;
}

} // namespace

TEST(Paste, TableHtmlBecomesATableThatOneUndoRemoves)
{
    EditorHost host(textOf(QStringLiteral("Before after")));
    host.make();
    host.setCursor(7);
    const qint64 countBefore = host.changeCount;
    setClipboardHtml(QStringLiteral("<p>Intro</p><TABLE><TR><TD>a</TD><TD>b</TD></TR>"
                                    "<TR><TD>c</TD><TD>d</TD></TR></TABLE><p>Outro</p>"));
    pressPaste(host.item());
    QTextDocument* text = host.storage();
    ASSERT_EQ(tableCount(*text), 1);
    const auto* table = qobject_cast<QTextTable*>(text->rootFrame()->childFrames().front());
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("d"));
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Outro")));
    EXPECT_GT(host.changeCount, countBefore);

    text->undo();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Before after"));
    EXPECT_EQ(tableCount(*text), 0);
}

TEST(Paste, PicturesInHtmlAreTheEditorsOwnAndNoFileIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.png"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(20, 10));
    }
    // With the last read long before the last write, any read moves it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime longAgo = QDateTime::currentDateTime().addYears(-5);
    ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileAccessTime));
    file.close();

    const QByteArray inlineBytes = pngBytes(30, 15);
    EditorHost host(textOf(QString()));
    host.make();
    setClipboardHtml(
        QStringLiteral("<p>A<img src=\"%1\">B<img src=\"data:image/png;base64,%2\">C"
                       "<img src=\"https://example.invalid/x.png\"></p>")
            .arg(QUrl::fromLocalFile(path).toString(), QString::fromLatin1(inlineBytes.toBase64())));
    pressPaste(host.item());
    host.turns(2);

    QTextDocument* text = host.storage();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("AB\uFFFCC"));
    const auto found = objects(*text);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(isPicture(found.front()));
    const auto bytes = imageRunOf(found.front())->resolveImageData();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())),
              inlineBytes);
    EXPECT_EQ(QFileInfo(path).lastRead().toSecsSinceEpoch(), longAgo.toSecsSinceEpoch());
}
