/*
 * Shows the start screen: templates and "Open existing" on the left, and on the right either a
 * first-run greeting, the recent files or an empty note. Being shown reloads the recent paths,
 * builds a row for each and sends a thread per file to read its facts, which come back to the main
 * thread and repaint that row. Rows refer to files by index into m_recentFiles, so list and rows
 * are rebuilt together, and a generation number tells current answers from old ones. Choosing
 * something records hasOpenedDocument, calls one of the supplied actions and dismisses the view.
 */
#include "Shell/WelcomeView.h"

#include "Document/Preferences.h"
#include "Shell/AppIconView.h"
#include "Shell/RecentDocuments.h"
#include "Shell/TemplateFill.h"
#include "Themes/LiquidGlassBackground.h"
#include "Themes/SuiteLabelStyle.h"
#include "Themes/SuiteTheme.h"
#include "Themes/ThemeColorBinding.h"
#include "UIComponents/PaintedButton.h"
#include "UIComponents/SymbolImage.h"
#include "UIComponents/SymbolLabel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <thread>

namespace tarno {

namespace {

namespace K = PreferenceKeys;

// The least width of the column; leftColumnWidthFor() only ever widens it.
constexpr int leftColumnWidth = 216;
// A template row's insets left and right of the rows, and around its tile.
constexpr int templateRowsInset = 16;
constexpr int templateTileLeft = 12;
constexpr int templateTileSide = 28;
// 12 + 28 + 12 puts the text 52 from the row's left edge. Painting, the column width and
// templateRowText() all rely on this value.
constexpr int templateTextLeft = templateTileLeft + templateTileSide + 12;
constexpr int templateTextRight = 12;
constexpr int hoverMilliseconds = 120;

AppearanceColor tertiaryText()
{
    // Alphas of 66 and 64 out of 255 are both about a quarter opaque, so the text takes on some of
    // what lies behind it.
    return {QColor(0, 0, 0, 66), QColor(255, 255, 255, 64)};
}

AppearanceColor badgeColor(FileTypeBadge::Color color)
{
    using C = FileTypeBadge::Color;
    switch (color) {
    case C::blue:
        return {QColor(0, 122, 255), QColor(10, 132, 255)};
    case C::orange:
        return {QColor(255, 149, 0), QColor(255, 159, 10)};
    case C::green:
        return {QColor(40, 205, 65), QColor(50, 215, 75)};
    case C::grey:
        return {QColor(142, 142, 147), QColor(152, 152, 157)};
    case C::purple:
        return {QColor(175, 82, 222), QColor(191, 90, 242)};
    case C::secondary:
        // Leaves the switch for the text colour below, which also gives the function a result for
        // a value outside the enum.
        break;
    }
    return SuiteTheme::textSecondary();
}

// Scales the alpha the colour already has instead of replacing it: a colour at 0.5 with `alpha`
// 0.1 ends at 0.05.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// Blends the four channels linearly, alpha included: t = 0 gives `from` and t = 1 gives `to`.
// Callers pass the hover amount, which runs between those two.
QColor mix(const QColor& from, const QColor& to, qreal t)
{
    return QColor::fromRgbF(
        from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
        from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

void fillRounded(QPainter& painter, const QRectF& box, qreal radius, const QColor& color)
{
    // A template row at rest has a hover of 0 and hence a transparent background, so this skips
    // building a path for nothing.
    if (color.alpha() == 0)
        return;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, color);
}

QFont templateNameFont()
{
    return SuiteTheme::systemFont(13, QFont::Medium);
}

QFont templateSubtitleFont()
{
    return SuiteTheme::systemFont(11);
}

// The column as wide as its usual width, or as its template rows need to
// show their names and subtitles whole in the system's font.
int leftColumnWidthFor(const std::vector<DocumentTemplate>& templates)
{
    const QFontMetricsF name(templateNameFont());
    const QFontMetricsF subtitle(templateSubtitleFont());
    qreal text = 0;
    for (const DocumentTemplate& item : templates)
        text = std::max({text, name.horizontalAdvance(item.name), subtitle.horizontalAdvance(item.subtitle)});
    // The fixed parts add up to 52 + 12 + 2 * 16 = 96, so the usual 216 leaves 120 for text. A
    // widest line of 130.2 rounds up to 131 and makes the column 227; rounding down could cut that
    // line short.
    return std::max(leftColumnWidth,
                    int(std::ceil(text)) + templateTextLeft + templateTextRight + 2 * templateRowsInset);
}

// Draws `text` in `font` and `color` with its top-left at `origin`, elided to
// `width`; returns the line height used.
qreal drawLine(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
               const QPointF& origin, qreal width)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    // drawText() takes the baseline, so the ascent is added to turn the top-left origin into one.
    painter.drawText(QPointF(origin.x(), origin.y() + metrics.ascent()), shown);
    return metrics.height();
}

// A painted row that eases its hover look in and out; the pointing hand
// shows while the pointer is over it.
class HoverRow : public PaintedButton
{
public:
    using RowPainter = std::function<void(QPainter&, const QRect&, qreal hover)>;

