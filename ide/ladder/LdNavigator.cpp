/*
 * Works out where the selection moves from one ladder item when the user steps left, right, up or
 * down. The item's type picks a case, the case reads the neighbour from the network model (block
 * nodes, parallel nodes and pins, not coordinates), and the neighbour's scene item is then looked
 * up through s. A move ends in one of three results: a target item, a request to find the target
 * by probing, or no move. The methods here change neither the model nor the scene, but they need
 * both to be in step, since a model element without a scene item yields no target.
 */
#include "LdNavigator.h"

#include "ContactPinElement.h"
#include "InputLdPin.h"
#include "LdFcFBElementBase.h"
#include "LdGraphicsScene.h"
#include "LdNetItems.h"
#include "LdNetwork.h"
#include "LdParallelElement.h"
#include "LdRungQueries.h"
#include "OutputLdPin.h"
#include "SubPinElement.h"

// Tries the item classes in turn, since they share no lookup for the type. A null item, a plain
// QGraphicsItem that is not a QGraphicsObject, and an unknown class all give -1. The canvas has
// its type fixed here, so the moves below fall to their default case for it.
int ldTypeOf(const QGraphicsItem *item)
{
    const QGraphicsObject *o = item ? const_cast<QGraphicsItem *>(item)->toGraphicsObject() : nullptr;
    if (!o)
        return -1;
    if (auto *e = qobject_cast<const LdElementItem *>(o))
        return e->elementType();
    if (auto *side = qobject_cast<const LdSideItem *>(o))
        return side->elementType();
    if (auto *t = qobject_cast<const LdVariableTextItem *>(o))
        return t->elementType();
    if (auto *h = qobject_cast<const LdNetworkBaseElement *>(o))
        return h->elementType();
    if (qobject_cast<const LdCanvas *>(o))
        return LdElementTypeInterface::Canvas;
    return -1;
}

namespace {
using Step = LdNavigator::Step;
// A null item is allowed: the step then has neither a target nor the probe flag set, so failed
// lookups can be passed straight in.
Step to(QGraphicsItem *item) { return Step{item, false}; }
// The flag is what separates this from no move, as both lack a target. It is used where the model
// names no neighbour, for instance beyond the last output of a line.
Step byProbe() { return Step{nullptr, true}; }
Step noMove() { return Step{}; }
} // namespace

// Accepts null so that the result of a failed dynamic_cast can be handed over unchecked.
QGraphicsItem *LdNavigator::item(const LdElementTypeInterface *e) const
{
    return e ? s->itemOf(e) : nullptr;
}

// A pin's block node is not what the scene shows; the pin is. The two pin blocks are therefore
// unwrapped first, and other blocks are looked up as elements themselves.
QGraphicsItem *LdNavigator::block(BlockNodeInterface *b) const
{
    if (auto *in = dynamic_cast<InputLdPinBlock *>(b))
        return item(in->pin());
    if (auto *out = dynamic_cast<OutputLdPinBlock *>(b))
        return item(out->pin());
    return item(dynamic_cast<LdElementTypeInterface *>(b));
}

QGraphicsItem *LdNavigator::node(ParallelNodeInterface *p) const
{
    return item(dynamic_cast<LdElementTypeInterface *>(p));
}

// Callers here test the block's kind first, which also rules out null.
QGraphicsItem *LdNavigator::leftPinOf(BlockNodeInterface *b) const
{
    LdElementItem *i = s->itemOf(dynamic_cast<LdElementTypeInterface *>(b));
    return i ? i->leftPinItem() : nullptr;
}

QGraphicsItem *LdNavigator::rightPinOf(BlockNodeInterface *b) const
{
    LdElementItem *i = s->itemOf(dynamic_cast<LdElementTypeInterface *>(b));
    return i ? i->rightPinItem() : nullptr;
}

// A wired pin's stub; the pin itself while the stub is not shown.
QGraphicsItem *LdNavigator::stubOf(const LdPinBase *pin) const
{
    LdElementItem *i = s->itemOf(pin);
    if (!i)
        return nullptr;
    SubPinElement *stub = i->stubItem();
    // The cast gives both branches a common type. A stub that exists but is hidden counts as not
    // shown, so the selection cannot land on an invisible item.
    return stub && stub->isVisible() ? static_cast<QGraphicsItem *>(stub) : i;
}

