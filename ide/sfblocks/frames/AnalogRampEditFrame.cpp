/*
 * Registers the form's seven widgets under their parameter names for the dialog to load and save.
 * The frame compares no values with each other: Level1 may be above Level2, or a level above
 * LargestOutputValue, as far as this code goes.
 */
#include "AnalogRampEditFrame.h"

#include "ui_AnalogRampEditFrame.h"

AnalogRampEditFrame::AnalogRampEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::AnalogRampEditFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("Gain"), ui->doubleSpinBox_Gain);
    registerParam(QStringLiteral("Offset"), ui->spinBox_Offset);
    registerParam(QStringLiteral("Level1"), ui->spinBox_Level1);
    registerParam(QStringLiteral("Level2"), ui->spinBox_Level2);
    registerParam(QStringLiteral("SpeedOfChange"), ui->spinBox_SpeedOfChange);
    registerParam(QStringLiteral("LargestOutputValue"), ui->spinBox_LargestOutputValue);
    registerParam(QStringLiteral("StartStopOffset"), ui->spinBox_StartStopOffset);
}

AnalogRampEditFrame::~AnalogRampEditFrame() { delete ui; }
