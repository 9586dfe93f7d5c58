// Contacts: the base and the normally open and closed ones.
#pragma once

#include "LdBasicBlock.h"

// A contact starts at m_x and reaches to the right end given by setRightEndX. The base stands for
// an instruction without a meaning of its own; derived contacts supply the name, the operand
// expression and, where needed, the inverted state.
class LdContactBaseBlock : public LdBasicBlock
{
public:
    explicit LdContactBaseBlock(int localId) : LdBasicBlock(localId) { }
    QString instructionName() const override { return QStringLiteral("UNDEFINE"); }
    // The expression this contact contributes to a statement; the plain form is the operand text
    // itself, which may be empty.
    virtual QString stOperand() const { return m_upperText; }
    int elementType() const override { return Contact; }
    int blockKind() const override { return ContactKind; }
    void writeAsOutputPin(QDomElement &list) const override;
    void writeAsInputPin(QDomElement &list) const override;
    bool conducts() const override;
    void setRightEndX(int x) override;
    LdBlockElement *clone() const override;
    // Bounding width: from the element to its right parallel node.
    int boundingWidth() const { return m_rightEndX - m_x; }
    // Fixed, since extra width goes to the right pin alone.
    int leftPinWidth() const { return 20; }
    int rightPinWidth() const { return m_rightPinWidth; }

protected:
    QString recordTag() const override { return QStringLiteral("contact"); }

private:
    // Matches a width of 110, where 110 - 90 = 20, until setRightEndX is called.
    int m_rightPinWidth = 20;
};

class LdOpenContactBlock : public LdContactBaseBlock
{
public:
    explicit LdOpenContactBlock(int localId);
    QString instructionName() const override { return QStringLiteral("-||-"); }
};

class LdCloseContactBlock : public LdContactBaseBlock
{
public:
    explicit LdCloseContactBlock(int localId);
    QString instructionName() const override { return QStringLiteral("-|/|-"); }
    // The operand Start becomes NOT(Start).
    QString stOperand() const override { return QStringLiteral("NOT(%1)").arg(m_upperText); }
    // Inverts the exact match with "TRUE", so an empty or any other text makes this contact
    // conduct.
    bool conducts() const override { return !LdContactBaseBlock::conducts(); }
};
