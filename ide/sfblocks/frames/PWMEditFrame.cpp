/*
 * Combines one embedded time field with plain number inputs, all reached through the same
 * registered names.
 */
#include "PWMEditFrame.h"

#include "TimeTypeFrame.h"
#include "foundation/Utils.h"
#include "ui_PWMEditFrame.h"

PWMEditFrame::PWMEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::PWMEditFrame)
{
    ui->setupUi(this);
    auto *timePeriodicTime = new TimeTypeFrame(this);
    timePeriodicTime->setFont(appFont());
    ui->groupBox_PeriodicTime->setWidget(timePeriodicTime);
    registerParam(QStringLiteral("PeriodicTime"), timePeriodicTime);
    registerParam(QStringLiteral("Gain"), ui->doubleSpinBox_Gain);
    registerParam(QStringLiteral("Offset"), ui->spinBox_Offset);
    // The two range limits are independent inputs; nothing here keeps the minimum below the
    // maximum.
    registerParam(QStringLiteral("Range_Min"), ui->spinBox_Range_Min);
    registerParam(QStringLiteral("Range_Max"), ui->spinBox_Range_Max);
}

PWMEditFrame::~PWMEditFrame() { delete ui; }
