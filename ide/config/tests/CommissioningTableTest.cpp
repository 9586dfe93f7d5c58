/*
 * Exercises the parameter table end to end: XML definitions become a component tree, each
 * component's model feeds a shared table view, and edits travel from the model to the undo stack
 * and, when online, to the link. The fixture replaces the controller with a fake link that records
 * requests, and the tests play the controller by emitting read replies. A reply shows in a table
 * only once a refresh takes it from the cache, so tests emit first and refresh second. Tests that
 * need a view must open a component by double click beforehand. The last test checks the page
 * window without the fixture.
 */
#include "config/CommisioningMainWindow.h"
#include "config/CommissioningCategoryNode.h"
#include "config/CommissioningEditor.h"
#include "config/CommissioningManager.h"
#include "config/CommissioningMdiArea.h"
#include "config/CommissioningSubWindow.h"
#include "config/CommissioningTableView.h"
#include "config/CommissioningTreeWidget.h"
#include "config/ConfigParam.h"
#include "config/ConfigParamComponent.h"
#include "config/ConfigParamDelegate.h"
#include "config/ConfigParamModel.h"
#include "FakeCommissioningLink.h"
#include "config/IoMapping.h"
#include "config/NormalConfigManager.h"
#include "core/TreeItemWithComponent.h"

#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

namespace {
// A category with an enumeration, limited numbers, a read-only value and a text; a second
// category with many rows for scrolling.
const char *const definitions = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Definitions>
  <ParaCategory Name="System parameters">
    <ParaCategory Name="RS485-1" MainSectionIndex="1">
      <Param Name="Baud_RS485_OB1" DataType="UINT8" DisplayType="Enum" Default="1" Address="10304" Parition="4" Writable="true">
        <ValueOptionList><Option value="0" name="0=9600"/><Option value="1" name="1=19200"/></ValueOptionList>
      </Param>
      <Param Name="Addr_RS485_OB1" DataType="UINT8" Default="1" Min="1" Max="247" Address="10305" Parition="4" Writable="true" Um="id" Descrip="Slave address"/>
      <Param Name="Level" DataType="INT16" Address="10306" Parition="4"/>
      <Param Name="Label" DataType="String" DisplayType="String" StringMaxLength="8" Address="10310" Parition="4" Writable="true"/>
      <Param Name="Small" DataType="UINT8" Address="10320" Parition="4" Writable="true"/>
    </ParaCategory>
    <ParaCategory Name="Many" MainSectionIndex="2">
      <Param Name="P0" Address="0" Writable="true"/><Param Name="P1" Address="1"/><Param Name="P2" Address="2"/>
      <Param Name="P3" Address="3"/><Param Name="P4" Address="4"/><Param Name="P5" Address="5"/>
      <Param Name="P6" Address="6"/><Param Name="P7" Address="7"/><Param Name="P8" Address="8"/>
      <Param Name="P9" Address="9"/><Param Name="P10" Address="10"/><Param Name="P11" Address="11"/>
      <Param Name="P12" Address="12"/><Param Name="P13" Address="13"/><Param Name="P14" Address="14"/>
      <Param Name="P15" Address="15"/><Param Name="P16" Address="16"/><Param Name="P17" Address="17"/>
      <Param Name="P18" Address="18"/><Param Name="P19" Address="19"/><Param Name="P20" Address="20"/>
      <Param Name="P21" Address="21"/><Param Name="P22" Address="22"/><Param Name="P23" Address="23"/>
      <Param Name="P24" Address="24"/><Param Name="P25" Address="25"/><Param Name="P26" Address="26"/>
      <Param Name="P27" Address="27"/><Param Name="P28" Address="28"/><Param Name="P29" Address="29"/>
    </ParaCategory>
  </ParaCategory>
</Definitions>)xml";

// Row numbers in the RS485-1 table, used both as model rows and as parameter indexes of the node.
// They follow the order of the Param elements in the definitions, so inserting or moving a Param
// there means changing this list too.
enum Row { Baud, Addr, Level, Label, Small };

