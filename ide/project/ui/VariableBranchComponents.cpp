/*
 * Connects the variable list managers with the tree and the sub-windows. A branch holds a
 * TableSource, a function that returns the present lists, and rebuild turns its result into one
 * leaf per list. The derived branches differ in their texts, type numbers and source, and in the
 * update that their manager receives before the rebuild. A leaf opens its table through its
 * HandleSubWindow, which is given the leaf itself to obtain the widget, title and icon. Leaves
 * live only until the next rebuild, so pointers to them must not be kept across one.
 */
#include "VariableBranchComponents.h"

#include "HandleSubWindow.h"
#include "SystemVariableTableManagers.h"
#include "VarTableView.h"
#include "VariableTableManager.h"

#include <QTableView>

VariableTableComponent::VariableTableComponent(VariableTableManager *table, int componentType, int itemType,
                                               QMdiArea *mdiArea)
    : m_table(table), m_componentType(componentType), m_itemType(itemType),
      m_subWindow(new HandleSubWindow(this, mdiArea))
{
}

VariableTableComponent::~VariableTableComponent()
{
    // The view shows the list, which may go with the node.
    m_subWindow->destroySubWindow();
    delete m_subWindow;
}

QString VariableTableComponent::itemText() const { return m_table ? m_table->tableName() : QString(); }

void VariableTableComponent::doubleClicked() { m_subWindow->showSubWindow(); }

QWidget *VariableTableComponent::createSubWindowWidget(QWidget *parent)
{
    if (!m_table)
        return nullptr;
    // A new view is made for each call; setParent then hands it to the given parent, which deletes
    // it as a child.
    VarTableView *view = m_table->createView();
    view->setParent(parent);
    return view;
}

QPair<QString, QIcon> VariableTableComponent::subWindowTitleAndIcon()
{
    // Title and icon come from the tree item, so the window carries the same text as the node.
    TreeItemWithComponent *item = treeItem();
    return {item->text(0), item->icon(0)};
}

bool VariableTableComponent::locateVariable(const QString &name)
{
    // Tested before anything is shown, because a branch tries its leaves in turn and a miss must
    // not open a window.
    if (!m_table || !m_table->isNameUsed(name))
        return false;
    // The window comes before the selection, so that there is a view to show the selected row.
    m_subWindow->showSubWindow();
    m_table->selectVariable(name);
    return true;
}

// No leaf is made here. The leaf type numbers are only stored, and rebuild passes them to each
// leaf it creates.
VariableBranchComponent::VariableBranchComponent(const QString &text, int componentType, int itemType,
                                                 int leafComponentType, int leafItemType, TableSource tables)
    : m_text(text), m_componentType(componentType), m_itemType(itemType), m_leafComponentType(leafComponentType),
      m_leafItemType(leafItemType), m_tables(std::move(tables))
{
}

VariableBranchComponent::~VariableBranchComponent() { qDeleteAll(m_children); }

void VariableBranchComponent::setMdiArea(QMdiArea *mdiArea)
{
    m_mdiArea = mdiArea;
    // A leaf receives the area only in its constructor, so a new area means new leaves.
    rebuild();
}

void VariableBranchComponent::fillItem(TreeItemWithComponent *item)
{
    // The tree order is left to insertChildItemSorted, while m_children keeps the order of the
    // source.
    for (VariableTableComponent *child : m_children)
        insertChildItemSorted(item, child->treeItem());
}

void VariableBranchComponent::rebuild()
{
    // Deleting a leaf also destroys its sub-window, so open tables of this branch close on every
    // rebuild. After an update the old leaves may still point to lists that the manager has
    // dropped; the leaf destructor does not touch m_table.
    qDeleteAll(m_children);
    m_children.clear();
    const QList<VariableTableManager *> tables = m_tables ? m_tables() : QList<VariableTableManager *>();
    for (VariableTableManager *table : tables)
        m_children << new VariableTableComponent(table, m_leafComponentType, m_leafItemType, m_mdiArea);
    // Before the branch has an item only m_children is filled, and fillItem adds the leaves once
    // the item is made.
    if (m_item)
        fillItem(m_item);
}

bool VariableBranchComponent::locateVariable(const QString &name)
{
    // The first list that has the name wins, so a name found in two lists opens only the earlier
    // one.
    for (VariableTableComponent *child : m_children)
        if (child->locateVariable(name))
            return true;
    return false;
}

QMap<QString, QString> VariableBranchComponent::variablesOfTypes(const QStringList &types) const
{
    QList<Variable *> variables;
    // The lists are asked from the source and not from the leaves, so the answer is also right
    // before the first rebuild.
    const QList<VariableTableManager *> tables = m_tables ? m_tables() : QList<VariableTableManager *>();
    for (VariableTableManager *table : tables)
        variables += table->variableList();
    // The leading colons are needed: without them the name would find this member, which takes one
    // argument, and not the free function.
    return ::variablesOfTypes(variables, types);
}

