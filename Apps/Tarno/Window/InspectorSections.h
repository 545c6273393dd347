#pragma once

// The bodies of the inspector's six sections. Each reads what it shows
// from the window's state, the selection state or the document in
// refresh(), which the inspector calls at most once per event-loop turn
// while the body is shown, and hands what the user enters to the
// formatting commands or writes it to the window's state and the
// document's page fields.

#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QLineEdit;

namespace tarno {

class ColorSwatchRow;
class EditorState;
class InspectorNumberField;
class InspectorStepper;
class InspectorSwitch;
class InspectorText;
class InspectorDisclosure;
class NativeColorWell;
class Preferences;
class PopUpButton;
class TextSelectionState;
struct PageSetup;
struct TarnoDocument;

// What the sections read and write. The callbacks are the window's.
struct InspectorContext
{
    EditorState& state;
    TextSelectionState& selection;
    TarnoDocument& document;
    Preferences& preferences;
    // Enters or leaves focus mode.
    std::function<void()> toggleFocusMode;
    // The page size or margins changed: lay the pages out again.
    std::function<void()> pageChanged;
    // The first section's page, the document's own, changed from `before`
    // to what the document holds now: an edit the window records.
    std::function<void(const PageSetup& before)> firstPageChanged;
    // The sections wrote something they show: show it again.
    std::function<void()> changed;
};

class InspectorBody : public QWidget
{
    Q_OBJECT
public:
    explicit InspectorBody(InspectorContext& context) : m_context(context) {}
    virtual void refresh() = 0;

protected:
    InspectorContext& m_context;
};

class SelectionSectionBody : public InspectorBody
{
    Q_OBJECT
public:
    explicit SelectionSectionBody(InspectorContext& context);
    void refresh() override;

    QString fontText() const;
    QString variantText() const;
    QString sizeText() const;
    QString colorWord() const;
    // Null while the text has no background.
    const ColorSwatchRow* highlight() const;

private:
    InspectorText* m_font;
    InspectorText* m_variant;
    InspectorText* m_size;
    ColorSwatchRow* m_color;
    ColorSwatchRow* m_highlight;
    QWidget* m_highlightRow;
    // The family and face the variant text was found for.
    QString m_shownFamily;
    QString m_shownVariant;
};

class ParagraphSectionBody : public InspectorBody
{
    Q_OBJECT
public:
    explicit ParagraphSectionBody(InspectorContext& context);
    void refresh() override;

    InspectorText* style() const { return m_style; }
    InspectorStepper* lineSpacing() const { return m_lineSpacing; }
    InspectorNumberField* before() const { return m_before; }
    InspectorNumberField* after() const { return m_after; }
    InspectorNumberField* indentLeft() const { return m_indentLeft; }
    InspectorNumberField* indentRight() const { return m_indentRight; }
    InspectorNumberField* firstLine() const { return m_firstLine; }
    InspectorStepper* listStart() const { return m_listStart; }
    QWidget* listStartRow() const { return m_listStartRow; }
    InspectorDisclosure* borders() const { return m_borders; }
    NativeColorWell* shadingWell() const { return m_shading; }
    QAbstractButton* clearShading() const { return m_clear; }
    PopUpButton* borderMenu() const { return m_borderMenu; }

    // A shading colour picked in the well, and a Border menu choice by its
    // stored value ("none", "all", "topBottom", "bottom").
    void pickShading(const QColor& color);
    void chooseBorder(const QString& sides);

private:
    InspectorText* m_style;
    InspectorStepper* m_lineSpacing;
    InspectorNumberField* m_before;
    InspectorNumberField* m_after;
    InspectorNumberField* m_indentLeft;
    InspectorNumberField* m_indentRight;
    InspectorNumberField* m_firstLine;
    InspectorStepper* m_listStart;
    QWidget* m_listStartRow;
    InspectorDisclosure* m_borders;
    NativeColorWell* m_shading;
    QAbstractButton* m_clear;
    PopUpButton* m_borderMenu;
};

class PageSetupSectionBody : public InspectorBody
{
    Q_OBJECT
public:
    explicit PageSetupSectionBody(InspectorContext& context);
    void refresh() override;

