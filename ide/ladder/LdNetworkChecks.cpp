/*
 * Judges the shape of a rung graph, in which blocks join nodes and a node lists its incoming and
 * outgoing blocks from top to bottom. The structure check and the series-parallel test order the
 * network first and then walk it from the left; the loop test needs no order, so it can run on a
 * graph that cannot be laid out. A failed structure check leaves marks on the blocks, which stay
 * until they are cleared. The connect trials clone the network, rewire the clone as the edit would
 * and test whether it still reduces to one rectangle.
 */
#include "LdNetworkChecks.h"

#include <QHash>
#include <QPair>

#include <memory>

#include "InputLdPin.h"
#include "LdEmptyBlock.h"
#include "LdFcFBElementBase.h"
#include "LdLayoutRect.h"
#include "LdNetwork.h"
#include "LdNetworkLayout.h"
#include "LdParallelElement.h"
#include "LdRungQueries.h"
#include "OutputLdPin.h"

LdNetworkChecks::LdNetworkChecks(LdNetwork &network) : m_network(network) { }

void LdNetworkChecks::clearMarks()
{
    for (LdBlockElement *b : qAsConst(m_network.basicBlocks()))
        b->structureError = false;
    for (LdFcFBElementBase *c : qAsConst(m_network.blockCalls())) {
        for (InputLdPin *p : c->inputPins()) {
            if (p->pinBlock())
                p->pinBlock()->structureError = false;
        }
        for (OutputLdPin *p : c->outputPins()) {
            if (p->pinBlock())
                p->pinBlock()->structureError = false;
        }
    }
}

// Follows the branch to the right as long as it is the topmost input of the line it meets, then
// searches leftwards from the inputs above it for the node where it opened. With l holding [A, B]
// and both ending on r as [A, B], B stops at once at index 1, and A above it starts at l, so B is
// closed. The walk limits end both walks even if the graph loops.
bool LdNetworkChecks::isBranchClosed(BlockNodeInterface *b)
{
    ParallelNodeInterface *l = b->leftNode();
    QList<BlockNodeInterface *> passed{b};
    BlockNodeInterface *c = b;
    for (int guard = 0, limit = m_network.walkLimit(); guard < limit && isFirstInputOfRightNode(c) && !c->rightNode()->outputs.isEmpty(); ++guard) {
        c = c->rightNode()->outputs.first();
        passed.append(c);
    }
    ParallelNodeInterface *r = c->rightNode();
    if (r) {
        const int at = r->inputs.indexOf(c);
        for (int i = at - 1; i >= 0; --i) {
            BlockNodeInterface *u = r->inputs.at(i);
            for (int guard = 0, limit = m_network.walkLimit(); guard < limit; ++guard) {
                if (u->leftNode() == l)
                    return true;
                if (!isFirstOutputOfLeftNode(u) || u->leftNode()->inputs.isEmpty())
                    break;
                u = u->leftNode()->inputs.first();
            }
        }
    }
    // All blocks passed on the way right are marked, not just the one at the opening.
    for (BlockNodeInterface *p : qAsConst(passed))
        p->structureError = true;
    return false;
}

// Goes depth first and stops at the first open branch, so one run marks one faulty branch at most.
// The topmost output is not tested, since the others are measured against what lies above them.
bool LdNetworkChecks::checkNode(ParallelNodeInterface *node)
{
    node->visited = true;
    for (int i = 0; i < node->outputs.size(); ++i) {
        BlockNodeInterface *b = node->outputs.at(i);
        if (i > 0 && !isBranchClosed(b))
            return false;
        // A node reached by several branches is entered once; without the visited flag its whole
        // right side would be walked again for each of them.
        ParallelNodeInterface *r = b->rightNode();
        if (r && !r->visited && !checkNode(r))
            return false;
    }
    return true;
}

bool LdNetworkChecks::checkStructure()
{
    if (m_network.isOpaque())
        return false;
    LdNetworkLayout(m_network).order();
    const bool ok = checkNode(m_network.leftRail());
    // The flags are cleared after a failure too, because a later check would take a node still
    // flagged for one already examined.
    m_network.clearVisited();
    return ok;
}

bool LdNetworkChecks::isSeriesParallel()
{
    if (m_network.isOpaque())
        return false;
    LdNetworkLayout(m_network).order();
    LdRectStack rects(false);
    m_network.walkRung([&rects](BlockNodeInterface *b) { rects.push(b); });
    // One rectangle left means that all blocks were combined in series or parallel. A rung that
    // pushes no block leaves none and fails as well.
    return rects.rects().size() == 1;
}

bool LdNetworkChecks::normalize()
{
    // The series-parallel test sets no marks itself, so old ones have to go before its early
    // return. A true result may also come from the structure check alone.
    clearMarks();
    if (isSeriesParallel())
        return true;
    return checkStructure();
}

namespace {
// An input pin block leads into its call, which is itself a node, so the loop test passes through
// calls as well as lines.
ParallelNodeInterface *nodeRightOf(BlockNodeInterface *b)
{
    if (auto *pin = dynamic_cast<InputLdPinBlock *>(b))
        return pin->pin()->blockCall();
    return b->rightNode();
}
} // namespace

