/*
 * Keeps a private copy of a contact or coil record and puts it out again on saving, with the local
 * id brought up to date.
 */
#include "LdOpaqueBlock.h"

#include "LdContactBaseBlock.h"
#include "LdCoilBaseBlock.h"
#include "LdRungQueries.h"

LdOpaqueBlock::LdOpaqueBlock(int localId, const QDomElement &record)
    : LdBasicBlock(localId), m_isCoil(record.tagName() == QLatin1String("coil"))
{
    // The deep copy lives in the block's own document, so it does not depend on the one it was
    // read from.
    m_record = m_document.importNode(record, true).toElement();
    m_document.appendChild(m_record);
    m_upperText = record.attribute(QStringLiteral("variable_1"));
    m_lowerText = record.attribute(QStringLiteral("variable_2"));
}

void LdOpaqueBlock::writeAsOutputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("outputPin"), localId(), QStringLiteral("false"));
}

void LdOpaqueBlock::writeAsInputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("inputPin"), localId(), m_isCoil ? QStringLiteral("false") : QStringLiteral("0"));
}

void LdOpaqueBlock::saveXml(QDomElement &parent) const
{
    QDomElement copy = parent.ownerDocument().importNode(m_record, true).toElement();
    copy.setAttribute(QStringLiteral("localId"), localId());
    parent.appendChild(copy);
}

// Gives a plain coil or contact with the same id, without the record.
LdBlockElement *LdOpaqueBlock::clone() const
{
    if (m_isCoil)
        return new LdCoilBaseBlock(localId());
    return new LdContactBaseBlock(localId());
}
