/*
 * Ties four number inputs to their parameter names, so that the settings interface can fill and
 * read them.
 */
#include "AnalogWatchdogEditFrame.h"

#include "ui_AnalogWatchdogEditFrame.h"

AnalogWatchdogEditFrame::AnalogWatchdogEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::AnalogWatchdogEditFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("Gain"), ui->doubleSpinBox_Gain);
    registerParam(QStringLiteral("Offset"), ui->spinBox_Offset);
    registerParam(QStringLiteral("Threshold_Upper"), ui->spinBox_Threshold_Upper);
    // The input's range starts at 0, so -1 reads back as 0.
    registerParam(QStringLiteral("Threshold_Lower"), ui->spinBox_Threshold_Lower);
}

AnalogWatchdogEditFrame::~AnalogWatchdogEditFrame() { delete ui; }
