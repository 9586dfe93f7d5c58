/*
 * Carries out and reverses edits on a display page. Constructors just record ids and the old and
 * new values; the work happens in redo(), which QUndoStack also calls when a command is pushed.
 * Changes to existing items go through itemById() on the scene, and a scene or item that is gone
 * makes the step do nothing. Creating and restoring items goes through the page component with the
 * recorded id, so that other commands on the stack can find the recreated item.
 */
#include "DisplayUndoCommands.h"

#include "DisplayGraphicsButton.h"
#include "DisplayGraphicsObject.h"
#include "DisplayGraphicsScene.h"
#include "DisplayGraphicsVariable.h"
#include "DisplayPageComponent.h"

moveCommand::moveCommand(DisplayGraphicsScene *scene, const QList<QGraphicsItem *> &items, int dx, int dy,
                         QUndoCommand *parent)
    : DisplayUndoCommand(parent), m_dx(dx), m_dy(dy)
{
    m_scene = scene;
    // Items on the scene that are not display objects have no itemId() to record, so they are left
    // out of the move.
    for (QGraphicsItem *i : items)
        if (auto *d = dynamic_cast<DisplayGraphicsObject *>(i))
            m_ids << d->itemId();
}

// Shifts relative to the current position, so undo is the same call with negated offsets. Items
// must still be at their old place when the command is pushed, or the offset is applied twice.
void moveCommand::moveBy(int dx, int dy)
{
    if (!m_scene)
        return;
    for (int id : qAsConst(m_ids))
        if (DisplayGraphicsObject *item = m_scene->itemById(id))
            item->setPos(item->pos() + QPointF(dx, dy));
}

void moveCommand::redo() { moveBy(m_dx, m_dy); }
void moveCommand::undo() { moveBy(-m_dx, -m_dy); }

InstertItemCommand::InstertItemCommand(DisplayPageComponent *node, DisplayGraphicsScene *scene, int id,
                                       const QPoint &pos, int type, const QString &name, const QString &path,
                                       QUndoCommand *parent)
    : DisplayUndoCommand(parent), m_node(node), m_id(id), m_x(pos.x()), m_y(pos.y()), m_type(type), m_name(name),
      m_path(path)
{
    m_scene = scene;
}

// Passes the recorded id on each run, so undo() looks for the same id after a redo as after the
// first insertion.
void InstertItemCommand::redo()
{
    if (m_node)
        m_node->createItem(QPoint(m_x, m_y), m_type, m_id, m_name, m_path);
}

void InstertItemCommand::undo()
{
    if (m_scene)
        if (DisplayGraphicsObject *item = m_scene->itemById(m_id))
            item->removeSelf();
}

// Name, type, properties and place have to be collected before the command is pushed, because
// redo() removes the item they describe.
DeleteItemCommand::DeleteItemCommand(DisplayGraphicsScene *scene, DisplayPageComponent *node, int type,
                                     const QString &name, int id, const QMap<QString, QString> &properties,
                                     const DeletedItemPlace &place, QUndoCommand *parent)
    : DisplayUndoCommand(parent), m_type(type), m_name(name), m_id(id), m_properties(properties), m_node(node),
      m_place(place)
{
    m_scene = scene;
}

void DeleteItemCommand::redo()
{
    if (m_scene)
        if (DisplayGraphicsObject *item = m_scene->itemById(m_id))
            item->removeSelf();
}

// Builds a new object from the recorded data under the old id; pointers to the deleted object are
// not revived.
void DeleteItemCommand::undo()
{
    if (m_node)
        m_node->restoreItem(m_id, m_name, m_type, m_properties, m_place);
}

EditItemPropertyCommand::EditItemPropertyCommand(DisplayGraphicsScene *scene, int id, const QString &name,
                                                 const QVariant &newValue, const QVariant &oldValue, int row,
                                                 QUndoCommand *parent)
    : DisplayUndoCommand(parent), m_id(id), m_name(name), m_newValue(newValue), m_oldValue(oldValue), m_row(row)
{
    m_scene = scene;
}

// Applies the recorded new value rather than computing one, so repeated runs give the same result;
// undo() does the same with the old value.
void EditItemPropertyCommand::redo()
{
    if (m_scene)
        if (DisplayGraphicsObject *item = m_scene->itemById(m_id))
            item->setPropertyAndShowRow(m_name, m_newValue, m_row);
}

void EditItemPropertyCommand::undo()
{
    if (m_scene)
        if (DisplayGraphicsObject *item = m_scene->itemById(m_id))
            item->setPropertyAndShowRow(m_name, m_oldValue, m_row);
}

SetVisibleFlagCommand::SetVisibleFlagCommand(DisplayGraphicsScene *scene, int id, bool newFlag, bool oldFlag,
                                             QUndoCommand *parent)
    : DisplayUndoCommand(parent), m_id(id), m_newFlag(newFlag), m_oldFlag(oldFlag)
{
    m_scene = scene;
}

// Sets the stored flag instead of toggling, so the outcome doesn't depend on the item's current
// state.
void SetVisibleFlagCommand::redo()
{
    if (m_scene)
        if (DisplayGraphicsObject *item = m_scene->itemById(m_id))
            item->setIsVisibleItemFalg(m_newFlag);
}

