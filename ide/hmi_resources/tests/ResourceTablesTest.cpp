// Enumerations and image lists: names, entries, their tables with undo and
// clipboard, and their sections of "display.xml".
#include "hmi/tests/HmiFixture.h"

#include "hmi_resources/DisplayEnumComponent.h"
#include "hmi_resources/DisplayImageListComponent.h"
#include "hmi_resources/EnumerateModel.h"
#include "hmi_resources/EnumerateView.h"
#include "hmi_resources/EnumerativesRootComponent.h"
#include "core/HandleSubWindow.h"
#include "hmi_resources/ImageListItemDelegate.h"
#include "hmi_resources/ImageListModel.h"
#include "hmi_resources/ImageListRootComponent.h"
#include "hmi_resources/ImageListView.h"
#include "core/MdiSubWindowWithComponent.h"
#include "core/TreeItemWithComponent.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

// Gives each test a display manager from a new project. The tests close the project themselves as
// their last step.
class ResourceTest : public HmiTest
{
protected:
    void SetUp() override
    {
        HmiTest::SetUp();
        d = newLcdProject(QStringLiteral("Res"));
        // A fatal failure in SetUp keeps the test body from running, so the tests use d without
        // checking it.
        ASSERT_NE(d, nullptr);
    }
    DisplayManager *d = nullptr;
};

// Names are tried through checkName, which only reports, and values through the component itself,
// below the table model and its warnings.
TEST_F(ResourceTest, EnumerationNamesAndEntryRules)
{
    EnumerativesRootComponent *root = d->enumRoot();
    DisplayEnumComponent *e0 = root->addNewEnum();
    DisplayEnumComponent *e1 = root->addNewEnum();
    DisplayEnumComponent *e2 = root->addNewEnum();
    EXPECT_EQ(e0->name(), QStringLiteral("enum0"));
    e1->deleteMyself();
    // enum0 and enum2 are left, so the gap is offered before enum3.
    EXPECT_EQ(root->newEnumName(), QStringLiteral("enum1"));
    QString message;
    // A null message marks a name that must pass and leave the message empty. Enum0 passes beside
    // enum0, so the comparison heeds case.
    const std::pair<const char *, const char *> names[] = {{"enum0", "The entered name already exists"},
                                                           {"1abc", "Invalid name input!"},
                                                           {"a b", "Invalid name input!"},
                                                           {"_x1", nullptr},
                                                           {"Enum0", nullptr}};
    for (const auto &n : names) {
        message.clear();
        EXPECT_EQ(root->checkName(n.first, message), n.second == nullptr) << n.first;
        EXPECT_EQ(message, QString(n.second ? n.second : "")) << n.first;
    }
    // Position -1 appends, so the rows hold 0, 1 and 3 and the first free value is 2.
    for (int v : {0, 1, 3})
        e2->insertEntry(v, QString(), -1);
    EXPECT_EQ(e2->nextFreeValue(), 2);
    // 3 is taken, so the entry put at row 1 gets the free value 2 instead. The rows now hold 0, 2,
    // 1, 3.
    e2->insertEntry(3, QStringLiteral("dup"), 1);
    EXPECT_EQ(e2->valueAt(1), 2);
    // A pasted entry goes to the end, here row 4. Its first field is the value and its second the
    // description; what follows the second comma is dropped.
    e2->pasteEntry(QStringLiteral("7,Motor on,extra"));
    EXPECT_EQ(e2->valueAt(4), 7);
    EXPECT_EQ(e2->descriptionAt(4), QStringLiteral("Motor on"));
    e2->pasteEntry(QStringLiteral("x"));
    // In use are 0, 1, 2, 3 and 7, which makes 4 the lowest free value.
    EXPECT_EQ(e2->valueAt(5), 4); // 0 is taken: the next free value
    EXPECT_TRUE(e2->isDuplicateValue(0, 3));
    // A row's own value does not count as a duplicate of itself.
    EXPECT_FALSE(e2->isDuplicateValue(0, 0));
    control->closeProject();
}

