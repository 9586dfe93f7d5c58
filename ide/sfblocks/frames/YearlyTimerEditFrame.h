// The frame of the yearly timer: recurrence pattern, range of years, on and off dates and pulse output.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class YearlyTimerEditFrame;
}

class YearlyTimerEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit YearlyTimerEditFrame(QWidget *parent = nullptr);
    ~YearlyTimerEditFrame() override;

private slots:
    void on_checkBox_RecurrencePattern_Monthly_stateChanged(int state);

private:
    Ui::YearlyTimerEditFrame *ui;
};
