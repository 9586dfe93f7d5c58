#include "VariableXml.h"

#include "foundation/MessageText.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "Variable.h"

bool isElementaryTypeName(const QString &type) { return varTypeNameIndexes.contains(type); }

void writeTypeContent(QDomElement &typeElement, const QString &type)
{
    if (isElementaryTypeName(type)) {
        xmlCreateElement(typeElement, type);
    } else {
        QDomElement derived = xmlCreateElement(typeElement, QStringLiteral("derived"));
        derived.setAttribute(QStringLiteral("name"), type);
    }
}

QDomElement writeVariableElement(const QDomNode &parent, const Variable &variable, const QString &tag)
{
    QDomElement element = xmlCreateElement(parent, tag);
    element.setAttribute(QStringLiteral("name"), variable.name());
    const QString address = variable.address();
    if (!address.isEmpty())
        element.setAttribute(QStringLiteral("address"), address);
    const QString flag = variable.attributeXml();
    if (!flag.isEmpty())
        element.setAttribute(flag, QStringLiteral("true"));

    QDomElement type = xmlCreateElement(element, QStringLiteral("type"));
    const ArrayDefine array = variable.arrayInfo();
    if (array.isArray) {
        QDomElement arrayElement = xmlCreateElement(type, QStringLiteral("array"));
        for (const ArrayDimension &d : array.dims) {
            if (d.unset)
                break;
            QDomElement dim = xmlCreateElement(arrayElement, QStringLiteral("dimension"));
            dim.setAttribute(QStringLiteral("lower"), d.lower);
            dim.setAttribute(QStringLiteral("upper"), d.upper);
        }
        QDomElement base = xmlCreateElement(arrayElement, QStringLiteral("baseType"));
        writeTypeContent(base, variable.type());
    } else {
        writeTypeContent(type, variable.type());
    }

    if (!variable.initValue().isEmpty()) {
        QDomElement init = xmlCreateElement(element, QStringLiteral("initialValue"));
        QDomElement simple = xmlCreateElement(init, QStringLiteral("simpleValue"));
        simple.setAttribute(QStringLiteral("value"), variable.initValue());
    }
    if (!variable.description().isEmpty()) {
        QDomElement doc = xmlCreateElement(element, QStringLiteral("documentation"));
        QDomElement p = xmlCreateElement(doc, QStringLiteral("xhtml:p"));
        p.appendChild(element.ownerDocument().createCDATASection(variable.description()));
    }
    return element;
}

bool readCommentText(const QDomElement &documentation, QString *text)
{
    *text = documentation.text();
    bool whole = true;
    bool besideText = false;
    QDomElement paragraph;
    for (QDomNode n = documentation.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElement()) {
            whole = whole && paragraph.isNull();
            paragraph = n.toElement();
        } else if (n.isText() || n.isCDATASection()) {
            besideText = besideText || !n.nodeValue().trimmed().isEmpty();
        }
    }
    if (paragraph.isNull())
        return whole;
    for (QDomNode n = paragraph.firstChild(); !n.isNull(); n = n.nextSibling())
        whole = whole && !n.isElement();
    return whole && !besideText;
}

void noteUnreadVariableParts(const QDomElement &variable, PartlyReadFile &notes)
{
    for (QDomElement child = variable.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        QString comment;
        if (tag == QLatin1String("documentation") && !readCommentText(child, &comment))
            notes.notRead(QStringLiteral("the comment of the variable \"%1\" holds more than text, which is not read")
                              .arg(quotedForMessage(variable.attribute(QStringLiteral("name")))));
        else if (tag != QLatin1String("type") && tag != QLatin1String("initialValue")
                 && tag != QLatin1String("documentation"))
            notes.notRead(QStringLiteral("the variable \"%1\" holds the element \"%2\", which is not read")
                              .arg(quotedForMessage(variable.attribute(QStringLiteral("name"))), quotedForMessage(tag)));
    }
}

QDomElement sharedVarsSection(QDomNode resource, const QString &attribute)
{
    QDomElement section
        = xmlFindChildElementByAttribute(resource, QStringLiteral("globalVars"), attribute, QStringLiteral("true"));
    if (!section.isNull() || resource.isNull())
        return section;
    section = resource.ownerDocument().createElement(QStringLiteral("globalVars"));
    section.setAttribute(attribute, QStringLiteral("true"));
    QDomElement before;
    for (QDomElement e = resource.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("task") || e.tagName() == QLatin1String("pouInstance")) {
            before = e;
            break;
        }
    }
    if (before.isNull())
        resource.appendChild(section);
    else
        resource.insertBefore(section, before);
    return section;
}

QString usedGlobalsListType() { return QStringLiteral("usedGlobals"); }

bool isUsedGlobalsSection(const QDomElement &section)
{
    return section.tagName() == QLatin1String("externalVars")
        && section.attribute(QStringLiteral("Type")) == usedGlobalsListType();
}
