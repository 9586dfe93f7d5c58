#include "ConfigPrompts.h"
#include "foundation/MessageText.h"
#include "core/ShellPrompts.h"

namespace {
ConfigPrompts::Question &question()
{
    static ConfigPrompts::Question q;
    return q;
}
ConfigPrompts::Message &message()
{
    static ConfigPrompts::Message m;
    return m;
}
} // namespace

QMessageBox::StandardButton ConfigPrompts::ask(const QString &title, const QString &fullText,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    const QString text = shortenedMessage(fullText);
    if (question())
        return question()(title, text, buttons);
    // The configuration page asks through the same hands as the rest of the shell.
    if (currentQuestionHandler())
        return currentQuestionHandler()(title, text, buttons);
    QMessageBox box(QMessageBox::Question, title, text, buttons);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ConfigPrompts::warn(const QString &title, const QString &fullText)
{
    const QString text = shortenedMessage(fullText);
    if (message()) {
        message()(title, text);
        return;
    }
    if (currentWarningHandler()) {
        currentWarningHandler()(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box.exec();
}

void ConfigPrompts::inform(const QString &title, const QString &fullText)
{
    const QString text = shortenedMessage(fullText);
    if (message()) {
        message()(title, text);
        return;
    }
    if (currentWarningHandler()) {
        currentWarningHandler()(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.exec();
}

void ConfigPrompts::setQuestion(Question q) { question() = std::move(q); }

void ConfigPrompts::setMessage(Message m) { message() = std::move(m); }
