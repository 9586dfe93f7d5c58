// The rung graph's order, structure checks and connection candidates of a network.
#include <QDebug>
#include <QSet>

#include <algorithm>
#include <memory>

#include "LdLayoutRect.h"
#include "LdNetwork.h"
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

void LdNetwork::clearMarks()
{
    for (LdBlockElement *b : qAsConst(m_basicBlocks))
        b->structureError = false;
    for (LdFcFBElementBase *c : qAsConst(m_blockCalls)) {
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

void LdNetwork::prepareGraph()
{
    if (isOpaque())
        return;
    detachEmptyBlocks();
    m_openNodes = {m_rightRail};
    m_orderCounter = 0;
    orderFrom(m_leftRail);
}

ParallelNodeInterface *LdNetwork::closingNodeOf(BlockNodeInterface *e) const
{
    BlockNodeInterface *n = e;
    ParallelNodeInterface *l = n->leftNode();
    const int limit = walkLimit();
    for (int guard = 0; guard < limit && l && l != m_leftRail && isFirstOutputOfLeftNode(n) && !l->inputs.isEmpty();
         ++guard) {
        n = l->inputs.first();
        l = n->leftNode();
    }
    if (!l || l == m_leftRail || l->outputs.isEmpty())
        return nullptr;
    BlockNodeInterface *f = l->outputs.first();
    for (int guard = 0; guard < limit; ++guard) {
        ParallelNodeInterface *r = f->rightNode();
        if (!r)
            return nullptr;
        if (r == m_rightRail || !isFirstInputOfRightNode(f))
            return r;
        if (r->outputs.isEmpty())
            return nullptr;
        f = r->outputs.first();
    }
    return nullptr;
}

ParallelNodeInterface *LdNetwork::searchBelow(ParallelNodeInterface *p, BlockNodeInterface *stop,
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

ParallelNodeInterface *LdNetwork::mergeNodeBelow(LdEmptyBlock *e)
{
    QList<ParallelNodeInterface *> path;
    ParallelNodeInterface *found = nullptr;
    BlockNodeInterface *n = e;
    for (int guard = 0, limit = walkLimit(); guard < limit; ++guard) {
        ParallelNodeInterface *l = n->leftNode();
        if (!l || l == m_leftRail)
            break;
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
    if (!found || found == m_rightRail)
        return nullptr;
    QList<BlockNodeInterface *> blocks;
    QList<InputLdPinBlock *> pins;
    collectEmptyTargetsBelow(e, blocks, pins);
    for (BlockNodeInterface *b : qAsConst(blocks)) {
        if (b->rightNode() == found)
            return b->blockKind() == BlockNodeInterface::InputPinKind ? nullptr : found;
    }
    return found;
}

bool LdNetwork::leadsTo(ParallelNodeInterface *from, ParallelNodeInterface *to) const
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

void LdNetwork::orderFrom(ParallelNodeInterface *node)
{
    node->visited = true;
    const BlockNodeList outputs = node->outputs;
    for (BlockNodeInterface *b : outputs) {
        b->reached = true;
        if (!b->rightNode()) {
            auto *e = dynamic_cast<LdEmptyBlock *>(b);
            ParallelNodeInterface *a = e ? closingNodeOf(e) : nullptr;
            ParallelNodeInterface *bn = e ? mergeNodeBelow(e) : nullptr;
            ParallelNodeInterface *c = m_openNodes.isEmpty() ? m_rightRail : m_openNodes.last();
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
            if (t != m_rightRail && leadsTo(t, b->leftNode()))
                t = c != m_rightRail && !leadsTo(c, b->leftNode()) ? c : m_rightRail;
            t->appendInput(b);
            if (!t->visited)
                orderFrom(t);
            continue;
        }
        ParallelNodeInterface *r = b->rightNode();
        if (isLastInputOfRightNode(b) && r->inputs.size() > 1 && r != m_rightRail) {
            if (m_openNodes.size() < 2)
                qDebug() << "unCompeleInputList ERROR!!!!!!!";
            else
                m_openNodes.removeLast();
        }
        if (!r->visited && r != m_rightRail)
            orderFrom(r);
    }
    if (!allInputsReached(node))
        m_openNodes.append(node);
    node->orderIndex = m_orderCounter++;
}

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
        if (isLastInputOfRightNode(b))
            stack.append(b->rightNode());
    }
    resetOutputCursors();
}

void LdNetwork::relayout()
{
    if (isOpaque())
        return;
    prepareGraph();
    LdNetworkLayout(*this).run();
}

bool LdNetwork::isBranchClosed(BlockNodeInterface *b)
{
    ParallelNodeInterface *l = b->leftNode();
    QList<BlockNodeInterface *> passed{b};
    BlockNodeInterface *c = b;
    for (int guard = 0, limit = walkLimit(); guard < limit && isFirstInputOfRightNode(c) && !c->rightNode()->outputs.isEmpty(); ++guard) {
        c = c->rightNode()->outputs.first();
        passed.append(c);
    }
    ParallelNodeInterface *r = c->rightNode();
    if (r) {
        const int at = r->inputs.indexOf(c);
        for (int i = at - 1; i >= 0; --i) {
            BlockNodeInterface *u = r->inputs.at(i);
            for (int guard = 0, limit = walkLimit(); guard < limit; ++guard) {
                if (u->leftNode() == l)
                    return true;
                if (!isFirstOutputOfLeftNode(u) || u->leftNode()->inputs.isEmpty())
                    break;
                u = u->leftNode()->inputs.first();
            }
        }
    }
    for (BlockNodeInterface *p : qAsConst(passed))
        p->structureError = true;
    return false;
}

bool LdNetwork::checkNode(ParallelNodeInterface *node)
{
    node->visited = true;
    for (int i = 0; i < node->outputs.size(); ++i) {
        BlockNodeInterface *b = node->outputs.at(i);
        if (i > 0 && !isBranchClosed(b))
            return false;
        ParallelNodeInterface *r = b->rightNode();
        if (r && !r->visited && !checkNode(r))
            return false;
    }
    return true;
}

bool LdNetwork::checkStructure()
{
    if (isOpaque())
        return false;
    prepareGraph();
    const bool ok = checkNode(m_leftRail);
    clearVisited();
    return ok;
}

bool LdNetwork::isSeriesParallel()
{
    if (isOpaque())
        return false;
    prepareGraph();
    LdRectStack rects(false);
    walkRung([&rects](BlockNodeInterface *b) { rects.push(b); });
    return rects.rects().size() == 1;
}

bool LdNetwork::normalize()
{
    clearMarks();
    if (isSeriesParallel())
        return true;
    return checkStructure();
}

void LdNetwork::refresh(bool alsoNormalize)
{
    relayout();
    if (alsoNormalize)
        normalize();
}

// ---- connection candidates ----

void LdNetwork::collect(BlockNodeInterface *start, int k, bool above, bool emptyCollector,
                        QList<BlockNodeInterface *> &blocks, QList<InputLdPinBlock *> &pins,
                        QList<LdFcFBElementBase *> *calls)
{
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
            if (!join) {
                if (emptyCollector && k <= 1)
                    blocks.append(m);
                return;
            }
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

namespace {
// The copy's stand-in for a target: a contact itself, an output pin the first
// output pin block of the copied call that owns it.
BlockNodeInterface *trialTarget(const LdNetwork &copy, BlockNodeInterface *target)
{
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
    if (r == l)
        return false;
    const BlockNodeList lin = l->inputs;
    const BlockNodeList lout = l->outputs;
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
    return copy->isSeriesParallel();
}
} // namespace

bool LdNetwork::canConnectAbove(LdEmptyBlock *e, BlockNodeInterface *target) const
{
    return trialConnect(*this, e, target, true);
}

bool LdNetwork::canConnectBelow(LdEmptyBlock *e, BlockNodeInterface *target) const
{
    return trialConnect(*this, e, target, false);
}

bool LdNetwork::canMergeJunctions(LdOrElement *kept, LdOrElement *dragged) const
{
    std::unique_ptr<LdNetwork> copy(clone());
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
    return copy->isSeriesParallel();
}

bool LdNetwork::canConnectToPin(InputLdPinBlock *pin, LdEmptyBlock *e) const
{
    std::unique_ptr<LdNetwork> copy(clone());
    LdFcFBElementBase *call = copy->findBlockCall(pin->pin()->blockCall()->localId());
    InputLdPin *p = call ? call->inputPinAt(pin->pin()->indexInBlock()) : nullptr;
    BlockNodeInterface *ec = copy->findBasicElement(e->localId());
    if (!p || !p->pinBlock() || !ec || !ec->leftNode())
        return false;
    ParallelNodeInterface *l = ec->leftNode();
    l->replaceOutput(ec, p->pinBlock());
    p->pinBlock()->setLeftNode(l);
    call->removeEmptyInputs();
    return copy->isSeriesParallel();
}