    // The closure handed to the base class reads m_paint and m_hover, which are constructed after
    // the base, so it must not be called before this constructor has finished. It reads m_hover on
    // each paint and so follows the animation.
    explicit HoverRow(RowPainter paint, QWidget* parent = nullptr)
        : PaintedButton([this](QPainter& p, const QRect& r) { m_paint(p, r, m_hover); }, parent),
          m_paint(std::move(paint)), m_animation(new QVariantAnimation(this))
    {
        setCursor(Qt::PointingHandCursor);
        m_animation->setDuration(hoverMilliseconds);
        m_animation->setEasingCurve(QEasingCurve::InOutQuad);
        // Each animation step stores the new amount and asks for a repaint; the painter never
        // reads the animation itself.
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_hover = value.toReal();
            update();
        });
    }

    qreal hoverAmount() const { return m_hover; }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        PaintedButton::enterEvent(event);
        animateTo(1);
    }
    void leaveEvent(QEvent* event) override
    {
        PaintedButton::leaveEvent(event);
        animateTo(0);
    }

private:
    void animateTo(qreal target)
    {
        // Starts from the present amount and not from 0 or 1: a pointer that leaves when the hover
        // is 0.4 eases from 0.4 back to 0 without a jump. The duration stays the same however
        // short the way is.
        m_animation->stop();
        m_animation->setStartValue(m_hover);
        m_animation->setEndValue(target);
        m_animation->start();
    }

    RowPainter m_paint;
    QVariantAnimation* m_animation;
    qreal m_hover = 0;
};

QLabel* label(const QString& text, const QFont& font, const AppearanceColor& color, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    result->setFont(font);
    ThemeColorBinding::bind(result, QPalette::WindowText, color);
    return result;
}

// Wraps `content` in a margin, since a box layout has no margins per item. The box is returned
// without a parent, so the caller must add it to a layout, which then gives it one; `content`
// becomes the box's child.
QWidget* inset(QWidget* content, int left, int top, int right, int bottom)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    layout->addWidget(content);
    return box;
}

// A one-point line in the divider colour.
class Hairline : public QWidget
{
public:
    explicit Hairline(Qt::Orientation orientation, QWidget* parent = nullptr) : QWidget(parent)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is resolved on each paint, so the line follows a change of appearance at its
        // next repaint.
        QPainter(this).fillRect(rect(), SuiteTheme::dividerColor().resolved(this));
    }
};

} // namespace

// Keeps references to `preferences` and `recents`, so both must outlive the view. The templates
// and the icon path are set before the columns are made because makeLeftColumn() reads them.
WelcomeView::WelcomeView(Preferences& preferences, const RecentDocuments& recents, Actions actions,
                         QWidget* parent)
    : QWidget(parent), m_preferences(preferences), m_recents(recents), m_actions(std::move(actions)),
      m_readFacts(&readFileFacts), m_templates(documentTemplates()),
      m_iconPath(QString::fromLatin1(appIconPath))
{
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(makeLeftColumn());
    columns->addWidget(new Hairline(Qt::Vertical, this));
    // The stretch of 1 gives this column all the width that the fixed left column leaves over.
    columns->addWidget(makeRightColumn(), 1);

    // The flag can change elsewhere, for instance in another window, and the right side then has
    // to move on from the first-run page.
    connect(&m_preferences, &Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String(K::hasOpenedDocument))
            updateRightState();
    });
    // Must follow makeRightColumn(), which creates the stack that this switches. The recent files
    // are still empty here, so the page depends on the preference until the first show.
    updateRightState();
}

