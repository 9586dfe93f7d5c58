// The rung graph's order, structure checks and connection candidates of a network.
#include <QDebug>
#include <QSet>

#include <algorithm>
#include <memory>

#include "LdLayoutRect.h"
#include "LdNetwork.h"
#include "LdNetworkChecks.h"
#include "LdNetworkLayout.h"
#include "InputLdPin.h"
#include "LdCoilBaseBlock.h"
#include "LdEmptyBlock.h"
#include "LdFcFBElementBase.h"
#include "LdParallelElement.h"
#include "LdRungQueries.h"
#include "OutputLdPin.h"

QList<ParallelNodeInterface *> LdNetwork::parallelNodes() const
{
    QList<ParallelNodeInterface *> nodes;
    for (LdOrElement *v : m_verticalLines)
        nodes.append(v);
    if (m_leftRail)
        nodes.append(m_leftRail);
    if (m_rightRail)
        nodes.append(m_rightRail);
    for (LdFcFBElementBase *c : m_blockCalls)
        nodes.append(c);
    return nodes;
}

// Bounds the candidate search, so that wrong links cannot keep it running for ever. Four basic
// blocks, one vertical line and one call with two inputs and one output give 4 + 1 + 3 + 1 + 2 + 1
// = 12 steps.
int LdNetwork::walkLimit() const
{
    int n = m_basicBlocks.size() + m_verticalLines.size() + 3;
    for (LdFcFBElementBase *c : m_blockCalls)
        n += 1 + c->inputPins().size() + c->outputPins().size();
    return n;
}

void LdNetwork::clearVisited()
{
    for (ParallelNodeInterface *p : parallelNodes())
        p->visited = false;
}

void LdNetwork::resetOutputCursors()
{
    for (ParallelNodeInterface *p : parallelNodes())
        p->resetOutputCursor();
}

// Puts the graph back into its unordered state: search flags cleared, order indexes at -1, empty
// blocks cut from the node on their right. The cut is made on both sides, in the block's right
// link and in the node's inputs, while the left links stay. Both rails must be set.
void LdNetwork::detachEmptyBlocks()
{
    for (LdBlockElement *b : qAsConst(m_basicBlocks)) {
        b->reached = false;
        if (b->blockKind() == BlockNodeInterface::EmptyKind)
            b->setRightNode(nullptr);
    }
    const auto reset = [](ParallelNodeInterface *p, bool removeEmpty) {
        p->visited = false;
        p->onSearchPath = false;
        if (removeEmpty)
            p->removeEmptyInputs();
        p->resetOutputCursor();
        p->orderIndex = -1;
    };
    for (LdOrElement *v : qAsConst(m_verticalLines))
        reset(v, true);
    for (LdFcFBElementBase *c : qAsConst(m_blockCalls)) {
        reset(c, true);
        for (BlockNodeInterface *b : c->inputs)
            b->reached = false;
        for (BlockNodeInterface *b : c->outputs)
            b->reached = false;
    }
    reset(m_leftRail, false);
    reset(m_rightRail, true);
}

// Walks depth first from the left rail and visits a block before anything behind it. The place
// reached in a node is kept in its output cursor, so visit must not reset the cursors or start
// another walk.
void LdNetwork::walkRung(const std::function<void(BlockNodeInterface *)> &visit)
{
    resetOutputCursors();
    QList<ParallelNodeInterface *> stack{m_leftRail};
    while (!stack.isEmpty()) {
        ParallelNodeInterface *p = stack.last();
        if (p->outputsExhausted()) {
            stack.removeLast();
            continue;
        }
        BlockNodeInterface *b = p->outputAtCursor();
        p->advanceOutputCursor();
        visit(b);
        // A node is entered from its last input alone, so its outputs are walked once. With a and
        // b both ending at J, a is visited and the walk turns to b; b then puts J on the stack.
        if (isLastInputOfRightNode(b))
            stack.append(b->rightNode());
    }
    resetOutputCursors();
}

void LdNetwork::relayout()
{
    if (isOpaque())
        return;
    LdNetworkLayout layout(*this);
    layout.order();
    layout.run();
}

void LdNetwork::refresh(bool alsoNormalize)
{
    relayout();
    if (alsoNormalize)
        LdNetworkChecks(*this).normalize();
}

// ---- connection candidates ----

