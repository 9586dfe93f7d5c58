// The "..." button that the display's table editors put inside a line edit.
#pragma once

class QLineEdit;
class QPushButton;

// A "..." push button with the arrow cursor inside the line edit, at its trailing end.
QPushButton *addTrailingButton(QLineEdit *edit);
