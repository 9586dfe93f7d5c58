/*
 * Gives the form two embedded time fields, each registered as a single parameter.
 */
#include "RandomGreneratorEditFrame.h"

#include "TimeTypeFrame.h"
#include "foundation/Utils.h"
#include "ui_RandomGreneratorEditFrame.h"

RandomGreneratorEditFrame::RandomGreneratorEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::RandomGreneratorEditFrame)
{
    ui->setupUi(this);
    // Each field goes through the same steps: create, set the font, place in its box, register
    // under the block's parameter name.
    auto *timeTH = new TimeTypeFrame(this);
    timeTH->setFont(appFont());
    ui->groupBox_TH->setWidget(timeTH);
    registerParam(QStringLiteral("TH"), timeTH);
    auto *timeTL = new TimeTypeFrame(this);
    timeTL->setFont(appFont());
    ui->groupBox_TL->setWidget(timeTL);
    registerParam(QStringLiteral("TL"), timeTL);
}

RandomGreneratorEditFrame::~RandomGreneratorEditFrame() { delete ui; }
