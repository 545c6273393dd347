/*
 * Writes the PDF front to back without revisiting bytes already sent, so an object gets its number
 * from `newObject` before it is written and its offset from `writeObjectStart` when its bytes
 * begin. `begin` reserves the four fixed objects and opens a page; drawing gathers operators in
 * `m_page`, which `finishPage` turns into a content stream, a page object and link annotations.
 * `end` closes the last page and writes what is complete by then: fonts, resources, page tree and
 * the offset table. A failed write clears `m_ok`, which silences later writes and is what `begin`,
 * `newPage` and `end` return.
 */
#include "Editor/Pdf/PdfPaintEngine.h"

#include <QDateTime>
#include <QIODevice>
#include <QUrl>

#include <zlib.h>

#include <charconv>
#include <cmath>

namespace tarno {

// The file around the pages: objects and their offsets, each page with its
// content stream and links, the shared resources, the page tree, catalog and
// cross-reference table.

namespace {

// A link's target as a PDF string: percent-encoded, so plain ASCII, with the
// string's delimiters escaped.
QByteArray uriString(const QString& href)
{
    const QByteArray encoded = QUrl(href).toEncoded();
    QByteArray out = "(";
    for (const char c : encoded) {
        // A bare parenthesis could end the string early, so `a(1)` goes out as `(a\(1\))`.
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + ')';
}

} // namespace

// A text string in UTF-16, as the file's information and marked text take it.
QByteArray PdfPaintEngine::textString(const QString& text)
{
    QByteArray out = "<FEFF";
    // Each `QChar` is one UTF-16 unit, so a character outside the basic plane comes out as its
    // surrogate pair.
    for (const QChar c : text) {
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    }
    return out + '>';
}

// Fixed-point, without trailing zeros. Transformation matrices need more
// places than coordinates: their scale multiplies coordinates that run to
// the length of the whole document.
void PdfPaintEngine::appendNumber(QByteArray& out, qreal value, int places)
{
    if (places == 3 && std::abs(value) < 0.0005) {
        out += '0';
        return;
    }
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    char* end = result.ptr;
    // Zeros go first, then a point left bare: 12.500 becomes 12.5, while 100.000 stops at the
    // point and becomes 100. With `places` at 0 there would be no point to stop at and 100 would
    // shrink to 1, so `places` must be at least 1.
    while (end > buffer && end[-1] == '0') {
        --end;
    }
    if (end > buffer && end[-1] == '.') {
        --end;
    }
    if (end == buffer || (end == buffer + 1 && buffer[0] == '-')) {
        out += '0';
        return;
    }
    out.append(buffer, end - buffer);
}

QByteArray PdfPaintEngine::deflated(const QByteArray& data, int level)
{
    z_stream stream{};
    if (deflateInit(&stream, level) != Z_OK) {
        return {};
    }
    QByteArray out;
    // `deflateBound` gives the most room the packed data can need, so one `deflate` call with
    // `Z_FINISH` is enough. An empty result means failure, since even empty input packs to a few
    // bytes.
    out.resize(qsizetype(deflateBound(&stream, uLong(data.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        return {};
    }
    out.resize(qsizetype(stream.total_out));
    return out;
}

bool PdfPaintEngine::begin(QPaintDevice*)
{
    m_ok = m_out && m_out->isWritable();
    m_written = 0;
    // Entry 0 is the table's unused head, so the four calls below return 1 to 4, the numbers fixed
    // in `catalogObject` to `infoObject` and spelled out in references such as `3 0 R`.
    m_objectOffsets.assign(1, 0);
    m_pages.clear();
    m_fonts.clear();
    m_fontIndex.clear();
    m_images.clear();
    m_alphaStates.clear();
    m_fontResources.clear();
    m_xobjects.clear();
    // Catalog, page tree, resources and information come first.
    for (int k = 0; k < 4; ++k) {
        newObject();
    }
    write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    startPage();
    setActive(true);
    return m_ok;
}

bool PdfPaintEngine::end()
{
    // This comes first because it adds to `m_pages` and `m_objectOffsets`; an object added after
    // the table is built would be missing from it.
    finishPage();
    writeFonts();
    writeResources();
    writeObjectStart(pagesObject);
    QByteArray pages =
        "<<\n/Type /Pages\n/Count " + QByteArray::number(qsizetype(m_pages.size())) + "\n/Kids [";
    for (const int page : m_pages) {
        pages += QByteArray::number(page) + " 0 R ";
    }
    write(pages + "]\n>>\nendobj\n");
    writeObjectStart(catalogObject);
    write("<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n");
    writeObjectStart(infoObject);
    write("<<\n/Creator " + textString(creator) + "\n/CreationDate (D:" +
          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
          "Z)\n>>\nendobj\n");
    const qint64 xref = m_written;
    QByteArray table =
        "xref\n0 " + QByteArray::number(qsizetype(m_objectOffsets.size())) + "\n0000000000 65535 f \n";
    for (std::size_t k = 1; k < m_objectOffsets.size(); ++k) {
        // Readers find an entry by its position, so each has to be 20 bytes long, counting the
        // space before the line break. Offset 15 is padded to `0000000015`.
        table += QByteArray::number(m_objectOffsets[k]).rightJustified(10, '0') + " 00000 n \n";
    }
    table += "trailer\n<<\n/Size " + QByteArray::number(qsizetype(m_objectOffsets.size())) +
             "\n/Root 1 0 R\n/Info 4 0 R\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    write(table);
    setActive(false);
    return m_ok;
}

bool PdfPaintEngine::newPage()
{
    finishPage();
    startPage();
    return m_ok;
}

void PdfPaintEngine::addLink(const QRectF& device, const QString& href)
{
    const QRectF page(QPointF(0, 0), m_openPageSize / pointsPerUnit);
    if (device.intersects(page)) {
        m_links.append({device, href});
    }
}

// Reserves a number whose offset stays 0 until `writeObjectStart`, so other objects can refer to
// it before it is in the file.
int PdfPaintEngine::newObject()
{
    m_objectOffsets.push_back(0);
    return int(m_objectOffsets.size() - 1);
}

void PdfPaintEngine::write(const QByteArray& data)
{
    if (!m_ok) {
        return;
    }
    if (m_out->write(data) != data.size()) {
        m_ok = false;
    }
    m_written += data.size();
}

void PdfPaintEngine::writeObjectStart(int object)
{
    m_objectOffsets[std::size_t(object)] = m_written;
    write(QByteArray::number(object) + " 0 obj\n");
}

// `dictionary` holds whole entries, each ending in a line break. When packing fails, the data goes
// out as it is, without a filter.
void PdfPaintEngine::writeStream(int object, const QByteArray& data, const QByteArray& dictionary, int level)
{
    const QByteArray packed = deflated(data, level);
    writeObjectStart(object);
    if (packed.isEmpty() && !data.isEmpty()) {
        write("<<\n" + dictionary + "/Length " + QByteArray::number(data.size()) + "\n>>\nstream\n");
        write(data);
    } else {
        write("<<\n" + dictionary + "/Filter /FlateDecode\n/Length " + QByteArray::number(packed.size()) +
              "\n>>\nstream\n");
        write(packed);
    }
    write("\nendstream\nendobj\n");
}

void PdfPaintEngine::startPage()
{
    m_page.clear();
    // Each page keeps the size the device had when it began.
    m_openPageSize = m_device.m_pageSize;
    const qreal height = m_openPageSize.height();
    // Scales device units to points and turns y downwards: with a height of 792 the matrix is
    // `0.06 0 0 -0.06 0 792`, so y = 1200 lands at 792 - 72 = 720. The second `q` saves this state
    // for `prepareDrawing` to return to; `finishPage` closes both.
    m_page += "q ";
    appendNumber(m_page, pointsPerUnit);
    m_page += " 0 0 ";
    appendNumber(m_page, -pointsPerUnit);
    m_page += " 0 ";
    appendNumber(m_page, height);
    m_page += " cm\nq\n";
    m_stateDirty = true;
    m_penSet = m_brushSet = m_textColorSet = false;
    m_pageOpen = true;
}

void PdfPaintEngine::finishPage()
{
    if (!m_pageOpen) {
        return;
    }
    m_pageOpen = false;
    m_page += "Q Q\n";
    const int content = newObject();
    writeStream(content, m_page, {}, Z_BEST_SPEED);
    const int page = newObject();
    m_pages.push_back(page);
    writeObjectStart(page);
    QByteArray object = "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 ";
    appendNumber(object, m_openPageSize.width());
    object += ' ';
    appendNumber(object, m_openPageSize.height());
    object += "]\n/Resources 3 0 R\n/Contents " + QByteArray::number(content) + " 0 R\n";
    // The page object lists its annotations, so their numbers are reserved before it is written
    // and their contents follow after it.
    QList<int> annotations;
    for (qsizetype k = 0; k < m_links.size(); ++k) {
        annotations.append(newObject());
    }
    if (!annotations.isEmpty()) {
        object += "/Annots [";
        for (const int annotation : annotations) {
            object += QByteArray::number(annotation) + " 0 R ";
        }
        object += "]\n";
    }
    write(object + ">>\nendobj\n");
    for (qsizetype k = 0; k < m_links.size(); ++k) {
        writeObjectStart(annotations[k]);
        const QRectF& r = m_links[k].first;
        const qreal height = m_openPageSize.height();
        QByteArray link = "<<\n/Type /Annot\n/Subtype /Link\n/Rect [";
        // Annotations ignore the page's matrix, so the flip is done here: on a page 792 high, top
        // 1200 and bottom 1440 become 720 and 705.6, the lower edge first.
        for (const qreal value : {r.left() * pointsPerUnit, height - r.bottom() * pointsPerUnit,
                                  r.right() * pointsPerUnit, height - r.top() * pointsPerUnit}) {
            appendNumber(link, value);
            link += ' ';
        }
        link += "]\n/Border [0 0 0]\n/A << /Type /Action /S /URI /URI " + uriString(m_links[k].second) +
                " >>\n>>\nendobj\n";
        write(link);
    }
    m_links.clear();
    m_page.clear();
    // Announced text belongs to this page; kept longer, it could be matched with text drawn on the
    // next one.
    m_expected.clear();
    m_expectedAt.clear();
    m_expectedDevice.clear();
    m_expectedReach = 0;
}

void PdfPaintEngine::writeResources()
{
    writeObjectStart(resourcesObject);
    QByteArray states;
    for (const auto& [key, name] : m_alphaStates) {
        states += '/' + name + " << /CA ";
        // Takes apart the key made by `alphaState`: 33023 is 128 for strokes and 255 for fills,
        // written as 0.502 and 1.
        appendNumber(states, (key >> 8) / 255.0);
        states += " /ca ";
        appendNumber(states, (key & 0xff) / 255.0);
        states += " >>\n";
    }
    write("<<\n/ProcSet [/PDF /Text /ImageB /ImageC]\n/Font <<\n" + m_fontResources + ">>\n/XObject <<\n" +
          m_xobjects + ">>\n/ExtGState <<\n" + states + ">>\n>>\nendobj\n");
}

} // namespace tarno
