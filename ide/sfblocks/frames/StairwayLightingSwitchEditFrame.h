// The frame of the stairway lighting switch: the off delay and the pre-warning time and period.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class StairwayLightingSwitchEditFrame;
}

class StairwayLightingSwitchEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit StairwayLightingSwitchEditFrame(QWidget *parent = nullptr);
    ~StairwayLightingSwitchEditFrame() override;

private slots:
    void on_checkBox_stateChanged(int state);

private:
    Ui::StairwayLightingSwitchEditFrame *ui;
};
