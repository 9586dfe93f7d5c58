/*
 * Connects the form's four widgets to their parameter names. After construction the frame needs no
 * code of its own: loading and saving go through the ILogoSettings base, which the dialog finds by
 * a dynamic_cast.
 */
#include "AnalogDifferentialTriggerEditFrame.h"

#include "ui_AnalogDifferentialTriggerEditFrame.h"

AnalogDifferentialTriggerEditFrame::AnalogDifferentialTriggerEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::AnalogDifferentialTriggerEditFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("Gain"), ui->doubleSpinBox_Gain);
    registerParam(QStringLiteral("Offset"), ui->spinBox_Offset);
    registerParam(QStringLiteral("Delta_On"), ui->spinBox_Delta_On);
    registerParam(QStringLiteral("Delta_Differential"), ui->spinBox_Delta_Differential);
}

AnalogDifferentialTriggerEditFrame::~AnalogDifferentialTriggerEditFrame() { delete ui; }
