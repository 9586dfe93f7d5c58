#include "LdNetworkLayout.h"

#include <algorithm>

#include "InputLdPin.h"
#include "LdCoilBaseBlock.h"
#include "LdEmptyBlock.h"
#include "LdFcFBElementBase.h"
#include "LdNetwork.h"
#include "LdParallelElement.h"
#include "LdRungQueries.h"
#include "OutputLdPin.h"

LdNetworkLayout::LdNetworkLayout(LdNetwork &network) : m_network(network) { }

void LdNetworkLayout::run()
{
    m_network.clearVisited();
    layoutColumns();
    placeRightRail();
    int ascent = 0;
    computeRowAscents(m_network.m_leftRail, ascent);
    m_network.clearVisited();
    layoutRows(m_network.m_leftRail, m_network.m_leftRail->rowBaseline);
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
        if (isLastInputOfRightNode(b)) {
            for (BlockNodeInterface *in : r->inputs)
                in->setRightEndX(r->leftX());
        }
    });
}

void LdNetworkLayout::placeRightRail()
{
    // Every path ends at one rail: coils stand against it, other ends are drawn up to it.
    m_network.m_naturalRungEnd = m_network.m_rightRail->x();
    const int end = std::max(m_network.m_naturalRungEnd, m_network.m_rungEnd);
    m_network.m_rightRail->xNotFixed = true;
    m_network.m_rightRail->setX(end);
    for (BlockNodeInterface *in : m_network.m_rightRail->inputs) {
        if (auto *coil = dynamic_cast<LdCoilBaseBlock *>(in)) {
            coil->setRungEnd(end);
            coil->setX(coil->x());
            in->setRightEndX(end);
        }
    }
}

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

int LdNetworkLayout::branchY(BlockNodeInterface *b)
{
    BlockNodeInterface *c = b;
    for (int guard = 0, limit = m_network.walkLimit(); guard < limit && isFirstInputOfRightNode(c) && !c->rightNode()->outputs.isEmpty(); ++guard)
        c = c->rightNode()->outputs.first();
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
    for (LdOrElement *v : qAsConst(m_network.m_verticalLines))
        v->updateGeometry();
    m_network.m_leftRail->updateGeometry();
    m_network.m_rightRail->updateGeometry();
    for (LdFcFBElementBase *c : qAsConst(m_network.m_blockCalls))
        c->updateGeometry();
}

void LdNetworkLayout::updateEndBlock()
{
    m_network.m_endBlock = nullptr;
    if (!m_network.m_rightRail->inputs.isEmpty() && m_network.m_rightRail->inputs.first()->blockKind() == BlockNodeInterface::EmptyKind)
        m_network.m_endBlock = static_cast<LdEmptyBlock *>(m_network.m_rightRail->inputs.first());
}

void LdNetworkLayout::updateLeftRailHeight()
{
    if (m_network.m_leftRail->outputs.isEmpty())
        return;
    BlockNodeInterface *b = m_network.m_leftRail->outputs.last();
    int bottom = 0;
    for (int guard = 0, limit = m_network.walkLimit(); guard < limit; ++guard) {
        bottom = std::max(bottom, b->y() + b->heightBelow());
        if (auto *out = dynamic_cast<OutputLdPinBlock *>(b)) {
            LdFcFBElementBase *call = out->pin()->blockCall();
            call->updateGeometry();
            bottom = std::max(bottom, call->bodyHeight() + call->y());
        }
        ParallelNodeInterface *r = b->rightNode();
        if (!r || r == m_network.m_rightRail || r->outputs.isEmpty())
            break;
        b = r->outputs.last();
    }
    m_network.m_leftRail->setRailHeight(bottom + 10 - m_network.m_leftRail->rowBaseline);
}
