// The frame of the analog watchdog: gain, offset and the allowed rise and fall.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class AnalogWatchdogEditFrame;
}

class AnalogWatchdogEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit AnalogWatchdogEditFrame(QWidget *parent = nullptr);
    ~AnalogWatchdogEditFrame() override;

private:
    Ui::AnalogWatchdogEditFrame *ui;
};
