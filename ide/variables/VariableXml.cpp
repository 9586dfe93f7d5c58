/*
 * Converts variables and their types between the IDE's form and XML elements, and reports what a
 * read would leave out. writeVariable is the core of writing: it adds name, address and flag, then
 * type, initial value and comment, with types going through writeTypeContent. The reading side
 * turns type and value elements back into text, values by mutual recursion of valueText and
 * arrayValueText. noteUnreadVariableParts compares an element with the parts that are read and
 * collects notes. The last functions find or create the section for shared variables and recognise
 * the one for used globals.
 */
#include "VariableXml.h"

#include <QStringList>

#include "foundation/MessageText.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "StringLength.h"
#include "Variable.h"

bool isElementaryTypeName(const QString &type) { return varTypeNameIndexes.contains(type); }

// A string with a length is tested first, as it needs a string element with a length attribute:
// STRING[20] gives length 20. Of the rest, an elementary type becomes a tag of its own name, and
// another name is written as derived.
void writeTypeContent(const XmlOut &typeElement, const QString &type)
{
    if (const int length = declaredStringLength(type))
        typeElement.appendChild(QStringLiteral("string")).setIntAttribute(QStringLiteral("length"), length);
    else if (isElementaryTypeName(type))
        typeElement.appendChild(type);
    else
        typeElement.appendChild(QStringLiteral("derived")).setAttribute(QStringLiteral("name"), type);
}

QString readTypeContent(const QDomElement &content)
{
    const QString tag = content.tagName();
    if (tag == QLatin1String("derived"))
        return content.attribute(QStringLiteral("name"));
    // Other tools write the string type as the schema names it, with or without its length.
    if (tag == QLatin1String("string")) {
        // A length attribute of 20 gives STRING[20]. The text is not checked here;
        // noteUnreadVariableParts tests the result.
        const QString length = content.attribute(QStringLiteral("length"));
        return length.isEmpty() ? QStringLiteral("STRING") : QStringLiteral("STRING[%1]").arg(length);
    }
    return tag;
}

void writeTypeContent(QDomElement &typeElement, const QString &type) { writeTypeContent(XmlOut::into(typeElement), type); }