namespace {
template<class M>
VariableBranchComponent::TableSource tablesOf(M *manager)
{
    // The pointer is captured, not the list, so each call sees the lists of that moment. The
    // manager has to outlive the branch, and a null one gives an empty branch.
    return [manager] { return manager ? manager->tables() : QList<VariableTableManager *>(); };
}
} // namespace

GlobalRootComponent::GlobalRootComponent(GlobalRootManager *manager, ProjectManager *, QMdiArea *mdiArea)
    : VariableBranchComponent(tr("Global Variable Tables"), GlobalRootComponentType, GlobalRootItemType,
                              GlobalVarTableComponentType, GlobalVarTableItemType,
                              [manager] {
                                  // A QList of derived pointers does not convert to a QList of
                                  // base pointers, so tablesOf cannot serve here and the pointers
                                  // are copied one by one.
                                  QList<VariableTableManager *> list;
                                  if (manager)
                                      for (GlobalVariableTableManager *t : manager->tables())
                                          list << t;
                                  return list;
                              }),
      m_manager(manager)
{
    // The area is known at construction, so the leaves are made at once, without a later setup
    // call.
    setMdiArea(mdiArea);
}

IoMappingRootComponent::IoMappingRootComponent(IoMappingRootManager *manager)
    : VariableBranchComponent(QStringLiteral("IoMapping(View)"), IoMappingRootComponentType, IoMappingRootItemType,
                              IoMappingComponentType, IoMappingItemType, tablesOf(manager)),
      m_manager(manager)
{
}

void IoMappingRootComponent::setup(ProjectManager *, QMdiArea *mdiArea) { setMdiArea(mdiArea); }

void IoMappingRootComponent::updateIoMappings(const QList<NamedVariableList> &mappings)
{
    updateAndRebuild(m_manager, &IoMappingRootManager::updateIoMappings, mappings);
}

FieldRootIoMappingComponent::FieldRootIoMappingComponent(FieldRootManager *manager)
    : VariableBranchComponent(QStringLiteral("Field(View)"), FieldRootIoMappingComponentType, FieldRootItemType,
                              FieldIoMappingComponentType, FieldIoMappingItemType, tablesOf(manager)),
      m_manager(manager)
{
}

void FieldRootIoMappingComponent::updateDevices(const QList<NamedVariableList> &devices)
{
    updateAndRebuild(m_manager, &FieldRootManager::updateDevices, devices);
}

ExtendStatusRootComponent::ExtendStatusRootComponent(ExtendStatusRootManager *manager)
    : VariableBranchComponent(tr("Expansion Module Status"), ExtendStatusRootComponentType, ExtendStatusItemType,
                              ExtendStatusComponentType, ExtendStatusItemType, tablesOf(manager)),
      m_manager(manager)
{
}

void ExtendStatusRootComponent::createGeneralStatus(QMdiArea *mdiArea) { setMdiArea(mdiArea); }

void ExtendStatusRootComponent::updateModules(const QStringList &moduleNames)
{
    updateAndRebuild(m_manager, &ExtendStatusRootManager::updateModules, moduleNames);
}

ModbusDiagnosisRootComponent::ModbusDiagnosisRootComponent(ModbusDiagnosisRootManager *manager)
    : VariableBranchComponent(tr("Modbus Diagnosis"), ModbusDiagnosisRootComponentType, ModbusDiagnosisRootItemType,
                              ModbusDiagnosisDeviceComponentType, ModbusDiagnosisDeviceItemType, tablesOf(manager)),
      m_manager(manager)
{
}

void ModbusDiagnosisRootComponent::setup(Project *, QMdiArea *mdiArea) { setMdiArea(mdiArea); }

void ModbusDiagnosisRootComponent::updateDevices(const QList<QPair<DiagnosisDevice *, QList<Variable>>> &devices)
{
    updateAndRebuild(m_manager, &ModbusDiagnosisRootManager::updateDevices, devices);
}

TargetVarsRootComponent::TargetVarsRootComponent(TargetVarsRootManager *manager, QMdiArea *mdiArea)
    : VariableBranchComponent(QStringLiteral("System Variables"), TargetVarsRootComponentType, TargetVarsRootItemType,
                              ProgramWorkingStatusComponentType, ExtendStatusItemType,
                              [manager] {
                                  QList<VariableTableManager *> list;
                                  if (manager) {
                                      // The result is dropped: the call is made for its effect on
                                      // the manager, and so has to come before tables() is read.
                                      manager->workingStatusTable();
                                      list = manager->tables();
                                  }
                                  return list;
                              }),
      m_manager(manager)
{
    setMdiArea(mdiArea);
}
