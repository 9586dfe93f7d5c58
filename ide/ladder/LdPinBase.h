/*
 * Holds the state of one pin of a block call. Setting the text also updates the editor and the
 * text height, which pinHeight() reads later. Whether the pin is wired is left to the derived
 * classes, and both the height and the wire width depend on their answer.
 */
#pragma once

#include <QDomElement>
#include <QString>

#include "LdElementTypeInterface.h"
#include "LdVariableEditor.h"

class BlockNodeInterface;
class LdFcFBElementBase;

// What input and output pins share: name, actual parameter text, BOOL flag,
// the optional pin block through which the pin is wired into the rung.
class LdPinBase : public LdElementTypeInterface
{
public:
    // The input flag must match the derived class, as indexInBlock() casts to InputLdPin or
    // OutputLdPin by it.
    explicit LdPinBase(LdFcFBElementBase *call, bool input) : m_blockCall(call), m_editor(false), m_input(input) { }
    QString pinName() const { return m_pinName; }
    void setPinName(const QString &name) { m_pinName = name; }
    QString variableText() const { return m_variableText; }
    void setVariableText(const QString &text);
    void applyEditorText(const QString &text, int, int) { setVariableText(text); }
    int textHeight() const { return m_textHeight; }
    bool isBool() const { return m_isBool; }
    void setBool(bool on) { m_isBool = on; }
    int pinOffset() const { return m_pinOffset; }
    void setPinOffset(int y) { m_pinOffset = y; }
    LdFcFBElementBase *blockCall() const { return m_blockCall; }
    LdVariableEditor *editor() { return &m_editor; }
    virtual BlockNodeInterface *pinBlock() const = 0;
    // True must mean that pinBlock() is not null, because wireWidth() then uses the block without
    // a test.
    virtual bool isRungConnected() const = 0;
    int pinHeight() const;
    int wireWidth() const;
    int indexInBlock() const;

protected:
    LdFcFBElementBase *m_blockCall;
    QString m_pinName;
    QString m_variableText;
    int m_textHeight = 0;
    bool m_isBool = true;
    int m_pinOffset = 0;
    LdVariableEditor m_editor;
    bool m_input;
};
