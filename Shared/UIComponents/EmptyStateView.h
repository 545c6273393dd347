#pragma once

#include <QWidget>

class QLabel;

namespace tarno {

class SymbolLabel;

// A placeholder for an empty pane: a large faint symbol, a title and a
// subtitle, stacked and centred in whatever space the pane gives it.
class EmptyStateView : public QWidget
{
    Q_OBJECT
public:
    EmptyStateView(const QString& icon, const QString& title, const QString& subtitle,
                   QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    SymbolLabel* symbol() const { return m_symbol; }

private:
    SymbolLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_subtitle;
};

} // namespace tarno
