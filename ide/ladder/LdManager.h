// The body manager of a ladder body: the block title, the networks, the undo
// stack and the body-wide counters; writes the LDD element and the generated
// Structured Text back into the POU's body.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

#include "project/BodyManager.h"
#include "project/EditorCommands.h"
#include "LdElementFactory.h"
#include "project/VantixEvent.h"

class LdGraphicsScene;
class LiveValueSource;
class LdNetwork;
class PouInterfaceStore;
class QUndoCommand;
class QUndoStack;
class UserPrompts;

class LdManager : public QObject,
                  public BodyManager,
                  public UndoInterface,
                  public VantixEventInterface,
                  public LdManagerCommands
{
    Q_OBJECT

public:
    LdManager();
    ~LdManager() override;

    static LdManager *createNew(const QDomElement &ldd, PlcPou *pou);
    static LdManager *createFromXml(const QDomElement &ldd, PlcPou *pou);

    CanMonitoredGraphicInterface *monitoredGraphic() override;
    // An LdGraphicsView on the body's scene.
    QGraphicsView *createView() override;
    UndoInterface *undoInterface() override { return this; }
    void saveBody() override;
    void noteUnread(PartlyReadFile &notes) const override;
    // What a save would write into the body element, as the root of a document of its own.
    QDomDocument bodyAsSaved() const;
    int bodyType() const override { return LdBody; }
    // A position naming a network (from 1) selects that network's header and shows it.
    void locateElement(const PouPosition &position) override;
    void renameVariableReferences(const QString &, const QString &) override { }
    BodyReferencedVariables referencedVariables() const override;
    int stackSlotCount() const override { return m_msvStackSize; }
    LdManagerCommands *ladderCommands() override { return this; }

    void redo() override;
    void undo() override;
    bool canRedo() const override;
    bool canUndo() const override;

    void handleVantixEvent(VantixEvent *event) override;

    int nextLocalId() { return ++m_lastLocalId; }
    int lastLocalId() const { return m_lastLocalId; }
    void setLastLocalId(int id) { m_lastLocalId = id; }
    const QList<LdNetwork *> &networks() const { return m_networks; }
    LdNetwork *networkAt(int index) const;
    void insertNetwork(int index, LdNetwork *network);
    LdNetwork *takeNetwork(int index);
    // Puts a network in place of the one at index, which is deleted.
    void replaceNetwork(int index, LdNetwork *network);
    // After an edit inside a network: its items are made again and the edit's element selected.
    void networkEdited(LdNetwork *network);
    // The body's one scene, made on first use.
    LdGraphicsScene *scene();
    bool hasScene() const { return m_scene != nullptr; }
    void relayoutNetworks();
    // Title or comment of the block title (index -1) or of a network, in model and scene.
    void setHeaderText(int index, bool title, const QString &text);
    // Networks of a clipboard payload with new ids, each checked like a loaded one;
    // none when any of them is not sound. Raises the id counter only on success.
    QList<LdNetwork *> readPastedNetworks(const QByteArray &payload);
    // A save's "error: " lines go to the sink; none is dropped.
    void reportMessage(const QString &line) const;
    void setMessageSink(std::function<void(const QString &)> sink) { m_messageSink = std::move(sink); }
    int msvStackSize() const { return m_msvStackSize; }
    void pushUndoCommand(QUndoCommand *command);
    QUndoStack *undoStack() const { return m_undoStack; }
    const LdElementFactory *elementFactory() const { return &m_elementFactory; }
    int zoom() const { return m_zoom; }
    void setZoom(int percent) { m_zoom = percent; }

    QString blockTitle() const { return m_blockTitle; }
    QString blockComment() const { return m_blockComment; }
    void setBlockTitle(const QString &text);
    void setBlockComment(const QString &text);

    // The body's Structured Text; also sets msvStackSize and the errors.
    QString generateST();
    QString generateNetworkST(LdNetwork *network, int &slotCount);
    QString stText() const { return m_stText; }
    // The text the body stores for the build: the same with a line "(*LD network[n]*)"
    // before each network, by which a compiler error names its network.
    QString markedText() const { return m_markedText; }
    // "pou[%s] network[%d]: ..." for every network the last generation could not translate.
    QStringList generationErrors() const { return m_generationErrors; }
    // The same form for what the last generation translated but found doubtful:
    // a block pin without operand, an open branch, a network without coil, a coil on an input.
    QStringList generationWarnings() const { return m_generationWarnings; }
    // The located address of a variable of the POU or the project's globals; empty when none.
    QString variableAddress(const QString &name) const;

    // The catalogue of callable blocks: the process's own unless one is set.
    const PouInterfaceStore *blockCatalogue() const;
    void setBlockCatalogue(const PouInterfaceStore *store) { m_catalogue = store; }
    // The instance name of a new call of a function block, asked until it is a free
    // identifier or a variable of that block type; empty when the prompt is cancelled.
    // reused is set for an existing variable, which gets no new declaration.
    QString askInstanceName(const QString &blockName, bool *reused);

    // What the body, its scene and items ask of the user: the program's own dialogs unless set.
    UserPrompts &prompts() const;
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    // The live values its scene shows and writes; none offline.
    LiveValueSource *monitorSource() const { return m_monitorSource; }
    void setMonitorSource(LiveValueSource *source) { m_monitorSource = source; }

public slots:
    // The programming toolbar's, menus' and keys' commands on the selected element.
    void appendNewNetwork() override;
    void deleteNetworkHandle() override;
    void insertContact(const QString &instruction) override;
    void insertBranch() override;
    void insertBranchAbove() override;
    void insertBlock() override;
    void insertCoil() override;
    void openAllNetwork() override;
    void closeAllNetwork() override;

private:
    void sendUndoState(int which, bool enabled);
    // The title and the networks, as a save writes them into the body.
    void writeNetworks(QDomElement &body) const;
    QString pouName() const;

    QString m_blockTitle;
    QString m_blockComment;
    QList<LdNetwork *> m_networks;
    int m_lastLocalId = 0;
    int m_zoom = 100;
    LdElementFactory m_elementFactory;
    QString m_stText;
    QString m_markedText;
    int m_msvStackSize = -1;
    QStringList m_generationErrors;
    QStringList m_generationWarnings;
    QUndoStack *m_undoStack;
    LdGraphicsScene *m_scene = nullptr;
    const PouInterfaceStore *m_catalogue = nullptr;
    UserPrompts *m_prompts = nullptr;
    LiveValueSource *m_monitorSource = nullptr;
    std::function<void(const QString &)> m_messageSink;
    bool m_replaying = false;
    // A new body's network is inserted before the scene exists: its header is selected once the scene is made.
    bool m_selectFirstHeaderOnShow = false;
};

// Makes the ladder body manager for body type 2; other types keep plain bodies.
class LdBodyManagerFactory : public BodyManagerFactory
{
public:
    BodyManager *createNew(int bodyType, const QDomElement &bodyElement, PlcPou *pou) override;
    BodyManager *createFromXml(int bodyType, const QDomElement &bodyElement, PlcPou *pou) override;
    // The blocks the bodies it makes call; the owner of both hands it over.
    void setBlockCatalogue(const PouInterfaceStore *store) { m_catalogue = store; }
    // Handed on to every body it makes: the prompts, the live values, where save errors go.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    void setMonitorSource(LiveValueSource *source) { m_monitorSource = source; }
    void setMessageSink(std::function<void(const QString &)> sink) { m_messageSink = std::move(sink); }

private:
    LdManager *equip(LdManager *manager) const;

    const PouInterfaceStore *m_catalogue = nullptr;
    UserPrompts *m_prompts = nullptr;
    LiveValueSource *m_monitorSource = nullptr;
    std::function<void(const QString &)> m_messageSink;
};
