// The frame of the average value: sampling time with its unit and the number of samples.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class AverageValueEditFrame;
}

class AverageValueEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit AverageValueEditFrame(QWidget *parent = nullptr);
    ~AverageValueEditFrame() override;

private:
    Ui::AverageValueEditFrame *ui;
};
