// The frame of the pulse relay: which input has priority.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class PulseRelayEditFrame;
}

class PulseRelayEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit PulseRelayEditFrame(QWidget *parent = nullptr);
    ~PulseRelayEditFrame() override;

private:
    Ui::PulseRelayEditFrame *ui;
};
