/*
 * Mirrors the system parameters and the I/O channels as category trees and carries values between
 * the Modbus link and the shown table. Going online starts two timers of one period: the first
 * requests the visible rows, the second redraws from the cache half a period later. Reading and
 * writing by hand go through the same readParameter and writeParameter as the rest. Keys marked in
 * flight keep a parameter from being requested again while a read is outstanding. Going offline
 * stops both timers and turns the last device values into set values.
 */
#include "CommissioningManager.h"

#include "foundation/AppSettings.h"
#include "CommissioningCategoryNode.h"
#include "CommissioningLink.h"
#include "CommissioningMdiArea.h"
#include "CommissioningTableView.h"
#include "ConfigParam.h"
#include "ConfigParamComponent.h"
#include "IoChannelKinds.h"
#include "IoMapping.h"
#include "NormalConfigManager.h"
#include "core/TreeItemWithComponent.h"

#include <QAction>
#include <QTimer>
#include <QTimerEvent>
#include <QTreeWidget>

namespace {
// One row of the table below, which is indexed by channel kind, so its rows must keep the order of
// the kinds. The data type is a fall-back as well, used when the channel's type text is not
// recognised.
struct KindRow
{
    int dataType;
    int partition;
    const char *unit;
};

// Data type, area and unit by channel kind; the area is only used when the channel's
// Modbus text does not name one.
const KindRow kindRows[] = {
    {ConfigParam::UINT8, 1, "flag"}, // DI
    {ConfigParam::INT16, 3, "num"},  // AI
    {ConfigParam::UINT8, 0, "flag"}, // DO
    {ConfigParam::INT16, 4, "num"},  // AO
    {ConfigParam::UINT8, 1, "flag"}, // DI(FDI)
    {ConfigParam::INT16, 3, "num"},  // FDI_COUNTER
    {ConfigParam::INT16, 3, "Hz"},   // FDI_FREQUENCY
    {ConfigParam::UINT8, 0, "flag"}, // FDI_RESET_COUNTER
    {ConfigParam::INT16, 4, "num"},  // FDI_INTERVAL
    {ConfigParam::UINT8, -1, ""},    // DI(KEY): no area of its own
    {ConfigParam::UINT8, 0, "flag"}, // DO(FDO)
    {ConfigParam::UINT8, 0, "num"},  // FDO_ENABLE
    {ConfigParam::INT16, 4, "Hz"},   // FDO_RESET_FREQUENCY
    {ConfigParam::UINT8, 4, "flag"}, // FDO_RESET_DUTFACTOR
};

// The area of a Modbus address text ("0x", "1x", "3x", "4x"), -1 for any other.
int partitionOfText(const QString &text)
{
    // "4x100" gives 4, while "2x5", "4X100" and an empty text give -1.
    if (text.size() < 2 || text.at(1) != QLatin1Char('x'))
        return -1;
    switch (text.at(0).unicode()) {
    case '0': return 0;
    case '1': return 1;
    case '3': return 3;
    case '4': return 4;
    default: return -1;
    }
}

// The channel's own type text wins, in upper or lower case: "Dint" gives INT32. A text not listed
// here, such as "REAL", leaves the type of the channel's kind.
int dataTypeOfChannel(const QString &type, int byKind)
{
    const QString t = type.toUpper();
    if (t == QLatin1String("BOOL"))
        return ConfigParam::UINT8;
    if (t == QLatin1String("INT"))
        return ConfigParam::INT16;
    if (t == QLatin1String("UINT") || t == QLatin1String("WORD"))
        return ConfigParam::UINT16;
    if (t == QLatin1String("DINT"))
        return ConfigParam::INT32;
    if (t == QLatin1String("UDINT") || t == QLatin1String("DWORD"))
        return ConfigParam::UINT32;
    return byKind;
}

// 0 are coils, 1 discrete inputs, 3 input registers and 4 holding registers. A parameter with -1
// has no area and is never requested.
bool isReadArea(int partition) { return partition == 0 || partition == 1 || partition == 3 || partition == 4; }
} // namespace

void CommissioningManager::setRefreshPeriodSource(std::function<int()> source)
{
    m_refreshPeriodSource = std::move(source);
}

