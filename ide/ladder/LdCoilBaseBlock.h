// Coils: the base, stretched to the right rail, and the plain and negated ones.
#pragma once

#include "LdBasicBlock.h"

class LdCoilBaseBlock : public LdBasicBlock
{
public:
    explicit LdCoilBaseBlock(int localId) : LdBasicBlock(localId) { }
    QString instructionName() const override { return QStringLiteral("UNDEFINE"); }
    // The statement with %2 (or the template's next placeholder) left for the power source.
    virtual QString stStatement() const { return m_upperText; }
    int elementType() const override { return Coil; }
    int blockKind() const override { return CoilKind; }
    void writeAsOutputPin(QDomElement &list) const override;
    void writeAsInputPin(QDomElement &list) const override;
    bool conducts() const override;
    void setX(int x) override;
    LdBlockElement *clone() const override;
    // A coil stands against the right rail at rungEnd: it is stretched to reach it.
    int boundingWidth() const { return m_x + 110 <= m_rungEnd ? m_rungEnd + 1 - m_x : 110; }
    int leftPinWidth() const { return m_leftPinWidth; }
    void setRungEnd(int x) { m_rungEnd = x; }

protected:
    QString recordTag() const override { return QStringLiteral("coil"); }

private:
    int m_rungEnd = 600;
    int m_leftPinWidth = 20;
};

class LdOpenCoilBlock : public LdCoilBaseBlock
{
public:
    explicit LdOpenCoilBlock(int localId);
    QString instructionName() const override { return QStringLiteral("-()-"); }
    QString stStatement() const override { return QStringLiteral("%1 := %2;").arg(m_upperText, QStringLiteral("%2")); }
};

class LdCloseCoilBlock : public LdCoilBaseBlock
{
public:
    explicit LdCloseCoilBlock(int localId);
    QString instructionName() const override { return QStringLiteral("-(/)-"); }
    QString stStatement() const override
    {
        return QStringLiteral("%1 := NOT(%2);").arg(m_upperText, QStringLiteral("%2"));
    }
    bool conducts() const override { return !LdCoilBaseBlock::conducts(); }
};
