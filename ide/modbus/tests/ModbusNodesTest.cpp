/*
 * Exercises the tree nodes of the serial and Ethernet ports, of their Modbus devices and of the
 * field tables. PortServices plays the configuration: a node asks it for a device or table, it
 * changes the port or its own list, and the tree has to follow. The fixture supplies the ports, an
 * MDI area for the pages and scripted answers, and collects warnings and questions for comparison.
 * Answers have to be in place before the action that asks for them.
 */
#include "ModbusTreeFixture.h"

#include "modbus/FieldComponents.h"
#include "modbus/FieldRootTableModel.h"
#include "modbus/FieldTableModel.h"
#include "modbus/FieldTableView.h"
#include "modbus/FieldVarWidget.h"
#include "modbus/GenericModbusWidget.h"
#include "core/HandleSubWindow.h"
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusDeviceComponent.h"
#include "modbus/ModbusDeviceDefine.h"
#include "modbus/ModbusPortComponent.h"
#include "modbus/PortConfigs.h"
#include "core/TreeItemWithComponent.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDataStream>
#include <QDockWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
// Reads a menu's entries without separators and deletes the menu, so a caller must not use it
// afterwards. Null gives an empty list, the same as a menu without entries; a test that needs the
// difference compares the pointer itself.
QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    if (menu)
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
    delete menu;
    return texts;
}

// Wraps a type name, written with QDataStream, under the format that the port nodes take in a
// drop. The caller owns the result.
QMimeData *typeDrag(const QString &name)
{
    auto *data = new QMimeData;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << name;
    data->setData("userModbusDeviceTypeName", bytes);
    return data;
}

// A configuration that makes devices on the ports as the configuration manager does.
struct PortServices : RegisterServices, ModbusDeviceTypes
{
    ModbusDeviceDefine meter;
    QList<FieldTable *> tables;
    // Holds the tables' lifetime, while the list above keeps the order that names and lookups go
    // by, so adding and removing must touch both.
    std::vector<std::unique_ptr<FieldTable>> owned;
    PortServices()
    {
        meter.name = "Meter";
        meter.createRoot();
        meter.root()->addFunctionCode(3);
    }
    // Null tells the port that the type is unknown, as for the dropped "Nothing", which adds no
    // device.
    const ModbusDeviceDefine *findDefine(const QString &name) const override { return name == "Meter" ? &meter : nullptr; }
    // Finds the lowest free number: with Meter_1 and Meter_3 present it gives 2. The list is
    // finite, so the open loop ends. Names are compared within the given list, so two ports may
    // each hold a Meter_1.
    int nextIndex(const QList<ModbusDevice *> &devices) const
    {
        for (int i = 1;; ++i) {
            bool used = false;
            for (ModbusDevice *d : devices)
                used = used || d->name() == "Meter_" + QString::number(i);
            if (!used)
                return i;
        }
    }
    QString nextGeneric(const QList<ModbusDevice *> &devices) const
    {
        for (int i = 1;; ++i) {
            bool used = false;
            for (ModbusDevice *d : devices)
                used = used || d->name() == "Generic Modbus_" + QString::number(i);
            if (!used)
                return "Generic Modbus_" + QString::number(i);
        }
    }
    ModbusDeviceGenericRtu *addGenericRtuDevice(RS485Config *port) override
    {
        return port->addGenericDevice(nextGeneric(port->deviceList()));
    }
    ModbusDeviceGenericTcp *addGenericTcpDevice(TcpConfig *port) override
    {
        return port->addGenericDevice(nextGeneric(port->deviceList()));
    }
    ModbusDeviceUserDefinedRtu *addUserDefinedRtuDevice(RS485Config *port, const QString &type) override
    {
        return port->addUserDefinedDevice(this, type, nextIndex(port->deviceList()));
    }
    ModbusDeviceUserDefinedTcp *addUserDefinedTcpDevice(TcpConfig *port, const QString &type) override
    {
        return port->addUserDefinedDevice(this, type, nextIndex(port->deviceList()));
    }
    QList<FieldTable *> fieldTables() const override { return tables; }
    QStringList fieldTableNames() const override
    {
        QStringList names;
        for (FieldTable *t : tables)
            names << t->name();
        return names;
    }
    // Makes the table with its model and gives it the first free Field number. The table joins the
    // list after it is named, so its own name does not count as taken.
    FieldTable *addFieldTable() override
    {
        owned.push_back(std::make_unique<FieldTable>(this));
        FieldTable *t = owned.back().get();
        t->createModel();
        for (int n = 1;; ++n)
            if (!fieldTableNames().contains("Field" + QString::number(n))) {
                t->setName("Field" + QString::number(n));
                break;
            }
        tables << t;
        return t;
    }
    void removeFieldTable(FieldTable *table) override
    {
        // The pointer leaves the list first, since the erase below destroys the table. The loop
        // stops there because erase invalidates its iterator.
        tables.removeAll(table);
        for (auto it = owned.begin(); it != owned.end(); ++it)
            if (it->get() == table) {
                owned.erase(it);
                break;
            }
    }
    QList<FieldVariableRecord> otherFieldTableVariables(const FieldTable *except) const override
    {
        QList<FieldVariableRecord> all;
        for (FieldTable *t : tables)
            if (t != except)
                all << t->variables();
        return all;
    }
    // Moves the first variable with this name and address into target. The record is appended
    // while the source row still exists, and dragVariables gets the row before removeVariable
    // takes it away. The return ends both loops, as the row counts have changed by then.
    void moveFieldVariables(const QString &name, const QString &address, FieldTable *target) override
    {
        for (FieldTable *t : tables)
            for (int row = 0; row < t->rowCount(); ++row)
                if (t->variableAt(row).name == name && t->variableAt(row).address == address) {
                    target->appendVariable(t->variableAt(row));
                    target->dropVariables();
                    t->dragVariables(row);
                    t->removeVariable(row);
                    return;
                }
    }
};

