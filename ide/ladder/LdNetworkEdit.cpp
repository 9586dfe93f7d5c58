// The editing operations of a ladder network and their undoable
// wrappers: each wrapper records the network's XML before and after the edit
// in one LdNetInsideCommand.
#include <QDomDocument>
#include <QHash>

#include <algorithm>

#include "LdManager.h"
#include "LdNetwork.h"
#include "LdStOperand.h"
#include "LdUndoCommands.h"
#include "ld_element.h"

LdOrElement *LdNetwork::newJunction()
{
    auto *j = new LdOrElement(m_manager ? m_manager->nextLocalId() : 0);
    j->setNetwork(this);
    m_verticalLines.append(j);
    return j;
}

LdEmptyBlock *LdNetwork::newEmptyBlock()
{
    auto *e = new LdEmptyBlock(m_manager ? m_manager->nextLocalId() : 0);
    adopt(e);
    return e;
}

void LdNetwork::forget(LdBlockElement *b)
{
    m_basicBlocks.removeOne(b);
    if (m_endBlock == b)
        m_endBlock = nullptr;
    if (m_selectAfterEdit == b)
        m_selectAfterEdit = nullptr;
    delete b;
}

void LdNetwork::forget(LdOrElement *j)
{
    m_verticalLines.removeOne(j);
    if (m_selectAfterEdit == j)
        m_selectAfterEdit = nullptr;
    delete j;
}

namespace {
ParallelNodeInterface *nodeRightOf(BlockNodeInterface *b)
{
    if (auto *pin = dynamic_cast<InputLdPinBlock *>(b))
        return pin->pin()->blockCall();
    return b->rightNode();
}
} // namespace

bool LdNetwork::hasCycle() const
{
    // Colours: absent white, 1 on the path, 2 done.
    QHash<const ParallelNodeInterface *, int> colour;
    QList<QPair<ParallelNodeInterface *, int>> stack;
    stack.append({m_leftRail, 0});
    colour.insert(m_leftRail, 1);
    while (!stack.isEmpty()) {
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
        if (c == 1)
            return true;
        if (c == 0) {
            colour.insert(q, 1);
            stack.append({q, 0});
        }
    }
    return false;
}

void LdNetwork::finishEdit(LdElementTypeInterface *select)
{
    // A graph the layout cannot walk is not laid out; the wrapper restores the network.
    if (hasCycle()) {
        m_editBroken = true;
        m_selectAfterEdit = nullptr;
        return;
    }
    // Only an element that is still part of the network is selected.
    const bool alive = select
        && (select == m_leftRail || select == m_rightRail
            || std::any_of(m_basicBlocks.cbegin(), m_basicBlocks.cend(), [select](LdBlockElement *b) { return b == select; })
            || std::any_of(m_verticalLines.cbegin(), m_verticalLines.cend(), [select](LdOrElement *v) { return v == select; })
            || std::any_of(m_blockCalls.cbegin(), m_blockCalls.cend(), [select](LdFcFBElementBase *c) { return c == select; }));
    m_selectAfterEdit = alive ? select : nullptr;
    relayout();
    normalize();
}

namespace {
LdElementTypeInterface *asElement(BlockNodeInterface *b) { return dynamic_cast<LdElementTypeInterface *>(b); }
LdElementTypeInterface *asElement(ParallelNodeInterface *p) { return dynamic_cast<LdElementTypeInterface *>(p); }
} // namespace

bool LdNetwork::insertContactBefore(BlockNodeInterface *b, const QString &instruction)
{
    if (isOpaque() || !b || !b->leftNode() || !m_manager)
        return false;
    ParallelNodeInterface *l = b->leftNode();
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
    LdOrElement *n = newJunction();
    n->outputs = j->outputs;
    for (BlockNodeInterface *o : qAsConst(n->outputs))
        o->setLeftNode(n);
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
    l->outputs.insert(std::max(0, l->outputs.indexOf(b)), e);
    finishEdit(e);
    return true;
}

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
    detachEmptyBlocks();
    // The follow-up selection, decided before the edit.
    LdElementTypeInterface *select = nullptr;
    if (isSimpleJunction(r))
        select = asElement(r->outputs.first());
    else if (!isSimpleJunction(l) && l->inputs.size() != 1)
        select = (l->parallelKind() != ParallelNodeInterface::LeftLineKind && l->outputs.size() == 1
                  && !l->inputs.isEmpty())
            ? asElement(l->inputs.first())
            : asElement(l);
    else if (!l->inputs.isEmpty())
        select = asElement(l->inputs.first());
    if (r->inputs.size() == 1 && r->inputs.first() == c) {
        int at = l->outputs.indexOf(c);
        for (BlockNodeInterface *o : qAsConst(r->outputs)) {
            l->outputs.insert(++at, o);
            o->setLeftNode(l);
        }
        l->outputs.removeOne(c);
        r->outputs.clear();
        if (r->parallelKind() == ParallelNodeInterface::OrKind)
            forget(static_cast<LdOrElement *>(r));
    } else if (l->outputs.size() > 1) {
        l->outputs.removeOne(c);
        r->inputs.removeOne(c);
    } else {
        int at = r->inputs.indexOf(c);
        for (BlockNodeInterface *i : qAsConst(l->inputs)) {
            r->inputs.insert(++at, i);
            i->setRightNode(r);
        }
        r->inputs.removeOne(c);
        l->inputs.clear();
        if (l->parallelKind() == ParallelNodeInterface::OrKind)
            forget(static_cast<LdOrElement *>(l));
    }
    // No list keeps the deleted contact, whichever node stays.
    if (std::find(m_verticalLines.cbegin(), m_verticalLines.cend(), l) != m_verticalLines.cend() || l == m_leftRail)
        l->outputs.removeOne(c);
    if (std::find(m_verticalLines.cbegin(), m_verticalLines.cend(), r) != m_verticalLines.cend() || r == m_rightRail)
        r->inputs.removeOne(c);
    forget(c);
    finishEdit(select);
    return true;
}

