#pragma once

// A QTextDocument of plain paragraphs, one block each, for the RTF tests.

#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace tarno::test {

inline std::unique_ptr<QTextDocument> paragraphsDocument(const QStringList& paragraphs)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(paragraphs[i]);
    }
    return document;
}

} // namespace tarno::test
