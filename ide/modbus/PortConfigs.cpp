/*
 * Holds the settings and devices of the serial and Ethernet ports and moves them to and from XML.
 * initFromCatalogue fills in what a port permits, readXml restores a whole saved port, and
 * readSettingsXml restores it without touching its index and permissions. The RS485 setters store
 * a value and also mirror it as text into the system parameters, while reading assigns the fields
 * directly, so syncSystemParams has to follow a read before the parameters match. Devices are heap
 * objects owned by the port's list. The base answers of the service interfaces are here too.
 */
#include "PortConfigs.h"

#include "ModbusConfigServices.h"
#include "ModbusDevice.h"
#include "ModbusDeviceDefine.h"
#include "ModbusItems.h"
#include "foundation/Utils.h"
#include "ModbusXml.h"

namespace {
const QString genericTag = QStringLiteral("genericModbusDevice");
const QString userTag = QStringLiteral("userModbusDevice");

// Appends the devices of the first "deviceList", in document order; other elements are skipped.
template<class UserDevice, class GenericDevice>
void readDeviceList(const QDomElement &element, QList<ModbusDevice *> &devices)
{
    // Devices already in the list stay and the ones read follow them. The template arguments
    // decide the class, so a serial port builds RTU devices and an Ethernet port TCP ones from the
    // same two tags.
    const QDomElement list = xmlFindChildElement(element, QStringLiteral("deviceList"));
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == userTag) {
            auto *d = new UserDevice;
            d->readXml(e);
            devices.append(d);
        } else if (e.tagName() == genericTag) {
            auto *d = new GenericDevice;
            d->readXml(e);
            devices.append(d);
        }
    }
}

// A device of the named type, or none when the library lacks it.
template<class UserDevice>
UserDevice *newUserDefinedDevice(const ModbusDeviceTypes *types, const QString &typeName, int index)
{
    // No library at all counts the same as an unknown type name: null comes back and nothing is
    // allocated.
    const ModbusDeviceDefine *define = types ? types->findDefine(typeName) : nullptr;
    if (!define)
        return nullptr;
    auto *d = new UserDevice;
    d->initFromDefine(*define, index);
    return d;
}
} // namespace

SystemParameterSink::~SystemParameterSink() = default;
ModbusConfigServices::~ModbusConfigServices() = default;
// These base bodies all answer "none": false, an empty list or null, and the void ones do nothing.
// Code that holds a ModbusConfigServices therefore has to accept null from the add and create
// calls.
bool ModbusConfigServices::containsFieldVariable(const QString &, int) const { return false; }
QSet<QString> ModbusConfigServices::fieldVariableKeys() const { return {}; }
QDialog *ModbusConfigServices::createFieldVariableChooser(bool, int) { return nullptr; }
bool ModbusConfigServices::chosenFieldVariable(QDialog *, FieldVariableRecord *) const { return false; }
ModbusDeviceGenericRtu *ModbusConfigServices::addGenericRtuDevice(RS485Config *) { return nullptr; }
ModbusDeviceGenericTcp *ModbusConfigServices::addGenericTcpDevice(TcpConfig *) { return nullptr; }
ModbusDeviceUserDefinedRtu *ModbusConfigServices::addUserDefinedRtuDevice(RS485Config *, const QString &) { return nullptr; }
ModbusDeviceUserDefinedTcp *ModbusConfigServices::addUserDefinedTcpDevice(TcpConfig *, const QString &) { return nullptr; }
QList<FieldTable *> ModbusConfigServices::fieldTables() const { return {}; }
QStringList ModbusConfigServices::fieldTableNames() const { return {}; }
FieldTable *ModbusConfigServices::addFieldTable() { return nullptr; }
void ModbusConfigServices::removeFieldTable(FieldTable *) { }
void ModbusConfigServices::moveFieldVariables(const QString &, const QString &, FieldTable *) { }
QStringList ModbusConfigServices::modbusDeviceNames() const { return {}; }
QWidget *ModbusConfigServices::deviceTypeTable(bool) { return nullptr; }
ModbusDeviceTypes::~ModbusDeviceTypes() = default;