bool LdNetwork::deleteCoil(LdBasicBlock *c)
{
    if (isOpaque() || !c || c->blockKind() != BlockNodeInterface::CoilKind)
        return false;
    LdEmptyBlock *e = newEmptyBlock();
    e->setLeftNode(c->leftNode());
    if (c->leftNode())
        c->leftNode()->replaceOutput(c, e);
    m_rightRail->inputs.removeOne(c);
    if (c->rightNode())
        c->rightNode()->inputs.removeOne(c);
    forget(c);
    finishEdit(e);
    return true;
}

bool LdNetwork::deleteEmptyBlock(LdEmptyBlock *e)
{
    if (isOpaque() || !e || !e->leftNode() || e->leftNode()->outputs.size() <= 1)
        return false;
    ParallelNodeInterface *l = e->leftNode();
    const int i = l->outputs.indexOf(e);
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

bool LdNetwork::connectEmptyAbove(LdEmptyBlock *e, BlockNodeInterface *t)
{
    if (isOpaque() || !e || !t || !e->leftNode() || !t->rightNode() || e->leftNode() == t->rightNode()
        || !canConnectAbove(e, t))
        return false;
    ParallelNodeInterface *r = t->rightNode();
    ParallelNodeInterface *l = e->leftNode();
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
        || !canConnectBelow(e, t))
        return false;
    ParallelNodeInterface *r = t->rightNode();
    ParallelNodeInterface *l = e->leftNode();
    int at = r->inputs.indexOf(t);
    for (BlockNodeInterface *i : qAsConst(l->inputs)) {
        r->inputs.insert(at++, i);
        i->setRightNode(r);
    }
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
    if ((which == LdBasicBlock::UpperText && !b->upperEditor()) || (which == LdBasicBlock::LowerText && !b->lowerEditor()))
        return false;
    b->applyEditorText(text, which, 0);
    finishEdit(b);
    return true;
}

QString LdNetwork::toXmlText() const
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("LDD"));
    doc.appendChild(root);
    writeNetworkElement(root);
    return doc.toString(-1);
}

bool LdNetwork::editWithUndo(const std::function<bool()> &operation)
{
    if (!m_manager)
        return operation();
    LdManager *manager = m_manager;
    const int at = index();
    auto *command = new LdNetInsideCommand(manager, at);
    m_editBroken = false;
    const bool changed = operation();
    if (m_editBroken) {
        // Nothing of the failed edit stays: the network is read back as it was (this one is deleted).
        command->undo();
        delete command;
        return false;
    }
    command->recordNewState();
    manager->pushUndoCommand(command);
    manager->networkEdited(this);
    return changed;
}

bool LdNetwork::insertContactBeforeWithUndo(BlockNodeInterface *b, const QString &instruction)
{
    return editWithUndo([=] { return insertContactBefore(b, instruction); });
}
bool LdNetwork::insertContactAfterWithUndo(BlockNodeInterface *b, const QString &instruction)
{
    return editWithUndo([=] { return insertContactAfter(b, instruction); });
}
bool LdNetwork::insertContactAtJunctionWithUndo(LdOrElement *j, const QString &instruction)
{
    return editWithUndo([=] { return insertContactAtJunction(j, instruction); });
}
bool LdNetwork::insertBranchBelowWithUndo(BlockNodeInterface *b)
{
    return editWithUndo([=] { return insertBranchBelow(b); });
}
bool LdNetwork::insertBranchAboveWithUndo(BlockNodeInterface *b)
{
    return editWithUndo([=] { return insertBranchAbove(b); });
}
bool LdNetwork::insertCoilWithUndo(BlockNodeInterface *b, const QString &instruction)
{
    return editWithUndo([=] { return insertCoil(b, instruction); });
}
bool LdNetwork::deleteContactWithUndo(LdBasicBlock *c)
{
    return editWithUndo([=] { return deleteContact(c); });
}
bool LdNetwork::deleteCoilWithUndo(LdBasicBlock *c)
{
    return editWithUndo([=] { return deleteCoil(c); });
}
bool LdNetwork::deleteEmptyBlockWithUndo(LdEmptyBlock *e)
{
    return editWithUndo([=] { return deleteEmptyBlock(e); });
}
bool LdNetwork::connectEmptyAboveWithUndo(LdEmptyBlock *e, BlockNodeInterface *target)
{
    return editWithUndo([=] { return connectEmptyAbove(e, target); });
}
bool LdNetwork::connectEmptyBelowWithUndo(LdEmptyBlock *e, BlockNodeInterface *target)
{
    return editWithUndo([=] { return connectEmptyBelow(e, target); });
}
bool LdNetwork::setElementTextWithUndo(LdBasicBlock *b, int which, const QString &text)
{
    // An invalid text changes nothing and is no undo step.
    if (!isValidStOperand(text))
        return false;
    return editWithUndo([=] { return setElementText(b, which, text); });
}
bool LdNetwork::replaceBlockWithUndo(LdBlockElement *old, const QString &instruction)
{
    return editWithUndo([=] {
        if (isOpaque() || !replaceBlock(old, instruction))
            return false;
        finishEdit(m_basicBlocks.last());
        return true;
    });
}
