/*
 * Keeps the ordered block lists on both sides of a node, its x and its power state up to date
 * while the rung is wired, laid out and monitored.
 */
#include "ParallelNodeInterface.h"

#include <algorithm>

void ParallelNodeInterface::updatePowerFlow()
{
    powered = std::any_of(inputs.cbegin(), inputs.cend(), [](BlockNodeInterface *b) { return b->isPowered(); });
}

void ParallelNodeInterface::setX(int x)
{
    if (x > m_x || xNotFixed)
        m_x = x;
    xNotFixed = false;
}

void ParallelNodeInterface::insertOutputAfter(BlockNodeInterface *after, BlockNodeInterface *block)
{
    // With after null or not among the outputs, i is -1 and the block becomes the first output.
    const int i = after ? outputs.indexOf(after) : -1;
    outputs.insert(i + 1, block);
}

void ParallelNodeInterface::replaceOutput(BlockNodeInterface *old, BlockNodeInterface *replacement)
{
    const int i = outputs.indexOf(old);
    if (i >= 0)
        outputs[i] = replacement;
}

void ParallelNodeInterface::replaceInput(BlockNodeInterface *old, BlockNodeInterface *replacement)
{
    const int i = inputs.indexOf(old);
    if (i >= 0)
        inputs[i] = replacement;
}

void ParallelNodeInterface::removeEmptyInputs()
{
    for (int i = inputs.size() - 1; i >= 0; --i) {
        if (inputs.at(i)->blockKind() == BlockNodeInterface::EmptyKind)
            inputs.removeAt(i);
    }
}

void ParallelNodeInterface::appendInput(BlockNodeInterface *block)
{
    block->reached = true;
    block->setRightNode(this);
    // Inputs already reached stay in front: the new one goes before the first unreached input, or
    // to the end if there is none.
    const auto it = std::find_if(inputs.begin(), inputs.end(), [](BlockNodeInterface *b) { return !b->reached; });
    inputs.insert(it, block);
}
