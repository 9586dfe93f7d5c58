/*
 * Drives a CommissioningManager over parsed parameter definitions, IO records, a tree and an MDI
 * area, with a fake link in place of a device. The fixture prepares everything but the manager, so
 * a test first sets modules, link state, period or definitions and then calls make(). From there
 * requests collect in link.requests, answers come back as signals that the test emits, and results
 * are read from the monitor's cache, the parameters, the table model or the tree. Tests that
 * depend on timers wait for a condition with an upper time limit.
 */
#include "config/CommissioningCategoryNode.h"
#include "config/CommissioningManager.h"
#include "config/CommissioningMdiArea.h"
#include "config/CommissioningTableView.h"
#include "config/ConfigParam.h"
#include "config/ConfigParamComponent.h"
#include "config/ConfigParamModel.h"
#include "FakeCommissioningLink.h"
#include "config/IoMapping.h"
#include "config/NormalConfigManager.h"
#include "core/TreeItemWithComponent.h"

#include <QAction>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {
// Two categories, one of them nested, with holding-register parameters of every width and
// a text; one section in a coil.
const char *const definitions = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Definitions>
  <ParaCategory Name="System parameters">
    <ParaCategory Name="Serial ports">
      <ParaCategory Name="RS485-1" MainSectionIndex="1">
        <Param Name="Baud_RS485_OB1" DataType="UINT8" DisplayType="Enum" Address="10304" Parition="4" Writable="true">
          <ValueOptionList><Option value="0" name="0=9600"/><Option value="1" name="1=19200"/></ValueOptionList>
        </Param>
        <Param Name="Timeout" DataType="UINT16" Address="10305" Parition="4" Writable="true"/>
      </ParaCategory>
    </ParaCategory>
    <ParaCategory Name="Clock" MainSectionIndex="2">
      <Param Name="Seconds" DataType="UINT32" Address="10400" Parition="4" Writable="true"/>
      <Param Name="Offset" DataType="INT8" Address="10402" Parition="4" Writable="true"/>
      <Param Name="Label" DataType="String" DisplayType="String" StringMaxLength="5" Address="10410" Parition="4" Writable="true"/>
      <Param Name="Run" DataType="UINT8" Address="20" Parition="0" Writable="true"/>
      <Param Name="Counter" DataType="INT16" Address="7" Parition="3"/>
    </ParaCategory>
  </ParaCategory>
</Definitions>)xml";

// Number and text of the address are set by hand, as if addresses had already been assigned. The
// fixture uses kinds 0 (DI), 1 (AI) and 2 (DO).
IoMappingRecord channel(int kind, const QString &name, int modbus, const QString &text, const QString &type = "BOOL")
{
    IoMappingRecord r;
    r.kind = kind;
    r.name = name;
    r.type = type;
    r.modbusAddress = modbus;
    r.modbusAddressText = text;
    r.description = name + QStringLiteral(" channel");
    return r;
}

class CommissioningManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = NormalConfigManager::fromText(definitions, {});
        ASSERT_TRUE(params);
        // The IO nodes keep this order, so the tests count on DI0 being row 0 and on a record
        // appended later being row 4.
        local.records() << channel(0, "DI0", 0, "1x0001") << channel(0, "DI1", 1, "1x0002")
                        << channel(2, "DO0", 0, "0x0001") << channel(1, "AI0", 0, "3x0001", "INT");
        // Only prepared here: the manager sees the module once a test puts it into the modules
        // list.
        module = std::make_unique<ExtendIoMapping>(QStringLiteral("NX-E8DI"), nullptr);
        module->records() << channel(0, "DI0", 2, "1x0003");
        // The manager finds its actions by position, so the list needs one for every index below
        // PageActionCount.
        for (int i = 0; i < CommissioningManager::PageActionCount; ++i) {
            actions.append(new QAction(&owner));
            // QAction ignores setChecked() unless it is checkable, and the polling test switches
            // this one on and off.
            if (i == CommissioningManager::AutoRefreshAction)
                actions.last()->setCheckable(true);
        }
        area.resize(900, 600);
        area.show();
    }
    void TearDown() override
    {
        // The manager was given pointers to the link, the tree, the area and the local mapping, so
        // it goes while they all still exist.
        manager.reset();
    }
    void make()
    {
        // Modules and period are passed as functions that read the fixture's members when called,
        // so a test can change the modules after this point and have them picked up by a reload.
        manager = std::make_unique<CommissioningManager>(
            params->rootFolder(), &local, [this] { return modules; }, actions, &link, &tree, &area);
        manager->setRefreshPeriodSource([this] { return period; });
    }
    ConfigParam *param(const QString &name) const
    {
        // Searches the manager's mirror, so make() has to come first. The first parameter of that
        // name wins; an unknown name gives null.
        for (ConfigParam *p : manager->parameterRootNode()->allParameters)
            if (p->name() == name)
                return p;
        return nullptr;
    }
    // Opens the table of a top-level category of the tree.
    ConfigParamComponent *open(ConfigParamComponent *component)
    {
        // Goes the way of a user's double click, so the table becomes the area's current
        // component.
        component->doubleClicked();
        return component;
    }
    // In milliseconds. Short, so the polling tests finish quickly; half of it is the delay before
    // the display timer starts.
    int period = 40;
    std::unique_ptr<NormalConfigManager> params;
    IoMapping local;
    std::unique_ptr<ExtendIoMapping> module;
    QList<ExtendIoMapping *> modules;
    QObject owner;
    QList<QAction *> actions;
    FakeCommissioningLink link;
    QTreeWidget tree;
    CommissioningMdiArea area;
    std::unique_ptr<CommissioningManager> manager;
};

// Counts the timer events the manager receives: the ticks of its read and
// display timers.
class TimerTicks : public QObject
{
public:
    // Installing the filter passes no ownership; the object lives on the test's stack and leaves
    // the manager's filters when destroyed.
    explicit TimerTicks(QObject *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only timers started on the manager itself arrive here; a separate QTimer object would
        // receive its own events and go uncounted.
        if (event->type() == QEvent::Timer)
            ++count;
        // False lets the event go on to the manager, so counting does not disturb the polling.
        return false;
    }
};

QStringList names(const QList<ConfigParam *> &list)
{
    QStringList n;
    for (const ConfigParam *p : list)
        n << p->name();
    return n;
}
} // namespace

TEST_F(CommissioningManagerTest, TheTreeMirrorsTheSystemParametersAndListsTheIoChannels)
{
    // Set before make(), because the IO branch is built together with the manager.
    modules = {module.get()};
    make();
    CommissioningCategoryNode *root = manager->parameterRootNode();
    EXPECT_EQ(root->name, "System parameters");
    ASSERT_EQ(root->children.size(), 2);
    EXPECT_EQ(root->children[0]->name, "Serial ports");
    EXPECT_EQ(root->children[0]->children[0]->name, "RS485-1");
    // The list of a node includes the parameters of all nodes below it, in the order of the
    // definitions: the two from the nested RS485-1 come before the five from Clock.
    EXPECT_EQ(names(root->allParameters),
              QStringList({"Baud_RS485_OB1", "Timeout", "Seconds", "Offset", "Label", "Run", "Counter"}));
    // The mirror shares the configuration's records.
    EXPECT_EQ(root->children[0]->children[0]->parameters.first(), params->param("Baud_RS485_OB1"));

    CommissioningCategoryNode *io = manager->ioValuesNode();
    EXPECT_EQ(io->name, "I/O Values");
    ASSERT_EQ(io->children.size(), 2);
    EXPECT_EQ(io->children[0]->name, "Local");
    EXPECT_EQ(io->children[1]->name, "Extend");
    EXPECT_EQ(io->children[1]->children[0]->name, "NX-E8DI");
    // Local channels first, then those of the module. DI0 appears twice, so a name does not
    // identify an IO parameter.
    EXPECT_EQ(names(io->allParameters), QStringList({"DI0", "DI1", "DO0", "AI0", "DI0"}));

    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "System parameters");
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->child(0)->text(0), "RS485-1");
    EXPECT_EQ(tree.topLevelItem(1)->text(0), "I/O Values");
    EXPECT_FALSE(tree.topLevelItem(1)->isExpanded());
    EXPECT_EQ(tree.topLevelItem(1)->child(1)->child(0)->text(0), "NX-E8DI");
}

