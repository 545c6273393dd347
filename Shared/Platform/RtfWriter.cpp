#include "Platform/RtfWriter.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace tarno {

namespace {

constexpr double twipsPerPoint = 20;
// The text width of a Letter page with one-inch margins, for tables whose
// columns have no fixed width.
constexpr double defaultTableWidth = 468;
constexpr int hexBytesPerLine = 64;

int twips(double points)
{
    return int(std::lround(points * twipsPerPoint));
}

QByteArray number(long long value)
{
    return QByteArray::number(value);
}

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

class Writer
{
public:
    Writer(const QTextDocument& document, const RtfPictureSource& source)
        : m_document(document), m_source(source)
    {
        m_fonts.push_back(document.defaultFont().family());
    }

    QByteArray write();

private:
    void writeFrame(const QTextFrame* frame, bool inTable);
    void writeTable(const QTextTable* table);
    void writeBlock(const QTextBlock& block, bool inTable);
    void writeParagraphProperties(const QTextBlockFormat& format);
    void writeCharProperties(const QTextCharFormat& format);
    void writeText(QStringView text);
    void writePicture(const QTextCharFormat& format);
    void endBlock(const QTextBlock& block, bool inTable);
    int fontIndex(const QString& family);
    int colorIndex(const QColor& color);
    QByteArray escaped(QStringView text) const;

    const QTextDocument& m_document;
    const RtfPictureSource& m_source;
    QStringList m_fonts;
    QList<QRgb> m_colors;
    QByteArray m_body;
    // Inside a table cell the last block ends with \cell, not \par.
    QTextBlock m_lastCellBlock;
};

QByteArray Writer::write()
{
    writeFrame(m_document.rootFrame(), false);

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i)
        rtf += "{\\f" + number(i) + "\\fnil " + escaped(m_fonts[i]) + ";}";
    rtf += "}\n{\\colortbl;";
    for (const QRgb rgb : std::as_const(m_colors))
        rtf += "\\red" + number(qRed(rgb)) + "\\green" + number(qGreen(rgb)) + "\\blue" + number(qBlue(rgb)) +
               ";";
    rtf += "}\n";
    rtf += m_body;
    rtf += "}\n";
    return rtf;
}

void Writer::writeFrame(const QTextFrame* frame, bool inTable)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            if (const auto* table = qobject_cast<const QTextTable*>(child); table && !inTable)
                writeTable(table);
            else
                writeFrame(child, inTable); // nested tables are flattened into their cell
        } else {
            writeBlock(it.currentBlock(), inTable);
        }
    }
}

void Writer::writeTable(const QTextTable* table)
{
    const QTextTableFormat format = table->format();
    const int rows = table->rows();
    const int columns = table->columns();
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    std::vector<double> widths(columns, defaultTableWidth / std::max(1, columns));
    for (int c = 0; c < columns && c < constraints.size(); ++c) {
        const QTextLength& length = constraints[c];
        if (length.type() == QTextLength::FixedLength)
            widths[c] = length.rawValue();
        else if (length.type() == QTextLength::PercentageLength)
            widths[c] = length.rawValue() * defaultTableWidth / 100;
    }
    const bool borders = format.border() > 0 && format.borderStyle() != QTextFrameFormat::BorderStyle_None;

    for (int r = 0; r < rows; ++r) {
        m_body += "\\trowd\\trgaph108";
        double right = 0;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            const bool covered = cell.row() != r || cell.column() != c;
            if (covered && cell.row() == r)
                m_body += "\\clmrg";
            else if (covered)
                m_body += "\\clvmrg";
            else {
                if (cell.columnSpan() > 1)
                    m_body += "\\clmgf";
                if (cell.rowSpan() > 1)
                    m_body += "\\clvmgf";
            }
            if (borders)
                m_body += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                          "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
            const QBrush background = cell.format().background();
            if (background.style() != Qt::NoBrush)
                m_body += "\\clcbpat" + number(colorIndex(background.color()));
            right += widths[c];
            m_body += "\\cellx" + number(twips(right));
        }
        m_body += "\n";
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) {
                m_body += "\\pard\\plain\\intbl\\cell\n";
                continue;
            }
            m_lastCellBlock = cell.lastCursorPosition().block();
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (const QTextFrame* child = it.currentFrame())
                    writeFrame(child, true);
                else
                    writeBlock(it.currentBlock(), true);
            }
        }
        m_body += "\\row\n";
    }
    m_lastCellBlock = QTextBlock();
}

void Writer::writeBlock(const QTextBlock& block, bool inTable)
{
    m_body += "\\pard\\plain";
    if (inTable)
        m_body += "\\intbl";
    writeParagraphProperties(block.blockFormat());
    m_body += ' ';

    QString openLink;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        const QString href = format.isAnchor() ? format.anchorHref() : QString();
        if (href != openLink) {
            if (!openLink.isEmpty())
                m_body += "}}";
            if (!href.isEmpty()) {
                QString quoted = href;
                quoted.replace(QLatin1Char('"'), QLatin1String("%22"));
                m_body += "{\\field{\\*\\fldinst{HYPERLINK \"" + escaped(quoted) + "\"}}{\\fldrslt ";
            }
            openLink = href;
        }
        m_body += '{';
        const qsizetype before = m_body.size();
        writeCharProperties(format);
        if (m_body.size() != before)
            m_body += ' '; // ends the last control word; a space anywhere else is text
        const QString text = fragment.text();
        if (format.objectType() != QTextFormat::NoObject || format.isImageFormat()) {
            for (const QChar c : text) {
                if (c == QChar::ObjectReplacementCharacter)
                    writePicture(format);
            }
        } else {
            writeText(text);
        }
        m_body += '}';
    }
    if (!openLink.isEmpty())
        m_body += "}}";
    endBlock(block, inTable);
}

