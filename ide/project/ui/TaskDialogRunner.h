// How the task nodes run their modal dialogs: exec by default; scripted runs
// and tests fill the real dialog and answer instead.
#pragma once

#include <QDialog>

#include <functional>

namespace TaskDialogRunner {
using Runner = std::function<int(QDialog *dialog)>;
void setRunner(Runner runner);
int run(QDialog *dialog);
} // namespace TaskDialogRunner
