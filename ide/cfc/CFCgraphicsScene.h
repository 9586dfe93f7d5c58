// The graphics scene of one CFC body: holds its items and lines, the body's
// undo stack and the registry operations through which items and lines enter
// and leave the body manager's maps. Drawing connections, the armed insertion,
// drops, the clipboard and the online values are its parts' roles.
#pragma once

#include <QComboBox>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QPointer>
#include <QStringList>
#include <QUndoStack>
#include <memory>

#include "project/BodyManager.h"
#include "CfcGraphicsObject.h"
#include "project/VantixEvent.h"

class CFCManager;
class EditorHost;
class CfcArmedInsertion;
class CfcConnectionMode;
class CfcElementWithPins;
class CfcBlockElement;
class CfcBranchConnectPoint;
class CfcMoveItemsCommand;
class DrawConnectLine;
class CfcElementWithLocalId;
class CfcLineElement;
class CfcSceneClipboard;
class CfcSceneDrops;
class CfcSceneOnlineValues;
class CfcVarElement;
class PlcPou;
class QAction;
class QMenu;

class QGraphicsProxyWidget;
class PouInterfaceStore;
class QUndoCommand;

class CFCgraphicsScene : public QGraphicsScene,
                         public VantixEventInterface,
                         public UndoInterface,
                         public CanMonitoredGraphicInterface
{
    Q_OBJECT
public:
    explicit CFCgraphicsScene(CFCManager *manager);
    ~CFCgraphicsScene() override;

    CFCManager *manager() const { return m_manager; }
    QUndoStack *undoStack() { return &m_undoStack; }

    // UndoInterface
    void redo() override { m_undoStack.redo(); }
    void undo() override { m_undoStack.undo(); }
    bool canRedo() const override { return m_undoStack.canRedo(); }
    bool canUndo() const override { return m_undoStack.canUndo(); }

    void handleVantixEvent(VantixEvent *event) override;

    // CanMonitoredGraphicInterface
    void setMonitoring(bool on) override;
    void refreshMonitorView() override;
    QList<quint32> visibleMonitorItems() const override;
    void setMonitorInstances(const QStringList &instances) override;
    // The selector's instance; empty without selector.
    QString monitoredInstance() const;
    bool isMonitoringActive() const;
    // The proxy of the instance selector in the scene; null while none.
    QGraphicsProxyWidget *instanceSelectorItem() const;
    QComboBox *instanceSelector() const;
    void resetMonitorItems();

    void pushUndoCommand(QUndoCommand *command);

    // Drawing a connection by clicks: a press on a free pin starts it, clicks
    // fix corners, a click on a free pin of the other side ends it.
    void beginConnectionFromPin(CfcElementWithPins *item, const PinTypeAndInex &pin);
    // From a grid point of a line: the drawn line ends on a free input-side pin.
    void beginConnectionFromLine(CfcLineElement *line, const QPoint &scenePoint);
    // Online: the value of a variable, by its name, with the chosen instance's path
    // dragged to whatever takes it, the watch window; the body's prompts run the drag.
    void runValueDrag(const QString &name, QWidget *widget);
    void cancelConnection();
    // The insertion armed in the programming toolbar: inserted at a press,
    // given up by Esc or a right press; the first view's cursor shows it.
    void insertArmedElement(const QPoint &point);
    void clearArmedInsertion();
    void updateCursor();
    DrawConnectLine *rubberLine() const;
    QPoint lastMousePos() const { return m_lastMousePos; }

    // The single selected block's EN/ENO and input count, each one undo step.
    void toggleEnEnoOfSelectedBlock();
    void increasePinsOfSelectedBlock();
    void decreasePinsOfSelectedBlock();
    bool isConnecting() const;
    bool isConnectingFromLine() const;

    CfcElementWithLocalId *elementById(int localId) const;
    CfcLineElement *lineById(int lineId) const;
    CfcGraphicsObject *elementAt(const QPoint &scenePoint) const;
    // A negative id draws the next free local id.
    int addElement(CfcElementWithLocalId *element, int localId);
    bool removeElement(int localId);
    void unregisterElement(CfcElementWithLocalId *element);
    int addLine(CfcLineElement *line, int lineId);
    bool removeLine(int lineId);

    // Renames a variable of the body's POU; false without POU or when refused.
    bool renamePouVariable(const QString &oldName, const QString &newName);
    PlcPou *pou() const;

    // Takes the item out of the scene now and deletes it later.
    void scheduleRemoval(QGraphicsObject *item);
    // The first view's global point for a scene point, where dialogs open.
    QPoint globalPoint(const QPoint &scenePoint) const;

    void growSceneRect();
    void ensureMinimumSceneSize(const QPoint &size);

    bool executionOrderShown() const { return m_executionOrderShown; }
    // The scene's own edit actions, which the views show as well.
    QList<QAction *> editActions() const { return {m_copyAction, m_pasteAction, m_cutAction, m_deleteAction}; }
    // The menu of a right press at a scene point: the edit actions for a
    // selection of several items, the scene's actions on empty space with
    // nothing selected; null where the item's own menu or none applies.
    QMenu *createSceneMenu(const QPoint &scenePoint);
    bool gridShown() const { return m_gridShown; }

    // Inserts a block by type name: a function without instance, a function
    // block with a unique instance declared by the insert, or, from a
    // variable table, the existing instance.
    void insertBlock(const QString &typeName, const QString &instanceName, const QPoint &point, bool fromVariable);
    CfcBlockElement *dropTargetBlock() const;
    // The base name, "_" and the first number that no variable of the POU has.
    QString uniqueInstanceName(const QString &baseName) const;
    const PouInterfaceStore *blockCatalogue() const;
    // The manager's host; none for a scene without one.
    EditorHost *editorHost() const;

public slots:
    void copyItems();
    void cutItems();
    void pasteItems(const QPoint &scenePos);
    void handleCopyAction(bool checked = false);
    void handlePasteAction(bool checked = false);
    void handleCutAction(bool checked = false);
    void handleAddFunction(bool checked = false);
    void deleteItems();
    void handleDeleteAction(bool checked = false);
    void handleDeleteLine(CfcLineElement *line);
    void handleDeleteBranchPoint(CfcBranchConnectPoint *branchPoint);
    void handleEscKeyEvent();
    void handleMonitorInstanceChanged(const QString &str);
    void handleGridBackground();
    void handleComputeExcuteNumber();
    void handleClearExcuteNumber();
    void recomputeExecutionOrder();

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private slots:
    // The pin actions follow a single selected block; more or none turns them off.
    void itemSelectChanged();

private:
    QRectF itemsBoundsWithMargin() const;
    CfcBlockElement *singleSelectedBlock() const;
    void clearDropTarget();

    CFCManager *m_manager;
    bool m_executionOrderShown = false;
    bool m_gridShown = false;
    bool m_dragPending = false;
    QPoint m_dragAnchor;
    bool m_moveMacroOpen = false;
    CfcMoveItemsCommand *m_lastMoveCommand = nullptr;
    QPoint m_lastMousePos;
    QUndoStack m_undoStack;
    QAction *m_copyAction;
    QAction *m_pasteAction;
    QAction *m_deleteAction;
    QAction *m_cutAction;
    QAction *m_addFunctionAction;
    QAction *m_computeOrderAction;
    QAction *m_clearOrderAction;
    QAction *m_gridAction;
    // The press showed the scene's menu: the context-menu event that follows shows none.
    bool m_sceneMenuShown = false;
    // Items taken out of the scene and waiting for deleteLater; the scene
    // deletes those still alive when it goes.
    QList<QPointer<QGraphicsObject>> m_removed;
    int m_pruneAt = 64;
    std::unique_ptr<CfcConnectionMode> m_connection;
    std::unique_ptr<CfcArmedInsertion> m_insertion;
    std::unique_ptr<CfcSceneDrops> m_drops;
    std::unique_ptr<CfcSceneClipboard> m_clipboard;
    std::unique_ptr<CfcSceneOnlineValues> m_online;
};