QDomElement masterSlave()
{
    // Static, so the document outlives the element handed back.
    static QDomDocument doc;
    QDomElement e = doc.createElement("RS485");
    e.setAttribute("Master", "true");
    e.setAttribute("Slave", "true");
    return e;
}
} // namespace

class ModbusNodeTest : public RegisterTreeTest
{
protected:
    // The port is allowed both roles and then made a master, the role in which its node offers a
    // menu and takes drops.
    void SetUp() override
    {
        RegisterTreeTest::SetUp();
        config.asker = &scripted;
        rs485.initFromCatalogue(masterSlave(), 0);
        rs485.setMasterOrSlave(true);
        mdi.resize(800, 600);
    }
    // Returns the names in tree order and, at each call, also checks that the port's model has the
    // same devices in the same order.
    QStringList deviceNames(ModbusPortComponent &node)
    {
        QStringList names;
        for (int i = 0; i < node.treeItem()->childCount(); ++i)
            names << node.treeItem()->child(i)->text(0);
        QStringList model;
        for (ModbusDevice *d : node.portModel()->deviceList())
            model << d->name();
        EXPECT_EQ(names, model);
        return names;
    }
    // The tests build their nodes as locals, so the nodes go before the configuration, the ports
    // and the MDI area they point to.
    PortServices config;
    RS485Config rs485;
    TcpConfig tcp;
    QMdiArea mdi;
    QDockWidget dock;
};

