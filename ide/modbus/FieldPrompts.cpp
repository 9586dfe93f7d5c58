#include "FieldPrompts.h"
#include "foundation/MessageText.h"

#include <QFileDialog>
#include <QInputDialog>

namespace {
FieldPrompts::Question &question()
{
    static FieldPrompts::Question q = [](const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons) {
        return QMessageBox::question(nullptr, title, text, buttons);
    };
    return q;
}

FieldPrompts::Warning &warning()
{
    static FieldPrompts::Warning w = [](const QString &title, const QString &text) {
        QMessageBox::warning(nullptr, title, text);
    };
    return w;
}

FieldPrompts::FileAsker &fileAsker()
{
    static FieldPrompts::FileAsker a = [](const QString &caption, const QString &start, const QString &filter, bool save) {
        return save ? QFileDialog::getSaveFileName(nullptr, caption, start, filter)
                    : QFileDialog::getOpenFileName(nullptr, caption, start, filter);
    };
    return a;
}

FieldPrompts::TextAsker &textAsker()
{
    static FieldPrompts::TextAsker asker = [](const QString &title, const QString &label) {
        return QInputDialog::getText(nullptr, title, label, QLineEdit::Normal, QString());
    };
    return asker;
}
} // namespace

QMessageBox::StandardButton FieldPrompts::ask(const QString &title, const QString &fullText,
                                              QMessageBox::StandardButtons buttons)
{
    const QString text = shortenedMessage(fullText);
    return question()(title, text, buttons);
}

void FieldPrompts::warn(const QString &title, const QString &fullText)
{
    const QString text = shortenedMessage(fullText);
    warning()(title, text);
}

void FieldPrompts::setQuestion(Question q) { question() = std::move(q); }

void FieldPrompts::setWarning(Warning w) { warning() = std::move(w); }

QString FieldPrompts::askFile(const QString &caption, const QString &start, const QString &filter, bool save)
{
    return fileAsker()(caption, start, filter, save);
}

void FieldPrompts::setFileAsker(FileAsker asker) { fileAsker() = std::move(asker); }

QString FieldPrompts::askText(const QString &title, const QString &label) { return textAsker()(title, label); }

void FieldPrompts::setTextAsker(TextAsker asker) { textAsker() = std::move(asker); }
