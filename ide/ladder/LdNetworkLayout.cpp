/*
 * Joins up the open ends of one ladder rung and computes its coordinates, writing the results into
 * the network's own blocks and nodes. The ordering pass walks depth first from the left rail,
 * gives each block without a right node a node to end at, and numbers nodes as the recursion
 * returns. The geometry pass relies on those connections: x positions come first, then the room
 * needed above each row, then y positions, and last the sizes that read both. The recursive walks
 * share the visited flag on the nodes, so it is cleared between them. The stack of open nodes and
 * the counter serve only the ordering.
 */
#include "LdNetworkLayout.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

#include "InputLdPin.h"
#include "LdCoilBaseBlock.h"
#include "LdEmptyBlock.h"
#include "LdFcFBElementBase.h"
#include "LdNetwork.h"
#include "LdParallelElement.h"
#include "LdRungQueries.h"
#include "OutputLdPin.h"

// Keeps a reference only, so the network must outlive this object.
LdNetworkLayout::LdNetworkLayout(LdNetwork &network) : m_network(network) { }

void LdNetworkLayout::order()
{
    if (m_network.isOpaque())
        return;
    m_network.detachEmptyBlocks();
    // The right rail sits at the bottom of the stack, so an open end has a fallback target even
    // when no other node is waiting for inputs.
    m_openNodes = {m_network.rightRail()};
    m_orderCounter = 0;
    orderFrom(m_network.leftRail());
}

// Climbs left along first inputs until the block is not the first output of its node, which is
// where its branch splits off. From there it follows the topmost branch right to the first node
// entered other than through its first input, or to the right rail. Returns null when the climb
// ends at the left rail or the topmost branch is itself open. The walk limit ends both loops on a
// graph that folds back.
ParallelNodeInterface *LdNetworkLayout::closingNodeOf(BlockNodeInterface *e) const
{
    BlockNodeInterface *n = e;
    ParallelNodeInterface *l = n->leftNode();
    const int limit = m_network.walkLimit();
    for (int guard = 0; guard < limit && l && l != m_network.leftRail() && isFirstOutputOfLeftNode(n) && !l->inputs.isEmpty();
         ++guard) {
        n = l->inputs.first();
        l = n->leftNode();
    }
    if (!l || l == m_network.leftRail() || l->outputs.isEmpty())
        return nullptr;
    BlockNodeInterface *f = l->outputs.first();
    for (int guard = 0; guard < limit; ++guard) {
        ParallelNodeInterface *r = f->rightNode();
        if (!r)
            return nullptr;
        if (r == m_network.rightRail() || !isFirstInputOfRightNode(f))
            return r;
        if (r->outputs.isEmpty())
            return nullptr;
        f = r->outputs.first();
    }
    return nullptr;
}

// Scans outputs from the bottom up and halts at stop, so only branches below stop are searched; a
// null stop searches them all. A node entered by an input other than its last is the result,
// because it still has inputs further down. Nodes on the successful route, or the one holding
// stop, are added to path so the caller can unmark them.
ParallelNodeInterface *LdNetworkLayout::searchBelow(ParallelNodeInterface *p, BlockNodeInterface *stop,
                                              QList<ParallelNodeInterface *> &path)
{
    // Marked on entry: a node is searched once even where the graph folds back.
    p->onSearchPath = true;
    for (int i = p->outputs.size() - 1; i >= 0; --i) {
        BlockNodeInterface *o = p->outputs.at(i);
        if (o == stop) {
            p->onSearchPath = true;
            path.append(p);
            return nullptr;
        }
        ParallelNodeInterface *q = o->rightNode();
        if (!q || q->onSearchPath)
            continue;
        ParallelNodeInterface *found = nullptr;
        if (!isLastInputOfRightNode(o))
            found = q;
        else
            found = searchBelow(q, nullptr, path);
        if (found) {
            p->onSearchPath = true;
            path.append(p);
            return found;
        }
    }
    p->onSearchPath = true;
    return nullptr;
}

