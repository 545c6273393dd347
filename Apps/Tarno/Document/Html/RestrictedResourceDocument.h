#pragma once

// A QTextDocument that loads no resource but inline "data:" URLs. Text read
// from HTML (opened files, the clipboard) may name local files or network
// addresses in images and style sheets; Qt's HTML reader would otherwise load
// them when the text is read or drawn, and a later save could embed a file
// the user never chose.

#include <QByteArray>
#include <QTextDocument>

#include <optional>

class QUrl;

namespace tarno {

class RestrictedResourceDocument : public QTextDocument
{
    Q_OBJECT

public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

// The payload of a "data:" URL ("data:[type][;base64],payload"), or nothing
// for any other URL or a malformed one.
std::optional<QByteArray> dataUrlBytes(const QString& url);

} // namespace tarno