TEST_F(ModbusNodeTest, TheSerialPortAddsGenericDevicesUpToItsLimitAndTypedOnesDropped)
{
    RS485Component node(&rs485, &config, &mdi, &dock);
    TreeItemWithComponent *item = node.treeItem();
    EXPECT_EQ(item->text(0), "RS485-1");
    EXPECT_EQ(node.treeItem(), item);
    EXPECT_EQ(actionTexts(node.createContextMenu()), QStringList("Add Generic Modbus Device"));
    node.addGenericDevice();
    node.addGenericDevice();
    std::unique_ptr<QMimeData> drag(typeDrag("Meter"));
    EXPECT_TRUE(node.canDrop(item, drag.get()));
    EXPECT_FALSE(node.canDrop(nullptr, drag.get()));
    node.dropItem(item, drag.get());
    node.dropItem(item, drag.get());
    std::unique_ptr<QMimeData> unknown(typeDrag("Nothing"));
    node.dropItem(item, unknown.get());
    // Generic and typed devices are numbered apart, and the unknown type added nothing.
    EXPECT_EQ(deviceNames(node), QStringList({"Generic Modbus_1", "Generic Modbus_2", "Meter_1", "Meter_2"}));
    // Four devices exist, so 28 more reach 32 without a warning; after that the menu action and
    // the drop are each refused once.
    for (int i = 4; i < 32; ++i)
        node.addGenericDevice();
    EXPECT_TRUE(warnings.isEmpty());
    node.addGenericDevice();
    node.dropItem(item, drag.get());
    EXPECT_EQ(warnings, QStringList({"Warning: Cannot add more than 32 generic modbus devices!",
                                     "Warning: Cannot add more than 32 generic modbus devices!"}));
    EXPECT_EQ(rs485.deviceList().size(), 32);

    // A slave port shows no menu, refuses drops and disables its devices.
    rs485.setMasterOrSlave(false);
    node.setChildrenEnable(false);
    EXPECT_EQ(node.createContextMenu(), nullptr);
    EXPECT_FALSE(node.canDrop(item, drag.get()));
    EXPECT_FALSE(item->child(0)->flags() & Qt::ItemIsEnabled);
}

TEST_F(ModbusNodeTest, DeviceNodesMoveAndDeleteWithTheirPortAndTheirPageGoesFirst)
{
    rs485.addGenericDevice("A");
    rs485.addGenericDevice("B");
    rs485.addGenericDevice("C");
    RS485Component node(&rs485, &config, &mdi, &dock);
    // A copy taken before any move, so nodes[1] stays the node of B wherever the tree shows it.
    QList<ModbusDeviceComponent *> nodes = node.deviceNodes();
    node.treeItem();
    EXPECT_EQ(actionTexts(nodes[0]->createContextMenu()), QStringList({"Delete", "MoveDown"}));
    EXPECT_EQ(actionTexts(nodes[1]->createContextMenu()), QStringList({"Delete", "MoveUp", "MoveDown"}));
    EXPECT_EQ(actionTexts(nodes[2]->createContextMenu()), QStringList({"Delete", "MoveUp"}));
    nodes[1]->moveUp();
    EXPECT_EQ(deviceNames(node), QStringList({"B", "A", "C"}));
    EXPECT_EQ(node.deviceNodes().first(), nodes[1]);
    nodes[1]->moveDown();
    // C is already last, so this changes nothing; the old order is back because B moved down.
    nodes[2]->moveDown();
    EXPECT_EQ(deviceNames(node), QStringList({"A", "B", "C"}));

    // An open page of the device goes with it, before the device does.
    nodes[1]->clicked();
    // QPointer turns null when the page is destroyed, which is how the test sees the page go.
    QPointer<QWidget> page = nodes[1]->subWindow()->getSubWindow()->widget();
    ASSERT_TRUE(qobject_cast<GenericModbusWidget *>(page));
    nodes[1]->clicked();
    EXPECT_EQ(mdi.subWindowList().size(), 1);
    // Used up in order: the first deletion is cancelled and leaves B, the second goes through.
    // From then on the nodes are fetched anew from the port node.
    answers = {QMessageBox::Cancel, QMessageBox::Ok};
    nodes[1]->deleteMyself();
    EXPECT_EQ(questions, QStringList("Delete Extend IO: Are you sure you want to delete: \"B\"?"));
    EXPECT_EQ(deviceNames(node), QStringList({"A", "B", "C"}));
    nodes[1]->deleteMyself();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(deviceNames(node), QStringList({"A", "C"}));
    EXPECT_EQ(node.deviceNodes().size(), 2);

    node.deviceNodes().first()->clicked();
    page = node.deviceNodes().first()->subWindow()->getSubWindow()->widget();
    rs485.requestRemoveAllDevices();
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(rs485.deviceList().isEmpty());
    EXPECT_EQ(node.treeItem()->childCount(), 0);
}

