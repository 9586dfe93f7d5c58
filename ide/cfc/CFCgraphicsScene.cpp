/*
 * Takes the mouse, key, menu and drop input of a CFC diagram and turns edits into commands on the
 * scene's undo stack. Drawing connections, armed insertion, drops, the clipboard and the online
 * values are passed on to helper objects the scene owns, each made with a pointer back to it.
 * Elements and lines are registered in the manager's maps, which the add and remove functions here
 * change directly together with the scene's contents. Whenever the index of the undo stack moves,
 * half-done input is dropped, because the items it points to may be gone. Removed items leave the
 * scene at once but are deleted later, so the scene tracks them until its own end.
 */
#include "CFCgraphicsScene.h"

#include <QAction>
#include <QMenu>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMessageBox>
#include <QGraphicsView>
#include <QKeyEvent>
#include <algorithm>
#include <QPainter>
#include <QtMath>

#include "foundation/AppSettings.h"
#include "CFCManager.h"
#include "CfcArmedInsertion.h"
#include "CfcBlockElement.h"
#include "CfcBranchConnectPoint.h"
#include "CfcConnectionMode.h"
#include "CfcSceneClipboard.h"
#include "CfcSceneDrops.h"
#include "CfcSceneOnlineValues.h"
#include "CfcVarElement.h"
#include "core/AddElementInfo.h"
#include "FunctionSelectDialog.h"
#include "project/PouInterfaceStore.h"
#include "CfcLineElement.h"
#include "CfcDeleteCommands.h"
#include "CfcLineCommands.h"
#include "CfcUndoCommands.h"
#include "core/CoreIcons.h"
#include "core/EditorHost.h"
#include "project/plc_pou.h"
#include "foundation/UserPrompts.h"

// The macro declares an external function and so cannot be used inside a namespace, which is why
// it sits in a free function. The explicit call registers the resources even when this code comes
// from a static library, where the linker may drop the automatic registration.
static void initCfcResources() { Q_INIT_RESOURCE(cfc); }

CFCgraphicsScene::CFCgraphicsScene(CFCManager *manager)
    : m_manager(manager),
      m_connection(std::make_unique<CfcConnectionMode>(this)),
      m_insertion(std::make_unique<CfcArmedInsertion>(this)),
      m_drops(std::make_unique<CfcSceneDrops>(this)),
      m_clipboard(std::make_unique<CfcSceneClipboard>(this)),
      m_online(std::make_unique<CfcSceneOnlineValues>(this))
{
    initCfcResources();
    initCoreIcons();
    m_gridShown = AppSettings::instance()->getPouBackgroundFlag();
    // The actions get no parent and the menus that show them do not take them over. They outlive
    // each menu and are deleted by the destructor.
    m_copyAction = new QAction(tr("Copy"));
    m_pasteAction = new QAction(tr("Paste"));
    m_deleteAction = new QAction(tr("Delete"));
    m_cutAction = new QAction(tr("Cut"));
    m_addFunctionAction = new QAction(tr("Add Function/Function Block"));
    m_computeOrderAction = new QAction(tr("Caclulate Excution Order"));
    m_clearOrderAction = new QAction(tr("Clear Excution Order"));
    m_gridAction = new QAction(tr("Grid"));
    m_gridAction->setCheckable(true);
    m_gridAction->setChecked(m_gridShown);
    connect(m_copyAction, &QAction::triggered, this, &CFCgraphicsScene::handleCopyAction);
    connect(m_pasteAction, &QAction::triggered, this, &CFCgraphicsScene::handlePasteAction);
    connect(m_deleteAction, &QAction::triggered, this, &CFCgraphicsScene::handleDeleteAction);
    connect(m_cutAction, &QAction::triggered, this, &CFCgraphicsScene::handleCutAction);
    connect(m_addFunctionAction, &QAction::triggered, this, &CFCgraphicsScene::handleAddFunction);
    connect(m_gridAction, &QAction::triggered, this, &CFCgraphicsScene::handleGridBackground);
    connect(m_computeOrderAction, &QAction::triggered, this, &CFCgraphicsScene::handleComputeExcuteNumber);
    connect(m_clearOrderAction, &QAction::triggered, this, &CFCgraphicsScene::handleClearExcuteNumber);
    // The three state signals of the stack go on to the manager as events. Each event is a local
    // variable of its lambda, so a handler must not keep the pointer.
    connect(&m_undoStack, &QUndoStack::canUndoChanged, this, [this](bool on) {
        UndoStateChangEvent event(UndoStateChangEvent::Undo, on);
        handleVantixEvent(&event);
    });
    connect(&m_undoStack, &QUndoStack::canRedoChanged, this, [this](bool on) {
        UndoStateChangEvent event(UndoStateChangEvent::Redo, on);
        handleVantixEvent(&event);
    });
    connect(&m_undoStack, &QUndoStack::cleanChanged, this, [this](bool on) {
        UndoStateChangEvent event(UndoStateChangEvent::Clean, on);
        handleVantixEvent(&event);
    });
    // Emitted after a push, an undo or a redo. While a macro is open the stack holds the signal
    // back until endMacro, so a drag of many steps runs this once, at its end.
    connect(&m_undoStack, &QUndoStack::indexChanged, this, [this](int) {
        // The diagram changed under a rubber line or a drag: its items may be gone.
        cancelConnection();
        clearDropTarget();
        if (m_executionOrderShown)
            recomputeExecutionOrder();
        // An undone or redone pin count moves what the pin actions allow.
        if (CfcBlockElement *b = singleSelectedBlock())
            b->updatePinActions();
    });
    connect(this, &QGraphicsScene::selectionChanged, this, &CFCgraphicsScene::itemSelectChanged);
}

