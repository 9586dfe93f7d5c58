// The prompts of a test: each kind answers through a function the test sets,
// and every prompt raised is recorded as "kind: title: text". A kind the test
// did not script answers as a user who cancels (No, Cancel, empty text, no
// menu entry). A dialog is answered by the answer for its class when there is
// one, else by onExec.
#pragma once

#include "foundation/UserPrompts.h"

#include <QDialog>
#include <QAction>
#include <QByteArray>
#include <QHash>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStringList>

#include <functional>

class ScriptedPrompts : public UserPrompts
{
public:
    std::function<QMessageBox::StandardButton(const QString &title, const QString &text,
                                              QMessageBox::StandardButtons buttons)>
        onQuestion;
    std::function<void(const QString &title, const QString &text)> onWarning;
    std::function<void(const QString &title, const QString &text)> onInformation;
    std::function<QString(const QString &title, const QString &label, const QString &value, bool *accepted)> onText;
    std::function<QString(const QString &caption, const QString &folder, const QString &filter)> onOpenFile;
    std::function<QString(const QString &caption, const QString &folder, const QString &filter)> onSaveFile;
    std::function<QString(const QString &caption, const QString &folder)> onFolder;
    std::function<int(QDialog *dialog)> onExec;
    // By the dialog's class name: fills the dialog as the user would and gives its result code.
    QHash<QByteArray, std::function<int(QDialog *dialog)>> onDialog;
    std::function<QAction *(QMenu *menu)> onMenu;
    std::function<Qt::DropAction(QDrag *drag)> onDrag;

    QStringList asked;
    // The default button of every question asked, in order.
    QList<QMessageBox::StandardButton> questionDefaults;

    QMessageBox::StandardButton question(QWidget *, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override
    {
        asked << QStringLiteral("question: %1: %2").arg(title, text);
        questionDefaults << defaultButton;
        if (onQuestion)
            return onQuestion(title, text, buttons);
        return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
    }
    void warning(QWidget *, const QString &title, const QString &text) override
    {
        asked << QStringLiteral("warning: %1: %2").arg(title, text);
        if (onWarning)
            onWarning(title, text);
    }
    void information(QWidget *, const QString &title, const QString &text) override
    {
        asked << QStringLiteral("information: %1: %2").arg(title, text);
        if (onInformation)
            onInformation(title, text);
    }
    QString text(QWidget *, const QString &title, const QString &label, QLineEdit::EchoMode, const QString &value,
                 bool *accepted) override
    {
        asked << QStringLiteral("text: %1: %2").arg(title, label);
        if (accepted)
            *accepted = false;
        return onText ? onText(title, label, value, accepted) : QString();
    }
    QString openFileName(QWidget *, const QString &caption, const QString &folder, const QString &filter) override
    {
        asked << QStringLiteral("open file: %1: %2").arg(caption, filter);
        return onOpenFile ? onOpenFile(caption, folder, filter) : QString();
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &folder, const QString &filter) override
    {
        asked << QStringLiteral("save file: %1: %2").arg(caption, filter);
        return onSaveFile ? onSaveFile(caption, folder, filter) : QString();
    }
    QString existingFolder(QWidget *, const QString &caption, const QString &folder) override
    {
        asked << QStringLiteral("folder: %1: %2").arg(caption, folder);
        return onFolder ? onFolder(caption, folder) : QString();
    }
    int exec(QDialog *dialog) override
    {
        asked << QStringLiteral("dialog: %1: %2").arg(dialog->windowTitle(), dialog->metaObject()->className());
        const std::function<int(QDialog *)> answer = onDialog.value(dialog->metaObject()->className());
        if (answer)
            return answer(dialog);
        if (onExec)
            return onExec(dialog);
        // A message box of the IDE's own is a question with its buttons.
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            return question(nullptr, box->windowTitle(), box->text(), box->standardButtons(),
                            box->standardButton(box->defaultButton()));
        return int(QDialog::Rejected);
    }
    QAction *menu(QMenu *menu, const QPoint &) override
    {
        QStringList entries;
        for (const QAction *a : menu->actions())
            entries << a->text();
        asked << QStringLiteral("menu: %1").arg(entries.join(','));
        // As the menu does: the entry picked is triggered; a disabled one cannot be picked.
        QAction *picked = onMenu ? onMenu(menu) : nullptr;
        if (!picked || !picked->isEnabled())
            return nullptr;
        picked->trigger();
        return picked;
    }
    Qt::DropAction drag(QDrag *drag, Qt::DropActions, Qt::DropAction) override
    {
        asked << QStringLiteral("drag: %1").arg(drag->mimeData() ? drag->mimeData()->formats().join(',') : QString());
        return onDrag ? onDrag(drag) : Qt::IgnoreAction;
    }
};
