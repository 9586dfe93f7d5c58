// The editing operations of a ladder network and their undoable
// wrappers: each wrapper records the network's XML before and after the edit
// in one LdNetInsideCommand.
#include <QDomDocument>
#include <QHash>

#include <algorithm>

#include "project/BlockDefineAdapter.h"
#include "LdManager.h"
#include "LdNetwork.h"
#include "LdNetworkChecks.h"
#include "LdNetworkLayout.h"
#include "LdNetworkClipboard.h"
#include "project/PouInterfaceStore.h"
#include "project/plc_pou.h"
#include "LdStOperand.h"
#include "LdUndoCommands.h"
#include "InputLdPin.h"
#include "LdBasicBlock.h"
#include "LdEmptyBlock.h"
#include "LdFcElement.h"
#include "LdLogoFbElement.h"
#include "LdParallelElement.h"
#include "LdRungQueries.h"
#include "OutputLdPin.h"

// The line belongs to the network at once but hangs on nothing; the caller has to fill both lists
// and point the neighbours at it. Without a manager the id is 0.
LdOrElement *LdNetwork::newJunction()
{
    auto *j = new LdOrElement(m_manager ? m_manager->nextLocalId() : 0);
    j->setNetwork(this);
    m_verticalLines.append(j);
    return j;
}

// Comes without neighbours. The callers set its left node and the matching entry in that node's
// outputs, and leave the right node unset.
LdEmptyBlock *LdNetwork::newEmptyBlock()
{
    auto *e = new LdEmptyBlock(m_manager ? m_manager->nextLocalId() : 0);
    adopt(e);
    return e;
}

// Drops the network's own pointers to the block and deletes it. The lists of the neighbouring
// nodes are not touched, so the caller must have taken the block out of them, and its pointer is
// dead afterwards.
void LdNetwork::forget(LdBlockElement *b)
{
    m_basicBlocks.removeOne(b);
    if (m_endBlock == b)
        m_endBlock = nullptr;
    if (m_selectAfterEdit == b)
        m_selectAfterEdit = nullptr;
    delete b;
}

// The callers empty or move the line's lists first, since blocks still pointing to it would keep a
// dangling node.
void LdNetwork::forget(LdOrElement *j)
{
    m_verticalLines.removeOne(j);
    if (m_selectAfterEdit == j)
        m_selectAfterEdit = nullptr;
    delete j;
}

// Nodes that still list a pin block of the call must let go of it beforehand, as deleteBlockCall
// does.
void LdNetwork::forget(LdFcFBElementBase *c)
{
    m_blockCalls.removeOne(c);
    if (m_selectAfterEdit == c)
        m_selectAfterEdit = nullptr;
    delete c;
}

// The common end of the edits: the call nodes are brought up to date, loops are looked for, the
// selection is settled, then the rung is laid out and its marks are renewed. The order matters,
// because the loop test reads the node lists and the layout must not meet a loop.
void LdNetwork::finishEdit(LdElementTypeInterface *select)
{
    // A call's node lists follow its pin blocks.
    for (LdFcFBElementBase *c : qAsConst(m_blockCalls))
        c->removeEmptyInputs();
    // A graph the layout cannot walk is not laid out; the wrapper restores the network.
    if (LdNetworkChecks(*this).hasCycle()) {
        // The operations return true even after this, so undoStep reads the flag and does not rely
        // on their result.
        m_editBroken = true;
        m_selectAfterEdit = nullptr;
        return;
    }
    // Only an element that is still part of the network is selected.
    // Only an element that is still part of the network is selected; select may be gone, so
    // it is only compared, never cast.
    bool alive = select && (select == static_cast<LdElementTypeInterface *>(m_leftRail)
                            || select == static_cast<LdElementTypeInterface *>(m_rightRail));
    for (LdBlockElement *b : qAsConst(m_basicBlocks))
        alive = alive || select == static_cast<LdElementTypeInterface *>(b);
    for (LdOrElement *v : qAsConst(m_verticalLines))
        alive = alive || select == static_cast<LdElementTypeInterface *>(v);
    for (LdFcFBElementBase *c : qAsConst(m_blockCalls)) {
        alive = alive || select == static_cast<LdElementTypeInterface *>(c);
        for (InputLdPin *p : c->inputPins())
            alive = alive || select == static_cast<LdElementTypeInterface *>(p);
        for (OutputLdPin *p : c->outputPins())
            alive = alive || select == static_cast<LdElementTypeInterface *>(p);
    }
    m_selectAfterEdit = alive ? select : nullptr;
    relayout();
    LdNetworkChecks(*this).normalize();
}

namespace {
// Crosses from the node side of an object to its element side. A null pointer, or a block that is
// no element, gives null, which finishEdit takes as no selection.
LdElementTypeInterface *asElement(BlockNodeInterface *b) { return dynamic_cast<LdElementTypeInterface *>(b); }
LdElementTypeInterface *asElement(ParallelNodeInterface *p) { return dynamic_cast<LdElementTypeInterface *>(p); }
} // namespace

