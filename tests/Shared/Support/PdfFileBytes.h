#pragma once

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace tarno::test {

// A PDF file's bytes without the moment it was written, so that two exports
// of the same pages compare equal.
inline QByteArray pdfBytesWithoutDate(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QString text = QString::fromLatin1(file.readAll());
    static const QRegularExpression moment(QStringLiteral("/CreationDate \\([^)]*\\)"));
    text.remove(moment);
    return text.toLatin1();
}

} // namespace tarno::test