    PopUpButton* sizeMenu() const { return m_size; }
    PopUpButton* marginMenu() const { return m_margins; }
    QWidget* customMargins() const { return m_custom; }
    // Top, bottom, left, right.
    InspectorNumberField* marginField(int index) const { return m_marginFields[index]; }
    PopUpButton* orientationMenu() const { return m_orientation; }
    InspectorSwitch* layoutGuides() const { return m_layoutGuides; }
    InspectorSwitch* columnGuides() const { return m_columnGuides; }
    QWidget* columnsRow() const { return m_columnsRow; }
    QWidget* layoutRow() const { return m_layoutRow; }
    PopUpButton* layoutMenu() const { return m_layout; }
    InspectorDisclosure* watermark() const { return m_watermark; }
    QLineEdit* watermarkText() const { return m_watermarkText; }
    QWidget* watermarkOptions() const { return m_watermarkOptions; }
    InspectorStepper* watermarkSize() const { return m_watermarkSize; }
    PopUpButton* watermarkStyle() const { return m_watermarkStyle; }

    // The user's choices, as the menus and controls make them.
    void choosePageSize(const QString& name);
    void chooseMarginPreset(const QString& name);
    void chooseOrientation(bool landscape);
    void chooseColumnCount(int count);
    void chooseColumnPreset(const QString& value);
    void chooseWatermarkPreset(const QString& value);
    // Where the caret stands, in the text or in a section's header or
    // footer: its section's page is the one shown and edited.
    int caret() const;
    bool isLandscape() const;

private:
    // Runs `change` on the page at the caret and shows what it did.
    void editPage(const std::function<bool()>& change);

    PopUpButton* m_size;
    PopUpButton* m_margins;
    QWidget* m_custom;
    InspectorNumberField* m_marginFields[4];
    PopUpButton* m_orientation;
    InspectorSwitch* m_layoutGuides;
    InspectorSwitch* m_columnGuides;
    QWidget* m_columnsRow;
    QButtonGroup* m_columnButtons;
    QWidget* m_layoutRow;
    PopUpButton* m_layout;
    InspectorDisclosure* m_watermark;
    QLineEdit* m_watermarkText;
    QWidget* m_watermarkOptions;
    InspectorStepper* m_watermarkSize;
    PopUpButton* m_watermarkStyle;
};

class HeaderFooterSectionBody : public InspectorBody
{
    Q_OBJECT
public:
    explicit HeaderFooterSectionBody(InspectorContext& context);
    void refresh() override;

    InspectorSwitch* header() const { return m_header; }
    InspectorSwitch* footer() const { return m_footer; }
    QWidget* headerHeightRow() const { return m_headerHeightRow; }
    QWidget* footerHeightRow() const { return m_footerHeightRow; }
    InspectorNumberField* headerHeight() const { return m_headerHeight; }
    InspectorNumberField* footerHeight() const { return m_footerHeight; }
    QWidget* options() const { return m_options; }
    InspectorSwitch* differentFirstPage() const { return m_firstPage; }
    InspectorSwitch* oddEven() const { return m_oddEven; }
    PopUpButton* formatMenu() const { return m_format; }
    InspectorStepper* startStepper() const { return m_startAt; }
    InspectorNumberField* startAt() const;
    QAbstractButton* startUp() const;
    QAbstractButton* startDown() const;
    // The field buttons by their titles ("Page #", "Total", ...).
    QAbstractButton* tokenButton(const QString& title) const;

private:
    double zoneHeight(double points) const;
    // The page numbering of the section at the caret: the document's in
    // the first section, a later one's own after its break.
    int caret() const;
    QString formatShown() const;
    int startShown() const;
    void sectionEdited(bool changed);
    void chooseStart(int start);

    InspectorSwitch* m_header;
    InspectorSwitch* m_footer;
    QWidget* m_headerHeightRow;
    QWidget* m_footerHeightRow;
    InspectorNumberField* m_headerHeight;
    InspectorNumberField* m_footerHeight;
    QWidget* m_options;
    InspectorSwitch* m_firstPage;
    InspectorSwitch* m_oddEven;
    PopUpButton* m_format;
    InspectorStepper* m_startAt;
};

class WritingSectionBody : public InspectorBody
{
    Q_OBJECT
public:
    explicit WritingSectionBody(InspectorContext& context);
    void refresh() override;

    InspectorSwitch* dimWhileWriting() const { return m_dim; }
    InspectorSwitch* focusMode() const { return m_focus; }

private:
    InspectorSwitch* m_dim;
    InspectorSwitch* m_focus;
};

class DocStatsSectionBody : public InspectorBody
{
    Q_OBJECT
public:
    explicit DocStatsSectionBody(InspectorContext& context);
    void refresh() override;

    // Words, characters, pages, reading time.
    QStringList values() const;
    static QString readingTime(int words);

private:
    InspectorText* m_words;
    InspectorText* m_characters;
    InspectorText* m_pages;
    InspectorText* m_reading;
};

} // namespace tarno
