/*
 * Registers four form widgets under the parameter names by which the dialog asks for them. A name
 * must be spelled as in the block's value map, because saveTo looks up each key of that map.
 */
#include "AnalogComparatorEditFrame.h"

#include "ui_AnalogComparatorEditFrame.h"

AnalogComparatorEditFrame::AnalogComparatorEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::AnalogComparatorEditFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("Gain"), ui->doubleSpinBox_Gain);
    registerParam(QStringLiteral("Offset"), ui->spinBox_Offset);
    registerParam(QStringLiteral("Threshold_On"), ui->spinBox_Threshold_On);
    registerParam(QStringLiteral("Threshold_Off"), ui->spinBox_Threshold_Off);
}

AnalogComparatorEditFrame::~AnalogComparatorEditFrame() { delete ui; }
