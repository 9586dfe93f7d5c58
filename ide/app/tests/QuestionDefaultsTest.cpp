// The button Return presses in each question of the assembled IDE: Cancel or No
// where a slip of the key would delete, replace or import, the editor's own Yes
// before it drops a modified type, and the box's own choice where none is named.
#include "ShellFixture.h"

#include "config/ConfigManager.h"
#include "config/ConfigTree.h"
#include "config/ConfigTreeWidget.h"
#include "config/ConfigurationMainWindow.h"
#include "config/ConfigFieldTables.h"
#include "config/ConfigPorts.h"
#include "config/ExtendIoMappingComponent.h"
#include "config/ExtendIoMappingRootComponent.h"
#include "core/MdiSubWindowWithComponent.h"
#include "core/TreeItemWithComponent.h"
#include "hmi/DisplayManager.h"
#include "hmi/DisplayPageComponent.h"
#include "hmi/PageRootComponent.h"
#include "modbus/FieldTable.h"
#include "modbus/FieldTableModel.h"
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusItems.h"
#include "modbus/ModbusCustomerEditor.h"
#include "modbus/ModbusDeviceComponent.h"
#include "modbus/ModbusPortComponent.h"
#include "modbus/TcpConfigWidget.h"
#include "shell/AppManager.h"
#include "shell/SavsAsDialog.h"
#include "tree/PouComponent.h"
#include "tree/ProjectFolderComponent.h"
#include "tree/ProjectManager.h"
#include "tree/TaskComponent.h"
#include "tree/TasksComponent.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

// The configuration tree's node of that text below the controller.
TreeItemWithComponent *configNode(const QString &text)
{
    QTreeWidget *tree = ShellEnv::window->configurationWindow()->treeWidget();
    // The controller is the first child of the first top-level item. An empty tree gives null
    // here, which skips the loop and makes the function return nullptr.
    QTreeWidgetItem *controller = tree->topLevelItemCount() ? tree->topLevelItem(0)->child(0) : nullptr;
    for (int i = 0; controller && i < controller->childCount(); ++i)
        if (controller->child(i)->text(0) == text)
            return static_cast<TreeItemWithComponent *>(controller->child(i));
    return nullptr;
}

// The accessors ask the control for the current app manager on each call and hold no pointer, so
// they follow whichever project is open at that moment.
class QuestionDefaults : public ShellTest
{
protected:
    // The prompts live in the static ShellEnv and would outlast the test. The file answer set
    // below captures the local pageFile by reference, so it has to be dropped once the test body
    // has returned.
    void TearDown() override
    {
        ShellEnv::prompts->onDialog.clear();
        ShellEnv::prompts->onText = passwordAnswers();
        answerFiles(nullptr);
    }
    ProjectManager *tree() const { return control->getAppManager()->getProjectManager(); }
    ConfigManager *config() const { return control->getAppManager()->configManager(); }
};

} // namespace

