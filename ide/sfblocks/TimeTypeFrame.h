// A time parameter in hours, minutes, seconds and milliseconds; a time text
// is carried into the four fields (90 s is 1 min 30 s), not cut at each.
#pragma once

#include <QFrame>

#include "ILogoParam.h"

namespace Ui {
class TimeTypeFrame;
}

class TimeTypeFrame : public QFrame, public ILogoParam
{
    Q_OBJECT
public:
    explicit TimeTypeFrame(QWidget *parent = nullptr);
    ~TimeTypeFrame() override;
    void setValue(const QString &text) override;
    QString value() const override;
    void restoreDefault() override;

    // the largest time the fields hold, 99h59m59s999ms
    static constexpr qint64 maxMs = ((99LL * 60 + 59) * 60 + 59) * 1000 + 999;

private:
    void showMs(qint64 ms);
    Ui::TimeTypeFrame *ui;
};
