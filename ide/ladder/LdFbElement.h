// A function-block call with its instance.
#pragma once

#include <QDomElement>
#include <QString>

#include "LdFcFBElementBase.h"

class IFbBlockDeclare;

// Adds the instance name to the shared call base. The name is what tells two calls of the same
// block type apart, so it is saved next to funcType.
class LdFbElement : public LdFcFBElementBase
{
public:
    using LdFcFBElementBase::LdFcFBElementBase;
    // The result may be an LdLogoFbElement, depending on the declaration; the caller owns it.
    static LdFbElement *create(int localId, IFbBlockDeclare *declaration, const QString &instanceName,
                               int enSupport, bool withEn);
    static LdFbElement *createFromXml(const QDomElement &record);
    int elementType() const override { return FbCall; }
    int parallelKind() const override { return FbKind; }
    int headerHeight() const override { return 60; }
    void saveXml(QDomElement &parent) const override;
    LdFcFBElementBase *clone() const override;
    QString instanceName() const { return m_instanceName; }
    void setInstanceName(const QString &name) { m_instanceName = name; }

protected:
    // A function-block call is measured by its instance name, not by its type name.
    QString measuredTitle() const override { return m_instanceName; }
    // Separate from create() so that a derived class can fill an object it has constructed itself.
    void setUp(IFbBlockDeclare *declaration, const QString &instanceName, int enSupport, bool withEn);

    QString m_instanceName;
};
