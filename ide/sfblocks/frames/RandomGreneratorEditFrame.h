// The frame of the random generator: the longest on and off delays.
#pragma once

#include <QFrame>

#include "ILogoSettings.h"

namespace Ui {
class RandomGreneratorEditFrame;
}

class RandomGreneratorEditFrame : public QFrame, public ILogoSettings
{
    Q_OBJECT
public:
    explicit RandomGreneratorEditFrame(QWidget *parent = nullptr);
    ~RandomGreneratorEditFrame() override;

private:
    Ui::RandomGreneratorEditFrame *ui;
};
