// The configuration page of the assembled IDE to the files the controller takes:
// the system settings chosen on their page reach config.bin, a generic Ethernet
// device made through the tree's menu and its page reaches the master table, and
// expansion modules dragged from the device list onto "Extend" reach the project.
#include "AssembledApp.h"
#include "RoadDialogs.h"
#include "RoadDrop.h"

#include "ConfigImageReading.h"
#include "RoadConfig.h"
#include "RoadTemplate.h"
#include "config/ConfigSystemDivZeroWidget.h"
#include "modbus/DialogFuncCodeSelect.h"
#include "modbus/GenericModbusWidget.h"
#include "modbus/TcpConfigWidget.h"
#include "app/ApplicationAssembly.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "shell/ProgrammingMainWindow.h"
#include "tree/ProjectTreeWidget.h"
#include "variables/SystemVariableTableManagers.h"
#include "foundation/AppSettings.h"
#include "foundation/ExtendDevicesTableWidget.h"
#include "foundation/PublicResource.h"

#include <QDockWidget>
#include <QDomDocument>
#include <QDrag>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

using namespace road;

namespace {

class ConfigRoad : public TemplateRoad
{
protected:
    void SetUp() override
    {
        TemplateRoad::SetUp();
        // The configuration page, by its tab.
        ASSERT_NO_FATAL_FAILURE(showPage(0));
    }
};

} // namespace

TEST_F(ConfigRoad, TheSystemSettingsChosenOnTheirPageReachTheConfigurationImage)
{
    press(QStringLiteral("action_save_project"));
    const QString image = dir.filePath(QStringLiteral("buildx86/config.bin"));
    const QList<QPair<int, QByteArray>> before = imageNodes(fileBytes(image));
    ASSERT_EQ(imageNodeIds(fileBytes(image)), QList<int>({7, 1, 6, 2, 4, 3, 5, 11}));
    // The stop node opens with the division by zero's handling and the stop state's output.
    EXPECT_EQ(before.last().second.left(2), QByteArray(2, '\0'));

    clickConfigItem(QStringLiteral("System config"));
    ConfigSystemDivZeroWidget *page = visibleConfigPage<ConfigSystemDivZeroWidget>();
    ASSERT_TRUE(page);
    for (const char *text : {"Keep running", "Restore default value"}) {
        QRadioButton *button = nullptr;
        for (QRadioButton *b : page->findChildren<QRadioButton *>())
            if (b->text() == QLatin1String(text))
                button = b;
        clickRadio(button);
    }
    press(QStringLiteral("action_save_project"));

    const QByteArray saved = fileBytes(image);
    const QList<QPair<int, QByteArray>> after = imageNodes(saved);
    ASSERT_EQ(imageNodeIds(saved), imageNodeIds(fileBytes(image)));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.last().second.left(2), QByteArray("\x01\x01", 2));
    EXPECT_EQ(after.last().second.mid(2), before.last().second.mid(2));
    for (int i = 0; i + 1 < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "node " << i;
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("build/config.bin"))), saved);
    QDomDocument project;
    project.setContent(fileBytes(projectFile));
    EXPECT_EQ(project.documentElement()
                  .firstChildElement(QStringLiteral("configuration"))
                  .firstChildElement(QStringLiteral("systemDivZeroCfg"))
                  .firstChildElement(QStringLiteral("DivZeroCtrl"))
                  .attribute(QStringLiteral("content")),
              QStringLiteral("1"));
}

TEST_F(ConfigRoad, AnEthernetDeviceMadeFromTheMenuAndItsPageReachesTheMasterTable)
{
    GenericModbusWidget *device = addEthernetDevice(QStringLiteral("127.0.0.1"), 1502, 7);
    ASSERT_TRUE(device);
    ASSERT_NO_FATAL_FAILURE(addHoldingRegistersBlock(device));
    press(QStringLiteral("action_save_project"));

    const QByteArray table = fileBytes(dir.filePath(QStringLiteral("build/modbusTcp.bin")));
    ASSERT_GE(table.size(), 36);
    // The device's record: its address and port, its Modbus address.
    EXPECT_EQ(table.mid(24, 4).toHex(), QByteArray("7f000001"));
    EXPECT_EQ(le(table, 28, 2), 1502u);
    EXPECT_EQ(quint8(table[31]), 7);
}

