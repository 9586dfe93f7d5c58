/*
 * Keeps the rows of one variable list, owns them and guards their edits. A cell setter checks the
 * row, may refuse the text with a message, then stores the value and announces it through
 * commitChange. Row changes come mainly in two kinds: those that emit variableInserted or
 * variableDeleted for single rows, and those wrapped in OutsideChange, which tells the table model
 * before and after and ends with variablesReset. A name index caches the row names; changes of
 * rows or names must keep it in step or mark it as stale.
 */
#include "VariableTableManager.h"

#include "StringLength.h"

#include <QDomDocument>
#include <QRegularExpression>

#include "foundation/IecAddress.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "Variable.h"
#include "NewVariableName.h"
#include "VariableNameEnvironment.h"
#include "VariableXml.h"
#include "foundation/XmlDocumentReader.h"

VariableTableLink::~VariableTableLink() = default;

VariableTableManager::VariableTableManager(int kind, QObject *parent) : QObject(parent), m_kind(kind) { }

VariableTableManager::~VariableTableManager()
{
    // The model is a child; it must not see the rows go one by one.
    delete m_model.data();
    qDeleteAll(m_variables);
}

// The model is held as a plain QObject, so the cast finds its link side; without a model the
// result is null.
VariableTableLink *VariableTableManager::tableLink() const { return dynamic_cast<VariableTableLink *>(m_model.data()); }

// The link is looked up once, so begin and end reach the same one. The const_cast is needed
// because the destructor emits a signal of the list.
VariableTableManager::OutsideChange::OutsideChange(const VariableTableManager *list)
    : m_list(const_cast<VariableTableManager *>(list)), m_link(list->tableLink())
{
    if (m_link)
        m_link->beginOutsideChange();
}

VariableTableManager::OutsideChange::~OutsideChange()
{
    if (m_link)
        m_link->endOutsideChange();
    emit m_list->variablesReset();
}

// The row must already be checked, since at() does not accept one out of range. The constant true
// lets the setters return this call directly.
bool VariableTableManager::commitChange(int row)
{
    emit variablePropertyChanged(row, m_variables.at(row));
    return true;
}

bool VariableTableManager::setAttribute(int row, const QString &text, QString *)
{
    if (!variableAt(row))
        return false;
    m_variables.at(row)->setAttribute(text);
    return commitChange(row);
}

// Leaving out the row itself lets a name be set again or changed only in letter case, such as
// "motor" to "Motor".
QStringList VariableTableManager::otherNames(int row) const
{
    QStringList names;
    for (int i = 0; i < m_variables.size(); ++i) {
        if (i != row)
            names << m_variables.at(i)->name();
    }
    return names;
}

// The first failing test decides the message: form, then use by another row, then block names and
// reserved words. Without an environment the block names are not tested, but the reserved words
// still are.
QString VariableTableManager::nameError(int, const QString &text, const QStringList &usedNames) const
{
    if (!isValidName(text))
        return QStringLiteral("Illegal name!");
    // IEC names do not tell letter case apart.
    if (usedNames.contains(text, Qt::CaseInsensitive))
        return QStringLiteral("Repeat name!");
    const VariableNameEnvironment *env = nameEnvironment();
    if ((env && env->blockNames().contains(text, Qt::CaseInsensitive)) || isReservedIecName(text))
        return keywordNameRefusal(text);
    return QString();
}

bool VariableTableManager::setName(int row, const QString &text, QString *error)
{
    if (!variableAt(row))
        return false;
    const QString refusal = nameError(row, text, otherNames(row));
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    setVariableName(m_variables.at(row), text);
    return commitChange(row);
}

bool VariableTableManager::isAddressFitting(const QString &type, const QString &address)
{
    if (address == QLatin1String("AUTO"))
        return true;
    const IecAddress parsed(address);
    if (!parsed.isValid())
        return false;
    // BOOL needs a parsed width of 0, other types a width equal to their size in bytes: a two-byte
    // type fits only a width of 2. A type without a listed size fits only AUTO.
    const int index = varTypeIndexOf(type);
    if (index == VAR_TYPE_BOOL)
        return parsed.width == 0;
    return varTypeByteSizes.contains(index) && varTypeByteSizes.value(index) == parsed.width;
}

bool VariableTableManager::changeText(int row, void (Variable::*setter)(const QString &), const QString &text)
{
    if (!variableAt(row))
        return false;
    (m_variables.at(row)->*setter)(text);
    return commitChange(row);
}

