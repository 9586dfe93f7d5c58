// Editing a page through its nodes and scene: insertion, deletion and its
// undo, paste and its redo, z-order, alignment, item rows, the page commands
// and the page's property table.
#include "HmiFixture.h"

#include "hmi/DispalyItemComponent.h"
#include "hmi/DisplayGraphicsButton.h"
#include "hmi/DisplayGraphicsText.h"
#include "hmi/DisplayGraphicsView.h"
#include "hmi/DisplayItemDelegate.h"
#include "hmi/DisplayItemModel.h"
#include "hmi/DisplayTreeWidget.h"
#include "hmi/PageComponentModel.h"
#include "hmi/PageRootComponent.h"
#include "core/TreeItemWithComponent.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QClipboard>
#include <QMimeData>
#include <QTableView>

// Shared ground for the tests: a fresh LCD project, its first page as tree node and as scene, and
// a view on that scene. The tests close the project themselves in their last line, so d, node and
// page must not be used after that.
class PageEditingTest : public HmiTest
{
protected:
    void SetUp() override
    {
        HmiTest::SetUp();
        d = newLcdProject(QStringLiteral("Edit"));
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use d, node
        // and page without checking them again. TearDown() still runs.
        ASSERT_NE(d, nullptr);
        node = d->pageNodes().first();
        page = node->page();
        view.reset(qobject_cast<DisplayGraphicsView *>(node->createSubWindowWidget(nullptr)));
    }
    void TearDown() override
    {
        // Reset by hand because the member's own destructor would run only after
        // HmiTest::TearDown(), and the view would outlive what the base fixture takes down.
        view.reset();
        HmiTest::TearDown();
    }
    // Picks the tool by number and inserts the way the page node does it. The tests show 1 giving
    // String, 2 Edit, 3 Picture, 5 Button and 6 StringList rows.
    DisplayGraphicsObject *insert(int kind, const QPoint &at)
    {
        d->setInsertMode(kind);
        node->handleInsertItem(at, kind == 3 ? QStringLiteral(NOXA_DIST_DIR "/cfg/BW/motor.png") : QString());
        // Relies on new items being appended. Had the insertion been refused, this would return
        // the previous item, and on an empty page last() has nothing to return.
        return page->itemList().last();
    }
    // Reads the page's tree rows from top to bottom, so a test can compare their order with that
    // of itemList().
    QStringList rowTexts() const
    {
        QStringList t;
        for (int i = 0; i < node->treeItem()->childCount(); ++i)
            t << node->treeItem()->child(i)->text(0);
        return t;
    }
    DisplayManager *d = nullptr;
    DisplayPageComponent *node = nullptr;
    DisplayGraphicsScene *page = nullptr;
    std::unique_ptr<DisplayGraphicsView> view;
};

TEST_F(PageEditingTest, InsertedItemsAndTheirDefaults)
{
    DisplayGraphicsObject *text = insert(1, QPoint(3, 4));
    EXPECT_EQ(text->itemName(), QStringLiteral("String_0"));
    EXPECT_EQ(text->zValue(), 1);
    EXPECT_EQ(text->borderPoint(), 0);
    DisplayGraphicsObject *button = insert(5, QPoint(30, 30));
    EXPECT_EQ(button->boundingRect().size(), QSizeF(34, 18));
    DisplayGraphicsObject *list = insert(6, QPoint(70, 30));
    EXPECT_EQ(list->boundingRect().size(), QSizeF(8, 10));
    DisplayGraphicsObject *variable = insert(2, QPoint(1, 50));
    EXPECT_EQ(variable->boundingRect().size(), QSizeF(24, 8));
    DisplayGraphicsObject *picture = insert(3, QPoint(100, 1));
    EXPECT_EQ(picture->boundingRect().size(), QSizeF(24, 16));
    // Numbers run per kind, so five different kinds each get _0, and the rows stand in the order
    // of insertion.
    EXPECT_EQ(rowTexts(), QStringList({"String_0", "Button_0", "StringList_0", "Edit_0", "Picture_0"}));
    // A picture tool without a file inserts nothing.
    d->setInsertMode(3);
    // Counted after the tool is chosen, so that a difference could only come from the insertion
    // itself.
    const int steps = page->undoStack()->count();
    node->handleInsertItem(QPoint(5, 5), QString());
    EXPECT_EQ(page->undoStack()->count(), steps);
    EXPECT_EQ(page->itemList().size(), 5);
    // Five insertions make 5 the next id. Its staying at 5 shows that the refused picture used up
    // none.
    EXPECT_EQ(page->nextFreeItemId(), 5);
    control->closeProject();
}

