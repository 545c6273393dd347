#pragma once

// Helpers shared by the Markdown and syntax tests: a readable dump of a
// QTextDocument for equality checks, and quick access to blocks and runs.

#include "Document/Text/TextAttributes.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <string>
#include <vector>

namespace tarno::test {

inline std::string utf8(const QString& s)
{
    return s.toStdString();
}

// Every block (cell blocks included) with its block format, block char format
// and runs with their formats, property by property. Two documents whose
// dumps are equal look and save the same.
inline std::string dumpFormat(const QTextFormat& format)
{
    std::string out = "{";
    const auto properties = format.properties();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        QVariant value = it.value();
        QString text;
        if (value.canConvert<QBrush>() && value.typeId() == QMetaType::QBrush)
            text = value.value<QBrush>().color().name(QColor::HexArgb);
        else if (value.typeId() == QMetaType::QStringList)
            text = value.toStringList().join(u',');
        else if (value.canConvert<QString>())
            text = value.toString();
        else
            text = QString::fromLatin1(value.typeName());
        out += std::to_string(it.key()) + "=" + utf8(text) + ";";
    }
    return out + "}";
}

inline std::string dumpDocument(const QTextDocument& document)
{
    std::string out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        out += "block";
        if (QTextTable* table = QTextCursor(block).currentTable()) {
            const QTextTableCell cell = table->cellAt(block.position());
            out += " cell(" + std::to_string(cell.row()) + "," + std::to_string(cell.column()) + ")";
        }
        out += " " + dumpFormat(block.blockFormat()) + " " + dumpFormat(block.charFormat()) + "\n";
        for (auto it = block.begin(); !it.atEnd(); ++it)
            out += "  [" + utf8(it.fragment().text()) + "] " + dumpFormat(it.fragment().charFormat()) + "\n";
    }
    return out;
}

// The first line where two dumps differ, with the line of each, or empty;
// what differs between any two reads of one file is left out (each note's
// fresh id, and the numbers Qt gives a document's tables).
inline std::string firstDumpDifference(const std::string& got, const std::string& wanted)
{
    const auto comparable = [](const std::string& dump) {
        static const QRegularExpression noteId(
            QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
        static const QRegularExpression objectIndex(QStringLiteral("\\{0=\\d+;"));
        QString text = QString::fromStdString(dump);
        text.replace(noteId, QStringLiteral("id"));
        text.replace(objectIndex, QStringLiteral("{0=table;"));
        return text.split(u'\n');
    };
    const QStringList a = comparable(got);
    const QStringList b = comparable(wanted);
    for (qsizetype k = 0; k < std::max(a.size(), b.size()); ++k)
        if (a.value(k) != b.value(k))
            return QStringLiteral("line %1:\n got    %2\n wanted %3")
                .arg(k)
                .arg(a.value(k), b.value(k))
                .toStdString();
    return {};
}

inline std::vector<QTextBlock> blocksOf(const QTextDocument& document)
{
    std::vector<QTextBlock> blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks.push_back(block);
    if (blocks.size() > 1 && blocks.back().text().isEmpty())
        blocks.pop_back();
    return blocks;
}

// The paragraph texts, as a reader of the canonical text sees them.
inline std::vector<std::string> paragraphTexts(const QTextDocument& document)
{
    std::vector<std::string> texts;
    for (const QTextBlock& block : blocksOf(document))
        texts.push_back(utf8(block.text()));
    return texts;
}

struct Fragment
{
    std::string text;
    QTextCharFormat format;
};

inline std::vector<Fragment> fragmentsOf(const QTextBlock& block)
{
    std::vector<Fragment> out;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        out.push_back({utf8(it.fragment().text()), it.fragment().charFormat()});
    return out;
}

// The first fragment whose text equals `text`; the test fails loudly through
// an empty format when there is none.
inline QTextCharFormat formatOf(const QTextBlock& block, const std::string& text)
{
    for (const Fragment& fragment : fragmentsOf(block))
        if (fragment.text == text)
            return fragment.format;
    return QTextCharFormat();
}

inline std::string styleName(const QTextCharFormat& format)
{
    return utf8(stringValue(format, TextKeys::paragraphStyleName).value_or(QString()));
}

} // namespace tarno::test
