// What an output gives while its block is disabled: "true" keeps the last value.
#pragma once

#include <QFrame>

#include "ILogoParam.h"

namespace Ui {
class FrameOutputSet;
}

class FrameOutputSet : public QFrame, public ILogoParam
{
    Q_OBJECT
public:
    explicit FrameOutputSet(QWidget *parent = nullptr);
    ~FrameOutputSet() override;
    void setValue(const QString &text) override;
    QString value() const override;
    void restoreDefault() override;

private:
    Ui::FrameOutputSet *ui;
};