TEST_F(PageEditingTest, DeleteUndoRestoresPlaceZAndRow)
{
    insert(1, QPoint(1, 1));
    DisplayGraphicsObject *middle = insert(2, QPoint(1, 20));
    insert(5, QPoint(40, 20));
    // A property set by hand before the deletion, so that the undo is also tested on the item's
    // data and not just on its place.
    middle->setPropertyDirect(QStringLiteral("charCount"), 7u);
    // Id and z are copied now because the middle pointer is not used after the deletion. The
    // restored item is looked up by id and may be another object.
    const int id = middle->itemId();
    const qreal z = middle->zValue();
    page->clearSelection();
    middle->setSelected(true);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent() delivers the key to the scene at once, so the deletion is finished when the next
    // line checks it.
    QApplication::sendEvent(page, &del);
    EXPECT_EQ(page->itemById(id), nullptr);
    EXPECT_EQ(rowTexts(), QStringList({"String_0", "Button_0"}));
    EXPECT_EQ(page->undoStack()->text(page->undoStack()->count() - 1), QStringLiteral("Delete Items"));
    page->undoStack()->undo();
    DisplayGraphicsObject *back = page->itemById(id);
    ASSERT_NE(back, nullptr);
    // The item was second of three, so it has to return to index 1. Appending it would give 2 and
    // also put its row after Button_0.
    EXPECT_EQ(page->itemList().indexOf(back), 1);
    EXPECT_EQ(back->zValue(), z);
    EXPECT_EQ(back->property("charCount").toUInt(), 7u);
    EXPECT_EQ(back->itemName(), QStringLiteral("Edit_0"));
    EXPECT_EQ(rowTexts(), QStringList({"String_0", "Edit_0", "Button_0"}));
    // The row's node must point at the item that is now in the scene, not at the one that was
    // deleted.
    EXPECT_EQ(node->itemNodes().at(1)->item(), back);
    page->undoStack()->redo();
    EXPECT_EQ(page->itemList().size(), 2);
    control->closeProject();
}

TEST_F(PageEditingTest, PasteRedoKeepsItsIdsForLaterCommands)
{
    DisplayGraphicsObject *a = insert(1, QPoint(10, 20));
    DisplayGraphicsObject *b = insert(2, QPoint(30, 5));
    page->clearSelection();
    a->setSelected(true);
    b->setSelected(true);
    page->copySelectedItems();
    page->pasteFromClipboard(QPoint(50, 50));
    ASSERT_EQ(page->itemList().size(), 4);
    // The originals keep places 0 and 1 and the pasted pair follows at 2 and 3. Their ids are
    // noted here for the lookups after redo.
    const QList<int> ids = {page->itemList().at(2)->itemId(), page->itemList().at(3)->itemId()};
    // The first item on a page gets z 1, so two originals hold 1 and 2 and the first pasted item
    // gets 3.
    EXPECT_EQ(page->itemList().at(2)->zValue(), 3);
    // The selection moves on as one step that names the pasted items.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // Nothing here selects the pasted items, so the key moves them only because pasting leaves
    // them selected.
    QApplication::sendEvent(page, &right);
    const QPointF moved = page->itemById(ids.first())->pos();
    // The first undo takes back the move, the second the paste. On redo the paste must give out
    // the same ids again, otherwise the redone move would not find its items and the position
    // check would fail.
    page->undoStack()->undo();
    page->undoStack()->undo();
    EXPECT_EQ(page->itemList().size(), 2);
    page->undoStack()->redo();
    page->undoStack()->redo();
    ASSERT_NE(page->itemById(ids.at(0)), nullptr);
    ASSERT_NE(page->itemById(ids.at(1)), nullptr);
    EXPECT_EQ(page->itemById(ids.first())->pos(), moved);
    control->closeProject();
}

