// Contacts and coils whose instruction the contact catalogue defines.
#pragma once

#include "LdContactDefineManager.h"
#include "LdCoilBaseBlock.h"
#include "LdContactBaseBlock.h"

class LdGenaricContactBlock : public LdContactBaseBlock
{
public:
    LdGenaricContactBlock(int localId, const LdContactDefine &define);
    QString instructionName() const override { return m_instructName; }
    QString stOperand() const override;
    void setDataType(const QString &type) override;
    void setDataTypeQuietly(const QString &type) override { setDataType(type); }
    QString symbolText() const { return m_symbolText; }
    int boxLeft() const { return m_boxLeft; }
    int boxRight() const { return m_boxRight; }

private:
    void layoutSymbol();

    QString m_instructName;
    QString m_symbolText;
    int m_boxLeft = 46;
    int m_boxRight = 62;
};

class LdGenaricCoilBlock : public LdCoilBaseBlock
{
public:
    LdGenaricCoilBlock(int localId, const LdContactDefine &define);
    QString instructionName() const override { return m_instructName; }
    QString stStatement() const override;
    void setDataType(const QString &type) override;
    void setDataTypeQuietly(const QString &type) override { setDataType(type); }
    QString symbolText() const { return m_symbolText; }
    int boxLeft() const { return m_boxLeft; }
    int boxRight() const { return m_boxRight; }

private:
    void layoutSymbol();

    QString m_instructName;
    QString m_symbolText;
    int m_boxLeft = 46;
    int m_boxRight = 62;
};

// The catalogue template filled with the element's operands, placeholder by placeholder.
QString fillCatalogueTemplate(const QString &instruction, const LdBasicBlock &element);

// Fills the lowest-numbered placeholder %n still in the text, all its places; no placeholder, no change.
QString fillLowestPlaceholder(const QString &text, const QString &value);
