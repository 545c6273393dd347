#pragma once

// Attachments in the editor's text: an object replacement character (U+FFFC)
// whose char format names one of the object types below. A handler registered
// on the document's layout sizes and draws each type.
//
// Pictures carry the engine's image run itself (property imageRunProperty):
// inline bytes, or the document's image store and a part path. Their display
// size has one source, the format's QTextFormat::ImageWidth and ImageHeight
// (points). Saving takes the run, never a re-encoded image, so a picture that
// was never drawn keeps its original bytes.

#include "Platform/TextPropertyIds.h"
#include "TarnoEngine/RichDocument.h"

#include <QHash>
#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QSizeF>
#include <QTextFormat>
#include <QTextObjectInterface>

#include <memory>
#include <optional>

class QTextBlock;
class QTextDocument;

Q_DECLARE_METATYPE(tarno::ImageRun)

namespace tarno {

namespace TextObjects {
// A picture of an opened document, decoded when first drawn.
inline constexpr int lazyImage = QTextFormat::UserObject + 1;
// A picture the user inserted from a file; as large as its image.
inline constexpr int image = QTextFormat::UserObject + 2;
// A full-width one-point rule, 12 points high.
inline constexpr int horizontalRule = QTextFormat::UserObject + 3;
// A typeset formula; its source is under TextKeys::mathLatex.
inline constexpr int formula = QTextFormat::UserObject + 4;
// A check box form field (CheckBoxAttachment.h).
inline constexpr int checkBox = QTextFormat::UserObject + 5;
} // namespace TextObjects

// The engine image run of a picture object (a QVariant holding tarno::ImageRun).
inline constexpr int imageRunProperty = TextPropertyId::imageRun;
// True on a picture whose anchor places it apart from the text, which takes
// no notice of it: it takes no room in its line, and the layout that knows
// the page draws it where the anchor says (see FreePictures.h).
inline constexpr int pictureTakesNoRoomProperty = TextPropertyId::pictureTakesNoRoom;
// True on a picture whose anchor places it apart from the text, which flows
// around it: the page layout places it and keeps its lines clear of it.
inline constexpr int pictureWrapsTextProperty = TextPropertyId::pictureWrapsText;

// The char format of a picture from an opened document, shown at displaySize.
QTextCharFormat lazyImageFormat(const ImageRun& run, QSizeF displaySize);
// The char format of an inserted picture; run holds the file's bytes.
QTextCharFormat insertedImageFormat(const ImageRun& run, QSizeF size);
QTextCharFormat horizontalRuleFormat();
// The paragraph a rule, a picture or a display formula stands in alone:
// centred, with room above and below so it does not touch the text.
QTextBlockFormat objectParagraphFormat();

bool isHorizontalRule(const QTextFormat& format);
// True for lazy and inserted pictures (not formulas).
bool isPicture(const QTextFormat& format);
// True for the format of an object that has no face of its own (a picture,
// a formula, a rule), which text typed beside it must not take; also once
// typing has cleared its object type.
bool isFacelessObject(const QTextFormat& format);
// What text typed beside such an object in `block` is set in: the
// paragraph mark's format, else the text's default face and size.
QTextCharFormat textFormatBesideObject(const QTextDocument& text, const QTextBlock& block);
std::optional<ImageRun> imageRunOf(const QTextFormat& format);
// The bytes a picture is drawn from: its own when they decode here, else
// its fallback's when it has one (the PNG beside a PDF), else its own.
std::shared_ptr<const Bytes> shownImageData(const ImageRun& run);
// The display size of an object, from its format; empty when unset.
QSizeF objectSize(const QTextFormat& format);
// A picture its anchor places apart from the text (pictureTakesNoRoomProperty).
bool takesNoRoom(const QTextFormat& format);
// A picture the text wraps around (pictureWrapsTextProperty).
bool wrapsText(const QTextFormat& format);

// Registers the handlers for every object type above on the document's
// current layout, if it has one, and on every layout it gets later
// (QTextDocument::setDocumentLayout() or the first documentLayout() call),
// without making one. The handlers belong to the document.
void registerAttachmentHandlers(QTextDocument* document);
// The same on a layout not installed yet: installing it afterwards lays the
// text out once, with every object at its size from the first pass.
void registerAttachmentHandlers(QTextDocument* document, QAbstractTextDocumentLayout* layout);

// Handler of lazy pictures. Each picture is decoded at most once: the first
// drawing (or the print path) calls ensureLoaded(); bytes that are missing or
// do not decode leave the picture failed for good, drawn as an "Image"
// placeholder of its display size.
class LazyImageAttachmentCell : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit LazyImageAttachmentCell(QObject* parent = nullptr);

    QSizeF intrinsicSize(QTextDocument* document, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int posInDocument,
                    const QTextFormat& format) override;

    // Draws the picture into `rect`, wherever the text put it; a picture
    // that takes no room is drawn only this way.
    void drawPicture(QPainter* painter, const QRectF& rect, const QTextFormat& format);

    // The decoded picture, loading it on first use; null when it failed.
    const QImage* ensureLoaded(const QTextFormat& format);
    bool isLoaded(const QTextFormat& format) const;
    bool hasFailed(const QTextFormat& format) const;

    static void drawPlaceholder(QPainter* painter, const QRectF& rect);

private:
    struct Entry
    {
        QImage image;
        bool failed = false;
        // Keeps the bytes or store alive, so its address (the key) is never
        // reused by another picture while the entry exists.
        std::shared_ptr<const void> source;
    };
    static QString cacheKey(const ImageRun& run);
    QHash<QString, Entry> m_cache;
};

// Handler of inserted pictures: the same drawing as a lazy picture, sized by
// its format.
class ImageAttachmentCell : public LazyImageAttachmentCell
{
    Q_OBJECT

public:
    using LazyImageAttachmentCell::LazyImageAttachmentCell;
};

// Handler of horizontal rules: a one-point line across the text width, 4
// points in from each end, in the palette's separator colour.
class HorizontalRuleAttachment : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit HorizontalRuleAttachment(QObject* parent = nullptr);

    static constexpr double height = 12;
    static constexpr double fallbackWidth = 468;

    QSizeF intrinsicSize(QTextDocument* document, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int posInDocument,
                    const QTextFormat& format) override;
};

} // namespace tarno
