// The frame of the analog comparator: gain, offset and the on and off thresholds.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class AnalogComparatorEditFrame;
}

class AnalogComparatorEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit AnalogComparatorEditFrame(QWidget *parent = nullptr);
    ~AnalogComparatorEditFrame() override;

private:
    Ui::AnalogComparatorEditFrame *ui;
};
