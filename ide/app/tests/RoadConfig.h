// The configuration page of the assembled IDE as the road tests reach it: the
// tree's items clicked and their menus opened, the page an item opened, a value
// typed into one of its fields.
#pragma once

#include "AssembledApp.h"
#include "config/ConfigurationMainWindow.h"
#include "shell/MainWindow.h"

#include <QString>

#include <functional>

class GenericModbusWidget;
class QSpinBox;

namespace road {

// A click on the item of that text: it opens its page.
void clickConfigItem(const QString &text);
// The item's context menu: the steps pushed before answer it and what its entry opens.
void configMenuOn(const QString &text);
// The entry of the item's menu chosen; `then` pushes the steps that answer what it opens.
void fromConfigMenu(const QString &item, const QString &entry, const std::function<void()> &then = {});
// The page of that type the configuration page shows; none when it shows none within a while.
template <typename Page> Page *visibleConfigPage()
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
void typeValue(QSpinBox *box, int value);
// "Ethernet" made a client on its page, a generic Modbus device added from its menu and
// the device's page opened, that address, port and Modbus address typed into it; the page.
GenericModbusWidget *addEthernetDevice(const QString &ip, int port, int modbusAddress);
// A block reading holding registers added on the device's page, from the function code dialog.
void addHoldingRegistersBlock(GenericModbusWidget *device);

} // namespace road
