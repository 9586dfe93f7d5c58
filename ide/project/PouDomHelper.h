// Holder of one "pou" element of the project document.
#pragma once

#include <QDomElement>
#include <QString>

class PouDomHelper
{
public:
    PouDomHelper() = default;
    PouDomHelper(const PouDomHelper &) = delete;
    PouDomHelper &operator=(const PouDomHelper &) = delete;
    // Takes the element out of the document.
    virtual ~PouDomHelper();
    virtual void createPouElement(const QString &name, int pouType, QDomElement parent);
    virtual QDomElement bodyElement() const = 0;

    QDomElement element() const { return m_element; }
    void setElement(const QDomElement &element) { m_element = element; }
    QDomElement interfaceElement() const;
    QDomElement documentationElement() const;
    QDomElement returnTypeElement() const;
    QDomElement createReturnType();
    QString returnTypeName() const;
    // An elementary type is written as its own element, any other type as "derived";
    // a text that is no identifier is refused.
    bool setReturnType(const QString &typeName);
    QDomElement stBody() const;

    static QString pouTypeText(int pouType);

protected:
    virtual void createBodyContent(QDomElement body) = 0;
    QDomElement bodyChild(const QString &tag) const;

    QDomElement m_element;
};

class CfcPouDomHelper : public PouDomHelper
{
public:
    QDomElement bodyElement() const override { return bodyChild(QStringLiteral("FBD")); }

protected:
    void createBodyContent(QDomElement body) override;
};

class LdPouDomHelper : public PouDomHelper
{
public:
    QDomElement bodyElement() const override { return bodyChild(QStringLiteral("LDD")); }

protected:
    void createBodyContent(QDomElement body) override;
};