// The contact takes the place of b on the left node, and a new line joins the two. With l holding
// [a, b] the result is l with [a, c] and the line with input c and output b, so the other branches
// keep their positions.
bool LdNetwork::insertContactBefore(BlockNodeInterface *b, const QString &instruction)
{
    if (isOpaque() || !b || !b->leftNode() || !m_manager)
        return false;
    ParallelNodeInterface *l = b->leftNode();
    // Created before any wiring changes, so an unknown instruction or one that is no contact
    // leaves the graph as it was.
    LdBasicBlock *c = m_manager->elementFactory()->createWithNewId(instruction);
    if (!c || c->blockKind() != BlockNodeInterface::ContactKind) {
        delete c; // a discarded factory element is deleted
        return false;
    }
    LdOrElement *n = newJunction();
    l->replaceOutput(b, c);
    c->setLeftNode(l);
    c->setRightNode(n);
    n->inputs = {c};
    n->outputs = {b};
    b->setLeftNode(n);
    adopt(c);
    finishEdit(c);
    return true;
}

bool LdNetwork::insertContactAfter(BlockNodeInterface *b, const QString &instruction)
{
    // After a contact, a coil or an output pin; an open end has nothing after it.
    if (isOpaque() || !b || !b->rightNode() || !m_manager || b->blockKind() == BlockNodeInterface::EmptyKind
        || b->blockKind() == BlockNodeInterface::InputPinKind)
        return false;
    ParallelNodeInterface *r = b->rightNode();
    LdBasicBlock *c = m_manager->elementFactory()->createWithNewId(instruction);
    if (!c || c->blockKind() != BlockNodeInterface::ContactKind) {
        delete c;
        return false;
    }
    // The mirror image of insertContactBefore: the contact takes the slot of b among the inputs of
    // r, and the new line lies between b and the contact.
    LdOrElement *n = newJunction();
    r->replaceInput(b, c);
    c->setLeftNode(n);
    c->setRightNode(r);
    n->inputs = {b};
    n->outputs = {c};
    b->setRightNode(n);
    adopt(c);
    finishEdit(c);
    return true;
}

bool LdNetwork::insertContactAtJunction(LdOrElement *j, const QString &instruction)
{
    if (isOpaque() || !j || !m_manager)
        return false;
    LdBasicBlock *c = m_manager->elementFactory()->createWithNewId(instruction);
    if (!c || c->blockKind() != BlockNodeInterface::ContactKind) {
        delete c;
        return false;
    }
    // The new line takes over everything behind j, so the contact is in series with the whole
    // bundle: outputs [x, y] of j become [c] on j and [x, y] on the new line.
    LdOrElement *n = newJunction();
    n->outputs = j->outputs;
    for (BlockNodeInterface *o : qAsConst(n->outputs))
        o->setLeftNode(n);
    // The old outputs were copied to the new line above; overwriting them earlier would lose the
    // branches.
    j->outputs = {c};
    c->setLeftNode(j);
    c->setRightNode(n);
    n->inputs = {c};
    adopt(c);
    finishEdit(c);
    return true;
}

bool LdNetwork::insertBranchBelow(BlockNodeInterface *b)
{
    if (isOpaque() || !b || !b->leftNode())
        return false;
    ParallelNodeInterface *l = b->leftNode();
    LdEmptyBlock *e = newEmptyBlock();
    e->setLeftNode(l);
    // Directly after b in the outputs, which is the position below it. The open end has no right
    // node yet.
    l->insertOutputAfter(b, e);
    finishEdit(e);
    return true;
}

bool LdNetwork::insertBranchAbove(BlockNodeInterface *b)
{
    if (isOpaque() || !b || !b->leftNode())
        return false;
    ParallelNodeInterface *l = b->leftNode();
    LdEmptyBlock *e = newEmptyBlock();
    e->setLeftNode(l);
    // Takes the index of b, so b and all below it move down: [a, b] becomes [a, e, b]. A block
    // that is not listed counts as index 0.
    l->outputs.insert(std::max(0, l->outputs.indexOf(b)), e);
    finishEdit(e);
    return true;
}

// A coil can replace an open end that reaches the right mother line, and nothing else. It takes
// over both slots of the open end, which is deleted, so b must not be used after a successful
// call.
bool LdNetwork::insertCoil(BlockNodeInterface *b, const QString &instruction)
{
    if (isOpaque() || !b || !m_manager || b->blockKind() != BlockNodeInterface::EmptyKind || !b->rightNode()
        || b->rightNode()->parallelKind() != ParallelNodeInterface::RightLineKind)
        return false;
    LdBasicBlock *coil = m_manager->elementFactory()->createWithNewId(instruction);
    if (!coil || coil->blockKind() != BlockNodeInterface::CoilKind) {
        delete coil;
        return false;
    }
    coil->setLeftNode(b->leftNode());
    coil->setRightNode(b->rightNode());
    if (b->leftNode())
        b->leftNode()->replaceOutput(b, coil);
    b->rightNode()->replaceInput(b, coil);
    adopt(coil);
    forget(static_cast<LdEmptyBlock *>(b));
    finishEdit(coil);
    return true;
}

