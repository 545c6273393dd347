/*
 * Builds the settings window: four tabs whose controls are bound to preferences by key, so a
 * change is stored without an OK button. Rows that depend on another preference listen to
 * Preferences::changed and show, hide or relabel themselves. The default-app row works
 * differently: its state lives in members, is filled by answers from DefaultApplication, and is
 * drawn by a stored closure. The font dialog is made on first use, kept, and wired anew at each
 * opening.
 */
#include "Shell/SettingsWindow.h"

#include "Document/NewDocumentPage.h"
#include "Document/Preferences.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/PageSetupLimits.h"
#include "Shell/AppIconView.h"
#include "Shell/DefaultApplication.h"
#include "Shell/HelpSite.h"
#include "Shell/PreferenceBinding.h"
#include "Shell/TarnoVersion.h"
#include "TarnoEngine/FontSizeBounds.h"
#include "Themes/SuiteTheme.h"
#include "Themes/ThemeColorBinding.h"
#include "UIComponents/PaintedButton.h"
#include "UIComponents/SymbolImage.h"
#include "UIComponents/SymbolLabel.h"
#include "UIComponents/TextFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string_view>

#include <algorithm>
#include <limits>

namespace tarno {

namespace {

namespace K = PreferenceKeys;
namespace B = PreferenceBinding;

// Turns a preference key constant into the QString that Preferences takes. The same text serves as
// the object name of the bound controls.
QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Points per shown unit of the custom margins, and the unit's text.
struct MarginUnit
{
    QString text;
    double divisor;
};

// Margins are kept in points, and the divisor turns them into the shown unit: 72 points are 72 /
// 72 = 1 in, or 72 / 28.3465 = 2.54 cm. An empty or unknown stored unit counts as inches.
MarginUnit marginUnit(const QString& stored)
{
    if (stored == QLatin1String("pt"))
        return {QStringLiteral("pt"), 1};
    if (stored == QLatin1String("cm"))
        return {QStringLiteral("cm"), 28.3465};
    return {QStringLiteral("in"), 72};
}

// The colour is resolved when the icon is made and painted into the pixmap, so an icon already
// made keeps its colour.
QIcon symbolIcon(const QString& name)
{
    QPixmap pixmap(32, 32);
    // A new pixmap's contents are undefined, so it is cleared before the symbol is painted over
    // it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    SymbolImage::paint(painter, name, QRectF(0, 0, 32, 32), SuiteTheme::textSecondary().resolved(), 24);
    return QIcon(pixmap);
}

// The label has no parent yet; the layout it is added to gives it one, and with that an owner.
QLabel* secondaryLabel(const QString& text, qreal points)
{
    auto* label = new QLabel(text);
    label->setFont(SuiteTheme::systemFont(points));
    ThemeColorBinding::bind(label, QPalette::WindowText, SuiteTheme::textSecondary());
    return label;
}

// A grouped section: an optional header above a rounded panel of rows.
class Section : public QWidget
{
public:
    explicit Section(const QString& header = {}, QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(6);
        if (!header.isEmpty()) {
            auto* title = new QLabel(header);
            title->setFont(SuiteTheme::systemFont(13, QFont::DemiBold));
            outer->addWidget(title);
        }
        m_panel = new QFrame;
        m_panel->setObjectName(QStringLiteral("settingsPanel"));
        // The selector names the panel alone. A bare background rule would also reach the labels
        // and fields inside it.
        m_panel->setStyleSheet(
            QStringLiteral("#settingsPanel { background: palette(base); border-radius: 8px; }"));
        m_rows = new QVBoxLayout(m_panel);
        m_rows->setContentsMargins(12, 8, 12, 8);
        m_rows->setSpacing(8);
        outer->addWidget(m_panel);
    }

    // Lays out the text at the left, then the control and an optional trailing widget at the
    // right. The row is returned so that a caller can name it or hide all its parts at once, as
    // the header and footer heights do.
    QWidget* addRow(const QString& text, QWidget* control, QWidget* trailing = nullptr)
    {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(new QLabel(text));
        line->addStretch();
        line->addWidget(control);
        if (trailing)
            line->addWidget(trailing);
        m_rows->addWidget(row);
        return row;
    }

