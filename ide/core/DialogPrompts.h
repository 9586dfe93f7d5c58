// The prompts of the running IDE: message boxes, the IDE's text prompt, Qt's file
// and font dialogs, the IDE's own dialogs, menus and drags, each modal over the window
// it is given; a notice is a box that does not block. The application assembly makes the one the program hands down.
#pragma once

#include "foundation/UserPrompts.h"

class DialogPrompts : public UserPrompts
{
public:
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override;
    void warning(QWidget *parent, const QString &title, const QString &text) override;
    void information(QWidget *parent, const QString &title, const QString &text) override;
    void notice(QWidget *parent, const QString &title, const QString &text) override;
    QString text(QWidget *parent, const QString &title, const QString &label, QLineEdit::EchoMode mode,
                 const QString &value, bool *accepted) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString existingFolder(QWidget *parent, const QString &caption, const QString &folder) override;
    QFont font(QWidget *parent, const QFont &initial, bool *accepted) override;
    int exec(QDialog *dialog) override;
    QAction *menu(QMenu *menu, const QPoint &screenPos) override;
    Qt::DropAction drag(QDrag *drag, Qt::DropActions actions, Qt::DropAction defaultAction) override;

protected:
    // The notice's box, not modal, deleted when it closes, shown.
    virtual void show(QMessageBox *notice);
};
