// Writes the seeds of fuzz_fragment_paste into the folder named first: the
// editor's own clipboard form of each document named after it (files, or
// folders of them), opened as the application opens it and copied whole,
// and of a text that holds what the documents may not (a picture, a rule,
// merged cells, a table in a table, note and comment markers). The form
// names formats by this build's property ids, so the build that fuzzes
// writes its seeds rather than keeping old ones. Each seed must read back
// as a fragment; one that does not fails the run.

#include "../Apps/Tarno/PictureBytes.h"
#include "FuzzQtApplication.h"

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/EditorFragment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <exception>
#include <iostream>
#include <memory>

namespace {

using namespace tarno;

std::unique_ptr<QTextDocument> objectsText()
{
    auto text = std::make_unique<QTextDocument>();
    QTextCursor cursor(text.get());
    cursor.insertText(QStringLiteral("A picture "));
    const QByteArray png = test::pngData(8, 4);
    const ImageRun run = ImageRun::withData(Bytes(png.cbegin(), png.cend()), 16, 8, "alt");
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), insertedImageFormat(run, QSizeF(16, 8)));
    QTextCharFormat marker;
    marker.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    setValue(marker, TextKeys::footnoteId, 1);
    setValue(marker, TextKeys::footnoteText, QStringLiteral("A note."));
    cursor.insertText(QStringLiteral("1"), marker);
    QTextCharFormat commented;
    setValue(commented, TextKeys::comment, QStringLiteral("A comment."));
    setValue(commented, TextKeys::commentId, QStringLiteral("C1"));
    cursor.insertText(QStringLiteral(" commented"), commented);
    cursor.insertBlock();
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), horizontalRuleFormat());
    cursor.insertBlock();
    QTextTableFormat tableFormat;
    tableFormat.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 40),
                                           QTextLength(QTextLength::PercentageLength, 30),
                                           QTextLength(QTextLength::PercentageLength, 30)});
    tableFormat.setHeaderRowCount(1);
    QTextTable* table = cursor.insertTable(3, 3, tableFormat);
    table->mergeCells(0, 0, 1, 2);
    table->mergeCells(1, 2, 2, 1);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("merged"));
    QTextCursor inCell = table->cellAt(1, 1).firstCursorPosition();
    inCell.insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("inner"));
    return text;
}

bool writeSeed(const QTextDocument& text, const QString& path)
{
    QTextCursor all(const_cast<QTextDocument*>(&text));
    all.select(QTextCursor::Document);
    const QByteArray bytes = EditorFragment::write(all);
    if (!EditorFragment::read(bytes)) {
        std::cerr << "does not read back as a fragment: " << path.toStdString() << '\n';
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::cerr << "cannot write " << path.toStdString() << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    tarno::fuzz::ensureQtApplication();
    if (argc < 2) {
        std::cerr << "usage: fragment_seeds FOLDER [DOCUMENT or FOLDER]...\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    QStringList documents;
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (!QFileInfo(path).isDir()) {
            documents.append(path);
            continue;
        }
        QDirIterator files(path, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            documents.append(files.next());
    }
    int written = 0;
    for (const QString& path : documents) {
        try {
            const tarno::TarnoDocument document(tarno::ReadConfiguration::fromFile(path));
            if (!document.attributedText)
                continue;
            if (!writeSeed(*document.attributedText,
                           folder.filePath(QFileInfo(path).fileName() + QStringLiteral(".fragment"))))
                return 1;
            ++written;
        } catch (const std::exception& error) {
            std::cerr << path.toStdString() << ": " << error.what() << '\n';
            return 1;
        }
    }
    if (!writeSeed(*objectsText(), folder.filePath(QStringLiteral("objects.fragment"))))
        return 1;
    std::cout << "wrote " << written + 1 << " seeds\n";
    return 0;
}
