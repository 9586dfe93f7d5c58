/*
 * Operates the Modbus settings pages as a user would, by keys, clicks and spin boxes, and checks
 * that the change reaches the device or port behind the page. A device page gets its device
 * through setDevice, a port page its port in the constructor; both are expected to fill their
 * widgets without writing back and to pass later edits straight on. Questions, warnings and file
 * dialogs go through scripted, whose answers are set before the click that needs them. Widgets are
 * looked up by object name, so the tests depend on those names.
 */
#include "ModbusTreeFixture.h"

#include "core/TreeItemWithComponent.h"
#include "modbus/DialogFuncCodeSelect.h"
#include "modbus/GenericModbusWidget.h"
#include "modbus/IpOctetSpinBox.h"
#include "modbus/ModbusCustomerEditor.h"
#include "modbus/ModbusDelegates.h"
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusDeviceComponent.h"
#include "modbus/ModbusDeviceDefine.h"
#include "modbus/ModbusTreeViews.h"
#include "modbus/PortConfigs.h"
#include "modbus/RS485ConfigWidget.h"
#include "modbus/TcpConfigWidget.h"
#include "modbus/UserModbusDeviceWidget.h"
#include "modbus/tests/FunctionCodeAnswer.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QToolTip>
#include <functional>
#include <memory>
#include <vector>

