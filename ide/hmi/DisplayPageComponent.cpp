/*
 * Runs one display page as a tree node: its menu commands, its editor window and the lists that
 * mirror the page's items. Inserting or deleting an item is pushed to the page as a command
 * carrying the id, name and place, and createItem and restoreItem build an item from such values.
 * An item has a place in the page's item list, a node in m_itemNodes and, once the tree row
 * exists, a child row; code that adds or moves items has to keep these in one order. The tree row
 * and the property model are made on first use.
 */
#include "DisplayPageComponent.h"

#include "DispalyItemComponent.h"
#include "DisplayGraphicsObject.h"
#include "DisplayGraphicsScene.h"
#include "DisplayGraphicsStringList.h"
#include "DisplayGraphicsView.h"
#include "DisplayMainWindow.h"
#include "DisplayManager.h"
#include "DisplayPropertyTable.h"
#include "hmi_resources/DisplayStringListComponent.h"
#include "DisplayUndoCommands.h"
#include "core/HandleSubWindow.h"
#include "core/MdiSubWindowWithComponent.h"
#include "PageComponentModel.h"
#include "foundation/ProtectedWrite.h"
#include "hmi_resources/StringListRootComponent.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/UserPrompts.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/XmlTextWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QDomDocument>
#include <QMenu>
#include <QMimeData>
#include <QTableView>

DisplayPageComponent::DisplayPageComponent(DisplayGraphicsScene *page, MyMdiArea *mdiArea, DisplayManager *display,
                                           QObject *parent)
    : QObject(parent), m_page(page), m_display(display), m_holder(new HandleSubWindow(this, mdiArea))
{
}

DisplayPageComponent::~DisplayPageComponent()
{
    // The window goes first: its view shows m_page and is connected to this node, and both are
    // still whole at this point.
    m_holder->closeSubWindow(true);
    // The member list is emptied before the nodes die, so anything that reads it during their
    // destruction finds no deleted entries.
    const QList<DispalyItemComponent *> nodes = m_itemNodes;
    m_itemNodes.clear();
    qDeleteAll(nodes);
    // Comes after the item nodes, whose rows hang under this one. The page itself is not deleted
    // here; deletePage does that.
    deleteTreeItem(m_treeItem);
    delete m_holder;
    delete m_pageModel;
}

// The constructor starts with no item nodes, so a page that already holds items has to come
// through here to get one node per item, in item order.
DisplayPageComponent *DisplayPageComponent::createWithItems(DisplayGraphicsScene *page, MyMdiArea *mdiArea,
                                                            DisplayManager *display)
{
    auto *node = new DisplayPageComponent(page, mdiArea, display);
    for (DisplayGraphicsObject *item : page->itemList())
        node->m_itemNodes.append(new DispalyItemComponent(node, item));
    return node;
}

TreeItemWithComponent *DisplayPageComponent::treeItem()
{
    // The first call builds the row and hangs the rows of all present nodes under it. From then on
    // addItemNode inserts the row of a new node itself; before that it has only the node list to
    // fill.
    if (!m_treeItem) {
        m_treeItem = new TreeItemWithComponent(this, 37);
        m_treeItem->setText(0, m_page->pageName());
        m_treeItem->setIcon(0, QIcon(QStringLiteral(":/VantrelIcon/display_page.png")));
        for (DispalyItemComponent *node : qAsConst(m_itemNodes))
            m_treeItem->addChild(node->treeItem());
    }
    return m_treeItem;
}

QString DisplayPageComponent::pageName() const { return m_page->pageName(); }
bool DisplayPageComponent::isPopPage() const { return m_page->isPopPage(); }