WelcomeView::~WelcomeView() = default;

void WelcomeView::setIconPath(const QString& path)
{
    m_iconPath = path;
    // Before the left column exists there is nothing to redraw, and the stored path is used once
    // the slot is made.
    if (!m_iconSlot)
        return;
    // The cast relies on makeLeftColumn() giving the slot a QHBoxLayout.
    auto* layout = static_cast<QHBoxLayout*>(m_iconSlot->layout());
    // takeAt() hands over the layout item but does not delete the widget it holds, so both are
    // deleted here; otherwise the old icon would stay under the new one.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(new AppIconView(m_iconPath, 48, {12, {QColor(31, 31, 31), QColor(31, 31, 31)}, 26}));
}

QWidget* WelcomeView::makeLeftColumn()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("welcomeLeftColumn"));
    // Fixed, so that resizing the window changes only the right column.
    column->setFixedWidth(leftColumnWidthFor(m_templates));
    LiquidGlassBackground::placeBehind(column, VisualEffectView::Material::sidebar,
                                       VisualEffectView::BlendingMode::behindWindow);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(28, 24, 28, 16);
    headerRow->setSpacing(10);
    m_iconSlot = new QWidget;
    auto* iconLayout = new QHBoxLayout(m_iconSlot);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(m_iconSlot);
    // Called only after the slot has its layout, because setIconPath() puts the icon into that
    // layout.
    setIconPath(m_iconPath);
    headerRow->addWidget(label(QStringLiteral("Tarno"), SuiteTheme::systemFont(22, QFont::DemiBold),
                               SuiteTheme::textPrimary(), header));
    headerRow->addStretch();
    stack->addWidget(header);
    stack->addWidget(inset(new Hairline(Qt::Horizontal), 20, 0, 20, 0));

    auto* title = new QLabel(QStringLiteral("NEW DOCUMENT"));
    applySuiteLabelStyle(title);
    stack->addWidget(inset(title, 28, 16, 28, 10));

    auto* rows = new QWidget;
    auto* rowStack = new QVBoxLayout(rows);
    rowStack->setContentsMargins(templateRowsInset, 0, templateRowsInset, 0);
    rowStack->setSpacing(2);
    for (const DocumentTemplate& item : m_templates)
        rowStack->addWidget(makeTemplateRow(item));
    stack->addWidget(rows);
    // Takes up the spare height, which keeps the templates at the top and "Open existing" at the
    // bottom.
    stack->addStretch();

    auto* open = new HoverRow([](QPainter& p, const QRect& r, qreal) {
        p.setRenderHint(QPainter::Antialiasing);
        // The painter works directly on the row, so its device is the widget whose appearance the
        // colours are resolved for. The cast would be wrong if a row were painted through a
        // pixmap.
        const QWidget* w = static_cast<QWidget*>(p.device());
        SymbolImage::paint(p, QStringLiteral("folder"), QRectF(r.left() + 12, r.top(), 24, r.height()),
                           SuiteTheme::accentBlue().resolved(w), 16);
        const qreal x = r.left() + 12 + 24 + 10;
        const qreal width = r.right() - 12 - x;
        const QFont name = SuiteTheme::systemFont(13, QFont::Medium);
        const QFont browse = SuiteTheme::systemFont(11);
        // The two lines and the gap of 1 between them are centred as one block: with line heights
        // of 16 and 13 the block is 30, and in a row 46 high it starts 8 below the top.
        const qreal block = QFontMetricsF(name).height() + 1 + QFontMetricsF(browse).height();
        qreal y = r.top() + (r.height() - block) / 2;
        y += drawLine(p, QStringLiteral("Open existing"), name, SuiteTheme::textPrimary().resolved(w), {x, y},
                      width) +
             1;
        drawLine(p, QStringLiteral("Browse files..."), browse, SuiteTheme::textSecondary().resolved(w),
                 {x, y}, width);
    });
    open->setObjectName(QStringLiteral("openExistingRow"));
    open->setFixedHeight(46);
    connect(open, &QAbstractButton::clicked, this, &WelcomeView::openExisting);
    stack->addWidget(inset(open, 16, 8, 16, 14));
    return column;
}

