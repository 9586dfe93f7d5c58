// String lists: one list per string-list item, kept through deletion and undo,
// copied by a paste, taken by a deleted page; their section and edit dialog.
#include "hmi/tests/HmiFixture.h"

#include "hmi/DispalyItemComponent.h"
#include "hmi/DisplayGraphicsView.h"
#include "hmi/DisplayGraphicsStringList.h"
#include "hmi_resources/DisplayStringListComponent.h"
#include "hmi_resources/StringListRootComponent.h"
#include "hmi_resources/StringListTableModel.h"
#include "hmi_resources/StringListTableView.h"
#include "hmi_resources/StringListsEditDialog.h"
#include "hmi_resources/StringListItemDelegate.h"
#include "core/TreeItemWithComponent.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>

// Shared setup for the tests: one project whose first page receives the string lists. Where an
// insert goes to another page, the test has to write out the steps of insertList, because the
// helper works on node and page only.
class StringListTest : public HmiTest
{
protected:
    // The base class is set up first because newLcdProject needs the fixture. The fatal check on d
    // stops SetUp before a null project would be dereferenced.
    void SetUp() override
    {
        HmiTest::SetUp();
        d = newLcdProject(QStringLiteral("Lists"));
        ASSERT_NE(d, nullptr);
        node = d->pageNodes().first();
        page = node->page();
    }
    // Inserts the way the editor does: the insert mode is chosen first, then the page node handles
    // the click. The new item is the last one in itemList; the cast gives null if that is not a
    // string list.
    DisplayGraphicsStringList *insertList(const QPoint &at)
    {
        d->setInsertMode(6);
        node->handleInsertItem(at, QString());
        return qobject_cast<DisplayGraphicsStringList *>(page->itemList().last());
    }
    DisplayManager *d = nullptr;
    DisplayPageComponent *node = nullptr;
    DisplayGraphicsScene *page = nullptr;
};

// Names come from the project's set of lists: the first has no number, the next get _1 and _2.
// Names are not renumbered after a deletion.
TEST_F(StringListTest, NamesFollowTheItems)
{
    EXPECT_EQ(insertList(QPoint(1, 1))->strList(), QStringLiteral("strList"));
    EXPECT_EQ(insertList(QPoint(1, 20))->strList(), QStringLiteral("strList_1"));
    DisplayGraphicsStringList *third = insertList(QPoint(1, 40));
    EXPECT_EQ(third->strList(), QStringLiteral("strList_2"));
    EXPECT_EQ(d->stringListNames(), QStringList({"strList", "strList_1", "strList_2"}));
    page->clearSelection();
    node->itemNodes().first()->deleteMyself();
    EXPECT_EQ(d->stringListNames(), QStringList({"strList_1", "strList_2"}));
    // With strList_1 and strList_2 still in use, the freed plain name is offered again, not
    // strList_3.
    EXPECT_EQ(d->stringListRoot()->newListName(), QStringLiteral("strList"));
    control->closeProject();
}

