// The warnings and modal dialogs of the variable tables, through one replaceable
// runner each, so that tests can answer them.
#pragma once

#include <functional>

#include <QString>

class QDialog;

using VariableWarningHandler = std::function<void(const QString &title, const QString &text)>;
using VariableDialogRunner = std::function<int(QDialog *dialog)>;

// A warning box without parent with one Ok button.
void showVariableWarning(const QString &title, const QString &text);
int runVariableDialog(QDialog *dialog);

// An empty handler restores the real box / exec.
void setVariableWarningHandler(VariableWarningHandler handler);
void setVariableDialogRunner(VariableDialogRunner runner);

class QAction;
class QMenu;
class QPoint;
using VariableMenuRunner = std::function<QAction *(QMenu *menu, const QPoint &screenPos)>;
// A context menu, run modally at the pointer.
QAction *runVariableMenu(QMenu *menu, const QPoint &screenPos);
void setVariableMenuRunner(VariableMenuRunner runner);