void SetVisibleFlagCommand::undo()
{
    if (m_scene)
        if (DisplayGraphicsObject *item = m_scene->itemById(m_id))
            item->setIsVisibleItemFalg(m_oldFlag);
}

setButtonContentCommand::setButtonContentCommand(DisplayGraphicsScene *scene, int id, const QString &newContent,
                                                 const QString &oldContent, bool newImage, bool oldImage,
                                                 QUndoCommand *parent)
    : DisplayUndoCommand(parent), m_id(id), m_newContent(newContent), m_oldContent(oldContent), m_newImage(newImage),
      m_oldImage(oldImage)
{
    m_scene = scene;
}

// Content and image flag are passed as a pair from the same side, new here and old in undo(), so a
// text is not combined with the flag of an image.
void setButtonContentCommand::redo()
{
    if (m_scene)
        if (DisplayGraphicsObject *item = m_scene->itemById(m_id))
            item->setButtonContent(m_newContent, m_newImage);
}

void setButtonContentCommand::undo()
{
    if (m_scene)
        if (DisplayGraphicsObject *item = m_scene->itemById(m_id))
            item->setButtonContent(m_oldContent, m_oldImage);
}

SetEnumTypeCommand::SetEnumTypeCommand(DisplayGraphicsScene *scene, int id, int newIndex, int oldIndex,
                                       QUndoCommand *parent)
    : DisplayUndoCommand(parent), m_id(id), m_newIndex(newIndex), m_oldIndex(oldIndex)
{
    m_scene = scene;
}

void SetEnumTypeCommand::apply(int index)
{
    // qobject_cast gives null both for a missing item and for one that is not a variable, so
    // either case is skipped.
    if (m_scene)
        if (auto *item = qobject_cast<DisplayGraphicsVariable *>(m_scene->itemById(m_id)))
            item->setFormatTypeByIndex(index);
}

void SetEnumTypeCommand::redo() { apply(m_newIndex); }
void SetEnumTypeCommand::undo() { apply(m_oldIndex); }

PasteDisplyCommand::PasteDisplyCommand(DisplayGraphicsScene *scene, const QString &content, const QPoint &point,
                                       QUndoCommand *parent)
    : DisplayUndoCommand(parent), m_content(content), m_x(point.x()), m_y(point.y())
{
    m_scene = scene;
}

void PasteDisplyCommand::redo()
{
    // A redo asks for the ids of the first paste, so later commands still find the items.
    QList<int> ids = m_ids;
    if (m_scene)
        m_scene->emitPasteItems(m_content, QPoint(m_x, m_y), ids);
    // Kept for undo(), which removes these items, and for the next redo. Without a scene the list
    // goes back unchanged.
    m_ids = ids;
}

// Removes the pasted items one by one; those already gone are skipped and the rest are still
// removed.
void PasteDisplyCommand::undo()
{
    if (!m_scene)
        return;
    for (int id : qAsConst(m_ids))
        if (DisplayGraphicsObject *item = m_scene->itemById(id))
            item->removeSelf();
}

ZValueChangeCommand::ZValueChangeCommand(DisplayGraphicsScene *scene, int id, qreal oldZ, bool toBack, int oldIndex,
                                         QUndoCommand *parent)
    : DisplayUndoCommand(parent), m_id(id), m_oldZ(oldZ), m_oldIndex(oldIndex), m_toBack(toBack)
{
    m_scene = scene;
}

void ZValueChangeCommand::redo()
{
    // Pushing calls redo() at once, and that first call is swallowed: the item must already have
    // been moved to the front or back by then. Later redos do the move here.
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    if (m_scene)
        if (DisplayGraphicsObject *item = m_scene->itemById(m_id))
            m_scene->moveToEnd(item, m_toBack);
}

void ZValueChangeCommand::undo()
{
    if (!m_scene)
        return;
    // Restores both the z value and the index in the item order, since the move to one end is
    // reversed by neither alone.
    if (DisplayGraphicsObject *item = m_scene->itemById(m_id)) {
        item->setZValue(m_oldZ);
        m_scene->moveItemTo(item, m_oldIndex);
    }
}

ItemsTopLeftAlignCommand::ItemsTopLeftAlignCommand(DisplayGraphicsScene *scene,
                                                   const QMap<int, QPair<int, int>> &positions, bool horizontal,
                                                   QUndoCommand *parent)
    : DisplayUndoCommand(parent), m_positions(positions), m_horizontal(horizontal)
{
    m_scene = scene;
}

// Each entry maps an item id to its old and new coordinate. With 7 -> (40, 10) and a horizontal
// alignment, redo sets x of item 7 to 10 and undo sets it back to 40.
void ItemsTopLeftAlignCommand::apply(bool useNew)
{
    if (!m_scene)
        return;
    for (auto it = m_positions.cbegin(); it != m_positions.cend(); ++it) {
        DisplayGraphicsObject *item = m_scene->itemById(it.key());
        if (!item)
            continue;
        const int v = useNew ? it.value().second : it.value().first;
        // Touches one axis; the other coordinate keeps its current value.
        if (m_horizontal)
            item->setX(v);
        else
            item->setY(v);
    }
}

void ItemsTopLeftAlignCommand::redo() { apply(true); }
void ItemsTopLeftAlignCommand::undo() { apply(false); }