// Deletes the first of two items, so that undo has to restore a position in the middle of the
// order and not just append. Contents, font and name of the list must come back with the item.
TEST_F(StringListTest, DeletionKeepsTheListForUndo)
{
    DisplayGraphicsStringList *item = insertList(QPoint(5, 5));
    insertList(QPoint(40, 5));
    DisplayStringListComponent *list = item->stringListComponent();
    ASSERT_NE(list, nullptr);
    list->appendEntry({QStringLiteral("Run"), QStringLiteral("TRUE"), true});
    list->appendEntry({QStringLiteral("Stop"), QStringLiteral("Lamp"), false});
    // The font is set on the item and read from the list: choosing the 8x16 font must reach the
    // list as type 16.
    item->setFontType(DisplayGraphicsObject::EWP2_8x16);
    EXPECT_EQ(list->fontType(), 16);
    // The id is kept because the item is looked up again after undo; the pointers taken before the
    // deletion are not used any more.
    const int id = item->itemId();
    node->itemNodes().first()->deleteMyself();
    EXPECT_EQ(d->stringListNames(), QStringList({"strList_1"}));
    page->undoStack()->undo();
    auto *back = qobject_cast<DisplayGraphicsStringList *>(page->itemById(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(d->stringListNames(), QStringList({"strList", "strList_1"}));
    DisplayStringListComponent *restored = back->stringListComponent();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->name(), QStringLiteral("strList"));
    EXPECT_EQ(restored->fontType(), 16);
    EXPECT_EQ(restored->strings(), QStringList({"Run", "Stop"}));
    // Entry 1 is "Stop", added with false, so the visibility flag is proved to survive besides the
    // texts.
    EXPECT_FALSE(restored->isVisibleAt(1));
    // The item is back where it was: first in the order, the tree and with its z value.
    EXPECT_EQ(page->itemList().first(), back);
    EXPECT_EQ(node->itemNodes().first()->item(), back);
    EXPECT_EQ(node->treeItem()->child(0), node->itemNodes().first()->treeItem());
    EXPECT_EQ(back->zValue(), 1);
    // Redo removes it again, its list with it.
    page->undoStack()->redo();
    EXPECT_EQ(d->stringListNames(), QStringList({"strList_1"}));
    control->closeProject();
}

// A pasted item gets a list of its own with the same entries, and the paste is one undo step for
// item and list together.
TEST_F(StringListTest, PasteCopiesTheListAndCountsAgainstTheLimit)
{
    DisplayGraphicsStringList *item = insertList(QPoint(5, 5));
    item->stringListComponent()->appendEntry({QStringLiteral("A"), QStringLiteral("TRUE"), true});
    DisplayGraphicsView *view = qobject_cast<DisplayGraphicsView *>(node->createSubWindowWidget(nullptr));
    // The view was created without a parent, so the test owns it and deletes it when it ends.
    std::unique_ptr<QWidget> keep(view);
    page->clearSelection();
    item->setSelected(true);
    page->copySelectedItems();
    page->pasteFromClipboard(QPoint(50, 30));
    ASSERT_EQ(page->itemList().size(), 2);
    auto *copy = qobject_cast<DisplayGraphicsStringList *>(page->itemList().last());
    ASSERT_NE(copy, nullptr);
    // Sharing the name would make both items show one list, so the copy must have a new one.
    EXPECT_NE(copy->strList(), item->strList());
    EXPECT_EQ(copy->stringListComponent()->strings(), QStringList({"A"}));
    EXPECT_EQ(copy->pos(), QPointF(50, 30));
    // Redo of an undone paste brings the same ids back.
    const int id = copy->itemId();
    page->undoStack()->undo();
    EXPECT_EQ(page->itemList().size(), 1);
    EXPECT_EQ(d->stringListNames().size(), 1);
    page->undoStack()->redo();
    // The redone item is found by its id; the pointer copy is not used after the undo.
    ASSERT_NE(page->itemById(id), nullptr);
    EXPECT_EQ(d->stringListNames().size(), 2);

    // 62 more lists make 64: a paste of one more is refused.
    for (int i = 0; i < 62; ++i)
        insertList(QPoint(i % 100, 40));
    // The item and its pasted copy are 2, and 2 + 62 = 64. The clipboard still holds one list, so
    // the next paste would make 65.
    ASSERT_EQ(page->countItemsOfType(6), 64);
    // Cleared so that the comparison below sees the warning of this paste alone.
    ShellEnv::warnings.clear();
    const int steps = page->undoStack()->count();
    page->pasteFromClipboard(QPoint(0, 0));
    EXPECT_EQ(ShellEnv::warnings, QStringList({"warning!|The number of added lists cannot exceed 64."}));
    // A refused paste must not leave an empty step on the undo stack.
    EXPECT_EQ(page->undoStack()->count(), steps);
    control->closeProject();
}

// List names are collected over the whole project, so two pages with one list each count 2.
// Deleting the second page must remove its list and leave that of the first.
TEST_F(StringListTest, DeletedPageTakesItsLists)
{
    insertList(QPoint(5, 5));
    DisplayGraphicsScene *other = d->createPage(QStringLiteral("other"));
    DisplayPageComponent *otherNode = DisplayPageComponent::createWithItems(other, d->mdiArea(), d);
    d->addPageNode(otherNode);
    d->setInsertMode(6);
    otherNode->handleInsertItem(QPoint(3, 3), QString());
    EXPECT_EQ(d->stringListNames().size(), 2);
    otherNode->deletePage();
    EXPECT_EQ(d->stringListNames(), QStringList({"strList"}));
    control->closeProject();
}

// Covers the saved form of the lists, reading of incomplete records, and what the edit dialog does
// on cancel and accept.
TEST_F(StringListTest, SectionAndEditDialog)
{
    DisplayStringListComponent *list = insertList(QPoint(1, 1))->stringListComponent();
    list->appendEntry({QStringLiteral("Run"), QStringLiteral("TRUE"), true});
    list->appendEntry({QStringLiteral("Stop"), QStringLiteral("Lamp"), false});
    const QByteArray xml = d->toXmlBytes();
    EXPECT_TRUE(xml.contains("<fontType>8</fontType>"));
    QDomDocument saved;
    ASSERT_TRUE(saved.setContent(xml));
    const QDomElement section = saved.documentElement().firstChildElement("DisplayStringLists");
    EXPECT_EQ(section.attribute("name"), QStringLiteral("StringLists"));
    const QDomElement info = section.firstChildElement("StringList").firstChildElement("strListInfo");
    EXPECT_EQ(info.attribute("string"), QStringLiteral("Run"));
    EXPECT_EQ(info.attribute("variable"), QStringLiteral("TRUE"));
    // The attribute is spelled "visiable" in the project format and has to stay so, or saved flags
    // would no longer be found.
    EXPECT_EQ(info.attribute("visiable"), QStringLiteral("TRUE"));
    EXPECT_EQ(info.nextSiblingElement().attribute("variable"), QStringLiteral("Lamp"));
    EXPECT_EQ(info.nextSiblingElement().attribute("visiable"), QStringLiteral("FALSE"));

    QDomDocument doc;
    // The record leaves out the name and the variables and has a font type that is no number.
    doc.setContent(QStringLiteral("<DisplayStringLists><StringList><strListInfo string=\"a\" visiable=\"true\"/>"
                                  "<strListInfo string=\"b\" visiable=\"1\"/><fontType>x</fontType></StringList></DisplayStringLists>"));
    d->stringListRoot()->readXml(doc.documentElement());
    // Reading adds to the lists that exist: strList is taken, so the unnamed one becomes
    // strList_1.
    DisplayStringListComponent *read = d->stringListRoot()->lists().last();
    EXPECT_EQ(read->name(), QStringLiteral("strList_1"));
    EXPECT_TRUE(read->isVisibleAt(0));
    // "true" is accepted in lower case, but "1" does not count as true.
    EXPECT_FALSE(read->isVisibleAt(1));
    EXPECT_EQ(read->variableAt(0), QString());
    // The text "x" does not convert and gives 0, not the default of 8.
    EXPECT_EQ(read->fontType(), 0);

    // Cancel gives back the entries and the font the list had.
    StringListTableModel *model = list->tableModel();
    model->setEditable(true);
    {
        // The dialog edits the model directly, so reject has to put back the appended row, the
        // changed text and the font, which is set on the list itself.
        StringListsEditDialog dialog(model, list->itemDelegate());
        model->appendStr();
        model->setData(model->index(0, 0), QStringLiteral("Changed"));
        list->setFontType(16);
        dialog.reject();
    }
    EXPECT_EQ(list->strings(), QStringList({"Run", "Stop"}));
    EXPECT_EQ(list->fontType(), 8);
    {
        StringListsEditDialog dialog(model, list->itemDelegate());
        model->appendStr();
        // The point lies outside the rows, where the menu has a single action. The caller owns the
        // menu.
        std::unique_ptr<QMenu> menu(dialog.tableView()->createContextMenu(QPoint(-5, -5)));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().size(), 1);
        dialog.accept();
    }
    // Accept keeps the row that appendStr added, with an empty text.
    EXPECT_EQ(list->strings(), QStringList({"Run", "Stop", ""}));
    model->setEditable(false);
    StringListTableView view;
    view.setModel(model);
    // A model that is not editable gives no context menu at all.
    EXPECT_EQ(view.createContextMenu(QPoint(1, 1)), nullptr);
    control->closeProject();
}