TEST_F(ModbusNodeTest, TheEthernetPortTakesEightDevicesAndShowsThemOnlyAsAClient)
{
    tcp.addGenericDevice("Loaded");
    TcpComponent node(&tcp, &config, &mdi, &dock);
    TreeItemWithComponent *item = node.treeItem();
    EXPECT_EQ(item->text(0), "Ethernet");
    // A port that is not a client offers no menu and disables its devices; setIsClient(true) alone
    // enables them again.
    EXPECT_EQ(node.createContextMenu(), nullptr);
    EXPECT_FALSE(item->child(0)->flags() & Qt::ItemIsEnabled);
    tcp.setIsClient(true);
    EXPECT_TRUE(item->child(0)->flags() & Qt::ItemIsEnabled);
    // One loaded, six added and one dropped make 8, the limit.
    for (int i = 1; i < 7; ++i)
        node.addGenericDevice();
    std::unique_ptr<QMimeData> drag(typeDrag("Meter"));
    node.dropItem(item, drag.get());
    EXPECT_EQ(tcp.deviceList().size(), 8);
    EXPECT_TRUE(warnings.isEmpty());
    node.addGenericDevice();
    node.dropItem(item, drag.get());
    EXPECT_EQ(warnings, QStringList({"Warning: Cannot add more than 8 generic modbus devices!",
                                     "Warning: Cannot add more than 8 generic modbus devices!"}));
    EXPECT_EQ(tcp.deviceList().size(), 8);
    EXPECT_EQ(node.deviceNodes().last()->treeItem()->text(0), "Meter_1");

    // Clicking opens the settings page once and puts the library's Ethernet list into the dock.
    node.clicked();
    node.clicked();
    EXPECT_EQ(mdi.subWindowList().size(), 1);
    tcp.removeAllDevice();
    EXPECT_EQ(item->childCount(), 0);
}

TEST_F(ModbusNodeTest, FieldTablesAreAddedRenamedDeletedAndTakeDroppedVariables)
{
    FieldRootComponent root(&config, &mdi);
    EXPECT_EQ(root.treeItem()->text(0), "Field(Config)");
    EXPECT_EQ(actionTexts(root.createContextMenu()), QStringList("Add filed"));
    FieldComponent *first = root.insertField();
    FieldComponent *second = root.insertField();
    EXPECT_EQ(config.fieldTableNames(), QStringList({"Field1", "Field2"}));
    EXPECT_EQ(root.treeItem()->childCount(), 2);
    EXPECT_EQ(actionTexts(first->createContextMenu()), QStringList({"Rename", "Delete"}));

    struct Case
    {
        QString name;
        QString warning;
    };
    // A table's own name counts as taken too, so Field1 is refused like Field2. The leading digit
    // makes 2nd illegal. The empty name stands for a cancelled dialog, which changes nothing and
    // gives no warning.
    for (const Case &c : QList<Case>{{"Field2", "warning: Naming repetion!"}, {"Field1", "warning: Naming repetion!"},
                                     {"2nd", "warning: The name is not legal!"}, {"Inputs", ""}, {"", ""}}) {
        warnings.clear();
        scripted.onText = [&](const QString &title, const QString &label, const QString &, bool *accepted) {
            EXPECT_EQ(title + "|" + label, "Rename Field|Please input new name:");
            *accepted = !c.name.isEmpty();
            return c.name;
        };
        first->renameField();
        EXPECT_EQ(warnings, c.warning.isEmpty() ? QStringList() : QStringList(c.warning)) << c.name.toStdString();
    }
    EXPECT_EQ(first->treeItem()->text(0), "Inputs");
    EXPECT_EQ(config.fieldTableNames(), QStringList({"Inputs", "Field2"}));

    // A variable dragged from Inputs onto Field2 moves with its addresses; each table undoes its side.
    FieldTable *inputs = first->table();
    inputs->insertVariableWithUndo();
    const FieldVariableRecord moved = inputs->variableAt(0);
    std::unique_ptr<QMimeData> drag(inputs->model()->mimeData({inputs->model()->index(0, 0)}));
    ASSERT_TRUE(drag);
    EXPECT_TRUE(second->canDrop(nullptr, drag.get()));
    // Dropping onto the table it came from changes nothing; the same drag data then serves for the
    // real move.
    first->dropItem(nullptr, drag.get());
    EXPECT_EQ(inputs->rowCount(), 1);
    second->dropItem(nullptr, drag.get());
    EXPECT_EQ(inputs->rowCount(), 0);
    ASSERT_EQ(second->table()->rowCount(), 1);
    EXPECT_EQ(second->table()->variableAt(0).address, moved.address);

    root.doubleClicked();
    ASSERT_NE(root.overviewModel(), nullptr);
    // Inputs is empty by now, so the one variable in Field2 makes up the whole overview.
    EXPECT_EQ(root.overviewModel()->rowCount(), 1);

    second->clicked();
    QPointer<QWidget> page = second->subWindow()->getSubWindow()->widget();
    ASSERT_TRUE(qobject_cast<FieldVarWidget *>(page));
    second->deleteField();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(config.fieldTableNames(), QStringList("Inputs"));
    // Field1 became free when the first table was renamed to Inputs, so the lowest free number is
    // 1 again.
    EXPECT_EQ(root.insertField()->table()->name(), "Field1");
}

