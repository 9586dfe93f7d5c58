/*
 * Joins an embedded time field with two threshold inputs under their parameter names.
 */
#include "ThresholdTriggerEditFrame.h"

#include "TimeTypeFrame.h"
#include "foundation/Utils.h"
#include "ui_ThresholdTriggerEditFrame.h"

ThresholdTriggerEditFrame::ThresholdTriggerEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::ThresholdTriggerEditFrame)
{
    ui->setupUi(this);
    auto *timeTimeParameter = new TimeTypeFrame(this);
    timeTimeParameter->setFont(appFont());
    ui->groupBox_TimeParameter->setWidget(timeTimeParameter);
    registerParam(QStringLiteral("TimeParameter"), timeTimeParameter);
    // This input stops at 9999, so 12000 is cut to that, although other frames use the same
    // parameter name with a wider range.
    registerParam(QStringLiteral("Threshold_On"), ui->spinBox_Threshold_On);
    registerParam(QStringLiteral("Threshold_Off"), ui->spinBox_Threshold_Off);
}

ThresholdTriggerEditFrame::~ThresholdTriggerEditFrame() { delete ui; }
