/*
 * Ties an output pin of a block call to the rung and to its XML record. The pin block stands
 * between the call, its left node from construction on, and the node on its right; setting that
 * right node hides the pin's text, and clearing it shows the text again. The pin record holds
 * name, BOOL flag and text, while the wiring is written separately by the pin block as link
 * records.
 */
#include "OutputLdPin.h"

#include <QDomDocument>

#include "LdBasicBlock.h"
#include "LdFbElement.h"
#include "LdRungQueries.h"
#include "foundation/Utils.h"

OutputLdPinBlock::OutputLdPinBlock(OutputLdPin *pin) : m_pin(pin) { m_leftNode = pin->blockCall(); }

void OutputLdPinBlock::setRightNode(ParallelNodeInterface *node)
{
    m_rightNode = node;
    m_pin->editor()->setVisible(!node);
}

int OutputLdPinBlock::width() const
{
    const bool monitored = m_pin->blockCall()->isMonitored();
    ParallelNodeInterface *r = m_rightNode;
    // A contact or coil with a plain operand box right behind a simple junction lets the wire
    // shrink to 10 instead of 120; monitoring adds 60 in both cases, giving 70 or 180.
    if (isSimpleJunction(r)) {
        BlockNodeInterface *next = r->outputs.first();
        if ((next->blockKind() == ContactKind || next->blockKind() == CoilKind) && hasPlainOperandBox(next))
            return monitored ? 70 : 10;
    }
    return monitored ? 180 : 120;
}

void OutputLdPinBlock::writeAsOutputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("outputPin"), m_pin->blockCall()->localId(), QStringLiteral("true"),
                    m_pin->pinName());
}

void OutputLdPinBlock::writeAsInputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("inputPin"), m_pin->blockCall()->localId(), QStringLiteral("true"),
                    m_pin->pinName());
}

OutputLdPin *OutputLdPin::createFromXml(const QDomElement &record, LdFcFBElementBase *call, bool mayWire)
{
    auto *pin = new OutputLdPin(call);
    pin->m_editor.setPos(20, -12);
    pin->m_pinName = record.attribute(QStringLiteral("pinName"));
    pin->m_isBool = ldBoolAttribute(record, QStringLiteral("isBool"));
    // Other pins keep a null pin block, so isRungConnected is false for them.
    if (pin->m_isBool && mayWire)
        pin->createPinBlock();
    pin->setVariableText(record.attribute(QStringLiteral("variable")));
    return pin;
}

QString OutputLdPin::monitoredName() const
{
    // The type test makes the cast valid. Instance "T1" with pin "Q" and no text gives T1.Q.
    if (m_variableText.isEmpty() && m_blockCall->elementType() == LdElementTypeInterface::FbCall)
        return static_cast<LdFbElement *>(m_blockCall)->instanceName() + QLatin1Char('.') + m_pinName;
    return m_variableText;
}

void OutputLdPin::saveXml(QDomElement &list) const
{
    QDomElement e = list.ownerDocument().createElement(QStringLiteral("outputPin"));
    e.setAttribute(QStringLiteral("pinName"), m_pinName);
    xmlSetBoolAttribute(e, QStringLiteral("isBool"), m_isBool);
    if (!m_variableText.isEmpty())
        e.setAttribute(QStringLiteral("variable"), m_variableText);
    list.appendChild(e);
}

OutputLdPin *OutputLdPin::clone(LdFcFBElementBase *newCall) const
{
    auto *pin = new OutputLdPin(newCall);
    pin->m_isBool = m_isBool;
    if (m_pinBlock)
        pin->createPinBlock();
    return pin;
}
