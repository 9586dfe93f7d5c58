/*
 * Builds a manager for each body by its type. CFC bodies are made by CFCManager from the body
 * element, the POU and the block catalogue, then fitted out in one shared step. Other types go to
 * the fallback factory, or to the base class when there is none.
 */
#include "CfcBodyManagerFactory.h"

#include "CFCManager.h"

CfcBodyManagerFactory::CfcBodyManagerFactory(const PouInterfaceStore *store, BodyManagerFactory *fallback)
    : m_store(store), m_fallback(fallback)
{ }

BodyManager *CfcBodyManagerFactory::createNew(int bodyType, const QDomElement &bodyElement, PlcPou *pou)
{
    if (bodyType == BodyManager::CfcBody)
        return handedOn(CFCManager::createNew(bodyElement, pou, m_store));
    return m_fallback ? m_fallback->createNew(bodyType, bodyElement, pou)
                      : BodyManagerFactory::createNew(bodyType, bodyElement, pou);
}

BodyManager *CfcBodyManagerFactory::createFromXml(int bodyType, const QDomElement &bodyElement, PlcPou *pou)
{
    if (bodyType == BodyManager::CfcBody)
        return handedOn(CFCManager::createFromXml(bodyElement, pou, m_store));
    return m_fallback ? m_fallback->createFromXml(bodyType, bodyElement, pou)
                      : BodyManagerFactory::createFromXml(bodyType, bodyElement, pou);
}

CFCManager *CfcBodyManagerFactory::handedOn(CFCManager *manager) const
{
    // The manager gets the pointers held at this moment, so a later setter call on the factory
    // does not reach it.
    manager->setEditorHost(m_host);
    manager->setPrompts(m_prompts);
    manager->setMonitorValues(m_monitorValues);
    return manager;
}
