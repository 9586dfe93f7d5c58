#include "FieldPrompts.h"
#include "foundation/MessageText.h"
#include "foundation/UserPrompts.h"

#include <QFileDialog>
#include <QInputDialog>

QMessageBox::StandardButton FieldPrompts::ask(UserPrompts *prompts, const QString &title, const QString &fullText,
                                              QMessageBox::StandardButtons buttons)
{
    const QString text = shortenedMessage(fullText);
    if (prompts)
        return prompts->question(nullptr, title, text, buttons);
    return QMessageBox::question(nullptr, title, text, buttons);
}

void FieldPrompts::warn(UserPrompts *prompts, const QString &title, const QString &fullText)
{
    const QString text = shortenedMessage(fullText);
    if (prompts)
        prompts->warning(nullptr, title, text);
    else
        QMessageBox::warning(nullptr, title, text);
}

QString FieldPrompts::askFile(UserPrompts *prompts, const QString &caption, const QString &start,
                              const QString &filter, bool save)
{
    if (prompts)
        return save ? prompts->saveFileName(nullptr, caption, start, filter)
                    : prompts->openFileName(nullptr, caption, start, filter);
    return save ? QFileDialog::getSaveFileName(nullptr, caption, start, filter)
                : QFileDialog::getOpenFileName(nullptr, caption, start, filter);
}

QString FieldPrompts::askText(UserPrompts *prompts, const QString &title, const QString &label)
{
    if (!prompts)
        return QInputDialog::getText(nullptr, title, label, QLineEdit::Normal, QString());
    bool accepted = false;
    const QString text = prompts->text(nullptr, title, label, QLineEdit::Normal, QString(), &accepted);
    return accepted ? text : QString();
}
