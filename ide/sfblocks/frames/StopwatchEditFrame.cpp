/*
 * Registers one list as the time base; an unknown entry such as 7 reads back as 0.
 */
#include "StopwatchEditFrame.h"

#include "ui_StopwatchEditFrame.h"

StopwatchEditFrame::StopwatchEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::StopwatchEditFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("TimeBase"), ui->comboBox);
}

StopwatchEditFrame::~StopwatchEditFrame() { delete ui; }