bool LdNetwork::deleteContact(LdBasicBlock *c)
{
    if (isOpaque() || !c || c->blockKind() != BlockNodeInterface::ContactKind || !c->leftNode() || !c->rightNode())
        return false;
    ParallelNodeInterface *l = c->leftNode();
    ParallelNodeInterface *r = c->rightNode();
    // Open ends come off first so that the tests on inputs and outputs below see the wired
    // branches.
    detachEmptyBlocks();
    // The follow-up selection, decided before the edit.
    LdElementTypeInterface *select = nullptr;
    // The selected element has to outlive the splice, which may delete either line. A simple
    // junction on the right passes the selection to what follows it. A branching l is selected
    // itself, unless the contact was its sole output; then, or with a simple l, the block leading
    // into l is chosen.
    if (isSimpleJunction(r))
        select = asElement(r->outputs.first());
    else if (!isSimpleJunction(l) && l->inputs.size() != 1)
        select = (l->parallelKind() != ParallelNodeInterface::LeftLineKind && l->outputs.size() == 1
                  && !l->inputs.isEmpty())
            ? asElement(l->inputs.first())
            : asElement(l);
    else if (!l->inputs.isEmpty())
        select = asElement(l->inputs.first());
    // A contact is both the first and the last block of the stretch, whereas a call passes two
    // different pin blocks.
    spliceOut(l, c, r, c);
    forget(c);
    finishEdit(select);
    return true;
}

bool LdNetwork::deleteCoil(LdBasicBlock *c)
{
    if (isOpaque() || !c || c->blockKind() != BlockNodeInterface::CoilKind)
        return false;
    // An open end takes the coil's slot on the left node, so the branch stays in place and can
    // receive another coil.
    LdEmptyBlock *e = newEmptyBlock();
    e->setLeftNode(c->leftNode());
    if (c->leftNode())
        c->leftNode()->replaceOutput(c, e);
    // The coil is taken from the right mother line and from its own right node. If both are the
    // same, the second removal finds nothing and does no harm.
    m_rightRail->inputs.removeOne(c);
    if (c->rightNode())
        c->rightNode()->inputs.removeOne(c);
    forget(c);
    finishEdit(e);
    return true;
}

// The last output of a node is refused, since without it the node would lead nowhere.
bool LdNetwork::deleteEmptyBlock(LdEmptyBlock *e)
{
    if (isOpaque() || !e || !e->leftNode() || e->leftNode()->outputs.size() <= 1)
        return false;
    ParallelNodeInterface *l = e->leftNode();
    const int i = l->outputs.indexOf(e);
    // The branch above is preferred, else the one below: in [a, e, b] it is a, in [e, b] it is b.
    // It has to be read before e leaves the list.
    BlockNodeInterface *neighbour = i > 0 ? l->outputs.at(i - 1) : l->outputs.value(i + 1, nullptr);
    detachEmptyBlocks();
    l->outputs.removeOne(e);
    if (e->rightNode())
        e->rightNode()->inputs.removeOne(e);
    LdElementTypeInterface *select = nullptr;
    if (neighbour) {
        if (neighbour->blockKind() == BlockNodeInterface::OutputPinKind)
            select = m_selectAfterEdit;
        else if (neighbour->blockKind() != BlockNodeInterface::EmptyKind && isSimpleJunction(neighbour->leftNode()))
            select = asElement(neighbour->leftNode());
        else
            select = asElement(neighbour);
    }
    forget(static_cast<LdBlockElement *>(e));
    finishEdit(select);
    return true;
}

// Joins an open end to a target above it by dissolving the node left of e into the node right of
// t. The trial on a clone runs first, and if the result would not be series-parallel nothing
// changes.
bool LdNetwork::connectEmptyAbove(LdEmptyBlock *e, BlockNodeInterface *t)
{
    if (isOpaque() || !e || !t || !e->leftNode() || !t->rightNode() || e->leftNode() == t->rightNode()
        || !LdNetworkChecks(*this).canConnectAbove(e, t))
        return false;
    ParallelNodeInterface *r = t->rightNode();
    ParallelNodeInterface *l = e->leftNode();
    // The inputs follow t in their old order: r with [P, t] and l with [X, Y] give [P, t, X, Y].
    int at = r->inputs.indexOf(t);
    for (BlockNodeInterface *i : qAsConst(l->inputs)) {
        r->inputs.insert(++at, i);
        i->setRightNode(r);
    }
    for (BlockNodeInterface *o : qAsConst(l->outputs)) {
        if (o == e)
            continue;
        r->outputs.append(o);
        o->setLeftNode(r);
    }
    r->outputs.removeOne(e);
    // Emptied before l is deleted, as the blocks have r as their node by now. The left mother line
    // or a call in the place of l is not deleted.
    l->inputs.clear();
    l->outputs.clear();
    if (e->rightNode())
        e->rightNode()->inputs.removeOne(e);
    forget(static_cast<LdBlockElement *>(e));
    if (l->parallelKind() == ParallelNodeInterface::OrKind)
        forget(static_cast<LdOrElement *>(l));
    finishEdit(asElement(r));
    return true;
}

