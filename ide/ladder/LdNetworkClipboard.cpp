/*
 * Turns selected elements into XML text and splices such text into a network. Copying prunes a
 * scratch network with the ordinary delete operations, so the wiring closes around whatever is
 * removed. Pasting has two phases: payload, fragment and anchor are tested while the network is
 * untouched, then the rung is cut at the anchor and the fragment is hung between the two nodes of
 * the cut. Once cutting has begun, a failure marks the edit as broken and leaves the restoring to
 * the undo wrapper.
 */
#include "LdNetworkClipboard.h"

#include <QDomDocument>

#include <algorithm>
#include <memory>

#include "LdBasicBlock.h"
#include "LdEmptyBlock.h"
#include "LdFcFBElementBase.h"
#include "LdManager.h"
#include "LdNetwork.h"
#include "LdNetworkLayout.h"
#include "LdNetworkXml.h"
#include "LdParallelElement.h"
#include "OutputLdPin.h"
#include "foundation/XmlDocumentReader.h"

namespace {
// 16,777,216 bytes; a payload of exactly this size still passes. The limit is tested before the
// text is parsed.
constexpr int MaxPayloadBytes = 16 * 1024 * 1024;

bool isForeignSafe(const QByteArray &payload)
{
    // No huge payloads; the reader refuses document types and deep nesting.
    return payload.size() <= MaxPayloadBytes;
}
} // namespace

QByteArray LdNetworkClipboard::copy(const LdNetwork &n, const QList<int> &basicIds, const QList<int> &callIds)
{
    // No selection gives an empty result and not an empty network.
    if (n.isOpaque() || !n.manager() || (basicIds.isEmpty() && callIds.isEmpty()))
        return {};
    QDomDocument first;
    QDomElement root = first.createElement(QStringLiteral("tempNetwork"));
    first.appendChild(root);
    n.writeNetworkElement(root);
    int ignored = 0;
    // A scratch clone outside the body and its scene; freed at the end.
    std::unique_ptr<LdNetwork> copy(LdNetworkXml::read(n.manager(), root.firstChildElement(QStringLiteral("network")), ignored));
    if (copy->isOpaque())
        return {};
    copy->setTemporary(true);
    // A copy of the list, because the deletions below change the network's own one. Open ends are
    // passed over here and handled once the calls are gone.
    const QList<LdBlockElement *> blocks = copy->basicBlocks();
    for (LdBlockElement *b : blocks) {
        if (basicIds.contains(b->localId()) || !copy->basicBlocks().contains(b))
            continue;
        if (b->blockKind() == BlockNodeInterface::ContactKind)
            copy->deleteContact(static_cast<LdBasicBlock *>(b));
        else if (b->blockKind() == BlockNodeInterface::CoilKind)
            copy->deleteCoil(static_cast<LdBasicBlock *>(b));
    }
    const QList<LdFcFBElementBase *> calls = copy->blockCalls();
    for (LdFcFBElementBase *c : calls) {
        if (!callIds.contains(c->localId()))
            copy->deleteBlockCall(c);
    }
    // Listed anew, since deleting coils and calls may have created open ends. One is removed if
    // its node has another output: of two open ends on a line the first goes, then the second is
    // the last output and stays.
    const QList<LdBlockElement *> rest = copy->basicBlocks();
    for (LdBlockElement *b : rest) {
        if (b->blockKind() == BlockNodeInterface::EmptyKind && copy->basicBlocks().contains(b) && b->leftNode()
            && b->leftNode()->outputs.size() > 1)
            copy->deleteEmptyBlock(static_cast<LdEmptyBlock *>(b));
    }
    QDomDocument second;
    QDomElement top = second.createElement(QStringLiteral("tempNetwork"));
    second.appendChild(top);
    copy->writeNetworkElement(top);
    return second.toByteArray(1);
}

