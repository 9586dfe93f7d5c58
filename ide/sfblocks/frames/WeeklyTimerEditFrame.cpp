/*
 * Registers three equal sets of weekday, time and disable inputs plus one pulse flag, so the
 * settings interface can load and read them by name. The slots below react to the disable boxes,
 * whether the user clicks them or a block's values are loaded, and grey out the matching time
 * group. They change just the enabled state; the hours and minutes stay in place and are still
 * read.
 */
#include "WeeklyTimerEditFrame.h"

#include "ui_WeeklyTimerEditFrame.h"

WeeklyTimerEditFrame::WeeklyTimerEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::WeeklyTimerEditFrame)
{
    ui->setupUi(this);
    // A cam has 13 parameters: 7 days, 4 time numbers and 2 disable flags. Three cams and
    // PulseOut_EN give 3 * 13 + 1 = 40 names, a count the tests check.
    registerParam(QStringLiteral("Monday_Cams1"), ui->checkBox_Monday_Cams1);
    registerParam(QStringLiteral("Tuesday_Cams1"), ui->checkBox_Tuesday_Cams1);
    registerParam(QStringLiteral("Wednesday_Cams1"), ui->checkBox_Wednesday_Cams1);
    registerParam(QStringLiteral("Thursday_Cams1"), ui->checkBox_Thursday_Cams1);
    registerParam(QStringLiteral("Friday_Cams1"), ui->checkBox_Friday_Cams1);
    registerParam(QStringLiteral("Saturday_Cams1"), ui->checkBox_Saturday_Cams1);
    registerParam(QStringLiteral("Sunday_Cams1"), ui->checkBox_Sunday_Cams1);
    // Hours and minutes are cut separately, without carry: hour 24 becomes 23 and minute 75
    // becomes 59.
    registerParam(QStringLiteral("OnTimeHours_Cams1"), ui->spinBox_OnTimeHours_Cams1);
    registerParam(QStringLiteral("OnTimeMinutes_Cams1"), ui->spinBox_OnTimeMinutes_Cams1);
    registerParam(QStringLiteral("OffTimeHours_Cams1"), ui->spinBox_OffTimeHours_Cams1);
    registerParam(QStringLiteral("OffTimeMinutes_Cams1"), ui->spinBox_OffTimeMinutes_Cams1);
    // These flags are parameters themselves, so loading a block can fire the slots and set the
    // group boxes to match.
    registerParam(QStringLiteral("OnTimeDisabled_Cams1"), ui->checkBox_OnTimeDisabled_Cams1);
    registerParam(QStringLiteral("OffTimeDisabled_Cams1"), ui->checkBox_OffTimeDisabled_Cams1);
    registerParam(QStringLiteral("Monday_Cams2"), ui->checkBox_Monday_Cams2);
    registerParam(QStringLiteral("Tuesday_Cams2"), ui->checkBox_Tuesday_Cams2);
    registerParam(QStringLiteral("Wednesday_Cams2"), ui->checkBox_Wednesday_Cams2);
    registerParam(QStringLiteral("Thursday_Cams2"), ui->checkBox_Thursday_Cams2);
    registerParam(QStringLiteral("Friday_Cams2"), ui->checkBox_Friday_Cams2);
    registerParam(QStringLiteral("Saturday_Cams2"), ui->checkBox_Saturday_Cams2);
    registerParam(QStringLiteral("Sunday_Cams2"), ui->checkBox_Sunday_Cams2);
    registerParam(QStringLiteral("OnTimeHours_Cams2"), ui->spinBox_OnTimeHours_Cams2);
    registerParam(QStringLiteral("OnTimeMinutes_Cams2"), ui->spinBox_OnTimeMinutes_Cams2);
    registerParam(QStringLiteral("OffTimeHours_Cams2"), ui->spinBox_OffTimeHours_Cams2);
    registerParam(QStringLiteral("OffTimeMinutes_Cams2"), ui->spinBox_OffTimeMinutes_Cams2);
    registerParam(QStringLiteral("OnTimeDisabled_Cams2"), ui->checkBox_OnTimeDisabled_Cams2);
    registerParam(QStringLiteral("OffTimeDisabled_Cams2"), ui->checkBox_OffTimeDisabled_Cams2);
    registerParam(QStringLiteral("Monday_Cams3"), ui->checkBox_Monday_Cams3);
    registerParam(QStringLiteral("Tuesday_Cams3"), ui->checkBox_Tuesday_Cams3);
    registerParam(QStringLiteral("Wednesday_Cams3"), ui->checkBox_Wednesday_Cams3);
    registerParam(QStringLiteral("Thursday_Cams3"), ui->checkBox_Thursday_Cams3);
    registerParam(QStringLiteral("Friday_Cams3"), ui->checkBox_Friday_Cams3);
    registerParam(QStringLiteral("Saturday_Cams3"), ui->checkBox_Saturday_Cams3);
    registerParam(QStringLiteral("Sunday_Cams3"), ui->checkBox_Sunday_Cams3);
    registerParam(QStringLiteral("OnTimeHours_Cams3"), ui->spinBox_OnTimeHours_Cams3);
    registerParam(QStringLiteral("OnTimeMinutes_Cams3"), ui->spinBox_OnTimeMinutes_Cams3);
    registerParam(QStringLiteral("OffTimeHours_Cams3"), ui->spinBox_OffTimeHours_Cams3);
    registerParam(QStringLiteral("OffTimeMinutes_Cams3"), ui->spinBox_OffTimeMinutes_Cams3);
    registerParam(QStringLiteral("OnTimeDisabled_Cams3"), ui->checkBox_OnTimeDisabled_Cams3);
    registerParam(QStringLiteral("OffTimeDisabled_Cams3"), ui->checkBox_OffTimeDisabled_Cams3);
    // This flag belongs to the whole timer, so it has no cam suffix.
    registerParam(QStringLiteral("PulseOut_EN"), ui->checkBox_PulseOut_EN);
}