void CFCgraphicsScene::itemSelectChanged()
{
    const QList<QGraphicsItem *> selected = selectedItems();
    if (selected.size() == 1) {
        if (auto *block = dynamic_cast<CfcBlockElement *>(selected.first()))
            block->updatePinActions();
        return;
    }
    // With no item or several selected there is no single block the pin actions could work on, so
    // they are switched off together.
    if (EditorHost *host = editorHost())
        host->setPinActionsEnabled(EditorHost::AllPinActions, false);
}

CFCgraphicsScene::~CFCgraphicsScene()
{
    // clear() below still emits the signals of the stack. Cut off first, they cannot run the
    // lambdas, which would reach into the manager and the helpers while the scene is going down.
    m_undoStack.disconnect(this);
    // The items leave the selection while the base scene goes down.
    disconnect(this, &QGraphicsScene::selectionChanged, this, &CFCgraphicsScene::itemSelectChanged);
    qDeleteAll(QList<QAction *>({m_copyAction, m_pasteAction, m_deleteAction, m_cutAction, m_addFunctionAction,
                                 m_computeOrderAction, m_clearOrderAction, m_gridAction}));
    // The connection mode deletes a rubber line still drawn as it goes.
    m_undoStack.clear();
    // These items are out of the scene, so the base class would not delete them, and their
    // deleteLater may not have run yet. The pointers of items already deleted have turned null,
    // and deleting null does nothing.
    for (const QPointer<QGraphicsObject> &p : qAsConst(m_removed))
        delete p.data();
}

void CFCgraphicsScene::handleVantixEvent(VantixEvent *event)
{
    if (m_manager)
        m_manager->handleVantixEvent(event);
}

void CFCgraphicsScene::pushUndoCommand(QUndoCommand *command)
{
    // The stack takes ownership and runs redo() within push, so the diagram has changed when this
    // returns. Null is accepted, which lets callers hand over the result of a create function
    // unchecked.
    if (command)
        m_undoStack.push(command);
}

// ---------------------------------------------------------------- editing input

void CFCgraphicsScene::beginConnectionFromPin(CfcElementWithPins *item, const PinTypeAndInex &pin)
{
    m_connection->beginFromPin(item, pin);
}

void CFCgraphicsScene::beginConnectionFromLine(CfcLineElement *line, const QPoint &scenePoint)
{
    m_connection->beginFromLine(line, scenePoint);
}

void CFCgraphicsScene::cancelConnection() { m_connection->cancel(); }

bool CFCgraphicsScene::isConnecting() const { return m_connection->isConnecting(); }

bool CFCgraphicsScene::isConnectingFromLine() const { return m_connection->isFromLine(); }