ParallelNodeInterface *LdNetworkLayout::mergeNodeBelow(LdEmptyBlock *e)
{
    QList<ParallelNodeInterface *> path;
    ParallelNodeInterface *found = nullptr;
    BlockNodeInterface *n = e;
    for (int guard = 0, limit = m_network.walkLimit(); guard < limit; ++guard) {
        ParallelNodeInterface *l = n->leftNode();
        if (!l || l == m_network.leftRail())
            break;
        // Nothing lies below a last output, so the climb moves one node further left without
        // searching.
        if (isLastOutputOfLeftNode(n)) {
            path.append(l);
            l->onSearchPath = true;
            if (l->inputs.isEmpty())
                break;
            n = l->inputs.last();
            continue;
        }
        found = searchBelow(l, n, path);
        if (found || l->inputs.isEmpty())
            break;
        n = l->inputs.last();
    }
    for (ParallelNodeInterface *p : qAsConst(path))
        p->onSearchPath = false;
    if (!found || found == m_network.rightRail())
        return nullptr;
    QList<BlockNodeInterface *> blocks;
    QList<InputLdPinBlock *> pins;
    m_network.collectEmptyTargetsBelow(e, blocks, pins);
    // A node found through an input pin is rejected, while one reached by another kind of block is
    // accepted.
    for (BlockNodeInterface *b : qAsConst(blocks)) {
        if (b->rightNode() == found)
            return b->blockKind() == BlockNodeInterface::InputPinKind ? nullptr : found;
    }
    return found;
}

// Depth-first search with an explicit stack; a node counts as leading to itself. The seen set
// makes it end even on a cyclic graph.
bool LdNetworkLayout::leadsTo(ParallelNodeInterface *from, ParallelNodeInterface *to) const
{
    if (!from || !to)
        return false;
    QSet<const ParallelNodeInterface *> seen{from};
    QList<ParallelNodeInterface *> stack{from};
    while (!stack.isEmpty()) {
        ParallelNodeInterface *p = stack.takeLast();
        if (p == to)
            return true;
        for (BlockNodeInterface *o : qAsConst(p->outputs)) {
            ParallelNodeInterface *q = o->rightNode();
            // An input pin block continues into the call that owns the pin, so paths through
            // function blocks are followed too.
            if (auto *in = dynamic_cast<InputLdPinBlock *>(o))
                q = in->pin()->blockCall();
            if (q && !seen.contains(q)) {
                seen.insert(q);
                stack.append(q);
            }
        }
    }
    return false;
}

void LdNetworkLayout::orderFrom(ParallelNodeInterface *node)
{
    node->visited = true;
    // Iterates over a copy, so changes made to the node's outputs during the recursion cannot
    // disturb the loop.
    const BlockNodeList outputs = node->outputs;
    for (BlockNodeInterface *b : outputs) {
        b->reached = true;
        if (!b->rightNode()) {
            auto *e = dynamic_cast<LdEmptyBlock *>(b);
            ParallelNodeInterface *a = e ? closingNodeOf(e) : nullptr;
            ParallelNodeInterface *bn = e ? mergeNodeBelow(e) : nullptr;
            // The candidates are the closing node above, the merge node below and the innermost
            // open node. Numbers are given on the way back, so a node has a higher one than nodes
            // first reached through it, and the highest wins. With a at 3, bn at 5 and c at 2, bn
            // is taken. An index of -1 means not numbered yet, and such a bn is taken at once.
            ParallelNodeInterface *c = m_openNodes.isEmpty() ? m_network.rightRail() : m_openNodes.last();
            ParallelNodeInterface *t = c;
            if (a && !bn)
                t = a->orderIndex > c->orderIndex ? a : c;
            else if (!a && bn)
                t = bn->orderIndex == -1 ? bn : (c->orderIndex > bn->orderIndex ? c : bn);
            else if (a && bn) {
                if (bn->orderIndex == -1)
                    t = bn;
                else if (a->orderIndex >= bn->orderIndex && a->orderIndex >= c->orderIndex)
                    t = a;
                else if (bn->orderIndex >= a->orderIndex && bn->orderIndex >= c->orderIndex)
                    t = bn;
            }
            // A target the open end already leads to would close the rung into a loop.
            if (t != m_network.rightRail() && leadsTo(t, b->leftNode()))
                t = c != m_network.rightRail() && !leadsTo(c, b->leftNode()) ? c : m_network.rightRail();
            t->appendInput(b);
            if (!t->visited)
                orderFrom(t);
            continue;
        }
        ParallelNodeInterface *r = b->rightNode();
        // The last input completes a merge node, which then stops being a target for open ends.
        // Popping the top entry relies on branches nesting, and the size test keeps the right rail
        // on the stack.
        if (isLastInputOfRightNode(b) && r->inputs.size() > 1 && r != m_network.rightRail()) {
            if (m_openNodes.size() < 2)
                qDebug() << "unCompeleInputList ERROR!!!!!!!";
            else
                m_openNodes.removeLast();
        }
        if (!r->visited && r != m_network.rightRail())
            orderFrom(r);
    }
    // A node with inputs still to come stays available to open ends met later in the walk.
    if (!allInputsReached(node))
        m_openNodes.append(node);
    node->orderIndex = m_orderCounter++;
}

