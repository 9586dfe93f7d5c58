// The questions, warnings, texts and file dialogs of the Modbus and field-table editing,
// asked through the prompts the editing was handed (none is a wiring fault).
#pragma once

#include <QMessageBox>
#include <QString>

class UserPrompts;

namespace FieldPrompts {
QMessageBox::StandardButton ask(UserPrompts *prompts, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
void warn(UserPrompts *prompts, const QString &title, const QString &text);
// The chosen path, empty when cancelled.
QString askFile(UserPrompts *prompts, const QString &caption, const QString &start, const QString &filter, bool save);
// A line of text; empty when cancelled.
QString askText(UserPrompts *prompts, const QString &title, const QString &label);
} // namespace FieldPrompts