QGraphicsItem *LdNavigator::editorOf(const LdPinBase *pin) const
{
    LdElementItem *i = s->itemOf(pin);
    if (!i)
        return nullptr;
    // The first text item among the direct children decides: if it is hidden the result is null
    // and the search does not go on, so the move from the pin has no target.
    for (QGraphicsItem *c : i->childItems()) {
        if (auto *t = dynamic_cast<LdVariableTextItem *>(c))
            return t->isVisible() ? t : nullptr;
    }
    return nullptr;
}

// Null for blocks other than pin blocks. Several cases below dereference the result after testing
// blockKind() alone, so a block reporting a pin kind must also be of the matching class.
LdPinBase *LdNavigator::pinOf(BlockNodeInterface *b)
{
    if (auto *in = dynamic_cast<InputLdPinBlock *>(b))
        return in->pin();
    if (auto *out = dynamic_cast<OutputLdPinBlock *>(b))
        return out->pin();
    return nullptr;
}

// False for null, which lets callers pass inputs.value(0) or outputs.value(0) of an empty list
// without a check of their own.
bool LdNavigator::isKind(const BlockNodeInterface *b, int kind)
{
    return b && b->blockKind() == kind;
}

QGraphicsItem *LdNavigator::leftLineOf(LdNetwork *n) const
{
    return n ? item(n->leftRail()) : nullptr;
}

// Along a line's outputs: a contact's or coil's left pin, an empty block, an input pin's stub.
QGraphicsItem *LdNavigator::outputStop(BlockNodeInterface *b) const
{
    if (isKind(b, BlockNodeInterface::ContactKind) || isKind(b, BlockNodeInterface::CoilKind))
        return leftPinOf(b);
    if (isKind(b, BlockNodeInterface::EmptyKind))
        return block(b);
    if (isKind(b, BlockNodeInterface::InputPinKind))
        return stubOf(pinOf(b));
    return nullptr;
}

// Along a line's inputs: an output pin's stub or a contact's right pin.
QGraphicsItem *LdNavigator::inputStop(BlockNodeInterface *b) const
{
    if (isKind(b, BlockNodeInterface::OutputPinKind))
        return stubOf(pinOf(b));
    if (isKind(b, BlockNodeInterface::ContactKind))
        return rightPinOf(b);
    // A coil ends here too, although outputStop knows it; besideInInputs then makes no move.
    return nullptr;
}

// The neighbour of b in the outputs of its left node (up: the one before).
Step LdNavigator::besideInOutputs(BlockNodeInterface *b, ParallelNodeInterface *line, bool up) const
{
    const int i = line ? line->outputs.indexOf(b) : -1;
    const int next = up ? i - 1 : i + 1;
    // With three outputs and b at index 1, up gives 0 and down gives 2. From index 0 up gives -1,
    // and from index 2 down gives 3, the size, so both ask for a probe. The test of i is needed as
    // well: for a b not in the list, i is -1 and down would give 0, a valid but unrelated index.
    if (i < 0 || next < 0 || next >= line->outputs.size())
        return byProbe();
    QGraphicsItem *t = outputStop(line->outputs.at(next));
    // A neighbour that exists but offers no stop ends the move; it is neither skipped nor replaced
    // by a probe.
    return t ? to(t) : noMove();
}

Step LdNavigator::besideInInputs(BlockNodeInterface *b, ParallelNodeInterface *line, bool up) const
{
    // Mirrors besideInOutputs for the branches that end in a line, with the same bounds, but the
    // stops are on the right side of the blocks.
    const int i = line ? line->inputs.indexOf(b) : -1;
    const int next = up ? i - 1 : i + 1;
    if (i < 0 || next < 0 || next >= line->inputs.size())
        return byProbe();
    QGraphicsItem *t = inputStop(line->inputs.at(next));
    return t ? to(t) : noMove();
}