// Pointers obtained from deviceList() or the add methods end with the port.
ModbusPort::~ModbusPort() { qDeleteAll(m_devices); }

void ModbusPort::removeDevice(ModbusDevice *device)
{
    // Taken off the list before the delete, so the list never holds a dead pointer. The delete
    // does not depend on the device being found, so pass only a device of this port.
    m_devices.removeAll(device);
    delete device;
}

void ModbusPort::moveDeviceUp(ModbusDevice *device)
{
    const int i = m_devices.indexOf(device);
    // indexOf gives -1 for an unknown device and 0 for the first; neither moves.
    if (i > 0)
        m_devices.move(i, i - 1);
}

void ModbusPort::moveDeviceDown(ModbusDevice *device)
{
    const int i = m_devices.indexOf(device);
    // The last device stays put: with three devices, index 2 fails the test 3 < 3.
    if (i >= 0 && i + 1 < m_devices.size())
        m_devices.move(i, i + 1);
}

void ModbusPort::writeDevices(QDomElement element, XmlPreparedChildren *prepared) const
{
    QDomElement list = xmlCreateElement(element, QStringLiteral("deviceList"));
    // The tag is all that tells readDeviceList which class to build, so both places must use the
    // same pair. Document order keeps the list order.
    for (const ModbusDevice *d : m_devices)
        d->writeXml(xmlCreateElement(list, d->isUserDefined() ? userTag : genericTag), prepared);
}

// ---- RS485 ----

void RS485Config::initFromCatalogue(const QDomElement &element, unsigned index)
{
    m_index = index;
    // The catalogue spells these attributes "Master" and "Slave"; a saved port uses "allowMaster"
    // and "allowSlave".
    m_allowMaster = element.attribute(QStringLiteral("Master")) == QLatin1String("true");
    m_allowSlave = element.attribute(QStringLiteral("Slave")) == QLatin1String("true");
    // With exactly one mode allowed the port is fixed to it: master only gives true, slave only
    // gives false. With both or neither the current mode stays. No signal is sent and nothing is
    // mirrored here.
    if (m_allowMaster != m_allowSlave)
        m_master = m_allowMaster;
}

// The index counts from 0 and the name from 1, so index 0 is "RS485-1".
QString RS485Config::portName() const { return QStringLiteral("RS485-") + QString::number(m_index + 1); }

void RS485Config::mirror(const QString &prefix, const QString &value)
{
    // Only indexes 0 and 1 have parameter names; other ports, and ports without a sink, keep their
    // settings to themselves. For example, prefix "Baud" on index 0 sets "Baud_RS485_OB1".
    if (!m_parameters || m_index > 1)
        return;
    m_parameters->setParamValue(prefix + (m_index == 0 ? QStringLiteral("_RS485_OB1") : QStringLiteral("_RS485_OB2")),
                                value);
}

void RS485Config::setMasterOrSlave(bool master)
{
    // Compared before the assignment, because the signal goes out only on a real change. The
    // mirroring runs regardless, which syncSystemParams relies on, and listeners already see the
    // new mode.
    const bool changed = master != m_master;
    m_master = master;
    mirror(QStringLiteral("Proto"), master ? QStringLiteral("1=Modbus Master") : QStringLiteral("0=Modbus Slave"));
    if (changed)
        emit masterOrSlaveChanged(master);
}

void RS485Config::setBaudRate(int rate)
{
    // The parameter wants a numbered choice, not the bare rate: 19200 becomes "1=19200". A rate
    // outside the table is still stored but is mirrored as an empty text.
    static const QMap<int, QString> texts = {{9600, QStringLiteral("0=9600")},
                                             {19200, QStringLiteral("1=19200")},
                                             {38400, QStringLiteral("2=38400")},
                                             {57600, QStringLiteral("3=57600")},
                                             {115200, QStringLiteral("4=115200")}};
    m_baudRate = rate;
    mirror(QStringLiteral("Baud"), texts.value(rate));
}

