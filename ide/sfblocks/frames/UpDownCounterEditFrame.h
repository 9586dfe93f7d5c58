// The frame of the up/down counter: start value and the on and off thresholds.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class UpDownCounterEditFrame;
}

class UpDownCounterEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit UpDownCounterEditFrame(QWidget *parent = nullptr);
    ~UpDownCounterEditFrame() override;

private:
    Ui::UpDownCounterEditFrame *ui;
};
