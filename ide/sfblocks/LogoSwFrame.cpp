/*
 * Registers the form's combo box as TimeType and owns the form object.
 */
#include "LogoSwFrame.h"

#include "ui_LogoSwFrame.h"

LogoSwFrame::LogoSwFrame(QWidget *parent) : QFrame(parent), ui(new Ui::LogoSwFrame)
{
    ui->setupUi(this);
    registerParam(QStringLiteral("TimeType"), ui->comboBox);
}

LogoSwFrame::~LogoSwFrame() { delete ui; }