void LdNetwork::collect(BlockNodeInterface *start, int k, bool above, bool emptyCollector,
                        QList<BlockNodeInterface *> &blocks, QList<InputLdPinBlock *> &pins,
                        QList<LdFcFBElementBase *> *calls)
{
    // Looks for blocks and pins in the rows above or below start. It climbs left to a node with a
    // neighbouring output, then follows that neighbour's row to the right. An empty block met
    // there becomes the new start, one row further on.
    BlockNodeInterface *n = start;
    const auto isEndOutput = [above](BlockNodeInterface *b) {
        return above ? isFirstOutputOfLeftNode(b) : isLastOutputOfLeftNode(b);
    };
    for (int guard = 0, limit = walkLimit(); guard < limit; ++guard) {
        ParallelNodeInterface *l = n->leftNode();
        if (!l)
            return;
        // Step 1: up to the node where a neighbouring output exists.
        for (int g1 = 0, limit1 = walkLimit(); isEndOutput(n); ++g1) {
            if (g1 >= limit1)
                return;
            if (l->inputs.isEmpty())
                return;
            // With no neighbour at this node, the search goes on from the node's outermost input
            // on the same side. A node without inputs, such as the left rail, ends it.
            n = above ? l->inputs.first() : l->inputs.last();
            l = n->leftNode();
            if (!l)
                return;
        }
        // Step 2: the output next to n.
        const int at = l->outputs.indexOf(n);
        BlockNodeInterface *m = l->outputs.value(above ? at - 1 : at + 1, nullptr);
        if (!m || m->blockKind() == BlockNodeInterface::CoilKind)
            return;
        // Step 3: along that row.
        bool restart = false;
        for (int g2 = 0, limit2 = walkLimit(); g2 < limit2; ++g2) {
            if (m->blockKind() == BlockNodeInterface::EmptyKind) {
                n = m;
                restart = true;
                break;
            }
            if (auto *in = dynamic_cast<InputLdPinBlock *>(m)) {
                LdFcFBElementBase *call = in->pin()->blockCall();
                const int index = call->inputPins().indexOf(in->pin());
                bool added = false;
                // Takes the pins that face the start until one is already wired, and passes over
                // pins without a block. Searching upwards from below pin 0 of four, with no block
                // on pin 1 and pin 3 wired, adds pin 2 alone.
                for (int i = above ? index + 1 : index - 1; i >= 0 && i < call->inputPins().size();
                     i += above ? 1 : -1) {
                    InputLdPinBlock *pb = call->inputPins().at(i)->pinBlock();
                    if (!pb)
                        continue;
                    if (pb->leftNode())
                        break;
                    pins.append(pb);
                    added = true;
                }
                if (added && calls)
                    calls->append(call);
            }
            ParallelNodeInterface *r = m->rightNode();
            if (!r)
                return;
            const bool join = above ? isLastInputOfRightNode(m) : isFirstInputOfRightNode(m);
            // The row ends where another input of the right node lies between this block and the
            // start. An empty start still takes this last block if k is at most 1, that is if its
            // left node has no other output.
            if (!join) {
                if (emptyCollector && k <= 1)
                    blocks.append(m);
                return;
            }
            // A junction search leaves input pin blocks out of the list, though the row goes on
            // past them.
            if (!(!emptyCollector && m->blockKind() == BlockNodeInterface::InputPinKind))
                blocks.append(m);
            m = above ? (r->outputs.isEmpty() ? nullptr : r->outputs.last())
                      : (r->outputs.isEmpty() ? nullptr : r->outputs.first());
            if (!m || m->blockKind() == BlockNodeInterface::CoilKind)
                return;
        }
        if (!restart)
            return;
    }
}

void LdNetwork::collectEmptyTargetsAbove(LdEmptyBlock *e, QList<BlockNodeInterface *> &blocks,
                                         QList<InputLdPinBlock *> &pins, QList<LdFcFBElementBase *> &calls)
{
    const int k = e->leftNode() ? e->leftNode()->outputs.size() : 0;
    collect(e, k, true, true, blocks, pins, &calls);
}

void LdNetwork::collectEmptyTargetsBelow(LdEmptyBlock *e, QList<BlockNodeInterface *> &blocks,
                                         QList<InputLdPinBlock *> &pins)
{
    const int k = e->leftNode() ? e->leftNode()->outputs.size() : 0;
    collect(e, k, false, true, blocks, pins, nullptr);
}

// Starts from the junction's first input, the one nearest to the rows above. Without inputs
// nothing is collected.
void LdNetwork::collectJunctionTargetsAbove(LdOrElement *j, QList<BlockNodeInterface *> &blocks,
                                            QList<InputLdPinBlock *> &pins, QList<LdFcFBElementBase *> &calls)
{
    if (!j->inputs.isEmpty())
        collect(j->inputs.first(), 0, true, false, blocks, pins, &calls);
}

void LdNetwork::collectJunctionTargetsBelow(LdOrElement *j, QList<BlockNodeInterface *> &blocks,
                                            QList<InputLdPinBlock *> &pins)
{
    if (!j->inputs.isEmpty())
        collect(j->inputs.last(), 0, false, false, blocks, pins, nullptr);
}
