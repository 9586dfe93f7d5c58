/*
 * Works the project tree and the ladder editor as a user does, with clicks, typed text, toolbar
 * actions and drops. Tree helpers find an item by text and show it before clicking; ladder helpers
 * find an element by network, instruction name and upper text, and hand it straight to the next
 * step, since an edit makes the items anew. Dialog answers are steps queued before the action that
 * opens the dialog. A branch is closed through prompts put in place of the application's while the
 * drag runs, and drawLatch joins all this into one network.
 */
#include "RoadLadder.h"

#include "AssembledApp.h"
#include "ladder/ContactPinElement.h"
#include "ladder/LdGraphicsScene.h"
#include "ladder/LdGraphicsView.h"
#include "ladder/LdManager.h"
#include "ladder/LdNetItems.h"
#include "ladder/LdNetwork.h"
#include "ladder/LdSideItem.h"
#include "shell/MainWindow.h"
#include "shell/ProgrammingMainWindow.h"
#include "ladder/LdBasicBlock.h"
#include "project/plc_pou.h"
#include "project/ui/PlcPouEditor.h"
#include "ladder/LdEmptyBlock.h"
#include "ladder/LdParallelElement.h"
#include "core/tests/ScriptedPrompts.h"
#include "tree/library/LibraryTree.h"
#include "tree/library/LibraryTreeModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QRadioButton>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace road {

QTreeWidget *projectTree() { return window()->programmingWindow()->findChild<QTreeWidget *>(QStringLiteral("treeWidget")); }

QTreeWidgetItem *treeItem(const QString &text)
{
    // The search covers the whole tree; the first of several equal texts is taken, and null is
    // returned when there is none.
    const QList<QTreeWidgetItem *> found = projectTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

void showItem(QTreeWidgetItem *item)
{
    // The ancestors have to be open before scrolling: an item in a collapsed branch has no
    // rectangle to click in.
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    projectTree()->scrollToItem(item);
}

void contextMenuOn(QTreeWidgetItem *item)
{
    showItem(item);
    QWidget *viewport = projectTree()->viewport();
    const QPoint p = projectTree()->visualItemRect(item).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, viewport->mapToGlobal(p));
    QApplication::sendEvent(viewport, &event);
}

void doubleClick(QTreeWidgetItem *item)
{
    showItem(item);
    const QPoint p = projectTree()->visualItemRect(item).center();
    QTest::mouseDClick(projectTree()->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

Answers::Step addProgramAnswer(const QString &pou)
{
    // The name is captured by value, because the step is run later from the queue, when the
    // caller's string may be gone.
    return [pou](QWidget *w) {
        auto *list = w->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!list)
            return false;
        // With match's default flags this looks at top-level rows only and takes the first whose
        // text starts with the name, in either case: "Main" also meets "Main2" if that row comes
        // first.
        const QModelIndexList rows =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, pou);
        if (!rows.isEmpty())
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(rows.first()).center());
        QTest::mouseClick(okButton(w), Qt::LeftButton);
        return true;
    };
}

Answers::Step newPouAnswer(const QString &name, const QString &language)
{
    return [=](QWidget *w) {
        auto *button = w->findChild<QRadioButton *>(language);
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        // Returning false means this window is not the step's to answer. The project dialog is
        // turned down by its class even if it has a button and a line of these names.
        if (!button || !edit || w->inherits("CreateNewProjectDialog"))
            return false;
        clickRadio(button);
        retype(edit, name);
        clickOk(w);
        return true;
    };
}

bool newProgram(const QString &name, const QString &language)
{
    QTreeWidgetItem *root = projectTree()->topLevelItem(0);
    EXPECT_TRUE(root);
    if (!root)
        return false;
    // Both steps are queued before the menu opens, in the order their windows come: first the
    // menu, then the dialog its entry opens.
    Answers::push(QStringLiteral("tree menu"), chooseMenuEntry(QStringLiteral("New program")));
    Answers::push(QStringLiteral("new POU"), newPouAnswer(name, language));
    contextMenuOn(root);
    // This waits for the whole queue, so a step left over from before would also have to be
    // answered within the five seconds.
    const bool answered = QTest::qWaitFor([] { return Answers::isEmpty(); }, 5000);
    EXPECT_TRUE(answered) << Answers::pending().join(',').toStdString();
    QTreeWidgetItem *item = treeItem(name);
    EXPECT_TRUE(item) << name.toStdString();
    if (!answered || !item)
        return false;
    // An editor counts as open only when it is visible and its POU has this name; the editor of
    // another program does not pass.
    auto open = [&name] {
        PlcPouEditor *editor = currentEditor();
        return editor && editor->isVisible() && editor->pou() && editor->pou()->name() == name;
    };
    // The double click is made only when creating the program has not already brought its editor
    // up.
    if (!open())
        doubleClick(item);
    const bool opened = QTest::qWaitFor(open, 5000);
    EXPECT_TRUE(opened) << name.toStdString();
    return opened;
}

