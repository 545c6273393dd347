#include "Platform/RtfDocumentWriter.h"

#include "Platform/ComplexScript.h"
#include "Platform/RtfMetafile.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QTextDocument>
#include <QUrl>

namespace tarno::rtfwriter {

namespace {

constexpr int hexBytesPerLine = 64;
// The side of a metafile that states no size of its own, in points.
constexpr double defaultMetafileSide = 72;

bool isPng(const QByteArray& data)
{
    return data.startsWith("\x89PNG\r\n\x1a\n");
}

bool isJpeg(const QByteArray& data)
{
    return data.startsWith("\xFF\xD8\xFF");
}

std::optional<RtfPicture> resourcePicture(const QTextDocument& document, const QTextCharFormat& format)
{
    if (!format.isImageFormat())
        return std::nullopt;
    const QTextImageFormat image = format.toImageFormat();
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(image.name()));
    QImage picture = resource.value<QImage>();
    if (picture.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QSizeF size(image.width() > 0 ? image.width() : picture.width(),
                      image.height() > 0 ? image.height() : picture.height());
    return RtfPicture{data, size};
}

} // namespace

RtfRunExtras DocumentWriter::runExtras(const QTextCharFormat& format) const
{
    if (!m_hooks.runs)
        return RtfRunExtras{{}, {}, format};
    RtfRunExtras extras = m_hooks.runs(format);
    // Headers and footers hold neither notes nor comments.
    if (m_inZone) {
        extras.note.reset();
        extras.comments.clear();
    }
    return extras;
}

void DocumentWriter::writeRun(const QTextCharFormat& format, const QString& text)
{
    const RtfRunExtras extras = runExtras(format);
    commentsBefore(extras.comments);
    if (extras.note) {
        // RTF numbers the notes itself: the marker's own digits stay out.
        writeNote(*extras.note);
        writePointComments(extras.comments, RtfCommentAt::Place::after);
        return;
    }
    const QByteArray properties =
        charProperties(extras.format, {extras.rightToLeft, extras.rightToLeft || containsComplexScript(text),
                                       extras.effects});
    // A run that looks as its paragraph does is written as it stands.
    const bool grouped = properties != m_paragraphLook;
    if (grouped) {
        m_body += '{';
        // Its own look only, not the paragraph's with its own over it.
        if (!m_paragraphLook.isEmpty())
            m_body += "\\plain";
        m_body += properties;
        if (!properties.isEmpty() || !m_paragraphLook.isEmpty())
            m_body += ' '; // ends the last control word; a space anywhere else is text
    }
    if (format.objectType() != QTextFormat::NoObject || format.isImageFormat()) {
        for (const QChar c : text) {
            if (c == QChar::ObjectReplacementCharacter)
                writePicture(format);
        }
    } else if (m_inZone) {
        writeZoneText(text);
    } else {
        writeText(text);
    }
    if (grouped)
        m_body += '}';
    writePointComments(extras.comments, RtfCommentAt::Place::after);
}

QByteArray DocumentWriter::charProperties(const QTextCharFormat& format, RunScript script)
{
    QByteArray out;
    QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (families.isEmpty() && format.hasProperty(QTextFormat::FontFamily))
        families = {format.property(QTextFormat::FontFamily).toString()};
    const int font = !families.isEmpty() && !families.front().isEmpty() ? fontIndex(families.front()) : -1;
    const long halfPoints =
        format.hasProperty(QTextFormat::FontPointSize) ? std::lround(format.fontPointSize() * 2) : 0;
    const bool bold = format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::DemiBold;
    if (script.complex || script.rightToLeft) {
        // Readers set text of right-to-left and complex scripts in the
        // associated face and size that follow \rtlch, the rest in those
        // after \ltrch; the last of the two says the run's direction.
        out += "\\rtlch\\fcs1";
        if (font >= 0)
            out += "\\af" + number(font);
        if (halfPoints > 0)
            out += "\\afs" + number(halfPoints);
        if (bold)
            out += "\\ab";
        if (format.fontItalic())
            out += "\\ai";
        out += "\\ltrch\\fcs0";
    }
    if (font >= 0)
        out += "\\f" + number(font);
    if (halfPoints > 0)
        out += "\\fs" + number(halfPoints);
    if (bold)
        out += "\\b";
    if (format.fontItalic())
        out += "\\i";
    if (format.fontUnderline())
        out += "\\ul";
    if (script.effects.doubleStrike)
        out += "\\striked1";
    else if (format.fontStrikeOut())
        out += "\\strike";
    if (format.fontCapitalization() == QFont::AllUppercase)
        out += script.effects.smallCapsBeneathCapitals ? "\\caps\\scaps" : "\\caps";
    else if (format.fontCapitalization() == QFont::SmallCaps)
        out += "\\scaps";
    if (script.effects.outline)
        out += "\\outl";
    if (script.effects.shadow)
        out += "\\shad";
    if (script.effects.embossed)
        out += "\\embo";
    else if (script.effects.engraved)
        out += "\\impr";
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        out += "\\cf" + number(colorIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        out += "\\highlight" + number(colorIndex(format.background().color()));
    // Text raised or lowered by a baseline offset (a footnote's number) is
    // what other programs know as superscript or subscript.
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript || format.baselineOffset() > 0)
        out += "\\super";
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript || format.baselineOffset() < 0)
        out += "\\sub";
    if (script.rightToLeft)
        out += "\\rtlch";
    return out;
}

