/*
 * Writes the rails and vertical lines as records and works out where they stand. A record holds
 * the line's id and its link lists, to which the linked blocks add their own entries in list
 * order. Positions are taken from the linked blocks, so these need their y values before
 * updateGeometry() is called.
 */
#include "LdParallelElement.h"

#include <QDomDocument>

#include <algorithm>

#include "LdRungQueries.h"
#include "foundation/Utils.h"

namespace {
QDomElement lineRecord(QDomElement &parent, const QString &tag, int localId)
{
    QDomElement e = parent.ownerDocument().createElement(tag);
    e.setAttribute(QStringLiteral("localId"), localId);
    parent.appendChild(e);
    return e;
}

void writeOutputs(QDomElement &record, const BlockNodeList &outputs)
{
    QDomElement list = xmlCreateElement(record, QStringLiteral("outputPins"));
    for (BlockNodeInterface *b : outputs)
        b->writeAsOutputPin(list);
}

void writeInputs(QDomElement &record, const BlockNodeList &inputs)
{
    QDomElement list = xmlCreateElement(record, QStringLiteral("inputPins"));
    for (BlockNodeInterface *b : inputs)
        b->writeAsInputPin(list);
}
} // namespace

void LdLeftLineElement::updateGeometry()
{
    if (!outputs.isEmpty())
        m_y = outputs.first()->y();
}

void LdLeftLineElement::saveXml(QDomElement &parent) const
{
    QDomElement e = lineRecord(parent, QStringLiteral("leftMotherLine"), localId());
    writeOutputs(e, outputs);
}

void LdRightLineElement::saveXml(QDomElement &parent) const
{
    QDomElement e = lineRecord(parent, QStringLiteral("rightMotherLine"), localId());
    writeInputs(e, inputs);
}

void LdOrElement::updateGeometry()
{
    if (!inputs.isEmpty())
        m_y = inputs.first()->y();
    // The lowest input that is not empty and the last output decide the lower end. With inputs at
    // 40 and an empty one at 120, and outputs at 40 and 90, the line starts at 40 and is 90 - 40 =
    // 50 high.
    int bottom = 0;
    for (int i = inputs.size() - 1; i >= 0; --i) {
        if (inputs.at(i)->blockKind() != BlockNodeInterface::EmptyKind) {
            bottom = inputs.at(i)->y();
            break;
        }
    }
    if (!outputs.isEmpty())
        bottom = std::max(bottom, outputs.last()->y());
    height = bottom - m_y;
}

void LdOrElement::saveXml(QDomElement &parent) const
{
    QDomElement e = lineRecord(parent, QStringLiteral("verticalLine"), localId());
    writeInputs(e, inputs);
    writeOutputs(e, outputs);
}
