/*
 * Collects the operands, operators and priorities of a calculation as independent parameters, and
 * embeds a separate frame for the output choice. No combination of them is checked here.
 */
#include "MathematicInstructionEditFrame.h"

#include "FrameOutputSet.h"
#include "ui_MathematicInstructionEditFrame.h"

MathematicInstructionEditFrame::MathematicInstructionEditFrame(QWidget *parent)
    : QFrame(parent), ui(new Ui::MathematicInstructionEditFrame)
{
    ui->setupUi(this);
    // The embedded frame is registered like a single input, so its whole choice travels as one
    // value.
    auto *output = new FrameOutputSet(this);
    ui->groupBox_Output_Set->setWidget(output);
    registerParam(QStringLiteral("Output_Set"), output);
    registerParam(QStringLiteral("V1"), ui->spinBox_V1);
    registerParam(QStringLiteral("V2"), ui->spinBox_V2);
    registerParam(QStringLiteral("V3"), ui->spinBox_V3);
    registerParam(QStringLiteral("V4"), ui->spinBox_V4);
    // The lists accept just their own entries: operator 4 reads back as 0.
    registerParam(QStringLiteral("Operator_V1"), ui->comboBox_Operator_V1);
    registerParam(QStringLiteral("Priority_V1"), ui->comboBox_Priority_V1);
    registerParam(QStringLiteral("Operator_V2"), ui->comboBox_Operator_V2);
    registerParam(QStringLiteral("Priority_V2"), ui->comboBox_Priority_V2);
    registerParam(QStringLiteral("Operator_V3"), ui->comboBox_Operator_V3);
    registerParam(QStringLiteral("Priority_V3"), ui->comboBox_Priority_V3);
}

MathematicInstructionEditFrame::~MathematicInstructionEditFrame() { delete ui; }