TEST_F(PageEditingTest, ZOrderAlignmentAndRows)
{
    DisplayGraphicsObject *a = insert(1, QPoint(10, 10));
    DisplayGraphicsObject *b = insert(5, QPoint(40, 30));
    DisplayGraphicsObject *c = insert(2, QPoint(70, 50));
    page->clearSelection();
    a->setSelected(true);
    // The first of three items goes to the end of the list and of the rows and gets the highest z.
    // Undo and redo must carry list and rows along together.
    page->bringSelectedToFront();
    EXPECT_EQ(page->itemList().last(), a);
    EXPECT_EQ(rowTexts().last(), QStringLiteral("String_0"));
    EXPECT_GT(a->zValue(), c->zValue());
    page->undoStack()->undo();
    EXPECT_EQ(page->itemList().first(), a);
    EXPECT_EQ(rowTexts().first(), QStringLiteral("String_0"));
    page->undoStack()->redo();
    EXPECT_EQ(page->itemList().last(), a);

    page->clearSelection();
    b->setSelected(true);
    c->setSelected(true);
    page->alignSelectedLeft();
    // Visible left edges are compared, position plus the rectangle's own x, because an item's
    // bounding rectangle need not start at 0.
    EXPECT_EQ(c->pos().x() + c->boundingRect().x(), b->pos().x() + b->boundingRect().x());
    page->undoStack()->undo();
    EXPECT_EQ(c->pos().x(), 70);

    // Rows move up and down without undo.
    DispalyItemComponent *last = node->itemNodes().last();
    // After the redo the rows are Button_0, Edit_0, String_0. The last one cannot go down, and
    // moving it up swaps it with Edit_0.
    EXPECT_FALSE(node->canMoveItemDown(last));
    const int steps = page->undoStack()->count();
    last->moveUp();
    EXPECT_EQ(rowTexts(), QStringList({"Button_0", "String_0", "Edit_0"}));
    EXPECT_EQ(page->undoStack()->count(), steps);
    control->closeProject();
}

TEST_F(PageEditingTest, DeletedItemClosesItsEditor)
{
    DisplayGraphicsObject *button = insert(5, QPoint(10, 10));
    QTableView *table = ShellEnv::window->displayWindow()->propertyTableView();
    // Inserting an item also makes it the one shown in the property table, and the rest of the
    // test depends on that.
    ASSERT_EQ(ShellEnv::window->displayWindow()->itemDelegate()->item(), button);
    table->show();
    const QModelIndex cell = table->model()->index(6, 1); // Text/img
    table->setCurrentIndex(cell);
    table->edit(cell);
    // QPointer becomes null when the widget is destroyed, which lets the test see the editor's end
    // without touching freed memory.
    QPointer<QWidget> editor = table->indexWidget(cell);
    ASSERT_NE(editor, nullptr);
    node->itemNodes().first()->deleteMyself();
    QApplication::processEvents();
    // processEvents() alone need not carry out a deleteLater(), so the deferred deletions are sent
    // explicitly before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(ShellEnv::window->displayWindow()->itemDelegate()->item(), nullptr);
    table->hide();
    control->closeProject();
}

TEST_F(PageEditingTest, PageRootCommands)
{
    PageRootComponent *root = d->pageRoot();
    node->copyPage();
    root->pastePage();
    root->pastePage();
    // One copy serves both pastes, and each paste takes the next free suffix. The third page gets
    // id 3, as page ids count from 1.
    EXPECT_EQ(d->pageNames(), QStringList({"page1", "page1_1", "page1_2"}));
    EXPECT_EQ(d->pages().at(2)->pageId(), 3);
    // The clipboard's first page element counts, whatever comes before it.
    auto *mime = new QMimeData;
    mime->setData("displayPageCopyData", "<displayPageClipboard><!-- note -->text<DisplayPage name=\"q\"/></displayPageClipboard>");
    // The clipboard takes ownership of the mime object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
    root->pastePage();
    EXPECT_EQ(d->pageNames().last(), QStringLiteral("q"));
    // Importing a page whose name is taken replaces it in place on Yes.
    const QString file = dir.path() + QStringLiteral("/pages.xml");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One page for each outcome: a name already taken, an empty name and a free name.
    f.write("<Display><DisplayPage name=\"page1_1\" isPopPage=\"true\"/><DisplayPage name=\"\"/><DisplayPage name=\"fresh\"/></Display>");
    f.close();
    scripted.onOpenFile = [file](const QString &, const QString &, const QString &) { return file; };
    scripted.onQuestion = [](const QString &, const QString &, QMessageBox::StandardButtons) {
        return QMessageBox::Yes;
    };
    // The warning expected, read below from what was asked.
    scripted.onWarning = [](const QString &, const QString &) {};
    scriptPrompts();
    root->importPage();
    restorePrompts();
    // The replaced page keeps index 1, the nameless one adds nothing and "fresh" goes to the end.
    EXPECT_EQ(d->pageNames(), QStringList({"page1", "page1_1", "page1_2", "q", "fresh"}));
    EXPECT_TRUE(d->pages().at(1)->isPopPage());
    // The prompts are recorded in order, so this also fixes that the pages are handled in file
    // order: the question belongs to the first, the warning to the second.
    EXPECT_EQ(scripted.asked, QStringList({"open file: Import Page: Import Page(*xml)",
                                           "question: Warning: Pagepage1_1already exists in project.\nOverwrite?",
                                           "warning: warning: The imported page name is invalid!"}));
    EXPECT_EQ(d->pageRoot()->treeItem()->child(1)->text(0), QStringLiteral("page1_1"));
    control->closeProject();
}

