// The commands that insert and delete lines and the branch points they pass.
#pragma once

#include "CfcUndoCommands.h"

class CfcInsertLineCommand : public CfcUndoCommand
{
public:
    CfcInsertLineCommand(CFCgraphicsScene *scene, int startId, const PinTypeAndInex &startPin, int endId,
                         const PinTypeAndInex &endPin, const SegmentList &segments, QUndoCommand *parent = nullptr);
    // The rubber line from pin A to pin B: output to input as drawn, input to
    // output reversed; null for two pins of one side, a missing element or a
    // pin that already holds a line.
    static CfcInsertLineCommand *create(CFCgraphicsScene *scene, int idA, const PinTypeAndInex &pinA, int idB,
                                        const PinTypeAndInex &pinB, const SegmentList &segments,
                                        QUndoCommand *parent = nullptr);
    // The line from a moved variable to the pin it touches; see createAutoConnect.
    static CfcInsertLineCommand *createAutoConnect(CFCgraphicsScene *scene, int elementId,
                                                   QUndoCommand *parent = nullptr);
    int commandType() const override { return 3; }
    void redo() override;
    void undo() override;
    int lineId() const { return m_lineId; }

private:
    int m_startId;
    PinTypeAndInex m_startPin;
    int m_endId;
    PinTypeAndInex m_endPin;
    SegmentList m_segments;
    int m_lineId = -1;
};

class DeleteLineSimpleCommand : public CfcUndoCommand
{
public:
    DeleteLineSimpleCommand(CFCgraphicsScene *scene, CfcLineElement *line, QUndoCommand *parent = nullptr);
    int commandType() const override { return 11; }
    void redo() override;
    void undo() override;

private:
    int m_lineId;
    SegmentList m_segments;
    int m_startId;
    PinTypeAndInex m_startPin;
    int m_endId;
    PinTypeAndInex m_endPin;
};

// Deletes a line; a branch of a branch point takes the branch point with it
// (both branches when nothing feeds it, else the two remaining routes join).
class CfcDeleteLineCommand : public CfcUndoCommand
{
public:
    CfcDeleteLineCommand(CFCgraphicsScene *scene, CfcLineElement *line, QUndoCommand *parent = nullptr);
    int commandType() const override { return 12; }
};

class DeleteBranchPointOnLineCommand : public CfcUndoCommand
{
public:
    DeleteBranchPointOnLineCommand(CFCgraphicsScene *scene, CfcBranchConnectPoint *point, int keptKind,
                                   QUndoCommand *parent = nullptr);
    int commandType() const override { return 5; }
    void redo() override;
    void undo() override;

private:
    int m_id;
    QPoint m_position;
    int m_inLineId;
    SegmentList m_inSegments;
    int m_keptLineId;
    int m_keptKind;
    SegmentList m_keptSegments;
};

// Detaches the line everywhere it is held at the element's pin.
void detachLineFrom(CfcElementWithPins *element, const PinTypeAndInex &pin, CfcLineElement *line);

// Splits a line at the grid point it recorded under the mouse with a new
// branch point: the line ends there, its remainder starts at output 1.
class CreateBranchPointOnLineCommand : public CfcUndoCommand
{
public:
    CreateBranchPointOnLineCommand(CFCgraphicsScene *scene, CfcLineElement *line, QUndoCommand *parent = nullptr);
    int commandType() const override { return 4; }
    void redo() override;
    void undo() override;
    int pointId() const { return m_pointId; }
    int newLineId() const { return m_newLineId; }

private:
    int m_lineId;
    QPoint m_hitPoint;
    int m_segment;
    bool m_atEnd;
    SegmentList m_segments;
    int m_newLineId;
    int m_pointId;
};

// A branch point on a line and the drawn line from its output 2 to a pin.
class InsertLineWithBranchPointCommand : public CfcUndoCommand
{
public:
    InsertLineWithBranchPointCommand(CFCgraphicsScene *scene, CfcLineElement *line, CfcElementWithPins *element,
                                     const PinTypeAndInex &pin, const SegmentList &segments, bool drawnFromPin,
                                     QUndoCommand *parent = nullptr);
    int commandType() const override { return 6; }
};

// A segment dragged to a new place; the first execution finds it there already.
class CfcAdjustLineCommand : public CfcUndoCommand
{
public:
    CfcAdjustLineCommand(CFCgraphicsScene *scene, CfcLineElement *line, QUndoCommand *parent = nullptr);
    int commandType() const override { return 23; }
    void setNewSegments(const SegmentList &segments) { m_newSegments = segments; }
    void redo() override;
    void undo() override;

private:
    int m_lineId;
    SegmentList m_oldSegments;
    SegmentList m_newSegments;
};

