// The frame of the operating hours counter: maintenance interval, start of the operating time and the output while En is 0.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class HoursCounterEditFrame;
}

class HoursCounterEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit HoursCounterEditFrame(QWidget *parent = nullptr);
    ~HoursCounterEditFrame() override;

private:
    Ui::HoursCounterEditFrame *ui;
};