TEST_F(CommissioningManagerTest, IoParametersTakeTheirAreaFromTheAssignedAddressAndTheirTypeFromTheChannel)
{
    struct Case
    {
        int kind;
        const char *type;
        int modbus;
        const char *text;
        bool fixed;
        int partition;
        int dataType;
        bool writable;
        const char *unit;
        bool bitLimits;
    };
    // The digit before the x of the address text gives the area: 3x0503 is area 3. Without a text
    // the kind decides, and an unknown kind gets area -1. The texts count from 1, so number 2
    // reads 1x0003, except for the fixed address, whose text carries the number itself.
    const Case cases[] = {
        {0, "BOOL", 2, "1x0003", false, 1, ConfigParam::UINT8, false, "flag", true},           // DI
        {1, "INT", 0, "3x0001", false, 3, ConfigParam::INT16, false, "num", false},            // AI
        {2, "BOOL", 1, "0x0002", false, 0, ConfigParam::UINT8, true, "flag", true},            // DO
        {3, "INT", 0, "4x0001", false, 4, ConfigParam::INT16, true, "num", false},             // AO
        {5, "UDINT", 502, "3x0503", false, 3, ConfigParam::UINT32, false, "num", false},       // FDI_COUNTER
        {8, "INT", 500, "4x0501", false, 4, ConfigParam::INT16, true, "num", false},           // FDI_INTERVAL
        {9, "BOOL", 12, "1x0012", true, 1, ConfigParam::UINT8, false, "", true},               // DI(KEY)
        {10, "BOOL", 3, "0x0004", false, 0, ConfigParam::UINT8, true, "flag", true},           // DO(FDO)
        {11, "BOOL", 550, "0x0551", false, 0, ConfigParam::UINT8, true, "num", true},          // FDO_ENABLE
        {12, "INT", 550, "4x0551", false, 4, ConfigParam::INT16, true, "Hz", false},           // FDO_RESET_FREQUENCY
        {13, "", 560, "4x0561", false, 4, ConfigParam::UINT8, true, "flag", false},            // FDO_RESET_DUTFACTOR
        {2, "BOOL", 4, "", false, 0, ConfigParam::UINT8, true, "flag", true},                  // no text yet: by kind
        {42, "", 4, "", false, -1, ConfigParam::UINT8, false, "", true},                       // unknown kind
    };
    for (const Case &c : cases) {
        IoMappingRecord r = channel(c.kind, "X", c.modbus, QString::fromLatin1(c.text), QString::fromLatin1(c.type));
        r.hasFixedAddress = c.fixed;
        // The test takes ownership of the parameter that createIoParameter() returns.
        std::unique_ptr<ConfigParam> p(CommissioningManager::createIoParameter(r));
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(p->partition(), c.partition);
        EXPECT_EQ(p->address(), c.modbus);
        EXPECT_EQ(p->dataType(), c.dataType);
        EXPECT_EQ(p->writable(), c.writable);
        EXPECT_EQ(p->unit(), QString::fromLatin1(c.unit));
        EXPECT_EQ(p->description(), "X channel");
        // The limits do not follow from UINT8 alone: kind 13 has that type too and is expected to
        // have none.
        EXPECT_EQ(p->minText(), c.bitLimits ? "0" : "");
        EXPECT_EQ(p->maxText(), c.bitLimits ? "1" : "");
        EXPECT_EQ(p->displayType(), ConfigParam::DEC);
        // No set value at the start, so there is nothing to write until one is entered.
        EXPECT_FALSE(p->setValue().isValid());
    }
}

