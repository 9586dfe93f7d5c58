// A spare parameter frame with a time base; no block type selects it.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class LogoSwFrame;
}

class LogoSwFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit LogoSwFrame(QWidget *parent = nullptr);
    ~LogoSwFrame() override;

private:
    Ui::LogoSwFrame *ui;
};
