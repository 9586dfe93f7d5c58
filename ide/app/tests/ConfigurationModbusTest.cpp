// The Modbus devices and field tables on the configuration page, through the
// real tree, pages, delegates and choosers of a NOXA-2DE-16124 project.
#include "ShellFixture.h"

#include "config/ConfigManager.h"
#include "config/ConfigPorts.h"
#include "config/ConfigFieldTables.h"
#include "config/ConfigParam.h"
#include "config/ConfigTreeWidget.h"
#include "config/ConfigurationMainWindow.h"
#include "modbus/DialogFuncCodeSelect.h"
#include "modbus/FieldComponents.h"
#include "modbus/FieldTable.h"
#include "modbus/FieldTableModel.h"
#include "modbus/FieldVarSelectDialog.h"
#include "modbus/FieldTableView.h"
#include "modbus/FieldVarWidget.h"
#include "modbus/GenericModbusWidget.h"
#include "core/MdiSubWindowWithComponent.h"
#include "modbus/ModbusCustomerEditor.h"
#include "modbus/ModbusDefineTreeModel.h"
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusDeviceComponent.h"
#include "modbus/ModbusDeviceDefineManager.h"
#include "modbus/ModbusGenericDeviceTreeModel.h"
#include "modbus/ModbusItems.h"
#include "modbus/ModbusMasterTable.h"
#include "modbus/ModbusPortComponent.h"
#include "modbus/ModbusTreeViews.h"
#include "config/NormalConfigManager.h"
#include "core/PageWindow.h"
#include "modbus/PortConfigs.h"
#include "foundation/PublicResource.h"
#include "modbus/RS485ConfigWidget.h"
#include "modbus/TcpConfigWidget.h"
#include "core/TreeItemWithComponent.h"
#include "core/TreeWidgetHandleComponent.h"
#include "foundation/Utils.h"
#include "modbus/tests/FunctionCodeAnswer.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {
// The ports and field tables hang below Configuration / <controller>.
QTreeWidgetItem *controllerItem(QTreeWidget *tree)
{
    // The controller is the first child of the single root. Without an open project there is no
    // root and the result is null, which topItem() passes on as "not found".
    return tree->topLevelItemCount() && tree->topLevelItem(0)->childCount() ? tree->topLevelItem(0)->child(0) : nullptr;
}

// Finds a port or table node by its exact text among the controller's direct children, or returns
// null. The static_cast relies on the nodes at this level being created as TreeItemWithComponent.
TreeItemWithComponent *topItem(QTreeWidget *tree, const QString &text)
{
    QTreeWidgetItem *controller = controllerItem(tree);
    for (int i = 0; controller && i < controller->childCount(); ++i)
        if (controller->child(i)->text(0) == text)
            return static_cast<TreeItemWithComponent *>(controller->child(i));
    return nullptr;
}

// Gives null when the index is out of range, and the tests use the result at once, so they check
// the number of children before calling it.
TreeItemWithComponent *childItem(QTreeWidgetItem *parent, int i)
{
    return static_cast<TreeItemWithComponent *>(parent->child(i));
}

// The page the node of the item opened in the configuration page's MDI area.
template <typename Page>
Page *pageOf(ConfigurationMainWindow *window, TreeItemWithComponent *item)
{
    // The page is found by the node it belongs to, whatever the order in which windows were
    // opened. Both pointers are compared as ComponentBaseInterface, because a cast between base
    // classes can change the address. The result is null if the node has no window or if its
    // widget is not a Page.
    auto *node = dynamic_cast<ComponentBaseInterface *>(item->getComponent());
    for (QMdiSubWindow *sub : window->mdiArea()->subWindowList())
        if (auto *holder = qobject_cast<MdiSubWindowWithComponent *>(sub))
            if (holder->getComponent() == node)
                return qobject_cast<Page *>(holder->widget());
    return nullptr;
}

