// The frame of the analog amplifier: gain and offset.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class AnalogAmplifierEditFrame;
}

class AnalogAmplifierEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit AnalogAmplifierEditFrame(QWidget *parent = nullptr);
    ~AnalogAmplifierEditFrame() override;

private:
    Ui::AnalogAmplifierEditFrame *ui;
};
