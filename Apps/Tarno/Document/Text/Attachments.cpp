/*
 * Builds the formats that stand for pictures and rules in the text, and supplies the handlers that
 * size and draw them. A format carries what its handler needs: a picture's image run and display
 * size travel as properties, while a rule's width is worked out from the page at layout. Handlers
 * are children of the document and are registered on each layout it gets, so decoded pictures
 * outlast a change of layout. At layout time intrinsicSize() reserves the room, and at paint time
 * drawObject() fills it, decoding a picture on first use and keeping the result, failures
 * included.
 */
#include "Document/Text/Attachments.h"
#include "Document/Text/BlockCharFormat.h"
#include "Document/Text/CheckBoxAttachment.h"
#include "Document/Text/FormulaAttachment.h"
#include "Document/Text/TextColors.h"

#include "TarnoEngine/DocumentImageStore.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>

namespace tarno {

namespace {

// The shared builder of both picture kinds, which differ only in object type. An anchored picture
// gets exactly one of the two placement properties; a run without an anchor gets neither and
// stands in its line like a character.
QTextCharFormat pictureFormat(int objectType, const ImageRun& run, QSizeF size)
{
    QTextCharFormat format;
    format.setObjectType(objectType);
    format.setProperty(imageRunProperty, QVariant::fromValue(run));
    format.setProperty(QTextFormat::ImageWidth, size.width());
    format.setProperty(QTextFormat::ImageHeight, size.height());
    if (run.anchor && run.anchor->takesNoRoom())
        format.setProperty(pictureTakesNoRoomProperty, true);
    else if (run.anchor)
        format.setProperty(pictureWrapsTextProperty, true);
    return format;
}

const char* const lazyHandlerName = "tarnoLazyImageHandler";
const char* const imageHandlerName = "tarnoImageHandler";
const char* const ruleHandlerName = "tarnoRuleHandler";
const char* const checkBoxHandlerName = "tarnoCheckBoxHandler";

template <typename Handler> Handler* handlerOf(QTextDocument* document, const char* name)
{
    // The name is needed beside the type: ImageAttachmentCell derives from
    // LazyImageAttachmentCell, so a search by type alone could return the inserted pictures'
    // handler for the lazy ones. Finding the existing handler also keeps its cache when another
    // layout is registered.
    if (auto* existing = document->findChild<Handler*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return existing;
    auto* handler = new Handler(document); // owned by the document
    handler->setObjectName(QLatin1String(name));
    return handler;
}

} // namespace

QTextCharFormat lazyImageFormat(const ImageRun& run, QSizeF displaySize)
{
    return pictureFormat(TextObjects::lazyImage, run, displaySize);
}

QTextCharFormat insertedImageFormat(const ImageRun& run, QSizeF size)
{
    return pictureFormat(TextObjects::image, run, size);
}

// No size is stored here, since the rule's handler computes it from the page and the paragraph
// around it.
QTextCharFormat horizontalRuleFormat()
{
    QTextCharFormat format;
    format.setObjectType(TextObjects::horizontalRule);
    return format;
}

QTextBlockFormat objectParagraphFormat()
{
    QTextBlockFormat paragraph;
    paragraph.setAlignment(Qt::AlignHCenter);
    paragraph.setTopMargin(8);
    paragraph.setBottomMargin(8);
    return paragraph;
}

bool isHorizontalRule(const QTextFormat& format)
{
    return format.objectType() == TextObjects::horizontalRule;
}

bool isPicture(const QTextFormat& format)
{
    return format.objectType() == TextObjects::lazyImage || format.objectType() == TextObjects::image;
}

bool isFacelessObject(const QTextFormat& format)
{
    // A check box is drawn in its run's own format.
    if (isCheckBox(format))
        return false;
    // Typed text loses the object type but keeps the picture's other
    // properties.
    return format.objectType() != QTextFormat::NoObject || format.isImageFormat() ||
           format.hasProperty(imageRunProperty);
}

QTextCharFormat textFormatBesideObject(const QTextDocument& text, const QTextBlock& block)
{
    if (block.isValid()) {
        // A cell's first paragraph mark also holds the cell's own properties.
        const QTextCharFormat mark = withoutCellProperties(block.charFormat());
        // A paragraph mark can itself carry an object's format; it is passed over then, and the
        // document's default font is used instead.
        if (!isFacelessObject(mark))
            return mark;
    }
    QTextCharFormat format;
    format.setFontFamilies({text.defaultFont().family()});
    // A font sized in pixels reports a point size of -1, which must not be written into the
    // format.
    if (text.defaultFont().pointSizeF() > 0)
        format.setFontPointSize(text.defaultFont().pointSizeF());
    return format;
}

std::optional<ImageRun> imageRunOf(const QTextFormat& format)
{
    const QVariant value = format.property(imageRunProperty);
    // The exact type is compared as well, so a value that is merely convertible to an ImageRun is
    // not taken for one. A format without the property yields an invalid variant and ends here
    // too.
    if (!value.canConvert<ImageRun>() || value.metaType() != QMetaType::fromType<ImageRun>())
        return std::nullopt;
    return value.value<ImageRun>();
}

// Without a fallback the run's own bytes are returned untested, and may be null. With one, they
// are probed first, and an absent or empty fallback still gives back the run's own bytes.
std::shared_ptr<const Bytes> shownImageData(const ImageRun& run)
{
    std::shared_ptr<const Bytes> own = run.resolveImageData();
    if (!run.fallback)
        return own;
    if (own && !own->empty()) {
        // The array borrows the bytes without copying them, so it must not outlive `own`; it ends
        // with this block.
        QByteArray data =
            QByteArray::fromRawData(reinterpret_cast<const char*>(own->data()), qsizetype(own->size()));
        QBuffer buffer(&data);
        if (QImageReader(&buffer).canRead())
            return own;
    }
    std::shared_ptr<const Bytes> fallback = run.resolveFallbackData();
    return fallback && !fallback->empty() ? fallback : own;
}

QSizeF objectSize(const QTextFormat& format)
{
    return QSizeF(format.doubleProperty(QTextFormat::ImageWidth),
                  format.doubleProperty(QTextFormat::ImageHeight));
}

namespace {

void registerOnLayout(QTextDocument* document, QAbstractTextDocumentLayout* layout)
{
    layout->registerHandler(TextObjects::lazyImage,
                            handlerOf<LazyImageAttachmentCell>(document, lazyHandlerName));
    layout->registerHandler(TextObjects::image, handlerOf<ImageAttachmentCell>(document, imageHandlerName));
    layout->registerHandler(TextObjects::horizontalRule,
                            handlerOf<HorizontalRuleAttachment>(document, ruleHandlerName));
    layout->registerHandler(TextObjects::checkBox,
                            handlerOf<CheckBoxAttachment>(document, checkBoxHandlerName));
    registerFormulaHandler(document, layout);
}

void registerOnCurrentLayout(QTextDocument* document)
{
    // Asking for the layout creates a default one when there is none, so this is called only once
    // a layout is known to exist or has just been announced as changed.
    registerOnLayout(document, document->documentLayout());
}

constexpr char followsLayoutsProperty[] = "tarnoHandlersFollowLayouts";

} // namespace

void registerAttachmentHandlers(QTextDocument* document)
{
    if (!document)
        return;
    // A layout made later (by the first caller of documentLayout() or by a
    // view installing its own) gets the handlers before it lays anything
    // out. Making the default layout here would lay out the whole text, a
    // second for a large table, only for a view to replace it.
    if (!document->property(followsLayoutsProperty).toBool()) {
        // The mark on the document keeps repeated calls from connecting again, which would
        // register the handlers several times for every new layout.
        document->setProperty(followsLayoutsProperty, true);
        QObject::connect(document, &QTextDocument::documentLayoutChanged, document,
                         [document] { registerOnCurrentLayout(document); });
    }
    // A layout is a child of its document, so this search tells whether there is one without
    // creating it.
    if (document->findChild<QAbstractTextDocumentLayout*>(QString(), Qt::FindDirectChildrenOnly))
        registerOnCurrentLayout(document);
}

void registerAttachmentHandlers(QTextDocument* document, QAbstractTextDocumentLayout* layout)
{
    // The handlers still belong to the document, not to this layout, and are found again when the
    // layout is installed.
    if (document && layout)
        registerOnLayout(document, layout);
}

// ---- pictures ----

LazyImageAttachmentCell::LazyImageAttachmentCell(QObject* parent) : QObject(parent) {}

bool takesNoRoom(const QTextFormat& format)
{
    return format.boolProperty(pictureTakesNoRoomProperty);
}

bool wrapsText(const QTextFormat& format)
{
    return format.boolProperty(pictureWrapsTextProperty);
}

QSizeF LazyImageAttachmentCell::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    return takesNoRoom(format) ? QSizeF(0, 0) : objectSize(format);
}

void LazyImageAttachmentCell::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                         const QTextFormat& format)
{
    // Drawn where its anchor places it, by whoever knows the page.
    if (takesNoRoom(format))
        return;
    drawPicture(painter, rect, format);
}

