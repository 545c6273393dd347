#include "Editor/FragmentFormats.h"

#include "Document/Text/Attachments.h"
#include "Document/Text/BoundedFontSizes.h"
#include "TarnoEngine/DocxValues.h"

#include <QBrush>
#include <QColor>
#include <QDataStream>
#include <QFont>
#include <QPen>
#include <QTextFormat>
#include <QTextLength>
#include <QTextOption>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace tarno::fragment {

namespace {

// No measure a format states reaches this far, in points or percent (the
// largest picture a page shows): a larger one, or one that is no number,
// would only send the layout off the page, as a margin of 1e300 points
// puts its paragraph that many points further on.
constexpr double largestMeasure = docx::maxImageExtentPoints;

enum class Kind : quint8
{
    boolean = 'b',
    integer = 'i',
    number = 'd',
    string = 's',
    strings = 'S',
    color = 'c',
    brush = 'B',
    pen = 'P',
    length = 'L',
    tab = 'T',
    list = 'V',
};

// A property Qt uses for its own object bookkeeping, which means nothing in
// another document.
bool isBookkeeping(int property)
{
    return property == QTextFormat::ObjectIndex;
}

// Plain colours and hatches; gradients and textures carry more than a text
// format needs and are not written.
bool isPlainBrushStyle(int style)
{
    return style >= Qt::NoBrush && style <= Qt::DiagCrossPattern;
}

bool isPlainPenStyle(int style)
{
    return style >= Qt::NoPen && style <= Qt::DashDotDotLine;
}

// A colour as its 16-bit red, green, blue and alpha, or none. Qt's own
// form of a colour keeps the colour model it was given in, which the reader
// would have to take on trust; every model shows as these four values.
void writeColor(QDataStream& out, const QColor& color)
{
    const QRgba64 rgba = color.rgba64();
    out << color.isValid() << rgba.red() << rgba.green() << rgba.blue() << rgba.alpha();
}

std::optional<Kind> kindOf(const QVariant& value, bool inList)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return Kind::boolean;
    case QMetaType::Int:
        return Kind::integer;
    case QMetaType::Double:
        return Kind::number;
    case QMetaType::QString:
        return Kind::string;
    case QMetaType::QStringList:
        return Kind::strings;
    case QMetaType::QColor:
        return Kind::color;
    case QMetaType::QBrush:
        return isPlainBrushStyle(value.value<QBrush>().style()) ? std::optional(Kind::brush) : std::nullopt;
    case QMetaType::QPen: {
        const QPen pen = value.value<QPen>();
        if (!isPlainPenStyle(pen.style()) || !isPlainBrushStyle(pen.brush().style()))
            return std::nullopt;
        return Kind::pen;
    }
    case QMetaType::QTextLength:
        return Kind::length;
    case QMetaType::QVariantList: {
        if (inList)
            return std::nullopt;
        const QVariantList items = value.toList();
        const bool allKnown = std::all_of(items.cbegin(), items.cend(), [](const QVariant& item) {
            return kindOf(item, true).has_value();
        });
        return allKnown ? std::optional(Kind::list) : std::nullopt;
    }
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<QTextOption::Tab>())
        return Kind::tab;
    return std::nullopt;
}

void writeBrush(QDataStream& out, const QBrush& brush)
{
    out << quint8(brush.style());
    writeColor(out, brush.color());
}

void writeValue(QDataStream& out, const QVariant& value, Kind kind)
{
    out << quint8(kind);
    switch (kind) {
    case Kind::boolean:
        out << value.toBool();
        break;
    case Kind::integer:
        out << qint32(value.toInt());
        break;
    case Kind::number:
        out << value.toDouble();
        break;
    case Kind::string:
        out << value.toString();
        break;
    case Kind::strings: {
        const QStringList strings = value.toStringList();
        out << quint32(strings.size());
        for (const QString& string : strings)
            out << string;
        break;
    }
    case Kind::color:
        writeColor(out, value.value<QColor>());
        break;
    case Kind::brush:
        writeBrush(out, value.value<QBrush>());
        break;
    case Kind::pen: {
        const QPen pen = value.value<QPen>();
        out << quint8(pen.style()) << pen.widthF();
        writeBrush(out, pen.brush());
        out << quint16(pen.capStyle()) << quint16(pen.joinStyle()) << pen.miterLimit() << pen.isCosmetic();
        break;
    }
    case Kind::length: {
        const QTextLength length = value.value<QTextLength>();
        out << quint8(length.type()) << length.rawValue();
        break;
    }
    case Kind::tab: {
        const auto tab = value.value<QTextOption::Tab>();
        out << tab.position << quint8(tab.type) << quint16(tab.delimiter.unicode());
        break;
    }
    case Kind::list: {
        const QVariantList items = value.toList();
        out << quint32(items.size());
        for (const QVariant& item : items)
            writeValue(out, item, *kindOf(item, true));
        break;
    }
    }
}

