/*
 * Tells where a block stands among the inputs and outputs of its neighbouring nodes, and writes
 * link records. The order of a node's lists is the order of the rows, with the first at the top. A
 * missing link gives false or null, but the block itself must not be null.
 */
#include "LdRungQueries.h"

#include <algorithm>
#include <QDomDocument>

bool isSimpleJunction(const ParallelNodeInterface *node)
{
    return node && node->parallelKind() == ParallelNodeInterface::OrKind && node->inputs.size() == 1
        && node->outputs.size() == 1;
}

bool isFirstOutputOfLeftNode(const BlockNodeInterface *b)
{
    return b->leftNode() && !b->leftNode()->outputs.isEmpty() && b->leftNode()->outputs.first() == b;
}

bool isLastOutputOfLeftNode(const BlockNodeInterface *b)
{
    return b->leftNode() && !b->leftNode()->outputs.isEmpty() && b->leftNode()->outputs.last() == b;
}

bool isFirstInputOfRightNode(const BlockNodeInterface *b)
{
    return b->rightNode() && !b->rightNode()->inputs.isEmpty() && b->rightNode()->inputs.first() == b;
}

bool isLastInputOfRightNode(const BlockNodeInterface *b)
{
    return b->rightNode() && !b->rightNode()->inputs.isEmpty() && b->rightNode()->inputs.last() == b;
}

// Null for the first input, for a block without a right node and for one its right node does not
// list.
BlockNodeInterface *inputAbove(const BlockNodeInterface *b)
{
    if (!b->rightNode())
        return nullptr;
    const int i = b->rightNode()->inputs.indexOf(const_cast<BlockNodeInterface *>(b));
    return i > 0 ? b->rightNode()->inputs.at(i - 1) : nullptr;
}

// A node without inputs counts as reached, since all_of is true for an empty list.
bool allInputsReached(const ParallelNodeInterface *node)
{
    return std::all_of(node->inputs.cbegin(), node->inputs.cend(), [](BlockNodeInterface *b) { return b->reached; });
}

void writeLinkRecord(QDomElement &list, const QString &tag, int refLocalId, const QString &isFuncPin,
                     const QString &pinName)
{
    QDomElement e = list.ownerDocument().createElement(tag);
    e.setAttribute(QStringLiteral("refLocalId"), refLocalId);
    // A null name leaves the attribute out, while an empty one that is not null is still written.
    if (!pinName.isNull())
        e.setAttribute(QStringLiteral("pinName"), pinName);
    e.setAttribute(QStringLiteral("isFuncPin"), isFuncPin);
    list.appendChild(e);
}
