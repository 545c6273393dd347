/*
 * Inserts pictures and changes the wrapping, alignment and size of the object in the caret's
 * paragraph. insertImage decodes the file to check and measure it, keeps the file's own bytes in
 * the picture's format and gives the picture a paragraph to itself. The other commands walk the
 * fragments of the paragraph at the start of the selection to find their object, and those that
 * edit write through the CommandScope's cursor. A wrap mode is stored as a raw string, while its
 * margins and alignment come from the modeLooks table.
 */
#include "Commands/ImageCommands.h"

#include "Commands/CommandScope.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PagedLayout.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>

namespace tarno::RichTextCommands {

namespace {

// Stands in where the text is not laid out by PagedLayout and so has no content width to ask for.
constexpr qreal defaultTextWidth = 468;
constexpr qreal minimumSide = 32;

struct ModeLook
{
    ImageWrapMode mode;
    const char* raw;
    qreal spacing;
    Qt::Alignment alignment;
};
// For each mode the string kept in the text, the margin above and below, and the alignment. The
// strings are compared when a text is read, so a changed one is no longer recognised in texts that
// carry the old one. The first row is also the fallback of lookOf.
constexpr ModeLook modeLooks[] = {
    {ImageWrapMode::inlineWithText, "inline", 0, Qt::AlignLeft},
    {ImageWrapMode::breakFromText, "break", 12, Qt::AlignHCenter},
    {ImageWrapMode::tight, "tight", 4, Qt::AlignLeft},
    {ImageWrapMode::behindText, "behind", 0, Qt::AlignHCenter},
};

const ModeLook& lookOf(ImageWrapMode mode)
{
    for (const ModeLook& look : modeLooks) {
        if (look.mode == mode) {
            return look;
        }
    }
    return modeLooks[0];
}

qreal textWidth(const QTextDocument* text)
{
    if (const auto* layout = qobject_cast<const PagedLayout*>(text->documentLayout())) {
        return layout->geometry().contentWidth();
    }
    return defaultTextWidth;
}

bool isObject(const QTextCharFormat& format)
{
    return format.objectType() != QTextFormat::NoObject || format.isImageFormat();
}

// The caret's paragraph when it holds an object (picture, rule, formula).
std::optional<QTextBlock> imageParagraph(const CommandScope& scope)
{
    QTextDocument* text = scope.document();
    const int location = scope.selection().selectionStart();
    // characterCount() - 1 is the last caret position of the text; at that place no object is
    // looked for, even if the last paragraph holds one.
    if (location >= text->characterCount() - 1) {
        return std::nullopt;
    }
    const QTextBlock block = text->findBlock(location);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (isObject(it.fragment().charFormat())) {
            return block;
        }
    }
    return std::nullopt;
}

// The first picture of a paragraph with a size: its position and format.
std::optional<std::pair<int, QTextCharFormat>> firstPicture(const QTextBlock& block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        // A formula can be resized like a picture. An object with an empty size is passed over and
        // the search goes on to the next fragment.
        const bool picture = isPicture(format) || format.objectType() == TextObjects::formula;
        if (picture && !objectSize(format).isEmpty()) {
            return std::make_pair(it.fragment().position(), format);
        }
    }
    return std::nullopt;
}

QSize pixelSizeOf(const QTextCharFormat& format)
{
    const std::optional<ImageRun> run = imageRunOf(format);
    const std::shared_ptr<const Bytes> bytes = run ? shownImageData(*run) : nullptr;
    if (!bytes) {
        return {};
    }
    // The buffer reads from this array without copying it, so the array has to outlive the reader.
    QByteArray data(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    // Asks for the size without decoding the whole picture here; if it cannot be told, the result
    // is an invalid size, which counts as empty.
    return reader.size();
}

void setParagraphLook(QTextCursor& edit, const QTextBlock& block, std::optional<qreal> spacing,
                      Qt::Alignment alignment)
{
    edit.setPosition(block.position());
    // setBlockFormat replaces the whole format, so the change starts from the current one. A
    // QTextBlock is a handle into the document, so what was written to the paragraph just before
    // is read here too.
    QTextBlockFormat format = block.blockFormat();
    if (spacing) {
        format.setTopMargin(*spacing);
        format.setBottomMargin(*spacing);
    }
    format.setAlignment(alignment);
    edit.setBlockFormat(format);
}

} // namespace

