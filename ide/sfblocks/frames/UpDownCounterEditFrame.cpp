/*
 * Registers three number inputs; the start value is cut at 999999, while a threshold of 12000
 * passes unchanged.
 */
#include "UpDownCounterEditFrame.h"

#include "ui_UpDownCounterEditFrame.h"

UpDownCounterEditFrame::UpDownCounterEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::UpDownCounterEditFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("StartValue"), ui->spinBox_StartValue);
    registerParam(QStringLiteral("Threshold_On"), ui->spinBox_Threshold_On);
    registerParam(QStringLiteral("Threshold_Off"), ui->spinBox_Threshold_Off);
}

UpDownCounterEditFrame::~UpDownCounterEditFrame() { delete ui; }
