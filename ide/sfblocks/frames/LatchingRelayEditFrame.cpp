/*
 * Shows the bare form and registers nothing, so its list of parameter names is empty.
 */
#include "LatchingRelayEditFrame.h"

#include "ui_LatchingRelayEditFrame.h"

LatchingRelayEditFrame::LatchingRelayEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::LatchingRelayEditFrame)
{
    ui->setupUi(this);
}

LatchingRelayEditFrame::~LatchingRelayEditFrame() { delete ui; }
