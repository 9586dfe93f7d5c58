// A real parameter: fixed-point text with two decimals and a point, in any locale.
#pragma once

#include <QDoubleSpinBox>

#include "ILogoParam.h"

class LogoParamDoubleSpinBox : public QDoubleSpinBox, public ILogoParam
{
    Q_OBJECT
public:
    explicit LogoParamDoubleSpinBox(QWidget *parent = nullptr);
    void setValue(const QString &text) override;
    QString value() const override;
    void restoreDefault() override;
};