DrawConnectLine *CFCgraphicsScene::rubberLine() const { return m_connection->rubberLine(); }

void CFCgraphicsScene::handleEscKeyEvent()
{
    cancelConnection();
    clearArmedInsertion();
}

void CFCgraphicsScene::insertArmedElement(const QPoint &point) { m_insertion->insertAt(point); }

void CFCgraphicsScene::clearArmedInsertion() { m_insertion->clear(); }

void CFCgraphicsScene::updateCursor() { m_insertion->updateCursor(); }

void CFCgraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const QPoint point = roundedPoint(event->scenePos());
    if (event->button() == Qt::LeftButton && !isMonitoringActive()) {
        // An armed insertion takes the click before anything else and is cleared afterwards, so
        // one arming places at most one element. The base class is not called, so the click
        // neither selects nor drags what lies under it.
        if (m_insertion->armedKind() != AddElementInfo::None) {
            insertArmedElement(point);
            clearArmedInsertion();
            event->accept();
            return;
        }
        clearArmedInsertion();
        m_dragAnchor = point;
        if (!m_connection->isConnecting()) {
            // A press on an element other than a line may become a drag, but here it is only
            // noted. The undo macro opens with the first offset that does not truncate to zero, so
            // a plain click leaves nothing on the undo stack.
            auto *item = dynamic_cast<CfcGraphicsObject *>(itemAt(QPointF(point), QTransform()));
            if (item && item->elementType() != CfcGraphicsObject::LineType)
                m_dragPending = true;
        }
        if (m_connection->handleClick(point)) {
            event->accept();
            return;
        }
    } else if (event->button() == Qt::LeftButton) {
        m_online->press(point);
    } else if (event->button() == Qt::RightButton) {
        cancelConnection();
        clearArmedInsertion();
        if (QMenu *menu = createSceneMenu(point)) {
            // Set before the menu opens, because the same right click can also deliver a context
            // menu event. contextMenuEvent sees the flag, swallows that one event and resets the
            // flag; otherwise a second menu could follow.
            m_sceneMenuShown = true;
            m_manager->prompts().menu(menu, event->screenPos());
            delete menu;
            event->accept();
            return;
        }
    }
    QGraphicsScene::mousePressEvent(event);
}

void CFCgraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const QPoint p = roundedPoint(event->scenePos());
    // Noted before the online values can take the move. Pasting and adding a block from the dialog
    // use this point, as neither a key press nor a triggered action carries a scene position.
    m_lastMousePos = p;
    if (m_online->move(p, event))
        return;
    if (m_connection->isConnecting()) {
        m_connection->follow(p);
    } else if (event->buttons() == Qt::LeftButton && m_dragPending && !selectedItems().isEmpty()) {
        const int dx = gridTruncate(p.x() - m_dragAnchor.x());
        const int dy = gridTruncate(p.y() - m_dragAnchor.y());
        if (dx != 0 || dy != 0) {
            // The macro gathers the single steps of a drag, so one undo takes back the whole
            // movement. It stays open until the mouse release, which must close it.
            if (!m_moveMacroOpen) {
                m_moveMacroOpen = true;
                m_undoStack.beginMacro(tr("Move Items"));
            }
            // The anchor advances by the truncated offset only, so the rest is not lost. If an
            // offset of 13 truncates to 10, the anchor moves by 10 and the remaining 3 count
            // towards the next step.
            m_dragAnchor += QPoint(dx, dy);
            // The pointer is kept because the release asks the last command which lines and
            // elements it moved. The stack owns the command, so the release sets the pointer back
            // to null without deleting it.
            m_lastMoveCommand = new CfcMoveItemsCommand(this, selectedItems(), QPoint(dx, dy));
            m_undoStack.push(m_lastMoveCommand);
        }
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void CFCgraphicsScene::runValueDrag(const QString &name, QWidget *widget) { m_online->runValueDrag(name, widget); }

void CFCgraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_online->release();
    if (m_dragPending) {
        m_dragPending = false;
        if (m_moveMacroOpen) {
            m_moveMacroOpen = false;
            QList<int> ids;
            if (m_lastMoveCommand) {
                // An id found in both lists, as for a line with both ends on moved elements, is
                // taken once, so the merge command gets no duplicates.
                for (int id : m_lastMoveCommand->startMovedLines() + m_lastMoveCommand->endMovedLines()) {
                    if (!ids.contains(id))
                        ids.append(id);
                }
            }
            // Pushed while the macro is still open, as is the automatic connection below. Undoing
            // the drag therefore also restores the merged lines and removes the connection made.
            m_undoStack.push(new CfcMergeLinesCommand(this, ids));
            // Read before the command pointer is reset. The automatic connection is tried only
            // when exactly one element was moved and the host has the option checked.
            const QList<int> moved = m_lastMoveCommand ? m_lastMoveCommand->movedElements() : QList<int>();
            m_lastMoveCommand = nullptr;
            if (moved.size() == 1 && editorHost() && editorHost()->isAutoConnectChecked())
                pushUndoCommand(CfcInsertLineCommand::createAutoConnect(this, moved.first()));
            m_undoStack.endMacro();
        }
        // drawForeground leaves out the block overlays while a drag is pending. The flag is down
        // now, so this repaint brings them back.
        update();
    }
    QGraphicsScene::mouseReleaseEvent(event);
}

