/*
 * Deletes a category's sub-tree, and its parameters only if it owns them.
 */
#include "CommissioningCategoryNode.h"

#include "ConfigParam.h"

CommissioningCategoryNode::~CommissioningCategoryNode()
{
    if (ownsParameters)
        qDeleteAll(parameters);
    qDeleteAll(children);
}
