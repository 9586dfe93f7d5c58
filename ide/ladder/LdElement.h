// An element with a local id in a network.
#pragma once

#include <QDomElement>
#include <QString>

#include "LdElementTypeInterface.h"

class LdNetwork;

class LdElement : public LdElementTypeInterface
{
public:
    explicit LdElement(int localId) : m_localId(localId) { }
    int localId() const { return m_localId; }
    void setLocalId(int id) { m_localId = id; }
    LdNetwork *network() const { return m_network; }
    void setNetwork(LdNetwork *network) { m_network = network; }
    bool isMonitored() const;

private:
    int m_localId;
    LdNetwork *m_network = nullptr;
};

// A BOOL attribute of an element record that reads as true.
bool ldBoolAttribute(const QDomElement &e, const QString &name);
