// The prompts of the running IDE: message boxes, the IDE's text prompt and
// Qt's file dialogs, each modal over the window it is given.
#pragma once

#include "foundation/UserPrompts.h"

class DialogPrompts : public UserPrompts
{
public:
    // The program's dialogs for an object nobody handed prompts to (one shown on its own,
    // a benchmark, a fuzz target); they hold no state, so one serves all.
    static UserPrompts &programDialogs();
    // The given prompts, or the program's dialogs without any.
    static UserPrompts &orProgramDialogs(UserPrompts *prompts) { return prompts ? *prompts : programDialogs(); }

    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons) override;
    void warning(QWidget *parent, const QString &title, const QString &text) override;
    void information(QWidget *parent, const QString &title, const QString &text) override;
    QString text(QWidget *parent, const QString &title, const QString &label, QLineEdit::EchoMode mode,
                 const QString &value, bool *accepted) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString existingFolder(QWidget *parent, const QString &caption, const QString &folder) override;
    int exec(QDialog *dialog) override;
    QAction *menu(QMenu *menu, const QPoint &screenPos) override;
    Qt::DropAction drag(QDrag *drag, Qt::DropActions actions, Qt::DropAction defaultAction) override;
};