void DisplayPageComponent::showContextMenu(const QPoint &pos)
{
    QMenu menu;
    connect(menu.addAction(tr("Copy page")), &QAction::triggered, this, &DisplayPageComponent::copyPage);
    connect(menu.addAction(tr("Rename")), &QAction::triggered, this, &DisplayPageComponent::renamePage);
    connect(menu.addAction(tr("Delete")), &QAction::triggered, this, &DisplayPageComponent::deleteThisPage);
    // The move entries are left out where the display forbids the move. movePageUp and
    // movePageDown ask again, as they can also be called without the menu.
    if (m_display->canMovePageUp(this))
        connect(menu.addAction(tr("MoveUp")), &QAction::triggered, this, &DisplayPageComponent::movePageUp);
    if (m_display->canMovePageDown(this))
        connect(menu.addAction(tr("MoveDown")), &QAction::triggered, this, &DisplayPageComponent::movePageDown);
    QMenu *type = menu.addMenu(tr("pageType"));
    QAction *frame = type->addAction(tr("Frame"));
    frame->setCheckable(true);
    frame->setChecked(!m_page->isPopPage());
    QAction *popup = type->addAction(tr("Pop_up"));
    popup->setCheckable(true);
    popup->setChecked(m_page->isPopPage());
    connect(frame, &QAction::triggered, this, &DisplayPageComponent::setFramePageType);
    connect(popup, &QAction::triggered, this, &DisplayPageComponent::setPopupPageType);
    menu.addSeparator();
    connect(menu.addAction(QIcon(QStringLiteral(":/VantrelIcon/output.png")), tr("Export Page")), &QAction::triggered,
            this, &DisplayPageComponent::exportPage);
    // Has to stay the last use of the node: the Delete entry can end in "delete this" while the
    // menu is running.
    m_display->userPrompts().menu(&menu, pos);
}

void DisplayPageComponent::doubleClicked()
{
    m_holder->showSubWindow();
    showPageProperties();
}

QWidget *DisplayPageComponent::createSubWindowWidget(QWidget *parent)
{
    DisplayGraphicsView *view = DisplayGraphicsView::createView(m_display, m_page, parent);
    // Both connections are direct, so the handler has finished when the emit returns. The paste
    // signal needs this, because the handler fills the sender's id list through a reference.
    connect(view, &DisplayGraphicsView::insertItemSignal, this, &DisplayPageComponent::handleInsertItem,
            Qt::DirectConnection);
    connect(view, &DisplayGraphicsView::pasteItems, this, &DisplayPageComponent::handlePasteItems,
            Qt::DirectConnection);
    return view;
}

QPair<QString, QIcon> DisplayPageComponent::subWindowTitleAndIcon()
{
    // The title is read from the tree row and not from the page, so a rename has to change the row
    // before it updates the window title.
    return qMakePair(treeItem()->text(0), treeItem()->icon(0));
}

PageComponentModel *DisplayPageComponent::pageModel()
{
    if (!m_pageModel)
        m_pageModel = new PageComponentModel(this, m_page);
    return m_pageModel;
}

DisplayMainWindow *DisplayPageComponent::window() const { return m_display ? m_display->window() : nullptr; }

void DisplayPageComponent::showPageProperties()
{
    // A display without a window has no property table, and then nothing is shown.
    if (DisplayMainWindow *window = this->window())
        window->propertyTableView()->setModel(pageModel());
}

void DisplayPageComponent::deletePage()
{
    // The page's string-list items own their lists: they go with the page.
    for (DisplayGraphicsObject *item : m_page->itemList())
        if (auto *list = qobject_cast<DisplayGraphicsStringList *>(item))
            list->removeStringList();
    // The display must forget the node before it is deleted, or its list of page nodes would keep
    // a dangling pointer.
    m_display->removePageNode(this);
    // m_page cannot be read after "delete this", hence the local copy. The scene goes last because
    // the destructor still closes the editor view that shows it.
    DisplayGraphicsScene *page = m_page;
    delete this;
    delete page;
}

void DisplayPageComponent::sendItemsToBack() { m_page->sendSelectedToBack(); }
void DisplayPageComponent::bringItemsToFront() { m_page->bringSelectedToFront(); }
void DisplayPageComponent::alignItemsTop() { m_page->alignSelectedTop(); }
void DisplayPageComponent::alignItemsLeft() { m_page->alignSelectedLeft(); }
void DisplayPageComponent::alignItemsRight() { m_page->alignSelectedRight(); }
void DisplayPageComponent::alignItemsBottom() { m_page->alignSelectedBottom(); }
void DisplayPageComponent::undo() { m_page->undoStack()->undo(); }
void DisplayPageComponent::refreshUndoRedo() { m_page->updateUndoActions(); }

