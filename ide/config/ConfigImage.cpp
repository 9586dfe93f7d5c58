/*
 * Turns the configuration into the controller's binary image in steps that the caller runs in
 * order. stopStateNode packs the stop settings and output defaults, collectNodes puts that node
 * behind the parameter and IO nodes, checkNodes names the first limit broken, and build lays the
 * nodes out as a file. build tests no limits itself, so checkNodes has to come before it.
 */
#include "ConfigImage.h"

#include "foundation/Checksum.h"
#include "IoChannelKinds.h"
#include "IoMapping.h"
#include "NormalConfigManager.h"

#include <QMap>

namespace {
// Stores the low byte first: 308, which is 0x0134, becomes 34 01. Bits above the sixteenth are
// dropped.
void put16(QByteArray &bytes, int offset, quint32 value)
{
    bytes[offset] = char(value & 0xff);
    bytes[offset + 1] = char((value >> 8) & 0xff);
}

// The output number of an address of that prefix, -1 for any other address.
int outputNumber(const QString &address, const QString &prefix)
{
    // With the prefix "%QX0.", the address "%QX0.17" gives 17, while a remainder that is not a
    // whole number gives -1.
    if (!address.startsWith(prefix))
        return -1;
    bool ok = false;
    const int n = address.mid(prefix.size()).toInt(&ok);
    return ok ? n : -1;
}

// Lengths of the system nodes the controller takes; 5 (IO) and 11 (stop state) come from here.
const QMap<int, int> sectionLengths = {{1, 38}, {2, 53}, {3, 70}, {4, 199}, {6, 38}, {7, 1}, {8, 6}, {9, 30}, {10, 60}};
} // namespace

QByteArray ConfigImage::stopStateNode(quint8 divisionByZero, quint8 stopOutput, const IoMapping *local,
                                      const QList<ExtendIoMapping *> &modules)
{
    // The 308 bytes are two settings, two bytes left zero, 240 bytes from offset 4 and 32 words
    // from offset 244. Outputs that no record names keep the default zero.
    QByteArray node(308, '\0');
    node[0] = char(divisionByZero);
    node[1] = char(stopOutput);
    QList<const IoMapping *> mappings;
    if (local)
        mappings << local;
    for (const ExtendIoMapping *m : modules)
        mappings << m;
    for (const IoMapping *m : mappings)
        for (const IoMappingRecord &r : m->records()) {
            if (r.kind == IO_DO || r.kind == IO_DO_FDO) {
                const int n = outputNumber(r.address, QStringLiteral("%QX0."));
                // %QX0.17 lands in byte 21. The upper bound keeps a larger number from running
                // into the words that start at 244.
                if (n >= 0 && n < 240)
                    node[4 + n] = char(r.defaultValue & 0xff);
            } else if (r.kind == IO_AO) {
                const int n = outputNumber(r.address, QStringLiteral("%QW1."));
                // %QW1.3 takes bytes 250 and 251. Number 31 fills the last two bytes of the node,
                // so 32 and above are skipped.
                if (n >= 0 && n < 32)
                    put16(node, 244 + 2 * n, quint16(r.defaultValue));
            }
        }
    return node;
}

QList<ConfigImageNode> ConfigImage::collectNodes(const NormalConfigManager *parameters, const IoMapping *local,
                                                 const QString &modelName, const QList<ExtendIoMapping *> &modules,
                                                 const QByteArray &stopNode, QString *error)
{
    QList<ConfigImageNode> nodes;
    // Sections not marked for download stay out of the image. The id is cut to eight bits because
    // its table entry has one byte for it.
    if (parameters)
        for (const ConfigSection *s : parameters->sections())
            if (s->isDownloaded())
                nodes << ConfigImageNode{s->mainSectionIndex() & 0xff, s->toByteArray()};
    QString reason;
    if (local) {
        // Empty data is the sign of failure. The nodes gathered so far are then discarded, so the
        // caller never gets a partial list; error is written only in that case and must not be
        // null.
        const QByteArray data = local->localNodeData(modelName, &reason);
        if (data.isEmpty()) {
            *error = reason;
            return {};
        }
        nodes << ConfigImageNode{5, data};
    }
    for (int i = 0; i < modules.size(); ++i) {
        // Modules are numbered from 1 in bus order, so the first in the list is built as module 1.
        const QByteArray data = modules[i]->moduleNodeData(i + 1, &reason);
        if (data.isEmpty()) {
            *error = reason;
            return {};
        }
        nodes << ConfigImageNode{5, data};
    }
    nodes << ConfigImageNode{11, stopNode};
    return nodes;
}

QString ConfigImage::checkNodes(const QList<ConfigImageNode> &nodes, int moduleCount)
{
    if (moduleCount > MaxModules)
        return QStringLiteral("more than %1 expansion modules").arg(MaxModules);
    if (nodes.size() > MaxNodes)
        return QStringLiteral("%1 nodes, the controller takes at most %2").arg(nodes.size()).arg(MaxNodes);
    // Two bytes of count, 33 zero bytes and five table bytes for each node; three nodes thus start
    // at 50 before their data is added in the loop. This must match the layout that build writes.
    int body = 2 + 33 + 5 * nodes.size();
    for (const ConfigImageNode &n : nodes) {
        body += n.data.size();
        if (n.data.size() > MaxNode)
            return QStringLiteral("node %1 has %2 bytes, the controller takes at most %3")
                .arg(n.id)
                .arg(n.data.size())
                .arg(MaxNode);
        // IO nodes have no fixed length, so only the general limit above applies to them. Both ids
        // leave the loop here because sectionLengths does not list them.
        if (n.id == 5 || n.id == 11) {
            if (n.id == 11 && n.data.size() != 308)
                return QStringLiteral("node 11 has %1 bytes, the controller expects 308").arg(n.data.size());
            continue;
        }
        if (!sectionLengths.contains(n.id))
            return QStringLiteral("node id %1 is not one the controller knows").arg(n.id);
        if (n.data.size() != sectionLengths.value(n.id))
            return QStringLiteral("node %1 has %2 bytes, the controller expects %3")
                .arg(n.id)
                .arg(n.data.size())
                .arg(sectionLengths.value(n.id));
    }
    // Sixteen nodes of at most 1024 bytes stay below this; kept for the controller's own rule.
    if (body > MaxBody)
        return QStringLiteral("%1 bytes, the controller takes at most %2").arg(body).arg(MaxBody);
    return QString();
}

QByteArray ConfigImage::build(const QList<ConfigImageNode> &nodes)
{
    QByteArray table, data;
    for (const ConfigImageNode &n : nodes) {
        // An entry is the id, the length and the offset, which counts from the start of the data
        // area and not of the file. Nodes of 38 and 53 bytes get the offsets 0 and 38.
        QByteArray entry(5, '\0');
        entry[0] = char(n.id & 0xff);
        put16(entry, 1, quint32(n.data.size()));
        put16(entry, 3, quint32(data.size()));
        table += entry;
        data += n.data;
    }
    QByteArray body(35, '\0');
    put16(body, 0, quint32(nodes.size()));
    body += table;
    body += data;
    // The checksum covers count, zero bytes, table and data, so it can be taken only once the body
    // is complete.
    const quint16 crc = crc16OfByteArray(body);
    QByteArray file(6, '\0');
    // The length counts the body alone; the file is six bytes longer.
    const quint32 length = quint32(body.size());
    for (int i = 0; i < 4; ++i)
        file[i] = char((length >> (8 * i)) & 0xff);
    put16(file, 4, crc);
    return file + body;
}
