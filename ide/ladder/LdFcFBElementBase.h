// What function and function-block calls share: pins, EN support, geometry.
#pragma once

#include <QDomElement>
#include <QList>
#include <QString>

#include "LdElement.h"
#include "ParallelNodeInterface.h"

class IFbBlockDeclare;
class IFcBlockDeclare;
class InputLdPin;
class InputLdPinBlock;
class LdVariableEditor;
class OutputLdPin;
class OutputLdPinBlock;
class PinDeclaration;

// A call is both an element with a place and an id and a node with several inputs and outputs. The
// blocks of its wired pins, not the call itself, are the neighbours listed in the node's inputs
// and outputs. Derived classes supply the record format, the copy and the header height.
class LdFcFBElementBase : public LdElement, public ParallelNodeInterface
{
public:
    // The values index the text table behind enSupportText(), so a new one needs an entry there
    // and in the bounds of both conversions.
    enum EnSupport { MustEn = 0, MustNoEn = 1, PriEn = 2, PriNoEn = 3 };

    explicit LdFcFBElementBase(int localId) : LdElement(localId) { }
    ~LdFcFBElementBase() override;
    virtual void saveXml(QDomElement &parent) const = 0;
    virtual LdFcFBElementBase *clone() const = 0;
    virtual int headerHeight() const = 0;
    virtual bool isLogoFb() const { return false; }
    int elementType() const override { return FcFbBase; }
    // Depends on m_blockWidth, so it is right only after updateWidth() has run for the present
    // name and pins.
    int rightX() const override { return m_x + m_blockWidth; }
    void appendInput(BlockNodeInterface *block) override;
    void removeEmptyInputs() override;
    void insertOutputAfter(BlockNodeInterface *, BlockNodeInterface *) override;
    void replaceOutput(BlockNodeInterface *, BlockNodeInterface *) override;
    void replaceInput(BlockNodeInterface *, BlockNodeInterface *) override;
    void updateGeometry() override;
    void updatePowerFlow() override;
    // No setter calls this. Run it after changing the name, the pins or a pin name, before the
    // layout reads rightX() or blockWidth().
    void updateWidth();

    QString funcType() const { return m_funcType; }
    void setFuncType(const QString &name) { m_funcType = name; }
    int enSupport() const { return m_enSupport; }
    void setEnSupport(int value) { m_enSupport = value; }
    bool isHaveEn() const { return m_isHaveEn; }
    void setHaveEn(bool on) { m_isHaveEn = on; }
    // A reference to the live list: appending a pin while iterating over it invalidates the
    // iteration. The pins stay the property of the call.
    const QList<InputLdPin *> &inputPins() const { return m_inputPins; }
    const QList<OutputLdPin *> &outputPins() const { return m_outputPins; }
    InputLdPin *appendInputPin();
    OutputLdPin *appendOutputPin();
    InputLdPin *inputPinAt(int index) const;
    OutputLdPin *outputPinAt(int index) const;
    InputLdPin *findInputPin(const QString &name) const;
    OutputLdPin *findOutputPin(const QString &name) const;
    InputLdPinBlock *findInputPinBlock(const QString &name) const;
    OutputLdPinBlock *findOutputPinBlock(const QString &name) const;
    // Covers the pins but not the header, whose height headerHeight() gives.
    int bodyHeight() const;
    int blockWidth() const { return m_blockWidth; }
    // The text drawn beside an input pin.
    virtual QString inputPinLabel(const InputLdPin *pin) const;
    QList<LdVariableEditor *> pinEditors() const;

    static QString enSupportText(int value);
    static int enSupportFromText(const QString &text);

protected:
    // The attributes and pins both record kinds share.
    void readCommon(const QDomElement &record);
    void writePins(QDomElement &record) const;
    // A second title line to be counted in the width; an empty text means there is none.
    virtual QString measuredTitle() const { return QString(); }
    void clonePinsInto(LdFcFBElementBase *copy) const;
    // The EN input and ENO output, as new calls of a declaration get them.
    void addEnPins();
    void addDeclaredPins(const QList<const PinDeclaration *> &pins, bool withEn);

    QString m_funcType;
    // A fresh call starts with this, whereas a record whose attribute is missing reads as PriEn.
    int m_enSupport = MustEn;
    bool m_isHaveEn = false;
    QList<InputLdPin *> m_inputPins;
    QList<OutputLdPin *> m_outputPins;
    // Equals the least width updateWidth() can produce, so an unmeasured call already has a valid
    // width.
    int m_blockWidth = 80;
};

int computeFcEnSupport(IFcBlockDeclare *declaration);
int computeFbEnSupport(IFbBlockDeclare *declaration);
