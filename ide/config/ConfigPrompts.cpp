/*
 * Passes the configuration page's questions and messages on to shared prompt code and keeps no
 * state. Questions and information go through handedPrompts under the page's own label, while
 * warnings take the route of the Modbus fields.
 */
#include "ConfigPrompts.h"
#include "foundation/MessageText.h"
#include "foundation/UserPrompts.h"
#include "modbus/FieldPrompts.h"

// The configuration page asks as the Modbus editing does; only its notes are its own.
QMessageBox::StandardButton ConfigPrompts::ask(UserPrompts *prompts, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    return handedPrompts(prompts, "The configuration")
        .question(nullptr, title, shortenedMessage(text), buttons, defaultButton);
}

void ConfigPrompts::warn(UserPrompts *prompts, const QString &title, const QString &text)
{
    // The text is handed on in full here; the other two functions shorten it themselves.
    FieldPrompts::warn(prompts, title, text);
}

void ConfigPrompts::inform(UserPrompts *prompts, const QString &title, const QString &fullText)
{
    handedPrompts(prompts, "The configuration").information(nullptr, title, shortenedMessage(fullText));
}
