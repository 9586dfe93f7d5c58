#include "LocalVarTableManager.h"

#include "foundation/Utils.h"
#include "Variable.h"
#include "VariableXml.h"

void LocalVarTableManager::loadXml(const QDomElement &element)
{
    const OutsideChange change(this);
    m_element = element;
    for (QDomElement section = element.firstChildElement(); !section.isNull(); section = section.nextSiblingElement()) {
        if (section.tagName() == QLatin1String("returnType") || isUsedGlobalsSection(section))
            continue;
        for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.attribute(QStringLiteral("name")) == QLatin1String("MSV")) {
                LocalVariable msv;
                msv.readXml(e);
                if (msv.arrayInfo().isArray)
                    m_loadedStackSize = msv.arrayInfo().dims[0].upper;
                continue;
            }
            Variable *v = createVariable(QString());
            if (!v)
                continue;
            v->readXml(e);
            appendLoaded(v);
        }
    }
}

QString LocalVarTableManager::sectionTagForClass(const QString &varClass)
{
    if (varClass == QLatin1String("VAR_INPUT"))
        return QStringLiteral("inputVars");
    if (varClass == QLatin1String("VAR_OUTPUT"))
        return QStringLiteral("outputVars");
    if (varClass == QLatin1String("VAR_IN_OUT"))
        return QStringLiteral("inOutVars");
    if (varClass == QLatin1String("VAR_EXTERNAL"))
        return QStringLiteral("externalVars");
    return QStringLiteral("localVars");
}

void LocalVarTableManager::saveXml()
{
    if (m_element.isNull())
        return;
    for (QDomNode n = m_element.lastChild(); !n.isNull();) {
        QDomNode previous = n.previousSibling();
        if (!(n.isElement() && n.toElement().tagName() == QLatin1String("returnType")))
            m_element.removeChild(n);
        n = previous;
    }
    QDomElement section;
    const Variable *previous = nullptr;
    for (const Variable *v : m_variables) {
        if (!previous || previous->varClass() != v->varClass() || previous->attribute() != v->attribute()) {
            section = xmlCreateElement(m_element, sectionTagForClass(v->varClass()));
            const QString flag = v->attributeXml();
            if (!flag.isEmpty())
                section.setAttribute(flag, QStringLiteral("true"));
        }
        QDomElement e = writeVariableElement(section, *v, QStringLiteral("variable"));
        writeStructInitialValue(e, v->name());
        previous = v;
    }
}

void LocalVarTableManager::saveXmlWithStack(int stackSize)
{
    saveXml();
    if (m_element.isNull())
        return;
    QDomElement section = xmlCreateElement(m_element, QStringLiteral("localVars"));
    LocalVariable msv;
    msv.setName(QStringLiteral("MSV"));
    msv.setType(QStringLiteral("BOOL"));
    ArrayDefine array;
    array.fromRanges({qMakePair(0, qMax(0, stackSize))});
    msv.setArrayDefine(array);
    writeVariableElement(section, msv, QStringLiteral("variable"));
}

void LocalVarTableManager::writeStructInitialValue(QDomElement &variableElement, const QString &variableName) const
{
    const auto it = m_referenced.constFind(variableName);
    if (it == m_referenced.constEnd())
        return;
    xmlRemoveChildrenByTag(variableElement, QStringLiteral("initialValue"));
    QDomElement init = xmlCreateElement(variableElement, QStringLiteral("initialValue"));
    QDomElement structValue = xmlCreateElement(init, QStringLiteral("structValue"));
    for (auto m = it->constBegin(); m != it->constEnd(); ++m) {
        QDomElement value = xmlCreateElement(structValue, QStringLiteral("value"));
        value.setAttribute(QStringLiteral("member"), m.key());
        QDomElement simple = xmlCreateElement(value, QStringLiteral("simpleValue"));
        simple.setAttribute(QStringLiteral("value"), m.value());
    }
}

Variable *LocalVarTableManager::prepareVariable(
    Variable *variable, const QString &baseName, const QString &varClass, const QString &address) const
{
    variable->setName(uniqueVariableName(baseName));
    variable->setType(QStringLiteral("BOOL"));
    variable->setVarClass(varClass);
    variable->setAddress(address);
    variable->setAttribute(QStringLiteral("---"));
    return variable;
}

ProgramVariableTableManager::ProgramVariableTableManager(QObject *parent)
    : LocalVarTableManager(ProgramTableKind, parent)
{ }

QList<VarColumn> ProgramVariableTableManager::columns() const
{
    return {NameColumn, TypeColumn, AddressColumn, ArrayColumn, InitValueColumn, AttributeColumn, DescriptionColumn};
}

Variable *ProgramVariableTableManager::createVariable(const QString &baseName)
{
    return prepareVariable(new ProgramVariable, baseName, QString(), QStringLiteral("AUTO"));
}

FCVariableTableManager::FCVariableTableManager(QObject *parent) : LocalVarTableManager(FunctionTableKind, parent) { }

QList<VarColumn> FCVariableTableManager::columns() const
{
    return {ClassColumn, NameColumn, TypeColumn, ArrayColumn, InitValueColumn, AttributeColumn, DescriptionColumn};
}

Variable *FCVariableTableManager::createVariable(const QString &baseName)
{
    return prepareVariable(new FCVariable, baseName, QStringLiteral("VAR"), QString());
}

FBVariableTableManager::FBVariableTableManager(QObject *parent) : LocalVarTableManager(FunctionBlockTableKind, parent)
{ }

QList<VarColumn> FBVariableTableManager::columns() const
{
    return {ClassColumn, NameColumn, TypeColumn, AddressColumn, ArrayColumn, InitValueColumn, AttributeColumn,
        DescriptionColumn};
}

Variable *FBVariableTableManager::createVariable(const QString &baseName)
{
    return prepareVariable(new FBVariable, baseName, QStringLiteral("VAR"), QStringLiteral("AUTO"));
}
