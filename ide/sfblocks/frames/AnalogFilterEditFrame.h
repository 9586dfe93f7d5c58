// The frame of the analog filter: the number of samples.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class AnalogFilterEditFrame;
}

class AnalogFilterEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit AnalogFilterEditFrame(QWidget *parent = nullptr);
    ~AnalogFilterEditFrame() override;

private:
    Ui::AnalogFilterEditFrame *ui;
};
