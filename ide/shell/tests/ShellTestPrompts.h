// The prompts of the shell's tests: questions and warnings go to the handlers the tests
// install, as the program's own do (a test may answer the questions itself), notes with
// the warnings, message boxes as questions, and files and texts to the functions a test
// sets; unset, those are cancelled.
#pragma once

#include "core/DialogPrompts.h"
#include "core/ShellPrompts.h"

#include <functional>

class ShellTestPrompts : public DialogPrompts
{
public:
    std::function<QMessageBox::StandardButton(const QString &title, const QString &text,
                                              QMessageBox::StandardButtons buttons)>
        onQuestion;
    std::function<QString(const QString &caption, const QString &folder, const QString &filter, bool save)> onFile;
    // *accepted starts false.
    std::function<QString(const QString &title, const QString &label, bool *accepted)> onText;

    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons) override
    {
        return onQuestion ? onQuestion(title, text, buttons) : DialogPrompts::question(parent, title, text, buttons);
    }
    void information(QWidget *parent, const QString &title, const QString &text) override
    {
        warning(parent, title, text);
    }
    QString text(QWidget *, const QString &title, const QString &label, QLineEdit::EchoMode, const QString &,
                 bool *accepted) override
    {
        bool ok = false;
        const QString answer = onText ? onText(title, label, &ok) : QString();
        if (accepted)
            *accepted = ok;
        return answer;
    }
    QString openFileName(QWidget *, const QString &caption, const QString &folder, const QString &filter) override
    {
        return onFile ? onFile(caption, folder, filter, false) : QString();
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &folder, const QString &filter) override
    {
        return onFile ? onFile(caption, folder, filter, true) : QString();
    }
    // A page's own message box is answered as a question.
    int exec(QDialog *dialog) override
    {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            return question(nullptr, box->windowTitle(), box->text(), box->standardButtons());
        return DialogPrompts::exec(dialog);
    }
};
