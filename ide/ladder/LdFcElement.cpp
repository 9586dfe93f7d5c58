/*
 * Builds function calls from a declaration or a saved record, and saves them. Creation adds pins
 * in a fixed order, EN pins, then the return value, then the remaining declared pins, and works
 * out the width at the end. The settings for adding further pins are copied from the declaration
 * at creation and from then on travel with the saved record.
 */
#include "LdFcElement.h"

#include <QDomDocument>

#include "InputLdPin.h"
#include "OutputLdPin.h"
#include "project/BlockDescription.h"
#include "project/IBlockDeclare.h"
#include "foundation/Utils.h"

LdFcElement *LdFcElement::create(int localId, IFcBlockDeclare *declaration, int enSupport, bool withEn)
{
    auto *call = new LdFcElement(localId);
    call->m_funcType = declaration->blockName();
    call->m_isHaveEn = withEn;
    call->m_enSupport = enSupport;
    // Copied into the call, since the declaration itself is not kept.
    call->m_isCanIncreasePin = declaration->isCanIncreasePin();
    call->m_extendPinStartIndex = declaration->extendPinStartIndex();
    if (withEn)
        call->addEnPins();
    // Null when the declaration has no return pin; the call then starts with its declared pins.
    // Otherwise the result becomes the first output after any EN pins.
    if (const PinDeclaration *ret = declaration->returnPin()) {
        OutputLdPin *pin = call->appendOutputPin();
        pin->setPinName(ret->name());
        pin->setBool(ret->dataType() == QLatin1String("BOOL"));
        // A BOOL result gets a pin block only in a call without EN. The test needs setBool to have
        // run first.
        if (pin->isBool() && !withEn)
            pin->createPinBlock();
        pin->setVariableText(ret->initValue());
    }
    QList<const PinDeclaration *> rest = declaration->pins();
    // The return pin was appended above and would appear twice if it stayed in the list. The list
    // is a local copy, so the declaration is untouched.
    rest.removeAll(declaration->returnPin());
    call->addDeclaredPins(rest, withEn);
    call->updateWidth();
    return call;
}

LdFcElement *LdFcElement::createFromXml(const QDomElement &record)
{
    auto *call = new LdFcElement(record.attribute(QStringLiteral("localId")).toInt());
    call->readCommon(record);
    // These three belong to function calls alone, so they are read here after the shared part. A
    // missing or non-numeric count or index reads as 0.
    call->m_isCanIncreasePin = ldBoolAttribute(record, QStringLiteral("isCanIncreasePin"));
    call->m_increasePinCount = record.attribute(QStringLiteral("increasePinCount")).toInt();
    call->m_extendPinStartIndex = record.attribute(QStringLiteral("extendPinStartIndex")).toInt();
    // Comes last, once the pins and their texts have been read.
    call->updateWidth();
    return call;
}

void LdFcElement::saveXml(QDomElement &parent) const
{
    QDomElement e = parent.ownerDocument().createElement(QStringLiteral("fcBlock"));
    e.setAttribute(QStringLiteral("localId"), localId());
    e.setAttribute(QStringLiteral("funcType"), m_funcType);
    e.setAttribute(QStringLiteral("enSupport"), enSupportText(m_enSupport));
    xmlSetBoolAttribute(e, QStringLiteral("isHaveEn"), m_isHaveEn);
    xmlSetBoolAttribute(e, QStringLiteral("isCanIncreasePin"), m_isCanIncreasePin);
    // Must use the attribute names createFromXml reads, or the setting falls back to its default
    // on loading.
    e.setAttribute(QStringLiteral("increasePinCount"), m_increasePinCount);
    e.setAttribute(QStringLiteral("extendPinStartIndex"), m_extendPinStartIndex);
    writePins(e);
    parent.appendChild(e);
}

LdFcFBElementBase *LdFcElement::clone() const
{
    // Starts from an empty call with the same local id; clonePinsInto, inherited from the base,
    // carries over the pins.
    auto *copy = new LdFcElement(localId());
    clonePinsInto(copy);
    return copy;
}
