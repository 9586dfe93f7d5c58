#include "VariableXml.h"

#include "foundation/MessageText.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "Variable.h"

bool isElementaryTypeName(const QString &type) { return varTypeNameIndexes.contains(type); }

void writeTypeContent(const XmlOut &typeElement, const QString &type)
{
    if (isElementaryTypeName(type))
        typeElement.appendChild(type);
    else
        typeElement.appendChild(QStringLiteral("derived")).setAttribute(QStringLiteral("name"), type);
}

void writeTypeContent(QDomElement &typeElement, const QString &type) { writeTypeContent(XmlOut::into(typeElement), type); }

XmlOut writeVariable(const XmlOut &parent, const Variable &variable, const QString &tag, bool withInitialValue)
{
    const XmlOut element = parent.appendChild(tag);
    element.setAttribute(QStringLiteral("name"), variable.name());
    const QString address = variable.address();
    if (!address.isEmpty())
        element.setAttribute(QStringLiteral("address"), address);
    const QString flag = variable.attributeXml();
    if (!flag.isEmpty())
        element.setAttribute(flag, QStringLiteral("true"));

    const XmlOut type = element.appendChild(QStringLiteral("type"));
    const ArrayDefine array = variable.arrayInfo();
    if (array.isArray) {
        const XmlOut arrayElement = type.appendChild(QStringLiteral("array"));
        for (const ArrayDimension &d : array.dims) {
            if (d.unset)
                break;
            const XmlOut dim = arrayElement.appendChild(QStringLiteral("dimension"));
            dim.setIntAttribute(QStringLiteral("lower"), d.lower);
            dim.setIntAttribute(QStringLiteral("upper"), d.upper);
        }
        writeTypeContent(arrayElement.appendChild(QStringLiteral("baseType")), variable.type());
    } else {
        writeTypeContent(type, variable.type());
    }

    if (withInitialValue && !variable.initValue().isEmpty())
        element.appendChild(QStringLiteral("initialValue"))
            .appendChild(QStringLiteral("simpleValue"))
            .setAttribute(QStringLiteral("value"), variable.initValue());
    if (!variable.description().isEmpty())
        element.appendChild(QStringLiteral("documentation"))
            .appendChild(QStringLiteral("xhtml:p"))
            .appendCDataSection(variable.description());
    return element;
}

QDomElement writeVariableElement(const QDomElement &parent, const Variable &variable, const QString &tag)
{
    return writeVariable(XmlOut::into(parent), variable, tag, true).element();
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
