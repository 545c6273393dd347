#pragma once

// Pictures in the target text: inserting one from a file, and the wrap mode,
// alignment and size of the picture in the caret's paragraph. A picture's
// size lives in its object format, which layout and saving both read.

#include "Commands/CommandTarget.h"

#include <QString>

#include <optional>

namespace tarno::RichTextCommands {

// How a picture sits among the text: only its paragraph's spacing and
// alignment show it.
enum class ImageWrapMode
{
    inlineWithText, // "inline"
    breakFromText,  // "break"
    tight,          // "tight"
    behindText,     // "behind"
};
QString rawValue(ImageWrapMode mode);
std::optional<ImageWrapMode> imageWrapModeFromRaw(const QString& raw);

// Reads the picture (with the image reader's allocation limit in force),
// fits it to the text width (never enlarging) and inserts it as a centred
// paragraph of its own between two paragraph breaks, wrap mode "break";
// the caret goes after the second break. A file that cannot be read inserts
// nothing. The picture keeps the file's bytes for saving.
void insertImage(const QString& path, const CommandTarget& target = activeTextView());
// Opens a file dialog (not modal); the chosen picture is inserted into the
// text that is the target at that moment.
void insertImageFromPicker();

// The wrap mode stored on the caret's paragraph when it holds a picture,
// rule or formula: "inline" when none is stored; nothing otherwise.
std::optional<ImageWrapMode> imageWrapModeAtCursor(const CommandTarget& target = activeTextView());
void setImageWrapMode(ImageWrapMode mode, const CommandTarget& target = activeTextView());
// Left, centre or right for the caret's picture paragraph.
void setImageAlignment(Qt::Alignment alignment, const CommandTarget& target = activeTextView());
// Resizes the first picture of the caret's paragraph by `scaleFactor`; 0
// means the picture's pixel size. The result fits the text width and each
// side is at least 32 points.
void resizeImageAtCursor(qreal scaleFactor, const CommandTarget& target = activeTextView());

// The size a picture of `size` takes when resized by `scaleFactor` (0: its
// pixel size `pixels`) in a text `maxWidth` wide.
QSizeF resizedImageSize(QSizeF size, qreal scaleFactor, QSize pixels, qreal maxWidth);

} // namespace tarno::RichTextCommands
