/*
 * Owns the serial and Ethernet port objects of a configuration and answers questions that span the
 * devices of all of them. The ports come from a catalogue entry, from saved XML or from both, and
 * a change of model moves existing port objects into the new layout instead of copying them.
 * Matching old ports to new ones is done in one helper, used both for the change itself and for
 * the list of devices it would drop. Names and numbers for new devices are worked out over both
 * kinds of port. Port and device pointers handed out earlier become invalid once their port is
 * deleted by a clear, a rebuild or a model change.
 */
#include "ConfigPorts.h"

#include "modbus/GenericModbusWidget.h"
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusDeviceDefineManager.h"
#include "modbus/ModbusXml.h"
#include "modbus/PortConfigs.h"
#include "modbus/UserModbusDeviceWidget.h"
#include "foundation/Utils.h"

#include <QSet>
#include <QVector>

#include <algorithm>
#include <utility>

ConfigPorts::~ConfigPorts() { clear(); }

// The lists are emptied as well as their objects deleted, so that a rebuild appends to empty lists
// and the destructor does not delete a port twice.
void ConfigPorts::clear()
{
    qDeleteAll(m_rs485);
    m_rs485.clear();
    qDeleteAll(m_tcp);
    m_tcp.clear();
}

// Ports are numbered by their position in the catalogue, from 0 and separately for each kind;
// readXml matches saved ports against these numbers.
void ConfigPorts::buildFromCatalogue(const QDomElement &entry)
{
    clear();
    unsigned index = 0;
    for (const QDomElement &e : xmlChildElements(xmlFindChildElement(entry, QStringLiteral("RS485List")),
                                                 QStringLiteral("RS485"))) {
        auto *port = new RS485Config;
        port->initFromCatalogue(e, index++);
        m_rs485 << port;
    }
    int tcpIndex = 0;
    for (const QDomElement &e : xmlChildElements(xmlFindChildElement(entry, QStringLiteral("TCPList")),
                                                 QStringLiteral("TCP"))) {
        auto *port = new TcpConfig;
        port->initFromCatalogue(e, tcpIndex++);
        m_tcp << port;
    }
}

// With a catalogue entry the catalogue decides which ports exist: a saved port whose index it
// lacks is ignored, and a catalogue port with no saved counterpart keeps its initial settings.
void ConfigPorts::readXml(const QDomElement &entry, const QDomElement &configuration)
{
    const QList<QDomElement> rs485 =
        xmlChildElements(xmlFindChildElement(configuration, QStringLiteral("rs485List")), QStringLiteral("rs485"));
    const QList<QDomElement> tcp =
        xmlChildElements(xmlFindChildElement(configuration, QStringLiteral("tcpList")), QStringLiteral("tcp"));
    if (!entry.isNull()) {
        // The allow flags always come from the catalogue; the rest from the file, by
        // index read as a number ("01" is 1, a text that is none is 0). The first
        // saved port of an index is taken: a second would add its devices again.
        buildFromCatalogue(entry);
        const auto savedIndex = [](const QDomElement &e) { return decimalAttribute(e, QStringLiteral("index")); };
        for (RS485Config *port : qAsConst(m_rs485))
            for (const QDomElement &e : rs485)
                if (savedIndex(e) == int(port->index())) {
                    port->readSettingsXml(e);
                    break;
                }
        for (TcpConfig *port : qAsConst(m_tcp))
            for (const QDomElement &e : tcp)
                if (savedIndex(e) == int(port->index())) {
                    port->readSettingsXml(e);
                    break;
                }
        return;
    }
    // The catalogue branch clears inside buildFromCatalogue; here it has to be done directly, or
    // the saved ports would be added to the old ones.
    clear();
    for (const QDomElement &e : rs485) {
        auto *port = new RS485Config;
        port->readXml(e);
        m_rs485 << port;
    }
    for (const QDomElement &e : tcp) {
        auto *port = new TcpConfig;
        port->readXml(e);
        m_tcp << port;
    }
}

// QDomElement is a shared handle, so the by-value parameter still changes the caller's document.
// The lower-case tags are the ones readXml looks for; the catalogue's are upper-case, and XML
// names are case-sensitive.
void ConfigPorts::writeXml(QDomElement configuration, XmlPreparedChildren *prepared) const
{
    QDomElement rs485 = xmlCreateElement(configuration, QStringLiteral("rs485List"));
    for (const RS485Config *port : m_rs485)
        port->writeXml(xmlCreateElement(rs485, QStringLiteral("rs485")), prepared);
    QDomElement tcp = xmlCreateElement(configuration, QStringLiteral("tcpList"));
    for (const TcpConfig *port : m_tcp)
        port->writeXml(xmlCreateElement(tcp, QStringLiteral("tcp")), prepared);
}

