// The stub of a wired block pin: the last 20 of the pin's wire next to a
// vertical line on the pin's outer side. It is shown only while the pin is
// wired there, and selects on behalf of its pin.
#pragma once

#include "LdSideItem.h"

class LdPinBase;

class SubPinElement : public LdSideItem
{
    Q_OBJECT

public:
    // owner is the pin's item.
    explicit SubPinElement(LdElementItem *owner);
    LdPinBase *pin() const;
    // BOOL, wired, and the node on the outer side is not a simple junction.
    static bool isShownFor(const LdPinBase *pin);
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    virtual bool isInputStub() const = 0;
};

class SubInputPin : public SubPinElement
{
    Q_OBJECT

public:
    using SubPinElement::SubPinElement;
    int elementType() const override { return 15; }

protected:
    bool isInputStub() const override { return true; }
};

class SubOutputPin : public SubPinElement
{
    Q_OBJECT

public:
    using SubPinElement::SubPinElement;
    int elementType() const override { return 17; }

protected:
    bool isInputStub() const override { return false; }
};