void CFCgraphicsScene::keyPressEvent(QKeyEvent *event)
{
    // Delete alone; the clipboard keys and B only with Ctrl, so typing x deletes nothing.
    if (!event->isAutoRepeat()) {
        // Repeats of a held key are skipped, so holding Ctrl+V pastes once. The base class below
        // still gets every key press, repeats included, for an item that has the focus.
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        switch (event->key()) {
        case Qt::Key_Delete:
            deleteItems();
            break;
        case Qt::Key_C:
            if (ctrl)
                copyItems();
            break;
        case Qt::Key_X:
            if (ctrl)
                cutItems();
            break;
        case Qt::Key_V:
            if (ctrl)
                pasteItems(m_lastMousePos);
            break;
        case Qt::Key_B:
            if (ctrl)
                handleAddFunction();
            break;
        default:
            break;
        }
    }
    QGraphicsScene::keyPressEvent(event);
}

// ---------------------------------------------------------------- clipboard

void CFCgraphicsScene::copyItems() { m_clipboard->copy(); }

void CFCgraphicsScene::cutItems() { m_clipboard->cut(); }

void CFCgraphicsScene::pasteItems(const QPoint &scenePos) { m_clipboard->paste(scenePos); }

void CFCgraphicsScene::handleCopyAction(bool) { copyItems(); }

void CFCgraphicsScene::handlePasteAction(bool) { pasteItems(m_lastMousePos); }

void CFCgraphicsScene::handleCutAction(bool) { cutItems(); }

// ---------------------------------------------------------------- blocks by name and drops

const PouInterfaceStore *CFCgraphicsScene::blockCatalogue() const
{
    return m_manager ? m_manager->blockCatalogue() : nullptr;
}

EditorHost *CFCgraphicsScene::editorHost() const { return m_manager ? m_manager->editorHost() : nullptr; }

void CFCgraphicsScene::insertBlock(const QString &typeName, const QString &instanceName, const QPoint &point,
                                   bool fromVariable)
{
    const PouInterfaceStore *store = blockCatalogue();
    if (!store)
        return;
    // The kind decides about the instance name: functions get an empty one, function blocks need
    // one. A kind not listed here inserts nothing and leaves the undo stack alone.
    const BlockDescription description = store->blockDescription(typeName);
    switch (description.kind) {
    case BlockDescription::LibraryFunction:
    case BlockDescription::ProjectFunction:
        pushUndoCommand(new CfcInsertBlockCommand(this, description, point, QString()));
        break;
    case BlockDescription::LibraryFunctionBlock:
    case BlockDescription::ProjectFunctionBlock:
        // A block not made from a variable gets a fresh name derived from its type. One made from
        // a variable keeps the name of that variable, and its command is told that the instance is
        // already declared.
        if (!fromVariable) {
            pushUndoCommand(new CfcInsertBlockCommand(this, description, point, uniqueInstanceName(typeName)));
        } else if (description.isLogoFB && m_manager->isInstanceNameUsed(instanceName)) {
            m_manager->prompts().warning(nullptr, tr("warning!"),
                                         tr("This instantiated function block is only allowed to be called once."));
        } else {
            auto *command = new CfcInsertBlockCommand(this, description, point, instanceName);
            command->setInstanceDeclared(true);
            pushUndoCommand(command);
        }
        break;
    default:
        break;
    }
}