// Everything the questions need is built first in one project. The table then triggers each
// question once, cancels it and compares the default button recorded by the prompts. Because the
// cases share one project, each relies on the earlier ones having changed nothing.
TEST_F(QuestionDefaults, EveryQuestionHasTheDefaultButtonItsRoadNames)
{
    const QString path = newProject(QStringLiteral("Defaults"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    ASSERT_FALSE(tree()->pouComponents().isEmpty());
    ASSERT_FALSE(tree()->tasksComponent()->taskComponents().isEmpty());

    // A folder holding another one.
    ShellEnv::prompts->onText = [](const QString &, const QString &, const QString &, bool *accepted) {
        *accepted = true;
        return QStringLiteral("Outer");
    };
    // Both folders are named by the same text answer, so both are called Outer. Their items are
    // nested by hand below, and the one child of the outer folder is counted again after the
    // cases.
    ProjectFolderComponent *outer = tree()->newFolder();
    ProjectFolderComponent *inner = tree()->newFolder();
    ASSERT_TRUE(outer && inner);
    tree()->projectTree()->topLevelItem(0)->addChild(outer->treeItem());
    outer->treeItem()->addChild(inner->treeItem());

    // An IO mapping file of other modules than the configuration's.
    config()->tree()->extendRootNode()->addModule("NX-E8DI");
    const QString mapping = QFileInfo(path).absolutePath() + QStringLiteral("/other.ioMapping");
    QFile file(mapping);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<IoMapping deviceTypeName=\"NOXA-2DE-16124\"><localIoMapping/><ExtendDevicesIoMapping>"
               "<ExtendDeviceIoMapping typeName=\"NX-E4AI\"/></ExtendDevicesIoMapping></IoMapping>");
    // Closing flushes the text to disk, so the import reads a complete file.
    file.close();

    // A generic device on the Ethernet port, a client.
    TreeItemWithComponent *ethernet = configNode(QStringLiteral("Ethernet"));
    ASSERT_NE(ethernet, nullptr);
    ethernet->getComponent()->clicked();
    TcpConfigWidget *tcpPage = nullptr;
    for (QMdiSubWindow *sub : ShellEnv::window->configurationWindow()->mdiArea()->subWindowList())
        if (auto *w = qobject_cast<TcpConfigWidget *>(sub->widget()))
            tcpPage = w;
    ASSERT_NE(tcpPage, nullptr);
    // The port has to be a client before the device is added. The later case clicks the server
    // button, and only a real change of mode with a child present puts that child at stake.
    QTest::mouseClick(tcpPage->findChild<QRadioButton *>(QStringLiteral("clientRadioButton")), Qt::LeftButton);
    runMenu(dynamic_cast<ModbusPortComponent *>(ethernet->getComponent())->createContextMenu(),
            QStringLiteral("Add Generic Modbus Device"));
    ASSERT_EQ(ethernet->childCount(), 1);
    auto *device = dynamic_cast<ModbusDeviceComponent *>(static_cast<TreeItemWithComponent *>(ethernet->child(0))->getComponent());
    ASSERT_NE(device, nullptr);

    // The device-type editor with a name typed and not saved; New asks first.
    ShellEnv::prompts->onDialog.insert("ModbusCustomerEditor", [](QDialog *shown) {
        auto *editor = qobject_cast<ModbusCustomerEditor *>(shown);
        auto *name = editor->findChild<QLineEdit *>(QStringLiteral("nameLineEdit"));
        name->setText(QStringLiteral("pump"));
        // QLineEdit emits editingFinished for Return or loss of focus, not for setText, so the
        // signal is sent by hand to let the editor take the typed name.
        emit name->editingFinished();
        // This click uses up the Cancel queued by the loop, so the typed name stays unsaved. The
        // reject below is then answered by the No queued just before it. The case may therefore
        // record more than one question, and only the first is compared.
        editor->findChild<QPushButton *>(QStringLiteral("newButton"))->click();
        // Closed without the changes.
        ShellEnv::answers = {QMessageBox::No};
        editor->reject();
        return editor->result();
    });
    QAction *runEditor = ShellEnv::window->findChild<QAction *>(QStringLiteral("actionRun_CustomerModbusEditor"));
    ASSERT_NE(runEditor, nullptr);

    // The expansion module's node.
    ExtendIoMappingRootComponent *modules = config()->tree()->extendRootNode();
    ASSERT_NE(modules, nullptr);
    ASSERT_EQ(modules->modules().size(), 1);
    ExtendIoMappingComponent *module = modules->modules().first();

    // A field variable bound to a register of the device.
    FieldTable *table = config()->fields()->tables().value(0);
    ASSERT_NE(table, nullptr);
    FieldVariableRecord level;
    level.name = QStringLiteral("Level");
    level.dataType = 3;
    level.isInput = true;
    // The address is allocated into the record before the record is appended, because the register
    // below must carry the same one.
    ASSERT_TRUE(table->allocateAddress(level, {}, 0));
    table->appendVariable(level);
    ModbusFunctionCodeItem *read = device->device()->root()->addFunctionCode(3);
    ModbusRegsiterItem *reg = read->child(0);
    ASSERT_NE(reg, nullptr);
    // Type, label and address are copied from the variable into the register by hand. The
    // assertion after them proves that the table sees the two as bound, without which the three
    // bound-variable questions would not come up.
    reg->setDataType(level.dataType);
    reg->setLabel(level.name);
    reg->setDataBlock(level.address);
    ASSERT_TRUE(table->isVariableBound(level.name, level.address));
    FieldTableModel *fieldModel = table->model();
    ASSERT_NE(fieldModel, nullptr);
    // The variable was appended last, so its row is the row count less one. Three cases use this
    // index, and it stays valid only while each removal is cancelled.
    const int levelRow = table->rowCount() - 1;

    // A display page, and a page file that holds one of the same name.
    ASSERT_NE(control->getAppManager()->displayManager(), nullptr);
    DisplayManager *display = control->getAppManager()->displayManager();
    ShellEnv::prompts->onText = [](const QString &, const QString &, const QString &, bool *accepted) {
        *accepted = true;
        return QStringLiteral("Panel");
    };
    display->pageRoot()->insertPage();
    ASSERT_FALSE(display->pageNodes().isEmpty());
    DisplayPageComponent *page = display->pageNodes().last();
    // The count is taken after the insertion and compared at the end, so a cancelled delete or
    // import that still changed the pages would show.
    const int pages = display->pageNodes().size();
    const QString pageFile = QFileInfo(path).absolutePath() + QStringLiteral("/page.xml");
    QFile pages_(pageFile);
    ASSERT_TRUE(pages_.open(QIODevice::WriteOnly));
    pages_.write("<DisplayPages><DisplayPage name=\"Panel\"/></DisplayPages>");
    pages_.close();
    answerFiles([&](const QString &, const QString &, const QString &, bool) { return pageFile; });

    // Save As into a folder that holds another project.
    const QString other = QFileInfo(path).absolutePath() + QStringLiteral("/Other");
    // The directory is created and left empty. Its existence is enough to raise the question, and
    // finding it still empty at the end shows that the cancelled Save As wrote nothing into it.
    ASSERT_TRUE(QDir().mkpath(other));

    // The question is a prefix of the expected text, which lets an entry stop before a part that
    // varies, as the one for the expansion module stops at the opening quote. NoButton as the
    // default means that the caller named none.
    struct Case
    {
        const char *question;
        std::function<void()> ask;
        QMessageBox::StandardButton byDefault;
    };
    // The lambdas capture the test's locals by reference and run only inside the loop below, while
    // those locals are alive.
    const Case cases[] = {
        {"Are you sure to delete the selected PLC object?", [&] { tree()->pouComponents().first()->deleteMyselfAction(); },
         QMessageBox::Cancel},
        {"Do you want to delete all objects int this folder?", [&] { outer->deleteAction(); }, QMessageBox::Cancel},
        {"Extend IO Modules is not full matched, Continue Importing?", [&] { config()->tree()->importIoMapping(mapping); },
         QMessageBox::Cancel},
        {"The file has been modified. Do you want to save the changes?", [&] { runEditor->trigger(); }, QMessageBox::Yes},
        {"Task to remove:", [&] { tree()->tasksComponent()->taskComponents().first()->removeMyself(); },
         QMessageBox::Cancel},
        {"Do you want to save and then exit?", [&] { ShellEnv::window->close(); }, QMessageBox::NoButton},
        {"Are you sure you want to delete: \"Generic Modbus_1\"?", [&] { device->deleteMyself(); }, QMessageBox::Cancel},
        {"Are you sure to delete: \"", [&] { module->deleteMyself(); }, QMessageBox::Cancel},
        {"This variable has already bound to Resigter.Are you sure delete it?",
         [&] { table->removeVariableAsking(levelRow); }, QMessageBox::No},
        {"This variable has already bound to Resigter.Are you sure delete it?",
         [&] { fieldModel->removeVariable(levelRow, false); }, QMessageBox::No},
        {"This variable has already bound to Resigter.Are you sure you want to modify it?",
         [&] { fieldModel->setData(fieldModel->index(levelRow, 0), QStringLiteral("Height"), Qt::EditRole); },
         QMessageBox::No},
        {"All childern nodes will be deleted.", [&] {
             QTest::mouseClick(tcpPage->findChild<QRadioButton *>(QStringLiteral("serverRadioButton")), Qt::LeftButton);
         }, QMessageBox::No},
        {"Are you sure to delete page: \"Panel\"?", [&] { page->deleteThisPage(); }, QMessageBox::Cancel},
        {"PagePanelalready exists in project.", [&] { display->pageRoot()->importPage(); }, QMessageBox::No},
        {"The folder already exists. Files of the same name in it will be replaced.", [&] {
             // The dialog is never shown: its fields are set and accept is called directly. After
             // the cancelled question its result must not be Accepted, or the caller would go on
             // to save.
             SavsAsDialog saveAs(*ShellEnv::prompts);
             saveAs.setFields(QStringLiteral("Other"), QFileInfo(path).absolutePath());
             saveAs.accept();
             EXPECT_NE(saveAs.result(), int(QDialog::Accepted));
         }, QMessageBox::No},
    };
    for (const Case &c : cases) {
        // Both records are emptied before each case, so that first() below belongs to this case
        // and not to an earlier one.
        ShellEnv::questions.clear();
        ShellEnv::prompts->questionDefaults.clear();
        // Every question cancelled: nothing changes between the cases.
        ShellEnv::answers = {QMessageBox::Cancel};
        c.ask();
        // An empty queue proves that the Cancel was used. When it was not, the failure is noted
        // and the leftover is cleared, so that it cannot answer a question of the next case.
        EXPECT_TRUE(ShellEnv::answers.isEmpty()) << c.question << ": asked nothing";
        ShellEnv::answers.clear();
        // This one stops the test, since first() on an empty list is undefined.
        ASSERT_FALSE(ShellEnv::questions.isEmpty()) << c.question;
        EXPECT_TRUE(ShellEnv::questions.first().startsWith(QLatin1String(c.question)))
            << ShellEnv::questions.first().toStdString();
        // Texts and defaults are recorded in two parallel lists. Equal sizes are required before
        // the first entries of both are taken as a pair.
        ASSERT_EQ(ShellEnv::prompts->questionDefaults.size(), ShellEnv::questions.size()) << c.question;
        EXPECT_EQ(ShellEnv::prompts->questionDefaults.first(), c.byDefault) << c.question;
    }
    // Cancelled, each left what it asked about.
    EXPECT_TRUE(control->isProjectOpen());
    EXPECT_EQ(outer->treeItem()->childCount(), 1);
    EXPECT_EQ(ethernet->childCount(), 1);
    EXPECT_EQ(config()->extendIoMappings().size(), 1);
    EXPECT_EQ(modules->modules().size(), 1);
    EXPECT_TRUE(table->isVariableBound(level.name, level.address));
    EXPECT_EQ(table->variableAt(levelRow).name, level.name);
    EXPECT_EQ(display->pageNodes().size(), pages);
    EXPECT_TRUE(QDir(other).isEmpty());
    // The No is queued before the close, so that a question about the unsaved changes finds its
    // answer.
    ShellEnv::answers = {QMessageBox::No};
    control->menuColseProject();
}
