// The configuration page of the assembled IDE to the files the controller takes:
// the system settings chosen on their page reach config.bin, and a generic
// Ethernet device made through the tree's menu and its page reaches the master table.
#include "AssembledApp.h"

#include "ConfigImageReading.h"
#include "RoadConfig.h"
#include "RoadTemplate.h"
#include "config/ConfigSystemDivZeroWidget.h"
#include "modbus/DialogFuncCodeSelect.h"
#include "modbus/GenericModbusWidget.h"
#include "modbus/TcpConfigWidget.h"

#include <QDomDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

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
    clickConfigItem(QStringLiteral("Ethernet"));
    TcpConfigWidget *port = visibleConfigPage<TcpConfigWidget>();
    ASSERT_TRUE(port);
    clickRadio(port->findChild<QRadioButton *>(QStringLiteral("clientRadioButton")));
    fromConfigMenu(QStringLiteral("Ethernet"), QStringLiteral("Add Generic Modbus Device"));
    ASSERT_TRUE(configItem(QStringLiteral("Generic Modbus_1")));
    clickConfigItem(QStringLiteral("Generic Modbus_1"));
    GenericModbusWidget *device = visibleConfigPage<GenericModbusWidget>();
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

    const QByteArray table = fileBytes(dir.filePath(QStringLiteral("build/modbusTcp.bin")));
    ASSERT_GE(table.size(), 36);
    // The device's record: its address and port, its Modbus address.
    EXPECT_EQ(table.mid(24, 4).toHex(), QByteArray("7f000001"));
    EXPECT_EQ(le(table, 28, 2), 1502u);
    EXPECT_EQ(quint8(table[31]), 7);
}