// Builds one manager over the parsed definitions and keeps shortcuts to its two sub-categories.
// Most tests work on the RS485-1 table through the row helpers; the thirty-row category serves
// scrolling, selection and switching tables.
class CommissioningTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = NormalConfigManager::fromText(definitions, {});
        ASSERT_TRUE(params);
        for (int i = 0; i < CommissioningManager::PageActionCount; ++i) {
            // The manager receives its actions by position, so the list has one entry for each
            // index below PageActionCount. Auto refresh has to be checkable, or checking it in
            // goOnlineWithAutoRefresh would not count as checked.
            actions.append(new QAction(&owner));
            if (i == CommissioningManager::AutoRefreshAction)
                actions.last()->setCheckable(true);
        }
        // The area gets a real size and is shown because the visible-row test depends on an actual
        // viewport height, which must stay too small for thirty rows.
        area.resize(1000, 700);
        area.show();
        manager = std::make_unique<CommissioningManager>(
            params->rootFolder(), &local, [] { return QList<ExtendIoMapping *>(); }, actions, &link, &tree, &area);
        manager->setRefreshPeriodSource([] { return 10000; });
        // Children come in the order of the sub-categories in the XML: 0 is RS485-1 and 1 is Many.
        serial = manager->parameterRootComponent()->children().at(0);
        many = manager->parameterRootComponent()->children().at(1);
        model = serial->model();
    }
    void TearDown() override
    {
        // The manager goes while the parameters, link, tree, area and actions it was built with
        // still exist. The same order holds for the members below, where it is declared after all
        // of them and so would be destroyed before them.
        manager.reset();
    }
    QModelIndex value(int row) const { return model->index(row, ConfigParamModel::ValueColumn); }
    QString text(int row) const { return value(row).data().toString(); }
    // Enters text the way an editor's commit does, through setData with the edit role. The result
    // tells whether the model took the text; a refused or unchanged text gives false.
    bool edit(int row, const QString &t) { return model->setData(value(row), t, Qt::EditRole); }
    ConfigParam *param(int row) const { return serial->node()->parameterAt(row); }
    void goOnlineWithAutoRefresh()
    {
        // Auto refresh is switched on before the link changes state, and the requests are cleared
        // last, so a test sees only what its own edits send and not what going online caused.
        actions[CommissioningManager::AutoRefreshAction]->setChecked(true);
        link.setState(1);
        link.requests.clear();
    }

    std::unique_ptr<NormalConfigManager> params;
    IoMapping local;
    QObject owner;
    QList<QAction *> actions;
    FakeCommissioningLink link;
    CommissioningTreeWidget tree;
    CommissioningMdiArea area;
    std::unique_ptr<CommissioningManager> manager;
    ConfigParamComponent *serial = nullptr;
    ConfigParamComponent *many = nullptr;
    ConfigParamModel *model = nullptr;
};
} // namespace

