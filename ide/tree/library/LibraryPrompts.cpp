/*
 * Shows questions and warnings through two exchangeable handlers, which start out as plain message
 * boxes and live in function-local statics. Both entry points shorten the text first, so a handler
 * set through the setters receives the shortened text too.
 */
#include "LibraryPrompts.h"
#include "foundation/MessageText.h"

namespace {
// Returned by reference, because setQuestion assigns through it; the static is built at the first
// call.
LibraryPrompts::Question &question()
{
    static LibraryPrompts::Question q = [](const QString &title, const QString &text,
                                           QMessageBox::StandardButtons buttons) {
        return QMessageBox::question(nullptr, title, text, buttons);
    };
    return q;
}

LibraryPrompts::Warning &warning()
{
    static LibraryPrompts::Warning w = [](const QString &title, const QString &text) {
        QMessageBox::warning(nullptr, title, text);
    };
    return w;
}
} // namespace

QMessageBox::StandardButton LibraryPrompts::ask(const QString &title, const QString &fullText,
                                                QMessageBox::StandardButtons buttons)
{
    const QString text = shortenedMessage(fullText);
    return question()(title, text, buttons);
}

void LibraryPrompts::warn(const QString &title, const QString &fullText)
{
    const QString text = shortenedMessage(fullText);
    // With an empty handler the warning is dropped without a message.
    if (warning())
        warning()(title, text);
}

void LibraryPrompts::setQuestion(Question q) { question() = std::move(q); }

void LibraryPrompts::setWarning(Warning w) { warning() = std::move(w); }
