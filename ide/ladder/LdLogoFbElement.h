#pragma once

#include <QMap>
#include <QString>

#include "LdFbElement.h"
#include "sfblocks/iLogoFb.h"

// A function-block call with special-function parameters.
class LdLogoFbElement : public LdFbElement, public iLogoFb
{
public:
    using LdFbElement::LdFbElement;
    static LdLogoFbElement *create(int localId, IFbBlockDeclare *declaration, const QString &instanceName,
                                   int enSupport, bool withEn);
    bool isLogoFb() const override { return true; }
    void saveXml(QDomElement &parent) const override;
    LdFcFBElementBase *clone() const override;
    // A parameter's value beside its pin: "Gain(1.50)".
    QString inputPinLabel(const InputLdPin *pin) const override;
    QString blockTypeName() const override { return m_funcType; }
    QString instanceName() const override { return m_instanceName; }
    QMap<QString, QString> &initValues() override { return m_initValues; }
    const QMap<QString, QString> &initValues() const { return m_initValues; }
    // A ladder call keeps its instance name: the dialog offers it read-only.
    void setInstanceName(const QString &) override { }
    const QMap<QString, QString> &pinTypes() const { return m_pinTypes; }
    void readInitValues(const QDomElement &record);

private:
    QMap<QString, QString> m_initValues;
    QMap<QString, QString> m_pinTypes;
};