TEST_F(CommissioningTableTest, TheColumnsShowAddressNameValueUnitDefaultLimitsAndDescription)
{
    ASSERT_EQ(model->columnCount(), 8);
    QStringList headers;
    for (int c = 0; c < 8; ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Address", "Name", "Value", "Um", "Default", "Min", "Max", "Description"}));
    QStringList row;
    for (int c = 0; c < 8; ++c)
        row << model->index(Addr, c).data().toString();
    // The address column joins the partition, an x and the address plus one: partition 4 and
    // address 10305 give 4x10306. The value is empty because nothing has been read or set yet.
    EXPECT_EQ(row, QStringList({"4x10306", "Addr_RS485_OB1", "", "id", "1", "1", "247", "Slave address"}));
    // An enumeration shows the option name instead of the number, so default 1 appears as 1=19200.
    EXPECT_EQ(model->index(Baud, ConfigParamModel::DefaultColumn).data(), "1=19200");

    // Read-only: dark gray name, no editor.
    EXPECT_EQ(model->index(Level, ConfigParamModel::NameColumn).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::darkGray));
    EXPECT_FALSE(model->flags(value(Level)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(value(Addr)) & Qt::ItemIsEditable);
    // Writable applies to the value cell alone; the name cell of the same row stays fixed. The
    // next check expects no colour at all for a writable name, which leaves it to the view's
    // normal text colour.
    EXPECT_FALSE(model->flags(model->index(Addr, ConfigParamModel::NameColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->index(Addr, ConfigParamModel::NameColumn).data(Qt::ForegroundRole).isValid());

    // A set value is red until a read replaces it.
    ASSERT_TRUE(edit(Addr, "12"));
    EXPECT_EQ(text(Addr), "12");
    EXPECT_EQ(value(Addr).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));

    // The table of a category with sub-categories lists theirs as well.
    EXPECT_EQ(manager->parameterRootComponent()->model()->rowCount(), 5 + 30);
}

TEST_F(CommissioningTableTest, EveryAcceptedEditIsOneUndoStepAndRefusedOrUnchangedTextsAreNone)
{
    struct Case
    {
        int row;
        const char *text;
        bool accepted;
    };
    // The cases run in order on one model, so each builds on the values left by those before it.
    // The second 12 is refused only because the first was accepted, and the limits are tested just
    // outside: 248 above 247 and 0 below 1. Label takes exactly its eight characters and refuses
    // nine.
    const Case cases[] = {
        {Addr, "12", true},  {Addr, "12", false},  // the same text again
        {Addr, "248", false}, {Addr, "0", false}, {Addr, "x", false}, // beyond the limits, not a number
        {Baud, "0=9600", true}, {Baud, "2=38400", false},
        {Label, "12345678", true}, {Label, "123456789", false},
        {Addr, "", true}, // an empty text clears the value
    };
    int steps = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Taken before the edit, so that a refused text can be shown to leave the old set value
        // untouched and not merely to return false.
        const QString before = param(c.row)->setValueText();
        EXPECT_EQ(edit(c.row, QString::fromLatin1(c.text)), c.accepted);
        steps += c.accepted ? 1 : 0;
        EXPECT_EQ(model->undoStack()->count(), steps);
        EXPECT_EQ(param(c.row)->setValueText(), c.accepted ? QString::fromLatin1(c.text) : before);
    }
    // Undo walks back through the set values, redo forward again.
    model->undo();
    // Four edits were accepted: Addr 12, Baud 0=9600, Label 12345678 and the cleared Addr. The
    // first undo therefore brings back 12, the second empties Label and the third returns Baud to
    // having no set value at all.
    EXPECT_EQ(text(Addr), "12");
    model->undo();
    EXPECT_EQ(param(Label)->setValueText(), "");
    model->undo();
    EXPECT_FALSE(param(Baud)->setValue().isValid());
    EXPECT_EQ(text(Baud), "");
    model->redo();
    EXPECT_EQ(text(Baud), "0=9600");
    // Undo and redo move the position within the stack and remove no command, so the count is
    // still four although two steps are undone at this point.
    EXPECT_EQ(model->undoStack()->count(), steps);
}

TEST_F(CommissioningTableTest, AReplayThatChangesNothingLeavesTheNextEditRecorded)
{
    ASSERT_TRUE(edit(Small, "3"));
    // Replaying the value the cell already has is refused; the mark must not outlive it.
    EXPECT_FALSE(model->replay(Small, ConfigParamModel::ValueColumn, QStringLiteral("3")));
    ASSERT_TRUE(edit(Small, "4"));
    // The two steps are the edits to 3 and 4. If the refused replay left its mark behind, the edit
    // to 4 would pass for a replay, go unrecorded and leave the count at 1.
    EXPECT_EQ(model->undoStack()->count(), 2);
    model->undo();
    EXPECT_EQ(text(Small), "3");
}

TEST_F(CommissioningTableTest, OnlineWithAutoRefreshAnEditAndItsUndoAreWrittenAndReadBack)
{
    // Offline nothing is sent.
    ASSERT_TRUE(edit(Addr, "5"));
    EXPECT_TRUE(link.requests.isEmpty());
    goOnlineWithAutoRefresh();
    ASSERT_TRUE(edit(Addr, "7"));
    // The write has to come before the read, as the read fetches back what the controller made of
    // the new value. Auto refresh and an online link are both in place here; the offline edit
    // above sent nothing.
    EXPECT_EQ(link.kinds(), QStringList({"writeRegister 10305", "readRegister 10305"}));
    EXPECT_EQ(link.requests[0].value, 7);
    // The controller's answer to the read-back, low byte first, so 07 00 is 7. The undo below must
    // still return to 5 after this read has replaced the set value.
    emit link.readRegisterComplete(true, 10305, QByteArray("\x07\x00", 2));
    link.requests.clear();
    // A refused text writes nothing.
    EXPECT_FALSE(edit(Addr, "300"));
    EXPECT_TRUE(link.requests.isEmpty());
    model->undo();
    EXPECT_EQ(link.kinds(), QStringList({"writeRegister 10305", "readRegister 10305"}));
    EXPECT_EQ(link.requests[0].value, 5);
    // The edits to 5 and 7 are the two steps. The refused 300 added none, and writing the undone
    // value to the link did not record another.
    EXPECT_EQ(model->undoStack()->count(), 2);
}

TEST_F(CommissioningTableTest, TheRefreshDecodesEachNewReadByTypeAndSkipsTheRowBeingEdited)
{
    struct Case
    {
        int row;
        int addr;
        QByteArray bytes;
        const char *shown;
    };
    // Each case covers one decoding rule. FF FF as INT16 is -1; a UINT8 takes the first byte, so
    // 02 01 is 2; a string ends at its first zero byte, so zz is dropped; an enumeration turns 0
    // into its option name; one byte is enough for a UINT8.
    const Case cases[] = {
        {Level, 10306, QByteArray("\xff\xff", 2), "-1"},
        {Small, 10320, QByteArray("\x02\x01", 2), "2"},
        {Label, 10310, QByteArray("Hi\0zz\0\0\0", 8), "Hi"},
        {Baud, 10304, QByteArray("\x00\x00", 2), "0=9600"},
        {Addr, 10305, QByteArray("\x09", 1), "9"},
    };
    // A set value waiting in the cell, so that the refresh has something to replace when the read
    // of 2 arrives.
    ASSERT_TRUE(edit(Small, "7"));
    for (const Case &c : cases)
        emit link.readRegisterComplete(true, c.addr, c.bytes);
    serial->refreshFromCache();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(text(c.row), QString::fromLatin1(c.shown));
    }
    // The new read replaced the pending set value.
    EXPECT_FALSE(param(Small)->setValue().isValid());

    // A second refresh without a new read changes nothing; a failed read keeps the value.
    ASSERT_TRUE(edit(Level, "1")) << "read-only rows take set values only from the table's own edits";
    // Level holds a set value of 1 over the earlier read of -1. Since no reply came in between,
    // the refresh must not bring -1 back; only a new read may replace a set value. The model
    // accepted the edit although the flags deny editing, so the flags are what keep an editor from
    // opening on this row.
    serial->refreshFromCache();
    EXPECT_EQ(text(Level), "1");
    emit link.readRegisterComplete(false, 10306, QByteArray());
    serial->refreshFromCache();
    EXPECT_EQ(text(Level), "1");

    // The row of an open editor is left alone until the editor closes.
    model->setEditingRow(Small);
    // The reply arrives while the row counts as being edited. The refresh that skips the row must
    // leave this read pending: if it marked it as used, the refresh after the editing row is reset
    // to -1 would find nothing new and the cell would stay at 2 instead of showing 5.
    emit link.readRegisterComplete(true, 10320, QByteArray("\x05\x00", 2));
    serial->refreshFromCache();
    EXPECT_EQ(text(Small), "2");
    model->setEditingRow(-1);
    serial->refreshFromCache();
    EXPECT_EQ(text(Small), "5");
}

