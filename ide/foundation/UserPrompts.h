// What the IDE asks of its user: questions, warnings, notices, texts, files, fonts,
// its own modal dialogs, context menus and drags. Owners hand one object to the classes that ask, so
// that a test hands a scripted one and no process-wide hook is needed.
#pragma once

#include <QFont>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>

class QAction;
class QDialog;
class QDrag;
class QMenu;
class QPoint;
class QWidget;

class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    // defaultButton: the one Return presses; NoButton leaves the choice to the box.
    virtual QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton) = 0;
    virtual void warning(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void information(QWidget *parent, const QString &title, const QString &text) = 0;
    // Told without waiting: the caller goes on while the box stays open until the user closes it.
    virtual void notice(QWidget *parent, const QString &title, const QString &text) = 0;
    // One line of text; *accepted says whether the user confirmed it.
    virtual QString text(QWidget *parent, const QString &title, const QString &label, QLineEdit::EchoMode mode,
                         const QString &value, bool *accepted) = 0;
    // Empty when the user cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString existingFolder(QWidget *parent, const QString &caption, const QString &folder) = 0;
    // A font chosen among every kind the system has, starting at initial; *accepted says whether it was.
    virtual QFont font(QWidget *parent, const QFont &initial, bool *accepted) = 0;
    // A prepared dialog of the IDE's own, run modally: its result code.
    virtual int exec(QDialog *dialog) = 0;
    // A context menu run modally at a screen point: the action picked, none when dismissed.
    virtual QAction *menu(QMenu *menu, const QPoint &screenPos) = 0;
    // A drag the user started: the action its drop took.
    virtual Qt::DropAction drag(QDrag *drag, Qt::DropActions actions, Qt::DropAction defaultAction) = 0;
};

// The prompts an owner handed down. None is a fault of the program's wiring, never
// a choice of the user: it stops the program with the owner's name rather than ask
// nobody or somebody else.
UserPrompts &handedPrompts(UserPrompts *prompts, const char *owner);

// Who has prompts, the same everywhere:
// - A class that asks its user (a question, warning, notice, text, file, font, dialog,
//   context menu or drag) is handed the prompts by its owner: in its constructor, or by a setter
//   before it is shown. It asks through them whenever the user acts, never skips the
//   question or menu for want of them, and reaches a pointer it holds through
//   handedPrompts(), so a missing one stops the program with the owner's name.
// - A place that runs with nobody at the screen (a fuzz program, a benchmark, a tool)
//   is handed prompts that answer as nobody would (QuietPrompts, the benchmarks'
//   ScriptedPrompts); there is no optional sink and no logging in their place.
// - The pointer is fetched only where the user is asked, so code that asks nothing on
//   a run (a reader, a save with nothing to report) works with an owner that handed none.
