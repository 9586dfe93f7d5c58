// The node of one page under "Pages": it opens the page editor, carries the
// page commands (copy, rename, delete, move, type, export) and keeps the
// page's item nodes in step with the page's items.
#pragma once

#include "core/ComponentInterfaces.h"

#include <QMap>
#include <QObject>
#include <QPoint>

class DisplayGraphicsScene;
class DisplayGraphicsObject;
class DisplayMainWindow;
class DisplayManager;
class DispalyItemComponent;
class HandleSubWindow;
class MyMdiArea;
class PageComponentModel;
struct DeletedItemPlace;

// Owns its tree row, item nodes, window holder and property model. The page is not owned in the
// destructor's sense: only deletePage deletes it together with the node.
class DisplayPageComponent : public QObject,
                             public ComponentBaseInterface,
                             public ForProjectTreeInterface,
                             public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    // Makes no item nodes, even when the page already has items; createWithItems does.
    DisplayPageComponent(DisplayGraphicsScene *page, MyMdiArea *mdiArea, DisplayManager *display,
                         QObject *parent = nullptr);
    ~DisplayPageComponent() override;
    DisplayManager *display() const { return m_display; }
    static DisplayPageComponent *createWithItems(DisplayGraphicsScene *page, MyMdiArea *mdiArea, DisplayManager *display);

    int componentType() const override { return 43; }
    TreeItemWithComponent *treeItem() override;
    void showContextMenu(const QPoint &pos) override;
    void doubleClicked() override;
    QWidget *createSubWindowWidget(QWidget *parent) override;
    QPair<QString, QIcon> subWindowTitleAndIcon() override;

    DisplayGraphicsScene *page() const { return m_page; }
    // The window page that shows the display; none without one.
    DisplayMainWindow *window() const;
    QString pageName() const;
    bool isPopPage() const;
    PageComponentModel *pageModel();
    void showPageProperties();
    HandleSubWindow *subWindowHolder() const { return m_holder; }
    const QList<DispalyItemComponent *> &itemNodes() const { return m_itemNodes; }
    // Deletes this node and its page without asking; neither pointer may be used afterwards.
    // deleteThisPage asks the user first.
    void deletePage();

    void sendItemsToBack();
    void bringItemsToFront();
    void alignItemsTop();
    void alignItemsLeft();
    void alignItemsRight();
    void alignItemsBottom();
    void undo();
    void refreshUndoRedo();

    void createItem(const QPoint &pos, int kind, int id, const QString &name, const QString &path);
    // The place holds the item's list index, its z value and, for a string list item, a snapshot
    // of the list.
    void restoreItem(int id, const QString &name, int kind, const QMap<QString, QString> &properties,
                     const DeletedItemPlace &place);
    void deleteItem(DispalyItemComponent *node);
    // Takes the node off the list and removes its item from the page, without an undo step.
    // deleteItem is the way that can be undone.
    void removeItemNode(DispalyItemComponent *node);
    void moveItemUp(DispalyItemComponent *node);
    void moveItemDown(DispalyItemComponent *node);
    bool canMoveItemUp(DispalyItemComponent *node) const;
    bool canMoveItemDown(DispalyItemComponent *node) const;
    // These three ignore an index out of range and do nothing with fewer than two nodes.
    void moveItemNodeToFirst(int from);
    void moveItemNodeToLast(int from);
    void moveItemNode(int from, int to);

    void renamePage();
    void movePageUp();
    void movePageDown();
    void exportPage();

public slots:
    void handleInsertItem(QPoint pos, QString path);
    void setFramePageType();
    void setPopupPageType();
    void deleteThisPage();
    void handlePasteItems(QString content, QPoint pastePoint, QList<int> &addItemIdList);
    void copyPage();

private:
    void swapItemRows(int i, int j);
    // The default index of -1 appends.
    void addItemNode(DisplayGraphicsObject *item, int index = -1);
    void setPageType(bool popUp);

    DisplayGraphicsScene *m_page;
    // Null until treeItem() is first called, so code that works on rows has to check it or go
    // through treeItem().
    TreeItemWithComponent *m_treeItem = nullptr;
    // Not owned. Only window() copes with null; the menu, insert, rename and move code needs it
    // set.
    DisplayManager *m_display;
    HandleSubWindow *m_holder;
    // In the order of the page's items and of the child rows.
    QList<DispalyItemComponent *> m_itemNodes;
    // Null until the properties are first shown, so changes to the page notify it only when it
    // exists.
    PageComponentModel *m_pageModel = nullptr;
};
