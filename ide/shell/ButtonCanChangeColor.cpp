/*
 * Sets up a fixed-width push button that takes no focus and does not toggle, and colours it by
 * replacing its whole style sheet.
 */
#include "ButtonCanChangeColor.h"

ButtonCanChangeColor::ButtonCanChangeColor(QWidget *parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCheckable(false);
    setFixedWidth(100);
    setFont(QFont(QStringLiteral("Arial"), 8));
    setButtonColor(Qt::white);
}

void ButtonCanChangeColor::setButtonColor(const QColor &color)
{
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 2px inset gray; }").arg(color.name()));
}