// A measure within the bounds, or nothing for one that is no number.
std::optional<double> measure(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return std::clamp(value, -largestMeasure, largestMeasure);
}

// Reads values as writeValue() writes them. Nothing means the bytes are no
// value, and reading stops; an invalid QVariant is a value read whole that
// lies outside its range, which is left out.
class ValueReader
{
public:
    explicit ValueReader(QDataStream& in) : m_in(in) {}

    std::optional<QVariant> read(bool inList)
    {
        quint8 kind = 0;
        m_in >> kind;
        if (!ok())
            return std::nullopt;
        switch (Kind(kind)) {
        case Kind::boolean:
            return take<bool>();
        case Kind::integer:
            return take<qint32>([](qint32 value) { return QVariant(int(value)); });
        case Kind::number:
            return take<double>([](double value) {
                const std::optional<double> bounded = measure(value);
                return bounded ? QVariant(*bounded) : QVariant();
            });
        case Kind::string:
            return take<QString>();
        case Kind::strings:
            return readStrings();
        case Kind::color: {
            const std::optional<QColor> color = readColor();
            return color ? std::optional(QVariant(*color)) : std::nullopt;
        }
        case Kind::brush: {
            const std::optional<std::optional<QBrush>> brush = readBrush();
            if (!brush)
                return std::nullopt;
            return *brush ? QVariant(**brush) : QVariant();
        }
        case Kind::pen:
            return readPen();
        case Kind::length:
            return readLength();
        case Kind::tab:
            return readTab();
        case Kind::list:
            return inList ? std::nullopt : readList();
        }
        return std::nullopt;
    }

private:
    bool ok() const { return m_in.status() == QDataStream::Ok; }

    template <typename T, typename Make> std::optional<QVariant> take(Make make)
    {
        T value{};
        m_in >> value;
        if (!ok())
            return std::nullopt;
        return make(value);
    }

    template <typename T> std::optional<QVariant> take()
    {
        return take<T>([](const T& value) { return QVariant::fromValue(value); });
    }

    // One string at a time: a count read from the bytes never sizes a
    // buffer, so a list that claims four billion strings ends with the
    // bytes.
    std::optional<QVariant> readStrings()
    {
        quint32 count = 0;
        m_in >> count;
        QStringList strings;
        for (quint32 i = 0; i < count && ok(); ++i) {
            QString string;
            m_in >> string;
            strings.append(string);
        }
        if (!ok())
            return std::nullopt;
        return strings;
    }

    std::optional<QColor> readColor()
    {
        bool valid = false;
        quint16 red = 0;
        quint16 green = 0;
        quint16 blue = 0;
        quint16 alpha = 0;
        m_in >> valid >> red >> green >> blue >> alpha;
        if (!ok())
            return std::nullopt;
        return valid ? QColor::fromRgba64(red, green, blue, alpha) : QColor();
    }

    std::optional<std::optional<QBrush>> readBrush()
    {
        quint8 style = 0;
        m_in >> style;
        const std::optional<QColor> color = readColor();
        if (!color)
            return std::nullopt;
        if (!isPlainBrushStyle(style))
            return std::optional<QBrush>();
        return std::optional(QBrush(*color, Qt::BrushStyle(style)));
    }

    std::optional<QVariant> readPen()
    {
        quint8 style = 0;
        double width = 0;
        m_in >> style >> width;
        const std::optional<std::optional<QBrush>> brush = readBrush();
        quint16 cap = 0;
        quint16 join = 0;
        double miterLimit = 0;
        bool cosmetic = false;
        m_in >> cap >> join >> miterLimit >> cosmetic;
        if (!brush || !ok())
            return std::nullopt;
        const bool knownCap = cap == Qt::FlatCap || cap == Qt::SquareCap || cap == Qt::RoundCap;
        const bool knownJoin = join == Qt::MiterJoin || join == Qt::BevelJoin || join == Qt::RoundJoin ||
                               join == Qt::SvgMiterJoin;
        const std::optional<double> shownWidth = measure(width);
        const std::optional<double> shownMiter = measure(miterLimit);
        if (!*brush || !isPlainPenStyle(style) || !knownCap || !knownJoin || !shownWidth || *shownWidth < 0 ||
            !shownMiter)
            return QVariant();
        QPen pen(**brush, *shownWidth, Qt::PenStyle(style), Qt::PenCapStyle(cap), Qt::PenJoinStyle(join));
        pen.setMiterLimit(*shownMiter);
        pen.setCosmetic(cosmetic);
        return pen;
    }

