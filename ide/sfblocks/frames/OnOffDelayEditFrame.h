// The frame of the on-/off-delay: on delay TH and off delay TL.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class OnOffDelayEditFrame;
}

class OnOffDelayEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit OnOffDelayEditFrame(QWidget *parent = nullptr);
    ~OnOffDelayEditFrame() override;

private:
    Ui::OnOffDelayEditFrame *ui;
};