bool VariableTableManager::setType(int row, const QString &text, QString *error)
{
    const QString refusal = stringLengthRefusal(text);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    // A string with its length is kept in one form, the one a save writes back.
    const int length = declaredStringLength(text);
    // A length of 20 is stored as STRING[20]; a length of 0 means that none was found, and the
    // text is stored as typed.
    return changeText(row, &Variable::setType, length ? QStringLiteral("STRING[%1]").arg(length) : text);
}

bool VariableTableManager::setVarClass(int row, const QString &text, QString *)
{
    return changeText(row, &Variable::setVarClass, text);
}

bool VariableTableManager::setAddress(int row, const QString &text, QString *)
{
    // Stored as typed, also cleared: an address that does not fit the type is
    // reported by the build, where the compiler names the variable.
    return changeText(row, &Variable::setAddress, text);
}

bool VariableTableManager::setDescription(int row, const QString &text, QString *)
{
    return changeText(row, &Variable::setDescription, text);
}

bool VariableTableManager::setInitValue(int row, const QString &text, QString *)
{
    return changeText(row, &Variable::setInitValue, text);
}

bool VariableTableManager::setArrayInfo(int row, const ArrayDefine &define, QString *)
{
    if (!variableAt(row))
        return false;
    m_variables.at(row)->setArrayDefine(define);
    return commitChange(row);
}

// This base makes no variables; a list that can grow overrides it. Callers must take null as "none
// made".
Variable *VariableTableManager::createVariable(const QString &) { return nullptr; }

// An empty base name starts from NONAME. freeName gets the name and its stem without trailing
// digits: for "Motor12" the stem is "Motor".
QString VariableTableManager::uniqueVariableName(const QString &baseName) const
{
    const QString candidate = baseName.isEmpty() ? QStringLiteral("NONAME") : baseName;
    QString stem = candidate;
    stripTrailingDigits(stem);
    return nameIndex().freeName(candidate, stem, 0);
}

// Gathered lazily: rebuilt when marked stale or when its count differs from the rows, which
// catches rows added or removed past the index. Renaming a row changes no count, so it has to go
// through setVariableName.
const NameIndex &VariableTableManager::nameIndex() const
{
    if (!m_nameIndexValid || m_nameIndex.count() != m_variables.size()) {
        m_nameIndex.clear();
        for (const Variable *v : m_variables)
            m_nameIndex.add(v->name());
        m_nameIndexValid = true;
    }
    return m_nameIndex;
}

void VariableTableManager::indexAdded(const Variable *variable)
{
    if (m_nameIndexValid)
        m_nameIndex.add(variable->name());
}

void VariableTableManager::indexRemoved(const Variable *variable)
{
    if (m_nameIndexValid)
        m_nameIndex.remove(variable->name());
}

void VariableTableManager::appendLoaded(Variable *variable)
{
    m_variables.append(variable);
    indexAdded(variable);
}

void VariableTableManager::setVariableName(Variable *variable, const QString &name)
{
    // The old name is still needed here, so the index is changed before the variable.
    if (m_nameIndexValid)
        m_nameIndex.rename(variable->name(), name);
    variable->setName(name);
}

void VariableTableManager::setVariables(const QList<Variable> &values)
{
    // Lives to the end of the function, so the model's end call and variablesReset come only when
    // the list is refilled.
    const OutsideChange change(this);
    clearVariables();
    for (const Variable &v : values) {
        auto *copy = new IoMappingVariable;
        copy->setName(v.name());
        copy->setType(v.type());
        copy->setAddress(v.storedAddress());
        copy->setDescription(v.description());
        copy->setAttribute(v.attribute());
        copy->setInitValue(v.initValue());
        appendLoaded(copy);
    }
}

int VariableTableManager::indexOf(const Variable *variable) const
{
    for (int i = 0; i < m_variables.size(); ++i) {
        if (m_variables.at(i) == variable)
            return i;
    }
    return -1;
}

Variable *VariableTableManager::variableAt(int row) const
{
    return row >= 0 && row < m_variables.size() ? m_variables.at(row) : nullptr;
}

bool VariableTableManager::isValidName(const QString &text) { return isValidIdentifier(text); }

bool VariableTableManager::isNameUsed(const QString &name) const
{
    for (const Variable *v : m_variables) {
        if (v->name() == name)
            return true;
    }
    return false;
}

bool VariableTableManager::containsAnyName(const QStringList &names) const
{
    for (const Variable *v : m_variables) {
        if (names.contains(v->name()))
            return true;
    }
    return false;
}

QStringList VariableTableManager::variableNames() const
{
    QStringList names;
    for (const Variable *v : m_variables)
        names << v->name();
    return names;
}

