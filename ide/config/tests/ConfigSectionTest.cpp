/*
 * Checks how a configuration section built from XML definitions behaves in its table model, its
 * table view and the project tree. The fixture parses the definitions into a manager and borrows
 * one section and its model from it, so both depend on the manager staying alive. Tests write
 * through the model's setData, read the cells back by role and count the steps on the model's undo
 * stack. Views are created over that same model, which is why an undo by key press shows up in the
 * cells.
 */
#include "config/ConfigParam.h"
#include "config/ConfigSectionComponent.h"
#include "config/ConfigSectionModel.h"
#include "config/ConfigSectionTableView.h"
#include "core/HandleSubWindow.h"
#include "core/MdiSubWindowWithComponent.h"
#include "config/NormalConfigManager.h"
#include "core/TreeItemWithComponent.h"

#include <QBrush>
#include <QComboBox>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {
// A serial section with an enumeration, a number and a string; an optional section; a
// section drawn only and one never shown.
const char *const definitions = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Definitions>
  <ParaCategory Name="System parameters">
    <ParaCategory Name="Serial ports">
      <ParaCategory Name="RS485-1" MainSectionIndex="1">
        <Param Name="Proto_RS485_OB1" DataType="UINT8" DisplayType="Enum" Default="1" Address="10300" Parition="4">
          <ValueOptionList><Option value="0" name="0=Modbus Slave"/><Option value="1" name="1=Modbus Master"/></ValueOptionList>
        </Param>
        <Param Name="Addr_RS485_OB1" DataType="UINT8" Default="1" Min="0" Max="255" Address="10301" Parition="4"/>
        <Param Name="Text" DataType="String" DisplayType="String" StringMaxLength="8"/>
      </ParaCategory>
    </ParaCategory>
    <ParaCategory Name="Device name" MainSectionIndex="9" CheckEnable="true"><Param Name="DeviceName" DataType="UINT8"/></ParaCategory>
    <ParaCategory Name="Drawn" MainSectionIndex="3" EditByPic="true"><Param Name="Backlight" DataType="UINT16" Default="60"/></ParaCategory>
    <ParaCategory Name="Run state" MainSectionIndex="-1"><Param Name="RunState" DataType="UINT16"/></ParaCategory>
  </ParaCategory>
</Definitions>)xml";

class ConfigSectionTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, which matters because the tests
    // use serial and model without checking them again.
    void SetUp() override
    {
        params = NormalConfigManager::fromText(definitions, {});
        ASSERT_TRUE(params);
        serial = section("RS485-1");
        ASSERT_TRUE(serial);
        model = serial->model();
    }
    // Exact, case-sensitive match; an unknown name gives null.
    ConfigSection *section(const QString &name) const
    {
        for (ConfigSection *s : params->sections())
            if (s->name() == name)
                return s;
        return nullptr;
    }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) { return model->index(row, column).data(role); }
    // Goes through setData, as a delegate does when it commits, so that value checks and undo
    // recording take part; false means the value was refused or was there already.
    bool set(int row, const QVariant &value) { return model->setData(model->index(row, ConfigSectionModel::ValueColumn), value); }
    std::unique_ptr<NormalConfigManager> params;
    // Borrowed from params, as is model: neither may be used after params.reset().
    ConfigSection *serial = nullptr;
    ConfigSectionModel *model = nullptr;
};
} // namespace

