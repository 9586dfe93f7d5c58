// A node of the rung graph: a block in series or a parallel node.
#pragma once

class VirtualNode
{
public:
    virtual ~VirtualNode() = default;
    virtual bool isParallelNode() const = 0;
    virtual void updatePowerFlow() = 0;
};
