// An output pin of a block call and the pin block that wires it into the rung.
#pragma once

#include <QDomElement>
#include <memory>

#include "BlockNodeInterface.h"
#include "LdPinBase.h"

class OutputLdPin;
class LdFcFBElementBase;

class OutputLdPinBlock : public BlockNodeInterface
{
public:
    explicit OutputLdPinBlock(OutputLdPin *pin);
    OutputLdPin *pin() const { return m_pin; }
    int blockKind() const override { return OutputPinKind; }
    void setLeftNode(ParallelNodeInterface *) override { }
    void setRightNode(ParallelNodeInterface *node) override;
    int heightAbove() const override { return 10; }
    int heightBelow() const override { return 10; }
    int width() const override;
    void writeAsOutputPin(QDomElement &list) const override;
    void writeAsInputPin(QDomElement &list) const override;
    bool conducts() const override { return true; }

private:
    OutputLdPin *m_pin;
};

class OutputLdPin : public LdPinBase
{
public:
    explicit OutputLdPin(LdFcFBElementBase *call) : LdPinBase(call, false) { }
    static OutputLdPin *createFromXml(const QDomElement &record, LdFcFBElementBase *call, bool mayWire);
    int elementType() const override { return OutputPin; }
    OutputLdPinBlock *pinBlock() const override { return m_pinBlock.get(); }
    void createPinBlock() { m_pinBlock.reset(new OutputLdPinBlock(this)); }
    bool isRungConnected() const override { return m_isBool && m_pinBlock && m_pinBlock->rightNode(); }
    // The name online monitoring reads: an FB output without text is the instance's output.
    QString monitoredName() const;
    void saveXml(QDomElement &list) const;
    OutputLdPin *clone(LdFcFBElementBase *newCall) const;

private:
    std::unique_ptr<OutputLdPinBlock> m_pinBlock;
};