LdManager *managerOf(LdGraphicsView *view) { return view && view->ldScene() ? view->ldScene()->manager() : nullptr; }

// The element items of a network, found again after each edit (an edit makes them anew).
LdElementItem *itemWhere(LdGraphicsView *view, int network, const std::function<bool(LdElementItem *)> &test)
{
    LdGraphicsScene *s = view->ldScene();
    // A network past the end gives null like an element not found, but a negative index is not
    // caught.
    if (network >= s->headers().size())
        return nullptr;
    for (LdElementItem *i : s->headers().at(network)->canvas()->elementItems()) {
        if (test(i))
            return i;
    }
    return nullptr;
}

// Both casts pass null on, so an element that is no basic block gives null. The item itself must
// not be null.
LdBasicBlock *basicOf(LdElementItem *i) { return dynamic_cast<LdBasicBlock *>(dynamic_cast<LdBlockElement *>(i->element())); }

LdElementItem *endBlock(LdGraphicsView *view, int network)
{
    LdNetwork *n = managerOf(view)->networkAt(network);
    return view->ldScene()->itemOf(n->endBlock());
}

LdElementItem *instruction(LdGraphicsView *view, int network, const QString &name, const QString &text)
{
    // Name and text must both match. An empty text finds the instruction whose variable is not yet
    // entered, which is how drawLatch gets at the one it has just inserted.
    return itemWhere(view, network, [&](LdElementItem *i) {
        LdBasicBlock *b = basicOf(i);
        return b && b->instructionName() == name && b->upperText() == text;
    });
}

LdVariableTextItem *variableText(LdElementItem *item)
{
    // A null item has no children here, so the result of a failed instruction() can be passed in
    // directly; liveText relies on that.
    for (QGraphicsItem *c : item ? item->childItems() : QList<QGraphicsItem *>())
        if (auto *t = dynamic_cast<LdVariableTextItem *>(c))
            return t;
    return nullptr;
}

QString liveText(LdGraphicsView *view, int network, const QString &name, const QString &text)
{
    LdVariableTextItem *t = variableText(instruction(view, network, name, text));
    return t ? t->monitorText() : QStringLiteral("(none)");
}

