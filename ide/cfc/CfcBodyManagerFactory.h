// Gives CFC bodies their CFC body manager; every other body goes to the
// factory that was installed before.
#pragma once

#include "project/BodyManager.h"

class PouInterfaceStore;

class EditorHost;

class CfcBodyManagerFactory : public BodyManagerFactory
{
public:
    // store: the block catalogue the bodies read their blocks against.
    explicit CfcBodyManagerFactory(const PouInterfaceStore *store, BodyManagerFactory *fallback = nullptr);

    BodyManager *createNew(int bodyType, const QDomElement &bodyElement, PlcPou *pou) override;
    BodyManager *createFromXml(int bodyType, const QDomElement &bodyElement, PlcPou *pou) override;
    // The page and project around the bodies it makes; the owner of both hands it over.
    void setEditorHost(EditorHost *host) { m_host = host; }

private:
    const PouInterfaceStore *m_store;
    EditorHost *m_host = nullptr;
    BodyManagerFactory *m_fallback;
};
