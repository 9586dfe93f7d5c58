/*
 * Embeds four time fields in the form's group boxes and registers each as one parameter. A check
 * box on the form greys out two of them, but it is not a parameter itself, so loading another
 * block leaves it as it was.
 */
#include "MultipleFunctionSwitchEditFrame.h"

#include "TimeTypeFrame.h"
#include "foundation/Utils.h"
#include "ui_MultipleFunctionSwitchEditFrame.h"

MultipleFunctionSwitchEditFrame::MultipleFunctionSwitchEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::MultipleFunctionSwitchEditFrame)
{
    ui->setupUi(this);
    auto *timeT = new TimeTypeFrame(this);
    timeT->setFont(appFont());
    ui->groupBox_T->setWidget(timeT);
    registerParam(QStringLiteral("T"), timeT);
    auto *timeTL = new TimeTypeFrame(this);
    timeTL->setFont(appFont());
    ui->groupBox_TL->setWidget(timeTL);
    registerParam(QStringLiteral("TL"), timeTL);
    auto *timeTI = new TimeTypeFrame(this);
    timeTI->setFont(appFont());
    ui->groupBox_TI->setWidget(timeTI);
    registerParam(QStringLiteral("TI"), timeTI);
    auto *timeTIL = new TimeTypeFrame(this);
    timeTIL->setFont(appFont());
    ui->groupBox_TIL->setWidget(timeTIL);
    registerParam(QStringLiteral("TIL"), timeTIL);
}

MultipleFunctionSwitchEditFrame::~MultipleFunctionSwitchEditFrame() { delete ui; }

// setupUi connects this slot through its name to the object checkBox; renaming either one breaks
// the link without a compile error.
void MultipleFunctionSwitchEditFrame::on_checkBox_stateChanged(int state)
{
    // the pre-warning fields rest while the defaults are asked for; their values stay
    ui->groupBox_TI->setEnabled(state != Qt::Checked);
    ui->groupBox_TIL->setEnabled(state != Qt::Checked);
}
