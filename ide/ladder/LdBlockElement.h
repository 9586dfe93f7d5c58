// A block node that is an element of its own: saved and cloned.
#pragma once

#include <QDomElement>

#include "BlockNodeInterface.h"
#include "LdElement.h"

class LdBlockElement : public LdElement, public BlockNodeInterface
{
public:
    using LdElement::LdElement;
    virtual void saveXml(QDomElement &parent) const = 0;
    // A structural copy: same class family and local id, no links, no texts.
    virtual LdBlockElement *clone() const = 0;
};
