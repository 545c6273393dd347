#include "UIComponents/ColorPanel.h"

#include "UIComponents/ColorWell.h"

#include <QColorDialog>
#include <QPointer>

namespace tarno {
namespace {

QPointer<QColorDialog>& sharedDialog()
{
    static QPointer<QColorDialog> dialog;
    return dialog;
}

QPointer<ColorWell>& sharedActiveWell()
{
    static QPointer<ColorWell> well;
    return well;
}

void releaseActiveWell()
{
    if (ColorWell* well = sharedActiveWell()) {
        sharedActiveWell() = nullptr;
        well->setActive(false);
    }
}

QColorDialog* openDialog(QWidget* owner)
{
    QPointer<QColorDialog>& dialog = sharedDialog();
    if (dialog)
        return dialog;
    dialog = new QColorDialog(owner ? owner->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Colours apply live, as the user moves through them; the platform
    // dialog would report only the final choice.
    dialog->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog |
                       QColorDialog::ShowAlphaChannel);
    dialog->setWindowTitle(QColorDialog::tr("Colors"));
    QObject::connect(dialog, &QColorDialog::currentColorChanged, dialog, [](const QColor& color) {
        if (ColorWell* well = sharedActiveWell())
            well->takeColorFromPanel(color);
    });
    QObject::connect(dialog, &QObject::destroyed, [] { releaseActiveWell(); });
    QObject::connect(dialog, &QDialog::finished, dialog, [] { releaseActiveWell(); });
    return dialog;
}

// The dialog keeps the alpha it was opened with for every colour picked
// after: a well holding no colour at all (clear shading) opens on opaque
// white, or each pick would be as invisible as the colour it replaces.
QColor startingColor(const QColor& color)
{
    if (color.alpha() > 0)
        return color;
    if ((color.rgb() & 0xFFFFFF) == 0)
        return QColor(Qt::white);
    QColor opaque = color;
    opaque.setAlpha(255);
    return opaque;
}

} // namespace

void ColorPanel::activate(ColorWell* well)
{
    if (sharedActiveWell() == well)
        return;
    releaseActiveWell();
    QColorDialog* dialog = openDialog(well);
    sharedActiveWell() = well;
    well->setActive(true);
    {
        // Showing the well's colour is not a pick: nothing is reported back.
        const QSignalBlocker blocker(dialog);
        dialog->setCurrentColor(startingColor(well->color()));
    }
    dialog->show();
    dialog->raise();
}

void ColorPanel::deactivate(ColorWell* well)
{
    if (sharedActiveWell() == well)
        releaseActiveWell();
}

ColorWell* ColorPanel::activeWell()
{
    return sharedActiveWell();
}

QColorDialog* ColorPanel::dialog()
{
    return sharedDialog();
}

void ColorPanel::close()
{
    releaseActiveWell();
    if (QColorDialog* dialog = sharedDialog())
        dialog->close();
}

} // namespace tarno
