// The configuration page of the assembled IDE to the files the controller takes:
// the system settings chosen on their page reach config.bin, a generic Ethernet
// device made through the tree's menu and its page reaches the master table, and
// expansion modules dragged from the device list onto "Extend" reach the project.
#include "AssembledApp.h"
#include "RoadDialogs.h"
#include "RoadDrop.h"

#include "app/ApplicationAssembly.h"
#include "ConfigImageReading.h"
#include "config/ConfigSystemDivZeroWidget.h"
#include "config/ConfigurationMainWindow.h"
#include "modbus/DialogFuncCodeSelect.h"
#include "modbus/GenericModbusWidget.h"
#include "modbus/TcpConfigWidget.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "core/ShellPrompts.h"
#include "foundation/AppSettings.h"
#include "foundation/ExtendDevicesTableWidget.h"
#include "foundation/PublicResource.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDomDocument>
#include <QDrag>
#include <QMouseEvent>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace road;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void clickItem(const QString &text)
{
    QTreeWidgetItem *item = configItem(text);
    ASSERT_TRUE(item) << text.toStdString();
    QTest::mouseClick(configTree()->viewport(), Qt::LeftButton, Qt::NoModifier, shownConfigItem(item));
}

// The item's context menu, its entry of that text chosen.
void chooseFromMenu(const QString &itemText, const QString &entry)
{
    QTreeWidgetItem *item = configItem(itemText);
    ASSERT_TRUE(item) << itemText.toStdString();
    Answers::push(entry, chooseMenuEntry(entry));
    const QPoint at = shownConfigItem(item);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, configTree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(configTree()->viewport(), &menu);
    ASSERT_TRUE(QTest::qWaitFor([] { return Answers::isEmpty(); }, 10000)) << Answers::pending().join(',').toStdString();
}

template <typename Page> Page *visiblePage()
{
    Page *found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&found] {
        for (Page *page : window()->configurationWindow()->findChildren<Page *>())
            if (page->isVisible())
                found = page;
        return found != nullptr;
    }, 5000)) << Page::staticMetaObject.className();
    return found;
}

// The value typed into the spin box, the field left with Tab.
void typeValue(QSpinBox *box, int value)
{
    ASSERT_TRUE(box);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->value(), value) << box->objectName().toStdString();
}

class ConfigRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Answers::clear();
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir.path()));
        projectFile = dir.filePath(QStringLiteral("Blinker.vantrelprj"));
        assembly()->openFromCommandLine(projectFile);
        ASSERT_TRUE(assembly()->control()->isProjectOpen());
        // The configuration page, by its tab.
        QTabBar *tabs = window()->tabWidget()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
        ASSERT_EQ(window()->currentPage(), 0);
    }
    void TearDown() override
    {
        closeWithoutSaving();
        AppSettings::instance()->removeRecentProject(projectFile);
    }

    QTemporaryDir dir;
    QString projectFile;
};

} // namespace

TEST_F(ConfigRoad, TheSystemSettingsChosenOnTheirPageReachTheConfigurationImage)
{
    press(QStringLiteral("action_save_project"));
    const QString image = dir.filePath(QStringLiteral("buildx86/config.bin"));
    const QList<QPair<int, QByteArray>> before = imageNodes(readAll(image));
    ASSERT_EQ(imageNodeIds(readAll(image)), QList<int>({7, 1, 6, 2, 4, 3, 5, 11}));
    // The stop node opens with the division by zero's handling and the stop state's output.
    EXPECT_EQ(before.last().second.left(2), QByteArray(2, '\0'));

    clickItem(QStringLiteral("System config"));
    ConfigSystemDivZeroWidget *page = visiblePage<ConfigSystemDivZeroWidget>();
    ASSERT_TRUE(page);
    for (const char *text : {"Keep running", "Restore default value"}) {
        QRadioButton *button = nullptr;
        for (QRadioButton *b : page->findChildren<QRadioButton *>())
            if (b->text() == QLatin1String(text))
                button = b;
        clickRadio(button);
    }
    press(QStringLiteral("action_save_project"));

    const QByteArray saved = readAll(image);
    const QList<QPair<int, QByteArray>> after = imageNodes(saved);
    ASSERT_EQ(imageNodeIds(saved), imageNodeIds(readAll(image)));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.last().second.left(2), QByteArray("\x01\x01", 2));
    EXPECT_EQ(after.last().second.mid(2), before.last().second.mid(2));
    for (int i = 0; i + 1 < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "node " << i;
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("build/config.bin"))), saved);
    QDomDocument project;
    project.setContent(readAll(projectFile));
    EXPECT_EQ(project.documentElement()
                  .firstChildElement(QStringLiteral("configuration"))
                  .firstChildElement(QStringLiteral("systemDivZeroCfg"))
                  .firstChildElement(QStringLiteral("DivZeroCtrl"))
                  .attribute(QStringLiteral("content")),
              QStringLiteral("1"));
}

