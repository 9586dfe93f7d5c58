// The body of a CFC POU: owns the scene and keeps the registry of the body
// (items by local id, lines by line id and the id counters); loads and saves
// the FBD element of "plc.xml".
#pragma once

#include <QDomDocument>
#include <QList>
#include <QMap>
#include <QPointer>

#include "project/BodyManager.h"
#include "CfcBodyDocument.h"
#include "project/VantixEvent.h"

class CFCgraphicsScene;
class CFCgraphicsView;
class CfcElementWithLocalId;
class CfcLineElement;
class EditorHost;
class LiveValueSource;
class PouInterfaceStore;
class UserPrompts;

class CFCManager : public BodyManager, public VantixEventInterface
{
public:
    ~CFCManager() override;

    static CFCManager *createNew(const QDomElement &bodyElement, PlcPou *pou, const PouInterfaceStore *store = nullptr);
    static CFCManager *createFromXml(
        const QDomElement &bodyElement, PlcPou *pou, const PouInterfaceStore *store = nullptr);

    CanMonitoredGraphicInterface *monitoredGraphic() override;
    // An editing view of the scene; the caller owns it.
    QGraphicsView *createView() override;
    // The commands of a view createView made and that is still there.
    CfcViewCommands *cfcCommands(const QWidget *view) override;
    UndoInterface *undoInterface() override;
    void saveBody() override;
    quint64 savedStamp() const override { return m_savedStamp; }
    void noteUnread(PartlyReadFile &notes) const override;
    void keepIfAsWritten() override;
    // What a save would write into the body element, as the root of a document of its own.
    QDomDocument bodyAsSaved() const;
    int bodyType() const override { return CfcBody; }
    void locateElement(const PouPosition &position) override;
    // Offers every variable item of the old name the new one, as the shared
    // synchronisation answer allows; each change is one undo step.
    void renameVariableReferences(const QString &newName, const QString &oldName) override;
    // The settings of the special-function blocks by instance name; the later id wins.
    BodyReferencedVariables referencedVariables() const override;

    void handleVantixEvent(VantixEvent *event) override;

    CFCgraphicsScene *scene();
    QMap<int, CfcElementWithLocalId *> &itemMap() { return m_itemMap; }
    const QMap<int, CfcLineElement *> &lineMap() const { return m_lineMap; }
    int &nextLocalId() { return m_nextLocalId; }
    int &nextPairIndex() { return m_nextPairIndex; }
    int &nextLineNumber() { return m_nextLineNumber; }
    CfcElementWithLocalId *itemById(int localId) const { return m_itemMap.value(localId); }
    CfcLineElement *lineById(int lineId) const { return m_lineMap.value(lineId); }
    // Letter case ignored: the compiler refuses TON1 beside ton1.
    bool isInstanceNameUsed(const QString &name) const;
    const PouInterfaceStore *blockCatalogue() const { return m_store; }
    // The page and project around the body; none for a body edited alone.
    EditorHost *editorHost() const { return m_host; }
    void setEditorHost(EditorHost *host) { m_host = host; }
    // What the editor asks of its user, set by its owner.
    UserPrompts &prompts() const;
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    // The live values shown online: the compiled table without a monitor unless set.
    LiveValueSource &monitorValues() const;
    void setMonitorValues(LiveValueSource *values) { m_monitorValues = values; }

    void computeExecutionOrder();
    void clearExecutionOrder();

    void loadBody(const QDomElement &bodyElement);
    // The line of one record, attached at both ends; null when it cannot be made.
    CfcLineElement *createLineFromConnection(const PendingConnection &record);
    // The same with the ids resolved among the given items only.
    CfcLineElement *createLineFromConnection(const PendingConnection &record,
                                             const QMap<int, CfcElementWithLocalId *> &items);

private:
    friend class CFCgraphicsScene;
    CFCManager(const QDomElement &bodyElement, PlcPou *pou, const PouInterfaceStore *store);
    void pairConnectors(const QList<CfcElementWithLocalId *> &items);
    // The body element holds what the record says: the next save compares with it.
    void keepSaved(XmlRecord record);

    CFCgraphicsScene *m_scene = nullptr;
    int m_nextLocalId = 1;
    int m_nextPairIndex = 1;
    QMap<int, CfcElementWithLocalId *> m_itemMap;
    int m_nextLineNumber = 1;
    QMap<int, CfcLineElement *> m_lineMap;
    QList<CfcLineElement *> m_loadedLines;
    const PouInterfaceStore *m_store;
    EditorHost *m_host = nullptr;
    UserPrompts *m_prompts = nullptr;
    LiveValueSource *m_monitorValues = nullptr;
    QList<QPointer<CFCgraphicsView>> m_views;
    // What the last save wrote, and into which element.
    XmlRecord m_saved;
    QDomElement m_savedInto;
    QDomNode m_savedLast;
    quint64 m_savedStamp = 0;
};
