// A choice stored as the index of its item.
#pragma once

#include <QComboBox>

#include "ILogoParam.h"

class LogoParamComboBox : public QComboBox, public ILogoParam
{
    Q_OBJECT
public:
    explicit LogoParamComboBox(QWidget *parent = nullptr);
    void setValue(const QString &text) override;
    QString value() const override;
    void restoreDefault() override;
};
