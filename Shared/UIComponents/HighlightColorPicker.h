#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;

namespace tarno {

class HighlightPopover;

// The split highlight button: the left half applies the shown highlight at
// once, the right half opens a popover of eight presets and "No Highlight".
// It never touches text: it reports the colour to apply (none removes the
// highlight) and keeps its colour, as the owner's, up to date. It remembers
// the preset last picked in it and offers that when the owner's colour is
// absent. 40 x 30 points; it never takes keyboard focus.
class HighlightColorPicker : public QWidget
{
    Q_OBJECT
public:
    struct Preset
    {
        QString name;
        QColor color;
    };
    static const std::vector<Preset>& presetColors();

    explicit HighlightColorPicker(std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);

    std::optional<QColor> color() const { return m_color; }
    void setColor(std::optional<QColor> color);
    std::optional<QColor> lastAppliedColor() const { return m_lastAppliedColor; }

    bool isPopoverShown() const { return m_showPopover; }
    void setPopoverShown(bool shown);
    // The open popover, or nullptr.
    HighlightPopover* popover() const { return m_popover; }

    // Whether a preset counts as the owner's colour: within 0.05 in each of
    // red, green and blue (sRGB), alpha ignored. The remembered preset does
    // not count.
    bool isSelected(const QColor& preset) const;

    QAbstractButton* applyButton() const { return m_applyButton; }
    QAbstractButton* chevronButton() const { return m_chevronButton; }

    // The popover's actions.
    void choosePreset(const QColor& preset);
    void chooseNoHighlight();

signals:
    // The user changed the colour; color() already holds it.
    void colorEdited(std::optional<QColor> color);
    // The colour to apply to the selection, or none to remove the highlight.
    void colorChange(std::optional<QColor> color);

private:
    void applyClicked();
    void paintApplyButton(QPainter& painter, const QRect& rect);
    void paintChevronButton(QPainter& painter, const QRect& rect);

    std::optional<QColor> m_color;
    std::optional<QColor> m_lastAppliedColor;
    bool m_showPopover = false;
    QAbstractButton* m_applyButton;
    QAbstractButton* m_chevronButton;
    QPointer<HighlightPopover> m_popover;
};

} // namespace tarno
