// The questions and messages of the configuration page: modal message boxes without
// parent unless routed elsewhere, here or through the shell's prompts (its own, or a test's).
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace ConfigPrompts {
using Question = std::function<QMessageBox::StandardButton(const QString &title, const QString &text,
                                                           QMessageBox::StandardButtons buttons)>;
using Message = std::function<void(const QString &title, const QString &text)>;

QMessageBox::StandardButton ask(const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
void warn(const QString &title, const QString &text);
void inform(const QString &title, const QString &text);
void setQuestion(Question question);
// Warnings and information both.
void setMessage(Message message);
} // namespace ConfigPrompts