void RS485Config::setParity(int code)
{
    // The parameter numbers odd and even the other way round from m_parity: code 1 (even) is
    // mirrored as "2=Even" and code 2 (odd) as "1=Odd".
    static const QMap<int, QString> texts = {
        {0, QStringLiteral("0=Null")}, {2, QStringLiteral("1=Odd")}, {1, QStringLiteral("2=Even")}};
    m_parity = code;
    mirror(QStringLiteral("Parity"), texts.value(code));
}

void RS485Config::setDataBits(bool eight)
{
    m_dataBits = eight;
    mirror(QStringLiteral("DataBit"), eight ? QStringLiteral("8") : QStringLiteral("7"));
}

void RS485Config::setStopBit(bool one)
{
    m_stopBit = one;
    mirror(QStringLiteral("StopBit"), one ? QStringLiteral("1") : QStringLiteral("2"));
}

void RS485Config::setSlaveAddress(unsigned address)
{
    m_slaveAddress = address;
    mirror(QStringLiteral("Addr"), QString::number(address));
}

void RS485Config::setNormalConfigManager(SystemParameterSink *parameters)
{
    m_parameters = parameters;
    // Pushes the current settings at once, so a newly set sink does not wait for the next edit.
    // Null ends the mirroring.
    syncSystemParams();
}

void RS485Config::syncSystemParams()
{
    // Each setter gets the value its field already has, so only the mirroring takes effect and
    // masterOrSlaveChanged stays silent.
    setBaudRate(m_baudRate);
    setStopBit(m_stopBit);
    setDataBits(m_dataBits);
    setMasterOrSlave(m_master);
    setParity(m_parity);
    setSlaveAddress(m_slaveAddress);
}

void RS485Config::writeXml(QDomElement element, XmlPreparedChildren *prepared) const
{
    // The position in this list is the parity code, so 1 is written as "even". readSettings looks
    // the code up in its own copy, which must keep the same order.
    static const QStringList parities = {QStringLiteral("no"), QStringLiteral("even"), QStringLiteral("odd")};
    xmlSetIntAttribute(element, QStringLiteral("index"), qint32(m_index));
    xmlSetBoolAttribute(element, QStringLiteral("allowMaster"), m_allowMaster);
    xmlSetBoolAttribute(element, QStringLiteral("allowSlave"), m_allowSlave);
    xmlSetAttribute(element, QStringLiteral("masterOrSlave"), m_master ? QStringLiteral("master") : QStringLiteral("slave"));
    xmlSetIntAttribute(element, QStringLiteral("baudRate"), m_baudRate);
    xmlSetAttribute(element, QStringLiteral("parity"), parities.value(m_parity));
    xmlSetAttribute(element, QStringLiteral("dataBits"), m_dataBits ? QStringLiteral("8") : QStringLiteral("7"));
    xmlSetAttribute(element, QStringLiteral("stopBit"), m_stopBit ? QStringLiteral("1") : QStringLiteral("2"));
    xmlSetIntAttribute(element, QStringLiteral("slaveAddress"), qint32(m_slaveAddress));
    writeDevices(element, prepared);
}

void RS485Config::readSettings(const QDomElement &element)
{
    static const QStringList parities = {QStringLiteral("no"), QStringLiteral("even"), QStringLiteral("odd")};
    // A missing attribute or any other text reads as slave.
    m_master = element.attribute(QStringLiteral("masterOrSlave")) == QLatin1String("master");
    m_baudRate = decimalAttribute(element, QStringLiteral("baudRate"));
    // An unknown or missing parity gives -1 from indexOf, which is raised to 0, no parity.
    m_parity = qMax(0, parities.indexOf(element.attribute(QStringLiteral("parity"))));
    // Missing attributes do not fall back to the member defaults: without "dataBits" the port gets
    // 7 bits, and without "stopBit" 2 stop bits.
    m_dataBits = element.attribute(QStringLiteral("dataBits")) == QLatin1String("8");
    m_stopBit = element.attribute(QStringLiteral("stopBit")) == QLatin1String("1");
    // Tested for presence because decimalAttribute would turn a missing address into 0, whereas
    // the default is 1.
    m_slaveAddress = element.hasAttribute(QStringLiteral("slaveAddress"))
                         ? unsigned(decimalAttribute(element, QStringLiteral("slaveAddress")))
                         : 1u;
    readDeviceList<ModbusDeviceUserDefinedRtu, ModbusDeviceGenericRtu>(element, m_devices);
}