    void addWidget(QWidget* widget) { m_rows->addWidget(widget); }

private:
    QFrame* m_panel;
    QVBoxLayout* m_rows;
};

// Wraps a tab's content so that it can still be reached when fitInto() makes the tabs smaller than
// the content. The scroll bars stay hidden, but the wheel still scrolls.
QScrollArea* scrolled(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content take the width of the view; otherwise it would keep its own size hint.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

QWidget* form(std::initializer_list<QWidget*> sections)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    for (QWidget* section : sections)
        column->addWidget(section);
    // Takes up the spare height, so that the sections stay together at the top.
    column->addStretch();
    return page;
}

// With `inverted` the box shows the opposite of the stored value, for a preference that is worded
// as a negative.
QCheckBox* toggle(Preferences& preferences, const char* name, const QString& text, bool inverted = false)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(key(name));
    B::bindToggle(*box, preferences, key(name), inverted);
    return box;
}

// Each option pairs the shown text with the value that is stored. A `width` of 0 sets no minimum.
QComboBox* choice(Preferences& preferences, const char* name, const B::Options& options, int width = 0)
{
    auto* box = new QComboBox;
    box->setObjectName(key(name));
    // Wide enough for its longest item, whichever is chosen.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (width > 0)
        box->setMinimumWidth(width);
    B::bindChoice(*box, preferences, key(name), options);
    return box;
}

// `divisor` is the number of stored units in one shown unit. The default minimum of minus infinity
// sets no lower bound, and an empty `accepts` adds no further test.
QLineEdit* numberField(Preferences& preferences, const char* name, int width, double divisor = 1,
                       int digits = -1, double minimum = -std::numeric_limits<double>::infinity(),
                       std::function<bool(double)> accepts = {})
{
    auto* field = new LineField;
    field->setObjectName(key(name));
    field->setFixedWidth(width);
    field->setAlignment(Qt::AlignRight);
    B::bindNumber(*field, preferences, key(name), divisor, digits, minimum, std::move(accepts));
    return field;
}

// A custom margin of `points` on `side` still leaves a new document's page
// room to write on.
bool marginLeavesTextArea(const Preferences& preferences, const char* side, double points)
{
    // The page is a working copy: the candidate replaces one side while the other three come from
    // the preferences. With 200 stored on the left, a right margin of 100 is therefore judged as
    // the pair 200 and 100. Nothing is stored here.
    PageSetup page = customMarginsPage(preferences);
    // As a string_view the name is compared by its text, not by its address. A name that is none
    // of the first three is taken as the right margin.
    const std::string_view name(side);
    double& margin = name == K::defaultMarginTop      ? page.marginTop
                     : name == K::defaultMarginBottom ? page.marginBottom
                     : name == K::defaultMarginLeft   ? page.marginLeft
                                                      : page.marginRight;
    margin = points;
    return leavesTextArea(page);
}

// The family as the font database names it, without a foundry in brackets.
QString plainFamily(const QString& family)
{
    // Removes one bracketed part at the very end, with the space before it: "Courier [Adobe]"
    // becomes "Courier". Brackets elsewhere in a name stay.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    return QString(family).remove(foundry);
}

// The dialog's list of the current family's faces.
QListView* faceList(QFontDialog* dialog, const QStringList& faces)
{
    // The dialog holds several lists and offers no access to them by role, so the faces' list is
    // known by its content: as many rows as there are faces, and the same first entry. With no
    // faces, or no such list, the result is null and callers must check for it.
    for (QListView* list : dialog->findChildren<QListView*>()) {
        const QAbstractItemModel* model = list->model();
        if (model && !faces.isEmpty() && model->rowCount() == faces.size() &&
            model->index(0, 0).data().toString() == faces.first())
            return list;
    }
    return nullptr;
}

// When the family changes, the dialog keeps a face only by its name and
// otherwise takes the family's first face in the order its files were
// found, often Bold Italic: "Book" in one family is "Regular" in the next.
// The weight and slant the user chose are kept instead.
void keepFaceAcrossFamilies(QFontDialog* dialog, QObject* context)
{
    // What the user last settled on. It is shared with the handler below, which outlives this
    // function, and updated by it.
    struct Face
    {
        QString family;
        int weight = QFont::Normal;
        bool italic = false;
    };
    // Each call adds a handler with a record of its own, so a caller that reuses the dialog must
    // first disconnect the earlier one, as openFontPanel() does. Call it after the dialog's font
    // is set, since the record starts from that font.
    auto wanted = std::make_shared<Face>();
    const QFont opened = dialog->currentFont();
    wanted->family = opened.family();
    // QFontInfo tells the weight and slant of the font really drawn, which can differ from those
    // asked for.
    wanted->weight = QFontInfo(opened).weight();
    wanted->italic = QFontInfo(opened).italic();
    QObject::connect(dialog, &QFontDialog::currentFontChanged, context, [dialog, wanted](const QFont& font) {
        const QString family = font.family();
        const QStringList faces = QFontDatabase::styles(family);
        QListView* list = faceList(dialog, faces);
        // The entry selected in the list is preferred; the font's own style name stands in when
        // there is no list or no selection.
        const QString face = list && list->currentIndex().isValid() ? list->currentIndex().data().toString()
                                                                    : font.styleName();
        // Within one family a change of face is the user's own choice, so it becomes the new wish.
        if (family == wanted->family) {
            wanted->weight = QFontDatabase::weight(family, face);
            wanted->italic = QFontDatabase::italic(family, face);
            return;
        }
        // Recorded before the list is touched: should the selection below announce the font again,
        // that nested call finds the same family and takes the branch above instead of searching
        // once more.
        wanted->family = family;
        if (!list)
            return;
        int best = -1;
        int bestDistance = 0;
        for (int row = 0; row < faces.size(); ++row) {
            // Weights lie between 1 and 1000, so they differ by less than 1000 and a wrong slant
            // always costs more. With upright 700 wanted, Regular (400) scores 300, Bold (700)
            // scores 0 and Bold Italic scores 1000, so Bold is chosen.
            const int distance = std::abs(QFontDatabase::weight(family, faces[row]) - wanted->weight) +
                                 (QFontDatabase::italic(family, faces[row]) != wanted->italic ? 1000 : 0);
            // The strict comparison keeps the earlier face on a tie: with 500 wanted, 400 and 600
            // both score 100 and the first listed wins.
            if (best < 0 || distance < bestDistance) {
                best = row;
                bestDistance = distance;
            }
        }
        // A row of `faces` serves as a row of the list because faceList() matched the two. A face
        // that is already selected is left alone, which spares another change.
        if (best >= 0 && faces[best] != face)
            list->setCurrentIndex(list->model()->index(best, 0));
    });
}

// "Applies to .docx, .doc, and .txt files": the types by their extensions.
QString appliesTo(const QStringList& types)
{
    QStringList extensions;
    for (const QString& type : types)
        extensions.push_back(DefaultApplication::extensionOf(type));
    // The last extension is taken off and glued to the one before it, so the join puts commas
    // between the rest. The size is read again after that: one left means there were two, giving
    // ".docx and .doc"; two or more left call for the comma before "and".
    if (extensions.size() > 1) {
        const QString last = extensions.takeLast();
        extensions.back() +=
            (extensions.size() > 1 ? QStringLiteral(", and ") : QStringLiteral(" and ")) + last;
    }
    return QStringLiteral("Applies to %1 files").arg(extensions.join(QStringLiteral(", ")));
}

} // namespace