// Builds the data that a drag from the library table carries: the type's name, written as a
// QString through QDataStream, not as plain text. The caller owns the result, and the tests hold
// it in a unique_ptr.
QMimeData *typeDrag(const QString &name)
{
    auto *data = new QMimeData;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << name;
    data->setData(QStringLiteral("userModbusDeviceTypeName"), bytes);
    return data;
}

// The register's data type through its combo box, as a user picks it.
void chooseType(ModbusGenericView *view, const QModelIndex &index, const QString &type)
{
    // The editors closed before are gone first.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view->edit(index);
    // The cell editor is a child of the viewport and is found as the first combo box there. An
    // editor still waiting for its deletion would be found in its place, so the deletions are
    // flushed before each edit.
    auto *combo = view->viewport()->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentText(type);
    // Setting the text alone changes only the editor. Return commits it, and the events are
    // processed because the delegate commits with a queued call.
    QTest::keyClick(combo, Qt::Key_Return);
    QApplication::processEvents();
}

// The register's label through the field-variable chooser.
void chooseLabel(ModbusGenericView *view, const QModelIndex &index, const QString &variable)
{
    view->edit(index);
    FieldVarSelectDialog *chooser = nullptr;
    // edit() returns while the chooser is still open, so it is searched for among the
    // application's windows. Choosers from earlier calls may still exist hidden, hence the test
    // for visibility.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<FieldVarSelectDialog *>(w))
            if (d->isVisible())
                chooser = d;
    ASSERT_NE(chooser, nullptr);
    QAbstractItemModel *list = chooser->listView()->model();
    // An entry matches if its whole text is the name or if the name stands between ": " and a
    // space. The closing space matters: without it "Temp" would also match an entry for "Temp2".
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->index(row, 0).data().toString().contains(": " + variable + " ")
            || list->index(row, 0).data().toString() == variable)
            chooser->listView()->setCurrentIndex(list->index(row, 0));
    ASSERT_TRUE(chooser->listView()->currentIndex().isValid()) << variable.toStdString();
    // Accepting the chooser fills in two cells in one step, the label and the data block with the
    // variable's address; the undo at the end of the first test depends on this.
    chooser->accept();
    QApplication::processEvents();
}

// Describes a variable for the core's side of the comparison without going through a page. Fields
// not named here keep the record's defaults, the initial value among them.
FieldVariableRecord field(const QString &name, int type, bool input, const QString &address)
{
    FieldVariableRecord r;
    r.name = name;
    r.dataType = type;
    r.isInput = input;
    r.address = address;
    return r;
}
} // namespace

