// The page editor's undo commands. They name items by id, never by pointer,
// and look each one up on the page whenever they run.
#pragma once

#include "hmi_resources/StringListSnapshot.h"

#include <QMap>
#include <QPointer>
#include <QUndoCommand>
#include <QVariant>

class DisplayGraphicsScene;
class DisplayPageComponent;
class QGraphicsItem;

// Common base that holds the page's scene and adds a type number. It stays abstract until a
// command supplies commandType().
class DisplayUndoCommand : public QUndoCommand
{
public:
    explicit DisplayUndoCommand(QUndoCommand *parent = nullptr) : QUndoCommand(parent) { }
    // Each command here returns a different number, and the numbers have gaps. It is separate from
    // QUndoCommand::id(), which is not overridden, so Qt does not merge successive commands.
    virtual int commandType() const = 0;

protected:
    // Becomes null by itself when the scene is destroyed, so a command that outlives its page can
    // test it. Derived constructors assign it in their body, as a base member can't be in their
    // initialiser list.
    QPointer<DisplayGraphicsScene> m_scene;
};

// Moves a group of items by one common offset as a single undo step.
class moveCommand : public DisplayUndoCommand
{
public:
    moveCommand(DisplayGraphicsScene *scene, const QList<QGraphicsItem *> &items, int dx, int dy,
                QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    int commandType() const override { return 1; }

private:
    void moveBy(int dx, int dy);
    qint32 m_dx;
    qint32 m_dy;
    // Ids of the display objects in the selection; may be empty, and then both directions do
    // nothing.
    QList<int> m_ids;
};

// Inserts one item; redo needs the page component and undo needs the scene, so each direction
// checks its own pointer.
class InstertItemCommand : public DisplayUndoCommand
{
public:
    InstertItemCommand(DisplayPageComponent *node, DisplayGraphicsScene *scene, int id, const QPoint &pos, int type,
                       const QString &name, const QString &path, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    int commandType() const override { return 2; }

private:
    QPointer<DisplayPageComponent> m_node;
    // Chosen by the caller before the command runs, since undo() finds the item by it.
    qint32 m_id;
    qint32 m_x;
    qint32 m_y;
    qint32 m_type;
    QString m_name;
    QString m_path;
};

// What an undone deletion needs beyond the stored properties: the place in the
// item order and the z value, and a string-list item's list.
struct DeletedItemPlace
{
    // Stays -1 unless the caller records a place, as with the constructor's default argument.
    int index = -1;
    qreal z = 0;
    bool hasList = false;
    StringListSnapshot list;
};

// The counterpart of the insertion: here redo works on the scene and undo on the page component.
class DeleteItemCommand : public DisplayUndoCommand
{
public:
    DeleteItemCommand(DisplayGraphicsScene *scene, DisplayPageComponent *node, int type, const QString &name, int id,
                      const QMap<QString, QString> &properties, const DeletedItemPlace &place = DeletedItemPlace(),
                      QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    int commandType() const override { return 3; }

private:
    qint32 m_type;
    QString m_name;
    qint32 m_id;
    QMap<QString, QString> m_properties;
    QPointer<DisplayPageComponent> m_node;
    DeletedItemPlace m_place;
};

// Changes one named property of one item, with both values held as QVariant so that one command
// serves properties of different types.
class EditItemPropertyCommand : public DisplayUndoCommand
{
public:
    EditItemPropertyCommand(DisplayGraphicsScene *scene, int id, const QString &name, const QVariant &newValue,
                            const QVariant &oldValue, int row, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    int commandType() const override { return 4; }

private:
    qint32 m_id;
    QString m_name;
    QVariant m_newValue;
    QVariant m_oldValue;
    // Handed to the item together with the value, the same in both directions.
    qint32 m_row;
};

// Kept apart from the property edit because it goes through the item's own visibility setter with
// plain flags.
class SetVisibleFlagCommand : public DisplayUndoCommand
{
public:
    SetVisibleFlagCommand(DisplayGraphicsScene *scene, int id, bool newFlag, bool oldFlag,
                          QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    int commandType() const override { return 7; }

private:
    qint32 m_id;
    bool m_newFlag;
    bool m_oldFlag;
};

// Swaps a button's content, where the flag tells whether the string is meant as an image, so both
// are stored for each direction.
class setButtonContentCommand : public DisplayUndoCommand
{
public:
    setButtonContentCommand(DisplayGraphicsScene *scene, int id, const QString &newContent, const QString &oldContent,
                            bool newImage, bool oldImage, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    int commandType() const override { return 8; }

private:
    qint32 m_id;
    QString m_newContent;
    QString m_oldContent;
    bool m_newImage;
    bool m_oldImage;
};

// Switches a variable item's format type by index; items of another class are left alone.
class SetEnumTypeCommand : public DisplayUndoCommand
{
public:
    SetEnumTypeCommand(DisplayGraphicsScene *scene, int id, int newIndex, int oldIndex, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    int commandType() const override { return 9; }

private:
    void apply(int index);
    qint32 m_id;
    qint32 m_newIndex;
    qint32 m_oldIndex;
};

// Pastes serialised content at a point. The ids are known only after the first redo, unlike in the
// insertion, where the caller supplies the id.
class PasteDisplyCommand : public DisplayUndoCommand
{
public:
    PasteDisplyCommand(DisplayGraphicsScene *scene, const QString &content, const QPoint &point,
                       QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    int commandType() const override { return 10; }
    // Empty until redo() has run, so read it after pushing the command.
    QList<int> ids() const { return m_ids; }

private:
    QString m_content;
    QList<int> m_ids;
    qint32 m_x;
    qint32 m_y;
};

// Moves an item to one end of the stacking order. Redo needs just the direction, while undo needs
// the exact old z value and index.
class ZValueChangeCommand : public DisplayUndoCommand
{
public:
    ZValueChangeCommand(DisplayGraphicsScene *scene, int id, qreal oldZ, bool toBack, int oldIndex,
                        QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    int commandType() const override { return 12; }

private:
    qint32 m_id;
    qreal m_oldZ;
    qint32 m_oldIndex;
    // True until the first redo() has been skipped; undo() does not reset it, so later redos take
    // effect.
    bool m_firstRedo = true;
    bool m_toBack;
};

// Aligns several items along one axis in a single undo step, with absolute coordinates instead of
// an offset because each item may move by a different distance.
class ItemsTopLeftAlignCommand : public DisplayUndoCommand
{
public:
    ItemsTopLeftAlignCommand(DisplayGraphicsScene *scene, const QMap<int, QPair<int, int>> &positions, bool horizontal,
                             QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    int commandType() const override { return 13; }

private:
    void apply(bool useNew);
    // Item id to (old, new) coordinate on the axis chosen by m_horizontal: x when true, y when
    // false.
    QMap<int, QPair<int, int>> m_positions;
    bool m_horizontal;
};
