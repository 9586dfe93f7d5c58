#include "CFCgraphicsScene.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSet>
#include <QGraphicsView>
#include <QKeyEvent>
#include <algorithm>
#include <QPainter>
#include <QtMath>

#include "foundation/AppSettings.h"
#include "CFCManager.h"
#include "CfcBlockElement.h"
#include "CfcBranchConnectPoint.h"
#include "CfcClipboard.h"
#include "CfcPasteItemsCommand.h"
#include "CfcVarElement.h"
#include "CFCgraphicsView.h"
#include "core/AddElementInfo.h"
#include "foundation/UserPrompts.h"
#include "variables/assistant/VarRenameDialog.h"
#include "foundation/TimeLiteral.h"
#include "FunctionSelectDialog.h"
#include "project/PouInterfaceStore.h"
#include "RenameInstanceDialog.h"
#include "SelectInOutputDialog.h"
#include "CfcLineElement.h"
#include "CfcDeleteCommands.h"
#include "CfcLineCommands.h"
#include "CfcUndoCommands.h"
#include "DrawConnectLine.h"
#include "core/CoreIcons.h"
#include "core/EditorHost.h"
#include "MonitorImpl.h"
#include "online/WatchDragData.h"
#include "project/plc_pou.h"

static void initCfcResources() { Q_INIT_RESOURCE(cfc); }

CFCgraphicsScene::CFCgraphicsScene(CFCManager *manager) : m_manager(manager)
{
    initCfcResources();
    initCoreIcons();
    m_gridShown = AppSettings::instance()->getPouBackgroundFlag();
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
    if (EditorHost *host = editorHost())
        host->setPinActionsEnabled(0, false);
}

CFCgraphicsScene::~CFCgraphicsScene()
{
    m_undoStack.disconnect(this);
    // The items leave the selection while the base scene goes down.
    disconnect(this, &QGraphicsScene::selectionChanged, this, &CFCgraphicsScene::itemSelectChanged);
    qDeleteAll(QList<QAction *>({m_copyAction, m_pasteAction, m_deleteAction, m_cutAction, m_addFunctionAction,
                                 m_computeOrderAction, m_clearOrderAction, m_gridAction}));
    delete m_rubberLine;
    m_rubberLine = nullptr;
    m_undoStack.clear();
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
    if (command)
        m_undoStack.push(command);
}

// ---------------------------------------------------------------- editing input

void CFCgraphicsScene::setConnecting(bool on)
{
    m_connecting = on;
    if (!views().isEmpty())
        views().first()->setDragMode(on ? QGraphicsView::NoDrag : QGraphicsView::RubberBandDrag);
}

void CFCgraphicsScene::beginConnectionFromPin(CfcElementWithPins *item, const PinTypeAndInex &pin)
{
    dropRubberLine();
    m_connectingFromLine = false;
    setConnecting(true);
    m_connectStartItem = item;
    m_connectStartPin = pin;
    const QPoint start = roundedPoint(item->sceneTransform().map(QPointF(item->pinConnectPoint(pin))));
    m_rubberLine = new DrawConnectLine;
    m_rubberLine->reset(start);
    addItem(m_rubberLine);
}

void CFCgraphicsScene::beginConnectionFromLine(CfcLineElement *line, const QPoint &scenePoint)
{
    dropRubberLine();
    m_branchStartLine = line;
    m_connectStartItem = nullptr;
    m_connectStartPin.clear();
    m_connectingFromLine = true;
    setConnecting(true);
    m_rubberLine = new DrawConnectLine;
    m_rubberLine->reset(scenePoint);
    addItem(m_rubberLine);
}

void CFCgraphicsScene::dropRubberLine()
{
    if (!m_rubberLine)
        return;
    removeItem(m_rubberLine);
    delete m_rubberLine;
    m_rubberLine = nullptr;
}

void CFCgraphicsScene::cancelConnection()
{
    if (!m_connecting && !m_rubberLine && !m_connectStartItem && !m_branchStartLine)
        return;
    setConnecting(false);
    m_connectingFromLine = false;
    m_connectStartItem = nullptr;
    m_branchStartLine = nullptr;
    m_connectStartPin.clear();
    dropRubberLine();
}

