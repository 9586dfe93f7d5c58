/*
 * Computes a block's power from its left side; without a left node it is unpowered.
 */
#include "BlockNodeInterface.h"

#include "ParallelNodeInterface.h"

void BlockNodeInterface::updatePowerFlow()
{
    inputPowered = m_leftNode && m_leftNode->isPowered();
    conductsNow = conducts();
    outputPowered = inputPowered && conductsNow;
}
