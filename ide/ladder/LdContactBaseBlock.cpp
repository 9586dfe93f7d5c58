/*
 * Writes a contact's link records, tells whether it conducts, and fits its right pin to the
 * parallel node that ends it. The open and closed contacts differ from the base in their
 * constructors here and in the overrides of the header.
 */
#include "LdContactBaseBlock.h"

#include "LdRungQueries.h"
#include "ParallelNodeInterface.h"

void LdContactBaseBlock::writeAsOutputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("outputPin"), localId(), QStringLiteral("false"));
}

void LdContactBaseBlock::writeAsInputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("inputPin"), localId(), QStringLiteral("0"));
}

// Online, the value box's text decides; offline a literal TRUE conducts.
bool LdContactBaseBlock::conducts() const
{
    const QString &v = m_upperEditor && !m_upperEditor->monitorText.isEmpty() ? m_upperEditor->monitorText : m_upperText;
    return v == QLatin1String("TRUE");
}

void LdContactBaseBlock::setRightEndX(int x)
{
    // The width is measured from m_x, so the position must be set first. With x = 100 and a right
    // end of 300 the width is 200 and the right pin 110.
    m_rightEndX = x;
    m_rightPinWidth = boundingWidth() - 90;
}

LdBlockElement *LdContactBaseBlock::clone() const { return new LdContactBaseBlock(localId()); }

LdOpenContactBlock::LdOpenContactBlock(int localId) : LdContactBaseBlock(localId)
{
    m_instructionSelectable = true;
    makeUpperEditor(5, -30);
}

LdCloseContactBlock::LdCloseContactBlock(int localId) : LdContactBaseBlock(localId)
{
    m_instructionSelectable = true;
    makeUpperEditor(5, -30);
}