namespace {

// The element with its attributes and elements below, as read.
void copyElement(const XmlOut &parent, const QDomElement &element)
{
    // Text between the elements is not copied, so this suits value elements that hold their data
    // in attributes.
    const XmlOut copy = parent.appendChild(element.tagName());
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        copy.setAttribute(attributes.item(i).nodeName(), attributes.item(i).nodeValue());
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        copyElement(copy, child);
}

// An absent or unknown element gives an empty text. A structure with members a and b reads as "(a
// := 1, b := 2)"; nested values come from the recursion.
QString valueText(const QDomElement &value)
{
    const QString tag = value.tagName();
    if (tag == QLatin1String("simpleValue"))
        return value.attribute(QStringLiteral("value"));
    if (tag == QLatin1String("arrayValue"))
        return arrayValueText(value);
    if (tag == QLatin1String("structValue")) {
        QStringList members;
        for (QDomElement m = value.firstChildElement(); !m.isNull(); m = m.nextSiblingElement())
            members << m.attribute(QStringLiteral("member")) + QStringLiteral(" := ")
                    + valueText(m.firstChildElement());
        return QLatin1Char('(') + members.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QString();
}

} // namespace

// A repetition count wraps its value: a 0 repeated three times, then a 5, gives "[3(0), 5]".
QString arrayValueText(const QDomElement &arrayValue)
{
    QStringList items;
    for (QDomElement v = arrayValue.firstChildElement(); !v.isNull(); v = v.nextSiblingElement()) {
        const QString text = valueText(v.firstChildElement());
        const QString repeated = v.attribute(QStringLiteral("repetitionValue"));
        items << (repeated.isEmpty() ? text : repeated + QLatin1Char('(') + text + QLatin1Char(')'));
    }
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

XmlOut writeVariable(const XmlOut &parent, const Variable &variable, const QString &tag, bool withInitialValue)
{
    const XmlOut element = parent.appendChild(tag);
    element.setAttribute(QStringLiteral("name"), variable.name());
    const QString address = variable.address();
    if (!address.isEmpty())
        element.setAttribute(QStringLiteral("address"), address);
    // The flag is itself the attribute name, written for example as retain="true".
    const QString flag = variable.attributeXml();
    if (!flag.isEmpty())
        element.setAttribute(flag, QStringLiteral("true"));

    const XmlOut type = element.appendChild(QStringLiteral("type"));
    const ArrayDefine array = variable.arrayInfo();
    if (array.isArray) {
        const XmlOut arrayElement = type.appendChild(QStringLiteral("array"));
        for (const ArrayDimension &d : array.dims) {
            // The first unset dimension ends the list; those after it are not written.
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

    // The kept element has precedence over the text, so an array or structure value is written as
    // elements rather than flattened into one simpleValue attribute.
    const QDomElement kept = variable.keptInitialValue();
    if (withInitialValue && !kept.isNull())
        copyElement(element.appendChild(QStringLiteral("initialValue")), kept);
    else if (withInitialValue && !variable.initValue().isEmpty())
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

// The text is filled in any case; the result tells whether it is all the element holds. True needs
// at most one child element, no elements inside it and, when there is one, no text beside it.
// Plain text without a paragraph is whole, while the text "a" followed by a paragraph "b" gives
// "ab" and false.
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

// The names listed here mirror what is read from a variable. An attribute or element that is newly
// read must be added, or it is still reported as unread.
void noteUnreadVariableParts(const QDomElement &variable, PartlyReadFile &notes)
{
    static const QStringList attributesRead = {QStringLiteral("name"), QStringLiteral("address"),
        QStringLiteral("retain"), QStringLiteral("constant")};
    const QDomNamedNodeMap attributes = variable.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QString attribute = attributes.item(i).nodeName();
        // A namespace declaration is no part of the variable.
        if (!attributesRead.contains(attribute) && attribute != QLatin1String("xmlns")
            && !attribute.startsWith(QLatin1String("xmlns:")))
            notes.notRead(QStringLiteral("the variable \"%1\" holds the attribute \"%2\", which is not read")
                              .arg(quotedForMessage(variable.attribute(QStringLiteral("name"))),
                                  quotedForMessage(attribute)));
    }
    // A string length the IDE does not take would be written back as another type.
    const QDomElement type = variable.firstChildElement(QStringLiteral("type"));
    // Missing elements are null with an empty tag name, so an incomplete type passes these tests
    // without a note. For an array the type to check is the one below baseType.
    QDomElement content = type.firstChildElement();
    if (content.tagName() == QLatin1String("array"))
        content = content.firstChildElement(QStringLiteral("baseType")).firstChildElement();
    // A string without a length is plain STRING and gets no note; one with a length gets it when
    // declaredStringLength finds none in the rebuilt text.
    if (content.tagName() == QLatin1String("string") && content.hasAttribute(QStringLiteral("length"))
        && !declaredStringLength(readTypeContent(content)))
        notes.unreadValue(QStringLiteral("length"), content.attribute(QStringLiteral("length")));

    for (QDomElement child = variable.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        QString comment;
        // A comment read whole fails this test and goes on to the next, which has to name
        // documentation again so that it is not reported as an unread element.
        if (tag == QLatin1String("documentation") && !readCommentText(child, &comment))
            notes.notRead(QStringLiteral("the comment of the variable \"%1\" holds more than text, which is not read")
                              .arg(quotedForMessage(variable.attribute(QStringLiteral("name")))));
        else if (tag != QLatin1String("type") && tag != QLatin1String("initialValue")
                 && tag != QLatin1String("documentation"))
            notes.notRead(QStringLiteral("the variable \"%1\" holds the element \"%2\", which is not read")
                              .arg(quotedForMessage(variable.attribute(QStringLiteral("name"))), quotedForMessage(tag)));
    }
}

// Finds the section that has the attribute set to "true" or creates it, so a call may change the
// document. A null resource gives a null section.
QDomElement sharedVarsSection(QDomNode resource, const QString &attribute)
{
    QDomElement section
        = xmlFindChildElementByAttribute(resource, QStringLiteral("globalVars"), attribute, QStringLiteral("true"));
    if (!section.isNull() || resource.isNull())
        return section;
    section = resource.ownerDocument().createElement(QStringLiteral("globalVars"));
    section.setAttribute(attribute, QStringLiteral("true"));
    // The new section is placed before the first task or pouInstance: with the children task and
    // pouInstance it becomes the first child. With neither present it goes last.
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

// An externalVars element with another Type, or with none, does not count.
bool isUsedGlobalsSection(const QDomElement &section)
{
    return section.tagName() == QLatin1String("externalVars")
        && section.attribute(QStringLiteral("Type")) == usedGlobalsListType();
}