namespace {
// The new model's ports of one kind with their permission (master, client), as new port objects.
template <typename Port> QList<Port *> cataloguePorts(const QDomElement &entry, const QString &list, const QString &tag)
{
    QList<Port *> ports;
    for (const QDomElement &e : xmlChildElements(xmlFindChildElement(entry, list), tag)) {
        auto *port = new Port;
        // The size before appending serves as the index, giving 0, 1, 2 as in buildFromCatalogue.
        // The caller owns the returned ports.
        port->initFromCatalogue(e, ports.size());
        ports << port;
    }
    return ports;
}

// The one property by which ports are matched. The overloads let the templates below treat both
// kinds alike.
bool permission(const RS485Config *port) { return port->allowMaster(); }
bool permission(const TcpConfig *port) { return port->allowClient(); }

// For each new port, the index of the first current port of the same permission not taken
// by an earlier one; -1 where the new port stays as the catalogue makes it.
template <typename Port> QList<int> takenOver(const QList<Port *> &current, const QList<Port *> &fresh)
{
    // With current permissions yes, no, yes and new ones no, yes, yes, yes the result is 1, 0, 2,
    // -1: each new port takes the first unused match, and the last finds none left.
    QList<int> taken;
    QVector<bool> used(current.size(), false);
    for (const Port *port : fresh) {
        int found = -1;
        for (int i = 0; i < current.size() && found < 0; ++i)
            if (!used[i] && permission(current[i]) == permission(port))
                found = i;
        if (found >= 0)
            used[found] = true;
        taken << found;
    }
    return taken;
}

template <typename Port> QList<Port *> adoptPorts(QList<Port *> current, QList<Port *> fresh)
{
    const QList<int> taken = takenOver(current, fresh);
    for (int j = 0; j < fresh.size(); ++j) {
        if (taken[j] < 0)
            continue;
        // The catalogue's port gives way to the existing object, which brings its settings and
        // devices along. The null left in its old place keeps qDeleteAll below from deleting a
        // port that has moved.
        delete fresh[j];
        fresh[j] = std::exchange(current[taken[j]], nullptr);
    }
    qDeleteAll(current);
    // A moved port still carries its former index, so all are renumbered by their new position.
    for (int j = 0; j < fresh.size(); ++j)
        fresh[j]->setIndex(j);
    return fresh;
}

// The devices of the current ports no new port takes over, as "name (port)".
template <typename Port> QStringList devicesLeft(const QList<Port *> &current, QList<Port *> fresh)
{
    // The same matching as in adoptPorts, so the devices listed are those that would really go.
    // The new ports serve only for this comparison and are deleted here, which is why the caller
    // must pass ones it does not keep.
    const QList<int> taken = takenOver(current, fresh);
    qDeleteAll(fresh);
    QStringList left;
    for (int i = 0; i < current.size(); ++i)
        if (!taken.contains(i))
            for (const ModbusDevice *device : current[i]->deviceList())
                left << QStringLiteral("%1 (%2)").arg(device->name(), current[i]->portName());
    return left;
}
} // namespace

void ConfigPorts::adoptCatalogue(const QDomElement &entry)
{
    // The old list is passed by value and its objects are moved or deleted inside, so the member
    // has to take the returned list at once.
    m_rs485 = adoptPorts(m_rs485, catalogueRs485(entry));
    m_tcp = adoptPorts(m_tcp, catalogueTcp(entry));
}

QStringList ConfigPorts::devicesDroppedBy(const QDomElement &entry) const
{
    return devicesLeft(m_rs485, catalogueRs485(entry)) + devicesLeft(m_tcp, catalogueTcp(entry));
}

QList<RS485Config *> ConfigPorts::catalogueRs485(const QDomElement &entry)
{
    return cataloguePorts<RS485Config>(entry, QStringLiteral("RS485List"), QStringLiteral("RS485"));
}

QList<TcpConfig *> ConfigPorts::catalogueTcp(const QDomElement &entry)
{
    return cataloguePorts<TcpConfig>(entry, QStringLiteral("TCPList"), QStringLiteral("TCP"));
}

// Reaches only the serial ports present now; ports created later by this class do not receive the
// sink by themselves.
void ConfigPorts::setParameters(SystemParameterSink *parameters)
{
    for (RS485Config *port : qAsConst(m_rs485))
        port->setNormalConfigManager(parameters);
}

