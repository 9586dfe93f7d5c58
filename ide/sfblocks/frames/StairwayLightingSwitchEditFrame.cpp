/*
 * Registers three embedded time fields and lets a check box grey out two of them. The check box is
 * not registered, so its state belongs to the form and outlasts a change of block.
 */
#include "StairwayLightingSwitchEditFrame.h"

#include "TimeTypeFrame.h"
#include "foundation/Utils.h"
#include "ui_StairwayLightingSwitchEditFrame.h"

StairwayLightingSwitchEditFrame::StairwayLightingSwitchEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::StairwayLightingSwitchEditFrame)
{
    ui->setupUi(this);
    auto *timeT = new TimeTypeFrame(this);
    timeT->setFont(appFont());
    ui->groupBox_T->setWidget(timeT);
    registerParam(QStringLiteral("T"), timeT);
    auto *timeTI = new TimeTypeFrame(this);
    timeTI->setFont(appFont());
    ui->groupBox_TI->setWidget(timeTI);
    registerParam(QStringLiteral("TI"), timeTI);
    auto *timeTIL = new TimeTypeFrame(this);
    timeTIL->setFont(appFont());
    ui->groupBox_TIL->setWidget(timeTIL);
    registerParam(QStringLiteral("TIL"), timeTIL);
}

StairwayLightingSwitchEditFrame::~StairwayLightingSwitchEditFrame() { delete ui; }

// Found by name when setupUi runs, so it must keep the object name checkBox in its own name.
// Disabled fields can still be loaded and read.
void StairwayLightingSwitchEditFrame::on_checkBox_stateChanged(int state)
{
    // the pre-warning fields rest while the defaults are asked for; their values stay
    ui->groupBox_TI->setEnabled(state != Qt::Checked);
    ui->groupBox_TIL->setEnabled(state != Qt::Checked);
}
