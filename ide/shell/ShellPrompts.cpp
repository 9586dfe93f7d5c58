/*
 * Puts the shell's questions, warnings and shared resource behind replaceable hooks: a handler or
 * resource that was set is used, else a message box or the PublicResource instance. Each hook is a
 * function-local static, made on first use, so a setter may run before any prompt does.
 */
#include "ShellPrompts.h"
#include "MessageText.h"

#include "ConfigPrompts.h"
#include "PublicResource.h"

namespace {
QuestionHandler &questionHandler()
{
    static QuestionHandler handler;
    return handler;
}
WarningHandler &warningHandler()
{
    static WarningHandler handler;
    return handler;
}
} // namespace

QMessageBox::StandardButton askQuestion(const QString &title, const QString &fullText,
                                        QMessageBox::StandardButtons buttons)
{
    // Shortened before the branch, so a handler gets the same text as the box.
    const QString text = shortenedMessage(fullText);
    if (questionHandler())
        return questionHandler()(title, text, buttons);
    QMessageBox box(QMessageBox::Question, title, text, buttons);
    box.setDefaultButton(QMessageBox::NoButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void showWarning(const QString &title, const QString &fullText)
{
    const QString text = shortenedMessage(fullText);
    if (warningHandler()) {
        warningHandler()(title, text);
        return;
    }
    QMessageBox::warning(nullptr, title, text);
}

// The configuration page asks and tells through the same hands.
void setQuestionHandler(QuestionHandler handler)
{
    // Handed on before the move below, which may leave handler empty.
    ConfigPrompts::setQuestion(handler);
    questionHandler() = std::move(handler);
}

void setWarningHandler(WarningHandler handler)
{
    ConfigPrompts::setMessage(handler);
    warningHandler() = std::move(handler);
}

namespace {
PublicResource *&resourceOverride()
{
    static PublicResource *resource = nullptr;
    return resource;
}
} // namespace

PublicResource *shellResource()
{
    // A null override brings the shared instance back.
    return resourceOverride() ? resourceOverride() : PublicResource::getInstance();
}

void setShellResource(PublicResource *resource) { resourceOverride() = resource; }
