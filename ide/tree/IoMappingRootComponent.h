// The branch "IoMapping(View)": the fixed table "Local" for the controller's own
// channels and, under the group "Extend", one table per expansion module with
// mapped channels, all read-only and rebuilt from the configuration.
#pragma once

#include "project/BranchRecords.h"
#include "VariableBranchComponent.h"
#include "VariableTableComponent.h"

class IoMappingRootManager;
class IoMappingVariableTableManager;
class ProjectManager;

// One table of mapped channels, read from the value list this node keeps itself. The constructor
// takes only the table, so setup() has to supply the project and the window area separately.
class IoMappingComponent : public VariableTableComponent
{
    Q_OBJECT
public:
    explicit IoMappingComponent(VariableTableManager *table);
    int componentType() const override { return IoMappingComponentType; }
    void setup(ProjectManager *projectManager, QMdiArea *mdiArea);
    void setVarInfos(const QList<IoMappingVarInfo> &infos);
    void clearVariables();
    // Returns the list by value, so a caller that changes its result does not change m_values.
    QList<Variable> variables() const override { return m_values; }

protected:
    int itemType() const override { return IoMappingItemType; }
    void fillItem(TreeItemWithComponent *item) override;
    VariableLeafComponent *makeLeaf(const Variable &value, Variable *tableVariable) override;

private:
    // Null until setup() has run.
    ProjectManager *m_projectManager = nullptr;
    QList<Variable> m_values;
};

// A branch with no fixed table of its own to declare: its children come from the entries handed to
// setExtensionMappings().
class ExtendIoRootComponent : public VariableBranchComponent
{
    Q_OBJECT
public:
    explicit ExtendIoRootComponent(IoMappingRootManager *manager);
    int componentType() const override { return ExtendIoRootComponentType; }
    void setup(ProjectManager *projectManager, QMdiArea *mdiArea);
    void setExtensionMappings(const QList<IoMappingEntry> &entries);
    void clear();

protected:
    int itemType() const override { return ExtendIoRootItemType; }
    QString itemText() const override { return QStringLiteral("Extend"); }

private:
    // Has no default here, so the constructor must set it.
    IoMappingRootManager *m_manager;
    ProjectManager *m_projectManager = nullptr;
};

// Ties the two halves together: the fixed table sits in the inherited m_fixedNode, the group in
// m_extend. Callers pass the mappings of the whole configuration to updateIoMappings().
class IoMappingRootComponent : public VariableBranchComponent
{
    Q_OBJECT
public:
    explicit IoMappingRootComponent(IoMappingRootManager *manager);
    ~IoMappingRootComponent() override;
    int componentType() const override { return IoMappingRootComponentType; }
    void setup(ProjectManager *projectManager, QMdiArea *mdiArea);
    void updateIoMappings(const QList<IoMappingEntry> &entries);
    // Also the Extend group's, for the module tables it makes.
    void setPrompts(UserPrompts *prompts) override;
    // The cast is unchecked, so m_fixedNode may hold only an IoMappingComponent or null; null
    // stays null, and a node of another class there would be undefined behaviour.
    IoMappingComponent *localComponent() const { return static_cast<IoMappingComponent *>(m_fixedNode); }
    ExtendIoRootComponent *extendComponent() const { return m_extend; }
    QList<VariableTableComponent *> tableComponents() const override;
    QMultiMap<QString, QString> variablesOfTypes(const QList<int> &typeNumbers) const override;

protected:
    int itemType() const override { return IoMappingRootItemType; }
    QString itemText() const override { return QStringLiteral("IoMapping(View)"); }
    void fillItem(TreeItemWithComponent *item) override;

private:
    IoMappingRootManager *m_manager;
    // Like m_manager it has no default, so extendComponent() relies on the constructor having set
    // it.
    ExtendIoRootComponent *m_extend;
};