const QString SettingsWindow::title = QStringLiteral("Settings");

// The window flag makes this a window of its own even with a parent. The preferences are used by
// reference in the handlers set up here, so they must outlive the window.
SettingsWindow::SettingsWindow(Preferences& preferences, DefaultApplication& defaultApplication,
                               const QString& iconPath, QWidget* parent)
    : QWidget(parent, Qt::Window), m_preferences(preferences), m_defaultApplication(defaultApplication)
{
    setWindowTitle(title);
    setProperty("tarnoPageBackground", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    m_tabs = new QTabWidget(this);
    // `width` and `height` are the window's own constants, which hide QWidget's methods of the
    // same names. They are the tabs' full size and the upper bounds in fitInto().
    m_tabs->setFixedSize(width, height);
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(scrolled(makeGeneralTab()), symbolIcon(QStringLiteral("gear")), QStringLiteral("General"));
    m_tabs->addTab(scrolled(makeEditorTab()), symbolIcon(QStringLiteral("text.alignleft")),
                   QStringLiteral("Editor"));
    m_tabs->addTab(scrolled(makeFormatsTab()), symbolIcon(QStringLiteral("doc")), QStringLiteral("Formats"));
    m_tabs->addTab(makeAboutTab(iconPath), symbolIcon(QStringLiteral("info.circle")),
                   QStringLiteral("About"));
    layout->addWidget(m_tabs, 0, Qt::AlignCenter);
    m_menuBar = new QMenuBar(this);
    layout->setMenuBar(m_menuBar);
    // Fixed at its content's size, the menu bar's height included.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Shrinks the tabs until the window with its title bar fits into `available`, then moves the
// window inside it. The size is worked out from the full constants each time, so a larger area
// lets the tabs grow back.
void SettingsWindow::fitInto(const QRect& available)
{
    // The desktop's title bar is known only once the window has shown.
    constexpr int titleBarAllowance = 40;
    constexpr QSize smallestTabs(320, 200);
    const int titleBar = isVisible() ? frameGeometry().height() - geometry().height() : titleBarAllowance;
    // The tabs have a fixed size, so their minimum size is their present size and the difference
    // is what surrounds them.
    const QSize around = sizeHint() - m_tabs->minimumSize(); // margins and menu bar
    // With 600 available in height, a title bar of 40 and 50 around the tabs, the tabs get at most
    // 600 - 40 - 50 = 510. The smallest size wins over fitting on a tiny screen. std::clamp needs
    // its bounds in order, so the constants must not fall below 320 by 200.
    m_tabs->setFixedSize(
        std::clamp(available.width() - around.width(), smallestTabs.width(), width),
        std::clamp(available.height() - titleBar - around.height(), smallestTabs.height(), height));
    adjustSize();
    // A window neither shown nor moved has no position worth correcting; placing it is left to the
    // desktop.
    if (!isVisible() && !testAttribute(Qt::WA_Moved))
        return;
    const QRect frame = frameGeometry();
    // QRect::right() is the last column inside, hence the + 1: an area 1000 wide from 0 has
    // right() 999, and a frame of 600 may start at 400 at most. When the frame is wider than the
    // area, std::max keeps the bounds in order and the window goes to the left edge.
    const int x = std::clamp(frame.x(), available.left(),
                             std::max(available.left(), available.right() + 1 - frame.width()));
    const int y = std::clamp(frame.y(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - frame.height()));
    if (x != frame.x() || y != frame.y())
        move(x, y);
}

SettingsWindow::~SettingsWindow() = default;

// Builds the General page and leaves two things for later: m_refreshDefaultRow, which redraws the
// default-app row from the members, and m_generalPage, whose appearance eventFilter() watches for.
QWidget* SettingsWindow::makeGeneralTab()
{
    Preferences& p = m_preferences;

    auto* launch = new Section;
    launch->addRow(QStringLiteral("On launch"),
                   choice(p, K::newWindowBehavior,
                          {{QStringLiteral("Show Welcome screen"), QStringLiteral("welcome")},
                           {QStringLiteral("Create blank document"), QStringLiteral("blank")},
                           {QStringLiteral("Show Open dialog"), QStringLiteral("open")}}));
    // The values are whole percentages, stored as numbers and not as the shown text.
    launch->addRow(QStringLiteral("Default zoom"), choice(p, K::defaultZoom,
                                                          {{QStringLiteral("75%"), 75},
                                                           {QStringLiteral("100%"), 100},
                                                           {QStringLiteral("125%"), 125},
                                                           {QStringLiteral("150%"), 150},
                                                           {QStringLiteral("200%"), 200}},
                                                          100));

    auto* defaultApp = new Section(QStringLiteral("Default App"));
    auto* status = new QWidget;
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* statusText = new QLabel;
    statusText->setObjectName(QStringLiteral("defaultAppStatus"));
    texts->addWidget(statusText);
    auto* applies = secondaryLabel(QString(), 11);
    applies->setObjectName(QStringLiteral("defaultAppTypes"));
    texts->addWidget(applies);
    auto* failure = secondaryLabel(QString(), 11);
    failure->setObjectName(QStringLiteral("defaultAppFailure"));
    ThemeColorBinding::bind(failure, QPalette::WindowText, {QColor(215, 0, 21), QColor(255, 69, 58)});
    texts->addWidget(failure);
    statusRow->addLayout(texts);
    statusRow->addStretch();
    auto* setButton = new QPushButton(QStringLiteral("Set as Default"));
    setButton->setObjectName(QStringLiteral("setAsDefaultButton"));
    connect(setButton, &QPushButton::clicked, this, &SettingsWindow::setAsDefault);
    statusRow->addWidget(setButton);
    auto* check = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), 18,
                                  {QColor(40, 205, 65), QColor(50, 215, 75)});
    check->setObjectName(QStringLiteral("defaultAppCheckmark"));
    check->setFixedSize(22, 22);
    statusRow->addWidget(check);
    defaultApp->addWidget(status);
    // The preference says whether the question is suppressed, the box whether it is asked: a
    // checked box stands for a stored false.
    auto* ask = toggle(p, K::suppressDefaultAppPrompt, QStringLiteral("Ask on launch"), true);
    // Replaces the object name toggle() took from the key, which would say the opposite of the
    // box's text.
    ask->setObjectName(QStringLiteral("askOnLaunch"));
    defaultApp->addWidget(ask);
    // The one place that turns the row's state into widgets. Code that changes m_isDefaultApp,
    // m_defaultTypes, m_failure or m_registering must call showDefaultAppState() afterwards for
    // the change to be seen. The widgets are captured as plain pointers, so the closure may run
    // only while the page exists.
    m_refreshDefaultRow = [this, statusText, applies, failure, setButton, check, ask] {
        statusText->setText(m_isDefaultApp ? QStringLiteral("Tarno is your default document editor")
                                           : QStringLiteral("Tarno is not your default document editor"));
        // Once the default, the types Tarno now opens (the launch question
        // leaves Markdown out); before, those Set as Default claims.
        applies->setText(appliesTo(m_isDefaultApp ? m_defaultTypes : DefaultApplication::settingsTypes()));
        failure->setText(m_failure);
        failure->setVisible(!m_failure.isEmpty());
        // The button and the checkmark take turns: one is hidden whenever the other is shown.
        setButton->setVisible(!m_isDefaultApp);
        setButton->setEnabled(!m_registering);
        check->setVisible(m_isDefaultApp);
        ask->setVisible(!m_isDefaultApp);
    };
    // Draws the row from the members' starting values; the desktop is asked when the page first
    // appears.
    m_refreshDefaultRow();

    auto* window = new Section;
    window->addWidget(toggle(p, K::showInspectorOnLaunch, QStringLiteral("Show inspector on launch")));
    window->addWidget(toggle(p, K::showLayoutGuidesDefault, QStringLiteral("Show layout guides by default")));
    window->addWidget(toggle(p, K::showColumnGuidesDefault, QStringLiteral("Show column guides by default")));

    auto* writing = new Section;
    writing->addWidget(toggle(p, K::spellCheckEnabled, QStringLiteral("Spell checking")));
    writing->addWidget(toggle(p, K::grammarCheckEnabled, QStringLiteral("Grammar checking")));
    writing->addWidget(toggle(p, K::autocorrectEnabled, QStringLiteral("Auto-correct")));
    writing->addWidget(toggle(p, K::smartQuotesEnabled, QStringLiteral("Smart quotes and dashes")));

    auto* saving = new Section;
    saving->addWidget(toggle(p, K::showWordCount, QStringLiteral("Show word count in status bar")));
    saving->addRow(QStringLiteral("Auto-save every"), numberField(p, K::autoSaveInterval, 50),
                   secondaryLabel(QStringLiteral("seconds"), 13));

    m_generalPage = form({launch, defaultApp, window, writing, saving});
    // Each appearance of the tab asks the desktop again.
    m_generalPage->installEventFilter(this);
    return m_generalPage;
}

