/*
 * Binds two durations and an output flag to the form, each duration as separate hours and minutes.
 */
#include "HoursCounterEditFrame.h"

#include "ui_HoursCounterEditFrame.h"

HoursCounterEditFrame::HoursCounterEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::HoursCounterEditFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("MaintenanceInterval_Hours"), ui->spinBox_MaintenanceInterval_Hours);
    // There is no carry into the hours: 75 minutes is cut to 59 rather than becoming 1 hour 15.
    registerParam(QStringLiteral("MaintenanceInterval_Minutes"), ui->spinBox_MaintenanceInterval_Minutes);
    registerParam(QStringLiteral("StartTimeForOT_Hours"), ui->spinBox_StartTimeForOT_Hours);
    registerParam(QStringLiteral("StartTimeForOT_Minutes"), ui->spinBox_StartTimeForOT_Minutes);
    registerParam(QStringLiteral("Output_Set"), ui->checkBox_Output_Set);
}

HoursCounterEditFrame::~HoursCounterEditFrame() { delete ui; }
