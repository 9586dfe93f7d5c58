// The variable branches of the programming tree: one node per branch with one
// child per variable list, each opening its table in a sub-window.
#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <functional>

#include "ProjectTreeNode.h"
#include "VarBranchManagers.h"

class HandleSubWindow;
class ProjectManager;
class QMdiArea;
class VariableTableManager;
class DiagnosisDevice;

// A leaf that shows one variable list.
class VariableTableComponent : public ProjectTreeNode, public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    // The table may be null: the node then has an empty text, offers no widget and finds no
    // variable.
    VariableTableComponent(VariableTableManager *table, int componentType, int itemType, QMdiArea *mdiArea);
    ~VariableTableComponent() override;
    int componentType() const override { return m_componentType; }
    // The list belongs to its manager; the node neither deletes it nor keeps it alive.
    VariableTableManager *table() const { return m_table; }
    HandleSubWindow *subWindowHolder() const { return m_subWindow; }

    void doubleClicked() override;
    // Returns null when the node has no list.
    QWidget *createSubWindowWidget(QWidget *parent) override;
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    // Opens the table and selects the variable's row; false without such a variable.
    bool locateVariable(const QString &name);

protected:
    int itemType() const override { return m_itemType; }
    QString itemText() const override;

private:
    VariableTableManager *m_table;
    int m_componentType;
    int m_itemType;
    // Owned by the node and never null; the destructor destroys the window before it deletes this
    // holder.
    HandleSubWindow *m_subWindow;
};

// A branch: its children follow the lists its manager holds.
class VariableBranchComponent : public ProjectTreeNode
{
    Q_OBJECT
public:
    using TableSource = std::function<QList<VariableTableManager *>()>;
    // The source is called again on every rebuild and every variablesOfTypes, so it should return
    // the present lists and not a stored copy. An empty function counts as no lists.
    VariableBranchComponent(const QString &text, int componentType, int itemType, int leafComponentType,
                            int leafItemType, TableSource tables);
    ~VariableBranchComponent() override;

    int componentType() const override { return m_componentType; }
    // Rebuilds the branch even when the area is the same as before, which closes its open tables.
    void setMdiArea(QMdiArea *mdiArea);
    // Children made again from the manager's present lists.
    void rebuild();
    // The pointers are valid only until the next rebuild, setMdiArea or update.
    QList<VariableTableComponent *> tableComponents() const { return m_children; }
    // Opens the table of the first leaf that has the name; false, with nothing opened, when none
    // has it.
    bool locateVariable(const QString &name);
    // Gathers the variables of all the lists first and filters them by type in one call.
    QMap<QString, QString> variablesOfTypes(const QStringList &types) const;

protected:
    int itemType() const override { return m_itemType; }
    QString itemText() const override { return m_text; }
    void fillItem(TreeItemWithComponent *item) override;
    // The manager takes the new state first; the children follow its lists.
    template<class Manager, class Arg>
    void updateAndRebuild(Manager *manager, void (Manager::*update)(const Arg &), const Arg &arg)
    {
        // Without a manager the update is skipped, but the rebuild still runs and leaves the
        // branch as its source describes it.
        if (manager)
            (manager->*update)(arg);
        rebuild();
    }

    // Null until setMdiArea. Leaves made before that hold a null area, and assigning this field
    // directly does not reach existing leaves.
    QMdiArea *m_mdiArea = nullptr;

private:
    QString m_text;
    int m_componentType;
    int m_itemType;
    int m_leafComponentType;
    int m_leafItemType;
    TableSource m_tables;
    // Owned here: deleted by the destructor and replaced as a whole by rebuild.
    QList<VariableTableComponent *> m_children;
};

class GlobalRootComponent : public VariableBranchComponent
{
    Q_OBJECT
public:
    GlobalRootComponent(GlobalRootManager *manager, ProjectManager *projectManager, QMdiArea *mdiArea);
    GlobalRootManager *manager() const { return m_manager; }

private:
    GlobalRootManager *m_manager;
};

// The constructor makes no leaves; they appear with setup or with the first updateIoMappings,
// whichever comes first.
class IoMappingRootComponent : public VariableBranchComponent
{
    Q_OBJECT
public:
    explicit IoMappingRootComponent(IoMappingRootManager *manager);
    void setup(ProjectManager *projectManager, QMdiArea *mdiArea);
    void updateIoMappings(const QList<NamedVariableList> &mappings);

private:
    // Kept with its own type for the update call, since the base class knows the manager only
    // through the table source.
    IoMappingRootManager *m_manager;
};

// Has no setup of its own: the area arrives through the inherited setMdiArea, and updateDevices
// keeps using that area for the new leaves.
class FieldRootIoMappingComponent : public VariableBranchComponent
{
    Q_OBJECT
public:
    explicit FieldRootIoMappingComponent(FieldRootManager *manager);
    void updateDevices(const QList<NamedVariableList> &devices);

private:
    FieldRootManager *m_manager;
};

class ExtendStatusRootComponent : public VariableBranchComponent
{
    Q_OBJECT
public:
    explicit ExtendStatusRootComponent(ExtendStatusRootManager *manager);
    // Sets the area and builds the leaves from the lists the manager has by then.
    void createGeneralStatus(QMdiArea *mdiArea);
    void updateModules(const QStringList &moduleNames);

private:
    ExtendStatusRootManager *m_manager;
};

class ModbusDiagnosisRootComponent : public VariableBranchComponent
{
    Q_OBJECT
public:
    explicit ModbusDiagnosisRootComponent(ModbusDiagnosisRootManager *manager);
    void setup(Project *project, QMdiArea *mdiArea);
    void updateDevices(const QList<QPair<DiagnosisDevice *, QList<Variable>>> &devices);

private:
    ModbusDiagnosisRootManager *m_manager;
};

// Complete after construction. With no update method of its own, it follows later changes of the
// lists only when rebuild or setMdiArea is called.
class TargetVarsRootComponent : public VariableBranchComponent
{
    Q_OBJECT
public:
    TargetVarsRootComponent(TargetVarsRootManager *manager, QMdiArea *mdiArea);

private:
    TargetVarsRootManager *m_manager;
};
