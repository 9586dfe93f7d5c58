/*
 * Sends the editor's modal dialogs through one replaceable function kept for the whole process,
 * and builds the small button that sits inside line editors.
 */
#include "HmiDialogs.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QWidgetAction>

namespace {
HmiDialogRunner dialogRunner;
}

// An empty runner tests false, so setting an empty function brings back exec.
int runHmiDialog(QDialog *dialog) { return dialogRunner ? dialogRunner(dialog) : dialog->exec(); }

void setHmiDialogRunner(HmiDialogRunner runner) { dialogRunner = std::move(runner); }

QPushButton *addTrailingButton(QLineEdit *edit)
{
    auto *button = new QPushButton(QStringLiteral("..."), edit);
    button->setObjectName(QStringLiteral("dotButton"));
    button->setCursor(Qt::ArrowCursor);
    button->setFixedWidth(24);
    auto *action = new QWidgetAction(edit);
    action->setDefaultWidget(button);
    edit->addAction(action, QLineEdit::TrailingPosition);
    return button;
}
