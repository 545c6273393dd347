/*
 * Shows a document's headings as a clickable list, or a hint when there are none. setEntries()
 * keeps the entries and builds one list row for each in the same order, so a row number is also an
 * index into the entries. The level travels to the row delegate as item data, where it becomes the
 * indent. Clicks leave as signals: the panel neither reads the document nor moves the caret.
 */
#include "Window/OutlineSidebar.h"

#include "Themes/SuiteTheme.h"
#include "Window/SidebarParts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyledItemDelegate>

namespace tarno {

namespace {

// Set on each item by setEntries() and read back by the delegate when it paints.
constexpr int levelRole = Qt::UserRole + 1;

// Indents each row by its level: 12 points, and 12 more per level below 1.
class OutlineRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented = option;
        const int level = index.data(levelRole).toInt();
        // Only the left edge moves, so a deeper row has less width for its title: level 1 starts
        // 12 points in, level 3 starts 12 + 2 * 12 = 36 points in.
        indented.rect.setLeft(option.rect.left() + 12 + (level - 1) * 12);
        indented.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(size.height() + 6);
        return size;
    }
};

} // namespace

OutlineSidebar::OutlineSidebar(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    auto* title = makeSecondaryLabel(QStringLiteral("DOCUMENT OUTLINE"), 11, this, 1.0, QFont::Medium);
    QFont font = title->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    title->setFont(font);
    header->addWidget(title);
    header->addStretch(1);
    m_refresh = makeSymbolButton(QStringLiteral("arrow.clockwise"), 11, this);
    m_refresh->setToolTip(QStringLiteral("Refresh outline"));
    m_close = makeSymbolButton(QStringLiteral("xmark"), 11, this);
    header->addWidget(m_refresh);
    header->addWidget(m_close);
    column->addLayout(header);
    column->addWidget(makeDividerLine(this));

    m_empty = makeSecondaryLabel(
        QStringLiteral("No headings found.\nApply heading styles to see the outline."), 11, this);
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(16, 16, 16, 16);
    column->addWidget(m_empty);

    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    // The view does not take ownership of a delegate, so the list is made its parent to have it
    // deleted.
    m_list->setItemDelegate(new OutlineRowDelegate(m_list));
    // Row heights differ because the fonts vary with the level.
    m_list->setUniformItemSizes(false);
    // A click on a heading leaves the keyboard focus where it was.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    column->addWidget(m_list, 1);
    // Takes up the spare height while the list is hidden, which keeps the header and the hint at
    // the top.
    column->addStretch(0);

    connect(m_refresh, &QAbstractButton::clicked, this, &OutlineSidebar::refreshRequested);
    connect(m_close, &QAbstractButton::clicked, this, &OutlineSidebar::closeRequested);
    // The location is looked up at the time of the click, so it is that of the latest
    // setEntries().
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < int(m_entries.size()))
            emit entryActivated(m_entries[size_t(row)].charLocation);
    });
    // Starts with the hint showing and the list hidden.
    setEntries({});
}

// Replaces the whole list. The entries are stored before the rows are built, and the list and the
// hint are never both shown.
void OutlineSidebar::setEntries(std::vector<OutlineEntry> entries)
{
    m_entries = std::move(entries);
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    const QFont fonts[] = {SuiteTheme::systemFont(12, QFont::DemiBold),
                           SuiteTheme::systemFont(11, QFont::DemiBold), SuiteTheme::systemFont(11)};
    for (const OutlineEntry& entry : m_entries) {
        auto* item = new QListWidgetItem(entry.title);
        item->setData(levelRole, entry.level);
        // Levels count from 1. Level 1 takes index 0, level 2 index 1, and level 3 or deeper
        // shares index 2: level 5 gives min(5, 3) - 1 = 2.
        item->setFont(fonts[std::min(entry.level, 3) - 1]);
        m_list->addItem(item);
    }
    m_list->setUpdatesEnabled(true);
    const bool empty = m_entries.empty();
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
}

} // namespace tarno
