// An integer parameter: decimal text, clamped into the box's range.
#pragma once

#include <QSpinBox>

#include "ILogoParam.h"

class LogoParamSpinBox : public QSpinBox, public ILogoParam
{
    Q_OBJECT
public:
    explicit LogoParamSpinBox(QWidget *parent = nullptr);
    void setValue(const QString &text) override;
    QString value() const override;
    void restoreDefault() override;
};