// Fixture for tests that work on the page with scripted answers. Questions take their answers from
// ShellEnv::answers and file choosers from fileAnswers, both in order, so a test has to queue each
// answer before the action that asks. The folder of the user's device types is emptied before and
// after each test.
class ConfigurationPageTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Records each question as title and text joined by a bar, then hands out the next queued
        // answer. A question for which nothing is queued fails the test and is cancelled, so an
        // unexpected prompt neither blocks the run nor goes unnoticed.
        ShellEnv::prompts->onQuestion = [](const QString &title, const QString &text,
                                           QMessageBox::StandardButtons buttons) {
            ShellEnv::questions << title + "|" + text;
            if (!ShellEnv::answers.isEmpty())
                return ShellEnv::answers.takeFirst();
            ADD_FAILURE() << "Nothing answers the question " << title.toStdString() << ": " << text.toStdString();
            return ScriptedPrompts::cancelled(buttons);
        };
        // Records the path each chooser starts with and returns the next queued file, or an empty
        // string, the way a cancelled chooser does. The function holds this fixture, so TearDown
        // has to take it away again.
        answerFiles([this](const QString &, const QString &start, const QString &, bool) {
            proposals << start;
            return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        });
        window = ShellEnv::window->configurationWindow();
        QDir(modbusDevicesDir()).removeRecursively();
    }
    void TearDown() override
    {
        // The order matters: the project is closed first, while its devices can still refer to the
        // library; then the folder goes, and the reload makes the shared library forget the types
        // that were in it. The handlers shared by all tests are put back last.
        ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
        QDir(modbusDevicesDir()).removeRecursively();
        ShellEnv::resource().reloadModbusDeviceDefinitions(ShellEnv::prompts);
        answerFiles(nullptr);
        ShellEnv::prompts->onQuestion = questionAnswers();
    }
    QTreeWidget *tree() const { return window->treeWidget(); }
    // A field variable made on the table's page: Add, then its cells.
    void addVariable(FieldVarWidget *page, const QString &name, int type, bool input, const QString &init = QString())
    {
        // Follows the user's steps: the Add button appends a row, which is therefore the last one,
        // and the cells are filled from there.
        page->findChild<QPushButton *>("pushButton")->click();
        FieldTableModel *model = page->tableView()->tableModel();
        const int row = model->rowCount() - 1;
        ASSERT_TRUE(model->setData(model->index(row, 0), name));
        // A new row is already an INT input without an initial value. Only cells that should
        // differ are written, so the calls rely on these defaults: for an INT input nothing but
        // the name is set.
        if (type != VAR_TYPE_INT) {
            ASSERT_TRUE(model->setData(model->index(row, 1), type));
        }
        if (!input) {
            ASSERT_TRUE(model->setData(model->index(row, 2), false));
        }
        if (!init.isEmpty()) {
            ASSERT_TRUE(model->setData(model->index(row, 3), init));
        }
    }

    ConfigurationMainWindow *window = nullptr;
    // "proposals" holds the paths that choosers were opened with, in order; "fileAnswers" holds
    // the files still to be returned.
    QStringList proposals, fileAnswers;
};

