#pragma once

// RTF (and through it .doc) for the editor's text: the platform RTF layer
// with pictures as the editor's own picture objects, whose bytes a save
// takes from the picture's image run, so a picture never drawn keeps them.

#include <QByteArray>

#include <memory>

class QTextDocument;

namespace tarno {

// Throws RtfError when the bytes are not RTF.
std::unique_ptr<QTextDocument> readRtfText(const QByteArray& rtf);
QByteArray writeRtfText(const QTextDocument& text);

} // namespace tarno
