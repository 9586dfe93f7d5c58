// The prompts of a fuzz target: nobody answers, so a password file gets a
// fixed password and every other prompt is dismissed as a user would.
#pragma once

#include "foundation/UserPrompts.h"

#include <QDialog>

class QuietPrompts : public UserPrompts
{
public:
    QMessageBox::StandardButton question(QWidget *, const QString &, const QString &,
                                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) override
    {
        return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
    }
    void warning(QWidget *, const QString &, const QString &) override {}
    void information(QWidget *, const QString &, const QString &) override {}
    void notice(QWidget *, const QString &, const QString &) override {}
    QString text(QWidget *, const QString &, const QString &, QLineEdit::EchoMode mode, const QString &,
                 bool *accepted) override
    {
        const bool password = mode == QLineEdit::Password;
        if (accepted)
            *accepted = password;
        return password ? QStringLiteral("fuzz") : QString();
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString existingFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QFont font(QWidget *, const QFont &initial, bool *accepted) override
    {
        if (accepted)
            *accepted = false;
        return initial;
    }
    int exec(QDialog *) override { return int(QDialog::Rejected); }
    QAction *menu(QMenu *, const QPoint &) override { return nullptr; }
    Qt::DropAction drag(QDrag *, Qt::DropActions, Qt::DropAction) override { return Qt::IgnoreAction; }
};

// One for the whole fuzz program: it holds no state.
inline UserPrompts &quietPrompts()
{
    static QuietPrompts prompts;
    return prompts;
}