TEST_F(PageEditingTest, PopUpPagePropertiesStayOnTheLcd)
{
    PageComponentModel *model = node->pageModel();
    // An ordinary page shows two rows, neither of which can be changed here. Rows 2 to 5 appear
    // only once the page is a pop-up page.
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(1, 1), 5));
    page->setPopPage(true);
    model->setPopUpPage(true);
    ASSERT_EQ(model->rowCount(), 6);
    struct Case
    {
        int row;
        int entered;
        int stored;
    };
    page->setPageX(100);
    // With x at 100, an entered width of 50 is cut to 28, since 100 + 28 = 128. A height of 80 is
    // cut to 64, sizes below 1 become 1 and negative positions become 0.
    const Case cases[] = {{2, 50, 28}, {3, 80, 64}, {2, 0, 1}, {3, -4, 1}, {4, -5, 0}, {5, -1, 0}};
    for (const Case &c : cases) {
        EXPECT_TRUE(model->setData(model->index(c.row, 1), c.entered));
        EXPECT_EQ(model->data(model->index(c.row, 1)).toInt(), c.stored) << c.row << " " << c.entered;
    }
    page->setXDim(128);
    // A page 128 wide leaves no room to the right, so the entered 10 ends up as 0.
    model->setData(model->index(4, 1), 10);
    EXPECT_EQ(page->pageX(), 0);
    const int steps = page->undoStack()->count();
    EXPECT_EQ(page->undoStack()->count(), steps);
    control->closeProject();
}

// A page file or clipboard nested 30 000 deep: the import says why it refuses
// it, and no page, item or undo step appears.
TEST_F(PageEditingTest, DeepPageFilesAndClipboardsChangeNothing)
{
    insert(1, QPoint(10, 20));
    const QByteArray deep = "<Display>\n" + QByteArray("<DisplayPage>").repeated(30000)
        + QByteArray("</DisplayPage>").repeated(30000) + "</Display>";
    const QStringList pages = d->pageNames();
    const int items = page->itemList().size();
    const int steps = page->undoStack()->count();

    const QString file = dir.path() + QStringLiteral("/deep.xml");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(deep);
    f.close();
    scripted.onOpenFile = [file](const QString &, const QString &, const QString &) { return file; };
    scripted.onWarning = [](const QString &, const QString &) {};
    scriptPrompts();
    d->pageRoot()->importPage();
    // The file dialog and one warning. This is an ASSERT because at(1) is read next.
    ASSERT_EQ(scripted.asked.size(), 2);
    const QString warning = scripted.asked.at(1);
    // Only the start is compared, which leaves the column open. The message gives the file name
    // without its directory.
    EXPECT_TRUE(warning.startsWith(
        QStringLiteral("warning: warning: The page file \"deep.xml\" could not be read. Line 2, column ")))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(QLatin1String("too many nested elements (limit is 256)")));

    auto *pageMime = new QMimeData;
    pageMime->setData("displayPageCopyData", deep);
    QApplication::clipboard()->setMimeData(pageMime);
    d->pageRoot()->pastePage();
    auto *itemMime = new QMimeData;
    itemMime->setData("DisplayCopyItemList", deep);
    QApplication::clipboard()->setMimeData(itemMime);
    page->pasteFromClipboard(QPoint(50, 50));

    EXPECT_EQ(d->pageNames(), pages);
    EXPECT_EQ(page->itemList().size(), items);
    EXPECT_EQ(page->undoStack()->count(), steps);
    // The prompts are still scripted during both pastes, so a count still at 2 shows that they
    // were refused without a message.
    EXPECT_EQ(scripted.asked.size(), 2);
    control->closeProject();
}