// Typed values are checked by setData, whereas undo and redo write without those checks.
TEST_F(ResourceTest, EnumerationTableChecksAndExactUndo)
{
    DisplayEnumComponent *e = d->enumRoot()->addNewEnum();
    EnumerateModel *model = e->tableModel();
    model->appendEnumValue();
    model->appendEnumValue();
    ASSERT_EQ(model->rowCount(), 2);
    struct Case
    {
        const char *text;
        bool ok;
        const char *warning;
    };
    // All are typed into row 1, which starts with 1 while row 0 holds 0. "0" is refused as the
    // other row's value, "1" passes as the row's own, and 2147483648 is one more than a 32-bit int
    // can hold.
    const Case cases[] = {{"-3", false, "Warning|The Value must be pure numeric characters."},
                          {"+3", false, "Warning|The Value must be pure numeric characters."},
                          {"3a", false, "Warning|The Value must be pure numeric characters."},
                          {"2147483648", false, "Warning|The Value entered already exists,or the input format is incorrect."},
                          {"0", false, "Warning|The Value entered already exists,or the input format is incorrect."},
                          {"1", true, nullptr},
                          {"007", true, nullptr}};
    for (const Case &c : cases) {
        // Emptied on each pass, so the comparison below sees the warnings of this case alone.
        ShellEnv::warnings.clear();
        EXPECT_EQ(model->setData(model->index(1, 0), QString::fromLatin1(c.text)), c.ok) << c.text;
        EXPECT_EQ(ShellEnv::warnings, c.warning ? QStringList({c.warning}) : QStringList()) << c.text;
    }
    // "007" is kept as a number, so its leading zeros are gone.
    EXPECT_EQ(e->valueAt(1), 7);
    // Undo puts back exactly what was there, whatever another row holds by then.
    model->setData(model->index(0, 0), QStringLiteral("3"));
    // Set on the component directly, so it adds no undo step and the undo below still belongs to
    // row 0. That undo leaves 0 in both rows, a state setData would have refused with a warning.
    e->setValueAt(1, 0);
    ShellEnv::warnings.clear();
    model->undoStack()->undo();
    EXPECT_EQ(ShellEnv::warnings, QStringList());
    EXPECT_EQ(e->valueAt(0), 0);
    EXPECT_EQ(e->valueAt(1), 0);
    // The push ran the first redo when the edit had already been made; this later one has to write
    // the 3 itself.
    model->undoStack()->redo();
    EXPECT_EQ(e->valueAt(0), 3);
    control->closeProject();
}

// Drives the view by plain keys without modifiers: C copies, V pastes, Delete removes and Z
// undoes.
TEST_F(ResourceTest, EnumerationDeleteCopyPasteThroughTheView)
{
    DisplayEnumComponent *e = d->enumRoot()->addNewEnum();
    EnumerateModel *model = e->tableModel();
    for (int i = 0; i < 3; ++i)
        model->appendEnumValue();
    // The comma in the description is there on purpose: the copy carries it unquoted, so the paste
    // splits the description at it.
    model->setData(model->index(1, 1), QStringLiteral("Motor, on"));
    EnumerateView view;
    view.setEnumModel(model);
    // The keys act on the current row, so this one is copied and later deleted.
    view.setCurrentIndex(model->index(1, 0));
    QTest::keyClick(&view, Qt::Key_C);
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime->hasFormat("DisplayEnumCopy"));
    EXPECT_EQ(mime->data("DisplayEnumCopy"), QByteArray("1,Motor, on"));
    QTest::keyClick(&view, Qt::Key_V);
    ASSERT_EQ(model->rowCount(), 4);
    // The copied value 1 is in use along with 0 and 2, so the pasted row gets 3. Its description
    // ends at the second comma, leaving "Motor".
    EXPECT_EQ(e->valueAt(3), 3);
    EXPECT_EQ(e->descriptionAt(3), QStringLiteral("Motor"));
    // Row 1 is still the current one after the paste, so the original goes and the pasted row
    // stays, moving up to row 2.
    QTest::keyClick(&view, Qt::Key_Delete);
    ASSERT_EQ(model->rowCount(), 3);
    e->setValueAt(2, 1); // the deleted value taken in between
    QTest::keyClick(&view, Qt::Key_Z);
    ASSERT_EQ(model->rowCount(), 4);
    // The deleted row comes back at its old place with its full description and its value 1,
    // although the last row holds 1 by now.
    EXPECT_EQ(e->valueAt(1), 1);
    EXPECT_EQ(e->descriptionAt(1), QStringLiteral("Motor, on"));
    const int count = model->undoStack()->count();
    // X is tied to nothing: it must neither remove a row nor add an undo step.
    QTest::keyClick(&view, Qt::Key_X);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->undoStack()->count(), count);
    // The menu is built but not run, and the caller owns it, hence the unique_ptr. The position
    // lies on a cell, so the entries that need a row are expected too.
    std::unique_ptr<QMenu> onCell(view.createContextMenu(view.visualRect(model->index(0, 0)).center()));
    QStringList entries;
    for (QAction *a : onCell->actions())
        entries << a->text();
    EXPECT_EQ(entries, QStringList({"Append", "Delete", "Copy", "Paste"}));
    control->closeProject();
}

