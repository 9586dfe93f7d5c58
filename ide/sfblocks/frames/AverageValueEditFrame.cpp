/*
 * Splits the sampling time into two parameters, a number and a type, and adds the sample count.
 */
#include "AverageValueEditFrame.h"

#include "ui_AverageValueEditFrame.h"

AverageValueEditFrame::AverageValueEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::AverageValueEditFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("SamplingTime_Value"), ui->spinBox_SamplingTime_Value);
    // A value the list lacks, such as 4, reads back as 0.
    registerParam(QStringLiteral("SamplingTime_Type"), ui->comboBox_SamplingTime_Type);
    registerParam(QStringLiteral("NumberOfSamples"), ui->spinBox_NumberOfSamples);
}

AverageValueEditFrame::~AverageValueEditFrame() { delete ui; }