// Both closures copy `item`, so a row does not depend on the reference it was made from.
PaintedButton* WelcomeView::makeTemplateRow(const DocumentTemplate& item)
{
    auto* row = new HoverRow([item](QPainter& p, const QRect& r, qreal hover) {
        p.setRenderHint(QPainter::Antialiasing);
        const QWidget* w = static_cast<QWidget*>(p.device());
        const QColor accent = SuiteTheme::accentBlue().resolved(w);
        // The accent background grows from nothing to 8% opacity as the hover goes from 0 to 1.
        fillRounded(p, r, 6, withAlpha(accent, 0.08 * hover));
        // The tile and its symbol share this tint, which moves from the secondary text colour to
        // the accent in step with the background.
        const QColor tint = mix(SuiteTheme::textSecondary().resolved(w), accent, hover);
        const QRectF tile(r.left() + templateTileLeft, r.top() + (r.height() - templateTileSide) / 2.0,
                          templateTileSide, templateTileSide);
        fillRounded(p, tile, 6, withAlpha(tint, 0.1));
        SymbolImage::paint(p, item.icon, tile, tint, 16);
        const qreal x = r.left() + templateTextLeft;
        const qreal width = r.width() - templateTextLeft - templateTextRight;
        const QFont name = templateNameFont();
        const QFont subtitle = templateSubtitleFont();
        const qreal block = QFontMetricsF(name).height() + 1 + QFontMetricsF(subtitle).height();
        qreal y = r.top() + (r.height() - block) / 2;
        y += drawLine(p, item.name, name, SuiteTheme::textPrimary().resolved(w), {x, y}, width) + 1;
        drawLine(p, item.subtitle, subtitle, SuiteTheme::textSecondary().resolved(w), {x, y}, width);
    });
    row->setObjectName(QStringLiteral("templateRow"));
    // Lets templateRowText() find the row by its template, since the object name is the same for
    // all template rows.
    row->setProperty("templateName", item.name);
    row->setFixedHeight(44);
    connect(row, &QAbstractButton::clicked, this, [this, item] { createFromTemplate(item); });
    return row;
}

// Reports the name and subtitle as the row would show them at its present width, elided where they
// do not fit. It repeats the painter's width and fonts, so a change in makeTemplateRow() has to be
// made here too. An unknown name gives an empty list.
QStringList WelcomeView::templateRowText(const QString& name) const
{
    for (const auto* row : findChildren<const PaintedButton*>(QStringLiteral("templateRow"))) {
        if (row->property("templateName").toString() != name)
            continue;
        const auto item = std::find_if(m_templates.begin(), m_templates.end(),
                                       [&](const DocumentTemplate& t) { return t.name == name; });
        if (item == m_templates.end())
            break;
        const qreal width = row->width() - templateTextLeft - templateTextRight;
        return {QFontMetricsF(templateNameFont()).elidedText(item->name, Qt::ElideRight, width),
                QFontMetricsF(templateSubtitleFont()).elidedText(item->subtitle, Qt::ElideRight, width)};
    }
    return {};
}