bool LdNetwork::connectEmptyBelow(LdEmptyBlock *e, BlockNodeInterface *t)
{
    if (isOpaque() || !e || !t || !e->leftNode() || !t->rightNode() || e->leftNode() == t->rightNode()
        || !LdNetworkChecks(*this).canConnectBelow(e, t))
        return false;
    ParallelNodeInterface *r = t->rightNode();
    ParallelNodeInterface *l = e->leftNode();
    // Here the inputs go in front of t, as the joined part lies above it: [P, t] and [X, Y] give
    // [P, X, Y, t].
    int at = r->inputs.indexOf(t);
    for (BlockNodeInterface *i : qAsConst(l->inputs)) {
        r->inputs.insert(at++, i);
        i->setRightNode(r);
    }
    // Counting up keeps the moved outputs in their order at the top of r; inserting each at 0
    // would turn them round.
    int front = 0;
    for (BlockNodeInterface *o : qAsConst(l->outputs)) {
        if (o == e)
            continue;
        r->outputs.insert(front++, o);
        o->setLeftNode(r);
    }
    r->outputs.removeOne(e);
    l->inputs.clear();
    l->outputs.clear();
    if (e->rightNode())
        e->rightNode()->inputs.removeOne(e);
    forget(static_cast<LdBlockElement *>(e));
    if (l->parallelKind() == ParallelNodeInterface::OrKind)
        forget(static_cast<LdOrElement *>(l));
    finishEdit(asElement(r));
    return true;
}

bool LdNetwork::setElementText(LdBasicBlock *b, int which, const QString &text)
{
    if (isOpaque() || !b || !isValidStOperand(text))
        return false;
    // A text can be set just where the block has an editor for it.
    if ((which == LdBasicBlock::UpperText && !b->upperEditor()) || (which == LdBasicBlock::LowerText && !b->lowerEditor()))
        return false;
    b->applyEditorText(text, which, 0);
    finishEdit(b);
    return true;
}

// Returns a call that belongs to no network yet, so the caller has to adopt or delete it;
// wireBlockCall does both. The manager must exist.
LdFcFBElementBase *LdNetwork::newBlockCall(const QString &blockName)
{
    const PouInterfaceStore *store = m_manager->blockCatalogue();
    BlockDefineAdapter *adapter = store ? store->ldDefineAdapter(blockName) : nullptr;
    if (!adapter)
        return nullptr;
    if (auto *fb = dynamic_cast<IFbBlockDeclare *>(adapter)) {
        bool reused = false;
        // A function block needs an instance. An empty name ends the insertion before anything is
        // created, and a name not yet in use is declared as a variable of the POU.
        const QString instance = m_manager->askInstanceName(blockName, &reused);
        if (instance.isEmpty())
            return nullptr;
        LdFcFBElementBase *call = LdFbElement::create(m_manager->nextLocalId(), fb, instance, computeFbEnSupport(fb), true);
        if (!reused && m_manager->pou())
            m_manager->pou()->addVariable(instance, blockName);
        return call;
    }
    if (auto *fc = dynamic_cast<IFcBlockDeclare *>(adapter))
        return LdFcElement::create(m_manager->nextLocalId(), fc, computeFcEnSupport(fc), true);
    return nullptr;
}

// Takes ownership of the call, and deletes it if it cannot be wired. The callers give either left
// and before, or at alone. The rung runs through the first input and the first output pin, so both
// need a pin block; the further pins stay unwired.
bool LdNetwork::wireBlockCall(LdFcFBElementBase *call, ParallelNodeInterface *left, BlockNodeInterface *before,
                              LdOrElement *at)
{
    InputLdPinBlock *in = call->inputPins().isEmpty() ? nullptr : call->inputPins().first()->pinBlock();
    OutputLdPinBlock *out = call->outputPins().isEmpty() ? nullptr : call->outputPins().first()->pinBlock();
    if (!in || !out) {
        delete call;
        return false;
    }
    LdOrElement *n = newJunction();
    // In front of a block, the input pin takes its slot on left and the block moves behind the new
    // line. At a line, all its outputs move there and the input pin becomes the single output.
    if (before) {
        left->replaceOutput(before, in);
        in->setLeftNode(left);
        n->outputs = {before};
        before->setLeftNode(n);
    } else {
        n->outputs = at->outputs;
        for (BlockNodeInterface *o : qAsConst(n->outputs))
            o->setLeftNode(n);
        at->outputs = {in};
        in->setLeftNode(at);
    }
    out->setRightNode(n);
    n->inputs = {out};
    adopt(call);
    call->removeEmptyInputs();
    finishEdit(call);
    return true;
}

bool LdNetwork::insertBlockBefore(const QString &blockName, BlockNodeInterface *b, bool special)
{
    if (special || isOpaque() || !b || !b->leftNode() || !m_manager)
        return false;
    ParallelNodeInterface *l = b->leftNode();
    LdFcFBElementBase *call = newBlockCall(blockName);
    return call && wireBlockCall(call, l, b, nullptr);
}

