#pragma once

// The text formats of the editor's clipboard form (EditorFragment): each
// property as its id, a kind and a value of that kind, and a picture's run
// with its bytes. Any program can put bytes under the form's type, so the
// reader takes nothing on trust: it reads only the kinds the writer writes,
// allocates no more than the bytes hold, and checks each value before a
// format carries it.

#include <QTextFormat>

#include <optional>

class QDataStream;

namespace tarno::fragment {

// Writes the format's properties of the kinds the form knows (numbers,
// strings and the few Qt values text formats hold: colours, brushes, pens,
// lengths, tab stops and lists of those); others are left out, as is Qt's
// bookkeeping of its objects. A picture's run goes with its bytes.
void writeFormat(QDataStream& out, const QTextFormat& format);

// The format written at the stream's position when it is one of `type`;
// nothing when it is of another type or the bytes are no format. A value
// out of its range is left out (a number that is not finite, a style Qt
// does not have), font sizes are held to the bounds every reader keeps and
// picture sizes to the largest a page can show.
std::optional<QTextFormat> readFormat(QDataStream& in, QTextFormat::FormatType type);

} // namespace tarno::fragment
