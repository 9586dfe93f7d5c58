// Gives CFC bodies their CFC body manager; every other body goes to the
// fallback factory, a plain body without one.
#pragma once

#include "project/BodyManager.h"

class CFCManager;
class EditorHost;
class LiveValueSource;
class PouInterfaceStore;
class UserPrompts;

class CfcBodyManagerFactory : public BodyManagerFactory
{
public:
    // store: the block catalogue the bodies read their blocks against.
    explicit CfcBodyManagerFactory(const PouInterfaceStore *store, BodyManagerFactory *fallback = nullptr);

    BodyManager *createNew(int bodyType, const QDomElement &bodyElement, PlcPou *pou) override;
    BodyManager *createFromXml(int bodyType, const QDomElement &bodyElement, PlcPou *pou) override;
    // The page and project around the bodies it makes; the owner of both hands it over.
    void setEditorHost(EditorHost *host) { m_host = host; }
    // What the bodies ask of the user, and the live values they show; from the owner as well.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    void setMonitorValues(LiveValueSource *values) { m_monitorValues = values; }

private:
    CFCManager *handedOn(CFCManager *manager) const;

    const PouInterfaceStore *m_store;
    EditorHost *m_host = nullptr;
    UserPrompts *m_prompts = nullptr;
    LiveValueSource *m_monitorValues = nullptr;
    BodyManagerFactory *m_fallback;
};