void RS485Config::readXml(const QDomElement &element)
{
    m_index = unsigned(decimalAttribute(element, QStringLiteral("index")));
    m_allowMaster = element.attribute(QStringLiteral("allowMaster")) == QLatin1String("true");
    m_allowSlave = element.attribute(QStringLiteral("allowSlave")) == QLatin1String("true");
    readSettings(element);
}

// The index and both permissions stay as they were set before.
void RS485Config::readSettingsXml(const QDomElement &element) { readSettings(element); }

ModbusDeviceGenericRtu *RS485Config::addGenericDevice(const QString &name)
{
    auto *d = new ModbusDeviceGenericRtu;
    d->initNew(name);
    // The port owns the device from here on; the caller only borrows the returned pointer.
    m_devices.append(d);
    return d;
}

ModbusDeviceUserDefinedRtu *RS485Config::addUserDefinedDevice(const ModbusDeviceTypes *types, const QString &typeName,
                                                              int index)
{
    auto *d = newUserDefinedDevice<ModbusDeviceUserDefinedRtu>(types, typeName, index);
    // For an unknown type the list stays unchanged and the caller gets null.
    if (d)
        m_devices.append(d);
    return d;
}

// ---- Ethernet ----

TcpConfig::TcpConfig(QObject *parent) { setParent(parent); }

void TcpConfig::initFromCatalogue(const QDomElement &element, int index)
{
    m_index = index;
    m_allowClient = element.attribute(QStringLiteral("AllowClient")) == QLatin1String("true");
    // The port starts as a server even where the catalogue allows a client.
    m_isClient = false;
}

void TcpConfig::setIsClient(bool client)
{
    // Nothing is mirrored for Ethernet, so an unchanged mode needs no work and no signal.
    if (client == m_isClient)
        return;
    m_isClient = client;
    emit isClientChanged(client);
}

void TcpConfig::writeXml(QDomElement element, XmlPreparedChildren *prepared) const
{
    xmlSetIntAttribute(element, QStringLiteral("index"), m_index);
    xmlSetBoolAttribute(element, QStringLiteral("allowClient"), m_allowClient);
    xmlSetBoolAttribute(element, QStringLiteral("isClient"), m_isClient);
    writeDevices(element, prepared);
}

void TcpConfig::readXml(const QDomElement &element)
{
    m_index = decimalAttribute(element, QStringLiteral("index"));
    m_allowClient = element.attribute(QStringLiteral("allowClient")) == QLatin1String("true");
    readSettingsXml(element);
}

void TcpConfig::readSettingsXml(const QDomElement &element)
{
    // Assigned directly, so loading does not emit isClientChanged.
    m_isClient = element.attribute(QStringLiteral("isClient")) == QLatin1String("true");
    readDeviceList<ModbusDeviceUserDefinedTcp, ModbusDeviceGenericTcp>(element, m_devices);
}

ModbusDeviceGenericTcp *TcpConfig::addGenericDevice(const QString &name)
{
    auto *d = new ModbusDeviceGenericTcp;
    d->initNew(name);
    m_devices.append(d);
    return d;
}

ModbusDeviceUserDefinedTcp *TcpConfig::addUserDefinedDevice(const ModbusDeviceTypes *types, const QString &typeName,
                                                            int index)
{
    auto *d = newUserDefinedDevice<ModbusDeviceUserDefinedTcp>(types, typeName, index);
    if (d)
        m_devices.append(d);
    return d;
}