// The open end of a branch dragged onto the line behind a contact above it: the branch closes there.
// The window system's drag loop hands the drag to the target under the pointer.
void closeBranchBehind(LdGraphicsView *view, LdElementItem *openEnd, LdElementItem *contact)
{
    ASSERT_TRUE(openEnd && contact && contact->blockNode() && managerOf(view));
    // The contact's node is kept rather than its item; the item is asked of the scene again once
    // the drag is running.
    BlockNodeInterface *owner = contact->blockNode();
    bool dropped = false;
    // The body asks its own prompts for the drag while it runs, the application's ones again after it.
    LdManager *body = managerOf(view);
    UserPrompts &application = body->prompts();
    ScriptedPrompts during;
    // The body holds a pointer to a local object from here on. It must get the application's
    // prompts back before this function returns, and no line in between may leave early.
    body->setPrompts(&during);
    during.onDrag = [view, owner, &dropped](QDrag *drag) {
        // What the drag offers behind the contact: its right pin, or the empty position that follows it.
        QGraphicsItem *target = nullptr;
        // Only the first network is searched, so the contact has to stand there.
        for (LdElementItem *i : view->ldScene()->headers().at(0)->canvas()->elementItems()) {
            BlockNodeInterface *b = i->blockNode();
            ParallelNodeInterface *left = b ? b->leftNode() : nullptr;
            // A place counts when it offers a connection, is empty, and has the contact as the
            // first input of its left node, which means it follows the contact directly.
            if (i->connectState() != 0 && i->elementType() == LdElementTypeInterface::EmptyBlock && left
                && !left->inputs.isEmpty() && left->inputs.first() == owner)
                target = i;
        }
        LdElementItem *ownerItem = view->ldScene()->itemOf(dynamic_cast<LdElementTypeInterface *>(owner));
        auto *pin = ownerItem ? dynamic_cast<LdConnectTarget *>(ownerItem->rightPinItem()) : nullptr;
        // The contact's own right pin is the second choice, used only when no empty position
        // follows and the pin offers a connection.
        if (!target && pin && pin->connectState() != 0)
            target = ownerItem->rightPinItem();
        // Without a target nothing is sent and dropped stays false, so the check after the gesture
        // fails the test.
        if (!target)
            return Qt::IgnoreAction;
        const QPoint p = viewPoint(view, target, target->boundingRect().center());
        QDragEnterEvent enter(p, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(p, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QDropEvent drop(p, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        dropped = drop.isAccepted();
        return dropped ? Qt::MoveAction : Qt::IgnoreAction;
    };
    // The handler has to run inside this gesture: the prompts are swapped back and the result is
    // read right after it.
    dragGesture(view->viewport(), viewPoint(view, openEnd, openEnd->boundingRect().center()), 5);
    body->setPrompts(&application);
    EXPECT_TRUE(dropped) << "no place behind the contact took the branch";
}

// The order matters. With "Start", "Stop" and "Run", the contact Start comes first, then a branch
// with a contact Run, which is closed behind Start. Only then are the closed contact Stop and the
// coil Run inserted at the end block, so that both arms lead through them: Run := (Start OR Run)
// AND NOT Stop.
void drawLatch(LdGraphicsView *view, const QString &set, const QString &reset, const QString &coil)
{
    clickElement(view, endBlock(view, 0));
    press(QStringLiteral("action_insert_contact"));
    // Each new instruction gets its text before the next is inserted, so that only one contact at
    // a time has an empty text and the lookup is unambiguous.
    typeText(view, instruction(view, 0, QStringLiteral("-||-"), QString()), set);
    clickElement(view, instruction(view, 0, QStringLiteral("-||-"), set));
    press(QStringLiteral("action_insert_branch"));
    LdNetwork *n = managerOf(view)->networkAt(0);
    // Searched anew at each call. The end block is left out because it can be of the empty type
    // too, and would then be taken for the branch.
    const auto emptyBranch = [view, n] {
        return itemWhere(view, 0, [n](LdElementItem *i) {
            return i->elementType() == LdElementTypeInterface::EmptyBlock && i->element() != n->endBlock();
        });
    };
    ASSERT_TRUE(emptyBranch());
    clickElement(view, emptyBranch());
    press(QStringLiteral("action_insert_contact"));
    typeText(view, instruction(view, 0, QStringLiteral("-||-"), QString()), coil);
    // The contact Run now fills the place found before, so this call finds the empty position left
    // on the branch, its open end.
    closeBranchBehind(view, emptyBranch(), instruction(view, 0, QStringLiteral("-||-"), set));
    clickElement(view, endBlock(view, 0));
    press(QStringLiteral("action_insert_close_contact"));
    typeText(view, instruction(view, 0, QStringLiteral("-|/|-"), QString()), reset);
    clickElement(view, endBlock(view, 0));
    press(QStringLiteral("action_insert_coil"));
    typeText(view, instruction(view, 0, QStringLiteral("-()-"), QString()), coil);
}

Answers::Step textPrompt(const QString &text)
{
    return [=](QWidget *w) {
        // No object name is asked for: the first line edit in the window is taken, which suits
        // prompts with a single one.
        auto *edit = w->findChild<QLineEdit *>();
        QPushButton *ok = okButton(w);
        if (!edit || !ok)
            return false;
        retype(edit, text);
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    };
}

std::unique_ptr<QMimeData> libraryDrag(const QString &text)
{
    auto *library = window()->findChild<LibraryTree *>();
    if (!library)
        return nullptr;
    LibraryTreeModel *model = library->libraryModel();
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, text, 1,
                                               Qt::MatchExactly | Qt::MatchRecursive);
    // The model makes a new object for the drag and the caller owns it. It has to live until the
    // drop has been sent, as the events only point to it.
    return std::unique_ptr<QMimeData>(found.isEmpty() ? nullptr : model->mimeData(found));
}

// Nothing is returned, so a caller learns from the scene whether the drop took effect. The data
// stays the caller's.
void dropOn(LdGraphicsView *view, LdElementItem *target, const QMimeData *mime)
{
    const QPoint p = viewPoint(view, target, target->boundingRect().center());
    QDragEnterEvent enter(p, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(p, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(p, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
}

} // namespace road