void Writer::endBlock(const QTextBlock& block, bool inTable)
{
    if (inTable && block == m_lastCellBlock)
        m_body += "\\cell\n";
    else if (block != m_document.lastBlock())
        m_body += "\\par\n";
    else
        m_body += "\n";
}

void Writer::writeParagraphProperties(const QTextBlockFormat& format)
{
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        m_body += "\\qc";
    else if (alignment & Qt::AlignRight)
        m_body += "\\qr";
    else if (alignment & Qt::AlignJustify)
        m_body += "\\qj";
    if (format.leftMargin() != 0)
        m_body += "\\li" + number(twips(format.leftMargin()));
    if (format.rightMargin() != 0)
        m_body += "\\ri" + number(twips(format.rightMargin()));
    if (format.textIndent() != 0)
        m_body += "\\fi" + number(twips(format.textIndent()));
    if (format.topMargin() != 0)
        m_body += "\\sb" + number(twips(format.topMargin()));
    if (format.bottomMargin() != 0)
        m_body += "\\sa" + number(twips(format.bottomMargin()));
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        m_body += "\\sl" + number(std::lround(format.lineHeight() * 240 / 100)) + "\\slmult1";
        break;
    case QTextBlockFormat::MinimumHeight:
        m_body += "\\sl" + number(twips(format.lineHeight())) + "\\slmult0";
        break;
    case QTextBlockFormat::FixedHeight:
        m_body += "\\sl-" + number(twips(format.lineHeight())) + "\\slmult0";
        break;
    default:
        break;
    }
    for (const QTextOption::Tab& tab : format.tabPositions()) {
        if (tab.type == QTextOption::RightTab)
            m_body += "\\tqr";
        else if (tab.type == QTextOption::CenterTab)
            m_body += "\\tqc";
        else if (tab.type == QTextOption::DelimiterTab)
            m_body += "\\tqdec";
        m_body += "\\tx" + number(twips(tab.position));
    }
}

void Writer::writeCharProperties(const QTextCharFormat& format)
{
    QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (families.isEmpty() && format.hasProperty(QTextFormat::FontFamily))
        families = {format.property(QTextFormat::FontFamily).toString()};
    if (!families.isEmpty() && !families.front().isEmpty())
        m_body += "\\f" + number(fontIndex(families.front()));
    if (format.hasProperty(QTextFormat::FontPointSize))
        m_body += "\\fs" + number(std::lround(format.fontPointSize() * 2));
    if (format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::DemiBold)
        m_body += "\\b";
    if (format.fontItalic())
        m_body += "\\i";
    if (format.fontUnderline())
        m_body += "\\ul";
    if (format.fontStrikeOut())
        m_body += "\\strike";
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        m_body += "\\cf" + number(colorIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        m_body += "\\highlight" + number(colorIndex(format.background().color()));
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        m_body += "\\super";
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        m_body += "\\sub";
}

void Writer::writeText(QStringView text)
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
        } else {
            m_body += "\\u" + number(qint16(u)) + "?";
        }
    }
}

void Writer::writePicture(const QTextCharFormat& format)
{
    std::optional<RtfPicture> picture =
        m_source ? m_source(m_document, format) : resourcePicture(m_document, format);
    if (!picture || picture->data.isEmpty())
        return;
    QByteArray data = picture->data;
    const char* kind = "\\pngblip";
    if (isJpeg(data)) {
        kind = "\\jpegblip";
    } else if (!isPng(data)) {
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
    const QSize pixels = QImageReader(&buffer).size();
    QSizeF size = picture->size;
    if (size.isEmpty())
        size = pixels;
    m_body += "{\\*\\shppict{\\pict";
    m_body += kind;
    m_body += "\\picw" + number(pixels.width()) + "\\pich" + number(pixels.height());
    m_body += "\\picwgoal" + number(twips(size.width())) + "\\pichgoal" + number(twips(size.height())) + "\n";
    const QByteArray hex = data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 2 * hexBytesPerLine) {
        m_body += hex.mid(i, 2 * hexBytesPerLine);
        m_body += '\n';
    }
    m_body += "}}";
}

int Writer::fontIndex(const QString& family)
{
    int index = int(m_fonts.indexOf(family));
    if (index < 0) {
        index = int(m_fonts.size());
        m_fonts.push_back(family);
    }
    return index;
}

int Writer::colorIndex(const QColor& color)
{
    const QRgb rgb = color.rgb() | 0xFF000000;
    int index = int(m_colors.indexOf(rgb));
    if (index < 0) {
        index = int(m_colors.size());
        m_colors.push_back(rgb);
    }
    return index + 1; // entry 0 is the automatic colour
}

QByteArray Writer::escaped(QStringView text) const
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

} // namespace

QByteArray RtfWriter::write(const QTextDocument& document, const RtfPictureSource& pictureSource)
{
    return Writer(document, pictureSource).write();
}

} // namespace tarno