// Up or down among the pins of a block: a wired neighbour is taken by its simple junction.
Step LdNavigator::besidePin(LdPinBase *pin, bool up) const
{
    // Moves by the pin's place in its own block's list, so inputs and outputs are walked
    // separately and a step never crosses from one side to the other. The pin must belong to a
    // call, as the call is used unchecked.
    LdFcFBElementBase *call = pin->blockCall();
    const bool input = pin->elementType() == LdElementTypeInterface::InputPin;
    const int i = pin->indexInBlock();
    const int next = up ? i - 1 : i + 1;
    const int count = input ? call->inputPins().size() : call->outputPins().size();
    if (i < 0 || next < 0 || next >= count)
        return byProbe();
    LdPinBase *p = input ? static_cast<LdPinBase *>(call->inputPins().at(next)) : call->outputPins().at(next);
    // The block node is read only for a wired pin. Where its junction is not simple, the pin
    // itself is the target, so the walk does not jump onto a line shared by several branches.
    if (p->isRungConnected()) {
        BlockNodeInterface *b = p->pinBlock();
        ParallelNodeInterface *j = input ? b->leftNode() : b->rightNode();
        if (isSimpleJunction(j))
            return to(node(j));
    }
    return to(item(p));
}

// The item must not be null. At most one of e and side is set, depending on whether it is an
// element or a side item, so a case must use the one that fits its type. Both are null for
// variable texts, whose cases touch neither.
Step LdNavigator::left(QGraphicsItem *from) const
{
    const int t = ldTypeOf(from);
    QGraphicsObject *o = from->toGraphicsObject();
    auto *e = qobject_cast<LdElementItem *>(o);
    auto *side = qobject_cast<LdSideItem *>(o);
    switch (t) {
    case LdElementTypeInterface::Contact:
    case LdElementTypeInterface::Coil: {
        ParallelNodeInterface *l = e->blockNode()->leftNode();
        // A simple junction is taken directly. Otherwise the way to the line has two steps: first
        // the left pin, then from that pin, by the LeftContactPin case, the line.
        return to(isSimpleJunction(l) ? node(l) : e->leftPinItem());
    }
    case LdElementTypeInterface::EmptyBlock: {
        ParallelNodeInterface *l = e->blockNode()->leftNode();
        // The reverse of the contact's rule: right() passes over a simple junction before an empty
        // block, and this way back does not stop on it either.
        return isSimpleJunction(l) ? byProbe() : to(node(l));
    }
    case LdElementTypeInterface::LeftLine: {
        LdNetwork *prev = e->network() ? e->network()->previousNetwork() : nullptr;
        // Going left from a network's start leads to the end of the previous one. An opaque
        // network is ruled out before its rail is read, and the empty check protects last().
        if (!prev || prev->isOpaque() || prev->rightRail()->inputs.isEmpty())
            return noMove();
        return to(block(prev->rightRail()->inputs.last()));
    }
    case LdElementTypeInterface::OrLine: {
        ParallelNodeInterface *p = e->parallelNode();
        // Of several inputs the first is followed. A simple junction leads to the contact or the
        // whole call, passing over their pins; a line with more branches stops at the contact's
        // right pin or the output pin's stub.
        BlockNodeInterface *in = p->inputs.value(0);
        if (isSimpleJunction(p)) {
            if (isKind(in, BlockNodeInterface::ContactKind))
                return to(block(in));
            if (isKind(in, BlockNodeInterface::OutputPinKind))
                return to(item(pinOf(in)->blockCall()));
            return noMove();
        }
        if (isKind(in, BlockNodeInterface::ContactKind))
            return to(rightPinOf(in));
        if (isKind(in, BlockNodeInterface::OutputPinKind))
            return to(stubOf(pinOf(in)));
        return noMove();
    }
    case LdElementTypeInterface::InputPin: {
        LdPinBase *pin = e->pin();
        // An unwired pin has its operand text beside it, a wired one has a line, so the text is a
        // target only in the first case.
        if (!pin->isRungConnected())
            return to(editorOf(pin));
        ParallelNodeInterface *l = pin->pinBlock()->leftNode();
        return to(isSimpleJunction(l) ? node(l) : stubOf(pin));
    }
    case LdElementTypeInterface::SubInputPin:
        return to(node(side->owner()->pinBlockNode()->leftNode()));
    case LdElementTypeInterface::OutputPin:
        return to(item(e->pin()->blockCall()));
    case LdElementTypeInterface::SubOutputPin:
        return to(side->owner());
    case LdElementTypeInterface::LeftContactPin:
        return to(node(side->owner()->blockNode()->leftNode()));
    case LdElementTypeInterface::RightContactPin:
        return to(side->owner());
    case LdElementTypeInterface::FcCall:
    case LdElementTypeInterface::FbCall: {
        auto *call = dynamic_cast<LdFcFBElementBase *>(e->element());
        InputLdPin *first = call->inputPins().value(0);
        if (!first)
            return noMove();
        // A first pin without a block node leaves l null, and the pin item is then the target
        // unless isSimpleJunction accepts it.
        ParallelNodeInterface *l = first->pinBlock() ? first->pinBlock()->leftNode() : nullptr;
        return to(isSimpleJunction(l) ? node(l) : item(first));
    }
    case LdElementTypeInterface::InputPinEditor:
    case LdElementTypeInterface::OutputPinEditor:
    case LdElementTypeInterface::VariableEditor:
        return byProbe();
    default:
        return noMove();
    }
}

