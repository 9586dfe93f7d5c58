#pragma once

#include <QDomElement>
#include <QString>

#include "ParallelNodeInterface.h"

// Graph queries shared by the layout, the generator and the editing operations.
bool isSimpleJunction(const ParallelNodeInterface *node);
bool isFirstOutputOfLeftNode(const BlockNodeInterface *block);
bool isLastOutputOfLeftNode(const BlockNodeInterface *block);
bool isFirstInputOfRightNode(const BlockNodeInterface *block);
bool isLastInputOfRightNode(const BlockNodeInterface *block);
BlockNodeInterface *inputAbove(const BlockNodeInterface *block);
bool allInputsReached(const ParallelNodeInterface *node);

// The link record a line writes for one of its blocks.
void writeLinkRecord(QDomElement &list, const QString &tag, int refLocalId, const QString &isFuncPin,
                     const QString &pinName = QString());