QString CFCgraphicsScene::uniqueInstanceName(const QString &baseName) const
{
    return m_manager->makeUniqueName(baseName);
}

void CFCgraphicsScene::handleAddFunction(bool)
{
    const PouInterfaceStore *store = blockCatalogue();
    // Without a catalogue the dialog still opens, but insertBlock then returns without inserting.
    // The empty instance name passed below is not used, since with fromVariable false a unique one
    // is made from the type name.
    FunctionSelectDialog dialog;
    if (store)
        dialog.setBlockNames(store->blockNames());
    if (m_manager->prompts().exec(&dialog) == QDialog::Accepted)
        insertBlock(dialog.selectedName(), QString(), m_lastMousePos, false);
}

void CFCgraphicsScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event) { m_drops->enter(event); }

void CFCgraphicsScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event) { m_drops->move(event); }

void CFCgraphicsScene::dragLeaveEvent(QGraphicsSceneDragDropEvent *) { clearDropTarget(); }

CfcBlockElement *CFCgraphicsScene::dropTargetBlock() const { return m_drops->targetBlock(); }

void CFCgraphicsScene::clearDropTarget() { m_drops->clearTarget(); }

QPoint CFCgraphicsScene::globalPoint(const QPoint &scenePoint) const
{
    // Without a view there is nothing to map through, so the scene point comes back unchanged.
    // With several views the first one counts. mapFromScene yields viewport coordinates, so the
    // viewport, not the view, has to map them to the screen.
    if (views().isEmpty())
        return scenePoint;
    QGraphicsView *view = views().first();
    return view->viewport()->mapToGlobal(view->mapFromScene(QPointF(scenePoint)));
}

void CFCgraphicsScene::dropEvent(QGraphicsSceneDragDropEvent *event) { m_drops->drop(event); }

void CFCgraphicsScene::deleteItems() { pushUndoCommand(new DeleteItemsCommand(this, selectedItems())); }

void CFCgraphicsScene::handleDeleteAction(bool) { deleteItems(); }

void CFCgraphicsScene::handleDeleteLine(CfcLineElement *line)
{
    if (!line)
        return;
    // The line of a connector pair takes the pair; an unpaired end goes with its line.
    CfcElementWithPins *end = line->endItem();
    CfcElementWithPins *start = line->startItem();
    // The end is tested before the start: a line from a continuation to a connector takes the pair
    // of the connector. The casts rely on elements of these two types being CfcConnectorPairEnd
    // objects.
    if (end && end->elementType() == CfcGraphicsObject::ConnectorType)
        pushUndoCommand(new CfcDeleteBreakerSimpleCommand(this, static_cast<CfcConnectorPairEnd *>(end)));
    else if (start && start->elementType() == CfcGraphicsObject::ContinuationType)
        pushUndoCommand(new CfcDeleteBreakerSimpleCommand(this, static_cast<CfcConnectorPairEnd *>(start)));
    else
        pushUndoCommand(new CfcDeleteLineCommand(this, line));
}

void CFCgraphicsScene::handleDeleteBranchPoint(CfcBranchConnectPoint *branchPoint)
{
    if (branchPoint)
        pushUndoCommand(new CfcDeleteBranchPointSimpleCommand(this, branchPoint));
}

CfcBlockElement *CFCgraphicsScene::singleSelectedBlock() const
{
    const QList<QGraphicsItem *> selected = selectedItems();
    if (selected.size() != 1)
        return nullptr;
    auto *b = dynamic_cast<CfcBlockElement *>(selected.first());
    return b && b->elementType() == CfcGraphicsObject::BlockType ? b : nullptr;
}

void CFCgraphicsScene::toggleEnEnoOfSelectedBlock()
{
    if (CfcBlockElement *b = singleSelectedBlock())
        pushUndoCommand(createEnableEnEnoMacro(this, b));
}