void DisplayPageComponent::handleInsertItem(QPoint pos, QString path)
{
    const int kind = m_display->insertMode();
    const int id = m_page->nextFreeItemId();
    const QString name = m_page->generateItemName(kind, QString());
    // Mode 0 inserts nothing and kind 3 needs a path. Returning here keeps a command that would
    // create no item off the undo stack.
    if (kind == 0 || (kind == 3 && path.isEmpty()))
        return;
    // Counts the lists already on the page: with 63 the new one becomes the 64th and is let in,
    // with 64 it is refused.
    if (kind == 6 && m_page->countItemsOfType(6) > 63) {
        m_display->userPrompts().warning(nullptr, QStringLiteral("warning!"),
                                         tr("The number of added lists cannot exceed 64."));
        return;
    }
    m_page->clearSelection();
    // Id and name are settled once and stored in the command with the position, kind and path, the
    // same values that createItem takes.
    m_page->pushCommand(new InstertItemCommand(this, m_page, id, pos, kind, name, path));
}

void DisplayPageComponent::addItemNode(DisplayGraphicsObject *item, int index)
{
    auto *node = new DispalyItemComponent(this, item);
    // A negative index appends, and one past the end is cut to the end: index 9 with 4 nodes gives
    // 4. The row is clamped separately against the number of child rows.
    const int at = index < 0 ? m_itemNodes.size() : qMin(index, m_itemNodes.size());
    m_itemNodes.insert(at, node);
    if (m_treeItem)
        m_treeItem->insertChild(qMin(at, m_treeItem->childCount()), node->treeItem());
}

// The page's open editor view, or null when there is no subwindow or its widget is of another
// type. Callers must check, as items can be created and restored with the editor closed.
static DisplayGraphicsView *pageView(HandleSubWindow *holder)
{
    MdiSubWindowWithComponent *sub = holder->getSubWindow();
    return sub ? qobject_cast<DisplayGraphicsView *>(sub->widget()) : nullptr;
}

void DisplayPageComponent::createItem(const QPoint &pos, int kind, int id, const QString &name, const QString &path)
{
    // The same rule as in handleInsertItem, repeated because this method is public and can be
    // reached without it.
    if (kind == 3 && path.isEmpty())
        return;
    if (DisplayMainWindow *window = this->window())
        window->resetInsertActions();
    DisplayGraphicsObject *item = createItemAt(kind, pos, m_display);
    if (!item)
        return;
    item->setItemName(name);
    item->setItemId(id);
    m_page->registerItem(id, item);
    item->setPictureFromFile(path);
    if (DisplayGraphicsView *view = pageView(m_holder))
        view->updateCursor();
    m_page->setJustInserted(true);
    // Set before the item joins the page, so the maximum comes from the items already there: if
    // the topmost has 5, the new one gets 6.
    item->setZValue(m_page->maxZValue() + 1);
    m_page->addItemToPage(item);
    item->setPos(pos);
    addItemNode(item);
    item->setSelected(true);
}

// Rebuilds a deleted item from what deleteItem recorded. Unlike createItem it keeps the old z
// value and list position and does not select the item.
void DisplayPageComponent::restoreItem(int id, const QString &name, int kind, const QMap<QString, QString> &properties,
                                       const DeletedItemPlace &place)
{
    DisplayGraphicsObject *item = DisplayGraphicsScene::createItem(kind, properties, id);
    if (!item)
        return;
    item->setItemName(name);
    m_page->registerItem(id, item);
    if (DisplayMainWindow *window = this->window())
        window->resetInsertActions();
    if (DisplayGraphicsView *view = pageView(m_holder))
        view->updateCursor();
    // Back where it was: its place in the item order, its z value and its tree row.
    const int index = place.index < 0 ? m_page->itemList().size() : place.index;
    // The z value is set after the insertion, so the recorded one is what stands in the end.
    m_page->insertItemToPage(item, index);
    item->setZValue(place.z);
    // The deleted item's string list is rebuilt from its snapshot and handed to the new item. This
    // is skipped when the item had no list or the display has no string list root.
    if (place.hasList)
        if (auto *listItem = qobject_cast<DisplayGraphicsStringList *>(item))
            if (StringListRootComponent *root = m_display->stringListRoot())
                listItem->adoptStringList(root->restoreSnapshot(place.list));
    // The index is read back from the page, so the node and its row land where the item really is.
    addItemNode(item, m_page->itemList().indexOf(item));
}

