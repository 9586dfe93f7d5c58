/*
 * Fills, edits and writes the variable lists for structure members and for the controller's system
 * data. The rows are heap objects held in m_variables. The refills here share one path: an
 * OutsideChange is opened, clearVariables() drops the old rows, and new ones are appended, built
 * by copyOf from given values or by fixedVariable from literals. Saving goes through
 * writeSplitVariables, which sorts rows by their attribute, or through writeMarkedVariables with
 * the name of a flag.
 */
#include "SystemVariableTableManagers.h"

#include "foundation/Utils.h"
#include "Variable.h"
#include "VariableXml.h"

namespace {
const QString markTrue = QStringLiteral("true");

// Makes a row of class T from a plain value; the caller takes over the new object. It reads
// storedAddress() because address() would turn "AUTO" into an empty text. Array bounds and
// variable class are not carried over, and the attribute is carried over on request.
template<typename T> T *copyOf(const Variable &v, bool withAttribute)
{
    auto *copy = new T;
    copy->setName(v.name());
    copy->setType(v.type());
    copy->setAddress(v.storedAddress());
    copy->setDescription(v.description());
    copy->setInitValue(v.initValue());
    if (withAttribute)
        copy->setAttribute(v.attribute());
    return copy;
}

// The caller takes over the new object. Initial value, attribute and array bounds keep their empty
// defaults, so a fixed row counts as neither RETAIN nor CONSTANT.
template<typename T>
T *fixedVariable(const QString &name, const QString &type, const QString &address, const QString &description)
{
    auto *v = new T;
    v->setName(name);
    v->setType(type);
    v->setAddress(address);
    v->setDescription(description);
    return v;
}
} // namespace

StructureVariableTableManager::StructureVariableTableManager(const QString &name, QObject *parent)
    : VariableTableManager(StructureTableKind, parent)
{
    m_tableName = name;
}

QList<VarColumn> StructureVariableTableManager::columns() const
{
    return {NameColumn, TypeColumn, AddressColumn, ArrayColumn, InitValueColumn, DescriptionColumn};
}

// A new member starts as an unlocated BOOL: "AUTO" is the stored mark for that, and
// Variable::address() reports it as empty. The name is made unique from baseName before it is set.
Variable *StructureVariableTableManager::createVariable(const QString &baseName)
{
    auto *v = new StructVariable;
    v->setName(uniqueVariableName(baseName));
    v->setType(QStringLiteral("BOOL"));
    v->setAddress(QStringLiteral("AUTO"));
    return v;
}

IoMappingVariableTableManager::IoMappingVariableTableManager(QObject *parent)
    : VariableTableManager(IoMappingTableKind, parent)
{ }

QList<VarColumn> IoMappingVariableTableManager::columns() const
{
    return {NameColumn, TypeColumn, AddressColumn, InitValueColumn, DescriptionColumn};
}

// Static, so that the field list can write its rows the same way without being an IO mapping list.
// The element is a handle passed by value: what is written through it lands in the caller's
// document. A null element makes the call do nothing.
void IoMappingVariableTableManager::writeSplitVariables(const QList<Variable *> &variables, QDomElement element)
{
    if (element.isNull())
        return;
    const QDomNode parent = element.parentNode();
    for (const Variable *v : variables) {
        // The flag is empty for a plain row, which goes into the element itself with isIoMapping
        // set. A RETAIN row yields "retain" and is written to the parent's shared section for that
        // flag, without the mark.
        const QString sharedFlag = v->attributeXml();
        if (sharedFlag.isEmpty()) {
            QDomElement e = writeVariableElement(element, *v, QStringLiteral("variable"));
            e.setAttribute(QStringLiteral("isIoMapping"), markTrue);
            continue;
        }
        // A shared section needs a parent to stand in. Under an element without one, RETAIN and
        // CONSTANT rows are passed over while plain rows are still written.
        if (parent.isNull())
            continue;
        const QDomElement shared = sharedVarsSection(parent, sharedFlag);
        writeVariableElement(shared, *v, QStringLiteral("variable"));
    }
}

void IoMappingVariableTableManager::saveXml() { writeSplitVariables(m_variables, m_element); }

FieldVariableTableManager::FieldVariableTableManager(QObject *parent) : VariableTableManager(FieldTableKind, parent) { }

QList<VarColumn> FieldVariableTableManager::columns() const
{
    return {NameColumn, TypeColumn, AddressColumn, InitValueColumn, AttributeColumn, DescriptionColumn};
}

void FieldVariableTableManager::setVariables(const QList<Variable> &values)
{
    // Opened before the clearing and alive until the function returns, so it spans both the
    // removal of the old rows and the refill.
    const OutsideChange change(this);
    clearVariables();
    // The attribute must come along here: writeGlobalVars later chooses the section of each row by
    // it.
    for (const Variable &v : values)
        m_variables.append(copyOf<FieldIoMappingVariable>(v, true));
}

void FieldVariableTableManager::writeGlobalVars(QDomElement element) const
{
    IoMappingVariableTableManager::writeSplitVariables(m_variables, element);
}