void CFCgraphicsScene::increasePinsOfSelectedBlock()
{
    if (CfcBlockElement *b = singleSelectedBlock()) {
        pushUndoCommand(CfcAddPinCommand::create(this, b));
        // The handler of indexChanged refreshes the pin actions too, but it does not run when
        // create yields no command and nothing is pushed.
        b->updatePinActions();
    }
}

void CFCgraphicsScene::decreasePinsOfSelectedBlock()
{
    if (CfcBlockElement *b = singleSelectedBlock()) {
        pushUndoCommand(CfcDeletePinCommand::create(this, b));
        b->updatePinActions();
    }
}

CfcElementWithLocalId *CFCgraphicsScene::elementById(int localId) const { return m_manager->itemById(localId); }

CfcLineElement *CFCgraphicsScene::lineById(int lineId) const { return m_manager->lineById(lineId); }

CfcGraphicsObject *CFCgraphicsScene::elementAt(const QPoint &scenePoint) const
{
    // Looks at the topmost item only. If that is not a CfcGraphicsObject, for example a proxy
    // widget, the result is null even when an element lies beneath it.
    return dynamic_cast<CfcGraphicsObject *>(itemAt(scenePoint, QTransform()));
}

int CFCgraphicsScene::addElement(CfcElementWithLocalId *element, int localId)
{
    // A negative id asks for a new one, any other is used as given, so an element can come back
    // under its former id. With the counter at 7, -1 yields 7 and moves the counter to 8, while 3
    // yields 3 and leaves the counter alone. Whoever passes an id must therefore keep the counter
    // above it. An entry already stored under the id is replaced, but its item stays in the scene.
    int id = localId;
    if (id < 0)
        id = m_manager->m_nextLocalId++;
    element->setLocalId(id);
    addItem(element);
    m_manager->m_itemMap.insert(id, element);
    return id;
}

bool CFCgraphicsScene::removeElement(int localId)
{
    // Taken out of the map first, so elementById no longer finds the element while it waits for
    // its deletion. An unknown id yields null and changes nothing.
    CfcElementWithLocalId *element = m_manager->m_itemMap.take(localId);
    if (!element)
        return false;
    scheduleRemoval(element);
    return true;
}

void CFCgraphicsScene::scheduleRemoval(QGraphicsObject *item)
{
    // Out of the scene at once: no query finds it between now and its deletion.
    if (item->scene() == this)
        removeItem(item);
    // Deletion waits for the event loop, because the removal may have been started from an event
    // handler of the item itself.
    item->deleteLater();
    // The list also holds null pointers of items deleted since. They are swept out only when the
    // list reaches a limit, which is then set to twice what remains, but at least 64: 40 left give
    // 80, 10 left give 64. Long sessions thus neither grow the list without end nor scan it on
    // every removal.
    if (m_removed.size() >= m_pruneAt) {
        m_removed.erase(std::remove_if(m_removed.begin(), m_removed.end(),
                                       [](const QPointer<QGraphicsObject> &p) { return p.isNull(); }),
                        m_removed.end());
        m_pruneAt = qMax(64, 2 * m_removed.size());
    }
    m_removed.append(item);
}

void CFCgraphicsScene::unregisterElement(CfcElementWithLocalId *element)
{
    // The entry is erased only if it still points to this element. Another element may have been
    // registered under the same id meanwhile and must stay findable.
    auto it = m_manager->m_itemMap.find(element->localId());
    if (it != m_manager->m_itemMap.end() && it.value() == element)
        m_manager->m_itemMap.erase(it);
}

int CFCgraphicsScene::addLine(CfcLineElement *line, int lineId)
{
    // Works like addElement, but with a counter and a map of its own, so a line and an element may
    // carry the same number.
    int id = lineId;
    if (id < 0)
        id = m_manager->m_nextLineNumber++;
    line->setLineId(id);
    addItem(line);
    m_manager->m_lineMap.insert(id, line);
    return id;
}

bool CFCgraphicsScene::removeLine(int lineId)
{
    CfcLineElement *line = m_manager->m_lineMap.take(lineId);
    if (!line)
        return false;
    scheduleRemoval(line);
    return true;
}

bool CFCgraphicsScene::renamePouVariable(const QString &oldName, const QString &newName)
{
    PlcPou *p = pou();
    return p && p->renameVariable(oldName, newName);
}

