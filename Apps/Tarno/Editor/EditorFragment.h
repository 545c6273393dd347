#pragma once

// The editor's own clipboard form of a selection. Qt's HTML and ODF forms
// drop what the editor keeps in its formats: picture bytes, rules, formula
// sources, footnote and comment markers. This form writes every format
// property (pictures as their bytes) and the tables' structure, so a copy
// pasted into another document is the same text.

#include <QByteArray>
#include <QString>

#include <memory>

class QMimeData;
class QTextCursor;
class QTextDocument;

namespace tarno {

class EditorFragment
{
public:
    EditorFragment() = delete;

    static QString mimeType() { return QStringLiteral("application/x-tarno-fragment"); }

    // The cursor's selection in the editor's form.
    static QByteArray write(const QTextCursor& selection);
    // The text written by write(), in a document that loads no resource, or
    // null when the bytes are not such a fragment (another version, cut
    // short, a format of the wrong type) or ask for more than a paste takes
    // (tables past a bound on their cells or their nesting). Values out of
    // their range are left out, font sizes held to the bounds every reader
    // keeps (see FragmentFormats.h).
    static std::unique_ptr<QTextDocument> read(const QByteArray& bytes);

    // What a copy puts on the clipboard: the editor's form, HTML and plain
    // text for other programs.
    static std::unique_ptr<QMimeData> mimeData(const QTextCursor& selection);
};

} // namespace tarno