// Removes nothing by itself. It records all that restoreItem will need while the item still
// exists, then pushes the command.
void DisplayPageComponent::deleteItem(DispalyItemComponent *node)
{
    DisplayGraphicsObject *item = node->item();
    DeletedItemPlace place;
    place.index = m_page->itemList().indexOf(item);
    place.z = item->zValue();
    // The list's content is copied as a snapshot, so the undo does not depend on the list object
    // surviving the deletion.
    if (auto *listItem = qobject_cast<DisplayGraphicsStringList *>(item)) {
        if (DisplayStringListComponent *list = listItem->stringListComponent()) {
            place.hasList = true;
            place.list = list->snapshot();
        }
    }
    m_page->pushCommand(new DeleteItemCommand(m_page, this, item->itemType(), item->itemName(), item->itemId(),
                                              item->propertySnapshot(), place));
}

void DisplayPageComponent::removeItemNode(DispalyItemComponent *node)
{
    m_itemNodes.removeAll(node);
    DisplayGraphicsObject *item = node->item();
    if (!item)
        return;
    // The page lets go of the item first. The deletion then waits for the event loop, so code
    // still running on the item, such as one of its own event handlers, can finish.
    m_page->takeItemFromPage(item);
    item->deleteLater();
}

void DisplayPageComponent::swapItemRows(int i, int j)
{
    if (!m_treeItem || i == j)
        return;
    const int lo = qMin(i, j), hi = qMax(i, j);
    // The higher row is taken first so that lo stays valid, and the lower place is filled first so
    // that hi is valid again. Swapping 1 and 3 in A B C D leaves A C, then A D C, then A D C B.
    QTreeWidgetItem *high = m_treeItem->takeChild(hi);
    QTreeWidgetItem *low = m_treeItem->takeChild(lo);
    m_treeItem->insertChild(lo, high);
    m_treeItem->insertChild(hi, low);
}

void DisplayPageComponent::moveItemUp(DispalyItemComponent *node)
{
    // Passing this check also guarantees that m_treeItem exists and that there is a row above.
    if (!canMoveItemUp(node))
        return;
    const int i = m_treeItem->indexOfChild(node->treeItem());
    const int j = i - 1;
    auto *otherItem = static_cast<TreeItemWithComponent *>(m_treeItem->child(j));
    auto *other = dynamic_cast<DispalyItemComponent *>(otherItem->getComponent());
    // Leaves before anything has changed, so the node list, the rows and the page's items stay in
    // step.
    if (!other)
        return;
    m_itemNodes.swapItemsAt(m_itemNodes.indexOf(node), m_itemNodes.indexOf(other));
    swapItemRows(i, j);
    // Taking a row out of the tree can move the current item elsewhere, so the moved node is made
    // current again.
    if (QTreeWidget *tree = m_treeItem->treeWidget())
        tree->setCurrentItem(node->treeItem());
    // The page's own item order follows last; without it the tree would show an order the page
    // does not have.
    m_page->swapItems(node->item(), other->item());
}

void DisplayPageComponent::moveItemDown(DispalyItemComponent *node)
{
    // Mirrors moveItemUp with the row below; the check guarantees that this row exists.
    if (!canMoveItemDown(node))
        return;
    const int i = m_treeItem->indexOfChild(node->treeItem());
    const int j = i + 1;
    auto *otherItem = static_cast<TreeItemWithComponent *>(m_treeItem->child(j));
    auto *other = dynamic_cast<DispalyItemComponent *>(otherItem->getComponent());
    if (!other)
        return;
    m_itemNodes.swapItemsAt(m_itemNodes.indexOf(node), m_itemNodes.indexOf(other));
    swapItemRows(i, j);
    if (QTreeWidget *tree = m_treeItem->treeWidget())
        tree->setCurrentItem(node->treeItem());
    m_page->swapItems(node->item(), other->item());
}

