/*
 * Offers a single parameter, NumberOfSamples, through the form's combo box, registered once
 * setupUi has created it.
 */
#include "AnalogFilterEditFrame.h"

#include "ui_AnalogFilterEditFrame.h"

AnalogFilterEditFrame::AnalogFilterEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::AnalogFilterEditFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("NumberOfSamples"), ui->comboBox_NumberOfSamples);
}

AnalogFilterEditFrame::~AnalogFilterEditFrame() { delete ui; }
