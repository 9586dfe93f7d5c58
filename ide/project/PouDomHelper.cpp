/*
 * Builds and searches one "pou" element, and takes it out of its document when the holder is
 * destroyed. createPouElement lays down the interface and the body, then leaves the body's content
 * to the subclass: FBD in one, LDD followed by ST in the other. The getters search the tree anew
 * on each call, so they follow changes made to it by others.
 */
#include "PouDomHelper.h"

#include "foundation/Utils.h"
#include "variables/VariableXml.h"

PouDomHelper::~PouDomHelper()
{
    // A QDomElement is only a handle to a shared node, so the node would stay in the tree if it
    // were not removed here. An element without a parent is in no tree and needs nothing.
    if (!m_element.isNull()) {
        QDomNode parent = m_element.parentNode();
        if (!parent.isNull())
            parent.removeChild(m_element);
    }
}

QString PouDomHelper::pouTypeText(int pouType)
{
    switch (pouType) {
    case 3:
        return QStringLiteral("function");
    case 4:
        return QStringLiteral("functionBlock");
    case 5:
        return QStringLiteral("program");
    // Numbers outside 3 to 5 give a null string, which createPouElement writes as an empty
    // pouType.
    default:
        return QString();
    }
}

void PouDomHelper::createPouElement(const QString &name, int pouType, QDomElement parent)
{
    m_element = xmlCreateElement(parent, QStringLiteral("pou"));
    m_element.setAttribute(QStringLiteral("name"), name);
    m_element.setAttribute(QStringLiteral("pouType"), pouTypeText(pouType));
    xmlCreateElement(m_element, QStringLiteral("interface"));
    // This reaches the subclass's override, which a call from the base class constructor could not
    // do.
    createBodyContent(xmlCreateElement(m_element, QStringLiteral("body")));
}

QDomElement PouDomHelper::bodyChild(const QString &tag) const
{
    return xmlFindChildElement(xmlFindChildElement(m_element, QStringLiteral("body")), tag);
}

QDomElement PouDomHelper::interfaceElement() const
{
    return xmlFindChildElement(m_element, QStringLiteral("interface"));
}

QDomElement PouDomHelper::documentationElement() const
{
    return xmlFindChildElement(m_element, QStringLiteral("documentation"));
}

QDomElement PouDomHelper::returnTypeElement() const
{
    return xmlFindChildElement(interfaceElement(), QStringLiteral("returnType"));
}

QDomElement PouDomHelper::createReturnType()
{
    QDomElement returnType = xmlCreateElement(interfaceElement(), QStringLiteral("returnType"));
    // The BOOL child means that returnTypeName has an answer at once, until setReturnType puts
    // another type in its place.
    xmlCreateElement(returnType, QStringLiteral("BOOL"));
    return returnType;
}

QString PouDomHelper::returnTypeName() const
{
    // The first child is the type: an element BOOL gives "BOOL", while "derived" with the name
    // "Motor" gives "Motor". Without a return type the null element's tag gives an empty string.
    const QDomElement type = returnTypeElement().firstChild().toElement();
    if (type.tagName() == QLatin1String("derived"))
        return type.attribute(QStringLiteral("name"));
    return type.tagName();
}

bool PouDomHelper::setReturnType(const QString &typeName)
{
    QDomElement returnType = returnTypeElement();
    // Both conditions are tested before the old type is removed, so a refusal changes nothing. No
    // returnType is made here; createReturnType has to come first.
    if (returnType.isNull() || !isValidIdentifier(typeName))
        return false;
    xmlRemoveChildren(returnType);
    writeTypeContent(returnType, typeName);
    return true;
}

QDomElement PouDomHelper::stBody() const { return bodyChild(QStringLiteral("ST")); }

void CfcPouDomHelper::createBodyContent(QDomElement body) { xmlCreateElement(body, QStringLiteral("FBD")); }

void LdPouDomHelper::createBodyContent(QDomElement body)
{
    xmlCreateElement(body, QStringLiteral("LDD"));
    xmlCreateElement(body, QStringLiteral("ST"));
}