DiagnosisDevice::~DiagnosisDevice() = default;

ModbusDiagnosisManager::ModbusDiagnosisManager(QObject *branch, DiagnosisDevice *device, QObject *parent)
    : VariableTableManager(ModbusDiagnosisTableKind, parent), m_branch(branch), m_device(device)
{ }

QList<VarColumn> ModbusDiagnosisManager::columns() const
{
    return {NameColumn, TypeColumn, AddressColumn, InitValueColumn, DescriptionColumn};
}

// Accepts exactly "0" or "1"; "TRUE" or " 1" is refused with a message when error is given. A row
// without a variable returns false and leaves error untouched. The device may be null, in which
// case the list's value alone changes.
bool ModbusDiagnosisManager::setInitValue(int row, const QString &text, QString *error)
{
    if (!variableAt(row))
        return false;
    if (text != QLatin1String("0") && text != QLatin1String("1")) {
        if (error)
            *error = QStringLiteral("Illegal value!");
        return false;
    }
    // The device learns the new state before the base class stores the text in the row.
    if (m_device)
        m_device->setDiagnosisEnabled(text == QLatin1String("1") ? 1 : 0);
    return VariableTableManager::setInitValue(row, text, error);
}

void ModbusDiagnosisManager::saveXml() { writeMarkedVariables(QStringLiteral("isModbusDiagnosis")); }

void ModbusDiagnosisManager::setVariables(const QList<Variable> &values)
{
    const OutsideChange change(this);
    clearVariables();
    // The attribute is left out, so these rows stay without RETAIN or CONSTANT whatever the given
    // values carry.
    for (const Variable &v : values)
        m_variables.append(copyOf<modbusDiagnosisVariable>(v, false));
}

ExtendVariableTableManager::ExtendVariableTableManager(QObject *parent)
    : VariableTableManager(ExtendStatusTableKind, parent)
{ }

QList<VarColumn> ExtendVariableTableManager::columns() const
{
    return {NameColumn, TypeColumn, AddressColumn, DescriptionColumn};
}

void ExtendVariableTableManager::saveXml() { writeMarkedVariables(QStringLiteral("isExtendStatus")); }

// A module type such as "NX-E8DI" is no identifier: its other characters become "_".
QString ExtendVariableTableManager::extendStatusTableName(const QString &moduleName, int moduleIndex)
{
    QString base = moduleName;
    // The loop changes the local copy in place. isLetterOrNumber() alone would also pass letters
    // such as "é", hence the bound of 128. "NX-E8DI" at position 2 ends as "NX_E8DI_2".
    for (QChar &c : base)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return base + QLatin1Char('_') + QString::number(moduleIndex);
}

void ExtendVariableTableManager::resetVariables(const QString &moduleName, int firstByte, int moduleIndex)
{
    const OutsideChange change(this);
    clearVariables();
    const QString base = extendStatusTableName(moduleName, moduleIndex);
    // Two neighbouring bytes per module: with firstByte 30 the identification row lies at %MB1.30
    // and the "_ERR" row at %MB1.31. Both names share one base, so the module's position keeps two
    // modules of the same type apart.
    m_variables << fixedVariable<extendStatusVariable>(base, QStringLiteral("BYTE"),
        QStringLiteral("%MB1.") + QString::number(firstByte), QStringLiteral("identification register."))
                << fixedVariable<extendStatusVariable>(base + QStringLiteral("_ERR"), QStringLiteral("BYTE"),
                       QStringLiteral("%MB1.") + QString::number(firstByte + 1), QStringLiteral("error register."));
}

void ExtendVariableTableManager::resetGeneralStatus()
{
    const OutsideChange change(this);
    clearVariables();
    // This replaces whatever rows the list held, so one manager shows either a module's two
    // registers or this single row, depending on which reset ran last.
    m_variables << fixedVariable<extendStatusVariable>(QStringLiteral("ExpModDisconHistory"), QStringLiteral("BYTE"),
        QStringLiteral("%MB1.22"),
        QStringLiteral("Bits 0-7 indicate whether disconnection has occurred in the 7 modules (0 = Disconnected "
                       "before, 1 = Never disconnected)."));
}

ProWorkingVariableTableManager::ProWorkingVariableTableManager(QObject *parent)
    : VariableTableManager(ProWorkingTableKind, parent)
{ }

QList<VarColumn> ProWorkingVariableTableManager::columns() const
{
    return {NameColumn, TypeColumn, AddressColumn, DescriptionColumn};
}

void ProWorkingVariableTableManager::saveXml() { writeMarkedVariables(QStringLiteral("isModbusDiagnosis")); }

// Takes no input and clears first, so repeated calls end with the same single row instead of
// adding another.
void ProWorkingVariableTableManager::resetVariables()
{
    const OutsideChange change(this);
    clearVariables();
    m_variables << fixedVariable<ProWorkingStatusVariable>(QStringLiteral("lastErrorCode"), QStringLiteral("UINT"),
        QStringLiteral("%MW1.15"), QStringLiteral("The last fault code that appeared. 0: no error."));
}
