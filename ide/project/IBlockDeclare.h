// The declaration of a callable block as the ladder editor reads it: one flat
// list of pin declarations with scope, name and data type.
#pragma once

#include <QList>
#include <QString>

// Lets a reader of callable blocks look at functions and function blocks through one abstract
// view, with two branches below the common base. Both branches hand out their pins as pointers to
// const PinDeclaration records, so pins cannot be changed through this view. The function branch
// adds a return pin and the settings for inputs that can grow; the function block branch gives
// access to its whole description instead. A caller holding only the base tells the branches apart
// by declarationKind.
struct BlockDescription;

class PinDeclaration
{
public:
    QString scope() const { return m_scope; }
    void setScope(const QString &v) { m_scope = v; }
    QString name() const { return m_name; }
    void setName(const QString &v) { m_name = v; }
    QString address() const { return m_address; }
    void setAddress(const QString &v) { m_address = v; }
    QString dataType() const { return m_dataType; }
    void setDataType(const QString &v) { m_dataType = v; }
    QString initValue() const { return m_initValue; }
    void setInitValue(const QString &v) { m_initValue = v; }
    QString comment() const { return m_comment; }
    void setComment(const QString &v) { m_comment = v; }
    QString attribute() const { return m_attribute; }
    void setAttribute(const QString &v) { m_attribute = v; }

private:
    // A pin that nobody fills in is a BOOL called "newVar" in scope VAR. Whoever builds pins has
    // to set the name, or two of them share it and a search by name cannot tell them apart.
    QString m_scope = QStringLiteral("VAR");
    QString m_name = QStringLiteral("newVar");
    QString m_address;
    QString m_dataType = QStringLiteral("BOOL");
    QString m_initValue;
    QString m_comment;
    QString m_attribute;
};

class IBlockDeclare
{
public:
    virtual ~IBlockDeclare() = default;
    virtual QString blockName() const = 0;
    virtual QString blockComment() const = 0;
    virtual int declarationKind() const = 0;
    virtual QString pinToolTip(const QString &pinName, const QString &syncType) const = 0;
    virtual const PinDeclaration *findPin(const QString &name) const = 0;
    virtual QList<const PinDeclaration *> pins() const = 0;

protected:
    static QString toolTipText(const PinDeclaration &pin, const QString &name, const QString &type);
};

class IFcBlockDeclare : public IBlockDeclare
{
public:
    // Zero marks a function and one, in the class below, a function block; implementations inherit
    // the number.
    int declarationKind() const override { return 0; }
    QString pinToolTip(const QString &pinName, const QString &syncType) const override;
    virtual const PinDeclaration *returnPin() const = 0;
    // The defaults here and below describe a function with a fixed set of pins. Overriding this
    // one alone leaves start index 0 and an empty prefix in force.
    virtual bool isCanIncreasePin() const { return false; }
    virtual int extendPinStartIndex() const { return 0; }
    virtual QString increasePinPrefix() const { return QString(); }
};

class IFbBlockDeclare : public IBlockDeclare
{
public:
    int declarationKind() const override { return 1; }
    QString pinToolTip(const QString &pinName, const QString &syncType) const override;
    virtual const BlockDescription &blockDescription() const = 0;
};