int CommissioningManager::refreshPeriod() const
{
    const int period =
        m_refreshPeriodSource ? m_refreshPeriodSource() : AppSettings::instance()->getLiveDebugRefreshTime();
    // A timer of 0 ms would fire on every pass of the event loop, so at least 1 ms is used.
    return qMax(1, period);
}

// Parameter root, tree, MDI area and single actions may be null, but the link may not: it is
// connected and asked for its state without a check. Connecting to the link before looking at its
// state means no change can be missed in between.
CommissioningManager::CommissioningManager(ConfigFloder *parameterRoot, IoMapping *localMapping,
                                           ExtendMappingSource extendMappings, const QList<QAction *> &actions,
                                           CommissioningLink *link, QTreeWidget *tree, CommissioningMdiArea *mdiArea,
                                           QObject *parent)
    : QObject(parent), m_tree(tree), m_mdiArea(mdiArea), m_link(link), m_extendMappings(std::move(extendMappings)),
      m_localMapping(localMapping), m_actions(actions)
{
    // Pads a short list, so every action index is valid and a null check is enough wherever an
    // action is used.
    while (m_actions.size() < PageActionCount)
        m_actions.append(nullptr);

    if (parameterRoot) {
        m_parameterRoot = cloneCategory(parameterRoot, nullptr);
    } else {
        // An empty category stands in, so the component and the offline loop have a node to work
        // on.
        m_parameterRoot = new CommissioningCategoryNode;
        m_parameterRoot->ownsParameters = false;
    }
    m_parameterComponent = new ConfigParamComponent(m_parameterRoot, this, m_mdiArea);
    if (m_tree) {
        m_tree->addTopLevelItem(m_parameterComponent->treeItem());
        // Runs before the I/O branch is added and so opens only the parameter branch.
        m_tree->expandAll();
    }

    m_monitor = new ModbusAddessMonitor(m_link, this);
    connect(m_link, &CommissioningLink::modbusStateChanged, this, &CommissioningManager::handleModbusStateChanged);
    if (QAction *a = m_actions.at(ReadParameterAction))
        connect(a, &QAction::triggered, this, &CommissioningManager::handleReadParameter);
    if (QAction *a = m_actions.at(WriteParameterAction))
        connect(a, &QAction::triggered, this, &CommissioningManager::handleWriteParameter);
    if (QAction *a = m_actions.at(AutoRefreshAction))
        connect(a, &QAction::toggled, this, &CommissioningManager::handleAutoRefreshAction);
    if (QAction *a = m_actions.at(LoadExtendIoAction))
        connect(a, &QAction::triggered, this, &CommissioningManager::handleLoadExtendIO);

    addIoValuesBranch();
    // The toggled signal comes only on a change, so the state the action already has is applied by
    // hand.
    if (QAction *a = m_actions.at(AutoRefreshAction))
        handleAutoRefreshAction(a->isChecked());
    // A project opened while the link is up is online at once.
    if (m_link->linkState() == 1)
        setOnline(true);
}

CommissioningManager::~CommissioningManager()
{
    // Timers stop and windows close first, then each component goes before the node tree it was
    // built on. Deleting the I/O tree also deletes its parameters, whereas the mirrored system
    // parameters stay with the configuration.
    stopTimers();
    if (m_mdiArea)
        m_mdiArea->closeAllSubWindows();
    delete m_parameterComponent;
    delete m_parameterRoot;
    delete m_ioValuesComponent;
    delete m_ioValuesRoot;
}

// Copies the tree of categories but shares the parameter records, so no node made here may own
// them. Each node adds its flattened list to its parent when it is complete: a folder with
// sections of 2 and 3 parameters ends with 5 rows, in tree order. The caller attaches the returned
// node to the children.
CommissioningCategoryNode *CommissioningManager::cloneCategory(const ConfigListBase *source,
                                                               CommissioningCategoryNode *parent)
{
    auto *node = new CommissioningCategoryNode;
    node->ownsParameters = false;
    if (source->isSection()) {
        const auto *section = static_cast<const ConfigSection *>(source);
        node->name = section->name();
        node->parameters = section->params();
        node->allParameters = section->params();
    } else {
        // Whatever is not a section is cast to a folder unchecked, so a third kind of
        // ConfigListBase would need a branch of its own.
        const auto *folder = static_cast<const ConfigFloder *>(source);
        node->name = folder->name();
        for (const ConfigListBase *child : folder->children())
            node->children.append(cloneCategory(child, node));
    }
    if (parent)
        parent->allParameters.append(node->allParameters);
    return node;
}