// Builds the Editor page. The family is shown on a flat button that opens the font dialog, and the
// height rows are shown only while their header or footer is switched on.
QWidget* SettingsWindow::makeEditorTab()
{
    Preferences& p = m_preferences;

    auto* font = new Section(QStringLiteral("Default Font"));
    auto* family = new QPushButton;
    family->setObjectName(QStringLiteral("fontFamilyLink"));
    family->setFlat(true);
    family->setCursor(Qt::PointingHandCursor);
    family->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
                              .arg(SuiteTheme::accentBlue().resolved().name()));
    const auto showFamily = [this, family] {
        family->setText(m_preferences.boundValue(key(K::defaultFontName)).toString());
    };
    showFamily();
    // The button shows the stored name, so it follows a choice in the font dialog and a change
    // made elsewhere alike. As the connection's context it also ends the connection when it is
    // destroyed.
    connect(&p, &Preferences::changed, family, [showFamily](const QString& changed) {
        if (changed == key(K::defaultFontName))
            showFamily();
    });
    connect(family, &QPushButton::clicked, this, &SettingsWindow::openFontPanel);
    font->addRow(QStringLiteral("Family"), family);
    font->addRow(QStringLiteral("Size"), numberField(p, K::defaultFontSize, 50),
                 secondaryLabel(QStringLiteral("pt"), 13));

    auto* paragraph = new Section(QStringLiteral("Paragraph Defaults"));
    paragraph->addRow(QStringLiteral("Line spacing"), choice(p, K::defaultLineSpacing,
                                                             {{QStringLiteral("Single (1.0)"), 1.0},
                                                              {QStringLiteral("1.15"), 1.15},
                                                              {QStringLiteral("1.5"), 1.5},
                                                              {QStringLiteral("Double (2.0)"), 2.0}},
                                                             140));
    // The divisor of 1 and the digits of -1 are the defaults, written out to reach the minimum of
    // 0.
    paragraph->addRow(QStringLiteral("Paragraph spacing"),
                      numberField(p, K::defaultParagraphSpacing, 50, 1, -1, 0),
                      secondaryLabel(QStringLiteral("pt"), 13));

    auto* zones = new Section(QStringLiteral("Headers & Footers"));
    // Adds a switch and the height row that depends on it. The lambda itself borrows this
    // function's locals and is called just here, while the handler inside holds copies because it
    // lives on. `flag` is copied as a pointer, so it must point to text that lasts, as the key
    // constants do.
    const auto zone = [&](const char* flag, const QString& text, const char* height, const QString& rowText,
                          const QString& rowName) {
        zones->addWidget(toggle(p, flag, text));
        QWidget* row =
            zones->addRow(rowText, numberField(p, height, 50), secondaryLabel(QStringLiteral("pt"), 13));
        row->setObjectName(rowName);
        const auto follow = [this, row, flag] {
            row->setVisible(m_preferences.boundValue(key(flag)).toBool());
        };
        // Sets the row's visibility from the stored value, since the signal comes only with later
        // changes.
        follow();
        connect(&p, &Preferences::changed, row, [follow, flag](const QString& changed) {
            if (changed == key(flag))
                follow();
        });
    };
    zone(K::showHeaderDefault, QStringLiteral("Show header in new documents"), K::defaultHeaderHeight,
         QStringLiteral("Header height"), QStringLiteral("headerHeightRow"));
    zone(K::showFooterDefault, QStringLiteral("Show footer in new documents"), K::defaultFooterHeight,
         QStringLiteral("Footer height"), QStringLiteral("footerHeightRow"));

    return form({font, paragraph, zones});
}

