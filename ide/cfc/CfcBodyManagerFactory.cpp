#include "CfcBodyManagerFactory.h"

#include "CFCManager.h"

CfcBodyManagerFactory::CfcBodyManagerFactory(const PouInterfaceStore *store, BodyManagerFactory *fallback)
    : m_store(store), m_fallback(fallback)
{ }

BodyManager *CfcBodyManagerFactory::createNew(int bodyType, const QDomElement &bodyElement, PlcPou *pou)
{
    if (bodyType == BodyManager::CfcBody) {
        CFCManager *manager = CFCManager::createNew(bodyElement, pou, m_store);
        manager->setEditorHost(m_host);
        return manager;
    }
    return m_fallback ? m_fallback->createNew(bodyType, bodyElement, pou)
                      : BodyManagerFactory::createNew(bodyType, bodyElement, pou);
}

BodyManager *CfcBodyManagerFactory::createFromXml(int bodyType, const QDomElement &bodyElement, PlcPou *pou)
{
    if (bodyType == BodyManager::CfcBody) {
        CFCManager *manager = CFCManager::createFromXml(bodyElement, pou, m_store);
        manager->setEditorHost(m_host);
        return manager;
    }
    return m_fallback ? m_fallback->createFromXml(bodyType, bodyElement, pou)
                      : BodyManagerFactory::createFromXml(bodyType, bodyElement, pou);
}
