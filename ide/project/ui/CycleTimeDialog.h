// Composes a cycle time from days, hours, minutes, seconds and milliseconds as
// an IEC duration literal.
#pragma once

#include <QDialog>

namespace Ui {
class CycleTimeDialog;
}

class CycleTimeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CycleTimeDialog(const QString &literal, QWidget *parent = nullptr);
    ~CycleTimeDialog() override;
    void accept() override;

    QString cycleTime;

private:
    Ui::CycleTimeDialog *ui;
};
