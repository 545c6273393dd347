/*
 * Shows the document's comments as a scrolling list of cards, with a count in the header and a
 * notice when there are none. setEntries() replaces the whole list and builds the first batch of
 * cards; scrolling near the end builds the next, so a long list does not create all its widgets at
 * once. Clicks only emit signals carrying the entry: the list stays as it is until setEntries() is
 * called again.
 */
#include "Window/CommentsSidebar.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/EmptyStateView.h"
#include "Window/SidebarParts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace tarno {

namespace {

// A card: a click anywhere on it goes to its comment.
class CommentCard : public QWidget
{
public:
    CommentCard(std::function<void()> activate, QWidget* parent)
        : QWidget(parent), m_activate(std::move(activate))
    {
    }

protected:
    // Acts on release, and only inside the card, so dragging off before letting go cancels the
    // click. The labels let the mouse events through to the card, while the buttons keep theirs,
    // so Delete does not also go to the comment.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_activate();
    }

private:
    std::function<void()> m_activate;
};

QPushButton* linkButton(const QString& text, const QColor& color, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFont(SuiteTheme::systemFont(11));
    button->setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    // name() gives the colour as #rrggbb, so any transparency in it is dropped.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }").arg(color.name()));
    return button;
}

} // namespace

CommentsSidebar::CommentsSidebar(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    auto* title = new QLabel(QStringLiteral("Comments"), this);
    title->setFont(SuiteTheme::systemFont(13, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    m_badge = makeSecondaryLabel(QStringLiteral("0"), 11, this, 1.0, QFont::Medium);
    m_badge->setContentsMargins(6, 2, 6, 2);
    QColor capsule = SuiteTheme::textSecondary().resolved(this);
    capsule.setAlphaF(0.15);
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,%4); border-radius: 8px; }")
                               .arg(capsule.red())
                               .arg(capsule.green())
                               .arg(capsule.blue())
                               .arg(capsule.alphaF()));
    header->addWidget(m_badge);
    m_close = makeSymbolButton(QStringLiteral("xmark"), 10, this);
    header->addWidget(m_close);
    column->addLayout(header);
    column->addWidget(makeDividerLine(this));

    m_empty =
        new EmptyStateView(QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("No comments yet"),
                           QStringLiteral("Select text and use Review > Add Comment"), this);
    column->addWidget(m_empty, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll, 1);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // True within one viewport height of the end: with a maximum of 2000 and a viewport of
        // 600, from 1400 on. New cards are thus in place before the user reaches the last one.
        if (value >= m_scroll->verticalScrollBar()->maximum() - m_scroll->viewport()->height())
            buildMoreCards();
    });
    connect(m_close, &QAbstractButton::clicked, this, &CommentsSidebar::closeRequested);
    // Creates the list widget and its layout, which cards() and buildMoreCards() use without a
    // null check, and shows the empty notice.
    setEntries({});
}

void CommentsSidebar::setEntries(std::vector<CommentEntry> entries)
{
    m_entries = std::move(entries);
    m_badge->setText(QString::number(m_entries.size()));
    m_listWidget = new QWidget;
    m_listLayout = new QVBoxLayout(m_listWidget);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // Keeps a short list at the top. It must stay the last item, since cards are inserted just
    // before it.
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_listWidget); // deletes the previous list
    m_built = 0;
    buildMoreCards();
    const bool empty = m_entries.empty();
    // Both views have the same stretch in the column, so exactly one may be visible if it is to
    // fill the space.
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
}

// Returns only the cards built so far, which can be fewer than the entries. Dividers are told
// apart by object name, and the stretch has no widget.
QList<QWidget*> CommentsSidebar::cards() const
{
    QList<QWidget*> cards;
    for (int k = 0; k < m_listLayout->count(); ++k) {
        QWidget* widget = m_listLayout->itemAt(k)->widget();
        if (widget && widget->objectName() == QLatin1String("commentCard"))
            cards.push_back(widget);
    }
    return cards;
}

void CommentsSidebar::buildMoreCards()
{
    // With 130 entries and a batch of 50, successive calls build 50, 50 and 30 cards; after that
    // the end equals m_built and a call does nothing.
    const int end = std::min(int(m_entries.size()), m_built + cardBatch);
    for (; m_built < end; ++m_built) {
        // Before the closing stretch.
        m_listLayout->insertWidget(m_listLayout->count() - 1, makeCard(m_entries[size_t(m_built)]));
        m_listLayout->insertWidget(m_listLayout->count() - 1, makeDividerLine(m_listWidget));
    }
}

QWidget* CommentsSidebar::makeCard(const CommentEntry& entry)
{
    // The handlers each hold their own copy of the entry, not a reference into m_entries, whose
    // contents setEntries() replaces.
    auto* card = new CommentCard([this, entry] { emit goToRequested(entry); }, m_listWidget);
    card->setObjectName(QStringLiteral("commentCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* excerpt = makeSecondaryLabel(QLatin1Char('"') + entry.excerpt + QLatin1Char('"'), 11, card);
    QFont italic = excerpt->font();
    italic.setItalic(true);
    excerpt->setFont(italic);
    excerpt->setWordWrap(true);
    // Measured after the italic font is set. Two lines at most are shown, so a spacing of 14 caps
    // the label at 28 and the rest is cut off.
    excerpt->setMaximumHeight(excerpt->fontMetrics().lineSpacing() * 2);
    excerpt->setObjectName(QStringLiteral("excerpt"));
    auto* text = new QLabel(entry.text, card);
    text->setFont(SuiteTheme::systemFont(12));
    text->setWordWrap(true);
    // The comment itself gets up to four lines; the card does not grow to show more.
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 4);
    text->setObjectName(QStringLiteral("text"));
    column->addWidget(excerpt);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton* goTo = linkButton(QStringLiteral("Go to"), SuiteTheme::accentBlue().resolved(card), card);
    QPushButton* remove = linkButton(QStringLiteral("Delete"), QColor(0xFF, 0x3B, 0x30), card);
    buttons->addWidget(goTo);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(goTo, &QPushButton::clicked, this, [this, entry] { emit goToRequested(entry); });
    // Only asks for the deletion; the card stays until the owner passes in a new list.
    connect(remove, &QPushButton::clicked, this, [this, entry] { emit deleteRequested(entry); });
    return card;
}

} // namespace tarno