TEST_F(CommissioningManagerTest, ReadsAskTheAreaOfTheParameterOnceUntilTheyComplete)
{
    make();
    struct Case
    {
        const char *name;
        const char *request;
        int addr;
        int length;
        int key;
    };
    // The length is in bytes: 2 for UINT16, 4 for UINT32, 1 for INT8, the maximum length for a
    // text, and 0 for a coil. The key is the area times 0x10000 plus the address, so equal
    // addresses in different areas stay apart: Counter in area 3 has 0x30007, Run in area 0 just
    // 20.
    const Case cases[] = {
        {"Timeout", "readRegister", 10305, 2, 0x40000 + 10305},
        {"Seconds", "readRegister", 10400, 4, 0x40000 + 10400},
        {"Offset", "readRegister", 10402, 1, 0x40000 + 10402},
        {"Label", "readRegister", 10410, 5, 0x40000 + 10410},
        {"Run", "readBit", 20, 0, 20},
        {"Counter", "readInputRegister", 7, 2, 0x30000 + 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        link.requests.clear();
        manager->readParameter(param(c.name));
        ASSERT_EQ(link.requests.size(), 1);
        EXPECT_EQ(link.requests[0].kind, c.request);
        EXPECT_EQ(link.requests[0].addr, c.addr);
        EXPECT_EQ(link.requests[0].length, c.length);
        EXPECT_EQ(param(c.name)->monitorKey(), c.key);
        // In flight: no second request until the first is answered.
        manager->readParameter(param(c.name));
        EXPECT_EQ(link.requests.size(), 1);
    }
    // The answer carries only the address; with the register signal that is enough to release the
    // key of Timeout, which may then be read again.
    emit link.readRegisterComplete(true, 10305, QByteArray("\x2a\x00", 2));
    link.requests.clear();
    manager->readParameter(param("Timeout"));
    EXPECT_EQ(link.kinds(), QStringList({"readRegister 10305"}));

    // Reads lost with the connection do not hold their keys.
    link.setState(1);
    link.setState(3);
    link.requests.clear();
    manager->readParameter(param("Seconds"));
    manager->readParameter(param("Run"));
    EXPECT_EQ(link.kinds(), QStringList({"readRegister 10400", "readBit 20"}));
}

TEST_F(CommissioningManagerTest, ReadsThatTheLinkCannotServeAreNotSent)
{
    // Three parameters that cannot be read: a text one byte above the limit of 250, one without an
    // address, and one in area 2, which has no read request.
    const char *const odd = R"xml(<Definitions><ParaCategory Name="Root"><ParaCategory Name="S" MainSectionIndex="1">
        <Param Name="Long" DataType="String" StringMaxLength="251" Address="100" Parition="4"/>
        <Param Name="Longest" DataType="String" StringMaxLength="250" Address="300" Parition="4"/>
        <Param Name="Nowhere" DataType="UINT16" Parition="4"/>
        <Param Name="Area2" DataType="UINT16" Address="5" Parition="2"/>
    </ParaCategory></ParaCategory></Definitions>)xml";
    params = NormalConfigManager::fromText(odd, {});
    ASSERT_TRUE(params);
    make();
    // Longest comes last, so its request also shows that the refused ones before it block nothing.
    for (const char *name : {"Long", "Nowhere", "Area2", "Longest"})
        manager->readParameter(param(name));
    ASSERT_EQ(link.kinds(), QStringList({"readRegister 300"}));
    EXPECT_EQ(link.requests[0].length, 250);
}

TEST_F(CommissioningManagerTest, WritesSendTheSetValueByAreaAndWidth)
{
    make();
    struct Case
    {
        const char *name;
        const char *text;
        QStringList requests;
        qint64 value;
        QByteArray bytes;
    };
    // Offset is 8 bits wide but fills a register, so -1 goes out sign-extended as 0xFFFF. Seconds
    // is 65538 = 0x00010002 and is sent low word first, low byte first: 02 00 01 00. Label holds 5
    // characters, which round up to 3 registers, so AB is padded with zeros to 6 bytes. The enum
    // text 0=9600 stands for its option value 0.
    const Case cases[] = {
        {"Timeout", "513", {"writeRegister 10305"}, 513, {}},
        {"Baud_RS485_OB1", "0=9600", {"writeRegister 10304"}, 0, {}},
        {"Offset", "-1", {"writeRegister 10402"}, 0xFFFF, {}},
        {"Seconds", "65538", {"writeRegisters 10400"}, 0, QByteArray("\x02\x00\x01\x00", 4)},
        {"Run", "5", {"writeBit 20"}, 1, {}}, // any non-zero value sets the coil
        {"Label", "AB", {"writeRegisters 10410"}, 0, QByteArray("AB\0\0\0\0", 6)},
        {"Counter", "3", {}, 0, {}}, // input registers cannot be written
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        link.requests.clear();
        ConfigParam *p = param(c.name);
        ASSERT_TRUE(p->setSetValue(QString::fromLatin1(c.text)));
        manager->writeParameter(p);
        ASSERT_EQ(link.kinds(), c.requests);
        if (c.requests.isEmpty())
            continue;
        // Empty bytes in a case mean a request for one register or coil, which carries its value
        // as a number.
        if (c.bytes.isEmpty()) {
            EXPECT_EQ(link.requests[0].value, c.value);
        } else {
            EXPECT_EQ(link.requests[0].bytes, c.bytes);
            // Writes count their length in registers, unlike reads, which count bytes.
            EXPECT_EQ(link.requests[0].length, c.bytes.size() / 2);
        }
    }
    // A coil at zero writes false; an empty set value sends nothing.
    link.requests.clear();
    param("Run")->setSetValue(QStringLiteral("0"));
    manager->writeParameter(param("Run"));
    ASSERT_EQ(link.requests.size(), 1);
    EXPECT_EQ(link.requests[0].value, 0);
    link.requests.clear();
    param("Timeout")->setSetValue(QString());
    manager->writeParameter(param("Timeout"));
    EXPECT_TRUE(link.requests.isEmpty());
}