QStringList VariableTableManager::allAddresses() const
{
    QStringList result;
    for (const Variable *v : m_variables) {
        const QString a = v->address();
        if (!a.isEmpty() && a != QLatin1String("AUTO"))
            result << a;
    }
    return result;
}

// Compares with letter case and renames the first match. The guard is made only then, so an
// unknown name disturbs neither the model nor its undo history.
bool VariableTableManager::renameVariable(const QString &oldName, const QString &newName)
{
    for (Variable *v : m_variables) {
        if (v->name() == oldName) {
            const OutsideChange change(this);
            setVariableName(v, newName);
            return true;
        }
    }
    return false;
}

void VariableTableManager::insertVariable(Variable *variable, int row)
{
    if (!variable)
        return;
    const OutsideChange change(this);
    if (row < 0 || row > m_variables.size())
        m_variables.append(variable);
    else
        m_variables.insert(row, variable);
    indexAdded(variable);
}

void VariableTableManager::deleteVariableAt(int row)
{
    if (!variableAt(row))
        return;
    // With a model the deletion goes through it; only without one is the row removed directly.
    if (VariableTableLink *link = tableLink()) {
        link->deleteRow(row);
        return;
    }
    removeVariableAt(row);
}

void VariableTableManager::renameVariableAt(int row, const QString &newName)
{
    const int column = columns().indexOf(NameColumn);
    VariableTableLink *link = tableLink();
    if (!variableAt(row) || column < 0 || !link)
        return;
    link->editCell(row, NameColumn, newName);
}

Variable *VariableTableManager::appendNewVariable()
{
    Variable *v = createVariable(QString());
    if (!v)
        return nullptr;
    m_variables.append(v);
    indexAdded(v);
    emit variableInserted(m_variables.size() - 1, v);
    return v;
}

int VariableTableManager::addFromXml(const QString &text, int row)
{
    if (text.isEmpty())
        return 0;
    QDomDocument doc;
    if (!XmlDocumentReader::parse(text, &doc))
        return 0;
    int added = 0;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        Variable *v = createVariable(e.attribute(QStringLiteral("name")));
        if (!v)
            continue;
        // readXml may replace the name with the one in the XML, so the name createVariable gave is
        // kept and set again. It must be in place before indexAdded stores it.
        const QString name = v->name();
        v->readXml(e);
        v->setName(name);
        const int at = row < 0 || row > m_variables.size() ? m_variables.size() : row;
        m_variables.insert(at, v);
        indexAdded(v);
        emit variableInserted(at, v);
        ++added;
    }
    return added;
}

int VariableTableManager::appendFromXml(const QString &text) { return addFromXml(text, -1); }

int VariableTableManager::insertFromXml(const QString &text, int row) { return addFromXml(text, row); }

void VariableTableManager::removeVariableAt(int row)
{
    delete takeVariableAt(row);
}

// The index is updated while the variable is still at hand. The signal carries the row it had, and
// by then that row is already gone from the list.
Variable *VariableTableManager::takeVariableAt(int row)
{
    if (!variableAt(row))
        return nullptr;
    Variable *v = m_variables.takeAt(row);
    indexRemoved(v);
    emit variableDeleted(row);
    return v;
}

void VariableTableManager::putVariableAt(Variable *variable, int row)
{
    if (!variable)
        return;
    const int at = row < 0 || row > m_variables.size() ? m_variables.size() : row;
    m_variables.insert(at, variable);
    indexAdded(variable);
    emit variableInserted(at, variable);
}

// Swapping changes no names, so the index stays right. No signal is sent, and the last row stays
// where it is.
void VariableTableManager::moveVariableDown(int row)
{
    if (row >= 0 && row + 1 < m_variables.size())
        m_variables.swapItemsAt(row, row + 1);
}

// An empty index matches an empty list, so it is valid at once. Pointers to the old rows dangle
// afterwards, and no signal tells of it.
void VariableTableManager::clearVariables()
{
    qDeleteAll(m_variables);
    m_variables.clear();
    m_nameIndex.clear();
    m_nameIndexValid = true;
}

// Does nothing until the list has an element. The mark is an attribute name: a mark "x" gives
// x="true" on each written variable.
void VariableTableManager::writeMarkedVariables(const QString &mark)
{
    if (m_element.isNull())
        return;
    for (const Variable *v : m_variables) {
        QDomElement e = writeVariableElement(m_element, *v, QStringLiteral("variable"));
        e.setAttribute(mark, QStringLiteral("true"));
    }
}