// Follows one entry through text edits, a cancelled and a committed picture choice, and the undo
// of a delete.
TEST_F(ResourceTest, ImageListTableUndoAndPicture)
{
    ImageListRootComponent *root = d->imageListRoot();
    DisplayImageListComponent *list = root->AddNewImageLists();
    EXPECT_EQ(list->name(), QStringLiteral("List0"));
    EXPECT_EQ(root->AddNewImageLists()->name(), QStringLiteral("List1"));
    QString message;
    EXPECT_FALSE(root->checkName("List1", message));
    EXPECT_FALSE(root->checkName("1st", message));
    EXPECT_EQ(message, QStringLiteral("Invalid name input!"));
    ImageListModel *model = list->tableModel();
    ImageListView view;
    view.setImageListModel(model);
    // The list's own delegate supplies the picture editor, whose button and label are used below.
    view.setItemDelegate(list->itemDelegate());
    view.resize(400, 300);
    view.show();
    model->appendImage();
    model->setData(model->index(0, 0), QStringLiteral("abc"));
    EXPECT_EQ(list->initValueAt(0), QStringLiteral("abc"));
    QTest::keyClick(&view, Qt::Key_Z);
    EXPECT_EQ(list->initValueAt(0), QString());
    QTest::keyClick(&view, Qt::Key_Y);
    EXPECT_EQ(list->initValueAt(0), QStringLiteral("abc"));

    // A pick that is not committed changes nothing and leaves no group open.
    const QString picture = QStringLiteral(NOXA_DIST_DIR "/cfg/BW/lamp_on.png");
    // Stands in for the file dialog, so that each click on the button picks this picture without a
    // window opening.
    scripted.onOpenFile = [picture](const QString &, const QString &, const QString &) { return picture; };
    scriptPrompts();
    // Counted before the pick, so the cancelled edit can be shown to add no step and the committed
    // one exactly one.
    const int steps = model->undoStack()->count();
    view.edit(model->index(0, 2));
    QWidget *editor = view.indexWidget(model->index(0, 2));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->findChild<QPushButton *>(), nullptr);
    editor->findChild<QPushButton *>()->click();
    // The pick shows in the editor's label at once, while the entry itself is still unchanged.
    EXPECT_EQ(editor->findChild<QLabel *>()->text(), QStringLiteral("lamp_on.png"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(list->entries().first().imageBase64, QString());
    EXPECT_EQ(model->undoStack()->count(), steps);
    // QUndoStack answers false to canUndo() while a macro is open, so this shows that none was
    // left open.
    EXPECT_TRUE(model->undoStack()->canUndo());

    // Committed, picture and name are one step.
    view.edit(model->index(0, 2));
    // Fetched again, because the first editor was closed by Escape.
    editor = view.indexWidget(model->index(0, 2));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->findChild<QPushButton *>(), nullptr);
    editor->findChild<QPushButton *>()->click();
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view commits after the key
    EXPECT_FALSE(list->entries().first().imageBase64.isEmpty());
    EXPECT_EQ(list->imageNameAt(0), QStringLiteral("lamp_on.png"));
    EXPECT_EQ(list->imageAt(0).size(), QSize(16, 16));
    const QString pick = QStringLiteral("open file: Select Image: image(*.png *.jpg *.jpeg *.bmp)");
    // The file was asked for twice, once for the cancelled edit and once for the committed one.
    EXPECT_EQ(scripted.asked, QStringList({pick, pick}));
    EXPECT_EQ(model->undoStack()->count(), steps + 1);
    model->undoStack()->undo();
    EXPECT_EQ(list->entries().first().imageBase64, QString());
    EXPECT_EQ(list->imageNameAt(0), QString());
    // There is no row 5; such a row yields a 12 x 12 image, not a null one.
    EXPECT_EQ(list->imageAt(5).size(), QSize(12, 12));

    // Brings picture and name back first, so that undoing the delete has both to restore.
    model->undoStack()->redo();
    model->deleteImage(0);
    EXPECT_EQ(model->rowCount(), 0);
    model->undoStack()->undo();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(list->imageNameAt(0), QStringLiteral("lamp_on.png"));
    EXPECT_FALSE(list->entries().first().imageBase64.isEmpty());
    control->closeProject();
}