// Builds the Formats page. The margin preset, the four custom margins and the unit work together:
// a preset writes the margins, "Custom" reveals their fields, and the unit sets how the fields
// show them.
QWidget* SettingsWindow::makeFormatsTab()
{
    Preferences& p = m_preferences;

    auto* page = new Section(QStringLiteral("Page Layout"));
    page->addRow(QStringLiteral("Default page size"),
                 choice(p, K::defaultPageSize,
                        {{QStringLiteral("A4 (210 x 297 mm)"), QStringLiteral("A4")},
                         {QStringLiteral("US Letter (8.5 x 11 in)"), QStringLiteral("Letter")},
                         {QStringLiteral("Legal (8.5 x 14 in)"), QStringLiteral("Legal")}}));
    page->addRow(QStringLiteral("Default orientation"),
                 choice(p, K::defaultOrientation,
                        {{QStringLiteral("Portrait"), QStringLiteral("Portrait")},
                         {QStringLiteral("Landscape"), QStringLiteral("Landscape")}}));
    QComboBox* preset = choice(p, K::defaultMarginPreset,
                               {{QStringLiteral("Normal (1 in)"), QStringLiteral("Normal")},
                                {QStringLiteral("Narrow (0.5 in)"), QStringLiteral("Narrow")},
                                {QStringLiteral("Wide (1.5 in)"), QStringLiteral("Wide")},
                                {QStringLiteral("Custom"), QStringLiteral("Custom")}});
    page->addRow(QStringLiteral("Default margins"), preset);
    // A preset stands for four equal margins: choosing one writes them.
    connect(preset, &QComboBox::activated, this, [this, preset](int index) {
        const QString chosen = preset->itemData(index).toString();
        // In points: 1 in is 72, 0.5 in is 36 and 1.5 in is 108. The 0 stands for "Custom", which
        // writes nothing, so the fields start from the margins stored before.
        const double margin = chosen == QLatin1String("Normal")   ? 72
                              : chosen == QLatin1String("Narrow") ? 36
                              : chosen == QLatin1String("Wide")   ? 108
                                                                  : 0;
        if (margin == 0)
            return;
        for (const char* side :
             {K::defaultMarginTop, K::defaultMarginBottom, K::defaultMarginLeft, K::defaultMarginRight})
            m_preferences.setValue(key(side), margin);
    });

    auto* custom = new QWidget;
    custom->setObjectName(QStringLiteral("customMarginsRow"));
    auto* fields = new QHBoxLayout(custom);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    std::vector<QLineEdit*> marginFields;
    QLabel* rightLabel = nullptr;
    const std::pair<const char*, QString> sides[] = {{K::defaultMarginTop, QStringLiteral("Top")},
                                                     {K::defaultMarginBottom, QStringLiteral("Bottom")},
                                                     {K::defaultMarginLeft, QStringLiteral("Left")},
                                                     {K::defaultMarginRight, QStringLiteral("Right")}};
    // Gives the fields their first divisor; followUnit() below replaces it when the unit changes.
    const MarginUnit unit = marginUnit(p.boundValue(key(K::measurementUnit)).toString());
    for (const auto& [side, text] : sides) {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* label = secondaryLabel(text, 11);
        column->addWidget(label);
        // Shown with two decimals and a minimum of 0. The test reads the other three margins when
        // it is called, so it judges a value against what is stored at that moment.
        QLineEdit* field = numberField(p, side, 60, unit.divisor, 2, 0, [&p, side](double points) {
            return marginLeavesTextArea(p, side, points);
        });
        column->addWidget(field);
        fields->addLayout(column);
        marginFields.push_back(field);
        // Overwritten on each round, so it ends as the last side's label. "Right" must stay last
        // in `sides`, or followUnit() would put its text over another column.
        rightLabel = label;
    }
    rightLabel->setObjectName(QStringLiteral("marginRightLabel"));
    fields->addStretch();
    page->addWidget(custom);
    // Names the unit once, on the last label, and gives the fields the matching divisor. The
    // stored margins are not written here: 36 points go from 0.5 in to 1.27 cm in the fields and
    // stay 36.
    const auto followUnit = [this, marginFields, rightLabel] {
        const MarginUnit shown = marginUnit(m_preferences.boundValue(key(K::measurementUnit)).toString());
        rightLabel->setText(QStringLiteral("Right (%1)").arg(shown.text));
        for (QLineEdit* field : marginFields)
            B::setDivisor(*field, shown.divisor);
    };
    const auto followPreset = [this, custom] {
        custom->setVisible(m_preferences.boundValue(key(K::defaultMarginPreset)).toString() ==
                           QLatin1String("Custom"));
    };
    // Both run once by hand, so that the label and the row's visibility are right before any
    // preference changes.
    followUnit();
    followPreset();
    connect(&p, &Preferences::changed, custom, [followUnit, followPreset](const QString& changed) {
        if (changed == key(K::measurementUnit))
            followUnit();
        if (changed == key(K::defaultMarginPreset))
            followPreset();
    });

    auto* units = new Section(QStringLiteral("Units"));
    units->addRow(QStringLiteral("Measurement units"),
                  choice(p, K::measurementUnit,
                         {{QStringLiteral("Inches (in)"), QStringLiteral("in")},
                          {QStringLiteral("Centimeters (cm)"), QStringLiteral("cm")},
                          {QStringLiteral("Points (pt)"), QStringLiteral("pt")}}));
    auto* caption = secondaryLabel(QStringLiteral("Affects how the custom margins are shown."), 11);
    caption->setWordWrap(true);
    units->addWidget(caption);

    return form({page, units});
}

