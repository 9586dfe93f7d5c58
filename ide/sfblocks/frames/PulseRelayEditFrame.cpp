/*
 * Wraps a priority chooser in the form's group box and registers it as one parameter, which reads
 * back as true or false.
 */
#include "PulseRelayEditFrame.h"

#include "FramePrioritySet.h"
#include "foundation/Utils.h"
#include "ui_PulseRelayEditFrame.h"

PulseRelayEditFrame::PulseRelayEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::PulseRelayEditFrame)
{
    ui->setupUi(this);
    auto *priority = new FramePrioritySet(this);
    priority->setFont(appFont());
    ui->groupBox->setWidget(priority);
    registerParam(QStringLiteral("Priority_Set"), priority);
}

PulseRelayEditFrame::~PulseRelayEditFrame() { delete ui; }