// Builds the three pages of the right side. They are added as first run (0), list (1) and empty
// (2), and updateRightState() selects them by these numbers, so the order must not change on its
// own.
QWidget* WelcomeView::makeRightColumn()
{
    auto* column = new QWidget(this);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("RECENT DOCUMENTS"));
    applySuiteLabelStyle(title);
    stack->addWidget(inset(title, 24, 24, 24, 12));

    m_states = new QStackedWidget(column);
    stack->addWidget(m_states, 1);

    // First run.
    auto* firstRun = new QWidget;
    firstRun->setObjectName(QStringLiteral("firstRunOnboarding"));
    auto* welcome = new QVBoxLayout(firstRun);
    welcome->setContentsMargins(0, 0, 0, 0);
    welcome->setSpacing(16);
    welcome->addStretch();
    auto* quiet = label(QStringLiteral("Welcome to the quiet."), SuiteTheme::systemFont(20, QFont::DemiBold),
                        SuiteTheme::textPrimary(), firstRun);
    quiet->setAlignment(Qt::AlignHCenter);
    welcome->addWidget(quiet);
    auto* pitch =
        label(QStringLiteral("Your thoughts deserve a space without distraction. Tarno is a focused "
                             "home for your writing: native, fast, and entirely yours."),
              SuiteTheme::systemFont(14), SuiteTheme::textSecondary(), firstRun);
    pitch->setAlignment(Qt::AlignHCenter);
    pitch->setWordWrap(true);
    welcome->addWidget(inset(pitch, 32, 0, 32, 0));
    auto* start = new HoverRow([](QPainter& p, const QRect& r, qreal) {
        const QWidget* w = static_cast<QWidget*>(p.device());
        p.setFont(SuiteTheme::systemFont(15, QFont::Medium));
        p.setPen(SuiteTheme::accentBlue().resolved(w));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Start Typing"));
    });
    start->setObjectName(QStringLiteral("startTypingButton"));
    // Measured from the same font and words that the closure draws, then widened by 8 on the left
    // and right and by 4 above and below: a text of 90 by 18 gives a button of 106 by 26.
    start->setFixedSize(QFontMetrics(SuiteTheme::systemFont(15, QFont::Medium))
                            .size(0, QStringLiteral("Start Typing"))
                            .grownBy({8, 4, 8, 4}));
    connect(start, &QAbstractButton::clicked, this, &WelcomeView::startTyping);
    welcome->addSpacing(8);
    welcome->addWidget(start, 0, Qt::AlignHCenter);
    welcome->addStretch();
    m_states->addWidget(firstRun);

    // The list.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("recentList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the list take the viewport's width, so rows stretch and elide with the window instead
    // of running out of sight sideways.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    m_recentList = new QVBoxLayout(list);
    m_recentList->setContentsMargins(12, 0, 12, 12);
    m_recentList->setSpacing(2);
    // This stretch stays last: rebuildRecentRows() inserts rows ahead of it, and it holds a short
    // list at the top.
    m_recentList->addStretch();
    scroll->setWidget(list);
    m_states->addWidget(scroll);

    // Empty state.
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* nothing = new QVBoxLayout(empty);
    nothing->setSpacing(12);
    nothing->addStretch();
    auto* symbol = new SymbolLabel(QStringLiteral("doc.text"), 22, SuiteTheme::dividerColor(), empty);
    symbol->setFixedSize(28, 28);
    nothing->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* recentWork = label(QStringLiteral("Your recent work will appear here."), SuiteTheme::systemFont(15),
                             SuiteTheme::textPrimary(), empty);
    recentWork->setAlignment(Qt::AlignHCenter);
    nothing->addWidget(recentWork);
    auto* hint = label(QStringLiteral("Open or create a document to get started."),
                       SuiteTheme::systemFont(13), SuiteTheme::textSecondary(), empty);
    hint->setAlignment(Qt::AlignHCenter);
    nothing->addWidget(hint);
    nothing->addStretch();
    m_states->addWidget(empty);
    return column;
}

