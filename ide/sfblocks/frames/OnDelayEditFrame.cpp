/*
 * Serves several block types with one time field; just the title differs, and the value is
 * registered as T whatever the title says.
 */
#include "OnDelayEditFrame.h"

#include "TimeTypeFrame.h"
#include "foundation/Utils.h"
#include "ui_OnDelayEditFrame.h"

OnDelayEditFrame::OnDelayEditFrame(const QString &title, QWidget *parent)
    : QFrame(parent), ui(new Ui::OnDelayEditFrame)
{
    ui->setupUi(this);
    ui->groupBox->setTitle(title);
    auto *timeT = new TimeTypeFrame(this);
    timeT->setFont(appFont());
    ui->groupBox->setWidget(timeT);
    registerParam(QStringLiteral("T"), timeT);
}

OnDelayEditFrame::~OnDelayEditFrame() { delete ui; }