WeeklyTimerEditFrame::~WeeklyTimerEditFrame() { delete ui; }

// setupUi connects the six slots by their names, on_ followed by object and signal. A renamed
// check box in the form needs its slot renamed too, or the time group stops following it.
void WeeklyTimerEditFrame::on_checkBox_OnTimeDisabled_Cams1_stateChanged(int state)
{
    ui->groupBox_OnTimer_Cams1->setEnabled(state != Qt::Checked);
}

// The on and off times of a cam are disabled independently, so one group can be grey while the
// other stays usable.
void WeeklyTimerEditFrame::on_checkBox_OffTimeDisabled_Cams1_stateChanged(int state)
{
    ui->groupBox_OffTimer_Cams1->setEnabled(state != Qt::Checked);
}

void WeeklyTimerEditFrame::on_checkBox_OnTimeDisabled_Cams2_stateChanged(int state)
{
    ui->groupBox_OnTimer_Cams2->setEnabled(state != Qt::Checked);
}

void WeeklyTimerEditFrame::on_checkBox_OffTimeDisabled_Cams2_stateChanged(int state)
{
    ui->groupBox_OffTimer_Cams2->setEnabled(state != Qt::Checked);
}

// Qt emits stateChanged just when the state really changes; loading the same flag again leaves the
// group as it is.
void WeeklyTimerEditFrame::on_checkBox_OnTimeDisabled_Cams3_stateChanged(int state)
{
    ui->groupBox_OnTimer_Cams3->setEnabled(state != Qt::Checked);
}

void WeeklyTimerEditFrame::on_checkBox_OffTimeDisabled_Cams3_stateChanged(int state)
{
    ui->groupBox_OffTimer_Cams3->setEnabled(state != Qt::Checked);
}
