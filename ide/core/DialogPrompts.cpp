#include "DialogPrompts.h"

#include "CustomInputDialog.h"
#include "ShellPrompts.h"
#include "foundation/MessageText.h"

#include <QDialog>
#include <QDrag>
#include <QFileDialog>
#include <QMenu>

// Questions and warnings open without a parent, as the shell's always did: the
// dialog placement centres them on the active window.
QMessageBox::StandardButton DialogPrompts::question(QWidget *, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::Question, title, shortenedMessage(text), buttons);
    box.setDefaultButton(QMessageBox::NoButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void DialogPrompts::warning(QWidget *, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, shortenedMessage(text), QMessageBox::Ok);
    widenForTitle(&box);
    box.exec();
}

void DialogPrompts::information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, shortenedMessage(text), QMessageBox::Ok, parent);
    widenForTitle(&box);
    box.exec();
}

QString DialogPrompts::text(QWidget *parent, const QString &title, const QString &label, QLineEdit::EchoMode mode,
                            const QString &value, bool *accepted)
{
    return CustomInputDialog::getText(*this, parent, title, label, mode, value, accepted);
}

QString DialogPrompts::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString DialogPrompts::saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

QString DialogPrompts::existingFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

int DialogPrompts::exec(QDialog *dialog) { return dialog->exec(); }

QAction *DialogPrompts::menu(QMenu *menu, const QPoint &screenPos) { return menu->exec(screenPos); }

Qt::DropAction DialogPrompts::drag(QDrag *drag, Qt::DropActions actions, Qt::DropAction defaultAction)
{
    return drag->exec(actions, defaultAction);
}