void CFCgraphicsScene::handleEscKeyEvent()
{
    cancelConnection();
    clearArmedInsertion();
}

namespace {
AddElementInfo *armedInsertion(const EditorHost *host) { return host ? host->armedInsertion() : nullptr; }

int armedKind(const EditorHost *host)
{
    const AddElementInfo *info = armedInsertion(host);
    return info ? info->getElementType() : AddElementInfo::None;
}
} // namespace

void CFCgraphicsScene::insertArmedElement(const QPoint &point)
{
    const QPoint p = gridTruncate(point);
    switch (armedKind(editorHost())) {
    case AddElementInfo::VariableElement: {
        QStringList names = editorHost() ? editorHost()->globalVariableNames() : QStringList();
        if (const PlcPou *pp = pou())
            names += pp->variableNames();
        names = QStringList(QSet<QString>(names.begin(), names.end()).values());
        names.sort(Qt::CaseSensitive);
        CreateVariableDialog dialog(names);
        dialog.move(globalPoint(point));
        if (dialog.exec() != QDialog::Accepted)
            break;
        if (CfcInsertVarCommand *c =
                CfcInsertVarCommand::createFromDialogKind(this, dialog.direction(), p, dialog.variableName())) {
            c->setTypeAndAddress(dialog.dataType(), dialog.address());
            c->setDeclareVariable(!dialog.isExistingVariable());
            pushUndoCommand(c);
        }
        break;
    }
    case AddElementInfo::ConstantElement:
        pushUndoCommand(CfcInsertVarCommand::createConstant(this, p, QString()));
        break;
    case AddElementInfo::BlockElement:
        handleAddFunction();
        break;
    case AddElementInfo::CommentElement:
        pushUndoCommand(new CfcInsertCommentCommand(this, p));
        break;
    default:
        break;
    }
}

void CFCgraphicsScene::clearArmedInsertion()
{
    if (AddElementInfo *info = armedInsertion(editorHost()))
        info->clear();
    updateCursor();
}

void CFCgraphicsScene::updateCursor()
{
    if (views().isEmpty())
        return;
    QString icon;
    switch (armedKind(editorHost())) {
    case AddElementInfo::VariableElement:
        icon = QStringLiteral(":/VantrelIcon/insert_variable.png");
        break;
    case AddElementInfo::ConstantElement:
        icon = QStringLiteral(":/VantrelIcon/insert_const.png");
        break;
    case AddElementInfo::BlockElement:
        icon = QStringLiteral(":/VantrelIcon/insert_block.png");
        break;
    case AddElementInfo::CommentElement:
        icon = QStringLiteral(":/VantrelIcon/insert_comment.png");
        break;
    default:
        break;
    }
    if (icon.isEmpty()) {
        views().first()->setCursor(Qt::ArrowCursor);
        return;
    }
    const QPixmap pixmap(icon);
    views().first()->setCursor(QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2));
}

