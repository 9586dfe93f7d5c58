// The questions, warnings and file dialogs of the Modbus and field-table editing: modal message boxes
// without parent unless the application routes them elsewhere (its own prompts,
// or a test answering without a user).
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace FieldPrompts {
using Question = std::function<QMessageBox::StandardButton(const QString &title, const QString &text,
                                                           QMessageBox::StandardButtons buttons)>;
using Warning = std::function<void(const QString &title, const QString &text)>;
// A file dialog: the chosen path, empty when cancelled.
using FileAsker = std::function<QString(const QString &caption, const QString &start, const QString &filter, bool save)>;

QMessageBox::StandardButton ask(const QString &title, const QString &text, QMessageBox::StandardButtons buttons);
void warn(const QString &title, const QString &text);
void setQuestion(Question question);
void setWarning(Warning warning);
QString askFile(const QString &caption, const QString &start, const QString &filter, bool save);
void setFileAsker(FileAsker asker);
// A line of text asked for; empty when cancelled.
using TextAsker = std::function<QString(const QString &title, const QString &label)>;
QString askText(const QString &title, const QString &label);
void setTextAsker(TextAsker asker);
} // namespace FieldPrompts