// Both kinds are renamed under their root's rules: a name in use or no identifier is
// refused with a warning, a good one renames the tree item and the open table's title.
TEST_F(ResourceTest, EnumerationsAndImageListsAreRenamedUnderTheirRootsRules)
{
    DisplayEnumComponent *e0 = d->enumRoot()->addNewEnum();
    d->enumRoot()->addNewEnum();
    DisplayImageListComponent *l0 = d->imageListRoot()->AddNewImageLists();
    d->imageListRoot()->AddNewImageLists();
    struct Case {
        DisplayResourceComponent *node;
        QString typed, name, warning;
    };
    // The cases build on each other: a refused name leaves the old one for the next case, and the
    // good name comes last for each node.
    const QList<Case> cases = {
        {e0, "enum1", "enum0", "warning: Warning: The entered name already exists"},
        {e0, "1st", "enum0", "warning: Warning: Invalid name input!"},
        {e0, "States", "States", ""},
        {l0, "List1", "List0", "warning: Warning: The entered name already exists"},
        {l0, "a b", "List0", "warning: Warning: Invalid name input!"},
        {l0, "Lamps", "Lamps", ""},
    };
    // The warnings expected, read from what was asked.
    scripted.onWarning = [](const QString &, const QString &) {};
    scriptPrompts();
    for (const Case &c : cases) {
        scripted.asked.clear();
        // Replaced on each pass. The reference to c stays good because the list of cases outlives
        // the loop.
        scripted.onText = [&c](const QString &, const QString &, const QString &, bool *accepted) {
            *accepted = true;
            return c.typed;
        };
        // Opens the node's table before the rename, so that the title check below concerns a
        // window that is already open.
        c.node->doubleClicked();
        c.node->rename();
        EXPECT_EQ(c.node->name(), c.name) << c.typed.toStdString();
        EXPECT_EQ(c.node->treeItem()->text(0), c.name);
        ASSERT_NE(c.node->subWindowHolder()->getSubWindow(), nullptr);
        EXPECT_EQ(c.node->subWindowHolder()->getSubWindow()->windowTitle(), c.name);
        // Both kinds ask with this same text, image lists included. A refusal adds one warning and
        // no second question.
        QStringList asked = {QStringLiteral("text: Rename EnumName: New name:")};
        if (!c.warning.isEmpty())
            asked << c.warning;
        EXPECT_EQ(scripted.asked, asked);
    }
    restorePrompts();
    // A deleted node leaves its root: its name is free again.
    l0->deleteMyself();
    EXPECT_EQ(d->imageListRoot()->lists().size(), 1);
    // Only List1 is left, so List0 is the first free name; the deleted node was called Lamps by
    // then.
    EXPECT_EQ(d->imageListRoot()->newImageListName(), QStringLiteral("List0"));
    control->closeProject();
}

// Saves, loads and saves again, with a negative value, an enumeration without entries and an image
// entry without a picture among the data.
TEST_F(ResourceTest, ResourceSectionsRoundTrip)
{
    DisplayEnumComponent *e = d->enumRoot()->addNewEnum();
    e->insertEntry(-4, QStringLiteral("minus"), -1);
    e->insertEntry(2, QStringLiteral("two"), -1);
    d->enumRoot()->addNewEnum();
    DisplayImageListComponent *list = d->imageListRoot()->AddNewImageLists();
    list->appendEntry();
    list->setInitValueAt(0, QStringLiteral("1"));
    list->setEndValueAt(0, QStringLiteral("10"));
    const QByteArray xml = d->toXmlBytes();
    // An enumeration without entries is written as one self-closed element, and it must still be
    // there after loading.
    EXPECT_TRUE(xml.contains("<EnumItem name=\"enum1\"/>"));
    // These checks compare raw bytes, so the spellings of the attribute and of the tags are part
    // of what is tested.
    EXPECT_TRUE(xml.contains("endVaule=\"10\""));
    EXPECT_TRUE(xml.contains("<DisplayImageList name=\"ImageLists\">"));
    // An entry without a picture keeps its element, written as an opening and a closing tag.
    EXPECT_TRUE(xml.contains("<aIamgeBase64></aIamgeBase64>"));
    const QString path = dir.path() + QStringLiteral("/copy.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
    // Closed before the load, so that the bytes are on disk and not in the file's buffer.
    f.close();
    std::unique_ptr<DisplayManager> again(DisplayManager::load(path, QString(), *ShellEnv::prompts, nullptr, nullptr, nullptr));
    // Equal bytes show that order, empty entries and names survive the loading.
    EXPECT_EQ(again->toXmlBytes(), xml);
    ASSERT_EQ(again->enumRoot()->enums().size(), 2);
    // Read from the loaded component as a number, which shows that the minus sign was not lost.
    EXPECT_EQ(again->enumRoot()->enums().first()->valueAt(0), -4);
    control->closeProject();
}