bool LdNetwork::insertBlockAtJunction(const QString &blockName, LdOrElement *j, bool special)
{
    // The line is looked up by address before it is read, so one that has left the network is
    // refused.
    if (special || isOpaque() || !j || !m_manager || !m_verticalLines.contains(j))
        return false;
    LdFcFBElementBase *call = newBlockCall(blockName);
    return call && wireBlockCall(call, nullptr, nullptr, j);
}

// Makes a node let go of one branch without leaving it bare: if b is its sole output, an open end
// takes the slot.
void LdNetwork::releaseOutput(ParallelNodeInterface *node, BlockNodeInterface *b)
{
    if (node->outputs.size() > 1) {
        node->outputs.removeOne(b);
        return;
    }
    LdEmptyBlock *e = newEmptyBlock();
    e->setLeftNode(node);
    node->replaceOutput(b, e);
}

// Closes the gap left by the stretch from first to last between l and r. It may delete l or r, so
// callers must not read either afterwards without finding it in the network again. Just vertical
// lines are deleted; mother lines and calls stay.
void LdNetwork::spliceOut(ParallelNodeInterface *l, BlockNodeInterface *first, ParallelNodeInterface *r,
                          BlockNodeInterface *last)
{
    if (r->inputs.size() == 1 && r->inputs.first() == last) {
        // r served only this element: what followed r now follows l.
        int at = l->outputs.indexOf(first);
        // With l holding [a, c, b] and r leading from c to [x, y], l becomes [a, x, y, b], so the
        // branches keep the height of the removed block.
        for (BlockNodeInterface *o : qAsConst(r->outputs)) {
            l->outputs.insert(++at, o);
            o->setLeftNode(l);
        }
        l->outputs.removeOne(first);
        r->outputs.clear();
        r->inputs.removeOne(last);
        if (r->parallelKind() == ParallelNodeInterface::OrKind)
            forget(static_cast<LdOrElement *>(r));
    } else if (l->outputs.size() > 1) {
        // Other branches remain on both nodes, so this one is simply taken out and both lines
        // stay.
        l->outputs.removeOne(first);
        r->inputs.removeOne(last);
    } else {
        // l fed only this element: what led into l now leads into r.
        int at = r->inputs.indexOf(last);
        // With r holding [p, c] and l fed by [x, y], r ends up with [p, x, y].
        for (BlockNodeInterface *i : qAsConst(l->inputs)) {
            r->inputs.insert(++at, i);
            i->setRightNode(r);
        }
        r->inputs.removeOne(last);
        l->inputs.clear();
        l->outputs.removeOne(first);
        if (l->parallelKind() == ParallelNodeInterface::OrKind)
            forget(static_cast<LdOrElement *>(l));
    }
}

namespace {
// The element a deletion selects for a block t: the junction on the left of an input pin block.
LdElementTypeInterface *selectionFor(BlockNodeInterface *t)
{
    if (!t)
        return nullptr;
    // A pin block stands for its pin, and it is the pin that gets selected.
    if (t->blockKind() == BlockNodeInterface::InputPinKind) {
        if (isSimpleJunction(t->leftNode()))
            return asElement(t->leftNode());
        return static_cast<InputLdPinBlock *>(t)->pin();
    }
    if (t->blockKind() == BlockNodeInterface::OutputPinKind)
        return static_cast<OutputLdPinBlock *>(t)->pin();
    return asElement(t);
}
} // namespace

// The call is cut out along its first input and first output, which carry the rung; then the other
// pins are unhooked. All of that has to happen before the call is deleted, or nodes would list
// dead pin blocks.
bool LdNetwork::deleteBlockCall(LdFcFBElementBase *k)
{
    if (isOpaque() || !k || !m_blockCalls.contains(k) || k->inputPins().isEmpty())
        return false;
    InputLdPinBlock *in = k->inputPins().first()->pinBlock();
    OutputLdPinBlock *out = k->outputPins().isEmpty() ? nullptr : k->outputPins().first()->pinBlock();
    ParallelNodeInterface *l = in ? in->leftNode() : nullptr;
    ParallelNodeInterface *r = out ? out->rightNode() : nullptr;
    detachEmptyBlocks();
    // Read before the splice, which may delete r.
    BlockNodeInterface *follow = r && !r->outputs.isEmpty() ? r->outputs.first() : nullptr;
    if (l && r) {
        spliceOut(l, in, r, out);
    } else {
        // With one side wired there is nothing to join: the left node gets an open end if this was
        // its sole branch, and the right node loses an input.
        if (l)
            releaseOutput(l, in);
        if (r)
            r->inputs.removeOne(out);
    }
    // The further wired inputs let go of their branches; no node keeps a pin block of the call.
    for (int i = 1; i < k->inputPins().size(); ++i) {
        InputLdPinBlock *p = k->inputPins().at(i)->pinBlock();
        // A pin block that has the call itself as its left node is left out, or an open end would
        // be hung on a node about to be deleted.
        if (p && p->leftNode() && p->leftNode() != k)
            releaseOutput(p->leftNode(), p);
    }
    for (int i = 1; i < k->outputPins().size(); ++i) {
        OutputLdPinBlock *p = k->outputPins().at(i)->pinBlock();
        if (p && p->rightNode())
            p->rightNode()->inputs.removeOne(p);
    }
    // A line left with no branch gets an open one.
    if (l && l != k && std::find(m_verticalLines.cbegin(), m_verticalLines.cend(), l) != m_verticalLines.cend()
        && l->outputs.isEmpty()) {
        // The splice may have deleted l, so the search above compares addresses, and the outputs
        // of l are read after it was found among the lines.
        LdEmptyBlock *e = newEmptyBlock();
        e->setLeftNode(l);
        l->outputs.append(e);
    }
    // The left mother line is not among the vertical lines and needs its own test: it is left
    // empty when the deleted call was all there was on the rung.
    if (l == m_leftRail && l->outputs.isEmpty()) {
        LdEmptyBlock *e = newEmptyBlock();
        e->setLeftNode(l);
        l->outputs.append(e);
    }
    forget(k);
    finishEdit(selectionFor(follow));
    return true;
}

