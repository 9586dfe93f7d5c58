// The leaves of the variable tables in the project tree: one per variable,
// showing its name, opening its table on a double click and dragged into the
// editors ("variable") and the watch window ("globalVariable").
#pragma once

#include "ProjectTreeNode.h"

class Variable;
class VariableTableComponent;

class VariableLeafComponent : public ProjectTreeNode
{
    Q_OBJECT
public:
    VariableLeafComponent(VariableTableComponent *owner, const QString &name, const QString &toolTip);
    QString variableName() const { return m_name; }
    VariableTableComponent *owner() const { return m_owner; }
    QMimeData *createMimeData() override;
    void doubleClicked() override;

protected:
    QString itemText() const override { return m_name; }
    void fillItem(TreeItemWithComponent *item) override;

    VariableTableComponent *m_owner;
    QString m_name;
    QString m_toolTip;
};

// The leaf of a global variable list: renames and deletes its variable through the list.
class VariableComponent : public VariableLeafComponent
{
    Q_OBJECT
public:
    VariableComponent(VariableTableComponent *owner, Variable *variable);
    int componentType() const override { return VariableComponentType; }
    Variable *variable() const { return m_variable; }
    TreeItemWithComponent *treeItem() override;
    void showContextMenu(const QPoint &position) override;
    // Text and tool tip again from the variable, and the item back in its sorted place.
    void refresh();

public slots:
    void renameVar();
    void deleteMyselfCommand();

protected:
    int itemType() const override { return VariableItemType; }

private:
    Variable *m_variable;
};

class IoMappingVariabelComponent : public VariableLeafComponent
{
    Q_OBJECT
public:
    using VariableLeafComponent::VariableLeafComponent;
    int componentType() const override { return IoMappingVariabelComponentType; }

protected:
    int itemType() const override { return IoMappingVariableItemType; }
};

class FieldVariabelComponent : public VariableLeafComponent
{
    Q_OBJECT
public:
    FieldVariabelComponent(VariableTableComponent *owner, const QString &name)
        : VariableLeafComponent(owner, name, QString())
    { }
    int componentType() const override { return FieldVariabelComponentType; }

protected:
    int itemType() const override { return FieldVariableItemType; }
};

class ExtendStatusVariabelComponent : public VariableLeafComponent
{
    Q_OBJECT
public:
    ExtendStatusVariabelComponent(VariableTableComponent *owner, Variable *variable);
    int componentType() const override { return ExtendStatusVariabelComponentType; }
    QString variableType() const { return m_type; }

protected:
    int itemType() const override { return ExtendStatusVariableItemType; }

private:
    QString m_type;
};

class ModbusDiagnosisVariabelComponent : public VariableLeafComponent
{
    Q_OBJECT
public:
    ModbusDiagnosisVariabelComponent(VariableTableComponent *owner, const QString &name)
        : VariableLeafComponent(owner, name, QString())
    { }
    int componentType() const override { return ModbusDiagnosisVariabelComponentType; }

protected:
    int itemType() const override { return SystemVariableItemType; }
};

class ProgramWorkingStatusVarComponent : public VariableLeafComponent
{
    Q_OBJECT
public:
    ProgramWorkingStatusVarComponent(VariableTableComponent *owner, const QString &name)
        : VariableLeafComponent(owner, name, QString())
    { }
    int componentType() const override { return ProgramWorkingStatusVarComponentType; }

protected:
    int itemType() const override { return SystemVariableItemType; }
};
