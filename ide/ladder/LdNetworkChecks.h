// The checks of a network's rung graph: whether it is well formed and
// series-parallel (the marks of a faulty branch), whether it loops, and the
// trial connections of a connect drag, made on a copy of the network.
#pragma once

class BlockNodeInterface;
class InputLdPinBlock;
class LdEmptyBlock;
class LdNetwork;
class LdOrElement;
class ParallelNodeInterface;

class LdNetworkChecks
{
public:
    explicit LdNetworkChecks(LdNetwork &network);

    // Every branch closed where it opened; the elements of one that is not are marked.
    bool checkStructure();
    bool isSeriesParallel();
    // The marks cleared, then series-parallel or else the structure check.
    bool normalize();
    void clearMarks();
    // Whether a path of the rung leads back into itself (an edit that the layout cannot walk).
    bool hasCycle() const;

    // Trial connections on a copy; the network itself is not changed.
    bool canConnectAbove(LdEmptyBlock *e, BlockNodeInterface *target) const;
    bool canConnectBelow(LdEmptyBlock *e, BlockNodeInterface *target) const;
    bool canMergeJunctions(LdOrElement *kept, LdOrElement *dragged) const;
    bool canConnectToPin(InputLdPinBlock *pin, LdEmptyBlock *e) const;

private:
    bool checkNode(ParallelNodeInterface *node);
    bool isBranchClosed(BlockNodeInterface *b);

    LdNetwork &m_network;
};