    std::optional<QVariant> readLength()
    {
        quint8 type = 0;
        double value = 0;
        m_in >> type >> value;
        if (!ok())
            return std::nullopt;
        const std::optional<double> shown = measure(value);
        if (type > QTextLength::PercentageLength || !shown)
            return QVariant();
        return QVariant::fromValue(QTextLength(QTextLength::Type(type), *shown));
    }

    std::optional<QVariant> readTab()
    {
        double position = 0;
        quint8 type = 0;
        quint16 delimiter = 0;
        m_in >> position >> type >> delimiter;
        if (!ok())
            return std::nullopt;
        const std::optional<double> shown = measure(position);
        if (type > QTextOption::DelimiterTab || !shown)
            return QVariant();
        return QVariant::fromValue(QTextOption::Tab(*shown, QTextOption::TabType(type), QChar(delimiter)));
    }

    // A list with an item out of range is left out whole: its items are
    // read together (tab stops, column widths), and one gone would shift
    // the rest.
    std::optional<QVariant> readList()
    {
        quint32 count = 0;
        m_in >> count;
        QVariantList items;
        bool whole = true;
        for (quint32 i = 0; i < count && ok(); ++i) {
            const std::optional<QVariant> item = read(true);
            if (!item)
                return std::nullopt;
            whole = whole && item->isValid();
            if (whole)
                items.append(*item);
        }
        if (!ok())
            return std::nullopt;
        return whole ? QVariant(items) : QVariant();
    }

    QDataStream& m_in;
};

// Properties Qt reads as one of a set of named values, with the values it
// has: any other number is no value of that set, and Qt's code that takes
// it as one is undefined (a direction of 687,865,856 was read).
struct Enumerated
{
    int property;
    int first;
    int last;
};
constexpr Enumerated enumerated[] = {
    {QTextFormat::LayoutDirection, Qt::LeftToRight, Qt::LayoutDirectionAuto},
    {QTextFormat::CssFloat, QTextFrameFormat::InFlow, QTextFrameFormat::FloatRight},
    {QTextFormat::LineHeightType, QTextBlockFormat::SingleHeight, QTextBlockFormat::LineDistanceHeight},
    {QTextFormat::BlockMarker, int(QTextBlockFormat::MarkerType::NoMarker),
     int(QTextBlockFormat::MarkerType::Checked)},
    {QTextFormat::FontCapitalization, QFont::MixedCase, QFont::Capitalize},
    {QTextFormat::FontStyleHint, QFont::Helvetica, QFont::Fantasy},
    // Flags of a plain enumeration: any combination of its bits.
    {QTextFormat::FontStyleStrategy, 0, 0xffff},
    {QTextFormat::FontHintingPreference, QFont::PreferDefaultHinting, QFont::PreferFullHinting},
    {QTextFormat::FontLetterSpacingType, QFont::PercentageSpacing, QFont::AbsoluteSpacing},
    {QTextFormat::TextVerticalAlignment, QTextCharFormat::AlignNormal, QTextCharFormat::AlignBaseline},
    {QTextFormat::TextUnderlineStyle, QTextCharFormat::NoUnderline, QTextCharFormat::SpellCheckUnderline},
    {QTextFormat::ListStyle, QTextListFormat::ListUpperRoman, QTextListFormat::ListStyleUndefined},
    {QTextFormat::FrameBorderStyle, QTextFrameFormat::BorderStyle_None, QTextFrameFormat::BorderStyle_Outset},
    {QTextFormat::TableCellTopBorderStyle, QTextFrameFormat::BorderStyle_None,
     QTextFrameFormat::BorderStyle_Outset},
    {QTextFormat::TableCellBottomBorderStyle, QTextFrameFormat::BorderStyle_None,
     QTextFrameFormat::BorderStyle_Outset},
    {QTextFormat::TableCellLeftBorderStyle, QTextFrameFormat::BorderStyle_None,
     QTextFrameFormat::BorderStyle_Outset},
    {QTextFormat::TableCellRightBorderStyle, QTextFrameFormat::BorderStyle_None,
     QTextFrameFormat::BorderStyle_Outset},
};

