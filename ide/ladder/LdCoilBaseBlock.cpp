/*
 * Writes a coil's link records, decides from its monitored or typed operand whether it conducts,
 * and stretches it to the right rail. The rung end must be set before setX, because setX derives
 * the editor positions and the left pin width from it and setRungEnd recomputes nothing.
 */
#include "LdCoilBaseBlock.h"

#include "LdRungQueries.h"
#include "ParallelNodeInterface.h"

void LdCoilBaseBlock::writeAsOutputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("outputPin"), localId(), QStringLiteral("false"));
}

void LdCoilBaseBlock::writeAsInputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("inputPin"), localId(), QStringLiteral("false"));
}

bool LdCoilBaseBlock::conducts() const
{
    // A non-empty monitor text wins over the operand. The comparison is exact, so "true" or "1"
    // does not conduct.
    const QString &v = m_upperEditor && !m_upperEditor->monitorText.isEmpty() ? m_upperEditor->monitorText : m_upperText;
    return v == QLatin1String("TRUE");
}

void LdCoilBaseBlock::setX(int x)
{
    m_x = x;
    const int w = boundingWidth();
    // At x = 200 with a rung end of 600 the width is 401, so editors go to 296 and the left pin
    // becomes 311 wide. At the minimum width of 110 the results are 5 and 20, the unstretched
    // values.
    for (LdVariableEditor *e : variableEditors())
        e->setPos(w - 105, e->y());
    m_leftPinWidth = w - 90;
}

LdBlockElement *LdCoilBaseBlock::clone() const { return new LdCoilBaseBlock(localId()); }

LdOpenCoilBlock::LdOpenCoilBlock(int localId) : LdCoilBaseBlock(localId)
{
    m_instructionSelectable = true;
    makeUpperEditor(5, -30);
}

LdCloseCoilBlock::LdCloseCoilBlock(int localId) : LdCoilBaseBlock(localId)
{
    m_instructionSelectable = true;
    makeUpperEditor(5, -30);
}
