/*
 * Checks how project-tree items, the tree widget and the sub-window holder work with the component
 * behind them. A fake node plays that component: its item is inserted, selected or double-clicked,
 * or its holder is told to open and close a window, and the node's counters and lists show which
 * calls came back. The node owns both its item and its holder, and the tests that use a tree or an
 * area destroy the node first.
 */
#include "core/ComponentInterfaces.h"
#include "core/HandleSubWindow.h"
#include "core/MdiSubWindowWithComponent.h"
#include "core/TreeItemWithComponent.h"
#include "core/TreeWidgetHandleComponent.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {
// A node that records what the tree and the sub-window holder ask of it.
class FakeNode : public QObject, public ComponentBaseInterface, public ForProjectTreeInterface,
                 public ForHandleSubWindowInterFace
{
public:
    FakeNode(const QString &text, int type, QMdiArea *area = nullptr) : m_text(text), m_type(type)
    {
        // Without an area the holder stays null, which suits the tests that need a tree item
        // alone; deleting the null pointer later does nothing.
        if (area)
            holder = new HandleSubWindow(this, area);
    }
    ~FakeNode() override
    {
        delete holder;
        deleteTreeItem(m_item);
    }
    int componentType() const override { return 1; }
    TreeItemWithComponent *treeItem() override
    {
        // Made on first use and kept, so repeated calls give the same item and comparing pointers
        // is meaningful.
        if (!m_item) {
            m_item = new TreeItemWithComponent(this, m_type);
            m_item->setText(0, m_text);
        }
        return m_item;
    }
    void doubleClicked() override { ++doubleClicks; }
    bool canDrop(TreeItemWithComponent *source, const QMimeData *) override
    {
        // A null source is recorded too, so a test can tell "asked without a source" from "not
        // asked".
        sources << source;
        return true;
    }
    QWidget *createSubWindowWidget(QWidget *) override
    {
        ++widgetsMade;
        return new QLabel(m_text);
    }
    bool canCloseSubWindow() override { return mayClose; }
    QPair<QString, QIcon> subWindowTitleAndIcon() override { return {m_text, QIcon()}; }

    HandleSubWindow *holder = nullptr;
    int doubleClicks = 0;
    int widgetsMade = 0;
    bool mayClose = true;
    QList<TreeItemWithComponent *> sources;

private:
    QString m_text;
    int m_type;
    TreeItemWithComponent *m_item = nullptr;
};

class RecordingHandler : public VantixEventInterface
{
public:
    void handleVantixEvent(VantixEvent *event) override
    {
        types << event->type();
        // The event's type decides the cast, so it must be checked before subWindow is read.
        if (event->type() == VantixEvent::SubwindowSwitch)
            windows << static_cast<SubwindowSwitchVantixEvent *>(event)->subWindow;
    }
    QList<int> types;
    QList<QMdiSubWindow *> windows;
};
} // namespace

TEST(Components, SortedInsertionOrdersByTypeThenTextIgnoringCase)
{
    struct Case
    {
        QList<QPair<int, QString>> items;
        QStringList expected;
    };
    // The second case shows ties: "Alpha" and "alpha" are equal without case and keep their
    // insertion order. In the third, type 1 puts "z" before the "a" of type 3.
    const QList<Case> cases = {
        {{{5, "e"}, {3, "c"}, {4, "d"}}, {"c", "d", "e"}},
        {{{7, "beta"}, {7, "Alpha"}, {7, "alpha"}}, {"Alpha", "alpha", "beta"}},
        {{{1, "z"}, {3, "a"}, {1, "A"}}, {"A", "z", "a"}},
    };
    for (const Case &c : cases) {
        QTreeWidgetItem parent;
        QList<FakeNode *> nodes;
        for (const auto &item : c.items) {
            nodes << new FakeNode(item.second, item.first);
            insertChildItemSorted(&parent, nodes.last()->treeItem());
        }
        QStringList texts;
        for (int i = 0; i < parent.childCount(); ++i)
            texts << parent.child(i)->text(0);
        EXPECT_EQ(texts, c.expected);
        // The nodes go while the parent still lives: a plain QTreeWidgetItem deletes its remaining
        // children, which would leave the nodes with dangling items.
        qDeleteAll(nodes);
        EXPECT_EQ(parent.childCount(), 0);
    }
}