// Add three, remove rows 2 and 0 in one step, one undo brings both back where they were.
TEST_F(ModbusNodeTest, TheFieldPageAddsRemovesAndRestoresVariablesAtTheirAddresses)
{
    FieldTable *table = config.addFieldTable();
    auto page = std::make_unique<FieldVarWidget>(table->model());
    page->show();
    auto *add = page->findChild<QPushButton *>("pushButton");
    for (int i = 0; i < 3; ++i)
        add->click();
    QStringList rows;
    for (const FieldVariableRecord &r : table->variables())
        rows << r.name + "@" + r.address;
    EXPECT_EQ(rows, QStringList({"NONAME@%IW11.0", "NONAME1@%IW11.1", "NONAME2@%IW11.2"}));
    FieldTableView *view = page->tableView();
    // One cell stands for its row, whatever its column. Rows 2 and 0 are picked bottom first with
    // row 1 left between them, so the undo has to put each back at its own place and not side by
    // side.
    view->selectionModel()->select(table->model()->index(2, 1), QItemSelectionModel::ClearAndSelect);
    view->selectionModel()->select(table->model()->index(0, 3), QItemSelectionModel::Select);
    page->findChild<QPushButton *>("pushButton_2")->click();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->variableAt(0).name, "NONAME1");
    view->setFocus();
    // A plain Z in the view undoes the removal as one step, so a single key press restores both
    // rows.
    QTest::keyClick(view, Qt::Key_Z);
    rows.clear();
    for (const FieldVariableRecord &r : table->variables())
        rows << r.name + "@" + r.address;
    EXPECT_EQ(rows, QStringList({"NONAME@%IW11.0", "NONAME1@%IW11.1", "NONAME2@%IW11.2"}));

    // Hand editing of addresses warns when switched on and ends with the page.
    page->findChild<QCheckBox *>("checkBox")->setChecked(true);
    EXPECT_EQ(warnings, QStringList("warning!: It is not recommended to enable the edit address feature,as it may "
                                    "causes errors in the project!"));
    EXPECT_TRUE(table->editAddressEnabled());
    // The table belongs to the configuration, so it can still be asked after the page is gone.
    page.reset();
    EXPECT_FALSE(table->editAddressEnabled());
}
