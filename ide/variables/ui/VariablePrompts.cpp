/*
 * Sends warnings, dialogs and context menus through three process-wide function slots. A filled
 * slot answers in place of the user; an empty one lets the real Qt box, dialog or menu run.
 */
#include "VariablePrompts.h"
#include "foundation/MessageText.h"

#include <QDialog>
#include <QMenu>
#include <QMessageBox>

namespace {
VariableWarningHandler &warningHandler()
{
    // A function-local static is constructed on first use, so a setter may run during the static
    // initialization of another unit.
    static VariableWarningHandler handler;
    return handler;
}

VariableDialogRunner &dialogRunner()
{
    static VariableDialogRunner runner;
    return runner;
}
} // namespace

void showVariableWarning(const QString &title, const QString &fullText)
{
    // Shortened before the branch, so a handler gets the same text the box would show.
    const QString text = shortenedMessage(fullText);
    if (warningHandler()) {
        warningHandler()(title, text);
        return;
    }
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

int runVariableDialog(QDialog *dialog)
{
    if (dialogRunner())
        return dialogRunner()(dialog);
    return dialog->exec();
}

void setVariableWarningHandler(VariableWarningHandler handler) { warningHandler() = std::move(handler); }

void setVariableDialogRunner(VariableDialogRunner runner) { dialogRunner() = std::move(runner); }

namespace {
VariableMenuRunner &menuRunner()
{
    static VariableMenuRunner runner;
    return runner;
}
} // namespace

QAction *runVariableMenu(QMenu *menu, const QPoint &screenPos)
{
    if (menuRunner())
        return menuRunner()(menu, screenPos);
    return menu->exec(screenPos);
}

void setVariableMenuRunner(VariableMenuRunner runner) { menuRunner() = std::move(runner); }
