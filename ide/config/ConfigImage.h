// The configuration image "config.bin": the downloaded system-parameter sections,
// the IO node of the local IO and of each expansion module and the stop-state
// node, behind a node table, checked against what the controller accepts.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class ExtendIoMapping;
class IoMapping;
class NormalConfigManager;

struct ConfigImageNode
{
    int id;
    QByteArray data;
};

namespace ConfigImage {
// The controller's limits: beyond them it refuses the image or drops nodes silently.
constexpr int MaxNodes = 16;
constexpr int MaxBody = 32768;
constexpr int MaxNode = 1024;
constexpr int MaxModules = 7;

// Division-by-zero control and stop output value, then the default of each output by its
// number: %QX0.n (DO and DO(FDO)) in byte n of 240, %QW1.n (AO) in word n of 32.
QByteArray stopStateNode(quint8 divisionByZero, quint8 stopOutput, const IoMapping *local,
                         const QList<ExtendIoMapping *> &modules);
// The nodes in image order; without system parameters the IO and stop-state nodes alone.
// Empty, with the reason in error, when an IO node cannot be built.
QList<ConfigImageNode> collectNodes(const NormalConfigManager *parameters, const IoMapping *local,
                                    const QString &modelName, const QList<ExtendIoMapping *> &modules,
                                    const QByteArray &stopNode, QString *error);
// Why the controller would not take these nodes whole; empty when it would.
QString checkNodes(const QList<ConfigImageNode> &nodes, int moduleCount);
// The file: length, CRC-16/XMODEM of the body, node count, 33 zero bytes, table, data.
QByteArray build(const QList<ConfigImageNode> &nodes);
} // namespace ConfigImage
