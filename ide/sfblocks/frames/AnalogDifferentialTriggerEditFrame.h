// The frame of the analog differential trigger: gain, offset, on threshold and difference.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class AnalogDifferentialTriggerEditFrame;
}

class AnalogDifferentialTriggerEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit AnalogDifferentialTriggerEditFrame(QWidget *parent = nullptr);
    ~AnalogDifferentialTriggerEditFrame() override;

private:
    Ui::AnalogDifferentialTriggerEditFrame *ui;
};