namespace {
QStringList tabTitles(QWidget *page)
{
    auto *tabs = page->findChild<QTabWidget *>("tabWidget");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// Finds a widget by type and object name; a miss is reported with the name, which findChild alone
// would not give.
template <typename T>
T *child(QWidget *page, const char *name)
{
    T *w = page->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// setValue emits valueChanged when the value differs from the current one, so a test has to pass a
// new number for the page to react.
void setSpin(QWidget *page, const char *name, int value)
{
    child<QSpinBox>(page, name)->setValue(value);
}

// Keeps the last value written for each parameter, so an empty map shows that nothing was written.
struct Sink : SystemParameterSink
{
    QMap<QString, QString> values;
    bool setParamValue(const QString &name, const QString &value) override
    {
        values[name] = value;
        return true;
    }
};

QDomElement rs485Element(bool master, bool slave)
{
    // The document stays alive for the whole run, as the caller gets the element alone.
    static QDomDocument doc;
    QDomElement e = doc.createElement("RS485");
    e.setAttribute("Master", master ? "true" : "false");
    e.setAttribute("Slave", slave ? "true" : "false");
    return e;
}
} // namespace

class ModbusPageTest : public RegisterTreeTest
{
protected:
    void SetUp() override
    {
        RegisterTreeTest::SetUp();
        // Builds the callback for opening and for saving. Each call is logged as
        // caption|start|filter|kind and answered with fileAnswer as it stands at that moment,
        // because the lambda holds this and not a copy; a test can therefore change the path
        // between two clicks.
        auto asker = [this](bool save) {
            return [this, save](const QString &caption, const QString &start, const QString &filter) {
                files << caption + "|" + start + "|" + filter + "|" + (save ? "save" : "open");
                return fileAnswer;
            };
        };
        scripted.onOpenFile = asker(false);
        scripted.onSaveFile = asker(true);
    }
    void TearDown() override
    {
        RegisterTreeTest::TearDown();
    }
    QStringList files;
    QString fileAnswer;
    QTemporaryDir dir;
};

TEST_F(ModbusPageTest, AnRtuDeviceShowsItsTabAndTakesEveryChangeAtOnce)
{
    ModbusDeviceGenericRtu device;
    device.initNew("Pump");
    device.setModbusAddress(7);
    device.setByteOrder(2);
    auto *page = new GenericModbusWidget(nullptr);
    // Before a device is set the page has one General tab for serial and one for TCP devices;
    // setDevice leaves the one that fits.
    EXPECT_EQ(tabTitles(page), QStringList({"General", "General", "Registers"}));
    EXPECT_FALSE(page->renameVariable("a", "b"));
    page->setDevice(&device, &services);
    EXPECT_EQ(tabTitles(page), QStringList({"General", "Registers"}));
    // A child counts as visible once its window is shown too, so without this the check that
    // nodeSpinBox is hidden would prove nothing.
    page->show();
    EXPECT_EQ(child<QLineEdit>(page, "nameLineEdit")->text(), "Pump");
    EXPECT_EQ(child<QSpinBox>(page, "addressSpinBox")->value(), 7);
    EXPECT_EQ(child<QComboBox>(page, "comboBox")->currentText(), "Big endian with words swapped");
    EXPECT_FALSE(child<QSpinBox>(page, "nodeSpinBox")->isVisible());
    EXPECT_TRUE(child<QSpinBox>(page, "addressSpinBox")->isVisible());
    // Loading wrote nothing back.
    EXPECT_EQ(device.byteOrder(), 2);

    // An arrow click without leaving the field: the toolbar's Save must see it.
    QTest::keyClick(child<QSpinBox>(page, "addressSpinBox"), Qt::Key_Up);
    EXPECT_EQ(device.modbusAddress(), 8);
    child<QComboBox>(page, "comboBox")->setCurrentIndex(3);
    EXPECT_EQ(device.byteOrder(), 3);
    // Held in a QPointer, because deleting the page has to take the model along, while the device
    // is a local and stays.
    QPointer<ModbusGenericDeviceTreeModel> model = page->model();
    delete page;
    EXPECT_TRUE(model.isNull());
}

TEST_F(ModbusPageTest, ANameIsTakenAsTypedUnlessEmptyOrAnotherDevicesAndRenamesTheNode)
{
    struct Names : RegisterServices
    {
        // Meter_1 plays the other device, whose name may not be taken.
        QStringList modbusDeviceNames() const override { return {"Pump", "Meter_1"}; }
    } names;
    names.asker = &scripted;
    ModbusDeviceGenericTcp device;
    device.initNew("Pump");
    ModbusDeviceComponent node(&device, nullptr, nullptr);
    TreeItemWithComponent *item = node.treeItem();
    auto page = std::make_unique<GenericModbusWidget>(&node);
    page->setDevice(&device, &names);
    auto *edit = child<QLineEdit>(page.get(), "tcpNameLineEdit");
    edit->setFocus();
    // setText leaves the cursor at the end, so the key makes Pump2. Device and tree node follow at
    // the key press, with no Return.
    QTest::keyClick(edit, Qt::Key_2);
    EXPECT_EQ(device.name(), "Pump2");
    EXPECT_EQ(item->text(0), "Pump2");
    struct Case
    {
        QString typed;
        QString warning;
    };
    for (const Case &c : QList<Case>{{"", "warning: The name is not legal!"}, {"Meter_1", "warning: Naming repetion!"}}) {
        warnings.clear();
        // Pasted over the whole text: one edit.
        QApplication::clipboard()->setText(c.typed);
        edit->selectAll();
        if (c.typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), c.typed);
        // Return ends the edit. Until then the refused text stays in the field; now the last good
        // name comes back, with one warning.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(device.name(), "Pump2");
        EXPECT_EQ(edit->text(), "Pump2");
        EXPECT_EQ(item->text(0), "Pump2");
        EXPECT_EQ(warnings, QStringList(c.warning));
    }
}

TEST_F(ModbusPageTest, ATcpDeviceShowsItsEndpointAndOneOctetChangesOneByte)
{
    ModbusDeviceGenericTcp device;
    device.initNew("Generic Modbus_1");
    ASSERT_TRUE(device.tcp().setIpText("172.16.1.10"));
    device.tcp().setIpPort(1502);
    GenericModbusWidget page(nullptr);
    page.setDevice(&device, &services);
    EXPECT_EQ(tabTitles(&page), QStringList({"General", "Registers"}));
    EXPECT_EQ(child<QSpinBox>(&page, "tcpIpAddressSpinBox4")->value(), 10);
    EXPECT_EQ(child<QSpinBox>(&page, "tcpPortSpinBox")->value(), 1502);
    // 255 is the address a new generic TCP device starts with; the user-defined one starts with 1.
    EXPECT_EQ(child<QSpinBox>(&page, "tcpModbusAddressSpinBox")->value(), 255);
    // Changes the third octet from 1 to 7; the other three must come through unchanged.
    setSpin(&page, "tcpIpAddressSpinBox3", 7);
    EXPECT_EQ(device.tcp().ipText(), "172.16.7.10");
    setSpin(&page, "tcpPortSpinBox", 502);
    setSpin(&page, "tcpModbusAddressSpinBox", 1);
    EXPECT_EQ(device.tcp().ipPort, 502);
    EXPECT_EQ(device.modbusAddress(), 1);
    child<QComboBox>(&page, "tcpComboBox")->setCurrentIndex(3);
    EXPECT_EQ(device.byteOrder(), 3);
}

TEST_F(ModbusPageTest, AnOctetAbove255IsRefusedWithAWordToTheUser)
{
    ModbusDeviceGenericTcp device;
    device.initNew("Generic Modbus_1");
    ASSERT_TRUE(device.tcp().setIpText("172.16.1.10"));
    GenericModbusWidget page(nullptr);
    page.setDevice(&device, &services);
    page.show();
    auto *octet = page.findChild<IpOctetSpinBox *>("tcpIpAddressSpinBox1");
    ASSERT_NE(octet, nullptr);
    QSignalSpy refused(octet, &IpOctetSpinBox::valueRefused);
    octet->setFocus();
    octet->selectAll();
    // The digits take effect one by one: 3 and 30 are accepted, then the third makes 300 and is
    // refused. The device therefore ends at 30, and the signal fires once with the text 300.
    QTest::keyClicks(octet, "300");
    QTest::keyClick(octet, Qt::Key_Return);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.value(0).value(0).toString(), "300");
    EXPECT_EQ(QToolTip::text(), "300 is not a byte of an IP address: it takes 0 to 255.");
    EXPECT_EQ(device.tcp().ipText(), "30.16.1.10");
    // A number within the range says nothing.
    octet->selectAll();
    // 2, 25 and 255 are each in range, so the count of refusals stays at 1.
    QTest::keyClicks(octet, "255");
    QTest::keyClick(octet, Qt::Key_Return);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(device.tcp().ipText(), "255.16.1.10");
    // The tooltip is shared by the whole application, so its text is put away here.
    QToolTip::hideText();
    // The user-defined device's page takes its octets the same way.
    UserModbusDeviceWidget user(nullptr);
    for (const char *name : {"tcpIP1SpinBox", "tcpIP2SpinBox", "tcpIP3SpinBox", "tcpIP4SpinBox"})
        EXPECT_NE(user.findChild<IpOctetSpinBox *>(name), nullptr) << name;
}

