// The shift register has no parameters here: an empty frame.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class ShiftRegisterEditFrame;
}

class ShiftRegisterEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit ShiftRegisterEditFrame(QWidget *parent = nullptr);
    ~ShiftRegisterEditFrame() override;

private:
    Ui::ShiftRegisterEditFrame *ui;
};
