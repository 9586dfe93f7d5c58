/*
 * Drives the configuration page through mouse, menu and key events, as a user would. A click on a
 * tree item opens its page, the page is then looked up by type among the visible ones, and its
 * fields are filled by typing. Answers to a menu or dialog are pushed before the event that opens
 * it. A device has to be added first, since its page is what the block helper works on.
 */
#include "RoadConfig.h"

#include "RoadDialogs.h"

#include "modbus/DialogFuncCodeSelect.h"
#include "modbus/GenericModbusWidget.h"
#include "modbus/TcpConfigWidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace road {

void clickConfigItem(const QString &text)
{
    QTreeWidgetItem *item = configItem(text);
    ASSERT_TRUE(item) << text.toStdString();
    QTest::mouseClick(configTree()->viewport(), Qt::LeftButton, Qt::NoModifier, shownConfigItem(item));
}

void configMenuOn(const QString &text)
{
    QTreeWidgetItem *item = configItem(text);
    // A failed ASSERT leaves only this helper. The caller carries on, so it has to check for
    // itself what it needs next.
    ASSERT_TRUE(item) << text.toStdString();
    const QPoint at = shownConfigItem(item);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, configTree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(configTree()->viewport(), &menu);
}

void fromConfigMenu(const QString &item, const QString &entry, const std::function<void()> &then)
{
    chooseInMenu([&item] { configMenuOn(item); }, entry, then);
}

void typeValue(QSpinBox *box, int value)
{
    ASSERT_TRUE(box);
    box->setFocus();
    // Selecting everything first makes the digits replace the old value instead of joining it. Tab
    // then commits the entry, and the check after it catches a number that the box's range
    // refused.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->value(), value) << box->objectName().toStdString();
}

GenericModbusWidget *addEthernetDevice(const QString &ip, int port, int modbusAddress)
{
    clickConfigItem(QStringLiteral("Ethernet"));
    TcpConfigWidget *ethernet = visibleConfigPage<TcpConfigWidget>();
    EXPECT_TRUE(ethernet);
    // ASSERT needs a void function, so this one records the failure with EXPECT and returns null
    // by hand.
    if (!ethernet)
        return nullptr;
    clickRadio(ethernet->findChild<QRadioButton *>(QStringLiteral("clientRadioButton")));
    fromConfigMenu(QStringLiteral("Ethernet"), QStringLiteral("Add Generic Modbus Device"));
    EXPECT_TRUE(configItem(QStringLiteral("Generic Modbus_1")));
    clickConfigItem(QStringLiteral("Generic Modbus_1"));
    GenericModbusWidget *device = visibleConfigPage<GenericModbusWidget>();
    EXPECT_TRUE(device);
    if (!device)
        return nullptr;
    const QStringList bytes = ip.split(QLatin1Char('.'));
    // The boxes count from 1 and the parts from 0: part 0 goes to tcpIpAddressSpinBox1 and part 3
    // to tcpIpAddressSpinBox4.
    for (int i = 0; i < bytes.size(); ++i)
        typeValue(device->findChild<QSpinBox *>(QStringLiteral("tcpIpAddressSpinBox%1").arg(i + 1)), bytes[i].toInt());
    typeValue(device->findChild<QSpinBox *>(QStringLiteral("tcpPortSpinBox")), port);
    typeValue(device->findChild<QSpinBox *>(QStringLiteral("tcpModbusAddressSpinBox")), modbusAddress);
    return device;
}

void addHoldingRegistersBlock(GenericModbusWidget *device)
{
    ASSERT_TRUE(device);
    Answers::push(QStringLiteral("function code"), answer<DialogFuncCodeSelect>([](DialogFuncCodeSelect *d) {
        clickRadio(d->findChild<QRadioButton *>(QStringLiteral("radioButton_3")));
        clickOk(d);
    }));
    QTest::mouseClick(device->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return Answers::isEmpty(); }, 10000)) << Answers::pending().join(',').toStdString();
}

} // namespace road