TEST_F(ConfigRoad, AnEthernetDeviceMadeFromTheMenuAndItsPageReachesTheMasterTable)
{
    clickItem(QStringLiteral("Ethernet"));
    TcpConfigWidget *port = visiblePage<TcpConfigWidget>();
    ASSERT_TRUE(port);
    clickRadio(port->findChild<QRadioButton *>(QStringLiteral("clientRadioButton")));
    chooseFromMenu(QStringLiteral("Ethernet"), QStringLiteral("Add Generic Modbus Device"));
    ASSERT_TRUE(configItem(QStringLiteral("Generic Modbus_1")));
    clickItem(QStringLiteral("Generic Modbus_1"));
    GenericModbusWidget *device = visiblePage<GenericModbusWidget>();
    ASSERT_TRUE(device);
    const QList<QPair<const char *, int>> settings = {{"tcpIpAddressSpinBox1", 127}, {"tcpIpAddressSpinBox2", 0},
                                                      {"tcpIpAddressSpinBox3", 0}, {"tcpIpAddressSpinBox4", 1},
                                                      {"tcpPortSpinBox", 1502}, {"tcpModbusAddressSpinBox", 7}};
    for (const auto &s : settings)
        typeValue(device->findChild<QSpinBox *>(QLatin1String(s.first)), s.second);
    // A block of holding registers read, from the function code dialog.
    Answers::push(QStringLiteral("function code"), answer<DialogFuncCodeSelect>([](DialogFuncCodeSelect *d) {
        clickRadio(d->findChild<QRadioButton *>(QStringLiteral("radioButton_3")));
        clickOk(d);
    }));
    QTest::mouseClick(device->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return Answers::isEmpty(); }, 10000)) << Answers::pending().join(',').toStdString();
    press(QStringLiteral("action_save_project"));

    const QByteArray table = readAll(dir.filePath(QStringLiteral("build/modbusTcp.bin")));
    ASSERT_GE(table.size(), 36);
    // The device's record: its address and port, its Modbus address.
    EXPECT_EQ(table.mid(24, 4).toHex(), QByteArray("7f000001"));
    EXPECT_EQ(le(table, 28, 2), 1502u);
    EXPECT_EQ(quint8(table[31]), 7);
}

// For every model of the catalogue that takes expansion modules: a new project, its
// "Extend" node clicked, and the first two module types of the device list in the dock
// dragged with the mouse, one after the other, onto the node; the modules join the
// tree in that order and the saved project names them.
TEST(ModuleDragRoad, ModulesDraggedFromTheDeviceListOntoExtendAreAddedAndSaved)
{
    QList<DeviceModelInfo> models;
    for (const DeviceModelInfo &m : shellResource()->getDeviceModels())
        if (m.supportsExtension)
            models << m;
    ASSERT_FALSE(models.isEmpty());
    const QList<DeviceCatalogueEntry> modules = shellResource()->getExtensionDevices();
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
        clickItem(QStringLiteral("Extend"));
        QTreeWidgetItem *extend = configItem(QStringLiteral("Extend"));
        ASSERT_TRUE(extend);
        auto *list = qobject_cast<ExtendDevicesTableWidget *>(window()->configurationWindow()->catalogDock()->widget());
        ASSERT_TRUE(list);
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 5000));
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
        press(QStringLiteral("action_save_project"));
        const QString saved = QString::fromUtf8(readAll(dir.filePath(QStringLiteral("Modules/Modules.vantrelprj"))));
        for (const QString &name : added)
            EXPECT_TRUE(saved.contains(QLatin1Char('"') + name + QLatin1Char('"'))) << name.toStdString();
        closeWithoutSaving();
        AppSettings::instance()->removeRecentProject(dir.filePath(QStringLiteral("Modules/Modules.vantrelprj")));
    }
}