// A false returned before the cut leaves the network unchanged, while one returned after it comes
// with a network already rewired. Callers that need the old state back go through
// pasteElementsWithUndo.
bool LdNetworkClipboard::paste(LdNetwork &n, const QByteArray &payload, LdElementTypeInterface *anchor,
                               bool beforeAnchor)
{
    if (n.isOpaque() || !n.manager() || !anchor || !isForeignSafe(payload))
        return false;
    QDomDocument doc;
    if (!XmlDocumentReader::parse(payload, &doc) || doc.documentElement().tagName() != QLatin1String("tempNetwork"))
        return false;
    const QDomElement record = doc.documentElement().firstChildElement(QStringLiteral("network"));
    if (record.isNull())
        return false;
    // Read and checked like a loaded network before anything here changes.
    int counter = n.manager()->lastLocalId();
    std::unique_ptr<LdNetwork> t(LdNetworkXml::readWithNewIds(n.manager(), record, counter));
    if (t->isOpaque())
        return false;
    t->setTemporary(true);
    LdNetworkLayout(*t).order();
    // A fragment whose starting branches are all coils, or that has none, leaves nothing to put in
    // series.
    bool carries = false;
    for (BlockNodeInterface *o : qAsConst(t->leftRail()->outputs))
        carries = carries || o->blockKind() != BlockNodeInterface::CoilKind;
    if (!carries)
        return false;

    // The cut at the anchor.
    BlockNodeInterface *before = nullptr; // the fragment goes before this block
    BlockNodeInterface *after = nullptr;  // or after this one
    LdOrElement *at = nullptr;            // or right behind this line
    // The anchor type decides the side of the cut. An open end has nothing behind it, so the
    // fragment goes in front of it whatever beforeAnchor says; a call counts through its first
    // output pin, which must be wired.
    const int type = anchor->elementType();
    if (type == LdElementTypeInterface::EmptyBlock
        || (beforeAnchor && (type == LdElementTypeInterface::Contact || type == LdElementTypeInterface::Coil))) {
        before = dynamic_cast<BlockNodeInterface *>(anchor);
    } else if (type == LdElementTypeInterface::Contact) {
        after = dynamic_cast<BlockNodeInterface *>(anchor);
    } else if (type == LdElementTypeInterface::InputPin || type == LdElementTypeInterface::OutputPin) {
        auto *pin = static_cast<LdPinBase *>(anchor);
        if (!pin->isRungConnected())
            return false;
        (type == LdElementTypeInterface::InputPin ? before : after) = pin->pinBlock();
    } else if (type == LdElementTypeInterface::FcCall || type == LdElementTypeInterface::FbCall) {
        auto *call = dynamic_cast<LdFcFBElementBase *>(anchor);
        OutputLdPin *first = call && !call->outputPins().isEmpty() ? call->outputPins().first() : nullptr;
        if (!first || !first->isRungConnected())
            return false;
        after = first->pinBlock();
    } else if (type == LdElementTypeInterface::OrLine) {
        at = dynamic_cast<LdOrElement *>(anchor);
    } else {
        return false;
    }
    if ((before && !before->leftNode()) || (after && !after->rightNode()) || (at && !n.verticalLines().contains(at)))
        return false;

    // Ids were counted in a local variable until now, so a refused paste uses up none of them.
    n.manager()->setLastLocalId(counter);
    n.detachEmptyBlocks();
    // The new line is one side of the cut: it takes over the anchor block, or all outputs of the
    // anchor line. After the three cases l is the node the fragment starts on and r the one it
    // ends on, with i and j as the slots. If l held [X, before, Y], i is 1 and starts F1 and F2
    // give [X, F1, F2, Y].
    LdOrElement *o = n.newJunction();
    ParallelNodeInterface *l = nullptr;
    ParallelNodeInterface *r = nullptr;
    int i = 0;
    int j = 0;
    if (before) {
        l = before->leftNode();
        i = std::max(0, l->outputs.indexOf(before));
        l->outputs.removeOne(before);
        o->outputs = {before};
        before->setLeftNode(o);
        r = o;
    } else if (after) {
        r = after->rightNode();
        j = std::max(0, r->inputs.indexOf(after));
        r->inputs.removeOne(after);
        o->inputs = {after};
        after->setRightNode(o);
        l = o;
    } else {
        o->outputs = at->outputs;
        for (BlockNodeInterface *b : qAsConst(o->outputs))
            b->setLeftNode(o);
        at->outputs.clear();
        l = at;
        r = o;
    }

    // The splice: the fragment's first elements on l, its last ones on r; coils and open ends stay behind.
    QList<BlockNodeInterface *> dropped;
    QList<ParallelNodeInterface *> droppedLines;
    for (BlockNodeInterface *b : qAsConst(t->leftRail()->outputs)) {
        if (b->blockKind() == BlockNodeInterface::CoilKind) {
            dropped.append(b);
            continue;
        }
        b->setLeftNode(l);
        l->outputs.insert(i++, b);
    }
    for (BlockNodeInterface *b : qAsConst(t->rightRail()->inputs)) {
        if (b->blockKind() != BlockNodeInterface::EmptyKind && b->blockKind() != BlockNodeInterface::CoilKind) {
            b->setRightNode(r);
            r->inputs.insert(j++, b);
            continue;
        }
        // A coil directly on the left mother line was already dropped by the loop above and must
        // not be listed twice.
        if (!dropped.contains(b))
            dropped.append(b);
        // A start block now has l as its left node; it is taken out of l after this loop.
        ParallelNodeInterface *left = b->leftNode();
        if (!left || left == t->leftRail() || left == l)
            continue;
        left->outputs.removeOne(b);
        // A line that led to nothing but dropped blocks is dissolved: for contact A, a line and a
        // coil, the coil and the line go and A ends directly on r.
        if (left->outputs.isEmpty() && left->parallelKind() == ParallelNodeInterface::OrKind) {
            droppedLines.append(left);
            for (BlockNodeInterface *in : qAsConst(left->inputs)) {
                in->setRightNode(r);
                r->inputs.insert(j++, in);
            }
            left->inputs.clear();
        }
    }
    for (BlockNodeInterface *b : qAsConst(dropped))
        l->outputs.removeOne(b);
    // The fragment's elements move here; its mother lines and the dropped ones go with it.
    n.takeElements(*t, dropped, droppedLines);
    // The dropped ones may still be listed by the fragment's lines: nothing there is used again.
    for (LdOrElement *v : qAsConst(t->verticalLines())) {
        v->inputs.clear();
        v->outputs.clear();
    }
    // The fragment is destroyed on return, and by then its mother lines must not list blocks that
    // live in n.
    t->leftRail()->outputs.clear();
    t->rightRail()->inputs.clear();
    // A cut that leaves a line without a branch on either side is no rung: the wrapper restores the network.
    if (l->outputs.isEmpty() || r->inputs.isEmpty() || o->inputs.isEmpty() || o->outputs.isEmpty()) {
        n.markEditBroken();
        return false;
    }
    // Selects nothing. The edit may still turn out to be broken here if the spliced rung loops,
    // hence the result.
    n.finishEdit(nullptr);
    return !n.isEditBroken();
}
