// The frame of the pulse width modulator: gain, offset, range and period.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class PWMEditFrame;
}

class PWMEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit PWMEditFrame(QWidget *parent = nullptr);
    ~PWMEditFrame() override;

private:
    Ui::PWMEditFrame *ui;
};
