#pragma once

// A typeset formula in the editor's text: an object character of type
// TextObjects::formula whose char format holds the formula's SVG, its size
// in points, its LaTeX source (TextKeys::mathLatex) and, for every writer
// that saves pictures, a PNG of it as the engine image run
// (imageRunProperty). It is drawn from the SVG at any zoom.

#include "Platform/TextPropertyIds.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QObject>
#include <QSizeF>
#include <QTextFormat>
#include <QTextObjectInterface>

#include <memory>
#include <optional>

class QSvgRenderer;
class QTextDocument;

namespace tarno {

namespace FormulaProperties {
// The SVG (QByteArray) as the typesetter gave it.
inline constexpr int svg = TextPropertyId::formulaSvg;
// How far the formula reaches below the text's baseline, in points (double).
// Qt's own layout sits every object on the baseline; a layout that honours
// this moves the formula down by it.
inline constexpr int descent = TextPropertyId::formulaDescent;
// True when the formula takes the palette's text colour each time it is
// drawn (light and dark appearance) instead of a fixed colour.
inline constexpr int followsTextColor = TextPropertyId::formulaFollowsTextColor;
} // namespace FormulaProperties

// One formula's picture: the SVG, its size and descent in points.
struct FormulaImage
{
    QByteArray svg;
    QSizeF size;
    double descent = 0;
};

// Reads the size from the SVG's viewBox (1000 units are one em, so one
// point size): nothing when it has none, or when it is empty or larger than
// maxEms in either direction (a formula bigger than any page).
std::optional<FormulaImage> formulaImageFromSvg(const QByteArray& svg, double pointSize);
inline constexpr double maxEms = 200;

// The char format of a formula character. `color` is the colour it is drawn
// in; an invalid colour means the palette's text colour.
QTextCharFormat formulaFormat(const FormulaImage& image, const QString& latex, const QColor& color);
bool isFormula(const QTextFormat& format);

// Registers the formula handler on the document's current layout (again
// after each QTextDocument::setDocumentLayout). Owned by the document.
void registerFormulaHandler(QTextDocument* document);
void registerFormulaHandler(QTextDocument* document, QAbstractTextDocumentLayout* layout);

class FormulaAttachmentCell : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit FormulaAttachmentCell(QObject* parent = nullptr);
    ~FormulaAttachmentCell() override;

    QSizeF intrinsicSize(QTextDocument* document, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int posInDocument,
                    const QTextFormat& format) override;

private:
    QHash<QByteArray, std::shared_ptr<QSvgRenderer>> m_renderers;
};

} // namespace tarno