TEST_F(ModbusPageTest, BlocksAreAddedThroughTheDialogAndRegisterFilesGoOutAndComeBack)
{
    ModbusDeviceGenericRtu device;
    device.initNew("Pump");
    GenericModbusWidget page(nullptr);
    page.setDevice(&device, &services);
    // Arranged before the click, since the dialog is opened and answered inside it.
    answerFunctionCode(scripted, "radioButton_3");
    child<QPushButton>(&page, "addButton")->click();
    answerFunctionCode(scripted, "radioButton_8");
    child<QPushButton>(&page, "addButton")->click();
    ASSERT_EQ(device.root()->childCount(), 2);
    EXPECT_EQ(device.root()->child(1)->functionCode(), 16);
    // The new register goes into the selected block, so block 0 grows from one register to two.
    page.treeView()->selectionModel()->select(page.model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    child<QPushButton>(&page, "addRegisterButton")->click();
    EXPECT_EQ(device.root()->child(0)->childCount(), 2);

    fileAnswer = dir.filePath("regs.modbusreg");
    child<QPushButton>(&page, "pushButton_export")->click();
    EXPECT_EQ(files.last(), "Export Registers||Export to files(*.modbusreg);;All Files(*)|save");
    QFile file(fileAnswer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<modbusRegisters>"));
    // Twice in, one undo takes the last import out.
    child<QPushButton>(&page, "pushButton_import")->click();
    // Each import appends the two exported blocks: 2 + 2 + 2 = 6. An import is one undo step, so a
    // single undo leaves 4.
    child<QPushButton>(&page, "pushButton_import")->click();
    EXPECT_EQ(files.last(), "Select File||Import registers(*modbusreg)|open");
    EXPECT_EQ(device.root()->childCount(), 6);
    page.model()->undo();
    EXPECT_EQ(device.root()->childCount(), 4);

    // Another root tag, even in another case, is ignored.
    QFile other(dir.filePath("other.modbusreg"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QByteArray(text).replace("modbusRegisters", "ModbusRegisters"));
    // Closing writes the buffered text to disk before the page reads the file.
    other.close();
    fileAnswer = other.fileName();
    child<QPushButton>(&page, "pushButton_import")->click();
    EXPECT_EQ(device.root()->childCount(), 4);

    ModbusDeviceGenericRtu empty;
    empty.initNew("Empty");
    GenericModbusWidget emptyPage(nullptr);
    emptyPage.setDevice(&empty, &services);
    fileAnswer = dir.filePath("empty.modbusreg");
    child<QPushButton>(&emptyPage, "pushButton_export")->click();
    QDomDocument doc;
    QFile written(fileAnswer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(doc.setContent(&written));
    EXPECT_EQ(doc.documentElement().tagName(), "modbusRegisters");
    // A missing list would give a null child as well, so the check after this one makes sure that
    // the list element itself is there.
    EXPECT_TRUE(doc.documentElement().firstChildElement("functionCodeList").firstChildElement().isNull());
    EXPECT_FALSE(doc.documentElement().firstChildElement("functionCodeList").isNull());
}

// A register file nested 30 000 deep is refused with its line and column; the
// device keeps its blocks and its undo history.
TEST_F(ModbusPageTest, ADeepRegisterFileIsRefusedAndChangesNothing)
{
    ModbusDeviceGenericRtu device;
    device.initNew("Pump");
    GenericModbusWidget page(nullptr);
    page.setDevice(&device, &services);
    answerFunctionCode(scripted, "radioButton_3");
    child<QPushButton>(&page, "addButton")->click();
    // Taken after the block was added, so it is the history that the refused file must leave
    // untouched.
    const int steps = page.model()->undoStack()->count();
    fileAnswer = dir.filePath("deep.modbusreg");
    QFile file(fileAnswer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<modbusRegisters>\n" + QByteArray("<functionCodeList>").repeated(30000)
               + QByteArray("</functionCodeList>").repeated(30000) + "</modbusRegisters>");
    file.close();
    warnings.clear();
    child<QPushButton>(&page, "pushButton_import")->click();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("warning: The register file \"deep.modbusreg\" could not be read. Line 2, column "))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("too many nested elements (limit is 256)"));
    EXPECT_EQ(device.root()->childCount(), 1);
    EXPECT_EQ(page.model()->undoStack()->count(), steps);
}

TEST_F(ModbusPageTest, LostBindingsAreMarkedOnTheFirstGenericAndEveryUserDefinedRegister)
{
    ModbusDeviceGenericRtu generic;
    generic.initNew("G");
    // Both blocks get the same binding, which shows that the generic page stops at the first
    // match: after the matching call the first register is marked and the second is not.
    for (int i = 0; i < 2; ++i) {
        ModbusRegsiterItem *r = generic.root()->addFunctionCode(3)->child(0);
        r->setLabel("Temp");
        r->setDataBlock("%IW11.0");
    }
    GenericModbusWidget page(nullptr);
    page.setDevice(&generic, &services);
    // Name and address have to match here; no register is bound to %IW11.2, so nothing is found.
    EXPECT_FALSE(page.renameVariable("Temp", "%IW11.2"));
    EXPECT_TRUE(page.renameVariable("Temp", "%IW11.0"));
    EXPECT_TRUE(generic.root()->child(0)->child(0)->isInvalidVar());
    EXPECT_FALSE(generic.root()->child(1)->child(0)->isInvalidVar());
    EXPECT_EQ(generic.page(), &page);

    ModbusDeviceDefine type;
    type.name = "Meter";
    type.byteOrder = 1;
    type.createRoot();
    type.root()->addFunctionCode(3)->addRegister(nullptr);
    type.root()->addFunctionCode(4);
    ModbusDeviceUserDefinedRtu user;
    user.initFromDefine(type, 1);
    for (ModbusRegsiterItem *r : {user.root()->child(0)->child(1), user.root()->child(1)->child(0)}) {
        r->setLabel("Temp");
        // The two addresses differ, yet a call with %IW11.0 marks both registers: the user-defined
        // page goes by the name alone.
        r->setDataBlock(r == user.root()->child(0)->child(1) ? "%IW11.0" : "%IW11.9");
    }
    UserModbusDeviceWidget userPage;
    EXPECT_FALSE(userPage.renameVariable("Temp", "%IW11.0"));
    userPage.setDevice(&user, &services);
    EXPECT_FALSE(userPage.renameVariable("Other", "%IW11.0"));
    EXPECT_TRUE(userPage.renameVariable("Temp", "%IW11.0"));
    EXPECT_TRUE(user.root()->child(0)->child(1)->isInvalidVar());
    EXPECT_TRUE(user.root()->child(1)->child(0)->isInvalidVar());
    EXPECT_FALSE(user.root()->child(0)->child(0)->isInvalidVar());
}

TEST_F(ModbusPageTest, AUserDefinedDeviceShowsTheTypesWordOrderAndItsOwnSettings)
{
    ModbusDeviceDefine type;
    type.name = "Meter";
    type.byteOrder = 1;
    type.createRoot();
    type.root()->addFunctionCode(3);
    ModbusDeviceUserDefinedRtu rtu;
    rtu.initFromDefine(type, 1);
    rtu.setModbusAddress(9);
    auto *page = new UserModbusDeviceWidget;
    page->setDevice(&rtu, &services);
    page->show();
    EXPECT_EQ(tabTitles(page), QStringList({"General", "Registers"}));
    EXPECT_EQ(child<QSpinBox>(page, "addressSpinBox")->value(), 9);
    EXPECT_FALSE(child<QComboBox>(page, "comboBox")->isEnabled());
    // The order comes from the type and the box is disabled, so the device's page shows it without
    // letting the user change it.
    EXPECT_EQ(child<QComboBox>(page, "comboBox")->currentIndex(), 1);
    EXPECT_FALSE(child<QSpinBox>(page, "nodeSpinBox")->isVisible());
    setSpin(page, "addressSpinBox", 12);
    EXPECT_EQ(rtu.modbusAddress(), 12);
    // Column 4 is edited with the variable selector.
    EXPECT_NE(qobject_cast<VariableSelectDelegate *>(page->treeView()->itemDelegateForColumn(4)), nullptr);
    QPointer<ModbusDeviceUserDefinedTreeModel> model = page->model();
    delete page;
    EXPECT_TRUE(model.isNull());

    ModbusDeviceUserDefinedTcp tcp;
    tcp.initFromDefine(type, 2);
    ASSERT_TRUE(tcp.tcp().setIpText("10.0.0.5"));
    UserModbusDeviceWidget tcpPage;
    tcpPage.setDevice(&tcp, &services);
    EXPECT_EQ(child<QSpinBox>(&tcpPage, "tcpIP1SpinBox")->value(), 10);
    EXPECT_EQ(child<QSpinBox>(&tcpPage, "tcpModbusAddressSpinBox")->value(), 1);
    setSpin(&tcpPage, "tcpIP3SpinBox", 4);
    EXPECT_EQ(tcp.tcp().ipText(), "10.0.4.5");
}

TEST_F(ModbusPageTest, OpeningASlavePortWithDevicesChangesNothingAndItsSettingsAreMirrored)
{
    Sink sink;
    RS485Config port;
    port.initFromCatalogue(rs485Element(true, true), 0);
    port.setMasterOrSlave(false);
    port.addGenericDevice("Generic Modbus_1");
    port.setBaudRate(4800);
    port.setNormalConfigManager(&sink);
    // Drops whatever connecting the sink wrote, so the check below sees just the writes made by
    // opening the page.
    sink.values.clear();
    RS485ConfigWidget page(&port, &scripted);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(port.masterOrSlave());
    EXPECT_EQ(port.deviceList().size(), 1);
    EXPECT_TRUE(sink.values.isEmpty());
    EXPECT_TRUE(child<QRadioButton>(&page, "slaveRadioButton")->isChecked());
    EXPECT_TRUE(child<QSpinBox>(&page, "slaveAddressSpinBox")->isEnabled());
    // The page shows 115200 although the port has 4800, and opening it must not write that choice
    // back to the port.
    EXPECT_TRUE(child<QRadioButton>(&page, "radioButton115200")->isChecked());
    EXPECT_EQ(port.baudRate(), 4800);
    EXPECT_FALSE(child<QRadioButton>(&page, "dataBits7RadioButton")->isEnabled());

    QTest::mouseClick(child<QRadioButton>(&page, "oddParityRadioButton"), Qt::LeftButton);
    // A choice is stored as number=text, so Odd arrives as 1=Odd, while the slave address is
    // stored as the bare number.
    EXPECT_EQ(sink.values.value("Parity_RS485_OB1"), "1=Odd");
    QTest::mouseClick(child<QRadioButton>(&page, "evenParityRadioButton"), Qt::LeftButton);
    EXPECT_EQ(sink.values.value("Parity_RS485_OB1"), "2=Even");
    QTest::mouseClick(child<QRadioButton>(&page, "radioButton9600"), Qt::LeftButton);
    EXPECT_EQ(sink.values.value("Baud_RS485_OB1"), "0=9600");
    setSpin(&page, "slaveAddressSpinBox", 17);
    EXPECT_EQ(sink.values.value("Addr_RS485_OB1"), "17");
}

TEST_F(ModbusPageTest, AMasterWithDevicesAsksBeforeBecomingASlave)
{
    RS485Config port;
    port.initFromCatalogue(rs485Element(true, true), 1);
    port.setMasterOrSlave(true);
    port.addGenericDevice("Generic Modbus_1");
    int removals = 0;
    // Counts the removal signal, since no tree node is connected here to act on it.
    QObject::connect(&port, &RS485Config::removeAllDevice, [&] { ++removals; });
    RS485ConfigWidget page(&port, &scripted);
    auto *slave = child<QRadioButton>(&page, "slaveRadioButton");
    // No answer is queued, so the question does not get a Yes: the master button is checked again,
    // the port keeps its role and no removal is signalled.
    QTest::mouseClick(slave, Qt::LeftButton);
    EXPECT_EQ(questions, QStringList("Warning: All childern nodes will be deleted.\nContinue?"));
    EXPECT_TRUE(child<QRadioButton>(&page, "masterRadioButton")->isChecked());
    EXPECT_TRUE(port.masterOrSlave());
    EXPECT_EQ(removals, 0);
    answers = {QMessageBox::Yes};
    QTest::mouseClick(slave, Qt::LeftButton);
    EXPECT_EQ(removals, 1);
    EXPECT_FALSE(port.masterOrSlave());

    RS485Config masterOnly;
    masterOnly.initFromCatalogue(rs485Element(true, false), 0);
    RS485ConfigWidget onlyPage(&masterOnly, &scripted);
    // With Slave set to false in the catalogue element, the button is disabled and the question
    // cannot come up.
    EXPECT_FALSE(child<QRadioButton>(&onlyPage, "slaveRadioButton")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(&onlyPage, "masterRadioButton")->isChecked());
}

TEST_F(ModbusPageTest, TheEthernetPageSwitchesClientAndServer)
{
    QDomDocument doc;
    QDomElement e = doc.createElement("Ethernet");
    e.setAttribute("AllowClient", "true");
    TcpConfig port;
    port.initFromCatalogue(e, 0);
    ASSERT_TRUE(port.allowClient());
    TcpConfigWidget page(&port, &scripted);
    auto *client = child<QRadioButton>(&page, "clientRadioButton");
    auto *server = child<QRadioButton>(&page, "serverRadioButton");
    // The port starts as a server and has no devices, so neither this click nor the next one to
    // client asks anything.
    QTest::mouseClick(server, Qt::LeftButton);
    EXPECT_TRUE(questions.isEmpty());
    QTest::mouseClick(client, Qt::LeftButton);
    EXPECT_TRUE(port.isClient());
    port.addGenericDevice("Generic Modbus_1");
    QTest::mouseClick(server, Qt::LeftButton);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(client->isChecked());
    EXPECT_TRUE(port.isClient());
    EXPECT_EQ(port.deviceList().size(), 1);

    // Without initFromCatalogue the client role is not allowed, so the page offers the server role
    // alone.
    TcpConfig serverOnly;
    TcpConfigWidget serverPage(&serverOnly, &scripted);
    EXPECT_FALSE(child<QRadioButton>(&serverPage, "clientRadioButton")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(&serverPage, "serverRadioButton")->isChecked());
}

// The restart note wraps to the page's width and shows every line it wraps to.
TEST_F(ModbusPageTest, ThePortPagesShowTheirRestartNoteWhole)
{
    QDomDocument doc;
    TcpConfig tcp;
    tcp.initFromCatalogue(doc.createElement("Ethernet"), 0);
    RS485Config rs485;
    rs485.initFromCatalogue(rs485Element(true, true), 0);
    std::vector<std::unique_ptr<QWidget>> pages;
    pages.emplace_back(new TcpConfigWidget(&tcp, &scripted));
    pages.emplace_back(new RS485ConfigWidget(&rs485, &scripted));
    for (const auto &page : pages) {
        SCOPED_TRACE(page->metaObject()->className());
        page->resize(900, 600);
        page->show();
        // The label gets its final size from the layout when the window is shown, so the heights
        // are compared after that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        QLabel *note = nullptr;
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->text().contains("must be restarted"))
                note = label;
        ASSERT_NE(note, nullptr);
        // heightForWidth is the height the wrapped text needs at the label's width; a lower label
        // would cut lines off. The width check rules out a narrow column that wraps more often
        // than the page requires.
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
        EXPECT_GT(note->width(), page->width() / 2);
    }
}

// A page whose owner handed it no prompts stops, naming itself, when it would ask.
TEST_F(ModbusPageTest, PagesHandedNoPromptsStopWithTheirNameWhenTheyAsk)
{
    RS485Config port;
    port.initFromCatalogue(rs485Element(true, true), 1);
    port.setMasterOrSlave(true);
    // Switching to slave asks when the master has devices, so one is needed to reach the prompt.
    port.addGenericDevice("Generic Modbus_1");
    RS485ConfigWidget page(&port, nullptr);
    ModbusCustomerEditor editor(nullptr);
    editor.newDefinition();
    auto *name = child<QLineEdit>(&editor, "nameLineEdit");
    // setText does not emit editingFinished, so it is emitted by hand, as leaving the field would
    // do.
    name->setText("meter");
    emit name->editingFinished();
    struct Case
    {
        const char *owner;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"Removing a port's devices",
            [&] { QTest::mouseClick(child<QRadioButton>(&page, "slaveRadioButton"), Qt::LeftButton); }},
        {"The Modbus device type editor", [&] { child<QPushButton>(&editor, "newButton")->click(); }},
    };
    // EXPECT_DEATH runs the click in a child process and matches the text it prints on stopping.
    // The objects of this process stay as they were, which the two checks after the loop confirm.
    for (const Case &c : cases)
        EXPECT_DEATH(c.ask(), std::string(c.owner) + " asks its user, but its owner handed it no prompts") << c.owner;
    EXPECT_EQ(port.deviceList().size(), 1);
    EXPECT_EQ(name->text(), "meter");
}
