// An open position on the rung where an element may go.
#pragma once

#include <QDomElement>

#include "LdBlockElement.h"

// A placeholder of fixed size, 40 wide and 12 to either side, with no operand or editor to resize
// it.
class LdEmptyBlock : public LdBlockElement
{
public:
    explicit LdEmptyBlock(int localId) : LdBlockElement(localId) { }
    static LdEmptyBlock *fromXml(const QDomElement &record);
    int elementType() const override { return EmptyBlock; }
    int blockKind() const override { return EmptyKind; }
    int heightAbove() const override { return 12; }
    int heightBelow() const override { return 12; }
    int width() const override { return 40; }
    void writeAsOutputPin(QDomElement &list) const override;
    // Writes nothing, so a list of input pins gets no record from an open position, although
    // writeAsOutputPin does add one.
    void writeAsInputPin(QDomElement &) const override { }
    // Passes power on as a plain wire would, yet the block itself reports as unpowered below.
    bool conducts() const override { return true; }
    bool isPowered() const override { return false; }
    void saveXml(QDomElement &parent) const override;
    LdBlockElement *clone() const override { return new LdEmptyBlock(localId()); }
};
