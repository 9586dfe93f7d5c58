// The frame of the mathematic instruction: four operands, three operators with priorities, and the output while En is 0.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class MathematicInstructionEditFrame;
}

class MathematicInstructionEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit MathematicInstructionEditFrame(QWidget *parent = nullptr);
    ~MathematicInstructionEditFrame() override;

private:
    Ui::MathematicInstructionEditFrame *ui;
};