// Makes a new parameter from a channel record; the node it is put into becomes its owner.
ConfigParam *CommissioningManager::createIoParameter(const IoMappingRecord &channel)
{
    // A kind outside the table gets the default row: UINT8, no area and no unit.
    const bool known = channel.kind >= 0 && channel.kind < int(sizeof(kindRows) / sizeof(kindRows[0]));
    const KindRow row = known ? kindRows[channel.kind] : KindRow{ConfigParam::UINT8, -1, ""};
    // The area is the one the address assignment gave the channel; only coils and holding
    // registers can be written.
    int partition = partitionOfText(channel.modbusAddressText);
    // Without an area in its text, a channel with a fixed address counts as a discrete input and
    // any other takes the area of its kind. If that is -1 too, the parameter is listed but neither
    // read nor written.
    if (partition < 0)
        partition = channel.hasFixedAddress ? 1 : row.partition;
    auto *p = new ConfigParam;
    p->setName(channel.name);
    p->setAddress(channel.modbusAddress);
    p->setDescription(channel.description);
    p->setPartition(partition);
    p->setDataType(dataTypeOfChannel(channel.type, row.dataType));
    p->setUnit(QString::fromLatin1(row.unit));
    p->setWritable(partition == 0 || partition == 4);
    // A channel without a value range is a flag and accepts 0 or 1. Unknown kinds are caught
    // first, so hasValueRange is asked only about kinds in the table.
    if (!known || !hasValueRange(channel.kind))
        p->setLimits(qlonglong(0), qlonglong(1));
    return p;
}

// A null mapping gives an empty category with its name. The node owns the parameters through its
// first list; the flattened list repeats the same pointers and must not be deleted as well.
CommissioningCategoryNode *CommissioningManager::buildIoNode(const IoMapping *mapping, const QString &name)
{
    auto *node = new CommissioningCategoryNode;
    node->name = name;
    if (mapping)
        for (const IoMappingRecord &r : mapping->records())
            node->parameters.append(createIoParameter(r));
    node->allParameters = node->parameters;
    return node;
}

// The root and "Extend" have no parameters of their own, only the flattened lists of what lies
// below. With 8 local channels and two modules of 4, "Extend" shows 8 rows and the root 16.
// Without modules there is no "Extend" category.
CommissioningCategoryNode *CommissioningManager::buildIoValuesNode(IoMapping *local,
                                                                   const QList<ExtendIoMapping *> &extend)
{
    auto *root = new CommissioningCategoryNode;
    root->name = QStringLiteral("I/O Values");
    CommissioningCategoryNode *localNode = buildIoNode(local, QStringLiteral("Local"));
    root->children.append(localNode);
    root->allParameters.append(localNode->allParameters);
    if (!extend.isEmpty()) {
        auto *extendNode = new CommissioningCategoryNode;
        extendNode->name = QStringLiteral("Extend");
        for (const ExtendIoMapping *m : extend) {
            CommissioningCategoryNode *moduleNode = buildIoNode(m, m->typeName());
            extendNode->children.append(moduleNode);
            extendNode->allParameters.append(moduleNode->allParameters);
        }
        root->children.append(extendNode);
        root->allParameters.append(extendNode->allParameters);
    }
    return root;
}

void CommissioningManager::addIoValuesBranch()
{
    // The source of the extend mappings is asked anew on each call, which is how a reload picks up
    // changed modules.
    m_ioValuesRoot = buildIoValuesNode(m_localMapping, m_extendMappings ? m_extendMappings() : QList<ExtendIoMapping *>());
    m_ioValuesComponent = new ConfigParamComponent(m_ioValuesRoot, this, m_mdiArea);
    if (m_tree)
        m_tree->addTopLevelItem(m_ioValuesComponent->treeItem());
}