// The order is fixed: the ascent pass sets the left rail's baseline, which is the y the row pass
// starts from, and the final steps read finished positions.
void LdNetworkLayout::run()
{
    m_network.clearVisited();
    layoutColumns();
    placeRightRail();
    int ascent = 0;
    computeRowAscents(m_network.leftRail(), ascent);
    m_network.clearVisited();
    layoutRows(m_network.leftRail(), m_network.leftRail()->rowBaseline);
    m_network.clearVisited();
    updateNodeGeometry();
    updateEndBlock();
    updateLeftRailHeight();
}

void LdNetworkLayout::layoutColumns()
{
    // The walk resets the cursors, and with them xNotFixed: each node's first placement is free.
    m_network.walkRung([](BlockNodeInterface *b) {
        b->setX(b->leftNode()->rightX());
        ParallelNodeInterface *r = b->rightNode();
        if (!r)
            return;
        r->setX(b->x() + b->width());
        // Each input may still move the node, so the shared right end is handed out only once the
        // last input has been placed.
        if (isLastInputOfRightNode(b)) {
            for (BlockNodeInterface *in : r->inputs)
                in->setRightEndX(r->leftX());
        }
    });
}

void LdNetworkLayout::placeRightRail()
{
    // Every path ends at one rail: coils stand against it, other ends are drawn up to it.
    m_network.setNaturalRungEnd(m_network.rightRail()->x());
    // The rail never stands left of what the rung itself needs: 300 against a rung end of 420
    // gives 420, while 500 against 420 stays 500.
    const int end = std::max(m_network.naturalRungEnd(), m_network.rungEnd());
    m_network.rightRail()->xNotFixed = true;
    m_network.rightRail()->setX(end);
    for (BlockNodeInterface *in : m_network.rightRail()->inputs) {
        if (auto *coil = dynamic_cast<LdCoilBaseBlock *>(in)) {
            // The coil must know the new end before its x is set again.
            coil->setRungEnd(end);
            coil->setX(coil->x());
            in->setRightEndX(end);
        }
    }
}

// The first output continues the node's row, so ascent is passed on by reference and grows to the
// largest height above along that row. Values are stored after the recursion: heights of 20 and
// then 35 give both blocks 35. Other outputs start rows of their own from 0.
void LdNetworkLayout::computeRowAscents(ParallelNodeInterface *node, int &ascent)
{
    node->visited = true;
    for (int i = 0; i < node->outputs.size(); ++i) {
        BlockNodeInterface *b = node->outputs.at(i);
        ParallelNodeInterface *r = b->rightNode();
        if (i == 0) {
            ascent = std::max(ascent, b->heightAbove());
            if (r && !r->visited)
                computeRowAscents(r, ascent);
            b->rowAscent = ascent;
        } else {
            int own = std::max(0, b->heightAbove());
            if (r && !r->visited)
                computeRowAscents(r, own);
            b->rowAscent = own;
        }
    }
    node->rowBaseline = ascent;
}

