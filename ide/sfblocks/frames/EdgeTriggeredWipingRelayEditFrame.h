// The frame of the edge-triggered wiping relay and of the asynchronous pulse generator: pulse and pause widths, and the number of pulses for the relay only.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class EdgeTriggeredWipingRelayEditFrame;
}

class EdgeTriggeredWipingRelayEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit EdgeTriggeredWipingRelayEditFrame(bool pulseCycles, QWidget *parent = nullptr);
    ~EdgeTriggeredWipingRelayEditFrame() override;

private:
    Ui::EdgeTriggeredWipingRelayEditFrame *ui;
};