TEST_F(CommissioningManagerTest, ALongTextIsWrittenInRequestsTheLinkTakesAndATooLongOneNotAtAll)
{
    const char *const texts = R"xml(<Definitions><ParaCategory Name="Root"><ParaCategory Name="S" MainSectionIndex="1">
        <Param Name="Longest" DataType="String" StringMaxLength="250" Address="300" Parition="4"/>
        <Param Name="Long" DataType="String" StringMaxLength="252" Address="600" Parition="4"/>
        <Param Name="Empty" DataType="String" StringMaxLength="0" Address="900" Parition="4"/>
    </ParaCategory></ParaCategory></Definitions>)xml";
    params = NormalConfigManager::fromText(texts, {});
    ASSERT_TRUE(params);
    make();
    ASSERT_TRUE(param("Longest")->setSetValue(QString(250, QLatin1Char('x'))));
    manager->writeParameter(param("Longest"));
    // 250 characters fill 125 registers, but one Modbus request writes at most 123. The first
    // request takes 123 registers (246 bytes), and the second starts at 300 + 123 = 423 with the
    // remaining 2 (4 bytes).
    ASSERT_EQ(link.kinds(), QStringList({"writeRegisters 300", "writeRegisters 423"}));
    EXPECT_EQ(link.requests[0].length, 123);
    EXPECT_EQ(link.requests[0].bytes, QByteArray(246, 'x'));
    EXPECT_EQ(link.requests[1].length, 2);
    EXPECT_EQ(link.requests[1].bytes, QByteArray(4, 'x'));

    link.requests.clear();
    // The width of the parameter decides, not that of the text: three characters are refused too,
    // because the field is 252 bytes long.
    ASSERT_TRUE(param("Long")->setSetValue(QStringLiteral("abc")));
    manager->writeParameter(param("Long"));
    ASSERT_TRUE(param("Empty")->setSetValue(QString()));
    // Now a set value exists while the width is zero, so there is no register to write.
    param("Empty")->setSetValueDirect(QStringLiteral("a"));
    manager->writeParameter(param("Empty"));
    EXPECT_TRUE(link.requests.isEmpty());
}

TEST_F(CommissioningManagerTest, TheMonitorKeepsTheLastResultOfEveryKey)
{
    make();
    ModbusAddessMonitor *monitor = manager->monitor();
    // The same address is answered in all four areas, so a key that ignored the area would let one
    // result overwrite another.
    emit link.readRegisterComplete(true, 5, QByteArray("\x01\x02", 2));
    emit link.readInputRegisterComplete(true, 5, QByteArray("\x03\x04", 2));
    emit link.readBitComplete(true, 5, 1);
    emit link.readInputBitComplete(true, 5, 0);
    // A reference to the live cache: the checks after the failed read see the new state without
    // fetching it again.
    const AddressCache &cache = monitor->cache();
    EXPECT_EQ(cache.value(0x40005).data, QByteArray("\x01\x02", 2));
    EXPECT_EQ(cache.value(0x30005).data, QByteArray("\x03\x04", 2));
    EXPECT_EQ(cache.value(5).data, QByteArray(1, '\1'));
    EXPECT_EQ(cache.value(0x10005).data, QByteArray(1, '\0'));
    EXPECT_EQ(cache.value(0x40005).completions, 1);

    // A failed read counts, clears success and keeps the bytes.
    emit link.readRegisterComplete(false, 5, QByteArray());
    EXPECT_FALSE(cache.value(0x40005).success);
    EXPECT_EQ(cache.value(0x40005).completions, 2);
    EXPECT_EQ(cache.value(0x40005).data, QByteArray("\x01\x02", 2));
}