// The image is stretched to fill `rect`, so its proportions are those of the rectangle, not of the
// decoded pixels.
void LazyImageAttachmentCell::drawPicture(QPainter* painter, const QRectF& rect, const QTextFormat& format)
{
    if (const QImage* image = ensureLoaded(format)) {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect, *image);
        painter->restore();
        return;
    }
    drawPlaceholder(painter, rect);
}

// A picture is identified by the address of its bytes, or by its store's address and part path:
// bytes at 0x7f10 give "data:7f10". Runs sharing one buffer share one decoded image, while equal
// bytes in two buffers are decoded twice. Inline bytes take precedence over a store; a run with
// neither gets an empty key.
QString LazyImageAttachmentCell::cacheKey(const ImageRun& run)
{
    if (run.imageData)
        return QStringLiteral("data:%1").arg(quintptr(run.imageData.get()), 0, 16);
    if (run.imageStore && run.imagePath)
        return QStringLiteral("store:%1:%2")
            .arg(quintptr(run.imageStore.get()), 0, 16)
            .arg(QString::fromStdString(*run.imagePath));
    return {};
}

// The pointer leads into the cache, and loading another picture may move its entries, so use it
// before the next call rather than keeping it.
const QImage* LazyImageAttachmentCell::ensureLoaded(const QTextFormat& format)
{
    const std::optional<ImageRun> run = imageRunOf(format);
    if (!run)
        return nullptr;
    const QString key = cacheKey(*run);
    if (key.isEmpty())
        return nullptr;
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        Entry entry;
        if (run->imageData)
            entry.source = run->imageData;
        else
            entry.source = run->imageStore;
        const auto decode = [](const std::shared_ptr<const Bytes>& bytes) {
            if (!bytes || bytes->empty())
                return QImage();
            return QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()), int(bytes->size()));
        };
        entry.image = decode(run->resolveImageData());
        // The fallback is tried whenever the run's own bytes are missing or give no image.
        if (entry.image.isNull())
            entry.image = decode(run->resolveFallbackData());
        // A failure is cached like a success, so a broken picture is not decoded anew at every
        // repaint.
        entry.failed = entry.image.isNull();
        it = m_cache.insert(key, std::move(entry));
    }
    return it->failed ? nullptr : &it->image;
}

