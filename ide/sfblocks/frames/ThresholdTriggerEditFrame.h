// The frame of the frequency threshold trigger: on and off thresholds and the gate time.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class ThresholdTriggerEditFrame;
}

class ThresholdTriggerEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit ThresholdTriggerEditFrame(QWidget *parent = nullptr);
    ~ThresholdTriggerEditFrame() override;

private:
    Ui::ThresholdTriggerEditFrame *ui;
};