PlcPou *CFCgraphicsScene::pou() const { return m_manager ? m_manager->pou() : nullptr; }

QRectF CFCgraphicsScene::itemsBoundsWithMargin() const
{
    // The size grows by 500 while the origin moves by 100, which leaves 100 to the left and above
    // and 400 to the right and below. Items covering (0, 0) to (200, 100) give (-100, -100) to
    // (600, 500).
    const QRectF b = itemsBoundingRect();
    return QRectF(b.x() - 100, b.y() - 100, b.width() + 500, b.height() + 500);
}

void CFCgraphicsScene::growSceneRect()
{
    const QRectF r = itemsBoundsWithMargin();
    const QRectF current = sceneRect();
    if (current.contains(r))
        return;
    // Uniting with the present rectangle means the scene is not cut back here when items move
    // inwards or vanish. The corners are cut to whole numbers.
    const QRectF u = current.united(r);
    setSceneRect(QRectF(QPointF(int(u.left()), int(u.top())), QPointF(int(u.right()), int(u.bottom()))));
    update();
}

void CFCgraphicsScene::ensureMinimumSceneSize(const QPoint &size)
{
    // Starts from the bounds of the items, not from the present scene rectangle, and adds space
    // only to the right and below. Bounds of 700 by 600 and a wanted size of 1000 by 500 give 1000
    // by 600. If both sides are already large enough, the scene rectangle is not touched.
    QRectF r = itemsBoundsWithMargin();
    bool changed = false;
    if (size.x() > r.width()) {
        r.setWidth(size.x());
        changed = true;
    }
    if (size.y() > r.height()) {
        r.setHeight(size.y());
        changed = true;
    }
    if (changed) {
        setSceneRect(r);
        update();
    }
}

void CFCgraphicsScene::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (m_sceneMenuShown) {
        m_sceneMenuShown = false;
        event->accept();
        return;
    }
    QGraphicsScene::contextMenuEvent(event);
}

QMenu *CFCgraphicsScene::createSceneMenu(const QPoint &scenePoint)
{
    // Returns a new menu, which the caller deletes, or null to let the press go on to the base
    // class. Null is returned over an item with at most one item selected, and over an empty place
    // while something is selected.
    const bool itemsThere
        = !items(QPointF(scenePoint), Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform()).isEmpty();
    const int selected = selectedItems().size();
    if (itemsThere) {
        if (selected <= 1)
            return nullptr;
        auto *menu = new QMenu;
        menu->addActions({m_copyAction, m_cutAction, m_deleteAction});
        return menu;
    }
    if (selected > 0)
        return nullptr;
    auto *menu = new QMenu;
    if (CfcSceneClipboard::hasItems())
        menu->addAction(m_pasteAction);
    menu->addActions({m_addFunctionAction, m_computeOrderAction, m_clearOrderAction});
    menu->addSeparator();
    menu->addAction(m_gridAction);
    return menu;
}

void CFCgraphicsScene::handleGridBackground()
{
    // setChecked emits toggled but not triggered, so it does not call this slot again. The choice
    // is also stored in the settings, where the constructor of the next scene reads it.
    m_gridShown = !m_gridShown;
    m_gridAction->setChecked(m_gridShown);
    update();
    AppSettings::instance()->setPouBackgroundFlag(m_gridShown);
}

void CFCgraphicsScene::handleComputeExcuteNumber()
{
    // While this flag is set, each move of the undo stack index renumbers the diagram, so the
    // numbers shown follow the edits until the order is cleared.
    m_executionOrderShown = true;
    m_manager->computeExecutionOrder();
    update();
}

void CFCgraphicsScene::handleClearExcuteNumber()
{
    m_executionOrderShown = false;
    m_manager->clearExecutionOrder();
    update();
}

void CFCgraphicsScene::recomputeExecutionOrder()
{
    m_manager->computeExecutionOrder();
    update();
}

QString CFCgraphicsScene::monitoredInstance() const { return m_online->monitoredInstance(); }

QGraphicsProxyWidget *CFCgraphicsScene::instanceSelectorItem() const { return m_online->selectorItem(); }

QComboBox *CFCgraphicsScene::instanceSelector() const { return m_online->selector(); }

