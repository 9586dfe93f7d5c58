#include "FieldPrompts.h"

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
} // namespace

QMessageBox::StandardButton FieldPrompts::ask(const QString &title, const QString &text,
                                              QMessageBox::StandardButtons buttons)
{
    return question()(title, text, buttons);
}

void FieldPrompts::warn(const QString &title, const QString &text) { warning()(title, text); }

void FieldPrompts::setQuestion(Question q) { question() = std::move(q); }

void FieldPrompts::setWarning(Warning w) { warning() = std::move(w); }