// Follows the branch right to where it joins below another input, then walks left under that
// neighbour to collect the lowest edge the branch must clear. With a lowest edge of 80, an ascent
// of 30 and a base of 90, the result is 110; a base of 130 would win instead. The blocks above
// must already have their y.
int LdNetworkLayout::branchY(BlockNodeInterface *b)
{
    BlockNodeInterface *c = b;
    for (int guard = 0, limit = m_network.walkLimit(); guard < limit && isFirstInputOfRightNode(c) && !c->rightNode()->outputs.isEmpty(); ++guard)
        c = c->rightNode()->outputs.first();
    // With no input above at the join there is nothing to clear, and the row's own ascent is
    // enough.
    BlockNodeInterface *u = inputAbove(c);
    if (!u)
        return b->rowAscent;
    int base = u->y();
    if (auto *in = dynamic_cast<InputLdPinBlock *>(c))
        base = u->y() + in->offsetBelowPreviousWiredInput();
    int bottom = 0;
    BlockNodeInterface *v = u;
    for (int guard = 0, limit = m_network.walkLimit(); guard < limit; ++guard) {
        bottom = std::max(bottom, v->y() + v->heightBelow());
        if (!isLastOutputOfLeftNode(v))
            break;
        // A call's body can reach lower than its output pin's wire, so it counts as well; its
        // geometry is refreshed before being read.
        if (auto *out = dynamic_cast<OutputLdPinBlock *>(v)) {
            LdFcFBElementBase *call = out->pin()->blockCall();
            call->updateGeometry();
            bottom = std::max(bottom, call->bodyHeight() + call->y());
        }
        if (v->leftNode()->inputs.isEmpty())
            break;
        v = v->leftNode()->inputs.last();
    }
    return std::max(base, bottom + b->rowAscent);
}

// Outputs are placed from the top down and depth first, because branchY reads the y of blocks
// above. A merge node's row is set by the first branch to reach it.
void LdNetworkLayout::layoutRows(ParallelNodeInterface *node, int y)
{
    node->visited = true;
    for (int i = 0; i < node->outputs.size(); ++i) {
        BlockNodeInterface *b = node->outputs.at(i);
        const int by = i == 0 ? y : branchY(b);
        b->setY(by);
        ParallelNodeInterface *r = b->rightNode();
        if (r && !r->visited)
            layoutRows(r, by);
    }
}

void LdNetworkLayout::updateNodeGeometry()
{
    for (LdOrElement *v : qAsConst(m_network.verticalLines()))
        v->updateGeometry();
    m_network.leftRail()->updateGeometry();
    m_network.rightRail()->updateGeometry();
    for (LdFcFBElementBase *c : qAsConst(m_network.blockCalls()))
        c->updateGeometry();
}

void LdNetworkLayout::updateEndBlock()
{
    // Cleared first, so a rung that no longer ends in an empty block keeps no old pointer.
    m_network.setEndBlock(nullptr);
    if (!m_network.rightRail()->inputs.isEmpty() && m_network.rightRail()->inputs.first()->blockKind() == BlockNodeInterface::EmptyKind)
        m_network.setEndBlock(static_cast<LdEmptyBlock *>(m_network.rightRail()->inputs.first()));
}

// Follows the last outputs rightwards to find the lowest edge of the bottom path, including the
// bodies of calls it leaves through output pins.
void LdNetworkLayout::updateLeftRailHeight()
{
    if (m_network.leftRail()->outputs.isEmpty())
        return;
    BlockNodeInterface *b = m_network.leftRail()->outputs.last();
    int bottom = 0;
    for (int guard = 0, limit = m_network.walkLimit(); guard < limit; ++guard) {
        bottom = std::max(bottom, b->y() + b->heightBelow());
        if (auto *out = dynamic_cast<OutputLdPinBlock *>(b)) {
            LdFcFBElementBase *call = out->pin()->blockCall();
            call->updateGeometry();
            bottom = std::max(bottom, call->bodyHeight() + call->y());
        }
        ParallelNodeInterface *r = b->rightNode();
        if (!r || r == m_network.rightRail() || r->outputs.isEmpty())
            break;
        b = r->outputs.last();
    }
    // The height is measured from the rail's baseline with 10 added below: a bottom of 150 and a
    // baseline of 40 give 120.
    m_network.leftRail()->setRailHeight(bottom + 10 - m_network.leftRail()->rowBaseline);
}
