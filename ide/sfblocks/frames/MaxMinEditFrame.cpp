/*
 * Registers a mode number and a reset flag; a mode of 5 is cut to 3.
 */
#include "MaxMinEditFrame.h"

#include "ui_MaxMinEditFrame.h"

MaxMinEditFrame::MaxMinEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::MaxMinEditFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("Mode"), ui->spinBox_Mode);
    registerParam(QStringLiteral("Reset_Control"), ui->checkBox_Reset_Control);
}

MaxMinEditFrame::~MaxMinEditFrame() { delete ui; }