// Throws the I/O branch away and builds it again. Windows close before their component and nodes
// are deleted, since an open table would otherwise show parameters that no longer exist.
void CommissioningManager::reloadIoBranch()
{
    if (m_mdiArea)
        m_mdiArea->closeAllSubWindows();
    delete m_ioValuesComponent;
    m_ioValuesComponent = nullptr;
    delete m_ioValuesRoot;
    m_ioValuesRoot = nullptr;
    addIoValuesBranch();
}

void CommissioningManager::handleLoadExtendIO() { reloadIoBranch(); }

bool CommissioningManager::isAutoRefresh() const
{
    QAction *a = m_actions.at(AutoRefreshAction);
    return a && a->isChecked();
}

bool CommissioningManager::isOnlineEditing() const { return m_online && isAutoRefresh(); }

ConfigParamComponent *CommissioningManager::shownComponent() const
{
    return m_mdiArea ? m_mdiArea->currentComponent() : nullptr;
}

// Only sends the request; the value arrives later through the link's signals. Parameters without a
// usable address or area are passed over silently, as is one whose read is still outstanding.
void CommissioningManager::readParameter(ConfigParam *param)
{
    if (!param || param->address() < 0 || !isReadArea(param->partition()))
        return;
    const int size = param->byteSize();
    const bool registers = param->partition() >= 3;
    // The link refuses a read it cannot hold in one reply; a text without bytes has nothing to read.
    if (registers && (size > MaxReadBytes || size < 1))
        return;
    const int key = param->monitorKey();
    if (m_monitor->isInFlight(key))
        return;
    // Marked before the request goes out, so an answer given within the call already finds its
    // key.
    m_monitor->markInFlight(key);
    switch (param->partition()) {
    case 0: m_link->readBit(param->address()); break;
    case 1: m_link->readInputBit(param->address()); break;
    case 3: m_link->readInputRegister(param->address(), size); break;
    // Only area 4 is left here, the others having been handled or turned away above.
    default: m_link->readRegister(param->address(), size); break;
    }
}

// Sends the set value to a coil or to holding registers; the other areas cannot be written and are
// skipped. A parameter without a set value sends nothing.
void CommissioningManager::writeParameter(ConfigParam *param)
{
    if (!param || !param->setValue().isValid() || param->address() < 0)
        return;
    const int type = param->dataType();
    if (param->partition() == 0) {
        m_link->writeBit(param->address(), ConfigParam::toInteger(type, param->setValue()) != 0);
        return;
    }
    if (param->partition() != 4)
        return;
    if (type == ConfigParam::String) {
        QByteArray bytes = param->stringBytes(param->setValue());
        if (bytes.isEmpty() || bytes.size() > MaxReadBytes)
            return;
        // A register holds two bytes, so an odd text gets a NUL at its end: 5 bytes become 6 and
        // fill 3 registers.
        if (bytes.size() % 2)
            bytes.append('\0');
        const int registers = bytes.size() / 2;
        // Long texts go out in several writes. The position counts registers and the bytes are
        // twice that, so a block starting at register 10 takes its data from byte 20.
        for (int first = 0; first < registers; first += MaxWriteRegisters) {
            const int n = qMin(MaxWriteRegisters, registers - first);
            m_link->writeRegisters(param->address() + first, n, bytes.mid(2 * first, 2 * n));
        }
        return;
    }
    const int size = param->byteSize();
    if (size <= 2) {
        // The mask keeps the low 16 bits, so -1 is sent as 65535, its two's complement form.
        m_link->writeRegister(param->address(), ushort(ConfigParam::toInteger(type, param->setValue()) & 0xffff));
        return;
    }
    // Wider values span several registers, 4 bytes making 2. A conversion that yields no full
    // register sends nothing.
    const QByteArray bytes = ConfigParam::toBytes(type, param->setValue());
    if (bytes.size() >= 2)
        m_link->writeRegisters(param->address(), bytes.size() / 2, bytes);
}

void CommissioningManager::handleReadParameter()
{
    ConfigParamComponent *component = shownComponent();
    if (!component)
        return;
    for (ConfigParam *p : component->selectedParameters())
        readParameter(p);
}