TEST_F(CommissioningManagerTest, OnlineThePageIsPolledEachPeriodAndShownHalfAPeriodLater)
{
    // Checked before make(), so the manager has to take over the state it finds and not only later
    // toggles. While polling is on, the manual read and write actions are disabled.
    actions[CommissioningManager::AutoRefreshAction]->setChecked(true);
    make();
    EXPECT_FALSE(actions[CommissioningManager::ReadParameterAction]->isEnabled());
    EXPECT_FALSE(actions[CommissioningManager::WriteParameterAction]->isEnabled());
    // With no table open the timers run, yet nothing is sent.
    link.setState(1);
    EXPECT_TRUE(manager->isOnline());
    EXPECT_TRUE(manager->readTimerRunning());
    TimerTicks ticks(manager.get());
    // Waiting for ticks proves that the timers really ran; without it the empty request list could
    // just mean that nothing had happened yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->displayTimerRunning() && ticks.count >= 3; }, 5000));
    EXPECT_TRUE(link.requests.isEmpty());

    open(manager->parameterRootComponent());
    ASSERT_EQ(area.currentComponent(), manager->parameterRootComponent());
    // One pass over the root's table asks for all seven parameters, those of nested categories
    // included. None is answered yet, so later passes add no repeats.
    ASSERT_TRUE(QTest::qWaitFor([this] { return link.requests.size() >= 7; }, 2000));
    EXPECT_EQ(link.kinds().mid(0, 7),
              QStringList({"readRegister 10304", "readRegister 10305", "readRegister 10400", "readRegister 10402",
                           "readRegister 10410", "readBit 20", "readInputRegister 7"}));
    emit link.readRegisterComplete(true, 10305, QByteArray("\x09\x00", 2));
    ConfigParamModel *model = manager->parameterRootComponent()->model();
    // Row 1 is Timeout, and the bytes 09 00 read as 9. The answer first lands in the cache; the
    // display timer then brings it into the model, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([model] { return model->index(1, ConfigParamModel::ValueColumn).data() == "9"; }, 2000));

    // Offline: the device value becomes the set value where none is set, timers stop.
    param("Seconds")->setSetValue(QStringLiteral("77"));
    param("Seconds")->setDeviceValue(qlonglong(5));
    link.setState(3);
    EXPECT_FALSE(manager->isOnline());
    EXPECT_FALSE(manager->readTimerRunning());
    EXPECT_FALSE(manager->displayTimerRunning());
    EXPECT_EQ(param("Timeout")->setValueText(), "9");
    EXPECT_FALSE(param("Timeout")->deviceValue().isValid());
    EXPECT_EQ(param("Seconds")->setValueText(), "77");
    EXPECT_FALSE(param("Seconds")->deviceValue().isValid());

    // Unchecked, the timers send nothing and the two actions work again.
    actions[CommissioningManager::AutoRefreshAction]->setChecked(false);
    EXPECT_TRUE(actions[CommissioningManager::ReadParameterAction]->isEnabled());
    link.setState(1);
    link.requests.clear();
    // Counted from zero again, so the three ticks below belong to the new connection.
    ticks.count = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count >= 3; }, 5000));
    EXPECT_TRUE(link.requests.isEmpty());
}

TEST_F(CommissioningManagerTest, AManagerMadeWhileConnectedIsOnline)
{
    // Set directly, without a signal, so the manager can learn of the connection only by asking
    // the link when it is made.
    link.state = 1;
    make();
    EXPECT_TRUE(manager->isOnline());
    EXPECT_TRUE(manager->readTimerRunning());
}

