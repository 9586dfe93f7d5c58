// The answers several roads give to the same dialogs of the assembled IDE: a
// file chosen in the open dialog, a project's name and folder typed into the
// save-as dialog, the link set to a TCP address; and what a road checks a
// folder against afterwards.
#pragma once

#include "AssembledApp.h"

#include <QMessageBox>

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <string>

namespace road {

// Waits until every pushed answer has been given; the ones left are cleared and told.
bool waitForAnswers(int ms = 30000);
// The menu `open` opens, its entry of that text chosen; `then` pushes the steps that answer
// what the entry opens, and all are waited for.
void chooseInMenu(const std::function<void()> &open, const QString &entry, const std::function<void()> &then = {});

// The open dialog: the file's path pasted into its name line, Return.
// Typed key by key, the line's completer would open its list over the dialog.
Answers::Step chooseFile(const QString &path);

// The save-as dialog (Save As, an example's copy, a template saved as): the name it
// proposes kept when asked, the name and the base folder typed, OK.
Answers::Step nameProject(const QString &name, const QString &baseDir, QString *proposedName = nullptr);

// The link dialog answered with the keys: TCP to 127.0.0.1 at the port, OK.
Answers::Step linkDialogTo(quint16 port);
// The link dialog from the connection button answered so, then connected from the toolbar;
// true once the controller at the port has told its model.
bool linkControllerAt(quint16 port);
// A link still up closed from the toolbar; true once it is down.
bool unlinkController();

// The new-project wizard's two pages as the user fills them: name, folder, the model's
// series and its row, next, OK. What the second page says under "Contains LCD" in containsLcd.
Answers::Step newProjectWizard(const QString &name, const QString &folder, const QString &model,
                               QString *containsLcd = nullptr);
// File > New project through the wizard so filled; true once the project is open.
bool newProjectThroughWizard(const QString &name, const QString &folder, const QString &model);
// A question box: its text and the button Return presses kept, then the button of that role
// clicked, or Return pressed when none is named.
Answers::Step answerQuestion(QString *text, int *defaultButton, int button = QMessageBox::NoButton);
// The dialog of File > "Switch device type": the model chosen in its list with the keys, OK.
Answers::Step switchModelTo(const QString &model);
// File > "Switch device type" to the model, the question to save first answered No: the
// project saved for the model and open again.
void switchOpenProjectTo(const QString &model);

// Every entry below the folder with a digest of its bytes and its permissions.
QMap<QString, QByteArray> folderState(const QString &folder);
// The entries that differ between two such states, joined for a failure message.
std::string changedEntries(const QMap<QString, QByteArray> &now, const QMap<QString, QByteArray> &before);

} // namespace road