TEST_F(CommissioningTableTest, AnEnumerationEditsWithAComboBoxOfItsOptionNames)
{
    // Opening the component puts its table into the area; the view is fetched only afterwards.
    serial->doubleClicked();
    CommissioningTableView *view = area.tableView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(edit(Baud, "1=19200"));
    // The count before the editor opens, compared later to show that committing the current name
    // adds no step.
    const int steps = model->undoStack()->count();
    view->setCurrentIndex(value(Baud));
    view->edit(value(Baud));
    // The delegate's editor is created inside the view, so a search through the view's children
    // finds it. While it is open the model knows its row, which is how a refresh leaves that row
    // alone.
    auto *box = view->findChild<QComboBox *>();
    ASSERT_TRUE(box);
    EXPECT_EQ(model->editingRow(), Baud);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, QStringList({"0=9600", "1=19200"}));
    EXPECT_EQ(box->currentText(), "1=19200");
    // Picking the name it already has does nothing.
    view->paramDelegate()->setModelData(box, model, value(Baud));
    EXPECT_EQ(model->undoStack()->count(), steps);
    box->setCurrentIndex(0);
    view->paramDelegate()->setModelData(box, model, value(Baud));
    EXPECT_EQ(text(Baud), "0=9600");
    // Committing the editor must also release its row, or refreshes would go on skipping it.
    EXPECT_EQ(model->editingRow(), -1);
}

