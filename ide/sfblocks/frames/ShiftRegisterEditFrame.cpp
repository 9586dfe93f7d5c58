/*
 * Shows the form alone; without registered parameters there is nothing to load or read back.
 */
#include "ShiftRegisterEditFrame.h"

#include "ui_ShiftRegisterEditFrame.h"

ShiftRegisterEditFrame::ShiftRegisterEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::ShiftRegisterEditFrame)
{
    ui->setupUi(this);
}

ShiftRegisterEditFrame::~ShiftRegisterEditFrame() { delete ui; }