bool LdNetworkChecks::hasCycle() const
{
    // Colours: absent white, 1 on the path, 2 done. Every node is a root, so a
    // loop the left mother line does not reach is found too.
    QHash<const ParallelNodeInterface *, int> colour;
    for (ParallelNodeInterface *root : m_network.parallelNodes()) {
        if (colour.value(root, 0) != 0)
            continue;
        // Each entry holds a node and the index of its next output, so a long rung costs list
        // entries and not call depth.
        QList<QPair<ParallelNodeInterface *, int>> stack;
        stack.append({root, 0});
        colour.insert(root, 1);
        while (!stack.isEmpty()) {
            // This reference points into the list and is invalid once a new entry is appended; the
            // index is therefore advanced before that, and top is not used afterwards.
            auto &top = stack.last();
            if (top.second >= top.first->outputs.size()) {
                colour.insert(top.first, 2);
                stack.removeLast();
                continue;
            }
            ParallelNodeInterface *q = nodeRightOf(top.first->outputs.at(top.second++));
            if (!q)
                continue;
            const int c = colour.value(q, 0);
            // Meeting a node on the current path closes a loop: with A leading to B and B back to
            // A, A still has colour 1 when B is examined. A node of colour 2 is just two branches
            // joining again.
            if (c == 1)
                return true;
            if (c == 0) {
                colour.insert(q, 1);
                stack.append({q, 0});
            }
        }
    }
    return false;
}

namespace {
// The copy's stand-in for a target: a contact itself, an output pin the first
// output pin block of the copied call that owns it.
BlockNodeInterface *trialTarget(const LdNetwork &copy, BlockNodeInterface *target)
{
    // Blocks of the network do not exist in the clone, so they are looked up there by local id.
    if (target->blockKind() == BlockNodeInterface::ContactKind) {
        auto *element = dynamic_cast<LdBlockElement *>(target);
        return element ? copy.findBasicElement(element->localId()) : nullptr;
    }
    if (auto *out = dynamic_cast<OutputLdPinBlock *>(target)) {
        LdFcFBElementBase *call = copy.findBlockCall(out->pin()->blockCall()->localId());
        if (!call)
            return nullptr;
        for (OutputLdPin *p : call->outputPins()) {
            if (p->pinBlock())
                return p->pinBlock();
        }
    }
    return nullptr;
}

// Dissolves the node left of the open end e into the node right of the target, as
// connectEmptyAbove and connectEmptyBelow do on the real network. A change to the order of the
// lists there has to be made here too, or the trial judges another graph.
bool trialConnect(const LdNetwork &network, LdEmptyBlock *e, BlockNodeInterface *target, bool above)
{
    if (target->blockKind() != BlockNodeInterface::ContactKind
        && target->blockKind() != BlockNodeInterface::OutputPinKind)
        return false;
    std::unique_ptr<LdNetwork> copy(network.clone());
    BlockNodeInterface *a = copy->findBasicElement(e->localId());
    BlockNodeInterface *b = trialTarget(*copy, target);
    if (!a || !b || !b->rightNode() || !a->leftNode())
        return false;
    ParallelNodeInterface *r = b->rightNode();
    ParallelNodeInterface *l = a->leftNode();
    // Both ends already on the same node would make it absorb itself and then be emptied.
    if (r == l)
        return false;
    const BlockNodeList lin = l->inputs;
    const BlockNodeList lout = l->outputs;
    // With r holding [P, b] and X moving in, above gives [P, b, X] and below gives [P, X, b].
    int at = r->inputs.indexOf(b);
    if (above)
        ++at;
    for (BlockNodeInterface *x : lin)
        r->inputs.insert(at++, x);
    if (above)
        r->outputs.append(lout);
    else
        r->outputs = lout + r->outputs;
    for (BlockNodeInterface *x : lin)
        x->setRightNode(r);
    for (BlockNodeInterface *x : lout)
        x->setLeftNode(r);
    r->outputs.removeOne(a);
    l->inputs.clear();
    l->outputs.clear();
    return LdNetworkChecks(*copy).isSeriesParallel();
}
} // namespace

bool LdNetworkChecks::canConnectAbove(LdEmptyBlock *e, BlockNodeInterface *target) const
{
    return trialConnect(m_network, e, target, true);
}

bool LdNetworkChecks::canConnectBelow(LdEmptyBlock *e, BlockNodeInterface *target) const
{
    return trialConnect(m_network, e, target, false);
}

// The dragged line's branches go to the end of the kept line's lists, the same order
// mergeJunctions produces. Two ids that find the same line are refused.
bool LdNetworkChecks::canMergeJunctions(LdOrElement *kept, LdOrElement *dragged) const
{
    std::unique_ptr<LdNetwork> copy(m_network.clone());
    LdOrElement *k = copy->findVerticalLine(kept->localId());
    LdOrElement *d = copy->findVerticalLine(dragged->localId());
    if (!k || !d || k == d)
        return false;
    for (BlockNodeInterface *x : d->inputs) {
        k->inputs.append(x);
        x->setRightNode(k);
    }
    for (BlockNodeInterface *x : d->outputs) {
        k->outputs.append(x);
        x->setLeftNode(k);
    }
    d->inputs.clear();
    d->outputs.clear();
    return LdNetworkChecks(*copy).isSeriesParallel();
}

bool LdNetworkChecks::canConnectToPin(InputLdPinBlock *pin, LdEmptyBlock *e) const
{
    std::unique_ptr<LdNetwork> copy(m_network.clone());
    LdFcFBElementBase *call = copy->findBlockCall(pin->pin()->blockCall()->localId());
    InputLdPin *p = call ? call->inputPinAt(pin->pin()->indexInBlock()) : nullptr;
    BlockNodeInterface *ec = copy->findBasicElement(e->localId());
    if (!p || !p->pinBlock() || !ec || !ec->leftNode())
        return false;
    ParallelNodeInterface *l = ec->leftNode();
    // The pin block takes the slot of the open end, so the order of the branches on that node
    // stays as it was.
    l->replaceOutput(ec, p->pinBlock());
    p->pinBlock()->setLeftNode(l);
    call->removeEmptyInputs();
    return LdNetworkChecks(*copy).isSeriesParallel();
}