TEST_F(CommissioningTableTest, ReturnEditsAWritableValueAndZAndYUndoAndRedo)
{
    serial->doubleClicked();
    CommissioningTableView *view = area.tableView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(edit(Addr, "20"));
    ASSERT_TRUE(edit(Addr, "21"));
    view->setFocus();
    // Z undoes with or without Ctrl: the first press goes from 21 to 20, the second from 20 to the
    // empty value before the first edit. Y then redoes one step, back to 20.
    QTest::keyClick(view, Qt::Key_Z);
    EXPECT_EQ(text(Addr), "20");
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(Addr), "");
    QTest::keyClick(view, Qt::Key_Y);
    EXPECT_EQ(text(Addr), "20");

    // Return opens an editor only on a writable value cell. The name cell of a writable row and
    // the value cell of the read-only Level are tried first, while no line edit exists yet that
    // could hide a failure.
    view->setCurrentIndex(model->index(Addr, ConfigParamModel::NameColumn));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->findChild<QLineEdit *>(), nullptr);
    view->setCurrentIndex(value(Level));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->findChild<QLineEdit *>(), nullptr);
    view->setCurrentIndex(value(Addr));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(model->editingRow(), Addr);
    auto *line = view->findChild<QLineEdit *>();
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("33"));
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits through a queued call
    EXPECT_EQ(text(Addr), "33");
    EXPECT_EQ(model->editingRow(), -1);
}

TEST_F(CommissioningTableTest, TheAreaKeepsOneSubWindowWhoseTableFollowsTheLastNodeOpened)
{
    EXPECT_EQ(area.currentComponent(), nullptr);
    serial->doubleClicked();
    CommissioningTableView *view = area.tableView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->model(), model);
    EXPECT_EQ(view->horizontalHeader()->sectionSize(ConfigParamModel::NameColumn), 180);
    EXPECT_EQ(view->horizontalHeader()->sectionSize(ConfigParamModel::DefaultColumn), 150);
    EXPECT_EQ(view->horizontalHeader()->sectionSize(ConfigParamModel::DescriptionColumn), 400);
    EXPECT_TRUE(view->verticalHeader()->isHidden());
    // A width changed by the user must survive opening the same node again, so the initial widths
    // may not be applied on each double click.
    view->horizontalHeader()->resizeSection(ConfigParamModel::NameColumn, 90);
    serial->doubleClicked();
    EXPECT_EQ(view->horizontalHeader()->sectionSize(ConfigParamModel::NameColumn), 90);

    many->doubleClicked();
    // Opening another node reuses the sub-window: its title and the view's model change, and no
    // second tab appears.
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(area.subWindowList().first()->windowTitle(), "Many");
    EXPECT_EQ(view->model(), many->model());
    EXPECT_EQ(area.currentComponent(), many);

    // Closing the tab keeps the editor, without a model, for the next table.
    CommissioningEditor *editor = area.editor();
    area.subWindowList().first()->close();
    // No event loop runs here to carry out deferred deletions, so they are delivered by hand
    // before the list of sub-windows is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_EQ(area.currentComponent(), nullptr);
    EXPECT_EQ(area.editor(), editor);
    // The editor outlives its sub-window and is used again, as the pointer comparison after the
    // next double click shows. Dropping the model keeps it from showing a table that is no longer
    // open.
    EXPECT_EQ(editor->model(), nullptr);
    serial->doubleClicked();
    EXPECT_EQ(area.editor(), editor);
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(area.subWindowList().first()->windowTitle(), "RS485-1");
}

