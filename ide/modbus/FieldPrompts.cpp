/*
 * Passes each question, warning, file request and text request of the Modbus editing to the
 * UserPrompts object that handedPrompts() returns for the caller's pointer, shortening the message
 * texts of questions and warnings on the way.
 */
#include "FieldPrompts.h"
#include "foundation/UserPrompts.h"
#include "foundation/MessageText.h"

QMessageBox::StandardButton FieldPrompts::ask(UserPrompts *prompts, const QString &title, const QString &text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return handedPrompts(prompts, "The Modbus editing")
        .question(nullptr, title, shortenedMessage(text), buttons, defaultButton);
}

void FieldPrompts::warn(UserPrompts *prompts, const QString &title, const QString &text)
{
    handedPrompts(prompts, "The Modbus editing").warning(nullptr, title, shortenedMessage(text));
}

QString FieldPrompts::askFile(UserPrompts *prompts, const QString &caption, const QString &start,
                              const QString &filter, bool save)
{
    // Resolved once and held by reference, so the save and open branches ask the same object.
    UserPrompts &asked = handedPrompts(prompts, "The Modbus editing");
    return save ? asked.saveFileName(nullptr, caption, start, filter) : asked.openFileName(nullptr, caption, start, filter);
}

QString FieldPrompts::askText(UserPrompts *prompts, const QString &title, const QString &label)
{
    bool accepted = false;
    const QString text =
        handedPrompts(prompts, "The Modbus editing").text(nullptr, title, label, QLineEdit::Normal, QString(), &accepted);
    // The accepted flag decides, not the text: whatever was typed before a cancel is dropped. An
    // accepted empty line also comes back empty.
    return accepted ? text : QString();
}
