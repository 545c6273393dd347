#include "Document/DocumentRtf.h"

#include "Document/Attachments.h"
#include "Platform/RtfReader.h"
#include "Platform/RtfWriter.h"

#include <QTextDocument>

namespace tarno {

std::unique_ptr<QTextDocument> readRtfText(const QByteArray& rtf)
{
    auto text = std::make_unique<QTextDocument>();
    registerAttachmentHandlers(text.get());
    RtfReader::read(rtf, *text, [](QTextDocument&, const RtfPicture& picture) {
        const ImageRun run = ImageRun::withData(Bytes(picture.data.begin(), picture.data.end()),
                                                picture.size.width(), picture.size.height());
        return lazyImageFormat(run, picture.size);
    });
    text->setModified(false);
    return text;
}

QByteArray writeRtfText(const QTextDocument& text)
{
    return RtfWriter::write(
        text, [](const QTextDocument&, const QTextCharFormat& format) -> std::optional<RtfPicture> {
            if (!isPicture(format))
                return std::nullopt;
            const std::optional<ImageRun> run = imageRunOf(format);
            if (!run)
                return std::nullopt;
            const std::shared_ptr<const Bytes> data = run->resolveImageData();
            if (!data || data->empty())
                return std::nullopt;
            QSizeF size = objectSize(format);
            if (size.isEmpty())
                size = QSizeF(run->width, run->height);
            return RtfPicture{
                QByteArray(reinterpret_cast<const char*>(data->data()), qsizetype(data->size())), size};
        });
}

} // namespace tarno