bool CFCgraphicsScene::isMonitoringActive() const { return m_online->isActive(); }

void CFCgraphicsScene::setMonitoring(bool on) { m_online->setMonitoring(on); }

void CFCgraphicsScene::setMonitorInstances(const QStringList &instances) { m_online->setInstances(instances); }

void CFCgraphicsScene::handleMonitorInstanceChanged(const QString &str) { m_online->instanceChanged(str); }

void CFCgraphicsScene::resetMonitorItems() { m_online->resetItems(); }

void CFCgraphicsScene::refreshMonitorView() { m_online->refreshView(); }

QList<quint32> CFCgraphicsScene::visibleMonitorItems() const { return m_online->visibleIndices(); }

void CFCgraphicsScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isMonitoringActive()) {
        QGraphicsScene::mouseDoubleClickEvent(event);
        return;
    }
    // While monitoring, the base class is not called, so the items do not receive the double
    // click.
    m_online->writeVariableAt(roundedPoint(event->scenePos()));
}

void CFCgraphicsScene::drawBackground(QPainter *painter, const QRectF &)
{
    // The exposed rectangle is ignored and the whole scene rectangle painted each time.
    const QRectF r = sceneRect();
    painter->fillRect(r, Qt::white);
    painter->save();
    painter->setPen(QPen(QBrush(Qt::black), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRect(r);
    const int left = int(r.x());
    const int right = int(r.x() + r.width());
    const int top = int(r.y());
    const int bottom = int(r.y() + r.height());
    if (m_gridShown) {
        painter->setPen(QPen(QBrush(Qt::darkGray), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // Starts the grid on a multiple of GridSize instead of at the corner, so the dots stay in
        // place when the scene grows. With a grid of 10 and left at -105, fmod gives -5 and the
        // first column lies at -100.
        const qreal x0 = left - std::fmod(qreal(left), qreal(GridSize));
        const qreal y0 = top - std::fmod(qreal(top), qreal(GridSize));
        for (qreal x = x0; x < right; x += GridSize) {
            for (qreal y = y0; y < bottom; y += GridSize)
                painter->drawPoint(int(x), int(y));
        }
    }
    painter->setPen(QPen(QBrush(Qt::black), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Integer division cuts towards zero, so the ticks fall on whole hundreds: left at -230 gives
    // -2 * 100 = -200.
    const int x0 = left / 100 * 100;
    for (int x = x0; x < right; x += 100) {
        painter->drawLine(x, top, x, top + 10);
        painter->drawText(QPoint(x + 4, top + 10), QString::number(x));
    }
    for (int x = x0; x < right; x += 100) {
        painter->drawLine(x, bottom, x, bottom - 10);
        painter->drawText(QPoint(x + 4, bottom - 2), QString::number(x));
    }
    const int y0 = top / 100 * 100;
    for (int y = y0; y < bottom; y += 100) {
        painter->drawLine(left, y, left + 10, y);
        // Each label moves and turns the painter. Without the save and restore around it, the
        // transformations would add up from tick to tick.
        painter->save();
        painter->translate(left + 10, y - 4);
        painter->rotate(-90);
        painter->drawText(QPoint(0, 0), QString::number(y));
        painter->restore();
    }
    for (int y = y0; y < bottom; y += 100) {
        painter->drawLine(right, y, right - 10, y);
        painter->save();
        painter->translate(right - 10, y + 4);
        painter->rotate(90);
        painter->drawText(QPoint(0, 0), QString::number(y));
        painter->restore();
    }
    painter->restore();
}

void CFCgraphicsScene::drawForeground(QPainter *painter, const QRectF &rect)
{
    if (views().isEmpty())
        return;
    // The foreground is painted after the items, so values and overlays lie above lines and
    // neighbouring blocks. Only items touching the exposed rectangle are considered.
    const QList<QGraphicsItem *> exposed = items(rect);
    if (isMonitoringActive()) {
        m_online->paintValues(painter, exposed);
    } else if (!m_dragPending) {
        for (QGraphicsItem *item : exposed) {
            if (auto *b = dynamic_cast<CfcBlockElement *>(item))
                b->paintOverlay(painter);
        }
    }
}