bool DisplayPageComponent::canMoveItemUp(DispalyItemComponent *node) const
{
    if (!node || !m_treeItem)
        return false;
    const int row = m_treeItem->indexOfChild(node->treeItem());
    // indexOfChild gives -1 for a row that is not under this page, so "at least 1" rules out both
    // that case and the first row.
    return row >= 1 && row < m_itemNodes.size();
}

bool DisplayPageComponent::canMoveItemDown(DispalyItemComponent *node) const
{
    if (!node || !m_treeItem)
        return false;
    const int row = m_treeItem->indexOfChild(node->treeItem());
    // With three nodes, rows 0 and 1 can move down and row 2 cannot; -1 for a foreign row is
    // refused as well.
    return row >= 0 && row < m_itemNodes.size() - 1;
}

void DisplayPageComponent::moveItemNodeToFirst(int from)
{
    if (m_itemNodes.size() < 2 || from < 0 || from >= m_itemNodes.size())
        return;
    // Only the node list changes here and in the next two methods; the tree rows and the page's
    // items are not touched.
    m_itemNodes.move(from, 0);
}

void DisplayPageComponent::moveItemNodeToLast(int from)
{
    if (m_itemNodes.size() < 2 || from < 0 || from >= m_itemNodes.size())
        return;
    m_itemNodes.move(from, m_itemNodes.size() - 1);
}

void DisplayPageComponent::moveItemNode(int from, int to)
{
    // QList::move needs both indexes in range, so a bad one is ignored. For valid ones the nodes
    // between shift by one: from 3 to 1 turns A B C D into A D B C.
    if (m_itemNodes.size() < 2 || from < 0 || from >= m_itemNodes.size() || to < 0 || to >= m_itemNodes.size())
        return;
    m_itemNodes.move(from, to);
}

void DisplayPageComponent::handlePasteItems(QString content, QPoint pastePoint, QList<int> &addItemIdList)
{
    m_page->clearSelection();
    // A redo asks again for the ids of its first run.
    const QList<int> wanted = addItemIdList;
    // The list is input and output at once: the wanted ids are copied out, then it is refilled
    // with the ids really given. It stays empty when the content yields no items.
    addItemIdList.clear();
    QDomDocument document;
    XmlDocumentReader::parse(content, &document);
    QList<DisplayGraphicsObject *> pasted;
    const QDomNodeList children = document.documentElement().childNodes();
    for (int i = 0; i < children.size(); ++i) {
        DisplayGraphicsObject *item = DisplayGraphicsScene::createItemFromXml(children.at(i).toElement(),
                                                                              StringListBinding::Copy, m_display);
        if (!item)
            continue;
        // The copied name is only a proposal; the page generates the name the pasted item gets.
        item->setItemName(m_page->generateItemName(item->itemType(), item->itemName()));
        item->setZValue(m_page->maxZValue() + 1);
        m_page->addItemToPage(item);
        const int slot = pasted.size();
        // The slot counts items created, not XML elements, so skipped elements do not shift the
        // ids. With 4 and 7 wanted, the first two items get 4 and 7 again, unless the page already
        // has an item under that id.
        const int id = slot < wanted.size() && !m_page->itemById(wanted.at(slot)) ? wanted.at(slot)
                                                                                    : m_page->nextFreeItemId();
        item->setItemId(id);
        m_page->registerItem(id, item);
        addItemIdList.append(id);
        pasted << item;
    }
    if (pasted.isEmpty())
        return;
    int minX = int(pasted.first()->pos().x());
    int minY = int(pasted.first()->pos().y());
    for (DisplayGraphicsObject *item : pasted) {
        minX = qMin(minX, int(item->pos().x()));
        minY = qMin(minY, int(item->pos().y()));
    }
    // Moves the group as a whole, so that its smallest x and y meet the paste point. Items at
    // (10,40) and (30,20) pasted at (100,100) shift by (90,80) to (100,120) and (120,100).
    const QPointF delta(pastePoint.x() - minX, pastePoint.y() - minY);
    for (DisplayGraphicsObject *item : pasted) {
        item->setPos(item->pos() + delta);
        addItemNode(item);
        item->setSelected(true);
    }
}

