#pragma once

#include <QWidget>

class QLabel;
class QSlider;

namespace tarno {

class AutoSave;
class EditorState;
class Preferences;
class TextSelectionState;

// The thin bar along the bottom of a document window: "Page 1 of N" from
// the laid-out pages, the word count while the preference asks for it, the
// save state with the age of the last save, and the zoom slider with its
// percentage. It keeps nothing of its own: every item follows the field it
// shows, and the slider writes the window's zoom.
class StatusBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int height = 24;
    static constexpr int sliderWidth = 80;
    // The slider moves in thousandths of the zoom.
    static constexpr int sliderScale = 1000;

    StatusBar(EditorState& state, TextSelectionState& selection, Preferences& preferences, AutoSave& autoSave,
              QWidget* parent = nullptr);

    // "75%" for 0.755: the zoom in whole percent, truncated.
    static QString zoomPercentText(double zoom);

    QLabel& pageLabel() const { return *m_page; }
    QLabel& wordLabel() const { return *m_words; }
    QLabel& saveLabel() const { return *m_save; }
    QWidget& saveIndicator() const { return *m_indicator; }
    QSlider& zoomSlider() const { return *m_slider; }
    QLabel& zoomLabel() const { return *m_percent; }

private:
    void refreshPages();
    void refreshWords();
    void refreshSave();
    void refreshZoom();

    EditorState& m_state;
    TextSelectionState& m_selection;
    Preferences& m_preferences;
    AutoSave& m_autoSave;
    QLabel* m_page;
    QLabel* m_words;
    QWidget* m_indicator;
    QLabel* m_save;
    QSlider* m_slider;
    QLabel* m_percent;
};

} // namespace tarno