bool CFCgraphicsScene::handleConnectionClick(const QPoint &point)
{
    if (!m_connecting)
        return false;
    if (!m_rubberLine || (m_connectingFromLine ? !m_branchStartLine : !m_connectStartItem)) {
        cancelConnection();
        return true;
    }
    CfcElementWithPins *target = nullptr;
    CfcLineElement *lineTarget = nullptr;
    PinTypeAndInex pin;
    for (QGraphicsItem *item : items(QPointF(point), Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
        if (item == m_rubberLine)
            continue;
        if (auto *l = dynamic_cast<CfcLineElement *>(item)) {
            if (l->hasBranchHover()) {
                lineTarget = l;
                break;
            }
            continue;
        }
        auto *e = dynamic_cast<CfcElementWithPins *>(item);
        if (!e)
            continue;
        const PinTypeAndInex p = e->pinAt(roundedPoint(e->mapFromScene(QPointF(point))));
        if (isVarOrBlock(e)) {
            if (!p.isNull() && !static_cast<CfcElementVarAndBlockBase *>(e)->hasLines(p)) {
                target = e;
                pin = p;
                break;
            }
        } else if (e->elementType() == CfcGraphicsObject::BranchPointType) {
            auto *bp = static_cast<CfcBranchConnectPoint *>(e);
            if (!bp->inputLine() && bp->output1Line() && bp->output2Line()) {
                target = e;
                pin = PinTypeAndInex(PinTypeAndInex::BranchInputPin, 0);
                break;
            }
        }
    }
    if (lineTarget) {
        // A branch starts from a line only towards an input.
        if (m_connectingFromLine || !m_connectStartPin.isInputSide())
            return true;
        finishRubberLine(lineTarget->mapToScene(QPointF(lineTarget->branchHoverPoint())));
        pushUndoCommand(new InsertLineWithBranchPointCommand(this, lineTarget, m_connectStartItem, m_connectStartPin,
                                                             m_rubberLine->segments(), true));
        cancelConnection();
        return true;
    }
    if (!target) {
        m_rubberLine->moveTo(point);
        m_rubberLine->fixCorner();
        return true;
    }
    if (m_connectingFromLine) {
        if (!pin.isInputSide() || !target->isPinFree(pin))
            return true;
        finishRubberLine(target->sceneTransform().map(QPointF(target->pinConnectPoint(pin))));
        pushUndoCommand(new InsertLineWithBranchPointCommand(this, m_branchStartLine, target, pin,
                                                             m_rubberLine->segments(), false));
        cancelConnection();
        return true;
    }
    const bool sides = (m_connectStartPin.isInputSide() && pin.isOutputSide())
        || (m_connectStartPin.isOutputSide() && pin.isInputSide());
    if (!sides || !target->isPinFree(pin))
        return true;
    finishRubberLine(target->sceneTransform().map(QPointF(target->pinConnectPoint(pin))));
    const SegmentList segments = m_rubberLine->segments();
    const int startId = m_connectStartItem->localId();
    const PinTypeAndInex startPin = m_connectStartPin;
    cancelConnection();
    pushUndoCommand(CfcInsertLineCommand::create(this, startId, startPin, target->localId(), pin, segments));
    return true;
}

void CFCgraphicsScene::finishRubberLine(const QPointF &end)
{
    m_rubberLine->moveTo(roundedPoint(end));
    m_rubberLine->fixCorner();
}

void CFCgraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const QPoint point = roundedPoint(event->scenePos());
    if (event->button() == Qt::LeftButton && !isMonitoringActive()) {
        if (armedKind(editorHost()) != AddElementInfo::None) {
            insertArmedElement(point);
            clearArmedInsertion();
            event->accept();
            return;
        }
        clearArmedInsertion();
        m_dragAnchor = point;
        if (!m_connecting) {
            auto *item = dynamic_cast<CfcGraphicsObject *>(itemAt(QPointF(point), QTransform()));
            if (item && item->elementType() != CfcGraphicsObject::LineType)
                m_dragPending = true;
        }
        if (handleConnectionClick(point)) {
            event->accept();
            return;
        }
    } else if (event->button() == Qt::LeftButton) {
        // Online a press selects only; a move from a variable drags its value.
        auto *var = dynamic_cast<CfcVarElement *>(itemAt(QPointF(point), QTransform()));
        m_valueDragItem = var && var->elementType() != CfcGraphicsObject::ConstantType ? var : nullptr;
        m_valueDragStart = point;
    } else if (event->button() == Qt::RightButton) {
        cancelConnection();
        clearArmedInsertion();
        if (QMenu *menu = createSceneMenu(point)) {
            m_sceneMenuShown = true;
            menu->exec(event->screenPos());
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
    m_lastMousePos = p;
    if (m_valueDragItem && event->buttons() == Qt::LeftButton && isMonitoringActive()) {
        if ((p - m_valueDragStart).manhattanLength() >= QApplication::startDragDistance()) {
            const QString name = m_valueDragItem->name();
            m_valueDragItem = nullptr;
            runValueDrag(name, event->widget());
        }
        return;
    }
    if (m_connecting) {
        if (m_rubberLine)
            m_rubberLine->moveTo(p);
    } else if (event->buttons() == Qt::LeftButton && m_dragPending && !selectedItems().isEmpty()) {
        const int dx = gridTruncate(p.x() - m_dragAnchor.x());
        const int dy = gridTruncate(p.y() - m_dragAnchor.y());
        if (dx != 0 || dy != 0) {
            if (!m_moveMacroOpen) {
                m_moveMacroOpen = true;
                m_undoStack.beginMacro(tr("Move Items"));
            }
            m_dragAnchor += QPoint(dx, dy);
            m_lastMoveCommand = new CfcMoveItemsCommand(this, selectedItems(), QPoint(dx, dy));
            m_undoStack.push(m_lastMoveCommand);
        }
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void CFCgraphicsScene::runValueDrag(const QString &name, QWidget *widget)
{
    const MonitorValueSource &source = m_manager->monitorValues();
    auto *drag = new QDrag(widget ? static_cast<QObject *>(widget) : static_cast<QObject *>(this));
    drag->setMimeData(WatchDragData::forShownValue(monitoredInstance(), name, [&source](const QString &path) {
        return source.debugIndex(path);
    }));
    m_manager->prompts().drag(drag, Qt::CopyAction, Qt::IgnoreAction);
    delete drag;
}

void CFCgraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_valueDragItem = nullptr;
    if (m_dragPending) {
        m_dragPending = false;
        if (m_moveMacroOpen) {
            m_moveMacroOpen = false;
            QList<int> ids;
            if (m_lastMoveCommand) {
                for (int id : m_lastMoveCommand->startMovedLines() + m_lastMoveCommand->endMovedLines()) {
                    if (!ids.contains(id))
                        ids.append(id);
                }
            }
            m_undoStack.push(new CfcMergeLinesCommand(this, ids));
            const QList<int> moved = m_lastMoveCommand ? m_lastMoveCommand->movedElements() : QList<int>();
            m_lastMoveCommand = nullptr;
            if (moved.size() == 1 && editorHost() && editorHost()->isAutoConnectChecked())
                pushUndoCommand(CfcInsertLineCommand::createAutoConnect(this, moved.first()));
            m_undoStack.endMacro();
        }
        update();
    }
    QGraphicsScene::mouseReleaseEvent(event);
}

void CFCgraphicsScene::keyPressEvent(QKeyEvent *event)
{
    // Delete alone; the clipboard keys and B only with Ctrl, so typing x deletes nothing.
    if (!event->isAutoRepeat()) {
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

void CFCgraphicsScene::copyItems()
{
    QGuiApplication::clipboard()->setMimeData(CfcClipboard::mimeData(CfcClipboard::copyText(selectedItems())));
}

void CFCgraphicsScene::cutItems()
{
    copyItems();
    deleteItems();
}

void CFCgraphicsScene::pasteItems(const QPoint &scenePos)
{
    QString text;
    if (!CfcClipboard::payloadText(QGuiApplication::clipboard()->mimeData(), &text))
        return;
    auto *command = new CfcPasteItemsCommand(this, text, scenePos);
    command->chooseInstanceNames();
    // Asked before the push: no dialog runs inside the undo stack. Cancel keeps the proposal.
    const QString proposal = command->singleInstanceName();
    if (!proposal.isEmpty()) {
        PlcPou *p = pou();
        RenameInstanceDialog dialog([p](const QString &name) { return CfcBlockElement::checkInstanceName(p, name); },
                                    proposal);
        if (dialog.exec() == QDialog::Accepted)
            command->setSingleInstanceName(dialog.newInstanceName());
    }
    pushUndoCommand(command);
}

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
    const BlockDescription description = store->blockDescription(typeName);
    switch (description.kind) {
    case 1:
    case 3:
        pushUndoCommand(new CfcInsertBlockCommand(this, description, point, QString()));
        break;
    case 2:
    case 4:
        if (!fromVariable) {
            pushUndoCommand(new CfcInsertBlockCommand(this, description, point, uniqueInstanceName(typeName)));
        } else if (description.isLogoFB && m_manager->isInstanceNameUsed(instanceName)) {
            QMessageBox::warning(nullptr, tr("warning!"),
                                 tr("This instantiated function block is only allowed to be called once."),
                                 QMessageBox::Ok);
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
    FunctionSelectDialog dialog;
    if (store)
        dialog.setBlockNames(store->blockNames());
    if (dialog.exec() == QDialog::Accepted)
        insertBlock(dialog.selectedName(), QString(), m_lastMousePos, false);
}

namespace {
const QStringList DragFormats {QStringLiteral("iecStdFunc"), QStringLiteral("iecStdFb"), QStringLiteral("userFC"),
                               QStringLiteral("userFB"),     QStringLiteral("variable"), QStringLiteral("newBlock"),
                               QStringLiteral("newBlockOfModel")};

bool hasDragFormat(const QMimeData *data)
{
    for (const QString &f : DragFormats) {
        if (data && data->hasFormat(f))
            return true;
    }
    return false;
}

QStringList readStrings(const QMimeData *data, const QString &format, int count)
{
    QByteArray bytes = data->data(format);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QString s;
        stream >> s;
        out << (stream.status() == QDataStream::Ok ? s : QString());
    }
    return out;
}
} // namespace

void CFCgraphicsScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    if (!isMonitoringActive() && hasDragFormat(event->mimeData()))
        event->accept();
    else
        event->ignore();
}

void CFCgraphicsScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    if (isMonitoringActive()) {
        event->ignore();
        return;
    }
    event->accept();
    if (!event->mimeData()->hasFormat(QStringLiteral("variable")))
        return;
    QGraphicsItem *item = itemAt(event->scenePos(), QTransform());
    if (!item) {
        clearDropTarget();
        return;
    }
    auto *block = dynamic_cast<CfcBlockElement *>(item);
    if (!block)
        return;
    const PinTypeAndInex pin = block->pinAt(roundedPoint(block->mapFromScene(event->scenePos())));
    if (!pin.isNull() && block->lineCount(pin) == 0)
        block->setDropTargetPin(pin);
    if (m_dropTargetBlock && m_dropTargetBlock != block)
        clearDropTarget();
    if (!pin.isNull() && block->lineCount(pin) == 0)
        m_dropTargetBlock = block;
    else
        clearDropTarget();
}

void CFCgraphicsScene::dragLeaveEvent(QGraphicsSceneDragDropEvent *) { clearDropTarget(); }

CfcBlockElement *CFCgraphicsScene::dropTargetBlock() const { return m_dropTargetBlock.data(); }

void CFCgraphicsScene::clearDropTarget()
{
    if (m_dropTargetBlock)
        m_dropTargetBlock->setDropTargetPin(PinTypeAndInex());
    m_dropTargetBlock = nullptr;
}

QPoint CFCgraphicsScene::globalPoint(const QPoint &scenePoint) const
{
    if (views().isEmpty())
        return scenePoint;
    QGraphicsView *view = views().first();
    return view->viewport()->mapToGlobal(view->mapFromScene(QPointF(scenePoint)));
}

void CFCgraphicsScene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    if (isMonitoringActive()) {
        event->ignore();
        return;
    }
    const QMimeData *data = event->mimeData();
    const QPoint point = roundedPoint(event->scenePos());
    if (data->hasFormat(QStringLiteral("newBlock"))) {
        event->accept();
        insertBlock(readStrings(data, QStringLiteral("newBlock"), 1).first(), QString(), point, false);
    } else if (data->hasFormat(QStringLiteral("newBlockOfModel"))) {
        event->accept();
        const QStringList s = readStrings(data, QStringLiteral("newBlockOfModel"), 2);
        insertBlock(s[0], s[1], point, true);
    } else if (data->hasFormat(QStringLiteral("variable"))) {
        event->accept();
        const QString name = readStrings(data, QStringLiteral("variable"), 1).first();
        CfcBlockElement *block = m_dropTargetBlock;
        if (name.isEmpty()) {
            // nothing to insert
        } else if (!block) {
            SelectInOutputDialog dialog;
            dialog.move(globalPoint(point));
            if (dialog.exec() == QDialog::Accepted)
                pushUndoCommand(CfcInsertVarCommand::createFromDialogKind(this, dialog.selectedKind(), point, name));
        } else {
            const PinTypeAndInex pin = block->dropTargetPin();
            const QPoint c = roundedPoint(block->mapToScene(QPointF(block->pinConnectPoint(pin))));
            const bool input = pin.isInputSide();
            const QPoint at = input ? QPoint(c.x() - CfcVarElement::widthForName(name), c.y() - 10)
                                    : QPoint(c.x(), c.y() - 10);
            const int blockId = block->localId();
            m_undoStack.beginMacro(tr("Add variable and connect FB pin"));
            auto *insert = CfcInsertVarCommand::createFromDialogKind(this, input ? 0 : 1, at, name);
            pushUndoCommand(insert);
            if (input)
                pushUndoCommand(new CfcInsertLineCommand(this, insert->localId(), PinTypeAndInex(PinTypeAndInex::VarOutputPin, 0), blockId, pin, {}));
            else
                pushUndoCommand(new CfcInsertLineCommand(this, blockId, pin, insert->localId(), PinTypeAndInex(PinTypeAndInex::VarInputPin, 0), {}));
            m_undoStack.endMacro();
        }
        clearDropTarget();
    } else {
        event->ignore();
    }
}

void CFCgraphicsScene::deleteItems() { pushUndoCommand(new DeleteItemsCommand(this, selectedItems())); }

void CFCgraphicsScene::handleDeleteAction(bool) { deleteItems(); }

void CFCgraphicsScene::handleDeleteLine(CfcLineElement *line)
{
    if (!line)
        return;
    // The line of a connector pair takes the pair; an unpaired end goes with its line.
    CfcElementWithPins *end = line->endItem();
    CfcElementWithPins *start = line->startItem();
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
    return dynamic_cast<CfcGraphicsObject *>(itemAt(scenePoint, QTransform()));
}

int CFCgraphicsScene::addElement(CfcElementWithLocalId *element, int localId)
{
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
    item->deleteLater();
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
    auto it = m_manager->m_itemMap.find(element->localId());
    if (it != m_manager->m_itemMap.end() && it.value() == element)
        m_manager->m_itemMap.erase(it);
}

int CFCgraphicsScene::addLine(CfcLineElement *line, int lineId)
{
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
    const QRectF b = itemsBoundingRect();
    return QRectF(b.x() - 100, b.y() - 100, b.width() + 500, b.height() + 500);
}

void CFCgraphicsScene::growSceneRect()
{
    const QRectF r = itemsBoundsWithMargin();
    const QRectF current = sceneRect();
    if (current.contains(r))
        return;
    const QRectF u = current.united(r);
    setSceneRect(QRectF(QPointF(int(u.left()), int(u.top())), QPointF(int(u.right()), int(u.bottom()))));
    update();
}

void CFCgraphicsScene::ensureMinimumSceneSize(const QPoint &size)
{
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
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasFormat(CfcClipboard::MimeType))
        menu->addAction(m_pasteAction);
    menu->addActions({m_addFunctionAction, m_computeOrderAction, m_clearOrderAction});
    menu->addSeparator();
    menu->addAction(m_gridAction);
    return menu;
}

void CFCgraphicsScene::handleGridBackground()
{
    m_gridShown = !m_gridShown;
    m_gridAction->setChecked(m_gridShown);
    update();
    AppSettings::instance()->setPouBackgroundFlag(m_gridShown);
}

void CFCgraphicsScene::handleComputeExcuteNumber()
{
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

QString CFCgraphicsScene::monitoredInstance() const
{
    return m_instanceSelector ? m_instanceSelector->currentText() : QString();
}

bool CFCgraphicsScene::isMonitoringActive() const { return m_monitoring && !monitoredInstance().isEmpty(); }

void CFCgraphicsScene::setMonitoring(bool on)
{
    m_monitoring = on;
    if (!on) {
        if (m_instanceSelectorItem) {
            // Disconnected first: the selector's last change must not reach a scene going offline.
            if (m_instanceSelector)
                m_instanceSelector->disconnect(this);
            scheduleRemoval(m_instanceSelectorItem);
        }
        m_instanceSelectorItem = nullptr;
        m_instanceSelector = nullptr;
        resetMonitorItems();
    }
    update();
}

void CFCgraphicsScene::setMonitorInstances(const QStringList &instances)
{
    if (!m_instanceSelector) {
        auto *selector = new QComboBox;
        selector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        m_instanceSelector = selector;
        m_instanceSelectorItem = addWidget(selector);
        connect(selector, &QComboBox::currentTextChanged, this, &CFCgraphicsScene::handleMonitorInstanceChanged);
        if (views().size() == 1) {
            if (auto *view = qobject_cast<CFCgraphicsView *>(views().first()))
                view->placeInstanceSelector();
        }
    }
    m_instanceSelector->clear();
    m_instanceSelector->addItems(instances);
}

void CFCgraphicsScene::handleMonitorInstanceChanged(const QString &str)
{
    if (PlcPou *p = pou())
        p->setMonitoredInstance(str);
    resetMonitorItems();
}

void CFCgraphicsScene::resetMonitorItems()
{
    for (CfcElementWithLocalId *item : qAsConst(m_manager->m_itemMap)) {
        if (auto *m = dynamic_cast<MonitorInterface *>(item))
            m->resetMonitor();
    }
    update();
}

QRectF CFCgraphicsScene::visibleArea() const
{
    QGraphicsView *view = views().first();
    const QRect r = view->mapToScene(view->viewport()->rect()).boundingRect().toRect();
    return QRectF(r.adjusted(0, 0, 1, 1));
}

void CFCgraphicsScene::refreshMonitorView()
{
    if (!views().isEmpty())
        update(visibleArea());
}

QList<quint32> CFCgraphicsScene::visibleMonitorItems() const
{
    QList<quint32> indices;
    if (!m_instanceSelector || views().isEmpty())
        return indices;
    const QString instance = monitoredInstance();
    for (QGraphicsItem *item : items(visibleArea(), Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        if (auto *m = dynamic_cast<MonitorInterface *>(item)) {
            for (int i : m->monitorIndices(m_manager->monitorValues(), instance))
                indices.append(quint32(i));
        }
    }
    return indices;
}

void CFCgraphicsScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isMonitoringActive()) {
        QGraphicsScene::mouseDoubleClickEvent(event);
        return;
    }
    writeVariableAt(roundedPoint(event->scenePos()));
}

void CFCgraphicsScene::writeVariableAt(const QPoint &point)
{
    auto *var = dynamic_cast<CfcVarElement *>(itemAt(QPointF(point), QTransform()));
    if (!var || var->elementType() == CfcGraphicsObject::ConstantType)
        return;
    MonitorValueSource &source = m_manager->monitorValues();
    QString key = (monitoredInstance() + QLatin1Char('.') + var->name()).toUpper();
    int index = source.debugIndex(key);
    if (index < 0) {
        key = var->name().toUpper();
        index = source.debugIndex(key);
    }
    if (index < 0)
        return;
    const MonitorValue *record = source.value(index);
    QString current = record ? record->text : QString();
    if (current.startsWith(QLatin1String("T#"))) {
        // An unmatched literal is offered as it was, not as zero.
        bool matched = false;
        const QString full = normalizeTimeLiteral(current, &matched);
        if (matched)
            current = full;
    }
    bool ok = false;
    const QString text = m_manager->prompts().text(nullptr, tr("Writes a variable value"), key + QLatin1Char(':'),
                                                   QLineEdit::Normal, current, &ok);
    if (ok && !text.isEmpty())
        source.writeValue(index, text);
}

void CFCgraphicsScene::drawBackground(QPainter *painter, const QRectF &)
{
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
        const qreal x0 = left - std::fmod(qreal(left), qreal(GridSize));
        const qreal y0 = top - std::fmod(qreal(top), qreal(GridSize));
        for (qreal x = x0; x < right; x += GridSize) {
            for (qreal y = y0; y < bottom; y += GridSize)
                painter->drawPoint(int(x), int(y));
        }
    }
    painter->setPen(QPen(QBrush(Qt::black), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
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
    const QList<QGraphicsItem *> exposed = items(rect);
    if (isMonitoringActive()) {
        for (QGraphicsItem *item : exposed) {
            if (auto *m = dynamic_cast<MonitorInterface *>(item))
                m->paintMonitorValues(painter, m_manager->monitorValues());
        }
    } else if (!m_dragPending) {
        for (QGraphicsItem *item : exposed) {
            if (auto *b = dynamic_cast<CfcBlockElement *>(item))
                b->paintOverlay(painter);
        }
    }
}
