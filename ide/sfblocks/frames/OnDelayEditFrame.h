// The frame of the four one-time delays: the time T under a title of the block type.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class OnDelayEditFrame;
}

class OnDelayEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit OnDelayEditFrame(const QString &title, QWidget *parent = nullptr);
    ~OnDelayEditFrame() override;

private:
    Ui::OnDelayEditFrame *ui;
};
