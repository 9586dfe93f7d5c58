// The frame of the max/min block: its mode and whether Enable 0 resets the values.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class MaxMinEditFrame;
}

class MaxMinEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit MaxMinEditFrame(QWidget *parent = nullptr);
    ~MaxMinEditFrame() override;

private:
    Ui::MaxMinEditFrame *ui;
};
