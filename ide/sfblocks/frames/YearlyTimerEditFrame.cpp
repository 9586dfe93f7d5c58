/*
 * Registers the recurrence, year range, date and pulse inputs, and keeps the two recurrence boxes
 * consistent when the monthly one changes.
 */
#include "YearlyTimerEditFrame.h"

#include "ui_YearlyTimerEditFrame.h"

YearlyTimerEditFrame::YearlyTimerEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::YearlyTimerEditFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("RecurrencePattern_Yearly"), ui->checkBox_RecurrencePattern_Yearly);
    registerParam(QStringLiteral("RecurrencePattern_Monthly"), ui->checkBox_RecurrencePattern_Monthly);
    // Each year is held between 2000 and 2099 on its own; begin and end are not compared, nor is a
    // day checked against its month.
    registerParam(QStringLiteral("RecurrenceRange_Begin"), ui->spinBox_RecurrenceRange_Begin);
    registerParam(QStringLiteral("RecurrenceRange_End"), ui->spinBox_RecurrenceRange_End);
    registerParam(QStringLiteral("OnDate_Month"), ui->spinBox_OnDate_Month);
    registerParam(QStringLiteral("OnDate_Day"), ui->spinBox_OnDate_Day);
    registerParam(QStringLiteral("OffDate_Month"), ui->spinBox_OffDate_Month);
    registerParam(QStringLiteral("OffDate_Day"), ui->spinBox_OffDate_Day);
    registerParam(QStringLiteral("PulseOut_EN"), ui->checkBox_PulseOut_EN);
}

YearlyTimerEditFrame::~YearlyTimerEditFrame() { delete ui; }

// Connected by name in setupUi, and fired by loaded values as well as by clicks.
void YearlyTimerEditFrame::on_checkBox_RecurrencePattern_Monthly_stateChanged(int state)
{
    // a monthly pattern repeats every year and uses the days alone
    const bool monthly = state == Qt::Checked;
    // Unchecking monthly does not undo this: yearly stays checked and merely becomes editable
    // again.
    if (monthly)
        ui->checkBox_RecurrencePattern_Yearly->setChecked(true);
    ui->checkBox_RecurrencePattern_Yearly->setEnabled(!monthly);
    ui->spinBox_OnDate_Month->setEnabled(!monthly);
    ui->spinBox_OffDate_Month->setEnabled(!monthly);
}
