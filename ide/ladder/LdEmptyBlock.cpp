/*
 * Saves an open rung position and reads it back. The local id is its whole stored state, so the
 * hangElement record carries nothing else.
 */
#include "LdEmptyBlock.h"

#include <QDomDocument>

#include "LdRungQueries.h"
#include "ParallelNodeInterface.h"

LdEmptyBlock *LdEmptyBlock::fromXml(const QDomElement &record)
{
    // A missing or non-numeric id becomes 0; the caller owns the new block.
    return new LdEmptyBlock(record.attribute(QStringLiteral("localId")).toInt());
}

void LdEmptyBlock::writeAsOutputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("outputPin"), localId(), QStringLiteral("false"));
}

void LdEmptyBlock::saveXml(QDomElement &parent) const
{
    QDomElement e = parent.ownerDocument().createElement(QStringLiteral("hangElement"));
    e.setAttribute(QStringLiteral("localId"), localId());
    parent.appendChild(e);
}
