/*
 * Keeps the channel list of an IO mapping together with the undo stack and the table model that
 * work on it. The list is filled from a device catalogue or from stored XML, edited through the
 * model, saved by writeXml, numbered by assignAddresses and packed into bytes by buildIoNode.
 * ExtendIoMapping reuses this for a module that has names of its own and takes less from the
 * catalogue. Undo steps name rows, so replacing the list also clears the stack and runs between
 * the model's beginReplace and endReplace.
 */
#include "IoMapping.h"

#include "IOMappingDelegate.h"
#include "IOMappingModel.h"
#include "IOMappingTableWidget.h"
#include "IoChannelKinds.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"

#include <QHash>
#include <QRegularExpression>

namespace {
const QString ioTag = QStringLiteral("IO");

// Unlike the model's shortOf this does not wrap: "40000" does not fit 16 bits and gives 0, as does
// text that is no number.
qint16 readShort(const QString &text)
{
    bool ok = false;
    const short v = text.toShort(&ok);
    return ok ? v : 0;
}

// Maximums need the wide type, since a counter's 4294967295 does not fit a qint32.
qint64 readLong(const QString &text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? v : 0;
}

qint32 readInt(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : 0;
}

// BOOL channels whose default value is stored: DO, FDI_RESET_COUNTER, DO(FDO), FDO_ENABLE.
bool storesBoolDefault(int kind)
{
    return kind == IO_DO || kind == IO_FDI_RESET_COUNTER || kind == IO_DO_FDO || kind == IO_FDO_ENABLE;
}

// Must run after the stored values are read, because it replaces them: a PT100 channel stored with
// 0 to 100 ends up with -1000 to 8500 and a default of 0. Options without a sensor range change
// nothing.
void applySensorRange(IoMappingRecord &r)
{
    if (const auto range = sensorRange(r.currentOption)) {
        r.minValue = qint16(range->first);
        r.maxValue = range->second;
        r.defaultValue = 0;
    }
}

// Values of a stored channel of the given kind: ranges, BOOL default, fixed address.
void readKindValues(IoMappingRecord &r, int kind, const QDomElement &io)
{
    // A missing or empty attribute leaves the record's value alone, so a catalogue value survives
    // when the saved element has none.
    if (hasValueRange(kind)) {
        const QString def = io.attribute(QStringLiteral("defaultValue"));
        const QString max = io.attribute(QStringLiteral("maxValue"));
        const QString min = io.attribute(QStringLiteral("minValue"));
        if (!def.isEmpty())
            r.defaultValue = readShort(def);
        if (!max.isEmpty())
            r.maxValue = readLong(max);
        if (!min.isEmpty())
            r.minValue = readShort(min);
    } else if (varTypeIndexOf(io.attribute(QStringLiteral("type"))) == VAR_TYPE_BOOL) {
        // A BOOL channel runs from 0 to 1 whatever the element says, so only its default is read,
        // and only for the kinds that store one.
        const QString def = io.attribute(QStringLiteral("defaultValue"));
        if (storesBoolDefault(kind) && !def.isEmpty())
            r.defaultValue = readShort(def);
        r.maxValue = 1;
        r.minValue = 0;
    }
    if (kind == IO_DI_KEY) {
        r.hasFixedAddress = true;
        r.address = io.attribute(QStringLiteral("address"));
        r.modbusAddress = readInt(io.attribute(QStringLiteral("modbusAddress")));
    }
}

// How the addresses of one area are built: the prefixes of the two texts and the number at which
// its Modbus addresses start.
struct Area {
    QString prefix;
    QString modbusPrefix;
    int base;
};

// Keyed by channel kind. Kinds 4 and 10 have no entry because areaOf turns them into 0 and 2.
const QHash<int, Area> areas = {
    {0, {QStringLiteral("%IX0."), QStringLiteral("1x"), 0}},    {1, {QStringLiteral("%IW1."), QStringLiteral("3x"), 0}},
    {2, {QStringLiteral("%QX0."), QStringLiteral("0x"), 0}},    {3, {QStringLiteral("%QW1."), QStringLiteral("4x"), 0}},
    {5, {QStringLiteral("%MD5."), QStringLiteral("3x"), 500}},  {6, {QStringLiteral("%MD16."), QStringLiteral("3x"), 600}},
    {7, {QStringLiteral("%MX6."), QStringLiteral("0x"), 500}},  {8, {QStringLiteral("%MW17."), QStringLiteral("4x"), 500}},
    {11, {QStringLiteral("%MX11."), QStringLiteral("0x"), 550}}, {12, {QStringLiteral("%MW12."), QStringLiteral("4x"), 550}},
    {13, {QStringLiteral("%MW13."), QStringLiteral("4x"), 560}},
};

// DI and DI(FDI) channels share one run of numbers in list order, and so do DO and DO(FDO).
int areaOf(int kind)
{
    if (kind == IO_DI_FDI)
        return 0;
    if (kind == IO_DO_FDO)
        return 2;
    return kind;
}

// Pads to at least four digits: 7 becomes "0007", while 12345 keeps its five.
QString padded(qint64 number) { return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')); }

// Low byte first: 1000 is stored as E8 03. Higher bits of the value are dropped, and the array
// must already reach offset + 1.
void put16(QByteArray &bytes, int offset, qint64 value)
{
    bytes[offset] = char(value & 0xff);
    bytes[offset + 1] = char((value >> 8) & 0xff);
}
} // namespace

IoMapping::IoMapping(QObject *parent) : QObject(parent), m_model(std::make_unique<IOMappingModel>(this)) { }

// Destroying m_model needs the complete IOMappingModel type, which is included here.
IoMapping::~IoMapping() = default;

void IoMapping::replayCellValue(int row, int column, const QVariant &value) { m_model->replay(row, column, value); }

// The caller owns the returned view. The model stays with the mapping, as setModel takes no
// ownership, so the view must not outlive the mapping. Views made here share the one model and so
// show the same edits.
IOMappingTableWidget *IoMapping::createTableView()
{
    auto *view = new IOMappingTableWidget(this);
    // The model has to be set before the widths, because the header ignores a width for a column
    // it does not have yet.
    view->setModel(m_model.get());
    view->setItemDelegate(new IOMappingDelegate(view));
    view->setColumnWidth(IOMappingModel::NameColumn, 150);
    view->setColumnWidth(IOMappingModel::OptionColumn, 120);
    view->setColumnWidth(IOMappingModel::ModbusAddressColumn, 110);
    view->setColumnWidth(IOMappingModel::DescriptionColumn, 400);
    return view;
}

// The catalogue decides which channels exist, so it is read first. The saved values are then laid
// over channels of the same name, and a saved channel that the catalogue lacks is dropped.
void IoMapping::resetFromCatalogue(const QDomElement &catalogue, const QDomElement &saved)
{
    m_undoStack.clear();
    m_model->beginReplace();
    m_records.clear();
    readCatalogue(catalogue);
    applySavedValues(saved);
    m_model->endReplace();
}

// Here the stored element is the only source, so kinds, types and options come from it as well.
void IoMapping::resetFromXml(const QDomElement &element)
{
    m_undoStack.clear();
    m_model->beginReplace();
    m_records.clear();
    readXml(element);
    m_model->endReplace();
}

// With localIo the range, default and fixed address follow from the kind. Without it only BOOL
// channels get a range here, and others keep the record's initial values unless their first option
// has a sensor range.
IoMappingRecord IoMapping::channelFromCatalogue(const QDomElement &io, bool localIo)
{
    IoMappingRecord r;
    r.kind = ioKindOf(io.attribute(QStringLiteral("Type")));
    r.name = io.attribute(QStringLiteral("Name"));
    r.type = io.attribute(QStringLiteral("DataType"));
    r.description = io.attribute(QStringLiteral("Description"));
    if (localIo) {
        if (hasValueRange(r.kind)) {
            const QString def = io.attribute(QStringLiteral("DefaultValue"));
            const QString max = io.attribute(QStringLiteral("maxValue"));
            const QString min = io.attribute(QStringLiteral("minValue"));
            if (!def.isEmpty())
                r.defaultValue = readShort(def);
            if (!max.isEmpty())
                r.maxValue = readShort(max);
            if (!min.isEmpty())
                r.minValue = readShort(min);
        }
        // The tables win over the catalogue attributes read above. An AO channel gets 0 to 1000 in
        // any case, but keeps its catalogue DefaultValue because kindDefaults has no entry for it.
        if (const auto range = kindRange(r.kind)) {
            r.minValue = qint16(range->first);
            // Through quint32 the table's -1 becomes 4294967295 and is stored as a positive
            // number.
            r.maxValue = quint32(range->second);
        }
        if (const auto def = kindDefault(r.kind))
            r.defaultValue = *def;
        if (r.kind == IO_DI_KEY) {
            r.hasFixedAddress = true;
            r.address = io.attribute(QStringLiteral("Address"));
            r.modbusAddress = readInt(io.attribute(QStringLiteral("ModbusAddress")));
        }
    }
    for (const QDomElement &s : xmlChildElements(io, QStringLiteral("SupportSignal")))
        r.options << s.text();
    if (!localIo && r.type.toUpper() == QLatin1String("BOOL")) {
        r.maxValue = 1;
        r.minValue = 0;
        r.defaultValue = 0;
    }
    // The first option listed is the initial choice. This step comes last so that its sensor range
    // replaces the kind's: an AI channel that starts with PT100 gets -1000 to 8500, not 0 to 1000.
    if (!r.options.isEmpty()) {
        r.currentOption = r.options.first();
        applySensorRange(r);
    }
    return r;
}

void IoMapping::readCatalogue(const QDomElement &element)
{
    for (const QDomElement &io : xmlChildElements(element, ioTag))
        m_records << channelFromCatalogue(io, true);
}

// The element is passed by value, but a QDomElement is a handle to a shared node, so the caller's
// document is changed. The attribute names are those readStoredChannels expects and differ from
// the catalogue's, such as ioType for Type.
void IoMapping::writeXml(QDomElement element) const
{
    for (const IoMappingRecord &r : m_records) {
        QDomElement io = xmlCreateElement(element, ioTag);
        xmlSetAttribute(io, QStringLiteral("ioType"), ioKindName(r.kind));
        xmlSetAttribute(io, QStringLiteral("name"), r.name);
        xmlSetAttribute(io, QStringLiteral("variable"), r.variable);
        xmlSetAttribute(io, QStringLiteral("defaultVariable"), r.defaultVariable);
        xmlSetAttribute(io, QStringLiteral("type"), r.type);
        xmlSetAttribute(io, QStringLiteral("currentOption"), r.currentOption);
        xmlSetAttribute(io, QStringLiteral("description"), r.description);
        if (hasValueRange(r.kind) || storesBoolDefault(r.kind))
            xmlSetAttribute(io, QStringLiteral("defaultValue"), QString::number(r.defaultValue));
        if (hasValueRange(r.kind)) {
            xmlSetAttribute(io, QStringLiteral("maxValue"), QString::number(r.maxValue));
            xmlSetAttribute(io, QStringLiteral("minValue"), QString::number(r.minValue));
        }
        // Other addresses are not saved, since assignAddresses works them out again from the order
        // of the channels.
        if (r.hasFixedAddress) {
            xmlSetAttribute(io, QStringLiteral("address"), r.address);
            xmlSetAttribute(io, QStringLiteral("modbusAddress"), QString::number(r.modbusAddress));
        }
        QDomElement options = xmlCreateElement(io, QStringLiteral("options"));
        for (const QString &o : r.options)
            xmlSetAttribute(xmlCreateElement(options, QStringLiteral("option")), QStringLiteral("name"), o);
    }
}

void IoMapping::readStoredChannels(const QDomElement &element)
{
    for (const QDomElement &io : xmlChildElements(element, ioTag)) {
        IoMappingRecord r;
        r.kind = ioKindOf(io.attribute(QStringLiteral("ioType")));
        readKindValues(r, r.kind, io);
        r.description = io.attribute(QStringLiteral("description"));
        r.name = io.attribute(QStringLiteral("name"));
        r.variable = io.attribute(QStringLiteral("variable"));
        r.defaultVariable = io.attribute(QStringLiteral("defaultVariable"));
        r.type = io.attribute(QStringLiteral("type"));
        r.currentOption = io.attribute(QStringLiteral("currentOption"));
        applySensorRange(r);
        for (const QDomElement &o :
             xmlChildElements(xmlFindChildElement(io, QStringLiteral("options")), QStringLiteral("option")))
            r.options << o.attribute(QStringLiteral("name"));
        m_records << r;
    }
}

// ExtendIoMapping reads its names in its own version of this; both share the channel loop.
void IoMapping::readXml(const QDomElement &element) { readStoredChannels(element); }

void IoMapping::applySavedValues(const QDomElement &element)
{
    for (const QDomElement &io : xmlChildElements(element, ioTag)) {
        const int index = findChannel(io.attribute(QStringLiteral("name")));
        if (index < 0)
            continue;
        IoMappingRecord &r = m_records[index];
        // The catalogue's kind, not the saved ioType, decides which attributes are read. Name,
        // type and option list also stay as the catalogue gave them.
        readKindValues(r, r.kind, io);
        r.description = io.attribute(QStringLiteral("description"));
        r.variable = io.attribute(QStringLiteral("variable"));
        r.defaultVariable = io.attribute(QStringLiteral("defaultVariable"));
        r.currentOption = io.attribute(QStringLiteral("currentOption"));
        applySensorRange(r);
    }
}

// Rebuilds the list from another catalogue while keeping what the user entered. Old channels are
// looked up by exact name first and then by the name without its parenthesised parts. An old
// channel that matches nothing is dropped, and a new one without a match keeps its catalogue
// values.
void IoMapping::refreshFromCatalogue(const QDomElement &element)
{
    // The match is non-greedy, so each bracketed part goes separately: "X(1)Y(2)" becomes "XY".
    static const QRegularExpression parts(QStringLiteral("\\(.*?\\)"));
    QHash<QString, int> byName, byShortName;
    for (int i = 0; i < m_records.size(); ++i) {
        const QString &name = m_records[i].name;
        byName.insert(name, i);
        if (name.contains(parts))
            byShortName.insert(QString(name).remove(parts), i);
    }
    // Serves the matches by short name. The signal option is not copied and stays the catalogue's.
    auto carry = [this](IoMappingRecord &to, int from) {
        const IoMappingRecord &old = m_records[from];
        to.variable = old.variable;
        to.defaultVariable = old.defaultVariable;
        to.maxValue = old.maxValue;
        to.minValue = old.minValue;
        to.defaultValue = old.defaultValue;
    };
    // Built beside m_records, because the loop still reads the old channels through the indexes in
    // the two hashes.
    QList<IoMappingRecord> fresh;
    for (const QDomElement &io : xmlChildElements(element, ioTag)) {
        const QString name = io.attribute(QStringLiteral("Name"));
        IoMappingRecord r = channelFromCatalogue(io, true);
        if (byName.contains(name)) {
            // The channel is the new model's (its kind, signals, description); the user's
            // variable stays, and so do the values and signal chosen where they still apply.
            const IoMappingRecord &old = m_records[byName.value(name)];
            r.variable = old.variable;
            r.defaultVariable = old.defaultVariable;
            // If the user had chosen PT100 and the new channel offers only 0-10V, the old range
            // belongs to a signal that is gone, so the catalogue's option and values stay.
            if (old.kind == r.kind && (r.options.isEmpty() || r.options.contains(old.currentOption))) {
                r.currentOption = old.currentOption;
                r.maxValue = old.maxValue;
                r.minValue = old.minValue;
                r.defaultValue = old.defaultValue;
            }
            fresh << r;
            continue;
        }
        // Works in both directions: an old "X1(A)" is found for a new "X1", and an old "X1" for a
        // new "X1(A)". An old "X1(A)" does not match a new "X1(B)".
        if (byShortName.contains(r.name)) {
            carry(r, byShortName.value(r.name));
        } else if (r.name.contains(parts)) {
            const QString shortName = QString(r.name).remove(parts);
            if (byName.contains(shortName))
                carry(r, byName.value(shortName));
        }
        fresh << r;
    }
    // Recorded edits name rows of the old list.
    m_undoStack.clear();
    m_model->beginReplace();
    m_records = fresh;
    m_model->endReplace();
}

// If names repeat, the first channel is found; -1 means there is none.
int IoMapping::findChannel(const QString &name) const
{
    for (int i = 0; i < m_records.size(); ++i)
        if (m_records[i].name == name)
            return i;
    return -1;
}

// The four numbers go in and come back advanced, so a caller can number several mappings in one
// run by passing the same variables. The other areas start from 0 in each call.
void IoMapping::assignAddresses(quint32 &nextDI, quint32 &nextDO, quint32 &nextAI, quint32 &nextAO)
{
    QHash<int, quint32> counters = {{0, nextDI}, {1, nextAI}, {2, nextDO}, {3, nextAO}};
    for (IoMappingRecord &r : m_records) {
        // A fixed address takes no number from the counters, so the channels after it are numbered
        // as if it were not there.
        if (r.hasFixedAddress) {
            r.modbusAddressText = QStringLiteral("1x") + padded(r.modbusAddress);
            continue;
        }
        const int a = areaOf(r.kind);
        const Area area = areas.value(a, Area{QString(), QString(), 0});
        // operator[] adds a missing area with the count 0, which is how the areas outside the four
        // parameters start.
        quint32 &n = counters[a];
        r.address = area.prefix + QString::number(n);
        // A UDINT is 32 bits wide and takes two 16-bit Modbus registers, so its number is doubled.
        // The third UDINT of area 5 has n = 2 and gets 500 + 4 = 504, shown as "3x0505" because
        // the text counts from 1.
        const qint64 modbus = area.base + (r.type.toUpper() == QLatin1String("UDINT") ? 2 * qint64(n) : qint64(n));
        r.modbusAddress = qint32(modbus);
        r.modbusAddressText = area.modbusPrefix + padded(modbus + 1);
        ++n;
    }
    nextDI = counters.value(0);
    nextAI = counters.value(1);
    nextDO = counters.value(2);
    nextAO = counters.value(3);
    countChannels();
    // An empty list would give a last row of -1, which is no valid index.
    if (!m_records.isEmpty())
        emit m_model->dataChanged(m_model->index(0, IOMappingModel::AddressColumn),
                                  m_model->index(m_records.size() - 1, IOMappingModel::ModbusAddressColumn));
}

// DI and DI(FDI) are counted apart here, as are DO and DO(FDO), while the head made by buildIoNode
// adds each pair together.
void IoMapping::countChannels()
{
    m_ai = m_di = m_ao = m_do = m_fdi = m_fdo = 0;
    for (const IoMappingRecord &r : m_records) {
        switch (r.kind) {
        case IO_AI:
            ++m_ai;
            break;
        case IO_DI:
            ++m_di;
            break;
        case IO_AO:
            ++m_ao;
            break;
        case IO_DO:
            ++m_do;
            break;
        case IO_DI_FDI:
            ++m_fdi;
            break;
        case IO_DO_FDO:
            ++m_fdo;
            break;
        default:
            break;
        }
    }
}

// The local channels go out as module 0.
QByteArray IoMapping::localNodeData(const QString &modelName, QString *error) const
{
    return buildIoNode(modelName, 0, error);
}

// Returns an 80-byte head followed by 25 bytes for each AI, AO, DI(FDI) and DO(FDO) channel. The
// head holds the module index in byte 0, the name from 1, the device id from 37 and seven counts
// from 41; the rest stays zero. On failure the result is empty and the reason goes to error, which
// may be null.
QByteArray IoMapping::buildIoNode(const QString &name, int moduleIndex, QString *error) const
{
    // The head describes the records that follow it: counted from the channels as they are now.
    int ai = 0, di = 0, ao = 0, dOut = 0, fdi = 0, fdo = 0;
    for (const IoMappingRecord &r : m_records) {
        ai += r.kind == IO_AI;
        di += r.kind == IO_DI;
        ao += r.kind == IO_AO;
        dOut += r.kind == IO_DO;
        fdi += r.kind == IO_DI_FDI;
        fdo += r.kind == IO_DO_FDO;
    }
    // Two AI, one AO, eight DI and two DI(FDI) channels give 2, 10, 2, 1, 0, 0, 5. The last count
    // is the number of records that follow, so the node is 80 + 5 * 25 = 205 bytes long.
    const int counts[] = {ai, di + fdi, fdi, ao, dOut + fdo, fdo, ai + ao + fdi + fdo};
    // Each count and the module index must fit one byte. The sum is tested too: 200 AI and 100 AO
    // channels are refused because 300 records cannot be counted.
    for (int c : counts)
        if (c > 255 || moduleIndex < 0 || moduleIndex > 255) {
            if (error)
                *error = QStringLiteral("too many IO channels in ") + name;
            return QByteArray();
        }
    QByteArray node(80, '\0');
    node[0] = char(moduleIndex);
    // The name field is 36 bytes: longer names are cut, shorter ones are followed by zeros, and a
    // character above 255 becomes a zero byte.
    for (int i = 0; i < name.size() && i < 36; ++i) {
        const ushort c = name.at(i).unicode();
        node[1 + i] = char(c < 256 ? c : 0);
    }
    // A name missing from the table gives the id 0. The id is stored low byte first.
    const quint32 id = simulationExtendDeviceIds.value(name, 0);
    for (int i = 0; i < 4; ++i)
        node[37 + i] = char((id >> (8 * i)) & 0xff);
    for (int i = 0; i < 7; ++i)
        node[41 + i] = char(counts[i]);
    // Indexed by the record types 1 to 4, so slot 0 stays unused. Channels are numbered from 0
    // within their type, not across the list.
    int index[5] = {0, 0, 0, 0, 0};
    for (const IoMappingRecord &r : m_records) {
        int type = 0, mode = 0;
        switch (r.kind) {
        case IO_AI:
            type = 1;
            mode = aiSignalCode(r.currentOption);
            break;
        case IO_AO:
            type = 2;
            mode = aoSignalCode(r.currentOption);
            break;
        case IO_DI_FDI:
            type = 3;
            // Any option other than exactly "FDI" gives mode 1, an empty one included.
            mode = r.currentOption == QLatin1String("FDI") ? 2 : 1;
            break;
        case IO_DO_FDO:
            type = 4;
            mode = r.currentOption == QLatin1String("FDO") ? 16 : 13;
            break;
        default:
            // DI and DO channels appear only in the counts of the head; the remaining kinds do not
            // appear in the node at all.
            continue;
        }
        QByteArray record(25, '\0');
        record[0] = char(type);
        record[1] = char(index[type]++);
        record[2] = char(mode);
        // Only the analog types fill bytes 3 to 8 with default, minimum and maximum; in the other
        // records they stay zero.
        if (type <= 2) {
            // The controller would scale by an empty range: such a channel never reaches it.
            if (r.minValue > qint16(r.maxValue)) {
                if (error)
                    *error = QStringLiteral("%1 of %2: Min Value %3 is above Max Value %4")
                                 .arg(r.name, name)
                                 .arg(r.minValue)
                                 .arg(qint16(r.maxValue));
                return QByteArray();
            }
            put16(record, 3, r.defaultValue);
            put16(record, 5, r.minValue);
            put16(record, 7, r.maxValue);
        }
        node += record;
    }
    return node;
}

ExtendIoMapping::ExtendIoMapping(QObject *parent) : IoMapping(parent) { }

// The name starts out equal to the type name; readXml can replace both.
ExtendIoMapping::ExtendIoMapping(const QString &typeName, QObject *parent)
    : IoMapping(parent), m_typeName(typeName), m_name(typeName)
{
}

void ExtendIoMapping::readCatalogue(const QDomElement &element)
{
    for (const QDomElement &io : xmlChildElements(element, ioTag))
        m_records << channelFromCatalogue(io, false);
}

// The module's names go on the element itself and the channels below it, which is the layout
// readXml takes apart.
void ExtendIoMapping::writeXml(QDomElement element) const
{
    xmlSetAttribute(element, QStringLiteral("name"), m_name);
    xmlSetAttribute(element, QStringLiteral("typeName"), m_typeName);
    IoMapping::writeXml(element);
}

void ExtendIoMapping::readXml(const QDomElement &element)
{
    m_name = element.attribute(QStringLiteral("name"));
    m_typeName = element.attribute(QStringLiteral("typeName"));
    readStoredChannels(element);
}

// The type name is used rather than m_name, because buildIoNode looks up the device id by it;
// renaming a module leaves its node data unchanged.
QByteArray ExtendIoMapping::moduleNodeData(int moduleIndex, QString *error) const
{
    return buildIoNode(m_typeName, moduleIndex, error);
}
