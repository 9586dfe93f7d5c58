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

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace road {

QTreeWidget *projectTree() { return window()->programmingWindow()->findChild<QTreeWidget *>(QStringLiteral("treeWidget")); }

QTreeWidgetItem *treeItem(const QString &text)
{
    const QList<QTreeWidgetItem *> found = projectTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

void showItem(QTreeWidgetItem *item)
{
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
    return [pou](QWidget *w) {
        auto *list = w->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!list)
            return false;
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
    Answers::push(QStringLiteral("tree menu"), chooseMenuEntry(QStringLiteral("New program")));
    Answers::push(QStringLiteral("new POU"), newPouAnswer(name, language));
    contextMenuOn(root);
    const bool answered = QTest::qWaitFor([] { return Answers::isEmpty(); }, 5000);
    EXPECT_TRUE(answered) << Answers::pending().join(',').toStdString();
    QTreeWidgetItem *item = treeItem(name);
    EXPECT_TRUE(item) << name.toStdString();
    if (!answered || !item)
        return false;
    auto open = [&name] {
        PlcPouEditor *editor = currentEditor();
        return editor && editor->isVisible() && editor->pou() && editor->pou()->name() == name;
    };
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
    if (network >= s->headers().size())
        return nullptr;
    for (LdElementItem *i : s->headers().at(network)->canvas()->elementItems()) {
        if (test(i))
            return i;
    }
    return nullptr;
}

LdBasicBlock *basicOf(LdElementItem *i) { return dynamic_cast<LdBasicBlock *>(dynamic_cast<LdBlockElement *>(i->element())); }

LdElementItem *endBlock(LdGraphicsView *view, int network)
{
    LdNetwork *n = managerOf(view)->networkAt(network);
    return view->ldScene()->itemOf(n->endBlock());
}

LdElementItem *instruction(LdGraphicsView *view, int network, const QString &name, const QString &text)
{
    return itemWhere(view, network, [&](LdElementItem *i) {
        LdBasicBlock *b = basicOf(i);
        return b && b->instructionName() == name && b->upperText() == text;
    });
}

// The open end of a branch dragged onto the line behind a contact above it: the branch closes there.
// The window system's drag loop hands the drag to the target under the pointer.
void closeBranchBehind(LdGraphicsView *view, LdElementItem *openEnd, LdElementItem *contact)
{
    ASSERT_TRUE(openEnd && contact && contact->blockNode() && managerOf(view));
    BlockNodeInterface *owner = contact->blockNode();
    bool dropped = false;
    // The body asks its own prompts for the drag while it runs, the application's ones again after it.
    LdManager *body = managerOf(view);
    UserPrompts &application = body->prompts();
    ScriptedPrompts during;
    body->setPrompts(&during);
    during.onDrag = [view, owner, &dropped](QDrag *drag) {
        // What the drag offers behind the contact: its right pin, or the empty position that follows it.
        QGraphicsItem *target = nullptr;
        for (LdElementItem *i : view->ldScene()->headers().at(0)->canvas()->elementItems()) {
            BlockNodeInterface *b = i->blockNode();
            ParallelNodeInterface *left = b ? b->leftNode() : nullptr;
            if (i->connectState() != 0 && i->elementType() == LdElementTypeInterface::EmptyBlock && left
                && !left->inputs.isEmpty() && left->inputs.first() == owner)
                target = i;
        }
        LdElementItem *ownerItem = view->ldScene()->itemOf(dynamic_cast<LdElementTypeInterface *>(owner));
        auto *pin = ownerItem ? dynamic_cast<LdConnectTarget *>(ownerItem->rightPinItem()) : nullptr;
        if (!target && pin && pin->connectState() != 0)
            target = ownerItem->rightPinItem();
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
    const QPoint p = viewPoint(view, openEnd, openEnd->boundingRect().center());
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    const QPoint q = p + QPoint(QApplication::startDragDistance() + 5, 0);
    QMouseEvent move(QEvent::MouseMove, q, view->viewport()->mapToGlobal(q), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, q);
    body->setPrompts(&application);
    EXPECT_TRUE(dropped) << "no place behind the contact took the branch";
}

} // namespace road
