// The order and geometry of a rung: open ends closed and nodes numbered from
// the left, then columns from left to right, the right rail at the body's
// common end, rows and branch offsets, node sizes, the end block and the left
// rail's height. One object per pass over one network.
#pragma once

#include <QList>

class BlockNodeInterface;
class LdEmptyBlock;
class LdNetwork;
class ParallelNodeInterface;

class LdNetworkLayout
{
public:
    explicit LdNetworkLayout(LdNetwork &network);
    // Orders the graph for the layout and the checks: open ends closed, nodes numbered from the left.
    void order();
    // The network's graph must be ordered (LdNetwork::relayout does both).
    void run();

private:
    void orderFrom(ParallelNodeInterface *node);
    // Whether a path of the rung leads from one node to the other.
    bool leadsTo(ParallelNodeInterface *from, ParallelNodeInterface *to) const;
    ParallelNodeInterface *closingNodeOf(BlockNodeInterface *e) const;
    ParallelNodeInterface *mergeNodeBelow(LdEmptyBlock *e);
    ParallelNodeInterface *searchBelow(ParallelNodeInterface *p, BlockNodeInterface *stop,
                                       QList<ParallelNodeInterface *> &path);
    void layoutColumns();
    void placeRightRail();
    void computeRowAscents(ParallelNodeInterface *node, int &ascent);
    void layoutRows(ParallelNodeInterface *node, int y);
    int branchY(BlockNodeInterface *b);
    void updateNodeGeometry();
    void updateEndBlock();
    void updateLeftRailHeight();

    LdNetwork &m_network;
    QList<ParallelNodeInterface *> m_openNodes;
    int m_orderCounter = 0;
};
