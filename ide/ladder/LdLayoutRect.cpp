/*
 * Folds a sequence of blocks into a tree of parallel and series groups, and writes such a tree as
 * a boolean expression. LdRectStack takes one block at a time and merges the two topmost rects for
 * as long as a rule fits, so the order of the pushes decides what can fold. The join tests compare
 * end nodes and ask whether a rect covers a whole side of a node.
 */
#include "LdLayoutRect.h"

#include "LdContactBaseBlock.h"
#include "LdRungQueries.h"

LeafRect::LeafRect(BlockNodeInterface *block) : node(block)
{
    left = block->leftNode();
    right = block->rightNode();
}

bool LeafRect::isFirstOutputOfLeft() const { return isFirstOutputOfLeftNode(node); }
bool LeafRect::isLastOutputOfLeft() const { return isLastOutputOfLeftNode(node); }
bool LeafRect::isFirstInputOfRight() const { return isFirstInputOfRightNode(node); }
bool LeafRect::isLastInputOfRight() const { return isLastInputOfRightNode(node); }

QString LeafRect::toExpression() const
{
    // Other kinds of block have no operand text and yield an empty string; the group still writes
    // its joiner around it.
    if (node->blockKind() != BlockNodeInterface::ContactKind)
        return QString();
    auto *contact = dynamic_cast<LdContactBaseBlock *>(node);
    return contact ? contact->stOperand() : QString();
}

QString LdGroupRect::toExpression() const
{
    QString text;
    for (int i = 0; i < children.size(); ++i) {
        if (i)
            text += joiner();
        const LdLayoutRect *c = children.at(i);
        // Brackets keep the grouping explicit: contact A in series with B parallel to C gives "A
        // AND (B OR C)".
        text += c->kind() == Leaf ? c->toExpression() : QLatin1Char('(') + c->toExpression() + QLatin1Char(')');
    }
    return text;
}

OrRect::OrRect(LdLayoutRect *first, LdLayoutRect *second)
{
    children = {first, second};
    // The first child's ends stand for the group, because reduce builds an OrRect only after
    // sameEnds has held for both.
    left = first->left;
    right = first->right;
}

AndRect::AndRect(LdLayoutRect *first, LdLayoutRect *second)
{
    children = {first, second};
    left = first->left;
    right = second->right;
}

bool sameEnds(const LdLayoutRect *a, const LdLayoutRect *b) { return a->left == b->left && a->right == b->right; }

bool canJoinInSeries(const LdLayoutRect *first, const LdLayoutRect *second)
{
    // A shared node is not enough. If a second branch also leaves that node, joining now would put
    // only one branch in series, so the pair waits until the branches have folded into one rect.
    return second->spansAllOutputsOfLeft() && first->spansAllInputsOfRight() && first->right == second->left;
}

namespace {
bool isNonContactLeaf(const LdLayoutRect *r)
{
    return r->kind() == LdLayoutRect::Leaf
        && static_cast<const LeafRect *>(r)->node->blockKind() != BlockNodeInterface::ContactKind;
}
} // namespace

bool canJoinContactsInParallel(const LdLayoutRect *first, const LdLayoutRect *second)
{
    // Only leaves need the kind test: groups folded under this same rule already consist of
    // contacts.
    return !isNonContactLeaf(first) && !isNonContactLeaf(second) && sameEnds(first, second);
}

bool canJoinContactsInSeries(const LdLayoutRect *first, const LdLayoutRect *second)
{
    return !isNonContactLeaf(first) && !isNonContactLeaf(second) && canJoinInSeries(first, second);
}

void LdRectStack::push(BlockNodeInterface *block)
{
    m_owned.push_back(std::make_unique<LeafRect>(block));
    m_stack.append(m_owned.back().get());
    reduce();
}

void LdRectStack::reduce()
{
    // One merge can allow the next. Take A ahead of B parallel to C: A and B stay apart, C folds
    // with B into an Or, and the next round joins A with that Or in series.
    while (m_stack.size() >= 2) {
        LdLayoutRect *y = m_stack.last();
        LdLayoutRect *x = m_stack.at(m_stack.size() - 2);
        const bool parallel = m_contactsOnly ? canJoinContactsInParallel(x, y) : sameEnds(x, y);
        if (parallel) {
            m_stack.removeLast();
            // Extending an existing group keeps it flat: three parallel contacts become one Or
            // with three children, not an Or inside an Or.
            if (x->kind() == LdLayoutRect::Or)
                static_cast<OrRect *>(x)->append(y);
            else
                m_stack.last() = make<OrRect>(x, y);
            continue;
        }
        const bool series = m_contactsOnly ? canJoinContactsInSeries(x, y) : canJoinInSeries(x, y);
        if (series) {
            // Only the stack entry goes; the rect itself stays alive in m_owned as a child of the
            // group.
            m_stack.removeLast();
            if (x->kind() == LdLayoutRect::And)
                static_cast<AndRect *>(x)->append(y);
            else
                m_stack.last() = make<AndRect>(x, y);
            continue;
        }
        break;
    }
}
