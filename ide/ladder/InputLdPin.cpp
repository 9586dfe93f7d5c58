/*
 * Connects an input pin of a block call to the rung and loads, saves and copies the pin. A BOOL
 * pin has a pin block that ends the rung at the call; other pins take their value from the editor
 * alone. Setting the block's left node switches between the two states, wired or edited, and the
 * layout reads the block's heights, width and offset to place it.
 */
#include "InputLdPin.h"

#include <QDomDocument>

#include "LdBasicBlock.h"
#include "LdFcFBElementBase.h"
#include "LdRungQueries.h"
#include "foundation/Utils.h"

InputLdPinBlock::InputLdPinBlock(InputLdPin *pin) : m_pin(pin) { m_rightNode = pin->blockCall(); }

// A wired pin gets its value from the rung, so its editor is hidden; passing null brings it back.
void InputLdPinBlock::setLeftNode(ParallelNodeInterface *node)
{
    m_leftNode = node;
    m_pin->editor()->setVisible(!node);
}

// The first wired input also has to clear the header of the call: a header of 30 gives 40, while
// the other inputs return 10.
int InputLdPinBlock::heightAbove() const
{
    LdFcFBElementBase *call = m_pin->blockCall();
    return !call->inputs.isEmpty() && call->inputs.first() == this ? call->headerHeight() + 10 : 10;
}

// The narrow width applies only behind a single contact with a plain operand box that does not
// itself follow an output pin. It is 10, or 70 when monitored; otherwise the width is 120 or 180.
int InputLdPinBlock::width() const
{
    const bool monitored = m_pin->blockCall()->isMonitored();
    const int wide = monitored ? 180 : 120;
    const int narrow = monitored ? 70 : 10;
    ParallelNodeInterface *l = m_leftNode;
    if (isSimpleJunction(l) && l->inputs.first()->blockKind() == ContactKind) {
        BlockNodeInterface *contact = l->inputs.first();
        ParallelNodeInterface *ll = contact->leftNode();
        if (isSimpleJunction(ll) && ll->inputs.first()->blockKind() == OutputPinKind)
            return wide;
        if (hasPlainOperandBox(contact))
            return narrow;
    }
    return wide;
}

void InputLdPinBlock::writeAsOutputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("outputPin"), m_pin->blockCall()->localId(), QStringLiteral("true"),
                    m_pin->pinName());
}

void InputLdPinBlock::writeAsInputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("inputPin"), m_pin->blockCall()->localId(), QStringLiteral("true"),
                    m_pin->pinName());
}

// Distance to the wired input above: 20 plus the heights of the unwired pins between them. With
// two such pins of height 15 it is 20 + 15 + 15 = 50. The first wired input has none above it and
// returns -1.
int InputLdPinBlock::offsetBelowPreviousWiredInput() const
{
    LdFcFBElementBase *call = m_pin->blockCall();
    if (!call->inputs.isEmpty() && call->inputs.first() == this)
        return -1;
    const int index = call->inputPins().indexOf(m_pin);
    int sum = 20;
    for (int i = index - 1; i >= 0; --i) {
        InputLdPin *p = call->inputPins().at(i);
        if (p->isRungConnected())
            break;
        sum += p->pinHeight();
    }
    return sum;
}

InputLdPin *InputLdPin::createFromXml(const QDomElement &record, LdFcFBElementBase *call)
{
    auto *pin = new InputLdPin(call);
    pin->m_editor.setPos(-120, -12);
    pin->m_pinName = record.attribute(QStringLiteral("pinName"));
    pin->m_isBool = ldBoolAttribute(record, QStringLiteral("isBool"));
    pin->m_isInOut = ldBoolAttribute(record, QStringLiteral("isInOut"));
    // Only BOOL pins get a block, so the others can never be wired.
    if (pin->m_isBool)
        pin->createPinBlock();
    pin->setVariableText(record.attribute(QStringLiteral("variable")));
    return pin;
}

void InputLdPin::saveXml(QDomElement &list) const
{
    QDomElement e = list.ownerDocument().createElement(QStringLiteral("inputPin"));
    e.setAttribute(QStringLiteral("pinName"), m_pinName);
    xmlSetBoolAttribute(e, QStringLiteral("isBool"), m_isBool);
    xmlSetBoolAttribute(e, QStringLiteral("isInOut"), m_isInOut);
    // Left out when empty; reading a missing attribute gives an empty text again.
    if (!m_variableText.isEmpty())
        e.setAttribute(QStringLiteral("variable"), m_variableText);
    list.appendChild(e);
}

InputLdPin *InputLdPin::clone(LdFcFBElementBase *newCall) const
{
    auto *pin = new InputLdPin(newCall);
    pin->m_isBool = m_isBool;
    // The copy gets a new block that belongs to the new pin and has no left node yet; the wiring
    // is not copied.
    if (m_pinBlock)
        pin->createPinBlock();
    return pin;
}