// Serial devices come first, then Ethernet ones, each in port order. The list is built anew on
// each call, but the pointers in it are the ports' own devices.
QList<ModbusDevice *> ConfigPorts::allDevices() const
{
    QList<ModbusDevice *> devices;
    for (const RS485Config *port : m_rs485)
        devices << port->deviceList();
    for (const TcpConfig *port : m_tcp)
        devices << port->deviceList();
    return devices;
}

QStringList ConfigPorts::deviceNames() const
{
    QStringList names;
    for (const ModbusDevice *d : allDevices())
        names << d->name();
    return names;
}

QString ConfigPorts::newGenericDeviceName() const
{
    QSet<QString> names;
    for (const ModbusDevice *d : allDevices())
        if (!d->isUserDefined())
            names.insert(d->name());
    // Takes the lowest free number: with Generic Modbus_1 and Generic Modbus_3 in use it returns
    // Generic Modbus_2. The names are finite, so the loop ends. Names of user-defined devices are
    // not considered.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Generic Modbus_") + QString::number(n);
        if (!names.contains(name))
            return name;
    }
}

int ConfigPorts::nextUserDeviceIndex(const QString &typeName) const
{
    QList<int> indices;
    for (const ModbusDevice *d : allDevices())
        if (d->isUserDefined()) {
            // The cast is unchecked and relies on isUserDefined being true only for this class.
            const auto *u = static_cast<const ModbusDeviceUserDefined *>(d);
            if (u->modbusDeviceTypeName() == typeName)
                indices << u->index();
        }
    // The search for a gap needs ascending order: 4, 1, 2 becomes 1, 2, 4, k climbs to 3, meets 4
    // and stops, so 3 is returned. Without devices of the type the result is 1.
    std::sort(indices.begin(), indices.end());
    int k = 1;
    for (int i : indices) {
        if (i != k)
            break;
        ++k;
    }
    return k;
}

// Name and address must both match, so a variable of the same name at another address does not
// count. Devices without a root are passed over.
bool ConfigPorts::isVariableBound(const QString &name, const QString &address) const
{
    for (const ModbusDevice *d : allDevices())
        if (d->root())
            for (const ModbusRegsiterItem *r : d->root()->registers())
                if (r->label() == name && r->dataBlock() == address)
                    return true;
    return false;
}

void ConfigPorts::markBoundVariable(const QString &name, const QString &address)
{
    // An open page marks its own registers, so that its view shows the mark.
    for (ModbusDevice *d : allDevices()) {
        // qobject_cast gives null for a null page as well as for another class, so a device
        // without an open page falls through both branches.
        if (auto *generic = qobject_cast<GenericModbusWidget *>(d->page()))
            generic->renameVariable(name, address);
        else if (auto *user = qobject_cast<UserModbusDeviceWidget *>(d->page()))
            user->renameVariable(name, address);
    }
    // This pass covers the devices' stored registers whether or not a page is open.
    for (ModbusDevice *d : allDevices())
        if (d->root())
            for (ModbusRegsiterItem *r : d->root()->registers())
                if (r->label() == name && r->dataBlock() == address)
                    r->setInvalidVar(true);
}

void ConfigPorts::revalidateBindings(const FieldBindingIndex &fieldVariables)
{
    for (ModbusDevice *d : allDevices())
        if (d->root())
            d->root()->revalidateBindings(fieldVariables);
}

ModbusDeviceGenericRtu *ConfigPorts::addGenericDevice(RS485Config *port)
{
    return port->addGenericDevice(newGenericDeviceName());
}

ModbusDeviceGenericTcp *ConfigPorts::addGenericDevice(TcpConfig *port)
{
    return port->addGenericDevice(newGenericDeviceName());
}

// The index is counted over the ports of both kinds, so serial and Ethernet devices of one type
// share a single numbering.
ModbusDeviceUserDefinedRtu *ConfigPorts::addUserDefinedDevice(RS485Config *port, const QString &typeName)
{
    return port->addUserDefinedDevice(m_library, typeName, nextUserDeviceIndex(typeName));
}

ModbusDeviceUserDefinedTcp *ConfigPorts::addUserDefinedDevice(TcpConfig *port, const QString &typeName)
{
    return port->addUserDefinedDevice(m_library, typeName, nextUserDeviceIndex(typeName));
}

QWidget *ConfigPorts::deviceTypeTable(bool tcp) const
{
    ModbusDeviceDefineManager *library = m_library;
    // Without a library there is no table, so the caller has to expect null.
    if (!library)
        return nullptr;
    return tcp ? static_cast<QWidget *>(library->tcpTable()) : library->rtuTable();
}