// Ethernet client, a generic device made from the menu, its page filled, registers bound to
// variables of a field page: the saved table is the one the core builds for the same device.
TEST_F(ConfigurationPageTest, AGenericEthernetDeviceMadeOnThePagesWritesTheMasterTable)
{
    const QString path = newProject(QStringLiteral("Tcp"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    ConfigManager *config = control->getAppManager()->configManager();
    QStringList tops;
    QTreeWidgetItem *controller = controllerItem(tree());
    ASSERT_NE(controller, nullptr);
    // Stops after six names, which cover the ports and field tables; the parameter nodes behind
    // them are not the concern of this test.
    for (int i = 0; i < controller->childCount() && tops.size() < 6; ++i)
        tops << controller->child(i)->text(0);
    EXPECT_EQ(tops, QStringList({"System config", "IoMapping(Config)", "Field(Config)", "RS485-1", "RS485-2", "Ethernet"}));

    TreeItemWithComponent *ethernet = topItem(tree(), "Ethernet");
    ethernet->getComponent()->clicked();
    auto *tcpPage = pageOf<TcpConfigWidget>(window, ethernet);
    ASSERT_NE(tcpPage, nullptr);
    // The port has to be a client before it is given devices: they are the remote stations that it
    // polls.
    QTest::mouseClick(tcpPage->findChild<QRadioButton *>("clientRadioButton"), Qt::LeftButton);
    auto *ethernetNode = dynamic_cast<ModbusPortComponent *>(ethernet->getComponent());
    runMenu(ethernetNode->createContextMenu(), "Add Generic Modbus Device");
    ASSERT_EQ(ethernet->childCount(), 1);
    EXPECT_EQ(ethernet->child(0)->text(0), "Generic Modbus_1");

    // The variables, on the page of the new project's field table Field1; the menu adds a second.
    TreeItemWithComponent *fields = topItem(tree(), "Field(Config)");
    // The menu entry is found by its visible text, so the string must stay exactly as the menu
    // spells it.
    runMenu(dynamic_cast<FieldRootComponent *>(fields->getComponent())->createContextMenu(), "Add filed");
    ASSERT_EQ(fields->childCount(), 2);
    childItem(fields, 0)->getComponent()->clicked();
    auto *fieldPage = pageOf<FieldVarWidget>(window, childItem(fields, 0));
    ASSERT_NE(fieldPage, nullptr);
    addVariable(fieldPage, "Temp", VAR_TYPE_INT, true);
    addVariable(fieldPage, "Count", VAR_TYPE_DINT, true);
    addVariable(fieldPage, "Level", VAR_TYPE_REAL, true);
    addVariable(fieldPage, "Out", VAR_TYPE_INT, false, "777");
    FieldTable *table = config->fields()->tables().value(0);
    ASSERT_NE(table, nullptr);
    QStringList addresses;
    for (const FieldVariableRecord &r : table->variables())
        addresses << r.name + "@" + r.address;
    // The inputs are numbered 0, 1 and 2 in the order they were added, with W for the 16-bit INT
    // and D for the 32-bit DINT and REAL. The output has an area of its own and starts at 0 again.
    EXPECT_EQ(addresses, QStringList({"Temp@%IW11.0", "Count@%ID11.1", "Level@%ID11.2", "Out@%QW11.0"}));

    // The device's page: settings, blocks, registers, types and labels.
    childItem(ethernet, 0)->getComponent()->clicked();
    auto *page = pageOf<GenericModbusWidget>(window, childItem(ethernet, 0));
    ASSERT_NE(page, nullptr);
    const QList<QPair<const char *, int>> settings = {{"tcpIpAddressSpinBox1", 127}, {"tcpIpAddressSpinBox4", 1},
                                                      {"tcpPortSpinBox", 1502}, {"tcpModbusAddressSpinBox", 1}};
    for (const auto &s : settings)
        page->findChild<QSpinBox *>(s.first)->setValue(s.second);
    page->findChild<QComboBox *>("tcpComboBox")->setCurrentIndex(3);
    // The dialog for the function code opens inside the click on the button, so its answer has to
    // be in place beforehand. The third radio button stands for code 3, the eighth for code 16, as
    // the core's blocks below confirm.
    answerFunctionCode(*ShellEnv::prompts, "radioButton_3");
    page->findChild<QPushButton *>("addButton")->click();
    answerFunctionCode(*ShellEnv::prompts, "radioButton_8");
    page->findChild<QPushButton *>("addButton")->click();
    ModbusGenericView *view = page->treeView();
    ModbusGenericDeviceTreeModel *model = page->model();
    const QModelIndex read = model->index(0, 0);
    // Registers go into the selected block, so the read block is selected first. It came with one
    // register, and the two clicks bring it to three.
    view->selectionModel()->select(read, QItemSelectionModel::ClearAndSelect);
    page->findChild<QPushButton *>("addRegisterButton")->click();
    page->findChild<QPushButton *>("addRegisterButton")->click();
    ASSERT_TRUE(model->setData(read.sibling(0, 1), 10));
    const QStringList types = {"INT", "DINT", "REAL"};
    const QStringList labels = {"Temp", "Count", "Level"};
    for (int row = 0; row < 3; ++row) {
        chooseType(view, model->index(row, 3, read), types[row]);
        chooseLabel(view, model->index(row, 4, read), labels[row]);
    }
    const QModelIndex write = model->index(1, 0);
    // Column 1 of a block is its start address and column 3 its polling time; the core's
    // setStartAddress(20) and setPollingTime(0) below are the counterparts.
    ASSERT_TRUE(model->setData(write.sibling(1, 1), 20));
    ASSERT_TRUE(model->setData(write.sibling(1, 3), 0));
    chooseType(view, model->index(0, 3, write), "INT");
    chooseLabel(view, model->index(0, 4, write), "Out");
    EXPECT_EQ(model->data(model->index(2, 5, read)).toString(), "%ID11.2");
    // Addresses follow from the widths of the types: the INT at 10 takes one register, the DINT at
    // 11 takes two, so the REAL starts at 13.
    EXPECT_EQ(model->data(model->index(2, 1, read)).toInt(), 13);

    // The warnings are shared by the whole program. Clearing them makes the flag checked below
    // speak for this save alone.
    clearCompileWarnings();
    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_FALSE(compileWarningLists.modbusFlag) << compileWarningLists.modbusMessages.join(' ').toStdString();
    const QByteArray saved = readAll(QFileInfo(path).absolutePath() + "/build/modbusTcp.bin");
    EXPECT_EQ(saved.left(20).toHex(), "1000000030000000100000000000000006000000");
    EXPECT_EQ(saved.mid(20, 16).toHex(), "000000007f000001de05000103020000");

    // The same device as the core builds it.
    ModbusDeviceGenericTcp core;
    core.initNew("Generic Modbus_1");
    ASSERT_TRUE(core.tcp().setIpText("127.0.0.1"));
    core.tcp().setIpPort(1502);
    core.setModbusAddress(1);
    core.setByteOrder(3);
    // The numbers 3, 4 and 10 are the type codes behind INT, DINT and REAL on the page. The
    // addresses repeat those the field table handed out, because the core takes the data block as
    // given and looks nothing up.
    const QList<FieldVariableRecord> vars = {field("Temp", 3, true, "%IW11.0"), field("Count", 4, true, "%ID11.1"),
                                             field("Level", 10, true, "%ID11.2"), field("Out", 3, false, "%QW11.0")};
    ModbusFunctionCodeItem *coreRead = core.root()->addFunctionCode(3);
    coreRead->addRegister(nullptr);
    coreRead->addRegister(nullptr);
    coreRead->setStartAddress(10);
    for (int i = 0; i < 3; ++i) {
        coreRead->child(i)->setDataType(vars[i].dataType);
        coreRead->child(i)->setLabel(vars[i].name);
        coreRead->child(i)->setDataBlock(vars[i].address);
    }
    // Has to follow the data types, since these decide how many registers each entry takes. It
    // moves the three entries to 10, 11 and 13.
    coreRead->recalculateAddresses();
    ModbusFunctionCodeItem *coreWrite = core.root()->addFunctionCode(16);
    coreWrite->setStartAddress(20);
    coreWrite->setPollingTime(0);
    coreWrite->child(0)->setDataType(3);
    coreWrite->child(0)->setLabel("Out");
    coreWrite->child(0)->setDataBlock("%QW11.0");
    // Compares every byte, so any setting that the pages lose, round or store in another place
    // shows up here, even if the two excerpts above do not cover it.
    EXPECT_EQ(saved, ModbusMasterTable({&core}, QStringLiteral("Ethernet"), 8).bytes());

    // One Z undoes the last chooser binding: label and data block together.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z);
    // Reads the project's own device, not the view: the second block is the write block and its
    // first register the one bound to "Out". Both fields must be empty after one key press, so the
    // chooser's binding counts as one step of the undo.
    ModbusRegsiterItem *out = config->ports()->tcp().first()->deviceList().first()->root()->child(1)->child(0);
    EXPECT_EQ(out->label(), "");
    EXPECT_EQ(out->dataBlock(), "");
}

TEST_F(ConfigurationPageTest, TheEthernetPortTakesEightDevicesFromTheMenuAndTheLibrary)
{
    newProject(QStringLiteral("Tcp"), QStringLiteral("NOXA-2DE-16124"));
    ConfigManager *config = control->getAppManager()->configManager();
    // The role is set on the port itself, as the page with its radio buttons is not part of this
    // test.
    config->ports()->tcp().first()->setIsClient(true);
    TreeItemWithComponent *ethernet = topItem(tree(), "Ethernet");
    auto *node = dynamic_cast<ModbusPortComponent *>(ethernet->getComponent());
    for (int i = 0; i < 8; ++i)
        runMenu(node->createContextMenu(), "Add Generic Modbus Device");
    EXPECT_TRUE(ShellEnv::warnings.isEmpty());
    runMenu(node->createContextMenu(), "Add Generic Modbus Device");
    // The first eight calls gave no warning, so this one comes from the ninth, which must be
    // turned away.
    EXPECT_EQ(ShellEnv::warnings, QStringList("Warning|Cannot add more than 8 generic modbus devices!"));
    tree()->setCurrentItem(ethernet);
    std::unique_ptr<QMimeData> drag(typeDrag("Meter"));
    // The limit may be applied when the drag is taken or when it is dropped, and the test allows
    // both. What counts is that the attempt leaves exactly one more warning and that neither the
    // port's list nor the tree grows.
    if (static_cast<TreeWidgetHandleComponent *>(tree())->acceptsDrop(ethernet, drag.get()))
        static_cast<TreeWidgetHandleComponent *>(tree())->dropOnto(ethernet, drag.get());
    EXPECT_EQ(ShellEnv::warnings, QStringList({QStringLiteral("Warning|Cannot add more than 8 generic modbus devices!"),
                                              QStringLiteral("Warning|Cannot add more than 8 generic modbus devices!")}));
    EXPECT_EQ(config->ports()->tcp().first()->deviceList().size(), 8);
    EXPECT_EQ(ethernet->childCount(), 8);
}

// A type written by the editor run from the Developer menu, dropped on a master RS485 port.
TEST_F(ConfigurationPageTest, TheEditorsTypeIsDroppedOnAMasterPortAndNumberedAfterItsFreeIndex)
{
    newProject(QStringLiteral("Tcp"), QStringLiteral("NOXA-2DE-16124"));
    ConfigManager *config = control->getAppManager()->configManager();
    QAction *run = window->findChild<QAction *>("actionRun_CustomerModbusEditor");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->text(), "Run Modbus Customer Editor");
    // The editor is expected to propose a file named after the type in the user's folder. The same
    // path is queued as the answer, as if the user had accepted the proposal.
    const QString proposal = modbusDevicesDir() + "/pump.modbusdefine";
    fileAnswers = QStringList{proposal};
    // The editor runs as a modal dialog, so triggering the action would not return until it is
    // closed. This handler works the dialog in place of the user and has to be registered before
    // the trigger.
    ShellEnv::prompts->onDialog.insert("ModbusCustomerEditor", [](QDialog *shown) {
        auto *editor = qobject_cast<ModbusCustomerEditor *>(shown);
        auto *name = editor->findChild<QLineEdit *>("nameLineEdit");
        name->setText("pump");
        // setText() does not emit editingFinished() as leaving the field would, so it is emitted
        // by hand to make the editor take the name.
        emit name->editingFinished();
        answerFunctionCode(*ShellEnv::prompts, "radioButton_3");
        editor->findChild<QPushButton *>("addButton")->click();
        editor->treeView()->selectionModel()->select(editor->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        editor->findChild<QPushButton *>("addRegisterButton")->click();
        editor->findChild<QPushButton *>("saveButton")->click();
        // The type has been written by the save button, so the dialog can be left with reject()
        // and the file must still exist afterwards.
        editor->reject();
        return editor->result();
    });
    run->trigger();
    EXPECT_EQ(proposals, QStringList(proposal));
    EXPECT_TRUE(QFile::exists(proposal));

    TreeItemWithComponent *rs485 = topItem(tree(), "RS485-1");
    rs485->getComponent()->clicked();
    auto *portPage = pageOf<RS485ConfigWidget>(window, rs485);
    ASSERT_NE(portPage, nullptr);
    // Odd is clicked before even so that the click on even is a real change, whatever parity the
    // port started with. The check then reads the system parameter, which shows that the page
    // writes to the setting the tree's sections use.
    QTest::mouseClick(portPage->findChild<QRadioButton *>("oddParityRadioButton"), Qt::LeftButton);
    QTest::mouseClick(portPage->findChild<QRadioButton *>("evenParityRadioButton"), Qt::LeftButton);
    EXPECT_EQ(config->systemParameters()->param("Parity_RS485_OB1")->configValueText(), "2=Even");
    QTest::mouseClick(portPage->findChild<QRadioButton *>("masterRadioButton"), Qt::LeftButton);
    ASSERT_TRUE(config->ports()->rs485().first()->masterOrSlave());
    // The port is clicked again because its role has changed since the first click: as a master it
    // brings the library's RTU table into the dock.
    rs485->getComponent()->clicked();
    auto *library = qobject_cast<ModbusDeviceDefineManager *>(ShellEnv::resource().getModbusDeviceLibrary());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(window->catalogDock()->widget(), library->rtuTable());
    // The shipped type, then the user's own.
    ASSERT_EQ(library->rtuTable()->rowCount(), 2);
    EXPECT_EQ(library->rtuTable()->item(0, 0)->text(), "Meter");
    EXPECT_EQ(library->rtuTable()->item(1, 0)->text(), "pump");

    auto *handle = static_cast<TreeWidgetHandleComponent *>(tree());
    std::unique_ptr<QMimeData> drag(typeDrag("pump"));
    // Makes the port the current item first. A drag over an item that is not selected only selects
    // it and is taken from the next move on, so the check below would otherwise fail.
    tree()->setCurrentItem(rs485);
    ASSERT_TRUE(handle->acceptsDrop(rs485, drag.get()));
    handle->dropOnto(rs485, drag.get());
    handle->dropOnto(rs485, drag.get());
    ASSERT_EQ(rs485->childCount(), 2);
    EXPECT_EQ(rs485->child(0)->text(0), "pump_1");
    EXPECT_EQ(rs485->child(1)->text(0), "pump_2");
    // The one answer for the question that "Delete" asks; the wording is compared below through
    // the recorded questions.
    ShellEnv::answers = {QMessageBox::Ok};
    runMenu(dynamic_cast<ModbusDeviceComponent *>(childItem(rs485, 0)->getComponent())->createContextMenu(), "Delete");
    EXPECT_EQ(ShellEnv::questions.last(), "Delete Extend IO|Are you sure you want to delete: \"pump_1\"?");
    ASSERT_EQ(rs485->childCount(), 1);
    tree()->setCurrentItem(rs485);
    handle->dropOnto(rs485, drag.get());
    // Deleting pump_1 left index 1 free, and the next device takes it although pump_2 exists. The
    // number does not decide the place: the new device goes to the end, behind pump_2.
    EXPECT_EQ(rs485->child(1)->text(0), "pump_1");

    // The slave port refuses; switching the master to slave asks and No keeps its devices.
    TreeItemWithComponent *second = topItem(tree(), "RS485-2");
    tree()->setCurrentItem(second);
    EXPECT_FALSE(handle->acceptsDrop(second, drag.get()));
    rs485->getComponent()->clicked();
    portPage = pageOf<RS485ConfigWidget>(window, rs485);
    ShellEnv::questions.clear();
    ShellEnv::answers = {QMessageBox::No};
    // Making a master a slave would remove its devices, so the page asks first. After No, the two
    // devices and the master role must both still be there, even though the radio button was
    // clicked.
    QTest::mouseClick(portPage->findChild<QRadioButton *>("slaveRadioButton"), Qt::LeftButton);
    EXPECT_EQ(ShellEnv::questions, QStringList("Warning|All childern nodes will be deleted.\nContinue?"));
    EXPECT_EQ(rs485->childCount(), 2);
    EXPECT_TRUE(config->ports()->rs485().first()->masterOrSlave());
}

// The Meter type shipped beside the IDE, put into the user's library and dragged from the
// library table onto the ports: devices are numbered by the smallest free index of the type.
TEST_F(ConfigurationPageTest, TheMeterTypeDraggedFromTheLibraryIsNumberedByItsFreeIndex)
{
    newProject(QStringLiteral("Rtu"), QStringLiteral("NOXA-2DE-16124"));
    ConfigManager *config = control->getAppManager()->configManager();
    // SetUp has removed the folder, so it has to be made again before a file can be copied into
    // it.
    ASSERT_TRUE(QDir().mkpath(modbusDevicesDir()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(NOXA_DIST_DIR "/devices/modbusDevices/Meter.modbusdefine"),
                            modbusDevicesDir() + "/Meter.modbusdefine"));
    // The library reads the folder only when told to, so the copied type becomes known with this
    // call.
    ShellEnv::resource().reloadModbusDeviceDefinitions(ShellEnv::prompts);

    TreeItemWithComponent *rs485 = topItem(tree(), "RS485-1");
    rs485->getComponent()->clicked();
    auto *portPage = pageOf<RS485ConfigWidget>(window, rs485);
    ASSERT_NE(portPage, nullptr);
    QTest::mouseClick(portPage->findChild<QRadioButton *>("masterRadioButton"), Qt::LeftButton);
    ASSERT_TRUE(config->ports()->rs485().first()->masterOrSlave());
    rs485->getComponent()->clicked();
    auto *library = qobject_cast<ModbusDeviceDefineManager *>(ShellEnv::resource().getModbusDeviceLibrary());
    ASSERT_NE(library, nullptr);
    ModbusDefineTableWidget *table = library->rtuTable();
    EXPECT_EQ(window->catalogDock()->widget(), table);
    // The type now exists twice, shipped and in the user's folder, yet it takes up one row: a name
    // is listed once.
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), "Meter");
    // A cell of the "Version" column drags the type name of its row.
    std::unique_ptr<QMimeData> drag(table->mimeData({table->item(0, 1)}));
    ASSERT_NE(drag, nullptr);

    auto *handle = static_cast<TreeWidgetHandleComponent *>(tree());
    // Returns the names under the port and checks on the way that the tree and the port's device
    // list agree in content and order, so each use below tests both.
    const auto names = [&] {
        QStringList items, devices;
        for (int i = 0; i < rs485->childCount(); ++i)
            items << rs485->child(i)->text(0);
        for (ModbusDevice *d : config->ports()->rs485().first()->deviceList())
            devices << d->name();
        EXPECT_EQ(items, devices);
        return items;
    };
    tree()->setCurrentItem(rs485);
    ASSERT_TRUE(handle->acceptsDrop(rs485, drag.get()));
    handle->dropOnto(rs485, drag.get());
    EXPECT_EQ(names(), QStringList({"Meter_1"}));
    handle->dropOnto(rs485, drag.get());
    EXPECT_EQ(names(), QStringList({"Meter_1", "Meter_2"}));
    // The device carries the type's blocks: four read registers, one written.
    ModbusDevice *first = config->ports()->rs485().first()->deviceList().first();
    ASSERT_EQ(first->root()->childCount(), 2);
    EXPECT_EQ(first->root()->child(0)->childCount(), 4);
    EXPECT_EQ(first->root()->child(1)->childCount(), 1);

    ShellEnv::questions.clear();
    ShellEnv::answers = {QMessageBox::Ok};
    runMenu(dynamic_cast<ModbusDeviceComponent *>(childItem(rs485, 0)->getComponent())->createContextMenu(), "Delete");
    EXPECT_EQ(ShellEnv::questions, QStringList("Delete Extend IO|Are you sure you want to delete: \"Meter_1\"?"));
    EXPECT_EQ(names(), QStringList({"Meter_2"}));
    tree()->setCurrentItem(rs485);
    handle->dropOnto(rs485, drag.get());
    // Index 1 became free with the deletion and is the smallest one available, so the third drop
    // is named Meter_1 again and stands behind Meter_2.
    EXPECT_EQ(names(), QStringList({"Meter_2", "Meter_1"}));

    // RS485-2 is a slave: the same drag is refused.
    TreeItemWithComponent *second = topItem(tree(), "RS485-2");
    // Makes sure the port really is a slave. The drag is the one RS485-1 has just taken, so the
    // role of the port is what the refusal comes from.
    ASSERT_FALSE(config->ports()->rs485().at(1)->masterOrSlave());
    tree()->setCurrentItem(second);
    EXPECT_FALSE(handle->acceptsDrop(second, drag.get()));
    EXPECT_EQ(second->childCount(), 0);
}
