#pragma once

#include <QWidget>

namespace tarno {

// A translucent backdrop: a tint chosen by the material, painted
// semi-transparent over what lies beneath it in the window. There is no
// compositor blur behind windows here, so "behind window" blending also
// paints over the window's own background. While the backdrop is inactive
// (by choice, or following an inactive window) it is painted opaque, as
// inactive translucent surfaces are.
class VisualEffectView : public QWidget
{
    Q_OBJECT
public:
    enum class Material
    {
        titlebar,
        selection,
        menu,
        popover,
        sidebar,
        headerView,
        sheet,
        windowBackground,
        hudWindow,
        fullScreenUI,
        toolTip,
        contentBackground,
        underWindowBackground,
        underPageBackground,
    };
    enum class BlendingMode
    {
        behindWindow,
        withinWindow
    };
    enum class State
    {
        followsWindowActiveState,
        active,
        inactive
    };

    explicit VisualEffectView(QWidget* parent = nullptr);

    Material material() const { return m_material; }
    void setMaterial(Material material);
    BlendingMode blendingMode() const { return m_blendingMode; }
    void setBlendingMode(BlendingMode mode);
    State state() const { return m_state; }
    void setState(State state);
    bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized);

    // Whether the backdrop draws as active now (its state, or its window's).
    bool isEffectivelyActive() const;
    // The colour painted for the current palette and activity, alpha included.
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Material m_material = Material::windowBackground;
    BlendingMode m_blendingMode = BlendingMode::withinWindow;
    State m_state = State::followsWindowActiveState;
    bool m_emphasized = false;
};

} // namespace tarno
