// The questions and warnings of the shell: modal message boxes without parent.
// Tests and scripted runs replace them to answer without a user.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

using QuestionHandler = std::function<QMessageBox::StandardButton(
    const QString &title, const QString &text, QMessageBox::StandardButtons buttons)>;
using WarningHandler = std::function<void(const QString &title, const QString &text)>;

QMessageBox::StandardButton askQuestion(const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons);
void showWarning(const QString &title, const QString &text);
// Makes the box at least as wide as its title needs.
void widenForTitle(QMessageBox *box);
void setQuestionHandler(QuestionHandler handler);
void setWarningHandler(WarningHandler handler);
// The replacements in force; empty when the message boxes are shown.
const QuestionHandler &currentQuestionHandler();
const WarningHandler &currentWarningHandler();

class PublicResource;
// The resource object the shell uses: the program's own unless another was set (tests, tools).
PublicResource *shellResource();
void setShellResource(PublicResource *resource);
