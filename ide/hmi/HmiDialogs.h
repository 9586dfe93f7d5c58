// How the display editor runs its modal dialogs and places the "..." buttons
// of its line editors. Tests replace the runner to answer without a user.
#pragma once

#include <functional>

class QDialog;
class QLineEdit;
class QPushButton;

using HmiDialogRunner = std::function<int(QDialog *)>;
// Runs the dialog with exec, or with the runner when one is set.
int runHmiDialog(QDialog *dialog);
void setHmiDialogRunner(HmiDialogRunner runner);
// A "..." push button with the arrow cursor inside the line edit, at its trailing end.
QPushButton *addTrailingButton(QLineEdit *edit);
