// A node where blocks meet: a mother line, a vertical line or a block call.
#pragma once

#include "BlockNodeInterface.h"

// The two block lists are ordered, and outputCursor remembers how far a walk has come through the
// outputs between visits to the node. Call resetOutputCursor before a new walk: it restarts the
// cursor and lets the next setX also move the node left.
class ParallelNodeInterface : public VirtualNode
{
public:
    enum Kind { LeftLineKind = 0, RightLineKind = 1, OrKind = 2, FcKind = 3, FbKind = 4 };

    bool isParallelNode() const override { return true; }
    void updatePowerFlow() override;
    virtual int parallelKind() const = 0;
    BlockNodeList &outputNodes() { return outputs; }
    BlockNodeList &inputNodes() { return inputs; }
    const BlockNodeList &outputNodes() const { return outputs; }
    const BlockNodeList &inputNodes() const { return inputs; }
    // Both sides lie at x unless a subclass with a width of its own overrides them.
    virtual int leftX() const { return m_x; }
    // The first placement takes any x, later ones only move right.
    void setX(int x);
    virtual int rightX() const { return m_x; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    void setY(int y) { m_y = y; }
    virtual void insertOutputAfter(BlockNodeInterface *after, BlockNodeInterface *block);
    virtual void replaceOutput(BlockNodeInterface *old, BlockNodeInterface *replacement);
    virtual void replaceInput(BlockNodeInterface *old, BlockNodeInterface *replacement);
    virtual void removeEmptyInputs();
    virtual void appendInput(BlockNodeInterface *block);
    virtual void updateGeometry() { }
    virtual bool isPowered() const { return powered; }

    void resetOutputCursor()
    {
        outputCursor = -1;
        xNotFixed = true;
    }
    // The cursor stands on the last output finished, -1 before the first. Three outputs are
    // exhausted at cursor 2, an empty list at once.
    bool outputsExhausted() const { return outputCursor >= outputs.size() - 1; }
    BlockNodeInterface *outputAtCursor() const
    {
        // Gives the output after the cursor, the next one to handle, or null when none is left.
        return outputCursor + 1 < outputs.size() ? outputs.at(outputCursor + 1) : nullptr;
    }
    void advanceOutputCursor() { ++outputCursor; }

    BlockNodeList inputs;
    BlockNodeList outputs;
    bool powered = false;
    bool xNotFixed = true;
    bool onSearchPath = false;
    bool visited = false;
    int outputCursor = -1;
    int orderIndex = -1;
    int rowBaseline = 0;
    int height = 0;

protected:
    int m_x = 0;
    int m_y = 0;
};