// Splits a line into pairs of the k-th input and the k-th output, each with a line of its own, and
// finds a place for what is left over. With 3 inputs and 1 output, inputs 1 and 2 each get a line
// with an open end. With 2 inputs and 3 outputs, output 2 moves to a node further left and no
// longer depends on the blocks it now bypasses.
bool LdNetwork::deleteJunction(LdOrElement *j)
{
    if (isOpaque() || !j || !m_verticalLines.contains(j))
        return false;
    detachEmptyBlocks();
    const int n = j->inputs.size();
    const int m = j->outputs.size();
    // Without inputs the extra outputs would have nowhere to hang.
    if (n + m < 3 || n == 0) {
        // Nothing is split, but the open ends were detached for the count, so the network is
        // ordered again before the refusal.
        LdNetworkLayout(*this).order();
        return false;
    }
    ParallelNodeInterface *p = nullptr;
    BlockNodeInterface *b = nullptr;
    if (n < m) {
        LdNetworkLayout(*this).order();
        b = j->inputs.last();
        p = b->leftNode();
        // Climbs to the left while the path is the lowest branch of its node. It ends at the first
        // node that has another branch below, at the left mother line or at a node without inputs.
        // The extra outputs can hang there directly under b.
        for (int guard = 0, limit = walkLimit(); guard < limit && p && p != m_leftRail && isLastOutputOfLeftNode(b) && !p->inputs.isEmpty();
             ++guard) {
            b = p->inputs.last();
            p = b->leftNode();
        }
        // A block call takes no extra branch: its first input's node does.
        for (int guard = 0, limit = walkLimit(); guard < limit && p && (p->parallelKind() == ParallelNodeInterface::FcKind
                                                   || p->parallelKind() == ParallelNodeInterface::FbKind);
             ++guard) {
            auto *call = static_cast<LdFcFBElementBase *>(p);
            b = call->inputPins().first()->pinBlock();
            p = b ? b->leftNode() : nullptr;
        }
        if (!p) {
            // Everything up to here was search, so a refusal at this point has rewired nothing.
            LdNetworkLayout(*this).order();
            return false;
        }
        // Ordering the network for the search attached the open ends again.
        detachEmptyBlocks();
    }
    const QList<BlockNodeInterface *> ins = j->inputs;
    const QList<BlockNodeInterface *> outs = j->outputs;
    LdOrElement *last = nullptr;
    // Stops at the shorter side. Without outputs no pair is made, last stays null and nothing is
    // selected.
    for (int k = 0; k < n && k < m; ++k) {
        LdOrElement *nk = newJunction();
        nk->inputs = {ins.at(k)};
        nk->outputs = {outs.at(k)};
        ins.at(k)->setRightNode(nk);
        outs.at(k)->setLeftNode(nk);
        last = nk;
    }
    if (n < m) {
        // Starting behind b keeps the moved outputs in order and above the branches that already
        // lay lower on p.
        int at = p->outputs.indexOf(b);
        for (int k = n; k < m; ++k) {
            p->outputs.insert(++at, outs.at(k));
            outs.at(k)->setLeftNode(p);
        }
    } else if (n > m) {
        for (int k = m; k < n; ++k) {
            LdEmptyBlock *e = newEmptyBlock();
            LdOrElement *mk = newJunction();
            ins.at(k)->setRightNode(mk);
            mk->inputs = {ins.at(k)};
            mk->outputs = {e};
            e->setLeftNode(mk);
        }
    }
    // The blocks point to their new nodes by now, so the old line can be emptied and deleted.
    j->inputs.clear();
    j->outputs.clear();
    forget(j);
    finishEdit(last);
    return true;
}

