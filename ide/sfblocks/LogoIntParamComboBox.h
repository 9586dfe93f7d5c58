// A choice stored as the text of its item.
#pragma once

#include <QComboBox>

#include "ILogoParam.h"

class LogoIntParamComboBox : public QComboBox, public ILogoParam
{
    Q_OBJECT
public:
    explicit LogoIntParamComboBox(QWidget *parent = nullptr);
    void setValue(const QString &text) override;
    QString value() const override;
    void restoreDefault() override;
};