QString rawValue(ImageWrapMode mode)
{
    return QString::fromLatin1(lookOf(mode).raw);
}

std::optional<ImageWrapMode> imageWrapModeFromRaw(const QString& raw)
{
    for (const ModeLook& look : modeLooks) {
        if (raw == QLatin1String(look.raw)) {
            return look.mode;
        }
    }
    // Unlike lookOf, an unknown string gets no fallback mode.
    return std::nullopt;
}

QSizeF resizedImageSize(QSizeF size, qreal scaleFactor, QSize pixels, qreal maxWidth)
{
    // A factor of 0 asks for the pixel size, any other scales the present size. 300 by 200 at
    // factor 2 gives 600 by 400; with a maxWidth of 468 that is scaled by 0.78 to 468 by 312.
    QSizeF result = scaleFactor == 0 ? QSizeF(pixels) : size * scaleFactor;
    // A negative factor or an unknown pixel size ends here, and the old size stays.
    if (result.isEmpty()) {
        return size;
    }
    if (result.width() > maxWidth) {
        result *= maxWidth / result.width();
    }
    // The minimum holds for each side separately, so proportions can change: 400 by 10 at factor 1
    // becomes 400 by 32.
    return QSizeF(std::max(result.width(), minimumSide), std::max(result.height(), minimumSide));
}

void insertImage(const QString& path, const CommandTarget& target)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    // The reader's allocation limit refuses a picture that would not fit in
    // memory decoded; such a file inserts nothing.
    QImageReader reader(&buffer);
    // The decoded image serves as the check and for the size only; what goes into the document is
    // the bytes as read.
    const QImage image = reader.read();
    if (image.isNull()) {
        return;
    }
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    QSizeF size = image.size();
    const qreal dpr = image.devicePixelRatio();
    size /= dpr > 0 ? dpr : 1;
    const qreal maxWidth = textWidth(scope.document());
    // Only a picture that is too wide is scaled: 936 by 400 in a column of 468 becomes 468 by 200,
    // a narrower one keeps its size.
    if (size.width() > maxWidth) {
        size *= maxWidth / size.width();
    }
    const ImageRun run =
        ImageRun::withData(Bytes(bytes.begin(), bytes.end()), size.width(), size.height(), std::nullopt);
    QTextCharFormat picture = insertedImageFormat(run, size);
    setValue(picture, TextKeys::imageWrapMode, QStringLiteral("break"));

    // Text typed beside the picture or after it is set in the text's face.
    QTextCharFormat typing = scope.typingFormat();
    // Settled before the edit below, while the selection and its paragraph are still as the user
    // left them.
    if (isFacelessObject(typing))
        typing = textFormatBesideObject(*scope.document(), scope.selection().block());
    const QTextCursor& selection = scope.selection();
    QTextCursor& edit = scope.edit();
    edit.setPosition(selection.selectionStart());
    edit.setPosition(selection.selectionEnd(), QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    // Kept before the first insertBlock, so that the text behind the picture gets its paragraph
    // format back. With the caret between ab and cd the result is three paragraphs: ab, the
    // picture, cd.
    const QTextBlockFormat paragraph = edit.blockFormat();
    edit.insertBlock(objectParagraphFormat(), typing);
    edit.insertText(QString(QChar::ObjectReplacementCharacter), picture);
    edit.insertBlock(paragraph, typing);
    // The edit cursor now stands at the start of the paragraph after the picture, and the caret
    // goes there.
    QTextCursor caret = target.textCursor();
    caret.setPosition(edit.position());
    target.setTextCursor(caret);
    scope.setTypingFormat(typing);
}

