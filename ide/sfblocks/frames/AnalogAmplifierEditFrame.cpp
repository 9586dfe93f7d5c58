/*
 * Ties the names Gain and Offset to the form's widgets, so that the dialog can load and save them
 * by name.
 */
#include "AnalogAmplifierEditFrame.h"

#include "ui_AnalogAmplifierEditFrame.h"

AnalogAmplifierEditFrame::AnalogAmplifierEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::AnalogAmplifierEditFrame)
{
    // Creates the widgets, so it has to run before they are registered.
    ui->setupUi(this);
    registerParam(QStringLiteral("Gain"), ui->doubleSpinBox_Gain);
    registerParam(QStringLiteral("Offset"), ui->spinBox_Offset);
}

AnalogAmplifierEditFrame::~AnalogAmplifierEditFrame() { delete ui; }
