// The button Return presses in each question of the assembled IDE: Cancel
// where a slip of the key would delete or import, the editor's own Yes before
// it drops a modified type, and the box's own choice where none is named.
#include "ShellFixture.h"

#include "config/ConfigManager.h"
#include "config/ConfigTree.h"
#include "config/ConfigTreeWidget.h"
#include "config/ConfigurationMainWindow.h"
#include "config/ExtendIoMappingRootComponent.h"
#include "core/MdiSubWindowWithComponent.h"
#include "core/TreeItemWithComponent.h"
#include "modbus/ModbusCustomerEditor.h"
#include "modbus/ModbusDeviceComponent.h"
#include "modbus/ModbusPortComponent.h"
#include "modbus/TcpConfigWidget.h"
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
    QTreeWidgetItem *controller = tree->topLevelItemCount() ? tree->topLevelItem(0)->child(0) : nullptr;
    for (int i = 0; controller && i < controller->childCount(); ++i)
        if (controller->child(i)->text(0) == text)
            return static_cast<TreeItemWithComponent *>(controller->child(i));
    return nullptr;
}

class QuestionDefaults : public ShellTest
{
protected:
    void TearDown() override
    {
        ShellEnv::prompts->onDialog.clear();
        ShellEnv::prompts->onText = passwordAnswers();
    }
    ProjectManager *tree() const { return control->getAppManager()->getProjectManager(); }
    ConfigManager *config() const { return control->getAppManager()->configManager(); }
};

} // namespace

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
        emit name->editingFinished();
        editor->findChild<QPushButton *>(QStringLiteral("newButton"))->click();
        // Closed without the changes.
        ShellEnv::answers = {QMessageBox::No};
        editor->reject();
        return editor->result();
    });
    QAction *runEditor = ShellEnv::window->findChild<QAction *>(QStringLiteral("actionRun_CustomerModbusEditor"));
    ASSERT_NE(runEditor, nullptr);

    struct Case
    {
        const char *question;
        std::function<void()> ask;
        QMessageBox::StandardButton byDefault;
    };
    const Case cases[] = {
        {"Are you sure to delete the selected PLC object?", [&] { tree()->pouComponents().first()->deleteMyselfAction(); },
         QMessageBox::Cancel},
        {"Do you want to delete all objects int this folder?", [&] { outer->deleteAction(); }, QMessageBox::Cancel},
        {"Extend IO Modules is not full matched, Continue Importing?", [&] { config()->tree()->importIoMapping(mapping); },
         QMessageBox::Cancel},
        {"The file has been modified. Do you want to save the changes?", [&] { runEditor->trigger(); }, QMessageBox::Yes},
        {"Task to remove:", [&] { tree()->tasksComponent()->taskComponents().first()->removeMyself(); },
         QMessageBox::NoButton},
        {"Do you want to save and then exit?", [&] { ShellEnv::window->close(); }, QMessageBox::NoButton},
        {"Are you sure you want to delete: \"Generic Modbus_1\"?", [&] { device->deleteMyself(); }, QMessageBox::NoButton},
    };
    for (const Case &c : cases) {
        ShellEnv::questions.clear();
        ShellEnv::prompts->questionDefaults.clear();
        // Every question cancelled: nothing changes between the cases.
        ShellEnv::answers = {QMessageBox::Cancel};
        c.ask();
        EXPECT_TRUE(ShellEnv::answers.isEmpty()) << c.question << ": asked nothing";
        ShellEnv::answers.clear();
        ASSERT_FALSE(ShellEnv::questions.isEmpty()) << c.question;
        EXPECT_TRUE(ShellEnv::questions.first().startsWith(QLatin1String(c.question)))
            << ShellEnv::questions.first().toStdString();
        ASSERT_EQ(ShellEnv::prompts->questionDefaults.size(), ShellEnv::questions.size()) << c.question;
        EXPECT_EQ(ShellEnv::prompts->questionDefaults.first(), c.byDefault) << c.question;
    }
    // Cancelled, each left what it asked about.
    EXPECT_TRUE(control->isProjectOpen());
    EXPECT_EQ(outer->treeItem()->childCount(), 1);
    EXPECT_EQ(ethernet->childCount(), 1);
    EXPECT_EQ(config()->extendIoMappings().size(), 1);
    ShellEnv::answers = {QMessageBox::No};
    control->menuColseProject();
}
