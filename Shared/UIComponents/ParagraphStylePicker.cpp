/*
 * Fills a pop-up from a fixed table of styles and keeps its selection tied to m_selectedStyle,
 * which is written only by the constructor and setSelectedStyle(). A pick arrives through the
 * pop-up's activated signal and goes out as styleChange, after which syncSelection() puts the
 * pop-up back on the owner's style. An owner that calls setSelectedStyle() while handling the
 * signal has its new style in place before that sync.
 */
#include "UIComponents/ParagraphStylePicker.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/PopUpButton.h"

#include <QHBoxLayout>

#include <algorithm>

namespace tarno {
namespace {

struct StyleItem
{
    const char* name;
    int size;
    bool bold;
    bool italic;
    bool separatorAfter;
};

constexpr StyleItem styleItems[] = {
    {"Body", 12, false, false, false},     {"Title", 18, true, false, false},
    {"Heading 1", 16, true, false, false}, {"Heading 2", 14, true, false, false},
    {"Heading 3", 13, true, false, false}, {"Heading 4", 12, true, false, true},
    {"Caption", 10, false, true, false},   {"Quote", 12, false, true, true},
    {"Term", 12, true, false, false},      {"Definition", 12, false, false, false},
};

// Items never grow past this, so the menu stays compact.
constexpr int maxItemPixels = 14;
constexpr int itemLineHeight = 18;
const QString defaultStyle = QStringLiteral("Body");

} // namespace

ParagraphStylePicker::ParagraphStylePicker(const QString& selectedStyle, int width, QWidget* parent)
    : QWidget(parent), m_selectedStyle(selectedStyle), m_popUp(new PopUpButton(width, this))
{
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_popUp);

    for (const StyleItem& item : styleItems) {
        // Title (18) and Heading 1 (16) both come down to 14 here, the size of Heading 2, while
        // Caption keeps its 10.
        QFont font = SuiteTheme::systemFont(std::min(item.size, maxItemPixels),
                                            item.bold ? QFont::Bold : QFont::Normal);
        font.setItalic(item.italic);
        m_popUp->addItem(QString::fromLatin1(item.name));
        // Separators take up rows too, so the index comes from the pop-up and not from the table:
        // Heading 4 is row 5, its separator row 6, and Caption row 7.
        const int index = m_popUp->count() - 1;
        m_popUp->setItemData(index, font, Qt::FontRole);
        m_popUp->setItemData(index, QSize(0, itemLineHeight), Qt::SizeHintRole);
        if (item.separatorAfter)
            m_popUp->insertSeparator(m_popUp->count());
    }
    syncSelection();
    // QComboBox emits activated for the user's choices but not for setCurrentIndex(), so
    // syncSelection() cannot set off another styleChange.
    connect(m_popUp, &QComboBox::activated, this, &ParagraphStylePicker::itemPicked);
}

void ParagraphStylePicker::setSelectedStyle(const QString& style)
{
    m_selectedStyle = style;
    syncSelection();
}

void ParagraphStylePicker::syncSelection()
{
    const QString wanted = m_selectedStyle.isEmpty() ? defaultStyle : m_selectedStyle;
    if (m_popUp->selectedTitle() == wanted && m_popUp->currentIndex() >= 0)
        return;
    // A style outside the list (a callout, say) selects nothing.
    m_popUp->selectItemWithTitle(wanted);
}

void ParagraphStylePicker::pick(const QString& title)
{
    const int index = m_popUp->indexOfTitle(title);
    if (index < 0)
        return;
    m_popUp->setCurrentIndex(index);
    // setCurrentIndex() alone would not reach itemPicked().
    emit m_popUp->activated(index);
}

void ParagraphStylePicker::itemPicked(int index)
{
    if (index < 0)
        return;
    const QString title = m_popUp->itemText(index);
    emit styleChange(title);
    syncSelection();
}

} // namespace tarno
