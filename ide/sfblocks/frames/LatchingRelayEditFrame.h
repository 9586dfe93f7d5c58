// The latching relay has no parameters: an empty frame.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class LatchingRelayEditFrame;
}

class LatchingRelayEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit LatchingRelayEditFrame(QWidget *parent = nullptr);
    ~LatchingRelayEditFrame() override;

private:
    Ui::LatchingRelayEditFrame *ui;
};
