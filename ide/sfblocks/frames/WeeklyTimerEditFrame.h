// The frame of the weekly timer: three cams of days, on and off times that can be disabled, and pulse output.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class WeeklyTimerEditFrame;
}

class WeeklyTimerEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit WeeklyTimerEditFrame(QWidget *parent = nullptr);
    ~WeeklyTimerEditFrame() override;

private slots:
    void on_checkBox_OnTimeDisabled_Cams1_stateChanged(int state);
    void on_checkBox_OffTimeDisabled_Cams1_stateChanged(int state);
    void on_checkBox_OnTimeDisabled_Cams2_stateChanged(int state);
    void on_checkBox_OffTimeDisabled_Cams2_stateChanged(int state);
    void on_checkBox_OnTimeDisabled_Cams3_stateChanged(int state);
    void on_checkBox_OffTimeDisabled_Cams3_stateChanged(int state);

private:
    Ui::WeeklyTimerEditFrame *ui;
};
