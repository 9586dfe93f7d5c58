/*
 * Reports monitoring through the element's network, false without one, and reads BOOL attributes
 * by taking the helper's 0 as true.
 */
#include "LdElement.h"

#include "LdNetwork.h"
#include "foundation/Utils.h"

bool LdElement::isMonitored() const { return m_network && m_network->isMonitoring(); }

bool ldBoolAttribute(const QDomElement &e, const QString &name) { return xmlGetBoolAttribute(e, name) == 0; }