void DisplayPageComponent::copyPage()
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("displayPageClipboard"));
    document.appendChild(root);
    m_page->toXml(root);
    const QString text = xmlDocumentText(document);
    auto *mime = new QMimeData;
    // The same XML is offered under the private format and as plain text. The clipboard takes
    // ownership of the mime object, so it is not deleted here.
    mime->setData(QStringLiteral("displayPageCopyData"), text.toUtf8());
    mime->setText(text);
    QApplication::clipboard()->setMimeData(mime);
}

void DisplayPageComponent::renamePage()
{
    bool ok = false;
    const QString name = m_display->userPrompts().text(nullptr, tr("Rename display page"), tr("New name:"),
                                                        QLineEdit::Normal, treeItem()->text(0), &ok);
    if (!ok || name.isEmpty())
        return;
    int reason = 0;
    // On refusal checkPageName puts the reason into the second argument, which picks the message
    // text.
    if (!m_display->checkPageName(name, reason)) {
        m_display->userPrompts().warning(nullptr, tr("Warning"), namingErrorTexts.value(reason));
        return;
    }
    // The model is told before and after the name changes. If the properties were never shown
    // there is no model to tell.
    if (m_pageModel)
        m_pageModel->beginRefresh();
    m_page->setPageName(name);
    if (m_pageModel)
        m_pageModel->endRefresh();
    treeItem()->setText(0, name);
    // Has to follow the new row text, because the window title is taken from the row.
    m_holder->updateTitle();
}

void DisplayPageComponent::deleteThisPage()
{
    const QString text = tr("Are you sure to delete page: \"%1\"?").arg(m_page->pageName());
    if (m_display->userPrompts().question(nullptr, tr("Delete Page"), text, QMessageBox::Ok | QMessageBox::Cancel,
                                          QMessageBox::Cancel)
        == QMessageBox::Ok)
        deletePage();
}

void DisplayPageComponent::movePageUp()
{
    if (!m_display->canMovePageUp(this))
        return;
    m_display->movePageUp(this);
    if (QTreeWidgetItem *parent = treeItem()->parent()) {
        const int row = parent->indexOfChild(m_treeItem);
        parent->takeChild(row);
        // The display's order has already changed; here the row follows. Row 2 is taken out and
        // goes back in at 1.
        parent->insertChild(row - 1, m_treeItem);
    }
}

void DisplayPageComponent::movePageDown()
{
    if (!m_display->canMovePageDown(this))
        return;
    m_display->movePageDown(this);
    if (QTreeWidgetItem *parent = treeItem()->parent()) {
        const int row = parent->indexOfChild(m_treeItem);
        parent->takeChild(row);
        // After the removal the next row has moved up into the gap, so row + 1 lands just behind
        // it: moving B in A B C D leaves A C D and then gives A C B D.
        parent->insertChild(row + 1, m_treeItem);
    }
}

void DisplayPageComponent::setPageType(bool popUp)
{
    m_page->setPopPage(popUp);
    if (m_pageModel)
        m_pageModel->setPopUpPage(popUp);
}

// Each entry derives the new type from the check mark it had before the click.
void DisplayPageComponent::setFramePageType()
{
    // QAction flips a checkable entry before it emits triggered. On a pop-up page Frame becomes
    // checked and the page turns into a frame; on a frame page it becomes unchecked and the page
    // turns into a pop-up. Called without a sending action, it sets a frame.
    auto *action = qobject_cast<QAction *>(sender());
    setPageType(action ? action->isChecked() == false : false);
}

void DisplayPageComponent::setPopupPageType()
{
    auto *action = qobject_cast<QAction *>(sender());
    // Unchecking Pop_up on a pop-up page makes it a frame. Called without a sending action, it
    // sets a pop-up.
    setPageType(action ? action->isChecked() : true);
}

void DisplayPageComponent::exportPage()
{
    const QString filter = QStringLiteral("Page Export files(*.xml);;All Files(*)");
    const QString path = m_display->userPrompts().saveFileName(nullptr, tr("Export Page"), QString(), filter);
    // A cancelled file dialog gives an empty path, and nothing is written.
    if (path.isEmpty())
        return;
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("Display"));
    document.appendChild(root);
    m_page->toXml(root);
    QString error;
    if (!writeProtectedFile(path, xmlDocumentBytes(document), QString(), &error))
        m_display->userPrompts().warning(nullptr, QStringLiteral("warning"), error);
}
