/*
 * Builds a form with two time fields and an optional pulse count, so that two block types can
 * share it. The constructor flag decides which parameters exist.
 */
#include "EdgeTriggeredWipingRelayEditFrame.h"

#include "TimeTypeFrame.h"
#include "foundation/Utils.h"
#include "ui_EdgeTriggeredWipingRelayEditFrame.h"

EdgeTriggeredWipingRelayEditFrame::EdgeTriggeredWipingRelayEditFrame(bool pulseCycles, QWidget *parent)
    : QFrame(parent), ui(new Ui::EdgeTriggeredWipingRelayEditFrame)
{
    ui->setupUi(this);
    // With false the row is hidden and the name stays unregistered, so PulseCycles reads back
    // empty even when a block passes 3.
    if (pulseCycles)
        registerParam(QStringLiteral("PulseCycles"), ui->comboBox);
    else
        ui->groupBox_Cyc->hide();
    auto *timeTH = new TimeTypeFrame(this);
    timeTH->setFont(appFont());
    ui->groupBox_TH->setWidget(timeTH);
    registerParam(QStringLiteral("TH"), timeTH);
    auto *timeTL = new TimeTypeFrame(this);
    timeTL->setFont(appFont());
    ui->groupBox_TL->setWidget(timeTL);
    registerParam(QStringLiteral("TL"), timeTL);
}

EdgeTriggeredWipingRelayEditFrame::~EdgeTriggeredWipingRelayEditFrame() { delete ui; }
