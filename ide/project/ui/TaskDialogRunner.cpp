/*
 * Sends each task dialog through one replaceable function shared by the whole program; by default
 * that is QDialog::exec.
 */
#include "TaskDialogRunner.h"

namespace {
TaskDialogRunner::Runner &runner()
{
    static TaskDialogRunner::Runner r = [](QDialog *dialog) { return dialog->exec(); };
    return r;
}
} // namespace

void TaskDialogRunner::setRunner(Runner r) { runner() = std::move(r); }

int TaskDialogRunner::run(QDialog *dialog) { return runner()(dialog); }
