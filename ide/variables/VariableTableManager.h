// One variable list: the owner of its variables and of the XML element that stores them.
#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include "ArrayDefine.h"
#include "foundation/NameIndex.h"

class UserPrompts;
class Variable;
class VariableNameEnvironment;
class VarTableModel;
class VarTableView;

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

// What a list asks of its table model when it changes rows by itself or edits a
// cell as the user would; the table model implements it.
class VariableTableLink
{
public:
    virtual ~VariableTableLink();
    // A change made outside the table: the rows are shown anew and the undo history,
    // which no longer fits the rows, goes.
    virtual void beginOutsideChange() = 0;
    virtual void endOutsideChange() = 0;
    virtual bool editCell(int row, VarColumn column, const QVariant &value) = 0;
    virtual void deleteRow(int row) = 0;
    // Appends the variables as new last rows, one undo step for all of them.
    virtual void appendImported(const QList<Variable *> &variables) = 0;
};

class VariableTableManager : public QObject
{
    Q_OBJECT

public:
    explicit VariableTableManager(int kind, QObject *parent = nullptr);
    ~VariableTableManager() override;

    virtual int tableKind() const { return m_kind; }
    virtual QList<VarColumn> columns() const = 0;
    // What the list knows of the open project, given by the list's owner; none outside a project.
    void setNameEnvironment(const VariableNameEnvironment *environment) { m_names = environment; }
    const VariableNameEnvironment *nameEnvironment() const { return m_names; }
    // The model's QObject; its class lives with the table editor.
    QObject *modelObject() const { return m_model.data(); }
    VariableTableLink *tableLink() const;
    // Defined by the table editor's library. The owner of the list's views makes the model,
    // once, with the prompts its edits warn through; a headless program makes none.
    VarTableModel *createModel(UserPrompts &prompts);
    VarTableModel *model() const;
    VarTableView *createView(UserPrompts &prompts);
    void selectVariable(const QString &name);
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

    // Row operations of the table editor; they emit variableInserted / variableDeleted.
    Variable *appendNewVariable();
    // Each child element of the document's root becomes a new variable of this list.
    int appendFromXml(const QString &text);
    int insertFromXml(const QString &text, int row);
    void removeVariableAt(int row);
    // Ownership passes to the caller; putVariableAt gives it back.
    Variable *takeVariableAt(int row);
    void putVariableAt(Variable *variable, int row);
    void moveVariableDown(int row);
    // The cell edit of the Name column, recorded like the user's.
    void renameVariableAt(int row, const QString &newName);

    // Changes through this reference leave the name index to be gathered again.
    QList<Variable *> &variables()
    {
        m_nameIndexValid = false;
        return m_variables;
    }
    const QList<Variable *> &variablesRef() const { return m_variables; }
    QList<Variable *> variableList() const { return m_variables; }
    QString tableName() const { return m_tableName; }
    void setTableName(const QString &name) { m_tableName = name; }
    QDomElement domElement() const { return m_element; }
    int indexOf(const Variable *variable) const;
    Variable *variableAt(int row) const;
    static bool isValidName(const QString &text);
    // "AUTO", or a direct address whose width fits the elementary type.
    static bool isAddressFitting(const QString &type, const QString &address);
    bool isNameUsed(const QString &name) const;
    // The names of the rows, kept by the list's own changes of rows and names and gathered
    // again when a list has changed its rows otherwise.
    const NameIndex &nameIndex() const;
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
    // Every row was replaced at once (an import, a refill from outside).
    void variablesReset();

protected:
    // Brackets a change of rows made outside the table editor.
    class OutsideChange
    {
    public:
        explicit OutsideChange(const VariableTableManager *list);
        ~OutsideChange();
        OutsideChange(const OutsideChange &) = delete;
        OutsideChange &operator=(const OutsideChange &) = delete;

    private:
        VariableTableManager *m_list;
        VariableTableLink *m_link;
    };

    bool commitChange(int row);
    // The names another row of this list holds: every row's but the given one.
    QStringList otherNames(int row) const;
    // Invalid, used by another row, reserved or a block name: the refusal text, else empty.
    QString nameError(int row, const QString &text, const QStringList &usedNames) const;
    int addFromXml(const QString &text, int row);
    // One text field of the row's variable, then the change committed.
    bool changeText(int row, void (Variable::*setter)(const QString &), const QString &text);
    // Writes every variable into the element with the given mark attribute.
    void writeMarkedVariables(const QString &mark);
    // A row that joins the list as the last one: a read one, with the name it brought.
    void appendLoaded(Variable *variable);
    // Renames a row of the list.
    void setVariableName(Variable *variable, const QString &name);

    QPointer<QObject> m_model;
    QPointer<QObject> m_view;
    int m_kind;
    QList<Variable *> m_variables;
    QString m_tableName;
    QDomElement m_element;
    const VariableNameEnvironment *m_names = nullptr;

private:
    void indexAdded(const Variable *variable);
    void indexRemoved(const Variable *variable);

    mutable NameIndex m_nameIndex;
    mutable bool m_nameIndexValid = false;
};