namespace {
// Leaves open ends out of the count, because detachBlockOutput asks before it has detached them
// and can so refuse without touching the graph.
int wiredInputCount(const ParallelNodeInterface *r)
{
    return int(std::count_if(r->inputs.cbegin(), r->inputs.cend(),
                             [](BlockNodeInterface *i) { return i->blockKind() != BlockNodeInterface::EmptyKind; }));
}
} // namespace

bool LdNetwork::detachBlockOutput(BlockNodeInterface *b)
{
    if (isOpaque() || !b || !b->rightNode())
        return false;
    const int kind = b->blockKind();
    if (kind != BlockNodeInterface::ContactKind && kind != BlockNodeInterface::CoilKind
        && kind != BlockNodeInterface::OutputPinKind)
        return false;
    // Another wired input has to remain, or everything behind r would lose its feed. The detached
    // block then ends on a line of its own with an open end, ready to be connected elsewhere.
    ParallelNodeInterface *r = b->rightNode();
    if (wiredInputCount(r) <= 1)
        return false;
    detachEmptyBlocks();
    LdOrElement *n = newJunction();
    LdEmptyBlock *e = newEmptyBlock();
    r->inputs.removeOne(b);
    b->setRightNode(n);
    n->inputs = {b};
    n->outputs = {e};
    e->setLeftNode(n);
    finishEdit(e);
    return true;
}

bool LdNetwork::detachOutputPin(OutputLdPinBlock *p) { return detachBlockOutput(p); }

bool LdNetwork::detachInputPin(InputLdPinBlock *p)
{
    if (isOpaque() || !p || !p->leftNode() || !m_blockCalls.contains(p->pin()->blockCall()))
        return false;
    LdFcFBElementBase *call = p->pin()->blockCall();
    // The first input carries the rung through the call and cannot be taken off; deleteBlockCall
    // relies on the same pin.
    if (call->inputPins().first() == p->pin())
        return false;
    ParallelNodeInterface *l = p->leftNode();
    LdEmptyBlock *e = newEmptyBlock();
    l->replaceOutput(p, e);
    e->setLeftNode(l);
    // A null left node is what marks the pin as free, and connectEmptyToPin asks for it. The
    // call's node lists follow in finishEdit.
    p->setLeftNode(nullptr);
    finishEdit(e);
    return true;
}

// The reverse of detachInputPin: the pin block takes the slot of the open end, which is deleted. A
// pin that is wired already is refused, and so is a connection that fails the trial on a clone.
bool LdNetwork::connectEmptyToPin(LdEmptyBlock *e, InputLdPinBlock *p)
{
    if (isOpaque() || !e || !p || !e->leftNode() || p->leftNode() || !m_basicBlocks.contains(e)
        || !m_blockCalls.contains(p->pin()->blockCall()) || !LdNetworkChecks(*this).canConnectToPin(p, e))
        return false;
    ParallelNodeInterface *l = e->leftNode();
    l->replaceOutput(e, p);
    p->setLeftNode(l);
    if (e->rightNode())
        e->rightNode()->inputs.removeOne(e);
    forget(static_cast<LdBlockElement *>(e));
    finishEdit(asElement(l));
    return true;
}

bool LdNetwork::mergeJunctions(LdOrElement *upper, LdOrElement *lower)
{
    if (isOpaque() || !upper || !lower || upper == lower || !m_verticalLines.contains(upper)
        || !m_verticalLines.contains(lower))
        return false;
    detachEmptyBlocks();
    // The branches of the lower line go below those of the upper one: inputs [a] and [b] become
    // [a, b]. No trial runs here; canMergeJunctions answers that question separately, and
    // finishEdit finds a merge that makes a loop.
    for (BlockNodeInterface *i : qAsConst(lower->inputs)) {
        upper->inputs.append(i);
        i->setRightNode(upper);
    }
    for (BlockNodeInterface *o : qAsConst(lower->outputs)) {
        upper->outputs.append(o);
        o->setLeftNode(upper);
    }
    lower->inputs.clear();
    lower->outputs.clear();
    forget(lower);
    finishEdit(upper);
    return true;
}

bool LdNetwork::setPinText(LdFcFBElementBase *call, bool input, int pinIndex, const QString &text)
{
    // An empty text skips the operand test and clears the pin.
    if (isOpaque() || !call || !m_blockCalls.contains(call) || (!text.isEmpty() && !isValidStOperand(text)))
        return false;
    LdPinBase *pin = input ? static_cast<LdPinBase *>(call->inputPinAt(pinIndex))
                           : static_cast<LdPinBase *>(call->outputPinAt(pinIndex));
    if (!pin)
        return false;
    pin->setVariableText(text);
    finishEdit(pin);
    return true;
}

bool LdNetwork::setSpecialParameters(LdLogoFbElement *call, const QMap<QString, QString> &values)
{
    if (isOpaque() || !call || !m_blockCalls.contains(call))
        return false;
    // The whole map is replaced, so keys missing in values are gone. The width is updated before
    // finishEdit lays the rung out with it.
    call->initValues() = values;
    call->updateWidth();
    finishEdit(call);
    return true;
}