// Only looks in the cache and never starts a decode. Before the first drawing a picture with a key
// is neither loaded nor failed.
bool LazyImageAttachmentCell::isLoaded(const QTextFormat& format) const
{
    const std::optional<ImageRun> run = imageRunOf(format);
    if (!run)
        return false;
    const auto it = m_cache.constFind(cacheKey(*run));
    return it != m_cache.cend() && !it->failed;
}

bool LazyImageAttachmentCell::hasFailed(const QTextFormat& format) const
{
    const std::optional<ImageRun> run = imageRunOf(format);
    // A format without an image run has nothing to load and counts as failed from the start.
    if (!run)
        return true;
    const auto it = m_cache.constFind(cacheKey(*run));
    return it != m_cache.cend() && it->failed;
}

void LazyImageAttachmentCell::drawPlaceholder(QPainter* painter, const QRectF& rect)
{
    QColor fill = pageTextColor();
    fill.setAlphaF(0.1f);
    QColor label = pageTextColor();
    label.setAlphaF(0.5f);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(2, 2, -2, -2), 4, 4);
    painter->fillPath(path, fill);
    // The painter sizes a font in points for its device: on a PDF device of
    // many dots per inch, ten points of it would be many times the ten
    // points of the page the frame is measured in. Sized for the device,
    // the label is ten points of the page on screen and in print alike.
    QFont font = painter->font();
    const QPaintDevice* device = painter->device();
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72;
    // At 72 dots per inch this gives 10 points, at 96 it gives 7.5 and at 1200 it gives 0.6; each
    // comes to 10 device units once the painter scales it.
    font.setPointSizeF(10.0 * 72.0 / dpi);
    painter->setFont(font);
    painter->setPen(label);
    painter->drawText(rect, Qt::AlignCenter, QStringLiteral("Image"));
    painter->restore();
}

// ---- horizontal rules ----

HorizontalRuleAttachment::HorizontalRuleAttachment(QObject* parent) : QObject(parent) {}

// The rule fills what its paragraph leaves of the page width: a page 612 wide with a document
// margin of 72 gives 468, and a left paragraph margin of 36 reduces that to 432. Without a page
// width the fallback is used, and the result never drops below 1 however large the margins are.
QSizeF HorizontalRuleAttachment::intrinsicSize(QTextDocument* document, int posInDocument, const QTextFormat&)
{
    double width = fallbackWidth;
    if (document && document->pageSize().width() > 0) {
        const QTextBlockFormat block = document->findBlock(posInDocument).blockFormat();
        width = document->pageSize().width() - 2 * document->documentMargin() - block.leftMargin() -
                block.rightMargin() - block.textIndent();
    }
    return QSizeF(std::max(width, 1.0), height);
}

void HorizontalRuleAttachment::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                          const QTextFormat&)
{
    QColor separator = pageTextColor();
    separator.setAlphaF(0.25f);
    painter->save();
    painter->setPen(QPen(separator, 1));
    // The line runs through the middle of the rectangle, which leaves equal room above and below
    // it within the rule's height.
    const double y = rect.center().y();
    painter->drawLine(QPointF(rect.left() + 4, y), QPointF(rect.right() - 4, y));
    painter->restore();
}

} // namespace tarno
