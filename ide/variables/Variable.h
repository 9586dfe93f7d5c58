// One declared variable of the PLC program: a row of a variable list.
#pragma once

#include <QDomElement>
#include <QString>

#include "ArrayDefine.h"

class Variable
{
public:
    enum OwnerKind { PlainOwner = 0, GlobalOwner = 1, ProgramOwner = 2, PouOwner = 3, StructOwner = 5 };

    Variable() = default;
    Variable(const Variable &other) = default;
    Variable &operator=(const Variable &other) = default;
    virtual ~Variable();

    virtual QString toolTip() const;
    virtual QString name() const { return m_name; }
    virtual QString type() const { return m_type; }
    virtual ArrayDefine arrayInfo() const { return m_arrayDefine; }
    virtual QString description() const { return m_description; }
    virtual QString varClass() const { return m_varClass; }
    // The located address; empty when not located.
    virtual QString address() const;
    // "constant" or "retain", the flag the XML carries for the attribute; empty for none.
    virtual QString attributeXml() const;
    virtual QString initValue() const { return m_initValue; }
    virtual void readXml(const QDomElement &element);

    void readTypeXml(const QDomElement &element);
    void readInitialValueXml(const QDomElement &element);
    void readDocumentationXml(const QDomElement &element);
    void readAttributeXml(const QDomElement &element);

    qint32 ownerKind() const { return m_ownerKind; }
    QString storedAddress() const { return m_address; }
    QString attribute() const { return m_attribute; }

    void setName(const QString &text) { m_name = text; }
    void setType(const QString &text) { m_type = text; }
    void setArrayDefine(const ArrayDefine &define) { m_arrayDefine = define; }
    void setInitValue(const QString &text) { m_initValue = text; }
    void setDescription(const QString &text) { m_description = text; }
    void setVarClass(const QString &text) { m_varClass = text; }
    void setAddress(const QString &text) { m_address = text; }
    void setAttribute(const QString &text) { m_attribute = text; }

    // Every field but the owner kind, for lists that refill from plain values.
    bool sameContent(const Variable &other) const;

    // An array value read from the file ("arrayValue"), while the initial value is the
    // text it was shown as: a save writes it back as read. Null otherwise.
    QDomElement keptInitialValue() const
    {
        return m_initValue == m_keptInitialText ? m_keptInitialValue : QDomElement();
    }

protected:
    explicit Variable(qint32 ownerKind) : m_ownerKind(ownerKind) { }
    QString generalToolTip() const;
    QString functionToolTip(bool withAddress) const;

    qint32 m_ownerKind = PlainOwner;
    QString m_name;
    QString m_type;
    ArrayDefine m_arrayDefine;
    QString m_initValue;
    QString m_description;
    QString m_varClass;
    QString m_address;
    QString m_attribute;
    QDomElement m_keptInitialValue;
    QString m_keptInitialText;
};

// Variables of POU interfaces read their class from the section they stand in.
class LocalVariable : public Variable
{
public:
    LocalVariable() = default;
    void readXml(const QDomElement &element) override;

protected:
    explicit LocalVariable(qint32 ownerKind) : Variable(ownerKind) { }
};

class ProgramVariable : public LocalVariable
{
public:
    ProgramVariable() : LocalVariable(ProgramOwner) { }
};

class FCVariable : public LocalVariable
{
public:
    FCVariable() : LocalVariable(PouOwner) { }
    QString toolTip() const override;
};

class FBVariable : public LocalVariable
{
public:
    FBVariable() : LocalVariable(PouOwner) { }
    QString toolTip() const override;
    QString address() const override { return QString(); }
};

class GlobalVariable : public Variable
{
public:
    GlobalVariable() : Variable(GlobalOwner) { }
};

class StructVariable : public Variable
{
public:
    StructVariable() : Variable(StructOwner) { }
};

class IoMappingVariable : public Variable
{
};

class FieldIoMappingVariable : public Variable
{
};

class extendStatusVariable : public Variable
{
};

class modbusDiagnosisVariable : public Variable
{
};

class ProWorkingStatusVariable : public Variable
{
};
