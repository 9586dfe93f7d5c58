// The assembled IDE for the scenario tests: the one application main() builds,
// on the built program folder, and what a user has to drive it: the actions of
// the window's toolbars and menus, clicks and keys on the real widgets, and the
// answers to the dialogs, menus and message boxes that open.
#pragma once

#include <gtest/gtest.h>

#include "core/DialogPrompts.h"

#include <QAction>
#include <QByteArray>
#include <QMap>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <functional>

class ApplicationAssembly;
class CFCgraphicsView;
class LdElementItem;
class LdGraphicsView;
class LdVariableTextItem;
class MainWindow;
class PlcPouEditor;
class PublicResource;
class QAbstractItemView;
class QGraphicsItem;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class Workbench;

namespace road {

// The running program's prompts, scripted at the seam: each question, message,
// file dialog, dialog and menu the IDE asks through them takes the next step of
// Answers when one waits. The real window opens, the step answers it with clicks
// and keys once it is shown, and the window's own result is the answer. A window
// with no step waiting fails the test with its text and is not shown: nobody
// would answer it. A drag goes to onDrag, which hands it to the window under the
// pointer itself; a drag with no onDrag set fails the test the same way.
//
// A test scripts what it expects before the action that asks it, in order:
//     Answers::push("save first?", clickButton(QMessageBox::No, &texts));   // then checks texts
//     Answers::push("new POU", answer<NewPouDialog>([](NewPouDialog *d) { ...; clickOk(d); }));
// A warning or error box, and a notice (a box that does not block, answered by
// the next step once the caller went on), is answered only by a step that keeps
// its text for the test to check (clickButton with texts). A test that means "whatever is
// asked, answer No" says so for that one action: whateverIsAsked(QMessageBox::No, [] { ... }).
// What a test pushed and nothing asked for, and an onDrag left set, fail it at its end.
class RoadPrompts : public DialogPrompts
{
public:
    std::function<Qt::DropAction(QDrag *drag)> onDrag;
    int exec(QDialog *dialog) override;
    QAction *menu(QMenu *menu, const QPoint &screenPos) override;
    Qt::DropAction drag(QDrag *drag, Qt::DropActions actions, Qt::DropAction defaultAction) override;

protected:
    void show(QMessageBox *notice) override;
};
// What the application of the test program asks its user through.
RoadPrompts &prompts();
// What the test left in the prompts (steps nothing asked for, an onDrag), cleared: for the check at its end.
QStringList leftovers();

// The application of the test program, made once in main().
ApplicationAssembly *assembly();
MainWindow *window();
void setAssembly(ApplicationAssembly *assembly);
// What the assembly hands its pages and projects: the output, watch window and link,
// and the resource object with the program folder and catalogues.
Workbench &workbench();
PublicResource &resource();

// The answers to what the IDE asks through prompts(), in the order it asks: each
// step gets the dialog, message box or menu and returns true once it has answered
// it. A step that returns false, or fails the test, leaves it unanswered: the
// window is closed as a user dismisses it and the step waits for the next one.
// A window a step leaves open takes the next steps as long as they answer it.
class Answers
{
public:
    using Step = std::function<bool(QWidget *)>;
    static void push(const QString &what, Step step);
    // No step waits and none is answering.
    static bool isEmpty();
    static QStringList pending();
    static void clear();
};

// A window of type T: the act answers it.
template <typename T> Answers::Step answer(std::function<void(T *)> act)
{
    return [act](QWidget *w) {
        auto *t = qobject_cast<T *>(w);
        if (!t)
            return false;
        act(t);
        return true;
    };
}
// A message box: its button of that role is clicked; its text is kept in texts when given.
// A warning or error box and a notice must be kept so: the test checks what it was told.
Answers::Step clickButton(int standardButton, QStringList *texts = nullptr);
// During the call, every question answered with that button (as a user who cancels when the
// question lacks it); any other window still needs its step.
void whateverIsAsked(int standardButton, const std::function<void()> &call);
// A menu: the entry of that text is clicked.
Answers::Step chooseMenuEntry(const QString &text);

// The OK button of a dialog's button box.
QPushButton *okButton(QWidget *dialog);
void clickOk(QWidget *dialog);
// On its circle: a stretched button takes clicks on its circle and text only.
void clickRadio(QRadioButton *button);
// The line's text selected with the keys and typed over.
void retype(QLineEdit *edit, const QString &text);

// The action of the window of that object name, or of that text.
QAction *action(const QString &nameOrText);
// A click on the action's button in the toolbar that shows it; a trigger when no toolbar shows it.
void press(const QString &nameOrText);

// What the output window holds.
QString outputText();
// A double click on the output window's line of that text, shown where the user sees it.
void doubleClickOutputLine(const QString &line);
// "Simulation mode" pressed: built and downloaded into the simulator; the output
// after its first `from` characters tells why not.
void startSimulation(int from);
// The open project closed, its question to save first answered No.
void closeWithoutSaving();
// Live debug and the simulation stopped where they run, then the project closed so.
void stopAndCloseWithoutSaving();

// The pointer moved over a widget with no button held, as the window system reports it.
void movePointer(QWidget *widget, const QPoint &at);
// A cell's editor, opened as a user does: a click on the cell, a double click; none when none opens.
QWidget *openCell(QAbstractItemView *view, const QModelIndex &cell);
// The cell's editor opened so, its text selected with the keys and typed over, Return.
void typeIntoCell(QAbstractItemView *view, const QModelIndex &cell, const QString &text);
// The left button pressed at a point, the pointer moved `beyond` pixels past the drag distance, released.
void dragGesture(QWidget *widget, const QPoint &from, int beyond = 10);

// The configuration page's tree, its item of that text, and the point where the
// tree shows the item once expanded to and scrolled into view.
QTreeWidget *configTree();
QTreeWidgetItem *configItem(const QString &text);
QPoint shownConfigItem(QTreeWidgetItem *item);

// The POU editor of the current sub-window of the programming page, and its
// diagram view when the POU is a CFC or a ladder.
PlcPouEditor *currentEditor();
CFCgraphicsView *currentCfcView();
LdGraphicsView *activeLadderView();

// A local TCP port that nothing listens on and no other test process is handed (0 when none was found).
quint16 freePort();
// The simulator the IDE starts serves such a port (NOXA_SIM_MODBUS_PORT); false when none was found.
bool simulatorOnAFreePort();
// The files of one folder copied into another (a project template into a test's folder); false when one fails.
bool copyFiles(const QString &from, const QString &to);
// Every file below the folder, hidden ones too, by its path from the folder, with its bytes.
QMap<QString, QByteArray> filesIn(const QString &folder);
QPoint viewPoint(LdGraphicsView *view, QGraphicsItem *item, QPointF local);
void clickItem(LdGraphicsView *view, QGraphicsItem *item, QPointF local);
// A click on the symbol of a contact or coil, away from its texts; the middle of other items.
void clickElement(LdGraphicsView *view, LdElementItem *item);
// Select the element, click its text, type, Return.
void typeText(LdGraphicsView *view, LdElementItem *item, const QString &text);

} // namespace road