TEST_F(CommissioningManagerTest, ALateHalfPeriodStartOfAnEndedConnectionStartsNothing)
{
    // Half of it, 100 ms, leaves time for both state changes before the delayed start of the
    // display timer is due.
    period = 200;
    make();
    link.setState(1);
    link.setState(3);
    // A single shot of the same interval started later fires after the manager's.
    bool later = false;
    QTimer::singleShot(period / 2, [&later] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&later] { return later; }, 5000));
    EXPECT_FALSE(manager->displayTimerRunning());
}

TEST_F(CommissioningManagerTest, ReadAndWriteParameterActOnTheFirstSelectedRow)
{
    make();
    // Nothing open: nothing happens.
    actions[CommissioningManager::ReadParameterAction]->trigger();
    actions[CommissioningManager::WriteParameterAction]->trigger();
    EXPECT_TRUE(link.requests.isEmpty());

    open(manager->parameterRootComponent());
    CommissioningTableView *view = area.tableView();
    ASSERT_TRUE(view);
    // Two rows are selected, and only row 1, Timeout, may be acted on.
    view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select);
    ASSERT_TRUE(param("Timeout")->setSetValue(QStringLiteral("12")));
    actions[CommissioningManager::WriteParameterAction]->trigger();
    // A write is followed at once by a read of the same register, which fetches the value the
    // device now holds.
    EXPECT_EQ(link.kinds(), QStringList({"writeRegister 10305", "readRegister 10305"}));
    // Answers that read; while it was open, the Read action below would send nothing.
    emit link.readRegisterComplete(true, 10305, QByteArray("\x0c\x00", 2));
    link.requests.clear();
    actions[CommissioningManager::ReadParameterAction]->trigger();
    EXPECT_EQ(link.kinds(), QStringList({"readRegister 10305"}));
}

TEST_F(CommissioningManagerTest, LoadExtendIoRebuildsTheIoBranchFromTheModulesConfiguredNow)
{
    make();
    // Without modules there is only the Local node; no empty Extend node is made.
    ASSERT_EQ(manager->ioValuesNode()->children.size(), 1);
    open(manager->ioValuesComponent());
    ASSERT_TRUE(area.currentComponent());
    // Changing the list alone does nothing; the action makes the manager ask for the modules
    // again.
    modules = {module.get()};
    actions[CommissioningManager::LoadExtendIoAction]->trigger();
    // The open table showed nodes of the old branch, so the rebuild has to close it.
    EXPECT_EQ(area.currentComponent(), nullptr);
    EXPECT_TRUE(area.subWindowList().isEmpty() || area.subWindowList().first()->isHidden()
                || !area.subWindow());
    ASSERT_EQ(manager->ioValuesNode()->children.size(), 2);
    EXPECT_EQ(manager->ioValuesNode()->children[1]->children[0]->name, "NX-E8DI");
    // Still two top-level items: the new IO branch replaced the old one instead of being added
    // beside it.
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(1)->child(1)->text(0), "Extend");
    modules.clear();
    actions[CommissioningManager::LoadExtendIoAction]->trigger();
    EXPECT_EQ(manager->ioValuesNode()->children.size(), 1);
    EXPECT_EQ(tree.topLevelItemCount(), 2);
}

TEST_F(CommissioningManagerTest, TwoParametersOfOneAddressShareTheirCacheEntry)
{
    // Fifth record, so row 4, with the kind and address of DI0 and therefore the same key 0x10000.
    local.records() << channel(0, "DI0 again", 0, "1x0001");
    make();
    open(manager->ioValuesComponent());
    emit link.readInputBitComplete(true, 0, 1);
    // Called directly, so the test needs neither a connection nor the display timer.
    manager->ioValuesComponent()->refreshFromCache();
    ConfigParamModel *model = manager->ioValuesComponent()->model();
    EXPECT_EQ(model->index(0, ConfigParamModel::ValueColumn).data(), "1");
    // The second row of the key is shown from the same completion.
    EXPECT_EQ(model->index(4, ConfigParamModel::ValueColumn).data(), "1");
}
