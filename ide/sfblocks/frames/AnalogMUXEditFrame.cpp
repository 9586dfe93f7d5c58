/*
 * Registers the widgets for V1 to V4 separately, so the dialog reads and writes each value by its
 * own name.
 */
#include "AnalogMUXEditFrame.h"

#include "ui_AnalogMUXEditFrame.h"

AnalogMUXEditFrame::AnalogMUXEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::AnalogMUXEditFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("V1"), ui->spinBox_V1);
    registerParam(QStringLiteral("V2"), ui->spinBox_V2);
    registerParam(QStringLiteral("V3"), ui->spinBox_V3);
    registerParam(QStringLiteral("V4"), ui->spinBox_V4);
}

AnalogMUXEditFrame::~AnalogMUXEditFrame() { delete ui; }
