// A block in series on the rung: contact, coil, empty position or pin block,
// between a left and a right parallel node.
#pragma once

#include <QDomElement>
#include <QList>

#include "VirtualNode.h"

class ParallelNodeInterface;

class BlockNodeInterface : public VirtualNode
{
public:
    // Returned by blockKind(), so code holding the interface can tell blocks apart without a cast.
    enum Kind { ContactKind = 0, CoilKind = 1, EmptyKind = 2, InputPinKind = 4, OutputPinKind = 5 };

    bool isParallelNode() const override { return false; }
    void updatePowerFlow() override;
    virtual int blockKind() const = 0;
    ParallelNodeInterface *leftNode() const { return m_leftNode; }
    ParallelNodeInterface *rightNode() const { return m_rightNode; }
    // Changes this block's pointer only; the node's own list of inputs is not touched here. An
    // input pin block overrides it to show or hide its editor.
    virtual void setLeftNode(ParallelNodeInterface *node) { m_leftNode = node; }
    virtual void setRightNode(ParallelNodeInterface *node) { m_rightNode = node; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    virtual void setX(int x) { m_x = x; }
    void setY(int y) { m_y = y; }
    int rightEndX() const { return m_rightEndX; }
    virtual void setRightEndX(int x) { m_rightEndX = x; }
    virtual int heightAbove() const = 0;
    virtual int heightBelow() const = 0;
    virtual int width() const = 0;
    virtual void writeAsOutputPin(QDomElement &list) const = 0;
    virtual void writeAsInputPin(QDomElement &list) const = 0;
    virtual bool conducts() const = 0;
    // Gives the result of the last updatePowerFlow, so it is out of date until that runs again.
    virtual bool isPowered() const { return outputPowered; }

    // Pins of the block are drawn red while this is set, except those of a coil.
    bool structureError = false;
    bool reached = false;
    int rowAscent = 0;
    // These three are written together by updatePowerFlow. A powered block that does not conduct
    // has true, false, false.
    bool inputPowered = false;
    bool conductsNow = false;
    bool outputPowered = false;

protected:
    // Null while that side is not connected; check before use.
    ParallelNodeInterface *m_leftNode = nullptr;
    ParallelNodeInterface *m_rightNode = nullptr;
    int m_x = 0;
    int m_y = 0;
    int m_rightEndX = 0;
};

using BlockNodeList = QList<BlockNodeInterface *>;
