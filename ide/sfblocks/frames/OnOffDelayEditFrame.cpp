/*
 * Embeds two time fields and registers them as TH and TL.
 */
#include "OnOffDelayEditFrame.h"

#include "TimeTypeFrame.h"
#include "foundation/Utils.h"
#include "ui_OnOffDelayEditFrame.h"

OnOffDelayEditFrame::OnOffDelayEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::OnOffDelayEditFrame)
{
    ui->setupUi(this);
    // With the frame as parent, Qt deletes the time fields, so the destructor has just the ui
    // object to free.
    auto *timeTH = new TimeTypeFrame(this);
    timeTH->setFont(appFont());
    ui->groupBox_TH->setWidget(timeTH);
    registerParam(QStringLiteral("TH"), timeTH);
    auto *timeTL = new TimeTypeFrame(this);
    timeTL->setFont(appFont());
    ui->groupBox_TL->setWidget(timeTL);
    registerParam(QStringLiteral("TL"), timeTL);
}

OnOffDelayEditFrame::~OnOffDelayEditFrame() { delete ui; }
