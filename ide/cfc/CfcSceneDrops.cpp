/*
 * Decides what happens when blocks or variables are dragged over the scene and dropped. While a
 * variable moves over a block, the block under the cursor is remembered and its free pin marked;
 * the drop then either connects the new variable to that pin or asks for the variable's kind. A
 * block drop needs no target and goes straight to the scene. All three event handlers refuse the
 * drag while monitoring is active.
 */
#include "CfcSceneDrops.h"

#include <QDataStream>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QStringList>

#include "CFCgraphicsScene.h"
#include "CfcBlockElement.h"
#include "CfcLineCommands.h"
#include "CfcUndoCommands.h"
#include "CfcVarElement.h"
#include "SelectInOutputDialog.h"
#include "CFCManager.h"
#include "foundation/UserPrompts.h"

namespace {
// A drag that offers none of these formats is refused on entry.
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

// Returns exactly count entries, so callers may index the list without checking its size. The
// stream keeps its error state after the first failed read, so with one string present and two
// asked for, the second entry is empty.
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

CfcSceneDrops::CfcSceneDrops(CFCgraphicsScene *scene) : m_scene(scene) { }

void CfcSceneDrops::enter(QGraphicsSceneDragDropEvent *event)
{
    if (!m_scene->isMonitoringActive() && hasDragFormat(event->mimeData()))
        event->accept();
    else
        event->ignore();
}

void CfcSceneDrops::move(QGraphicsSceneDragDropEvent *event)
{
    if (m_scene->isMonitoringActive()) {
        event->ignore();
        return;
    }
    event->accept();
    // Only variables can be connected to a pin, so other drags need no target tracking.
    if (!event->mimeData()->hasFormat(QStringLiteral("variable")))
        return;
    QGraphicsItem *item = m_scene->itemAt(event->scenePos(), QTransform());
    if (!item) {
        clearTarget();
        return;
    }
    auto *block = dynamic_cast<CfcBlockElement *>(item);
    if (!block)
        return;
    // pinAt() works in the block's own coordinates, hence the mapping from scene to item.
    const PinTypeAndInex pin = block->pinAt(roundedPoint(block->mapFromScene(event->scenePos())));
    if (!pin.isNull() && block->lineCount(pin) == 0)
        block->setDropTargetPin(pin);
    // Only a different block is cleared here. Clearing the same one would wipe the mark just set
    // on its new pin.
    if (m_targetBlock && m_targetBlock != block)
        clearTarget();
    if (!pin.isNull() && block->lineCount(pin) == 0)
        m_targetBlock = block;
    else
        clearTarget();
}

CfcBlockElement *CfcSceneDrops::targetBlock() const { return m_targetBlock.data(); }

void CfcSceneDrops::clearTarget()
{
    // The mark lives in the block, so a null pin is written there before the pointer is dropped.
    if (m_targetBlock)
        m_targetBlock->setDropTargetPin(PinTypeAndInex());
    m_targetBlock = nullptr;
}

void CfcSceneDrops::drop(QGraphicsSceneDragDropEvent *event)
{
    if (m_scene->isMonitoringActive()) {
        event->ignore();
        return;
    }
    const QMimeData *data = event->mimeData();
    const QPoint point = roundedPoint(event->scenePos());
    if (data->hasFormat(QStringLiteral("newBlock"))) {
        event->accept();
        m_scene->insertBlock(readStrings(data, QStringLiteral("newBlock"), 1).first(), QString(), point, false);
    } else if (data->hasFormat(QStringLiteral("newBlockOfModel"))) {
        event->accept();
        const QStringList s = readStrings(data, QStringLiteral("newBlockOfModel"), 2);
        m_scene->insertBlock(s[0], s[1], point, true);
    } else if (data->hasFormat(QStringLiteral("variable"))) {
        event->accept();
        const QString name = readStrings(data, QStringLiteral("variable"), 1).first();
        // The pointer turns null when the block is destroyed during the drag, and the drop then
        // falls back to the dialog.
        CfcBlockElement *block = m_targetBlock;
        if (name.isEmpty()) {
            // nothing to insert
        } else if (!block) {
            SelectInOutputDialog dialog;
            dialog.move(m_scene->globalPoint(point));
            if (m_scene->manager()->prompts().exec(&dialog) == QDialog::Accepted)
                m_scene->pushUndoCommand(
                    CfcInsertVarCommand::createFromDialogKind(m_scene, dialog.selectedKind(), point, name));
        } else {
            const PinTypeAndInex pin = block->dropTargetPin();
            const QPoint c = roundedPoint(block->mapToScene(QPointF(block->pinConnectPoint(pin))));
            const bool input = pin.isInputSide();
            // An input variable is placed one name width left of the pin, an output variable
            // starts at the pin. With a width of 60 and the pin at (200, 95), an input goes to
            // (140, 85) and an output to (200, 85), before the insert command snaps the point to
            // the grid.
            const QPoint at = input ? QPoint(c.x() - CfcVarElement::widthForName(name), c.y() - 10)
                                    : QPoint(c.x(), c.y() - 10);
            const int blockId = block->localId();
            QUndoStack *stack = m_scene->undoStack();
            // The variable and its line form one macro, so a single undo takes both away.
            stack->beginMacro(CFCgraphicsScene::tr("Add variable and connect FB pin"));
            auto *insert = CfcInsertVarCommand::createFromDialogKind(m_scene, input ? 0 : 1, at, name);
            // Pushed before the line command is built, because the variable's id is drawn only in
            // the first redo().
            m_scene->pushUndoCommand(insert);
            if (input)
                m_scene->pushUndoCommand(new CfcInsertLineCommand(
                    m_scene, insert->localId(), PinTypeAndInex(PinTypeAndInex::VarOutputPin, 0), blockId, pin, {}));
            else
                m_scene->pushUndoCommand(new CfcInsertLineCommand(
                    m_scene, blockId, pin, insert->localId(), PinTypeAndInex(PinTypeAndInex::VarInputPin, 0), {}));
            stack->endMacro();
        }
        // Reached after a cancelled dialog and an empty name too, so no pin stays marked once the
        // drag is over.
        clearTarget();
    } else {
        event->ignore();
    }
}