// What every format must hold: each enumerated property one of its values.
void checkEnumerated(QTextFormat& format)
{
    for (const Enumerated& values : enumerated) {
        if (!format.hasProperty(values.property))
            continue;
        const QVariant value = format.property(values.property);
        const int number = value.metaType().id() == QMetaType::Int ? value.toInt() : values.first - 1;
        if (number < values.first || number > values.last)
            format.clearProperty(values.property);
    }
}

// Character formats name the objects a line holds (pictures and the
// editor's own attachments) or, on the mark of a cell's first paragraph,
// the cell; a table or a list is no object characters can be.
bool isObjectOfCharacters(int type)
{
    return type == QTextFormat::NoObject || type == QTextFormat::ImageObject ||
           type == QTextFormat::TableCellObject || type >= QTextFormat::UserObject;
}

double pictureExtent(double points)
{
    return std::isfinite(points) ? std::clamp(points, 0.0, largestMeasure) : 0;
}

// What a character format must hold before text is set in it. A cell's
// spans are the table's structure, which the fragment's cell records give
// and the reader checks; Qt would grow a table's grid to whatever span a
// cell's format claims (a row span of 6,488,066 took gigabytes).
void checkCharacters(QTextFormat& format)
{
    boundFontSizes(format);
    format.clearProperty(QTextFormat::TableCellRowSpan);
    format.clearProperty(QTextFormat::TableCellColumnSpan);
    if (!isObjectOfCharacters(format.objectType()))
        format.clearProperty(QTextFormat::ObjectType);
    for (const int extent : {int(QTextFormat::ImageWidth), int(QTextFormat::ImageHeight)}) {
        if (format.hasProperty(extent))
            format.setProperty(extent, pictureExtent(format.doubleProperty(extent)));
    }
}

} // namespace

void writeFormat(QDataStream& out, const QTextFormat& format)
{
    const QMap<int, QVariant> properties = format.properties();
    struct Kept
    {
        int property;
        const QVariant* value;
        Kind kind;
    };
    std::vector<Kept> kept;
    std::optional<ImageRun> run;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (isBookkeeping(it.key()))
            continue;
        if (it.key() == imageRunProperty) {
            run = imageRunOf(format);
            continue;
        }
        if (const std::optional<Kind> kind = kindOf(it.value(), false))
            kept.push_back({it.key(), &it.value(), *kind});
    }
    out << qint32(format.type()) << quint32(kept.size());
    for (const Kept& property : kept) {
        out << qint32(property.property);
        writeValue(out, *property.value, property.kind);
    }
    const std::shared_ptr<const Bytes> bytes = run ? run->resolveImageData() : nullptr;
    out << bool(bytes);
    if (bytes) {
        out << QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()))
            << run->width << run->height << QString::fromStdString(run->altText.value_or(std::string()))
            << run->altText.has_value();
    }
}

std::optional<QTextFormat> readFormat(QDataStream& in, QTextFormat::FormatType type)
{
    qint32 readType = 0;
    quint32 count = 0;
    in >> readType >> count;
    if (in.status() != QDataStream::Ok || readType != type)
        return std::nullopt;
    QTextFormat format(type);
    ValueReader values(in);
    for (quint32 i = 0; i < count; ++i) {
        qint32 property = 0;
        in >> property;
        const std::optional<QVariant> value = values.read(false);
        if (!value || in.status() != QDataStream::Ok)
            return std::nullopt;
        if (value->isValid() && property >= 0 && !isBookkeeping(property) && property != imageRunProperty)
            format.setProperty(property, *value);
    }
    bool hasRun = false;
    in >> hasRun;
    if (hasRun) {
        QByteArray bytes;
        double width = 0;
        double height = 0;
        QString alt;
        bool hasAlt = false;
        in >> bytes >> width >> height >> alt >> hasAlt;
        ImageRun run = ImageRun::withData(Bytes(bytes.cbegin(), bytes.cend()), pictureExtent(width),
                                          pictureExtent(height),
                                          hasAlt ? std::optional(alt.toStdString()) : std::nullopt);
        format.setProperty(imageRunProperty, QVariant::fromValue(run));
    }
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    checkEnumerated(format);
    if (type == QTextFormat::CharFormat)
        checkCharacters(format);
    return format;
}

} // namespace tarno::fragment
