/*
 * Puts gain, offset and two thresholds on one form and registers each input under the name that
 * setParamValues and paramValue use. The two thresholds are not compared with each other here.
 */
#include "AnalogThresholdTriggerEditFrame.h"

#include "ui_AnalogThresholdTriggerEditFrame.h"

AnalogThresholdTriggerEditFrame::AnalogThresholdTriggerEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::AnalogThresholdTriggerEditFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("Gain"), ui->doubleSpinBox_Gain);
    registerParam(QStringLiteral("Offset"), ui->spinBox_Offset);
    registerParam(QStringLiteral("Threshold_On"), ui->spinBox_Threshold_On);
    registerParam(QStringLiteral("Threshold_Off"), ui->spinBox_Threshold_Off);
}

AnalogThresholdTriggerEditFrame::~AnalogThresholdTriggerEditFrame() { delete ui; }
