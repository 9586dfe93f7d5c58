/*
 * Keeps the operand texts of a contact or coil in step with its optional value editors, and
 * derives the element's extent above and below from the heights those editors report. Derived
 * constructors decide which editors exist; from then on a null editor pointer means the operand is
 * absent, and setting a text, listing the editors and saving all test for it. The record written
 * by saveXml is the one LdElementFactory::createFromXml reads back.
 */
#include "LdBasicBlock.h"

#include <QDomDocument>

#include "foundation/Utils.h"

void LdBasicBlock::makeUpperEditor(int x, int y)
{
    m_upperEditor = std::make_unique<LdVariableEditor>(false);
    m_upperEditor->setPos(x, y);
    m_upperTextHeight = m_upperEditor->setVariableName(QString());
}

void LdBasicBlock::makeLowerEditor(int x, int y)
{
    m_lowerEditor = std::make_unique<LdVariableEditor>(true);
    m_lowerEditor->setPos(x, y);
    m_lowerTextHeight = m_lowerEditor->setVariableName(QString());
}

void LdBasicBlock::setUpCatalogueOperands(bool dataTypeSelect, const QString &firstDataType, bool hasParam1,
                                          bool hasParam2, bool hasGroup)
{
    m_hasDataType = dataTypeSelect;
    if (m_hasDataType)
        m_dataType = firstDataType;
    if (hasParam1) {
        // With a data type shapeHeight() is 32 instead of 16, so each half grows by 8: the upper
        // editor moves from -30 to -38 and the lower one from 6 to 14.
        makeUpperEditor(5, m_hasDataType ? -38 : -30);
        if (m_hasDataType) {
            // Room for the data type under the symbol text.
            m_upperEditor->setExtraOffset(8);
            // makeUpperEditor took the height before the offset was set, so it has to be taken
            // again.
            m_upperTextHeight = m_upperEditor->setVariableName(QString());
        }
    }
    if (hasParam2)
        makeLowerEditor(5, m_hasDataType ? 14 : 6);
    m_instructionSelectable = hasGroup;
}

void LdBasicBlock::setUpperText(const QString &text)
{
    // The text is kept even when there is no editor; saveXml then leaves it out.
    m_upperText = text;
    if (m_upperEditor)
        m_upperTextHeight = m_upperEditor->setVariableName(text);
}

void LdBasicBlock::setLowerText(const QString &text)
{
    m_lowerText = text;
    if (m_lowerEditor)
        m_lowerTextHeight = m_lowerEditor->setVariableName(text);
}

void LdBasicBlock::applyEditorText(const QString &text, int which, int)
{
    if (which == UpperText)
        setUpperText(text);
    else if (which == LowerText)
        setLowerText(text);
}

QList<LdVariableEditor *> LdBasicBlock::variableEditors() const
{
    QList<LdVariableEditor *> list;
    if (m_upperEditor)
        list.append(m_upperEditor.get());
    if (m_lowerEditor)
        list.append(m_lowerEditor.get());
    return list;
}

int LdBasicBlock::heightAbove() const
{
    // With a data type, a text height of 20 and monitoring on, this gives 16 + 20 + 34 = 70;
    // offline it is 46.
    return shapeHeight() / 2 + m_upperTextHeight + (isMonitored() ? 34 : 10);
}

int LdBasicBlock::heightBelow() const
{
    // The monitoring allowance needs a lower editor here: without one and without a data type the
    // result is 8 + 0 + 10 = 18, online or not.
    return shapeHeight() / 2 + m_lowerTextHeight + (m_lowerEditor && isMonitored() ? 34 : 10);
}

void LdBasicBlock::saveXml(QDomElement &parent) const
{
    QDomElement e = parent.ownerDocument().createElement(recordTag());
    e.setAttribute(QStringLiteral("instructName"), instructionName());
    e.setAttribute(QStringLiteral("localId"), localId());
    if (m_hasDataType)
        e.setAttribute(QStringLiteral("dataType"), m_dataType);
    if (m_upperEditor)
        e.setAttribute(QStringLiteral("variable_1"), m_upperText);
    if (m_lowerEditor)
        e.setAttribute(QStringLiteral("variable_2"), m_lowerText);
    parent.appendChild(e);
}

bool hasPlainOperandBox(BlockNodeInterface *b)
{
    // The cast yields null for a null block and for other node kinds, so both answer false.
    auto *basic = dynamic_cast<LdBasicBlock *>(b);
    return basic && !basic->hasDataType() && !basic->lowerEditor();
}
