// The frame of the analog threshold trigger: gain, offset and the on and off thresholds.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class AnalogThresholdTriggerEditFrame;
}

class AnalogThresholdTriggerEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit AnalogThresholdTriggerEditFrame(QWidget *parent = nullptr);
    ~AnalogThresholdTriggerEditFrame() override;

private:
    Ui::AnalogThresholdTriggerEditFrame *ui;
};
