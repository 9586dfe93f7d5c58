// One variable list: the owner of its variables and of the XML element that stores them.
#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QStringList>

#include "ArrayDefine.h"

class Variable;

enum VariableTableKind {
    GlobalTableKind = 1,
    ProgramTableKind = 2,
    FunctionTableKind = 3,
    FunctionBlockTableKind = 4,
    StructureTableKind = 5,
    IoMappingTableKind = 6,
    FieldTableKind = 7,
    ModbusDiagnosisTableKind = 8,
    ExtendStatusTableKind = 9,
    ProWorkingTableKind = 10
};

enum VarColumn {
    NameColumn = 0,
    TypeColumn = 1,
    ArrayColumn = 2,
    InitValueColumn = 3,
    DescriptionColumn = 4,
    ClassColumn = 5,
    AddressColumn = 6,
    AttributeColumn = 7
};

class VariableTableManager : public QObject
{
    Q_OBJECT

public:
    explicit VariableTableManager(int kind, QObject *parent = nullptr);
    ~VariableTableManager() override;

    virtual int tableKind() const { return m_kind; }
    virtual QList<VarColumn> columns() const = 0;
    // The table model joins with the table editor; the headless list keeps none.
    virtual void createModel() { }
    virtual bool setAttribute(int row, const QString &text, QString *error);
    virtual bool setName(int row, const QString &text, QString *error);
    virtual bool setType(int row, const QString &text, QString *error);
    virtual bool setVarClass(int row, const QString &text, QString *error);
    virtual bool setAddress(int row, const QString &text, QString *error);
    virtual bool setDescription(int row, const QString &text, QString *error);
    virtual bool setInitValue(int row, const QString &text, QString *error);
    virtual bool setArrayInfo(int row, const ArrayDefine &define, QString *error);
    virtual void setDomElement(const QDomElement &element) { m_element = element; }
    virtual void loadXml(const QDomElement &element) { m_element = element; }
    virtual void saveXml() { }
    virtual Variable *createVariable(const QString &baseName);
    virtual QString uniqueVariableName(const QString &baseName) const;
    // Refills an IO-mapping list with copies of the given values.
    virtual void setVariables(const QList<Variable> &values);

    QList<Variable *> &variables() { return m_variables; }
    const QList<Variable *> &variablesRef() const { return m_variables; }
    QList<Variable *> variableList() const { return m_variables; }
    QString tableName() const { return m_tableName; }
    void setTableName(const QString &name) { m_tableName = name; }
    QDomElement domElement() const { return m_element; }
    int indexOf(const Variable *variable) const;
    Variable *variableAt(int row) const;
    static bool isValidName(const QString &text);
    bool isNameUsed(const QString &name) const;
    bool containsAnyName(const QStringList &names) const;
    QStringList variableNames() const;
    QStringList allAddresses() const;
    bool renameVariable(const QString &oldName, const QString &newName);
    void insertVariable(Variable *variable, int row = -1);
    void deleteVariableAt(int row);
    void clearVariables();

signals:
    void variablePropertyChanged(int index, Variable *variable);
    void variableInserted(int index, Variable *variable);
    void variableDeleted(int index);

protected:
    bool commitChange(int row);
    // One text field of the row's variable, then the change committed.
    bool changeText(int row, void (Variable::*setter)(const QString &), const QString &text);
    QString blockNameError(const QString &name) const;
    // Writes every variable into the element with the given mark attribute.
    void writeMarkedVariables(const QString &mark);

    int m_kind;
    QList<Variable *> m_variables;
    QString m_tableName;
    QDomElement m_element;
};
