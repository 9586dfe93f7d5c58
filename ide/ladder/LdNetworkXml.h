// A ladder network's XML: its "network" record read into a rung graph, or kept
// opaque when it is no sound rung, and written back.
#pragma once

#include <QDomElement>
#include <QString>

class LdManager;
class LdNetwork;

class LdNetworkXml
{
public:
    // Every local id read raises maxLocalId.
    static LdNetwork *read(LdManager *manager, const QDomElement &network, int &maxLocalId);
    // Read, then renumbered from counter + 1 on; counter ends at the last id given.
    static LdNetwork *readWithNewIds(LdManager *manager, const QDomElement &network, int &counter);
    // The record's content and attributes; an opaque network's as it was read.
    static void write(const LdNetwork &network, QDomElement &record);
    static void writeNetworkElement(const LdNetwork &network, QDomElement &parent);
    // One "network" element as text.
    static QString toText(const LdNetwork &network);

private:
    static bool readGraph(LdNetwork &network, const QDomElement &record, QString *why);
};