TEST_F(ConfigSectionTest, TheTableShowsTheParametersAndMarksChangedValues)
{
    EXPECT_EQ(model->columnCount(), 8);
    EXPECT_EQ(model->rowCount(), 3);
    // Address 10300 in the definitions is shown one higher and with a register prefix: 4x10301.
    EXPECT_EQ(cell(0, ConfigSectionModel::AddressColumn).toString(), "4x10301");
    EXPECT_EQ(cell(0, ConfigSectionModel::NameColumn).toString(), "Proto_RS485_OB1");
    EXPECT_FALSE(cell(0, ConfigSectionModel::ValueColumn, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(cell(0, ConfigSectionModel::ValueColumn, ConfigSectionModel::OptionsRole).isNull());
    EXPECT_TRUE(cell(1, ConfigSectionModel::ValueColumn, ConfigSectionModel::OptionsRole).isNull());
    // Strings are quoted for display, so an empty default shows as two quotes while a value that
    // was never set shows nothing. The edit role gives the bare text, or the quotes would become
    // part of the next edit.
    EXPECT_EQ(cell(2, ConfigSectionModel::DefaultColumn).toString(), "\"\"");
    EXPECT_EQ(cell(2, ConfigSectionModel::ValueColumn).toString(), "");
    ASSERT_TRUE(set(2, "abc"));
    EXPECT_EQ(cell(2, ConfigSectionModel::ValueColumn).toString(), "\"abc\"");
    EXPECT_EQ(cell(2, ConfigSectionModel::ValueColumn, Qt::EditRole).toString(), "abc");
    ASSERT_TRUE(set(1, "7"));
    EXPECT_EQ(cell(1, ConfigSectionModel::ValueColumn, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    EXPECT_TRUE(model->flags(model->index(1, ConfigSectionModel::ValueColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(1, ConfigSectionModel::NameColumn)) & Qt::ItemIsEditable);
    // The section is marked EditByPic, so even its value column is read only in the table.
    ConfigSectionModel *drawn = section("Drawn")->model();
    EXPECT_FALSE(drawn->flags(drawn->index(0, ConfigSectionModel::ValueColumn)) & Qt::ItemIsEditable);
}

TEST_F(ConfigSectionTest, EditsAreStepsThatZAndYTakeBackAndRedo)
{
    struct Case { int row; QVariant value; bool accepted; };
    // 300 exceeds the maximum 255, x is no number and the second 9 equals the value already there,
    // so two of the five edits count. The enumeration is set by its option text.
    const Case cases[] = {{1, "300", false}, {1, "x", false}, {1, "9", true}, {1, "9", false}, {0, "0=Modbus Slave", true}};
    for (const Case &c : cases)
        EXPECT_EQ(set(c.row, c.value), c.accepted) << c.value.toString().toStdString();
    EXPECT_EQ(model->undoStack()->count(), 2);
    std::unique_ptr<ConfigSectionTableView> view(ConfigSectionTableView::create(serial));
    EXPECT_EQ(view->horizontalHeader()->sectionSize(ConfigSectionModel::NameColumn), 200);
    // Z works with and without Ctrl. Two presses take back both edits, the enumeration first, and
    // one Y then redoes the older one, the 9 in row 1.
    QTest::keyClick(view.get(), Qt::Key_Z);
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(1, ConfigSectionModel::ValueColumn).toString(), "");
    EXPECT_EQ(cell(0, ConfigSectionModel::ValueColumn).toString(), "");
    QTest::keyClick(view.get(), Qt::Key_Y);
    EXPECT_EQ(cell(1, ConfigSectionModel::ValueColumn).toString(), "9");
    // Undo and redo push nothing; a closed and reopened table keeps the history.
    EXPECT_EQ(model->undoStack()->count(), 2);
    // The new view is created before reset deletes the old one; the history belongs to the model,
    // so neither step touches it.
    view.reset(ConfigSectionTableView::create(serial));
    EXPECT_EQ(view->model(), model);
}

TEST_F(ConfigSectionTest, TheEnumEditorStartsEmptyAndTheEmptyItemClearsTheValue)
{
    ASSERT_TRUE(set(0, "0=Modbus Slave"));
    std::unique_ptr<ConfigSectionTableView> view(ConfigSectionTableView::create(serial));
    view->show();
    const QModelIndex proto = model->index(0, ConfigSectionModel::ValueColumn);
    view->edit(proto);
    // The open editor is a child widget of the view. Its three items are the empty one and the two
    // options of the definition.
    auto *box = view->findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "");
    EXPECT_EQ(box->currentText(), "0=Modbus Slave");
    box->setCurrentIndex(0);
    view->itemDelegate()->setModelData(box, model, proto);
    EXPECT_EQ(cell(0, ConfigSectionModel::ValueColumn).toString(), "");
}

TEST_F(ConfigSectionTest, TheBranchShowsTheSectionsWithTheirTablesAndCheckBoxes)
{
    MyMdiArea mdi;
    QTreeWidgetItem *root = params->treeItem(&mdi);
    ASSERT_EQ(root->text(0), "System parameters");
    ASSERT_EQ(root->childCount(), 3); // Serial ports, Device name, Drawn; never Run state
    EXPECT_EQ(root->child(0)->child(0)->text(0), "RS485-1");
    EXPECT_EQ(root->child(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(root->child(0)->child(0)->data(0, Qt::CheckStateRole).isValid(), false);
    ASSERT_EQ(params->sectionNodes().size(), 3);
    ConfigSectionComponent *node = params->sectionNodes().first();
    EXPECT_EQ(node->componentType(), 24);
    EXPECT_EQ(node->treeItem()->getType(), 35);
    // The second double click must reuse the window of the first, hence one subwindow below.
    node->doubleClicked();
    node->doubleClicked();
    ASSERT_EQ(mdi.subWindowList().size(), 1);
    EXPECT_EQ(mdi.subWindowList().first()->windowTitle(), "RS485-1");
    params.reset(); // nodes, their windows and the items go with the manager
    // Objects released with deleteLater go when their DeferredDelete event is handled, and no
    // event loop runs here, so the events are sent by hand before the area is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mdi.subWindowList().isEmpty());
}
