// The frame of the analog ramp: gain, offset, speed, largest output, start/stop offset and the two levels.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class AnalogRampEditFrame;
}

class AnalogRampEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit AnalogRampEditFrame(QWidget *parent = nullptr);
    ~AnalogRampEditFrame() override;

private:
    Ui::AnalogRampEditFrame *ui;
};
