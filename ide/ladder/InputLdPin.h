// An input pin of a block call and the pin block that wires it into the rung.
#pragma once

#include <QDomElement>
#include <memory>

#include "BlockNodeInterface.h"
#include "LdPinBase.h"

class InputLdPin;
class LdFcFBElementBase;

// The last block of a rung branch that leads into a call. Its right node is the call itself, set
// in the constructor.
class InputLdPinBlock : public BlockNodeInterface
{
public:
    explicit InputLdPinBlock(InputLdPin *pin);
    InputLdPin *pin() const { return m_pin; }
    int blockKind() const override { return InputPinKind; }
    void setLeftNode(ParallelNodeInterface *node) override;
    // Ignored on purpose: the right side is always the call and must not be rewired.
    void setRightNode(ParallelNodeInterface *) override { }
    int heightAbove() const override;
    int heightBelow() const override { return 10; }
    int width() const override;
    void writeAsOutputPin(QDomElement &list) const override;
    void writeAsInputPin(QDomElement &list) const override;
    // The pin passes on what reaches it, so its output power equals its input power.
    bool conducts() const override { return true; }
    int offsetBelowPreviousWiredInput() const;

private:
    // The pin owns this block, so the pointer stays valid for the block's lifetime.
    InputLdPin *m_pin;
};

class InputLdPin : public LdPinBase
{
public:
    explicit InputLdPin(LdFcFBElementBase *call) : LdPinBase(call, true) { }
    static InputLdPin *createFromXml(const QDomElement &record, LdFcFBElementBase *call);
    int elementType() const override { return InputPin; }
    InputLdPinBlock *pinBlock() const override { return m_pinBlock.get(); }
    // Deletes an earlier block, so no node may still point to it.
    void createPinBlock() { m_pinBlock.reset(new InputLdPinBlock(this)); }
    // A block alone is not enough: a BOOL pin counts as wired only once the block has a left node.
    bool isRungConnected() const override { return m_isBool && m_pinBlock && m_pinBlock->leftNode(); }
    bool isInOut() const { return m_isInOut; }
    void setInOut(bool on) { m_isInOut = on; }
    void saveXml(QDomElement &list) const;
    InputLdPin *clone(LdFcFBElementBase *newCall) const;

private:
    bool m_isInOut = false;
    // Null for pins that are not BOOL, so callers of pinBlock() have to check.
    std::unique_ptr<InputLdPinBlock> m_pinBlock;
};
