#include "VariableTableManager.h"

#include <QRegularExpression>
#include <QSet>

#include "Utils.h"
#include "Variable.h"
#include "VariableNameEnvironment.h"
#include "VariableXml.h"

VariableTableManager::VariableTableManager(int kind, QObject *parent) : QObject(parent), m_kind(kind) { }

VariableTableManager::~VariableTableManager() { qDeleteAll(m_variables); }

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

QString VariableTableManager::blockNameError(const QString &name) const
{
    return QStringLiteral("\"%1\" is a keyword,it cannont be uesd.").arg(name);
}

bool VariableTableManager::setName(int row, const QString &text, QString *error)
{
    if (!variableAt(row))
        return false;
    if (!isValidName(text)) {
        if (error)
            *error = QStringLiteral("Illegal name!");
        return false;
    }
    if (isNameUsed(text)) {
        if (error)
            *error = QStringLiteral("Repeat name!");
        return false;
    }
    const VariableNameEnvironment *env = VariableNameEnvironment::current();
    if (env && env->blockNames().contains(text)) {
        if (error)
            *error = blockNameError(text);
        return false;
    }
    m_variables.at(row)->setName(text);
    return commitChange(row);
}

bool VariableTableManager::changeText(int row, void (Variable::*setter)(const QString &), const QString &text)
{
    if (!variableAt(row))
        return false;
    (m_variables.at(row)->*setter)(text);
    return commitChange(row);
}

bool VariableTableManager::setType(int row, const QString &text, QString *)
{
    return changeText(row, &Variable::setType, text);
}

bool VariableTableManager::setVarClass(int row, const QString &text, QString *)
{
    return changeText(row, &Variable::setVarClass, text);
}

bool VariableTableManager::setAddress(int row, const QString &text, QString *)
{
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

Variable *VariableTableManager::createVariable(const QString &) { return nullptr; }

QString VariableTableManager::uniqueVariableName(const QString &baseName) const
{
    const QStringList names = variableNames();
    const QSet<QString> used(names.begin(), names.end());
    QString candidate = baseName.isEmpty() ? QStringLiteral("NONAME") : baseName;
    int counter = 0;
    while (used.contains(candidate)) {
        stripTrailingDigits(candidate);
        candidate += QString::number(counter++);
    }
    return candidate;
}

void VariableTableManager::setVariables(const QList<Variable> &values)
{
    clearVariables();
    for (const Variable &v : values) {
        auto *copy = new IoMappingVariable;
        copy->setName(v.name());
        copy->setType(v.type());
        copy->setAddress(v.storedAddress());
        copy->setDescription(v.description());
        copy->setAttribute(v.attribute());
        copy->setInitValue(v.initValue());
        m_variables.append(copy);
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

bool VariableTableManager::renameVariable(const QString &oldName, const QString &newName)
{
    for (Variable *v : m_variables) {
        if (v->name() == oldName) {
            v->setName(newName);
            return true;
        }
    }
    return false;
}

void VariableTableManager::insertVariable(Variable *variable, int row)
{
    if (!variable)
        return;
    if (row < 0 || row > m_variables.size())
        m_variables.append(variable);
    else
        m_variables.insert(row, variable);
}

void VariableTableManager::deleteVariableAt(int row)
{
    if (!variableAt(row))
        return;
    delete m_variables.takeAt(row);
    emit variableDeleted(row);
}

void VariableTableManager::clearVariables()
{
    qDeleteAll(m_variables);
    m_variables.clear();
}

void VariableTableManager::writeMarkedVariables(const QString &mark)
{
    if (m_element.isNull())
        return;
    for (const Variable *v : m_variables) {
        QDomElement e = writeVariableElement(m_element, *v, QStringLiteral("variable"));
        e.setAttribute(mark, QStringLiteral("true"));
    }
}
