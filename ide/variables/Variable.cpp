/*
 * Reads a variable from its XML element and renders its fields as tooltips. Variable::readXml
 * takes name, address and attribute from the element, then offers each child element to the type,
 * initial value and documentation readers. LocalVariable::readXml first derives class and
 * attribute from the enclosing section and then runs the plain read, so the element's own flags
 * have the last word. Fields for which the XML has nothing mostly keep their former value, so
 * reading is meant for a fresh object.
 */
#include "Variable.h"

#include "VariableXml.h"
#include "foundation/Utils.h"

Variable::~Variable() = default;

QString Variable::toolTip() const { return generalToolTip(); }

QString Variable::generalToolTip() const
{
    // One arg() call with all the texts fills the places in a single pass, so a "%1" inside a name
    // or description is not taken for a place to fill.
    return QStringLiteral(
        "pinName:\t%1\nClass:\t%2\nType:\t%3\nArray:\t%4\nInit value:\t%5\nArrtibute:\t%6\nDescription:\t%7")
        .arg(m_name, m_varClass, m_type, m_arrayDefine.toText(), m_initValue, m_attribute, m_description);
}

// Uses the stored address, so an unlocated variable shows "AUTO" and a function block's variable
// shows its address although its address() is always empty.
QString Variable::functionToolTip(bool withAddress) const
{
    QStringList lines;
    lines << QStringLiteral("Class:   ") + m_varClass << QStringLiteral("Name:   ") + m_name
          << QStringLiteral("Type: ") + m_type;
    if (withAddress)
        lines << QStringLiteral("Address: ") + m_address;
    lines << QStringLiteral("Array: ") + m_arrayDefine.toText() << QStringLiteral("Init value: ") + m_initValue
          << QStringLiteral("Attribute:  ") + m_attribute << QStringLiteral("Desciption: ") + m_description;
    return lines.join(QLatin1Char('\n'));
}

// "AUTO" is how an unlocated variable is stored; callers of address() see an empty text instead.
QString Variable::address() const { return m_address == QLatin1String("AUTO") ? QString() : m_address; }

QString Variable::attributeXml() const
{
    if (m_attribute == QLatin1String("CONSTANT"))
        return QStringLiteral("constant");
    if (m_attribute == QLatin1String("RETAIN"))
        return QStringLiteral("retain");
    return QString();
}

// Compares the stored address, so "AUTO" and an empty text count as different. The array value
// kept from the file is not compared either.
bool Variable::sameContent(const Variable &other) const
{
    return m_name == other.m_name && m_type == other.m_type && m_arrayDefine == other.m_arrayDefine
        && m_initValue == other.m_initValue && m_description == other.m_description && m_varClass == other.m_varClass
        && m_address == other.m_address && m_attribute == other.m_attribute;
}

void Variable::readXml(const QDomElement &element)
{
    m_name = element.attribute(QStringLiteral("name"));
    m_address = element.attribute(QStringLiteral("address"));
    // Keeps the stored form uniform: a missing address attribute and an empty one both become
    // "AUTO".
    if (m_address.isEmpty())
        m_address = QStringLiteral("AUTO");
    readAttributeXml(element);
    // Each reader returns at once on a tag that is not its own, so the children may stand in any
    // order and unknown ones are skipped.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        readTypeXml(child);
        readInitialValueXml(child);
        readDocumentationXml(child);
    }
}

void Variable::readAttributeXml(const QDomElement &element)
{
    // With neither flag set to "true" the attribute stays as it is, which preserves what
    // LocalVariable::readXml took from the section. With both set, RETAIN wins.
    if (element.attribute(QStringLiteral("retain")) == QLatin1String("true"))
        m_attribute = QStringLiteral("RETAIN");
    else if (element.attribute(QStringLiteral("constant")) == QLatin1String("true"))
        m_attribute = QStringLiteral("CONSTANT");
}

void Variable::readTypeXml(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("type"))
        return;
    const QDomElement inner = xmlFirstChildElement(element);
    if (inner.isNull())
        return;
    if (inner.tagName() == QLatin1String("array")) {
        // Dimensions are gathered in document order and handed over together after the loop. A
        // dimension with lower="0" and upper="9" adds the pair (0, 9); a bound that is missing or
        // no number reads as 0.
        QList<QPair<qint32, qint32>> ranges;
        for (QDomElement c = inner.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (c.tagName() == QLatin1String("dimension")) {
                ranges.append(qMakePair(
                    c.attribute(QStringLiteral("lower")).toInt(), c.attribute(QStringLiteral("upper")).toInt()));
            } else if (c.tagName() == QLatin1String("baseType")) {
                m_type = readTypeContent(xmlFirstChildElement(c));
            }
        }
        m_arrayDefine.fromRanges(ranges);
    } else {
        m_type = readTypeContent(inner);
    }
}

void Variable::readInitialValueXml(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("initialValue"))
        return;
    const QDomElement value = element.firstChildElement();
    if (value.tagName() == QLatin1String("arrayValue")) {
        m_initValue = arrayValueText(value);
        // The element is kept beside the text shown for it. keptInitialValue() compares the two
        // texts, so once the user edits the value the kept element is no longer offered to a save.
        m_keptInitialValue = value;
        m_keptInitialText = m_initValue;
        return;
    }
    m_initValue = element.firstChild().toElement().attribute(QStringLiteral("value"));
}

void Variable::readDocumentationXml(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("documentation"))
        return;
    // The IDE writes the comment as CDATA, other tools as plain text: both are its text.
    QString text;
    readCommentText(element, &text);
    // An empty documentation element does not wipe a description already set.
    if (!text.isEmpty())
        m_description = text;
}

void LocalVariable::readXml(const QDomElement &element)
{
    const QDomElement section = element.parentNode().toElement();
    const QString tag = section.tagName();
    if (tag == QLatin1String("inputVars"))
        m_varClass = QStringLiteral("VAR_INPUT");
    else if (tag == QLatin1String("outputVars"))
        m_varClass = QStringLiteral("VAR_OUTPUT");
    else if (tag == QLatin1String("inOutVars"))
        m_varClass = QStringLiteral("VAR_IN_OUT");
    else if (tag == QLatin1String("localVars")) {
        // For a program the class is left unset here, so a fresh ProgramVariable from localVars
        // has an empty class, where function and function block variables get "VAR".
        if (m_ownerKind != ProgramOwner)
            m_varClass = QStringLiteral("VAR");
    } else if (tag == QLatin1String("externalVars"))
        m_varClass = QStringLiteral("VAR_EXTERNAL");
    // The presence of the section's flag decides, not its value, and CONSTANT is tested first.
    if (section.hasAttribute(QStringLiteral("constant")))
        m_attribute = QStringLiteral("CONSTANT");
    else if (section.hasAttribute(QStringLiteral("retain")))
        m_attribute = QStringLiteral("RETAIN");
    // Has to follow the section's flags: a retain="true" on the element itself then replaces a
    // CONSTANT taken from the section.
    Variable::readXml(element);
}

QString FCVariable::toolTip() const { return functionToolTip(false); }

QString FBVariable::toolTip() const { return functionToolTip(true); }