bool LdNetwork::setSpecialParametersWithUndo(LdLogoFbElement *call, const QMap<QString, QString> &values)
{
    // Equal values return early, because editWithUndo would record a step even for an edit without
    // effect.
    if (!call || call->initValues() == values)
        return false;
    return editWithUndo([=] { return setSpecialParameters(call, values); });
}

// Keeps a step even if the operation reports no change; undoStep with false drops it.
bool LdNetwork::editWithUndo(const std::function<bool()> &operation) { return undoStep(operation, true); }

// Runs one edit between two recorded states. The command has to exist before the operation, or the
// old state is lost, and the new state is recorded before the command is pushed. Without a manager
// the operation runs with no undo and the flag for a broken edit is not looked at.
bool LdNetwork::undoStep(const std::function<bool()> &operation, bool keepUnchanged)
{
    if (!m_manager)
        return operation();
    LdManager *manager = m_manager;
    auto *command = new LdNetInsideCommand(manager, index());
    // Reset first, since a flag left by an earlier edit would make this one count as failed.
    m_editBroken = false;
    const bool changed = operation();
    if (m_editBroken) {
        // Nothing of the failed edit stays: the network is read back as it was (this one is deleted).
        command->undo();
        // This object is gone after the undo, so just the local pointer is used from here on.
        delete command;
        return false;
    }
    if (!changed && !keepUnchanged) {
        delete command;
        return false;
    }
    command->recordNewState();
    manager->pushUndoCommand(command);
    manager->networkEdited(this);
    return changed;
}

bool LdNetwork::setElementTextWithUndo(LdBasicBlock *b, int which, const QString &text)
{
    // An invalid or unchanged text changes nothing and is no undo step.
    if (isOpaque() || !b || !m_basicBlocks.contains(b) || !isValidStOperand(text))
        return false;
    if ((which == LdBasicBlock::UpperText && !b->upperEditor()) || (which == LdBasicBlock::LowerText && !b->lowerEditor())
        || (which != LdBasicBlock::UpperText && which != LdBasicBlock::LowerText))
        return false;
    const QString old = which == LdBasicBlock::UpperText ? b->upperText() : b->lowerText();
    if (old == text)
        return false;
    if (!m_manager)
        return setElementText(b, which, text);
    // The text is not set here but left to the command. It names the block by network index and
    // local id, because undoing another step reads the network back and a pointer would not
    // survive that. The final -1 stands where a pin text passes its pin index.
    m_manager->pushUndoCommand(
        new LdTextEditorCommand(m_manager, index(), old, text, b->elementType(), b->localId(), which, -1));
    return true;
}
bool LdNetwork::replaceBlockWithUndo(LdBlockElement *old, const QString &instruction)
{
    return editWithUndo([=] {
        if (isOpaque() || !replaceBlock(old, instruction))
            return false;
        // Takes the last basic block for the replacement, so replaceBlock has to leave the new
        // block at the end of the list.
        finishEdit(m_basicBlocks.last());
        return true;
    });
}
bool LdNetwork::setPinTextWithUndo(LdFcFBElementBase *call, bool input, int pinIndex, const QString &text)
{
    // An invalid or unchanged text changes nothing and is no undo step.
    if (isOpaque() || !call || !m_blockCalls.contains(call) || (!text.isEmpty() && !isValidStOperand(text)))
        return false;
    LdPinBase *pin = input ? static_cast<LdPinBase *>(call->inputPinAt(pinIndex))
                           : static_cast<LdPinBase *>(call->outputPinAt(pinIndex));
    if (!pin || pin->variableText() == text)
        return false;
    if (!m_manager)
        return setPinText(call, input, pinIndex, text);
    // Works like the command for an element text, but the call's id is joined by 0 for an input or
    // 1 for an output and by the pin index.
    m_manager->pushUndoCommand(new LdTextEditorCommand(m_manager, index(), pin->variableText(), text,
                                                       call->elementType(), call->localId(), input ? 0 : 1, pinIndex));
    return true;
}
bool LdNetwork::recordUnchangedEdit()
{
    // Puts a step on the stack whose old and new states are equal. The result is false although a
    // step was recorded.
    return editWithUndo([] { return false; });
}

QByteArray LdNetwork::copyElements(const QList<int> &basicIds, const QList<int> &callIds) const
{
    return LdNetworkClipboard::copy(*this, basicIds, callIds);
}

bool LdNetwork::pasteElements(const QByteArray &payload, LdElementTypeInterface *anchor, bool beforeAnchor)
{
    // No undo step is made, and a paste that breaks the rung is not taken back here.
    return LdNetworkClipboard::paste(*this, payload, anchor, beforeAnchor);
}

bool LdNetwork::pasteElementsWithUndo(const QByteArray &payload, LdElementTypeInterface *anchor, bool beforeAnchor)
{
    // A refused paste leaves no entry on the undo stack, unlike the edits that go through
    // editWithUndo.
    return undoStep([=] { return pasteElements(payload, anchor, beforeAnchor); }, false);
}