TEST(Components, DeletingAnItemLeavesItsChildrenToTheirNodes)
{
    FakeNode child("c", 3);
    auto *item = new TreeItemWithComponent(nullptr, 1);
    insertChildItemSorted(item, child.treeItem());
    EXPECT_TRUE(treeItemHasChild(item, child.treeItem()));
    deleteTreeItem(item);
    EXPECT_EQ(item, nullptr);
    // The node still holds its item's pointer, so the item must have been detached, not deleted
    // with its parent.
    EXPECT_EQ(child.treeItem()->parent(), nullptr);
}

TEST(Components, TreeRoutesDoubleClicksAndDropsToTheNodes)
{
    TreeWidgetHandleComponent tree;
    tree.resize(300, 300);
    tree.show();
    FakeNode a("a", 3), b("b", 3);
    tree.addTopLevelItem(a.treeItem());
    tree.addTopLevelItem(b.treeItem());

    // visualItemRect gives viewport coordinates, which is why the event goes to the viewport and
    // not to the tree itself.
    const QPoint onA = tree.visualItemRect(a.treeItem()).center();
    QMouseEvent twice(QEvent::MouseButtonDblClick, onA, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &twice);
    EXPECT_EQ(a.doubleClicks, 1);
    // Near the bottom of a tree 300 high, well below its two rows, so no item lies under the point
    // and the sum stays 1.
    const QPoint empty(150, 290);
    QMouseEvent nowhere(QEvent::MouseButtonDblClick, empty, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &nowhere);
    EXPECT_EQ(a.doubleClicks + b.doubleClicks, 1);

    QMimeData data;
    a.treeItem()->setSelected(true);
    EXPECT_TRUE(tree.acceptsDrop(b.treeItem(), &data));
    b.treeItem()->setSelected(true); // two selected: no source
    EXPECT_TRUE(tree.acceptsDrop(b.treeItem(), &data));
    EXPECT_EQ(b.sources, (QList<TreeItemWithComponent *>{a.treeItem(), nullptr}));
    // With no target there is no node to ask, so the drop is refused.
    EXPECT_FALSE(tree.acceptsDrop(nullptr, &data));
}

TEST(Components, SubWindowOpensOnceAndClosesOnlyWhenAllowed)
{
    MyMdiArea area;
    RecordingHandler handler;
    area.setEventParent(&handler);
    area.resize(400, 300);
    area.show();
    FakeNode node("Editor", 3, &area);
    node.holder->showSubWindow();
    node.holder->showSubWindow();
    EXPECT_EQ(node.widgetsMade, 1);
    ASSERT_EQ(area.subWindowList().size(), 1);
    auto *sub = dynamic_cast<MdiSubWindowWithComponent *>(area.subWindowList().first());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getComponent(), static_cast<ComponentBaseInterface *>(&node));
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Editor"));

    // A refusing node stops both the unforced close and the window's own close;
    // closeSubWindow(true) then goes through although mayClose is still false.
    node.mayClose = false;
    node.holder->closeSubWindow(false);
    sub->close(); // the tab's close button
    EXPECT_EQ(node.holder->getSubWindow(), sub);
    node.holder->closeSubWindow(true);
    EXPECT_EQ(node.holder->getSubWindow(), nullptr);
    // The holder forgets the window at once, but the area lists it until the deferred deletion is
    // delivered, which needs this call as no event loop runs here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    ASSERT_FALSE(handler.windows.isEmpty());
    EXPECT_EQ(handler.windows.last(), nullptr); // the last editor went
}