TEST_F(CommissioningTableTest, TheVisibleRowsAreThoseInTheViewportAndTheSelectionGivesItsFirstRow)
{
    many->doubleClicked();
    CommissioningTableView *view = area.tableView();
    ASSERT_TRUE(view);
    // Lets pending layout work finish, since the visible rows are worked out from the viewport's
    // real geometry.
    QCoreApplication::processEvents();
    const QList<ConfigParam *> visible = many->visibleParameters();
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_EQ(visible.first()->name(), "P0");
    EXPECT_LT(visible.size(), 30);
    // The row under the viewport's last pixel, which may be cut off and still counts as visible.
    // The view starts at row 0, so a last row of 20 would mean 21 visible parameters.
    const int lastShown = view->rowAt(view->viewport()->height() - 1);
    EXPECT_EQ(visible.size(), lastShown + 1);

    // Scrolled to the end: from the top row to the last.
    view->scrollToBottom();
    QCoreApplication::processEvents();
    const QList<ConfigParam *> end = many->visibleParameters();
    ASSERT_FALSE(end.isEmpty());
    EXPECT_EQ(end.last()->name(), "P29");
    // Names in this category match their row numbers, so the row at the top pixel gives the
    // expected name directly.
    EXPECT_EQ(end.first()->name(), QStringLiteral("P%1").arg(view->rowAt(0)));

    EXPECT_TRUE(many->selectedParameters().isEmpty());
    // Three rows are selected, yet selectedParameters gives just P3, the first of them. Code that
    // uses the selection works on one parameter at a time.
    view->selectionModel()->select(view->model()->index(3, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(view->model()->index(4, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(view->model()->index(5, 0), QItemSelectionModel::Select);
    ASSERT_EQ(many->selectedParameters().size(), 1);
    EXPECT_EQ(many->selectedParameters().first()->name(), "P3");
    // The other component's table is not on show.
    EXPECT_TRUE(serial->visibleParameters().isEmpty());
}

TEST_F(CommissioningTableTest, ClickingACategoryDoesNothingAndADoubleClickOpensItsTable)
{
    // The tree needs a size and has to be shown for the item to have a rectangle that mouse events
    // can hit.
    tree.resize(300, 400);
    tree.show();
    TreeItemWithComponent *item = serial->treeItem();
    EXPECT_EQ(item->getType(), 23);
    EXPECT_EQ(serial->componentType(), 29);
    // The five parameters appear only in the table and add no items below their category in the
    // tree.
    EXPECT_EQ(item->childCount(), 0);
    const QRect rect = tree.visualItemRect(item);
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(area.currentComponent(), nullptr);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(area.currentComponent(), serial);
}

TEST(CommisioningMainWindowTest, ThePageHasItsDocksToolbarAndSevenActions)
{
    CommisioningMainWindow page;
    page.show();
    const QList<QAction *> actions = page.pageActions();
    // The positions matter as much as the number, because callers pick actions by index: 0 toggles
    // auto refresh, 3 reads a parameter and 6 loads the extended IO. Object names and texts are
    // compared exactly as spelled, so correcting a spelling in the page breaks this test.
    ASSERT_EQ(actions.size(), 7);
    QStringList names;
    for (QAction *a : actions)
        names << a->objectName();
    EXPECT_EQ(names, QStringList({"actionToggle_Atuo_refresh_mode", "actionRefresh_page", "actionSelect_all_parameters",
                                  "actionRead_parameter", "actionWrite_parameter", "actionRead_all",
                                  "actionLoadExtendIO"}));
    EXPECT_TRUE(actions[0]->isCheckable());
    EXPECT_EQ(actions[6]->toolTip(), "Reload Extend IO");
    EXPECT_FALSE(actions[3]->icon().isNull());

    auto *toolBar = page.findChild<QToolBar *>(QStringLiteral("toolBar"));
    ASSERT_TRUE(toolBar);
    EXPECT_EQ(toolBar->windowTitle(), "Commisioning");
    QStringList onBar;
    for (QAction *a : toolBar->actions())
        onBar << (a->isSeparator() ? QStringLiteral("|") : a->text());
    // Four of the seven actions are on the bar. Refreshing the page, selecting all and reading all
    // are left off it.
    EXPECT_EQ(onBar, QStringList({"Toggle atuo refresh mode", "Read parameter", "Write parameter", "|", "Load Extend IO"}));

    auto *view = page.findChild<QMenu *>(QStringLiteral("menuView"));
    ASSERT_TRUE(view);
    QStringList toggles;
    for (QAction *a : view->actions())
        toggles << a->text();
    // Sorted so that the check depends on which toggles exist and not on their order in the menu.
    toggles.sort();
    EXPECT_EQ(toggles, QStringList({"Commisioning", "Commissioning", "Output", "Watch Window"}));
    EXPECT_TRUE(page.findChild<QDockWidget *>(QStringLiteral("watchDockWidget"))->isHidden());
    EXPECT_EQ(page.centralWidget(), page.mdiArea());
    EXPECT_EQ(page.mdiArea()->viewMode(), QMdiArea::TabbedView);
    EXPECT_TRUE(page.treeWidget()->isHeaderHidden());

    QWidget output;
    page.setOutputWidget(&output);
    EXPECT_EQ(page.outputDockWidget(), &output);
    page.findChild<QDockWidget *>(QStringLiteral("outPutDockWidget"))->hide();
    // The dock was hidden just above, so this shows that the call brings back a dock the user has
    // closed.
    page.showOutputDock();
    EXPECT_FALSE(page.findChild<QDockWidget *>(QStringLiteral("outPutDockWidget"))->isHidden());
    page.setOutputWidget(nullptr);
    // The widget is a local of this test, so the page gives it up and it loses its parent before
    // both go out of scope.
    output.setParent(nullptr);
    // No project: the buttons are there and do nothing.
    actions[3]->trigger();
}
