// Helpers shared by the project model tests.
#pragma once

#include <QDomDocument>
#include <QStringList>
#include <QTextStream>

#include "project/BodyManager.h"
#include "variables/LocalVarTableManager.h"
#include "project/PouInterfaceStore.h"
#include "project/Project.h"
#include "variables/Variable.h"
#include "project/plc_pou.h"

// A body that records what the POU asks of it.
class RecordingBody : public PlainBodyManager
{
public:
    using PlainBodyManager::PlainBodyManager;
    // Keeps the element id alone, in call order; the rest of the position is dropped.
    void locateElement(const PouPosition &position) override { located << position.elementId; }
    void renameVariableReferences(const QString &oldName, const QString &newName) override
    {
        // Renaming a to b is recorded as "a->b", so a test can compare the whole list of renames
        // at once.
        renames << oldName + "->" + newName;
    }
    int stackSlotCount() const override { return slotCount; }
    BodyReferencedVariables referencedVariables() const override { return referenced; }

    // The two lists are filled by the calls above. The two fields after them work the other way: a
    // test sets them and the POU reads them through the overrides.
    QList<int> located;
    QStringList renames;
    int slotCount = 0;
    BodyReferencedVariables referenced;
};

// Returns a RecordingBody for new bodies and for those read from XML, so a test can cast a body to
// it whichever way the POU was made.
class RecordingFactory : public BodyManagerFactory
{
public:
    BodyManager *createNew(int type, const QDomElement &e, PlcPou *pou) override
    {
        return new RecordingBody(type, e, pou);
    }
    BodyManager *createFromXml(int type, const QDomElement &e, PlcPou *pou) override
    {
        return new RecordingBody(type, e, pou);
    }
};

// An array variable of the given bounds at the end of the POU's table.
inline Variable *addArrayVariable(
    PlcPou *pou, const QString &name, const QList<QPair<qint32, qint32>> &ranges, const QString &type)
{
    // createVariable() alone does not place the variable in the table. Bounds and type are set
    // first, so it is complete when insertVariable() adds it.
    Variable *variable = pou->variableTableManager()->createVariable(name);
    ArrayDefine dims;
    dims.fromRanges(ranges);
    variable->setArrayDefine(dims);
    variable->setType(type);
    pou->variableTableManager()->insertVariable(variable, -1);
    return variable;
}

// Lists direct child elements in document order without descending. An element block with
// Type="FB" appears as "block[FB]".
inline QStringList childTags(const QDomElement &parent)
{
    QStringList tags;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QString tag = e.tagName();
        if (e.hasAttribute("Type"))
            tag += "[" + e.attribute("Type") + "]";
        tags << tag;
    }
    return tags;
}

// The document with attributes in name order: their order carries no meaning.
inline QString canonical(const QDomNode &node)
{
    // QDomCDATASection derives from QDomText, so it is tested before plain text. Its data stays
    // untrimmed, whereas ordinary text is trimmed so that indentation makes no difference.
    if (node.isCDATASection())
        return "<![CDATA[" + node.toCDATASection().data() + "]]>";
    if (node.isText())
        return node.nodeValue().trimmed();
    QString text;
    if (node.isElement()) {
        QStringList attributes;
        const QDomNamedNodeMap map = node.attributes();
        for (int i = 0; i < map.count(); ++i)
            attributes << map.item(i).nodeName() + "=\"" + map.item(i).nodeValue() + "\"";
        // An element a written with y="2" before x="1" gives the same text as one with x first.
        attributes.sort();
        text = "<" + node.nodeName() + " " + attributes.join(" ") + ">";
    }
    for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
        text += canonical(c);
    // A node that is not an element, such as the document itself, yields just the text of its
    // children. Comments therefore vanish from the result.
    return node.isElement() ? text + "</" + node.nodeName() + ">\n" : text;
}

// Namespace processing is off, so tag names keep their prefixes and xmlns stays an ordinary
// attribute.
inline QDomDocument parseDocument(const QString &text)
{
    QDomDocument doc;
    doc.setContent(text, false);
    return doc;
}

inline QString minimalProject(const QString &pous, const QString &resource)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the POU text is not
    // replaced by the resource.
    return QStringLiteral("<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\" "
                          "xmlns:xhtml=\"http://www.w3.org/1999/xhtml\"><fileHeader/><contentHeader/>"
                          "<types><dataTypes/><pous>%1</pous></types><instances><configurations>"
                          "<configuration name=\"Config0\"><resource name=\"Res0\">%2</resource></configuration>"
                          "</configurations></instances></project>")
        .arg(pous, resource);
}