Step LdNavigator::right(QGraphicsItem *from) const
{
    const int t = ldTypeOf(from);
    QGraphicsObject *o = from->toGraphicsObject();
    auto *e = qobject_cast<LdElementItem *>(o);
    auto *side = qobject_cast<LdSideItem *>(o);
    // The first output of a line, by its kind.
    const auto firstOutput = [this](ParallelNodeInterface *p) {
        // A line without outputs gives a null block, hence no stop and no move.
        BlockNodeInterface *b = p->outputs.value(0);
        QGraphicsItem *stop = isKind(b, BlockNodeInterface::OutputPinKind) ? nullptr : outputStop(b);
        return stop ? to(stop) : noMove();
    };
    switch (t) {
    case LdElementTypeInterface::Contact: {
        ParallelNodeInterface *r = e->blockNode()->rightNode();
        if (!isSimpleJunction(r))
            return to(e->rightPinItem());
        // Relies on a simple junction having at least one output, as first() needs a non-empty
        // list.
        BlockNodeInterface *after = r->outputs.first();
        return to(isKind(after, BlockNodeInterface::EmptyKind) ? block(after) : node(r));
    }
    case LdElementTypeInterface::Coil: {
        // A coil ends its network, so right continues at the next network's left line; after the
        // last network nothing moves.
        LdNetwork *next = e->network() ? e->network()->nextNetwork() : nullptr;
        return next ? to(leftLineOf(next)) : noMove();
    }
    case LdElementTypeInterface::EmptyBlock:
        return byProbe();
    case LdElementTypeInterface::LeftLine:
        return firstOutput(e->parallelNode());
    case LdElementTypeInterface::OrLine: {
        ParallelNodeInterface *p = e->parallelNode();
        if (!isSimpleJunction(p))
            return firstOutput(p);
        // Mirrors left(): from a simple junction the contact, coil or call itself is the target,
        // not its pin.
        BlockNodeInterface *out = p->outputs.first();
        if (isKind(out, BlockNodeInterface::ContactKind) || isKind(out, BlockNodeInterface::CoilKind))
            return to(block(out));
        if (isKind(out, BlockNodeInterface::InputPinKind))
            return to(item(pinOf(out)->blockCall()));
        return noMove();
    }
    case LdElementTypeInterface::InputPin:
        return to(item(e->pin()->blockCall()));
    case LdElementTypeInterface::SubInputPin:
        return to(side->owner());
    case LdElementTypeInterface::OutputPin: {
        LdPinBase *pin = e->pin();
        if (!pin->isRungConnected())
            return to(editorOf(pin));
        ParallelNodeInterface *r = pin->pinBlock()->rightNode();
        return to(isSimpleJunction(r) ? node(r) : stubOf(pin));
    }
    case LdElementTypeInterface::SubOutputPin:
        return to(node(side->owner()->pinBlockNode()->rightNode()));
    case LdElementTypeInterface::LeftContactPin:
        return to(side->owner());
    case LdElementTypeInterface::RightContactPin:
        return to(node(side->owner()->blockNode()->rightNode()));
    case LdElementTypeInterface::FcCall:
    case LdElementTypeInterface::FbCall: {
        auto *call = dynamic_cast<LdFcFBElementBase *>(e->element());
        OutputLdPin *first = call->outputPins().value(0);
        if (!first)
            return noMove();
        ParallelNodeInterface *r = first->pinBlock() ? first->pinBlock()->rightNode() : nullptr;
        // When the output runs through a simple junction to a contact, the pin is passed over and
        // the junction is the target. When it runs into another block's input pin, the selection
        // stops on the output pin first.
        if (isSimpleJunction(r) && !isKind(r->outputs.first(), BlockNodeInterface::InputPinKind)) {
            BlockNodeInterface *after = r->outputs.first();
            return to(isKind(after, BlockNodeInterface::EmptyKind) ? block(after) : node(r));
        }
        return to(item(first));
    }
    case LdElementTypeInterface::InputPinEditor:
    case LdElementTypeInterface::OutputPinEditor:
    case LdElementTypeInterface::VariableEditor:
        return byProbe();
    default:
        return noMove();
    }
}