void DocumentWriter::writeText(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            m_body += '\\';
            m_body += char(u);
        } else if (u == '\t') {
            m_body += "\\tab ";
        } else if (u == QChar::LineSeparator || u == QChar::ParagraphSeparator || u == '\n') {
            m_body += "\\line ";
        } else if (u == 0x000C) {
            m_body += "\\page ";
        } else if (u == 0x00A0) {
            m_body += "\\~";
        } else if (u == QChar::ObjectReplacementCharacter) {
            continue; // an object without a picture has no RTF form
        } else if (u >= 0x20 && u < 0x80) {
            m_body += char(u);
        } else if (const auto byte = m_codePageBytes.constFind(u); byte != m_codePageBytes.cend()) {
            // The byte itself, as readers take text in the code page: its
            // \'hh form takes four, which fill a long text in another
            // script's file.
            m_body += *byte;
        } else {
            m_body += "\\u" + number(qint16(u)) + "?";
        }
    }
}

void DocumentWriter::writePicture(const QTextCharFormat& format)
{
    std::optional<RtfPicture> picture =
        m_hooks.pictures ? m_hooks.pictures(*m_text, format) : resourcePicture(*m_text, format);
    if (!picture || picture->data.isEmpty())
        return;
    QByteArray data = picture->data;
    QSizeF size = picture->size;
    QByteArray kind;
    QSize extent; // \picw and \pich: pixels, or a metafile's hundredths of a millimetre
    if (rtfmetafile::isEnhancedMetafile(data) || rtfmetafile::isWindowsMetafile(data)) {
        // Metafiles go in as they are, for the programs that draw them.
        const std::optional<QSize> stated = rtfmetafile::metafileExtent(data);
        if (size.isEmpty())
            size = stated ? QSizeF(stated->width() * 72.0 / 2540, stated->height() * 72.0 / 2540)
                          : QSizeF(defaultMetafileSide, defaultMetafileSide);
        extent = stated.value_or(
            QSize(int(std::lround(size.width() * 2540 / 72)), int(std::lround(size.height() * 2540 / 72))));
        if (rtfmetafile::isEnhancedMetafile(data)) {
            kind = "\\emfblip";
        } else {
            kind = "\\wmetafile8";
            data = rtfmetafile::windowsMetafileRecords(data);
        }
    } else {
        kind = isJpeg(data) ? "\\jpegblip" : "\\pngblip";
        if (!isJpeg(data) && !isPng(data)) {
            QImage image;
            if (!image.loadFromData(data))
                return;
            data.clear();
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        extent = QImageReader(&buffer).size();
        if (size.isEmpty())
            size = extent;
    }
    m_body += "{\\*\\shppict{\\pict";
    m_body += kind;
    m_body += "\\picw" + number(extent.width()) + "\\pich" + number(extent.height());
    m_body += "\\picwgoal" + number(twips(size.width())) + "\\pichgoal" + number(twips(size.height())) + "\n";
    const QByteArray hex = data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 2 * hexBytesPerLine) {
        m_body += hex.mid(i, 2 * hexBytesPerLine);
        m_body += '\n';
    }
    m_body += "}}";
}

int DocumentWriter::fontIndex(const QString& family)
{
    int index = int(m_fonts.indexOf(family));
    if (index < 0) {
        index = int(m_fonts.size());
        m_fonts.push_back(family);
    }
    return index;
}

int DocumentWriter::colorIndex(const QColor& color)
{
    // RTF colours are opaque: a translucent one as it shows on the paper.
    const QRgb rgb = color.rgba();
    const int alpha = qAlpha(rgb);
    const auto onWhite = [&](int channel) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; };
    const QRgb opaque = qRgb(onWhite(qRed(rgb)), onWhite(qGreen(rgb)), onWhite(qBlue(rgb)));
    int index = int(m_colors.indexOf(opaque));
    if (index < 0) {
        index = int(m_colors.size());
        m_colors.push_back(opaque);
    }
    return index + 1; // entry 0 is the automatic colour
}

QByteArray DocumentWriter::escaped(QStringView text) const
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + number(qint16(u)) + "?";
        }
    }
    return out;
}

} // namespace tarno::rtfwriter
