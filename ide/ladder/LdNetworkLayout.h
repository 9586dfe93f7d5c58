// The geometry of an ordered rung: columns from left to right, the right rail
// at the body's common end, rows and branch offsets, node sizes, the end block
// and the left rail's height. One object per pass over one network.
#pragma once

class BlockNodeInterface;
class LdNetwork;
class ParallelNodeInterface;

class LdNetworkLayout
{
public:
    explicit LdNetworkLayout(LdNetwork &network);
    // The network's graph must be ordered (LdNetwork::relayout does both).
    void run();

private:
    void layoutColumns();
    void placeRightRail();
    void computeRowAscents(ParallelNodeInterface *node, int &ascent);
    void layoutRows(ParallelNodeInterface *node, int y);
    int branchY(BlockNodeInterface *b);
    void updateNodeGeometry();
    void updateEndBlock();
    void updateLeftRailHeight();

    LdNetwork &m_network;
};