void insertImageFromPicker()
{
    auto* dialog = new QFileDialog(nullptr, QStringLiteral("Choose an image to insert"));
    // The dialog has no parent to delete it, so it deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.tif *.tiff *.bmp *.webp)"));
    // Queued, so the insertion runs from the event loop after the dialog's signal has returned.
    // qApp is the context because the dialog may be deleted by then.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [](const QString& path) {
        // The target is the one of the moment the file is chosen.
        QMetaObject::invokeMethod(
            qApp, [path] { insertImage(path); }, Qt::QueuedConnection);
    });
    // A window of its own: the document stays usable while it is open.
    dialog->show();
}

std::optional<ImageWrapMode> imageWrapModeAtCursor(const CommandTarget& target)
{
    // Only reads, so it asks the target directly and opens no CommandScope.
    QTextDocument* text = target.document();
    if (!text) {
        return std::nullopt;
    }
    const int location = target.textCursor().selectionStart();
    if (location >= text->characterCount() - 1) {
        return std::nullopt;
    }
    const QTextBlock block = text->findBlock(location);
    bool holdsObject = false;
    for (auto it = block.begin(); !it.atEnd() && !holdsObject; ++it) {
        holdsObject = isObject(it.fragment().charFormat());
    }
    if (!holdsObject) {
        return std::nullopt;
    }
    // An object without a stored mode counts as inline; a stored string that is not in the table
    // gives nothing.
    const std::optional<QString> stored = paragraphString(block, TextKeys::imageWrapMode);
    return stored ? imageWrapModeFromRaw(*stored) : ImageWrapMode::inlineWithText;
}

void setImageWrapMode(ImageWrapMode mode, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const std::optional<QTextBlock> block = imageParagraph(scope);
    if (!block) {
        scope.cancel();
        return;
    }
    const ModeLook& look = lookOf(mode);
    QTextCursor& edit = scope.edit();
    edit.setPosition(block->position());
    // Comes before setParagraphLook, which reads the block's format afresh and so keeps what is
    // set here.
    setParagraphValue(edit, TextKeys::imageWrapMode, rawValue(mode));
    setParagraphLook(edit, *block, look.spacing, look.alignment);
}

void setImageAlignment(Qt::Alignment alignment, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const std::optional<QTextBlock> block = imageParagraph(scope);
    if (!block) {
        scope.cancel();
        return;
    }
    // Without a spacing the margins stay as the wrap mode set them.
    setParagraphLook(scope.edit(), *block, std::nullopt, alignment);
}

void resizeImageAtCursor(qreal scaleFactor, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    QTextDocument* text = scope.document();
    const int location = scope.selection().selectionStart();
    if (location >= text->characterCount() - 1) {
        scope.cancel();
        return;
    }
    const std::optional<std::pair<int, QTextCharFormat>> picture = firstPicture(text->findBlock(location));
    if (!picture) {
        return;
    }
    QTextCharFormat format = picture->second;
    // The stored image data is opened only for factor 0, the one case that needs the pixels.
    const QSize pixels = scaleFactor == 0 ? pixelSizeOf(format) : QSize();
    if (scaleFactor == 0 && pixels.isEmpty()) {
        return;
    }
    const QSizeF size = resizedImageSize(objectSize(format), scaleFactor, pixels, textWidth(text));
    // Only the two sides change in this copy of the format. setCharFormat replaces the whole
    // format, so the picture's data and other properties have to be in it.
    format.setProperty(QTextFormat::ImageWidth, size.width());
    format.setProperty(QTextFormat::ImageHeight, size.height());
    QTextCursor& edit = scope.edit();
    edit.setPosition(picture->first);
    // A fragment can hold several characters of one format; the selection takes its first one
    // alone, the object that was measured.
    edit.setPosition(picture->first + 1, QTextCursor::KeepAnchor);
    edit.setCharFormat(format);
}

} // namespace tarno::RichTextCommands
