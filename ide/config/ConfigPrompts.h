// The questions and messages of the configuration page, shortened for the box and
// asked through the prompts the page was handed (none is a wiring fault).
#pragma once

#include <QMessageBox>
#include <QString>

class UserPrompts;

namespace ConfigPrompts {
QMessageBox::StandardButton ask(UserPrompts *prompts, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
void warn(UserPrompts *prompts, const QString &title, const QString &text);
void inform(UserPrompts *prompts, const QString &title, const QString &text);
} // namespace ConfigPrompts
