/*
 * Answers a text document's resource requests from the URL alone, touching neither disk nor
 * network. The URL is written back to encoded text, parsed by dataUrlBytes, and the resulting
 * bytes become an image, a style sheet string or plain bytes depending on the requested type. An
 * invalid QVariant means nothing was loaded.
 */
#include "Document/Html/RestrictedResourceDocument.h"

#include <QImage>
#include <QUrl>

namespace tarno {

QVariant RestrictedResourceDocument::loadResource(int type, const QUrl& name)
{
    const std::optional<QByteArray> bytes = dataUrlBytes(name.toString(QUrl::FullyEncoded));
    if (!bytes)
        return {};
    if (type == QTextDocument::ImageResource) {
        QImage image = QImage::fromData(*bytes);
        if (image.isNull())
            return {};
        return image;
    }
    if (type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(*bytes);
    return *bytes;
}

std::optional<QByteArray> dataUrlBytes(const QString& url)
{
    const QString trimmed = url.trimmed();
    if (!trimmed.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // Skips the five characters of "data:". In "data:image/png;base64,AAAA" the comma is at 21, so
    // the 16 characters "image/png;base64" remain.
    const QString header = trimmed.mid(5, comma - 5);
    QByteArray payload = trimmed.mid(comma + 1).toLatin1();
    // Runs before percent-decoding, so a "%20" in a plain payload survives as a space.
    payload.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
        // Percent-decoding comes first because "+", "/" and "=" may arrive escaped; a bad base64
        // character then fails the whole URL.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    return QByteArray::fromPercentEncoding(payload);
}

} // namespace tarno
