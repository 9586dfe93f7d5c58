// The link's own object on the assembled IDE: the firmware check of a controller the
// link reaches and the version on an open firmware page, the factory reset from the
// Settings menu, and the end of an upload handing the unpacked project of every
// catalogue model to the lifecycle.
#include "CatalogueModels.h"
#include "ShellLink.h"
#include "compile/Workbench.h"

#include "compile/OutputWidget.h"
#include "config/BiosDownloadWidget.h"
#include "config/ConfigManager.h"
#include "config/ConfigTree.h"
#include "config/DeviceComponent.h"
#include "online/ModbusController.h"
#include "online/tests/OnlineTestSlave.h"
#include "shell/ModbusSetting.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <quazip/JlCompress.h>

namespace {

class LinkControlTest : public ShellTest
{
protected:
    void TearDown() override
    {
        ShellEnv::dialogs.linkSettings = nullptr;
        ShellEnv::dialogs.openUploaded = nullptr;
        control->link()->setTransferPause(1000);
    }
};

QAction *settingsEntry(QMenu *menu, const QString &submenu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->menu() && a->text() == submenu) {
            for (QAction *entry : a->menu()->actions())
                if (entry->text() == text)
                    return entry;
        }
    }
    return nullptr;
}

bool hasCommand(OnlineTestSlave &slave, int command)
{
    for (const OnlineTestSlave::Bytes &r : slave.onlineRequests())
        if (r.size() > 1 && r[1] == command)
            return true;
    return false;
}

} // namespace

// A controller whose firmware the version table does not pair with this software: the
// user is warned once with both versions, the link stays open, the version is known
// until the link closes.
TEST_F(LinkControlTest, AnOldFirmwareWarnsAndTheLinkStaysOpen)
{
    OnlineTestSlave slave(OnlineTestSlave::Tcp);
    ASSERT_GT(slave.port(), 0);
    slave.actAsController("NOXA-2DE-16124", "V1.16");
    ASSERT_TRUE(openShellLink(control, quint16(slave.port())));
    ASSERT_TRUE(waitUntil([] { return !ShellEnv::warnings.isEmpty(); }, 30000));
    EXPECT_EQ(ShellEnv::warnings,
              QStringList{QStringLiteral("warning!|The software and firmware versions are incompatible!\n"
                                         "Software version: V1.14\nPlc firmware version: V1.16\n"
                                         "For details,please refer to \"About\".")});
    ShellEnv::warnings.clear();
    EXPECT_EQ(control->link()->getFirmwareVersion(), QStringLiteral("V1.16"));
    EXPECT_EQ(shellLinkController()->modbusState(), 1);
    EXPECT_TRUE(ShellEnv::window->connectAction()->isChecked());
    ASSERT_TRUE(closeShellLink());
    EXPECT_TRUE(control->link()->getFirmwareVersion().isEmpty());
}

// A firmware page opened before the link shows the version the controller tells once
// it is reached, and none again once the link is closed.
TEST_F(LinkControlTest, AnOpenFirmwarePageFollowsTheControllersVersion)
{
    OnlineTestSlave slave(OnlineTestSlave::Tcp);
    ASSERT_GT(slave.port(), 0);
    slave.actAsController("NOXA-2DE-16124", "V1.17.2");
    newProject(QStringLiteral("Versions"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    DeviceComponent *node = control->getAppManager()->configManager()->tree()->deviceNode();
    ASSERT_NE(node, nullptr);
    node->doubleClicked();
    BiosDownloadWidget *page = node->firmwarePage();
    ASSERT_NE(page, nullptr);
    auto *field = page->findChild<QLineEdit *>(QStringLiteral("lineEdit_firmware"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->text().isEmpty()) << field->text().toStdString();
    ASSERT_TRUE(openShellLink(control, quint16(slave.port())));
    EXPECT_TRUE(waitUntil([&] { return field->text() == QLatin1String("V1.17.2"); }, 30000)) << field->text().toStdString();
    EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join('\n').toStdString();
    ASSERT_TRUE(closeShellLink());
    EXPECT_TRUE(waitUntil([&] { return field->text().isEmpty(); }, 30000)) << field->text().toStdString();
    control->closeProject();
}

// The Settings menu's factory restoration sends the request at once: nothing is asked,
// the controller gets the command and the output window says it took it.
TEST_F(LinkControlTest, TheFactoryResetAsksNothingAndReachesTheController)
{
    OnlineTestSlave slave(OnlineTestSlave::Tcp);
    ASSERT_GT(slave.port(), 0);
    slave.actAsController("NOXA-2DE-16124", "V1.17.2");
    ASSERT_TRUE(openShellLink(control, quint16(slave.port())));
    EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join('\n').toStdString();
    QAction *reset = settingsEntry(control->getSettingsMenu(), QStringLiteral("PLC"), QStringLiteral("Factory restoration"));
    ASSERT_NE(reset, nullptr);
    OutputWidget *output = ShellEnv::workbench().getOutputWidget();
    reset->trigger();
    EXPECT_TRUE(ShellEnv::questions.isEmpty());
    // The byte 250 is the factory reset's command.
    EXPECT_TRUE(waitUntil([&] { return hasCommand(slave, 250); }, 30000));
    EXPECT_TRUE(waitUntil(
        [&] { return output->toPlainText().contains(QStringLiteral("Set PLC to factory reset successfully.")); }, 30000))
        << output->toPlainText().toStdString();
    ASSERT_TRUE(closeShellLink());
}

// An uploaded archive of a project of each model, unpacked and accepted with no project
// open, opens here as that project from the folder it was unpacked into; the archive goes.
TEST_F(LinkControlTest, AnUploadedProjectOfEachModelOpensWhereItWasUnpacked)
{
    control->link()->setTransferPause(0);
    const QStringList models = catalogue::models();
    ASSERT_FALSE(models.isEmpty());
    const QString uploads = dir.filePath(QStringLiteral("uploads"));
    ASSERT_TRUE(QDir().mkpath(uploads));
    for (const QString &model : models) {
        SCOPED_TRACE(model.toStdString());
        const QString name = QStringLiteral("Up") + QString::number(models.indexOf(model));
        const QString made = newProject(name, model);
        ASSERT_TRUE(control->isProjectOpen());
        ASSERT_TRUE(control->saveOpenProject());
        control->closeProject();
        const QString archive = uploads + QStringLiteral("/temp.zip");
        ASSERT_TRUE(JlCompress::compressDir(archive, QFileInfo(made).absolutePath(), true));
        QString offered;
        ShellEnv::dialogs.openUploaded = [&](const QString &file) {
            offered = file;
            return true;
        };
        control->link()->handleEndUploadProject(true, archive);
        EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join('\n').toStdString();
        const QString unpacked = uploads + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".vantrelprj");
        EXPECT_EQ(offered, unpacked);
        EXPECT_FALSE(QFileInfo::exists(archive));
        ASSERT_TRUE(control->isProjectOpen());
        EXPECT_EQ(control->getProjectFilePath(), unpacked);
        EXPECT_EQ(readXml(unpacked).documentElement().attribute(QStringLiteral("deviceName")), model);
        control->closeProject();
    }
}
