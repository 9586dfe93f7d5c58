/*
 * Turns the configured Modbus ports into tree nodes that show diagnosis variables. updateDevices()
 * walks the serial ports and then the Ethernet ports, gives each device a position, and lets
 * diagnosisRecords() derive names and addresses from it. Each device then gets a node and a table
 * from the manager, and buildVariables() converts the records and fills the table. Since the
 * position decides the address, the order of the device lists matters. setup() has to come before
 * updateDevices(), because new nodes receive the stored window area.
 */
#include "ModbusDiagnosisRootComponent.h"

#include "modbus/ModbusDevice.h"
#include "modbus/PortConfigs.h"
#include "variables/SystemVariableTableManagers.h"
#include "project/VarBranchManagers.h"
#include "VariableLeafComponents.h"

#include <QHash>

namespace {
const QString failureCodeText = QStringLiteral(
    "failure error code \n0:No errors \n16#1: Tx data failed \n16#2: Rx time out \n16#10-15 the received data contains "
    "errors: \n\t16#10: Invalid CRC\n\t16#11: Invalid data\n\t16#12: Invalid exception code\n\t16#14: Too many "
    "data\n\t16#15: Response not from requested slave"
    "\nWhen the MSB is 1, it indicates an exception response code (the value received corresponds to the exception "
    "response code).\nFor example:\n16#81 corresponds to exception code 1, indicating an unsupported function "
    "code.\n16#82 corresponds to exception code 2, indicating an unsupported data address.");

// What differs between ports: the part put into the variable names, the memory area of the three
// status values, and the separate area of the switch.
struct PortPlan
{
    QString infix;
    int area;
    int switchArea;
};

// Matches the name exactly, case included. The plan is written only when the result is true; after
// false its two numbers are uninitialised and must not be read.
bool planOf(const QString &portName, PortPlan *plan)
{
    if (portName == QLatin1String("RS485-1"))
        *plan = {QStringLiteral("RTU"), 7, 10};
    else if (portName == QLatin1String("RS485-2"))
        *plan = {QStringLiteral("RTU2"), 14, 15};
    else if (portName.isEmpty())
        *plan = {QStringLiteral("TCP"), 8, 9};
    else
        return false;
    return true;
}
} // namespace

QList<DiagnosisVarInfo> diagnosisRecords(const QString &portName, int n, bool switchOn)
{
    PortPlan plan;
    if (!planOf(portName, &plan))
        return {};
    // The byte and bit indexes advance by four per device and the word index by two, so devices of
    // one area never get the same address. For n = 2 on RS485-1 the results are %MB7.8, %MX7.9 and
    // %MW7.5, with the switch at %MX10.2 and names ending in ModbusRTUNode2. Counted in two-byte
    // words, word 5 starts at byte 10, right after the other two.
    const QString node = QStringLiteral("Modbus%1Node%2").arg(plan.infix).arg(n);
    const QString area = QString::number(plan.area);
    return {
        {QStringLiteral("errcode") + node, QStringLiteral("%MB") + area + QLatin1Char('.') + QString::number(4 * n),
         QStringLiteral("BYTE"), failureCodeText, QString()},
        {QStringLiteral("miss") + node, QStringLiteral("%MX") + area + QLatin1Char('.') + QString::number(4 * n + 1),
         QStringLiteral("BOOL"), QStringLiteral("Communication Failure"), QString()},
        {QStringLiteral("missCnt") + node, QStringLiteral("%MW") + area + QLatin1Char('.') + QString::number(2 * n + 1),
         QStringLiteral("UINT"), QStringLiteral("Communication Failure Statistics"), QString()},
        {QStringLiteral("switch") + node,
         QStringLiteral("%MX") + QString::number(plan.switchArea) + QLatin1Char('.') + QString::number(n),
         QStringLiteral("BOOL"),
         QStringLiteral("Communication Switch,default is TRUE,disconnect communication when write FAlSE."),
         switchOn ? QStringLiteral("1") : QStringLiteral("0")},
    };
}

// Only keeps the records; variables() stays empty until buildVariables() is called.
ModbusDiagnosisDeviceComponent::ModbusDiagnosisDeviceComponent(QMdiArea *mdiArea, VariableTableManager *table,
                                                               const QList<DiagnosisVarInfo> &records)
    : VariableTableComponent(table, mdiArea), m_records(records)
{
}

void ModbusDiagnosisDeviceComponent::buildVariables()
{
    // Cleared first, so a second call replaces the variables and does not double them.
    m_values.clear();
    for (const DiagnosisVarInfo &r : qAsConst(m_records)) {
        Variable v;
        v.setName(r.name);
        v.setType(r.type);
        v.setAddress(r.address);
        v.setDescription(r.description);
        v.setInitValue(r.initValue);
        m_values << v;
    }
    if (m_table)
        m_table->setVariables(m_values);
}

void ModbusDiagnosisDeviceComponent::selectVariable(const QString &name)
{
    if (m_table)
        m_table->selectVariable(name);
}

// The leaf is tied to its variable by name alone; the pointer into the table is not used.
VariableLeafComponent *ModbusDiagnosisDeviceComponent::makeLeaf(const Variable &value, Variable *)
{
    return new ModbusDiagnosisVariabelComponent(this, value.name());
}

ModbusDiagnosisRootComponent::ModbusDiagnosisRootComponent(ModbusDiagnosisRootManager *manager) : m_manager(manager)
{
    m_iconPath = QStringLiteral(":/VantrelIcon/RS485.png");
}

void ModbusDiagnosisRootComponent::setup(Project *project, QMdiArea *mdiArea)
{
    m_project = project;
    m_mdiArea = mdiArea;
}

void ModbusDiagnosisRootComponent::updateDevices(const QList<RS485Config *> &serialPorts,
                                                 const QList<TcpConfig *> &ethernetPorts)
{
    // The nodes go before the tables they point to. They also go when there is no manager, which
    // leaves the branch empty.
    clearDeviceNodes();
    if (!m_manager)
        return;
    m_manager->clearTables();
    // Each device has the records of its own port position: two devices of one
    // name must not share, and so duplicate, each other's addresses.
    QList<QPair<ModbusDevice *, QList<DiagnosisVarInfo>>> devices;
    for (const RS485Config *port : serialPorts) {
        if (!port)
            continue;
        // Counts anew for each serial port, because each one has its own area. A port name without
        // a plan yields no records, so its devices still get a node, but with an empty table.
        int n = 0;
        for (ModbusDevice *device : port->deviceList())
            devices.append({device, diagnosisRecords(port->portName(), n++, device->switchFlag())});
    }
    // Counted across all Ethernet ports, since they share one area: if the first port has two
    // devices, the second port's first device gets n = 2 and %MB8.8.
    int n = 0;
    for (const TcpConfig *port : ethernetPorts) {
        if (!port)
            continue;
        for (ModbusDevice *device : port->deviceList())
            devices.append({device, diagnosisRecords(QString(), n++, device->switchFlag())});
    }
    for (const auto &entry : qAsConst(devices)) {
        auto *node = adopt(
            new ModbusDiagnosisDeviceComponent(m_mdiArea, m_manager->createTable(entry.first), entry.second));
        node->buildVariables();
        treeItem()->addChild(node->treeItem());
        m_deviceNodes << node;
    }
}

bool ModbusDiagnosisRootComponent::locateVariable(const QString &name)
{
    // Expanded before the search, and so also when the name is not found.
    treeItem()->setExpanded(true);
    return VariableBranchComponent::locateVariable(name);
}