Step LdNavigator::vertical(QGraphicsItem *from, bool up) const
{
    const int t = ldTypeOf(from);
    QGraphicsObject *o = from->toGraphicsObject();
    auto *e = qobject_cast<LdElementItem *>(o);
    auto *side = qobject_cast<LdSideItem *>(o);
    switch (t) {
    case LdElementTypeInterface::LeftLine: {
        LdNetwork *n = e->network();
        LdNetwork *other = n ? (up ? n->previousNetwork() : n->nextNetwork()) : nullptr;
        return other ? to(leftLineOf(other)) : noMove();
    }
    case LdElementTypeInterface::OrLine: {
        ParallelNodeInterface *p = e->parallelNode();
        BlockNodeInterface *first = p->outputs.value(0);
        // A junction feeding an input pin stands for that pin, since besidePin lands on such
        // junctions; continuing from the pin lets repeated steps walk down the block. Downwards
        // this holds just for a simple junction, as one with more branches has further outputs of
        // its own below.
        if (isKind(first, BlockNodeInterface::InputPinKind) && (up || isSimpleJunction(p))) {
            const Step s = besidePin(pinOf(first), up);
            // At the block's first or last pin besidePin gives no target, and the move falls
            // through to the probe.
            if (s.target)
                return s;
        }
        return byProbe();
    }
    case LdElementTypeInterface::EmptyBlock:
        return besideInOutputs(e->blockNode(), e->blockNode()->leftNode(), up);
    case LdElementTypeInterface::LeftContactPin: {
        // The pin item is not in the model's lists, so the search starts from the block that owns
        // it. Left-side stops look among the outputs of the left node, right-side stops among the
        // inputs of the right node.
        BlockNodeInterface *b = side->owner()->blockNode();
        return besideInOutputs(b, b->leftNode(), up);
    }
    case LdElementTypeInterface::SubInputPin: {
        BlockNodeInterface *b = side->owner()->pinBlockNode();
        return besideInOutputs(b, b->leftNode(), up);
    }
    case LdElementTypeInterface::RightContactPin: {
        BlockNodeInterface *b = side->owner()->blockNode();
        return besideInInputs(b, b->rightNode(), up);
    }
    case LdElementTypeInterface::SubOutputPin: {
        BlockNodeInterface *b = side->owner()->pinBlockNode();
        return besideInInputs(b, b->rightNode(), up);
    }
    case LdElementTypeInterface::InputPin:
    case LdElementTypeInterface::OutputPin:
        return besidePin(e->pin(), up);
    case LdElementTypeInterface::Contact:
    case LdElementTypeInterface::Coil:
    case LdElementTypeInterface::FcCall:
    case LdElementTypeInterface::FbCall:
    case LdElementTypeInterface::InputPinEditor:
    case LdElementTypeInterface::OutputPinEditor:
    case LdElementTypeInterface::VariableEditor:
        // These items have no ordered list of neighbours above and below in the model, unlike pins
        // and branches.
        return byProbe();
    default:
        return noMove();
    }
}
