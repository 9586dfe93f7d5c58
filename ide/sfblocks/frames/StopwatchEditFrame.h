// The frame of the stopwatch: its time base.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class StopwatchEditFrame;
}

class StopwatchEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit StopwatchEditFrame(QWidget *parent = nullptr);
    ~StopwatchEditFrame() override;

private:
    Ui::StopwatchEditFrame *ui;
};