// Builds the About page, which is added to the tabs without a scroll area. Colours put into style
// sheets here are resolved once, while the page is built.
QWidget* SettingsWindow::makeAboutTab(const QString& iconPath)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(28);

    auto* icon = new AppIconView(iconPath, 64, {14, {QColor(31, 31, 31), QColor(58, 58, 60)}, 34});
    icon->setObjectName(QStringLiteral("aboutIcon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* name = new QLabel(QStringLiteral("Tarno"));
    name->setFont(SuiteTheme::systemFont(20, QFont::DemiBold));
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* version = secondaryLabel(
        QStringLiteral("Version %1 (build %2)").arg(TarnoVersion::shortVersion(), TarnoVersion::build()), 13);
    version->setObjectName(QStringLiteral("aboutVersion"));
    column->addWidget(version, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* tagline = secondaryLabel(QStringLiteral("Writing, refined."), 13);
    // font() gives the label's font for reading, so a copy is changed and set again; the size from
    // secondaryLabel() is kept.
    QFont italic = tagline->font();
    italic.setItalic(true);
    tagline->setFont(italic);
    column->addWidget(tagline, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    const auto separator = [] {
        auto* line = new QFrame;
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        line->setStyleSheet(
            QStringLiteral("background: %1;").arg(SuiteTheme::dividerColor().resolved().name()));
        return line;
    };
    auto* rule = new QHBoxLayout;
    rule->setContentsMargins(24, 0, 24, 0);
    rule->addWidget(separator());
    column->addLayout(rule);

    auto* links = new QVBoxLayout;
    links->setContentsMargins(24, 16, 24, 16);
    links->setSpacing(12);
    const std::pair<const char*, const char*> pages[] = {{"What's New", "/tarno/whats-new"},
                                                         {"Acknowledgements", "/acknowledgements"},
                                                         {"Privacy Policy", "/privacy"},
                                                         {"Terms of Use", "/terms"}};
    for (const auto& [text, path] : pages) {
        auto* link = new QPushButton(QString::fromUtf8(text));
        link->setObjectName(QStringLiteral("aboutLink"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setFont(SuiteTheme::systemFont(14));
        link->setStyleSheet(
            QStringLiteral("QPushButton { border: none; padding: 0; color: %1; text-align: left; }")
                .arg(SuiteTheme::accentBlue().resolved().name()));
        // Copied into a string of its own, which the click handler below can hold after the loop
        // has ended.
        const QString address = QString::fromLatin1(path);
        connect(link, &QPushButton::clicked, this, [this, address] {
            const QUrl url = HelpSite::pageUrl(address);
            // An address that makes no valid URL leaves the click without effect.
            if (!url.isValid())
                return;
            // When m_openUrl is set it receives the address in place of the desktop's browser.
            if (m_openUrl)
                m_openUrl(url);
            else
                QDesktopServices::openUrl(url);
        });
        links->addWidget(link, 0, Qt::AlignLeft);
    }
    // The stretches on both sides centre the links as a block, while inside the block they stay
    // aligned at the left.
    auto* linkBox = new QHBoxLayout;
    linkBox->addStretch();
    linkBox->addLayout(links);
    linkBox->addStretch();
    column->addLayout(linkBox);

    auto* ruleBelow = new QHBoxLayout;
    ruleBelow->setContentsMargins(24, 0, 24, 0);
    ruleBelow->addWidget(separator());
    column->addLayout(ruleBelow);
    column->addSpacing(16);
    auto* copyright = secondaryLabel(QStringLiteral("\u00A9 2026 Tarno. All rights reserved."), 11);
    column->addWidget(copyright, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

// Show comes to the page when the window opens on this tab and when the user returns to it. The
// event is passed on in either case, so the page still handles it.
bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_generalPage && event->type() == QEvent::Show)
        checkIfDefault();
    return QWidget::eventFilter(watched, event);
}

void SettingsWindow::checkIfDefault()
{
    // The answer may come after the window is gone; the guarded pointer is then null and the
    // answer is dropped. Capturing `this` would leave the callback with a dangling pointer.
    const QPointer<SettingsWindow> self(this);
    const QStringList claimed = DefaultApplication::settingsTypes();
    m_defaultApplication.checkDefaultTypes(claimed, [self](const QStringList& ours) {
        if (!self)
            return;
        self->m_defaultTypes = ours;
        // As the launch question decides whether to ask: by who opens Word
        // documents, so that the two never disagree.
        self->m_isDefaultApp = ours.contains(DefaultApplication::defaultType());
        // A failure message is cleared only once Tarno is the default. Otherwise it stays, so the
        // message setAsDefault() has just set survives the check that follows it.
        if (self->m_isDefaultApp)
            self->m_failure.clear();
        self->showDefaultAppState();
        // Emitted last, when the members and the row already agree with the answer.
        emit self->defaultAppChecked();
    });
}

// Asks the desktop to make Tarno the default for the listed types, then checks what came of it.
// m_registering is set from the click to the answer, and a further call in that time returns at
// once.
void SettingsWindow::setAsDefault()
{
    if (m_registering)
        return;
    m_registering = true;
    m_failure.clear();
    // Shows the button disabled and the old failure message gone while the request is under way.
    showDefaultAppState();
    const QPointer<SettingsWindow> self(this);
    m_defaultApplication.makeDefault(DefaultApplication::settingsTypes(), [self](bool succeeded) {
        if (!self)
            return;
        // Cleared before the check: it is the refresh in checkIfDefault()'s answer that enables
        // the button again and shows the message.
        self->m_registering = false;
        self->m_failure = succeeded ? QString() : DefaultApplication::failureMessage();
        // What the desktop now says for each type, not what was asked of it.
        self->checkIfDefault();
    });
}

void SettingsWindow::showDefaultAppState()
{
    // The closure is empty until the General page has been built.
    if (m_refreshDefaultRow)
        m_refreshDefaultRow();
}

// Opens the font dialog on the stored default font. It returns at once; the preferences are
// written when the user accepts, and cancelling stores nothing. Family and size are stored, while
// the face chosen in the dialog is not.
void SettingsWindow::openFontPanel()
{
    const QString stored = m_preferences.boundValue(key(K::defaultFontName)).toString();
    // A stored size of 0 or less is unset for every reader but this window.
    const double storedSize = m_preferences.boundValue(key(K::defaultFontSize)).toDouble();
    // A stored 0 gives the preferences' own default size, and a positive size is brought within
    // the allowed bounds.
    const double size = storedSize > 0 ? boundedFontSize(storedSize) : m_preferences.defaultFontSize();
    // A family that is not installed would be replaced silently by some other font, so the system
    // font is shown instead. The stored name stays unless the user accepts a choice.
    QFont current = installedFamilyOr(stored) == stored ? QFont(stored) : systemFont(size);
    current.setPointSizeF(size);
    // Named by the face it is drawn with, the font opens with that face
    // chosen in the dialog's style list; unnamed, the dialog picks the
    // family's first face, which may be an oblique one.
    current.setStyleName(QFontInfo(current).styleName());

    if (!m_fontDialog) {
        m_fontDialog = new QFontDialog(this);
        // The code below searches the dialog's child widgets, and a native dialog would not offer
        // them.
        m_fontDialog->setOption(QFontDialog::DontUseNativeDialog);
        m_fontDialog->setWindowTitle(QStringLiteral("Fonts"));
        // Families, typefaces and sizes only: the dialog's effects (strikeout,
        // underline) are not part of a default font.
        for (QGroupBox* group : m_fontDialog->findChildren<QGroupBox*>()) {
            // The effects' group is known by the check boxes it holds; the sample's group has none
            // and stays.
            if (!group->findChildren<QCheckBox*>().isEmpty())
                group->hide();
        }
    }
    // The dialog is reused, so the handlers of the last opening go first. Otherwise they would
    // pile up, each with its outdated size or face, and would also react to the font set next. The
    // second call removes the handler of keepFaceAcrossFamilies(), which has this window as its
    // context.
    disconnect(m_fontDialog, &QFontDialog::fontSelected, this, nullptr);
    disconnect(m_fontDialog, &QFontDialog::currentFontChanged, this, nullptr);
    m_fontDialog->setCurrentFont(current);
    keepFaceAcrossFamilies(m_fontDialog, this);
    // Read back from the dialog after the font is set, so the later comparison is between two
    // sizes as the dialog gives them.
    const double opened = m_fontDialog->currentFont().pointSizeF();
    connect(m_fontDialog, &QFontDialog::fontSelected, this, [this, opened](const QFont& chosen) {
        const QString family = plainFamily(chosen.family());
        if (!family.isEmpty())
            m_preferences.setValue(key(K::defaultFontName), family);
        // A choice of family alone keeps the stored size, even one the
        // dialog's size list cannot show exactly.
        if (std::abs(chosen.pointSizeF() - opened) > 0.01)
            m_preferences.setValue(key(K::defaultFontSize), chosen.pointSizeF());
    });
    // The dialog leaves its sample line empty until a writing system is
    // picked; the user sees the face before choosing it.
    for (QGroupBox* group : m_fontDialog->findChildren<QGroupBox*>()) {
        // Filled only when empty, so a sample text the user typed survives a later opening.
        if (QLineEdit* sample = group->findChild<QLineEdit*>(); sample && sample->text().isEmpty())
            sample->setText(QStringLiteral("AaBbYyZz"));
    }
    // open() does not block, unlike exec(); the choice arrives through fontSelected.
    m_fontDialog->open();
}

} // namespace tarno
