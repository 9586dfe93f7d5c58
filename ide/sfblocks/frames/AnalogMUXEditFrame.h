// The frame of the analog multiplexer: the four values it selects from (INT values).
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class AnalogMUXEditFrame;
}

class AnalogMUXEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit AnalogMUXEditFrame(QWidget *parent = nullptr);
    ~AnalogMUXEditFrame() override;

private:
    Ui::AnalogMUXEditFrame *ui;
};