// The row keeps an index and looks the item up on each paint, so facts that arrive later appear
// after a plain repaint. The index holds only as long as the list it was made for, which is why a
// reload replaces the rows.
PaintedButton* WelcomeView::makeRecentRow(int index)
{
    const QPointer<WelcomeView> self(this);
    auto* row = new HoverRow([self, index](QPainter& p, const QRect& r, qreal) {
        // Paints nothing if the view is gone or the list has become shorter than this index.
        if (!self || index >= int(self->m_recentFiles.size()))
            return;
        const RecentFileItem& item = self->m_recentFiles[size_t(index)];
        p.setRenderHint(QPainter::Antialiasing);
        const QWidget* w = static_cast<QWidget*>(p.device());

        const FileTypeBadge badge = fileTypeBadge(item.extension());
        const QColor badgeTint = badgeColor(badge.color).resolved(w);
        const QFont badgeFont = SuiteTheme::systemFont(9, QFont::Bold);
        const qreal badgeHeight = QFontMetricsF(badgeFont).height() + 8;
        // The box has a fixed width of 40, so the names of all rows start at the same place
        // whatever the badge says.
        const QRectF badgeBox(r.left() + 12, r.top() + (r.height() - badgeHeight) / 2, 40, badgeHeight);
        fillRounded(p, badgeBox, 4, withAlpha(badgeTint, 0.1));
        p.setFont(badgeFont);
        p.setPen(badgeTint);
        p.drawText(badgeBox, Qt::AlignCenter,
                   // The insets give way before the text does.
                   QFontMetricsF(badgeFont).elidedText(badge.text, Qt::ElideRight, badgeBox.width() - 2));

        const QRectF chevron(r.right() - 12 - 10, r.top(), 10, r.height());
        SymbolImage::paint(p, QStringLiteral("chevron.right"), chevron, tertiaryText().resolved(w), 10,
                           QFont::Medium);

        const qreal x = badgeBox.right() + 12;
        // What lies between badge and chevron, less a gap of 12 on either side.
        const qreal width = chevron.left() - 12 - x;
        const QFont name = SuiteTheme::systemFont(13, QFont::Medium);
        const QFont detail = SuiteTheme::systemFont(11);
        const qreal block = QFontMetricsF(name).height() + 2 + QFontMetricsF(detail).height();
        qreal y = r.top() + (r.height() - block) / 2;
        y += drawLine(p, item.displayName(), name, SuiteTheme::textPrimary().resolved(w), {x, y}, width) + 2;
        // Where the next detail starts. It moves on only when a date is drawn, so a size without a
        // date begins at the left edge of the text.
        qreal detailX = x;
        if (item.facts.modified) {
            const QString when = relativeDateText(*item.facts.modified, QDateTime::currentDateTime());
            drawLine(p, when, detail, SuiteTheme::textSecondary().resolved(w), {detailX, y}, width);
            detailX += QFontMetricsF(detail).horizontalAdvance(when) + 8;
        }
        // The size gets what the date left over, never less than 0: with x = 64, a width of 200
        // and a date 210 wide, detailX is 282 and 264 - 282 would be negative.
        if (item.facts.size)
            drawLine(p, sizeString(*item.facts.size), detail, tertiaryText().resolved(w), {detailX, y},
                     std::max<qreal>(0, x + width - detailX));
    });
    row->setObjectName(QStringLiteral("recentRow"));
    row->setFixedHeight(48);
    connect(row, &QAbstractButton::clicked, this, [this, index] {
        if (index < int(m_recentFiles.size()))
            openRecentFile(m_recentFiles[size_t(index)]);
    });
    return row;
}

void WelcomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // only a show made by the program reloads the list.
    if (!event->spontaneous())
        loadRecentFiles();
}

void WelcomeView::loadRecentFiles()
{
    // Raised before anything else changes, so answers still on their way from an earlier load no
    // longer match and are dropped.
    ++m_generation;
    m_recentFiles.clear();
    const QStringList& paths = m_recents.paths();
    // Takes the first maximumRecentCount paths in the order given. The items have no facts yet, so
    // their rows show only badge and name at first.
    for (qsizetype i = 0; i < paths.size() && i < maximumRecentCount; ++i) {
        RecentFileItem item;
        item.path = paths[i];
        m_recentFiles.push_back(std::move(item));
    }
    // A recent file proves that a document was opened before, so the greeting will not come back
    // when the list is later emptied.
    if (!m_recentFiles.empty())
        m_preferences.setValue(QLatin1String(K::hasOpenedDocument), true);
    // Comes after the list is complete, as one row is made per item, and before the threads start,
    // so an answer finds its row in place.
    rebuildRecentRows();
    updateRightState();

    // One thread per file: a file on a stalled mount holds up only its own
    // row. The threads outlive nothing they touch: the answer goes to the
    // main thread, which drops it when the view is gone or has reloaded.
    const QPointer<WelcomeView> self(this);
    const int generation = m_generation;
    for (int index = 0; index < int(m_recentFiles.size()); ++index) {
        // Path and reader are copied while still on the main thread; the worker never touches the
        // view's members.
        std::thread([self, generation, index, path = m_recentFiles[size_t(index)].path, read = m_readFacts] {
            const FileFacts facts = read ? read(path) : FileFacts{};
            // The application object may already be gone when a slow read ends, and the answer is
            // then discarded.
            QCoreApplication* app = QCoreApplication::instance();
            if (!app)
                return;
            // Posted to the application and not to the view, because the view could be destroyed
            // at any time from the worker's point of view. `self` is tested only inside the queued
            // call, on the thread where widgets are deleted.
            QMetaObject::invokeMethod(
                app,
                [self, generation, index, facts] {
                    if (self)
                        self->factsArrived(generation, index, facts);
                },
                Qt::QueuedConnection);
        }).detach();
    }
}

