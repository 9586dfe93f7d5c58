#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "LdBlockElement.h"
#include "LdVariableEditor.h"

// Base of contacts and coils: the variable texts and the data type.
class LdBasicBlock : public LdBlockElement
{
public:
    enum EditorWhich { UpperText = 3, LowerText = 4 };

    explicit LdBasicBlock(int localId) : LdBlockElement(localId) { }
    virtual QString instructionName() const = 0;
    // Catalogue and unknown instructions are not the editor's own.
    virtual bool isOpaque() const { return false; }

    QString upperText() const { return m_upperText; }
    QString lowerText() const { return m_lowerText; }
    int upperTextHeight() const { return m_upperTextHeight; }
    int lowerTextHeight() const { return m_lowerTextHeight; }
    LdVariableEditor *upperEditor() const { return m_upperEditor.get(); }
    LdVariableEditor *lowerEditor() const { return m_lowerEditor.get(); }
    void setUpperText(const QString &text);
    void setLowerText(const QString &text);
    void applyEditorText(const QString &text, int which, int pinIndex);
    QList<LdVariableEditor *> variableEditors() const;

    bool hasDataType() const { return m_hasDataType; }
    QString dataType() const { return m_dataType; }
    virtual void setDataType(const QString &type) { m_dataType = type; }
    virtual void setDataTypeQuietly(const QString &type) { m_dataType = type; }
    bool instructionSelectable() const { return m_instructionSelectable; }

    int shapeHeight() const { return m_hasDataType ? 32 : 16; }
    int heightAbove() const override;
    int heightBelow() const override;
    int width() const override { return 110; }
    void saveXml(QDomElement &parent) const override;

protected:
    void makeUpperEditor(int x, int y);
    void makeLowerEditor(int x, int y);
    // What a catalogue entry gives the element: data type, operand editors, the selector.
    void setUpCatalogueOperands(bool dataTypeSelect, const QString &firstDataType, bool hasParam1, bool hasParam2,
                                bool hasGroup);
    virtual QString recordTag() const = 0;

    QString m_upperText;
    QString m_lowerText;
    int m_upperTextHeight = 0;
    int m_lowerTextHeight = 0;
    std::unique_ptr<LdVariableEditor> m_upperEditor;
    std::unique_ptr<LdVariableEditor> m_lowerEditor;
    bool m_hasDataType = false;
    QString m_dataType;
    bool m_instructionSelectable = false;
};

// Neither data type nor second operand: the operand stands in the plain box.
bool hasPlainOperandBox(BlockNodeInterface *b);
