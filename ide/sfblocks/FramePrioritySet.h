// Which input of a relay has priority: "true" when S has it.
#pragma once

#include <QFrame>

#include "ILogoParam.h"

namespace Ui {
class FramePrioritySet;
}

class FramePrioritySet : public QFrame, public ILogoParam
{
    Q_OBJECT
public:
    explicit FramePrioritySet(QWidget *parent = nullptr);
    ~FramePrioritySet() override;
    void setValue(const QString &text) override;
    QString value() const override;
    void restoreDefault() override;

private:
    Ui::FramePrioritySet *ui;
};