// For every model of the catalogue that takes expansion modules: a new project, its
// "Extend" node clicked, and the first two module types of the device list in the dock
// dragged with the mouse, one after the other, onto the node; the modules join the
// tree in that order, the programming tree's expansion-status branch gains a table
// for each, and the saved project names them.
TEST(ModuleDragRoad, ModulesDraggedFromTheDeviceListOntoExtendAreAddedAndSaved)
{
    QList<DeviceModelInfo> models;
    for (const DeviceModelInfo &m : road::resource().getDeviceModels())
        if (m.supportsExtension)
            models << m;
    ASSERT_FALSE(models.isEmpty());
    const QList<DeviceCatalogueEntry> modules = road::resource().getExtensionDevices();
    ASSERT_GE(modules.size(), 2);
    for (const DeviceModelInfo &model : models) {
        SCOPED_TRACE(model.norvaltName.toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        Answers::push(QStringLiteral("wizard"), newProjectWizard(QStringLiteral("Modules"), dir.path(), model.norvaltName));
        press(QStringLiteral("action_new_project"));
        ASSERT_TRUE(waitForAnswers());
        ASSERT_TRUE(assembly()->control()->isProjectOpen());
        QTabBar *tabs = window()->tabWidget()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
        clickConfigItem(QStringLiteral("Extend"));
        QTreeWidgetItem *extend = configItem(QStringLiteral("Extend"));
        ASSERT_TRUE(extend);
        auto *list = qobject_cast<ExtendDevicesTableWidget *>(window()->configurationWindow()->catalogDock()->widget());
        ASSERT_TRUE(list);
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 5000));
        const QList<QTreeWidgetItem *> statusItems = window()->programmingWindow()->getProjectTreeWidget()->findItems(
            QStringLiteral("Expansion Module Status"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(statusItems.size(), 1);
        QTreeWidgetItem *status = statusItems.first();
        const int fixedTables = status->childCount();
        QStringList added;
        for (int row = 0; row < list->rowCount(); ++row) {
            const QString name = list->item(row, 0)->text();
            // The window system hands the drag to the tree under the pointer, over "Extend".
            bool dropped = false;
            prompts().onDrag = [&dropped, extend](QDrag *drag) {
                QTreeWidget *tree = configTree();
                dropped = dropOn(tree->viewport(), shownConfigItem(extend), drag->mimeData());
                return dropped ? Qt::CopyAction : Qt::IgnoreAction;
            };
            list->scrollToItem(list->item(row, 0));
            const QPoint from = list->visualItemRect(list->item(row, 0)).center();
            QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, from);
            // Dragged past the start distance with the button held.
            for (int step = 1; step <= 3; ++step) {
                const QPoint at = from + QPoint(step * QApplication::startDragDistance(), 0);
                QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(list->viewport(), &move);
            }
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, from);
            prompts().onDrag = nullptr;
            EXPECT_TRUE(dropped) << name.toStdString();
            added << name;
            if (added.size() == 2)
                break; // the first two types: one after the other, in their order
        }
        QStringList shown;
        for (int i = 0; i < extend->childCount(); ++i)
            shown << extend->child(i)->text(0);
        EXPECT_EQ(shown, added);
        QStringList statusTables;
        for (int i = fixedTables; i < status->childCount(); ++i)
            statusTables << status->child(i)->text(0);
        QStringList expectedTables;
        for (int i = 0; i < added.size(); ++i)
            expectedTables << ExtendVariableTableManager::extendStatusTableName(added.at(i), i);
        EXPECT_EQ(statusTables, expectedTables);
        press(QStringLiteral("action_save_project"));
        const QString saved = fileText(dir.filePath(QStringLiteral("Modules/Modules.vantrelprj")));
        for (const QString &name : added)
            EXPECT_TRUE(saved.contains(QLatin1Char('"') + name + QLatin1Char('"'))) << name.toStdString();
        closeWithoutSaving();
        AppSettings::instance()->removeRecentProject(dir.filePath(QStringLiteral("Modules/Modules.vantrelprj")));
    }
}
