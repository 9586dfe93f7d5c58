#include "ConfigPrompts.h"
#include "foundation/MessageText.h"
#include "foundation/UserPrompts.h"
#include "modbus/FieldPrompts.h"

// The configuration page asks as the Modbus editing does; only its notes are its own.
QMessageBox::StandardButton ConfigPrompts::ask(UserPrompts *prompts, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    if (defaultButton == QMessageBox::NoButton)
        return FieldPrompts::ask(prompts, title, text, buttons);
    QMessageBox box(QMessageBox::Question, title, shortenedMessage(text), buttons);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(handedPrompts(prompts, "The configuration").exec(&box));
}

void ConfigPrompts::warn(UserPrompts *prompts, const QString &title, const QString &text)
{
    FieldPrompts::warn(prompts, title, text);
}

void ConfigPrompts::inform(UserPrompts *prompts, const QString &title, const QString &fullText)
{
    handedPrompts(prompts, "The configuration").information(nullptr, title, shortenedMessage(fullText));
}