void WelcomeView::factsArrived(int generation, int index, const FileFacts& facts)
{
    // The generation test rejects answers for a replaced list, where the same index may mean
    // another file; the size test guards the access below.
    if (generation != m_generation || index >= int(m_recentFiles.size()))
        return;
    RecentFileItem& item = m_recentFiles[size_t(index)];
    item.facts = facts;
    // Set even when the facts came back empty, so it means "answered" and not "has a date or
    // size".
    item.factsLoaded = true;
    if (index < int(m_recentRows.size()))
        m_recentRows[size_t(index)]->update();
    emit recentFileUpdated(index);
}

void WelcomeView::rebuildRecentRows()
{
    // Deleting a widget also takes it out of its layout, so the list is left with only its
    // stretch.
    for (PaintedButton* row : m_recentRows)
        delete row;
    m_recentRows.clear();
    for (int index = 0; index < int(m_recentFiles.size()); ++index) {
        PaintedButton* row = makeRecentRow(index);
        // Inserting at `index` keeps the rows in list order and ahead of the stretch.
        m_recentList->insertWidget(index, row);
        m_recentRows.push_back(row);
    }
}

WelcomeView::RightState WelcomeView::rightState() const
{
    // Files to show win over the preference. Only with an empty list does the preference decide
    // between the greeting and the empty note.
    if (!m_recentFiles.empty())
        return RightState::list;
    return m_preferences.hasOpenedDocument() ? RightState::empty : RightState::firstRun;
}

void WelcomeView::updateRightState()
{
    // The numbers are the positions at which makeRightColumn() added the pages.
    switch (rightState()) {
    case RightState::firstRun:
        m_states->setCurrentIndex(0);
        break;
    case RightState::list:
        m_states->setCurrentIndex(1);
        break;
    case RightState::empty:
        m_states->setCurrentIndex(2);
        break;
    }
}

void WelcomeView::createFromTemplate(const DocumentTemplate& chosen)
{
    m_preferences.setValue(QLatin1String(K::hasOpenedDocument), true);
    // Without a newDocument action, or when it returns null, the view is still dismissed and no
    // template is filled in.
    QWidget* window = m_actions.newDocument ? m_actions.newDocument() : nullptr;
    dismiss();
    if (window)
        fillWithTemplate(*window, chosen.name, m_preferences);
}

void WelcomeView::openRecentFile(const RecentFileItem& item)
{
    const QString path = item.path; // the item goes with the view
    m_preferences.setValue(QLatin1String(K::hasOpenedDocument), true);
    if (m_actions.openFile)
        m_actions.openFile(path);
    dismiss();
}

void WelcomeView::openExisting()
{
    // Recorded before the dialog is shown, so the flag is set whatever the user does there.
    m_preferences.setValue(QLatin1String(K::hasOpenedDocument), true);
    if (m_actions.showOpenDialog)
        m_actions.showOpenDialog();
    dismiss();
}

// Opens a plain new document; unlike createFromTemplate() it ignores the returned window and fills
// nothing in.
void WelcomeView::startTyping()
{
    m_preferences.setValue(QLatin1String(K::hasOpenedDocument), true);
    if (m_actions.newDocument)
        m_actions.newDocument();
    dismiss();
}

void WelcomeView::dismiss()
{
    // A supplied dismiss action replaces closing altogether, so it has to hide or close the window
    // itself. Without one the top-level window is closed.
    if (m_actions.dismiss) {
        m_actions.dismiss();
        return;
    }
    window()->close();
}

// Rows are buttons and take left presses themselves, so a drag starts only from the area around
// them. windowHandle() is null until the native window exists, hence the test before the move.
void WelcomeView::mousePressEvent(QMouseEvent* event)
{
    // The window has no title bar of its own to drag: its background moves it.
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

} // namespace tarno
