// A yes/no parameter: "true" or "false".
#pragma once

#include <QCheckBox>

#include "ILogoParam.h"

// QCheckBox stays the first base, because moc needs the QObject-derived class to come before plain
// interfaces such as ILogoParam.
class LogoParamCheckBox : public QCheckBox, public ILogoParam
{
    Q_OBJECT
public:
    explicit LogoParamCheckBox(QWidget *parent = nullptr);
    void setValue(const QString &text) override;
    QString value() const override;
    void restoreDefault() override;
};
