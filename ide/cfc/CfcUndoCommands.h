// The edits of a CFC diagram as undo commands. Items are named by local id and
// lines by line id, never by pointer: undo and redo destroy and re-create them
// from the data a command keeps, and no command owns a graphics item.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QUndoCommand>

#include "project/BlockDescription.h"
#include "CfcBlockElement.h"
#include "CfcGraphicsObject.h"
#include "CfcLineElement.h"

class CFCManager;
class CFCgraphicsScene;
class CfcBranchConnectPoint;
class CfcVarElement;
class CommentElement;
class QGraphicsItem;

class CfcUndoCommand : public QUndoCommand
{
public:
    explicit CfcUndoCommand(CFCgraphicsScene *scene, QUndoCommand *parent = nullptr);
    virtual int commandType() const = 0;

protected:
    CFCManager *manager() const;
    // Null when absent.
    CfcElementWithLocalId *element(int localId) const;
    CfcElementWithPins *pinElement(int localId) const;
    CfcBlockElement *block(int localId) const;
    CfcLineElement *line(int lineId) const;
    // Takes the item of the map out of the scene and deletes it later.
    void removeElement(int localId) const;
    void removeLine(int lineId) const;
    // Enters a re-created element under its kept id at its position.
    void addElement(CfcElementWithLocalId *item, int localId, const QPoint &position) const;
    int drawLocalId() const;
    // A new line between the kept ends, attached at both and registered; null
    // when an end is missing.
    CfcLineElement *buildLine(int startId, const PinTypeAndInex &startPin, int endId, const PinTypeAndInex &endPin,
                              const SegmentList &segments, int lineId) const;
    // Detaches the line at both of its ends and removes it.
    void unlinkLine(int lineId) const;
    // Re-creates a connector and its continuation as partners; an end whose id is negative is left out.
    void addConnectorPair(int pairIndex, int connectorId, const QPoint &connectorPos, int continuationId,
                          const QPoint &continuationPos) const;

    CFCgraphicsScene *m_scene;
    bool m_firstRedo = true;
};

// Integer division toward zero on both coordinates: (-35, 47) gives (-20, 40).
QPoint snapToGrid(const QPoint &p);

class CfcInsertBlockCommand : public CfcUndoCommand
{
public:
    CfcInsertBlockCommand(CFCgraphicsScene *scene, const BlockDescription &description, const QPoint &position,
                          const QString &instanceName, QUndoCommand *parent = nullptr);
    int commandType() const override { return 0; }
    void redo() override;
    void undo() override;
    void setInstanceDeclared(bool on) { m_instanceDeclared = on; }
    int localId() const { return m_id; }

private:
    BlockDescription m_description;
    QPoint m_position;
    QString m_instanceName;
    int m_id = -1;
    bool m_instanceDeclared = false;
    // the settings a special-function block had when its insert was undone
    QMap<QString, QString> m_initValues;
    bool m_undone = false;
};

class CfcInsertVarCommand : public CfcUndoCommand
{
public:
    CfcInsertVarCommand(CFCgraphicsScene *scene, int kind, const QPoint &position, const QString &name,
                        QUndoCommand *parent = nullptr);
    // Null unless kind is 3 to 6.
    static CfcInsertVarCommand *create(CFCgraphicsScene *scene, int kind, const QPoint &position,
                                       const QString &name, QUndoCommand *parent = nullptr);
    // Dialog kind 0 input, 1 output, 2 in-out; any other input.
    static CfcInsertVarCommand *createFromDialogKind(CFCgraphicsScene *scene, int dialogKind,
                                                     const QPoint &position, const QString &name,
                                                     QUndoCommand *parent = nullptr);
    static CfcInsertVarCommand *createConstant(CFCgraphicsScene *scene, const QPoint &position,
                                               const QString &value, QUndoCommand *parent = nullptr);
    int commandType() const override { return 1; }
    void redo() override;
    void undo() override;
    void setDeclareVariable(bool on) { m_declareVariable = on; }
    void setTypeAndAddress(const QString &type, const QString &address)
    {
        m_type = type;
        m_address = address;
    }
    int localId() const { return m_id; }

private:
    int m_kind;
    QPoint m_position;
    QString m_name;
    int m_id = -1;
    bool m_declareVariable = false;
    QString m_type;
    QString m_address;
};

class CfcInsertCommentCommand : public CfcUndoCommand
{
public:
    CfcInsertCommentCommand(CFCgraphicsScene *scene, const QPoint &position, QUndoCommand *parent = nullptr);
    int commandType() const override { return 2; }
    void redo() override;
    void undo() override;
    int localId() const { return m_id; }

private:
    QPoint m_position;
    int m_id = -1;
};

// A text of one element changed from an old to a new value and back.
class CfcTextChangeCommand : public CfcUndoCommand
{
public:
    void redo() override { apply(m_oldText, m_newText); }
    void undo() override { apply(m_newText, m_oldText); }

protected:
    CfcTextChangeCommand(CFCgraphicsScene *scene, int localId, const QString &oldText, const QString &newText,
                         QUndoCommand *parent);
    virtual void apply(const QString &from, const QString &to) = 0;

    int m_id;
    QString m_oldText;
    QString m_newText;
};

class RenameFBInstanceNameCommand : public CfcTextChangeCommand
{
public:
    RenameFBInstanceNameCommand(CFCgraphicsScene *scene, CfcBlockElement *block, const QString &newName,
                                QUndoCommand *parent = nullptr);
    int commandType() const override { return 7; }

private:
    void apply(const QString &from, const QString &to) override;
};

