/*
 * Reads the sections of a POU's interface into table rows and writes the rows back, grouped by
 * class and attribute. The same writeSections serves a real save, a recording for comparison and a
 * scratch document, so the three cannot drift apart. A save first records what it would write and
 * leaves the document alone if that matches what is there. The program, function and function
 * block managers at the end differ in their columns and in the defaults of a new variable.
 */
#include "LocalVarTableManager.h"

#include "foundation/Utils.h"
#include "Variable.h"
#include "VariableXml.h"

void LocalVarTableManager::loadXml(const QDomElement &element)
{
    const OutsideChange change(this);
    m_element = element;
    // Forgetting the last save makes the next one compare its output with the sections just read.
    m_savedInto = QDomElement();
    for (QDomElement section = element.firstChildElement(); !section.isNull(); section = section.nextSiblingElement()) {
        if (section.tagName() == QLatin1String("returnType") || isUsedGlobalsSection(section))
            continue;
        for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            // MSV carries the stack size as the upper bound of its array and never becomes a row:
            // an array 0..256 gives a loaded stack size of 256.
            if (e.attribute(QStringLiteral("name")) == QLatin1String("MSV")) {
                LocalVariable msv;
                msv.readXml(e);
                if (msv.arrayInfo().isArray)
                    m_loadedStackSize = msv.arrayInfo().dims[0].upper;
                continue;
            }
            // The subclass chooses the variable's type and defaults; readXml then fills in what
            // the element says.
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
    // VAR, an empty class, as program variables have, and any unknown class all end up here.
    return QStringLiteral("localVars");
}

// The negative size means that no MSV is written, so one that was in the file is dropped by this
// save.
void LocalVarTableManager::saveXml() { saveSections(-1); }

// The clamp keeps a negative size from being taken for "no stack": it gives an MSV of 0..0.
void LocalVarTableManager::saveXmlWithStack(int stackSize) { saveSections(qMax(0, stackSize)); }

namespace {
// The return type is the POU's, the lists of used globals the project's.
bool ownedElsewhere(const QDomNode &n)
{
    const QDomElement e = n.toElement();
    return !e.isNull() && (e.tagName() == QLatin1String("returnType") || isUsedGlobalsSection(e));
}
} // namespace

// Compares node identity, not content: a section that was added, removed, replaced or moved is
// noticed, an edit inside one is not.
bool LocalVarTableManager::sectionsAsSaved() const
{
    if (m_savedInto.isNull() || m_savedInto != m_element)
        return false;
    int at = 0;
    for (QDomNode n = m_element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (ownedElsewhere(n))
            continue;
        // The size test comes first, as the element may have more sections than were saved.
        if (at == m_savedSections.size() || m_savedSections.at(at) != n)
            return false;
        ++at;
    }
    // Fewer sections than were saved also count as a change.
    return at == m_savedSections.size();
}

void LocalVarTableManager::saveSections(int stackSize)
{
    if (m_element.isNull())
        return;
    // A table that would write what its sections hold since its last save keeps them: a
    // project of a thousand POUs saves before every build.
    XmlRecord record;
    if (sectionsAsSaved()) {
        writeSections(XmlOut::recordInto(&record), stackSize);
        if (record.bytes == m_saved.bytes)
            return;
        // The rewrite below records afresh, so the output of the comparison must not remain in it.
        record = XmlRecord();
    } else if (m_savedInto.isNull()) {
        // Sections read from a file this program wrote are what it would write again.
        writeSections(XmlOut::recordInto(&record), stackSize);
        if (xmlRecordMatches(record, m_element, &ownedElsewhere)) {
            keepSaved(std::move(record));
            return;
        }
        record = XmlRecord();
    }
    // The used globals go too: the project writes them again after every table.
    for (QDomNode n = m_element.lastChild(); !n.isNull();) {
        // Must be read before the removal, which cuts the node off from its siblings.
        QDomNode previous = n.previousSibling();
        if (!(n.isElement() && n.toElement().tagName() == QLatin1String("returnType")))
            m_element.removeChild(n);
        n = previous;
    }
    // Writes the sections and records them in one pass, which gives the next save its basis for
    // comparison.
    writeSections(XmlOut::intoRecorded(m_element, &record), stackSize);
    keepSaved(std::move(record));
}

// Call it only when the element is in its final state, because it remembers the section nodes
// found there.
void LocalVarTableManager::keepSaved(XmlRecord record)
{
    m_saved = std::move(record);
    m_savedInto = m_element;
    m_savedSections.clear();
    for (QDomNode n = m_element.firstChild(); !n.isNull(); n = n.nextSibling())
        if (!ownedElsewhere(n))
            m_savedSections.append(n);
}

// Builds the interface in a separate document, so neither the project's element nor the record of
// the last save changes.
QDomDocument LocalVarTableManager::interfaceAsSaved(int stackSize) const
{
    QDomDocument scratch;
    QDomElement element = scratch.createElement(m_element.isNull() ? QStringLiteral("interface") : m_element.tagName());
    scratch.appendChild(element);
    // What others own a save leaves as it is.
    for (QDomNode n = m_element.firstChild(); !n.isNull(); n = n.nextSibling())
        if (ownedElsewhere(n))
            element.appendChild(scratch.importNode(n, true));
    writeSections(XmlOut::into(element), stackSize);
    return scratch;
}

void LocalVarTableManager::writeSections(const XmlOut &out, int stackSize) const
{
    XmlOut section = out;
    const Variable *previous = nullptr;
    for (const Variable *v : m_variables) {
        // Only neighbouring rows share a section. Rows of class VAR_INPUT, VAR, VAR_INPUT give
        // three sections, which keeps the row order through a save and a load.
        if (!previous || previous->varClass() != v->varClass() || previous->attribute() != v->attribute()) {
            section = out.appendChild(sectionTagForClass(v->varClass()));
            const QString flag = v->attributeXml();
            if (!flag.isEmpty())
                section.setAttribute(flag, QStringLiteral("true"));
        }
        // A structure's member values, as the body collects them, replace its plain initial value.
        const auto members = m_referenced.constFind(v->name());
        const XmlOut e = writeVariable(section, *v, QStringLiteral("variable"), members == m_referenced.constEnd());
        if (members != m_referenced.constEnd()) {
            const XmlOut structValue
                = e.appendChild(QStringLiteral("initialValue")).appendChild(QStringLiteral("structValue"));
            for (auto m = members->constBegin(); m != members->constEnd(); ++m) {
                const XmlOut value = structValue.appendChild(QStringLiteral("value"));
                value.setAttribute(QStringLiteral("member"), m.key());
                value.appendChild(QStringLiteral("simpleValue")).setAttribute(QStringLiteral("value"), m.value());
            }
        }
        previous = v;
    }
    // A size of 0 or more adds MSV in a localVars section of its own after all rows; a size of 100
    // becomes the array 0..100, from which loadXml takes 100 again.
    if (stackSize < 0)
        return;
    LocalVariable msv;
    msv.setName(QStringLiteral("MSV"));
    msv.setType(QStringLiteral("BOOL"));
    ArrayDefine array;
    array.fromRanges({qMakePair(0, stackSize)});
    msv.setArrayDefine(array);
    writeVariable(out.appendChild(QStringLiteral("localVars")), msv, QStringLiteral("variable"), true);
}

// Fills the object it is given and returns the same pointer. It does not add the variable to the
// table; that is left to the caller of createVariable.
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
    // The class stays empty because a program's table has no class column.
    return prepareVariable(new ProgramVariable, baseName, QString(), QStringLiteral("AUTO"));
}

FCVariableTableManager::FCVariableTableManager(QObject *parent) : LocalVarTableManager(FunctionTableKind, parent) { }

QList<VarColumn> FCVariableTableManager::columns() const
{
    return {ClassColumn, NameColumn, TypeColumn, ArrayColumn, InitValueColumn, AttributeColumn, DescriptionColumn};
}

Variable *FCVariableTableManager::createVariable(const QString &baseName)
{
    // A function's table has no address column, so the address stays empty instead of AUTO.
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
    // A function block's table shows both class and address, so both get a default.
    return prepareVariable(new FBVariable, baseName, QStringLiteral("VAR"), QStringLiteral("AUTO"));
}
