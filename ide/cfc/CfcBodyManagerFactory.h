// Gives CFC bodies their CFC body manager; every other body goes to the
// factory that was installed before.
#pragma once

#include "BodyManager.h"

class PouInterfaceStore;

class CfcBodyManagerFactory : public BodyManagerFactory
{
public:
    // store: the block catalogue the bodies read their blocks against.
    explicit CfcBodyManagerFactory(const PouInterfaceStore *store, BodyManagerFactory *fallback = nullptr);

    BodyManager *createNew(int bodyType, const QDomElement &bodyElement, PlcPou *pou) override;
    BodyManager *createFromXml(int bodyType, const QDomElement &bodyElement, PlcPou *pou) override;

private:
    const PouInterfaceStore *m_store;
    BodyManagerFactory *m_fallback;
};