class RenameVarNameCommand : public CfcTextChangeCommand
{
public:
    RenameVarNameCommand(CFCgraphicsScene *scene, CfcVarElement *element, const QString &newName,
                         QUndoCommand *parent = nullptr);
    int commandType() const override { return 8; }

private:
    void apply(const QString &from, const QString &to) override;
};

class SetCommentContentCommand : public CfcTextChangeCommand
{
public:
    SetCommentContentCommand(CFCgraphicsScene *scene, CommentElement *comment, const QString &newText,
                             QUndoCommand *parent = nullptr);
    int commandType() const override { return 9; }

private:
    void apply(const QString &from, const QString &to) override;
};

class CfcDeleteBranchPointSimpleCommand : public CfcUndoCommand
{
public:
    CfcDeleteBranchPointSimpleCommand(CFCgraphicsScene *scene, CfcBranchConnectPoint *point,
                                      QUndoCommand *parent = nullptr);
    int commandType() const override { return 10; }
    void redo() override;
    void undo() override;

private:
    int m_id;
    QPoint m_position;
};

class CfcDeleteLineCommand;

class CfcAddPinCommand : public CfcUndoCommand
{
public:
    CfcAddPinCommand(CFCgraphicsScene *scene, CfcBlockElement *block, QUndoCommand *parent = nullptr);
    // Null when the block's inputs are not extensible.
    static CfcAddPinCommand *create(CFCgraphicsScene *scene, CfcBlockElement *block, QUndoCommand *parent = nullptr);
    int commandType() const override { return 13; }
    void redo() override;
    void undo() override;

private:
    int m_id;
};

class CfcDeletePinCommand : public CfcUndoCommand
{
public:
    CfcDeletePinCommand(CFCgraphicsScene *scene, CfcBlockElement *block, QUndoCommand *parent = nullptr);
    // Null unless the inputs are extensible and there is one to remove.
    static CfcDeletePinCommand *create(CFCgraphicsScene *scene, CfcBlockElement *block,
                                       QUndoCommand *parent = nullptr);
    int commandType() const override { return 14; }
    void redo() override;
    void undo() override;

private:
    int m_id;
    // One per line at the removed pin, so that none keeps a pin that is gone.
    QList<CfcDeleteLineCommand *> m_children;
};

class CfcDeleteCommentCommand : public CfcUndoCommand
{
public:
    CfcDeleteCommentCommand(CFCgraphicsScene *scene, CommentElement *comment, QUndoCommand *parent = nullptr);
    int commandType() const override { return 15; }
    void redo() override;
    void undo() override;

private:
    QPoint m_position;
    int m_id;
    QString m_text;
};

class CfcDeleteVarSimpleCommand : public CfcUndoCommand
{
public:
    CfcDeleteVarSimpleCommand(CFCgraphicsScene *scene, CfcVarElement *element, QUndoCommand *parent = nullptr);
    int commandType() const override { return 16; }
    void redo() override;
    void undo() override;

private:
    int m_kind;
    QString m_name;
    QPoint m_position;
    int m_id;
};

class CfcDeleteBlockSimpleCommand : public CfcUndoCommand
{
public:
    CfcDeleteBlockSimpleCommand(CFCgraphicsScene *scene, CfcBlockElement *block, QUndoCommand *parent = nullptr);
    int commandType() const override { return 17; }
    void redo() override;
    void undo() override;

private:
    QPoint m_position;
    int m_id;
    CfcBlockElement::State m_state;
    QMap<PinTypeAndInex, bool> m_negated;
    // a special-function block comes back with its parameters
    bool m_specialFunction = false;
    QMap<QString, QString> m_initValues;
};

class CfcMoveItemsCommand : public CfcUndoCommand
{
public:
    CfcMoveItemsCommand(CFCgraphicsScene *scene, const QList<QGraphicsItem *> &items, const QPoint &offset,
                        QUndoCommand *parent = nullptr);
    int commandType() const override { return 20; }
    void redo() override;
    void undo() override;
    QList<int> startMovedLines() const { return m_startMoved; }
    QList<int> endMovedLines() const { return m_endMoved; }
    QList<int> wholeMovedLines() const { return m_wholeMoved; }
    QList<int> movedElements() const { return m_elements; }

private:
    void apply(const QPoint &offset);

    QList<int> m_elements;
    QList<int> m_startMoved;
    QList<int> m_endMoved;
    QList<int> m_wholeMoved;
    QPoint m_offset;
};

class CfcReverseBlockPinNegateCommand : public CfcUndoCommand
{
public:
    CfcReverseBlockPinNegateCommand(CFCgraphicsScene *scene, CfcBlockElement *block, const PinTypeAndInex &pin,
                                    QUndoCommand *parent = nullptr);
    int commandType() const override { return 25; }
    void redo() override;
    void undo() override { redo(); }

private:
    int m_id;
    PinTypeAndInex m_pin;
};

// Switches a block's EN/ENO pins (type 30, beyond the thirty of the family):
// the "Enable EN/ENO pins" macro deletes the lines at EN and ENO first.
class CfcToggleEnEnoCommand : public CfcUndoCommand
{
public:
    CfcToggleEnEnoCommand(CFCgraphicsScene *scene, CfcBlockElement *block, QUndoCommand *parent = nullptr);
    int commandType() const override { return 30; }
    void redo() override;
    void undo() override { redo(); }

private:
    int m_id;
};

// One undo step: the lines at EN and ENO go when the pins are switched off,
// then the switch itself.
QUndoCommand *createEnableEnEnoMacro(CFCgraphicsScene *scene, CfcBlockElement *block);

// Re-creates a variable or constant element of kind 3 to 6.
CfcVarElement *createVarElement(int kind, const QString &name);
