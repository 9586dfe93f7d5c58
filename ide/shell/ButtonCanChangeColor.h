// The toolbar's connection button: a flat push button whose background colour
// its owner sets (white unconnected, green while a link exists).
#pragma once

#include <QColor>
#include <QPushButton>

class ButtonCanChangeColor : public QPushButton
{
    Q_OBJECT
public:
    explicit ButtonCanChangeColor(QWidget *parent = nullptr);
    void setButtonColor(const QColor &color);
};