void CommissioningManager::handleWriteParameter()
{
    ConfigParamComponent *component = shownComponent();
    if (!component)
        return;
    for (ConfigParam *p : component->selectedParameters()) {
        writeParameter(p);
        // Reads back at once, so the table comes to show what the controller holds and not merely
        // what was sent.
        readParameter(p);
    }
}

// Reading and writing by hand are disabled while the automatic refresh is on.
void CommissioningManager::handleAutoRefreshAction(bool checked)
{
    for (int which : {ReadParameterAction, WriteParameterAction})
        if (QAction *a = m_actions.at(which))
            a->setEnabled(!checked);
}

// Connecting and closing count as offline too, so setOnline(false) can run several times in a row
// and must stand being repeated.
void CommissioningManager::handleModbusStateChanged(int state) { setOnline(state == 1); }

void CommissioningManager::refreshVisibleParameters(ConfigParamComponent *component)
{
    if (!component)
        return;
    for (ConfigParam *p : component->visibleParameters())
        readParameter(p);
}

// -1 means that no timer is running, which makes a second call harmless.
void CommissioningManager::stopTimers()
{
    if (m_readTimer != -1)
        killTimer(m_readTimer);
    if (m_displayTimer != -1)
        killTimer(m_displayTimer);
    m_readTimer = -1;
    m_displayTimer = -1;
}

// A repeated "connected" is ignored, so the running timers keep their rhythm. Every other state
// ends the connection, whether or not there was one.
void CommissioningManager::setOnline(bool connected)
{
    if (connected) {
        if (m_online)
            return;
        m_online = true;
        // Numbers the connections. If the link drops and returns within half a period, the old
        // single shot still carries the former number and does nothing, leaving the start to the
        // new one.
        ++m_connection;
        // The first read goes out now and does not wait for a whole period.
        if (ConfigParamComponent *c = shownComponent(); c && isAutoRefresh())
            refreshVisibleParameters(c);
        const int period = refreshPeriod();
        stopTimers();
        m_readTimer = startTimer(period);
        const int connection = m_connection;
        // The half period gives replies time to arrive before they are drawn. With 1000 ms, reads
        // go out at 1000 and 2000 and the table is redrawn at 500, 1500 and 2500.
        QTimer::singleShot(period / 2, this, [this, connection] {
            // A start left over from a connection that has ended starts nothing.
            if (m_online && connection == m_connection)
                startSeceondTimer();
        });
        return;
    }
    m_online = false;
    stopTimers();
    // Reads lost with the connection must not hold their keys.
    m_monitor->clearInFlight();
    // The flattened lists of the two roots reach the parameters of all sub-categories without
    // walking the trees.
    for (CommissioningCategoryNode *node : {m_ioValuesRoot, m_parameterRoot}) {
        if (!node)
            continue;
        for (ConfigParam *p : node->allParameters) {
            // The last value read is kept as the set value, unless the user has entered one. The
            // device value is then cleared, as nothing is known of it offline.
            if (!p->setValue().isValid())
                p->setSetValueDirect(p->deviceValue());
            p->setDeviceValue(QVariant());
        }
    }
    if (m_mdiArea)
        if (CommissioningTableView *view = m_mdiArea->tableView())
            view->reset();
}

// Redraws once at once and then each period. A display timer already running is replaced, so there
// are never two.
void CommissioningManager::startSeceondTimer()
{
    if (ConfigParamComponent *c = shownComponent())
        c->refreshFromCache();
    if (m_displayTimer != -1)
        killTimer(m_displayTimer);
    m_displayTimer = startTimer(refreshPeriod());
}

void CommissioningManager::timerEvent(QTimerEvent *event)
{
    // Reads are sent only under automatic refresh, but the redraw below runs whenever online, so
    // values read by hand appear too.
    if (event->timerId() == m_readTimer) {
        if (ConfigParamComponent *c = shownComponent(); c && isAutoRefresh())
            refreshVisibleParameters(c);
    } else if (event->timerId() == m_displayTimer) {
        if (ConfigParamComponent *c = shownComponent())
            c->refreshFromCache();
    } else {
        QObject::timerEvent(event);
    }
}
