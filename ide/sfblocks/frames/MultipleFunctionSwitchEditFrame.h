// The frame of the multiple function switch: off delay, permanent-light time and the pre-warning.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class MultipleFunctionSwitchEditFrame;
}

class MultipleFunctionSwitchEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit MultipleFunctionSwitchEditFrame(QWidget *parent = nullptr);
    ~MultipleFunctionSwitchEditFrame() override;

private slots:
    void on_checkBox_stateChanged(int state);

private:
    Ui::MultipleFunctionSwitchEditFrame *ui;
};
