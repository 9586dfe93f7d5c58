// The prompts of a test: each kind answers through a function the test sets,
// and every prompt raised is recorded as "kind: title: text". A kind the test
// did not script answers as a user who cancels (No, Cancel, empty text, no
// font, no menu entry, no drop) and, with onUnscripted set, is reported through it: the
// fixtures of the assembled IDE make that a failure of the test with what was
// asked. A dialog is answered by the answer for its class when there is one,
// else by onExec; there the answer fills it and closes it through its own
// buttons or accept(), so that its own checks run, and its result is the
// dialog's own.
//
// A test scripts what it expects before the call that asks it:
//     prompts.onQuestion = [](auto &title, auto &text, auto buttons) { ...; return QMessageBox::Yes; };
//     prompts.onDialog.insert("SavsAsDialog", [](QDialog *d) { ...fill...; d->accept(); return d->result(); });
// and a test that means "whatever is asked, answer No" says so for that one call:
//     prompts.whateverIsAsked(QMessageBox::No, [&] { control->closeProject(); });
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
    // A notice that does not block: recorded as a warning is, for the test to read.
    std::function<void(const QString &title, const QString &text)> onNotice;
    std::function<QString(const QString &title, const QString &label, const QString &value, bool *accepted)> onText;
    std::function<QString(const QString &caption, const QString &folder, const QString &filter)> onOpenFile;
    std::function<QString(const QString &caption, const QString &folder, const QString &filter)> onSaveFile;
    std::function<QString(const QString &caption, const QString &folder)> onFolder;
    // The font chosen from initial; *accepted false (as it starts) is a cancelled chooser.
    std::function<QFont(const QFont &initial, bool *accepted)> onFont;
    std::function<int(QDialog *dialog)> onExec;
    // By the dialog's class name: fills the dialog as the user would and gives its result code.
    QHash<QByteArray, std::function<int(QDialog *dialog)>> onDialog;
    std::function<QAction *(QMenu *menu)> onMenu;
    std::function<Qt::DropAction(QDrag *drag)> onDrag;
    // What was asked that nothing above answers ("kind: title: text"); see above.
    std::function<void(const QString &asked)> onUnscripted;

    QStringList asked;
    // The default button of every question asked, in order.
    QList<QMessageBox::StandardButton> questionDefaults;

    // Every question asked during the call answered with that button (No when the
    // question lacks it, then Cancel), however it is scripted otherwise.
    void whateverIsAsked(QMessageBox::StandardButton answer, const std::function<void()> &call)
    {
        const auto scripted = onQuestion;
        onQuestion = [answer](const QString &, const QString &, QMessageBox::StandardButtons buttons) {
            return buttons.testFlag(answer) ? answer : cancelled(buttons);
        };
        call();
        onQuestion = scripted;
    }

    // How a user who cancels answers a question with these buttons.
    static QMessageBox::StandardButton cancelled(QMessageBox::StandardButtons buttons)
    {
        return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
    }

    QMessageBox::StandardButton question(QWidget *, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override
    {
        asked << QStringLiteral("question: %1: %2").arg(title, text);
        questionDefaults << defaultButton;
        if (onQuestion)
            return onQuestion(title, text, buttons);
        unscripted();
        return cancelled(buttons);
    }
    void warning(QWidget *, const QString &title, const QString &text) override
    {
        told(QStringLiteral("warning"), onWarning, title, text);
    }
    void information(QWidget *, const QString &title, const QString &text) override
    {
        told(QStringLiteral("information"), onInformation, title, text);
    }
    void notice(QWidget *, const QString &title, const QString &text) override
    {
        told(QStringLiteral("notice"), onNotice, title, text);
    }
    QString text(QWidget *, const QString &title, const QString &label, QLineEdit::EchoMode, const QString &value,
                 bool *accepted) override
    {
        asked << QStringLiteral("text: %1: %2").arg(title, label);
        if (accepted)
            *accepted = false;
        if (onText)
            return onText(title, label, value, accepted);
        unscripted();
        return QString();
    }
    QString openFileName(QWidget *, const QString &caption, const QString &folder, const QString &filter) override
    {
        asked << QStringLiteral("open file: %1: %2").arg(caption, filter);
        if (onOpenFile)
            return onOpenFile(caption, folder, filter);
        unscripted();
        return QString();
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &folder, const QString &filter) override
    {
        asked << QStringLiteral("save file: %1: %2").arg(caption, filter);
        if (onSaveFile)
            return onSaveFile(caption, folder, filter);
        unscripted();
        return QString();
    }
    QString existingFolder(QWidget *, const QString &caption, const QString &folder) override
    {
        asked << QStringLiteral("folder: %1: %2").arg(caption, folder);
        if (onFolder)
            return onFolder(caption, folder);
        unscripted();
        return QString();
    }
    QFont font(QWidget *, const QFont &initial, bool *accepted) override
    {
        asked << QStringLiteral("font: %1").arg(initial.toString());
        if (accepted)
            *accepted = false;
        if (onFont)
            return onFont(initial, accepted);
        unscripted();
        return initial;
    }
    int exec(QDialog *dialog) override
    {
        asked << QStringLiteral("dialog: %1: %2").arg(dialog->windowTitle(), dialog->metaObject()->className());
        // A message box of the IDE's own is a question with its buttons.
        auto *box = qobject_cast<QMessageBox *>(dialog);
        std::function<int(QDialog *)> answer = onDialog.value(dialog->metaObject()->className());
        if (!answer)
            answer = onExec;
        if (!answer && box)
            return question(nullptr, box->windowTitle(), box->text(), box->standardButtons(),
                            box->standardButton(box->defaultButton()));
        if (!answer) {
            unscripted();
            return int(QDialog::Rejected);
        }
        const QString what = asked.last();
        dialog->setResult(0);
        const int code = answer(dialog);
        // A message box closes with its button's code. Strict, a dialog closes with its
        // own result, which only its own accept() or buttons set.
        if (box || !onUnscripted)
            return code;
        if (code != dialog->result())
            onUnscripted(QStringLiteral("%1, answered %2 without its own buttons or accept()").arg(what).arg(code));
        return dialog->result();
    }
    QAction *menu(QMenu *menu, const QPoint &) override
    {
        QStringList entries;
        for (const QAction *a : menu->actions())
            entries << a->text();
        asked << QStringLiteral("menu: %1").arg(entries.join(','));
        // As the menu does: the entry picked is triggered; a disabled one cannot be picked.
        if (!onMenu)
            unscripted();
        QAction *picked = onMenu ? onMenu(menu) : nullptr;
        if (!picked || !picked->isEnabled())
            return nullptr;
        picked->trigger();
        return picked;
    }
    Qt::DropAction drag(QDrag *drag, Qt::DropActions, Qt::DropAction) override
    {
        asked << QStringLiteral("drag: %1").arg(drag->mimeData() ? drag->mimeData()->formats().join(',') : QString());
        if (onDrag)
            return onDrag(drag);
        unscripted();
        return Qt::IgnoreAction;
    }

private:
    void told(const QString &kind, const std::function<void(const QString &, const QString &)> &answer,
              const QString &title, const QString &text)
    {
        asked << QStringLiteral("%1: %2: %3").arg(kind, title, text);
        if (answer)
            answer(title, text);
        else
            unscripted();
    }
    void unscripted() const
    {
        if (onUnscripted)
            onUnscripted(asked.last());
    }
};
