/*
 * Shows the I/O mappings of a configuration: a fixed table "Local" and a nested branch with one
 * table per extension. updateIoMappings empties both, gives the entries named "Local" to the fixed
 * node and passes the others on in their order. setup has to run first, since new extension nodes
 * take the project manager and window area stored by it. A node gathers its values in m_values,
 * rebuilds its leaves and hands the same list to its table.
 */
#include "IoMappingRootComponent.h"

#include "variables/SystemVariableTableManagers.h"
#include "project/VarBranchManagers.h"
#include "VariableLeafComponents.h"

IoMappingComponent::IoMappingComponent(VariableTableManager *table) : VariableTableComponent(table, nullptr)
{
    m_leavesWithItem = false;
    m_sortLeaves = false;
}

void IoMappingComponent::setup(ProjectManager *projectManager, QMdiArea *mdiArea)
{
    m_projectManager = projectManager;
    setMdiArea(mdiArea);
}

void IoMappingComponent::fillItem(TreeItemWithComponent *item)
{
    VariableTableComponent::fillItem(item);
    // setExtensionMappings sets the values before it asks for the item, so leaves can already
    // exist here and are hung in now.
    for (VariableLeafComponent *leaf : qAsConst(m_leaves))
        item->addChild(leaf->treeItem());
    item->setExpanded(true);
}

VariableLeafComponent *IoMappingComponent::makeLeaf(const Variable &value, Variable *)
{
    return new IoMappingVariabelComponent(this, value.name(), value.description());
}

void IoMappingComponent::setVarInfos(const QList<IoMappingVarInfo> &infos)
{
    if (!m_table)
        return;
    // The values are added to those already held, so clearVariables has to come before a new
    // configuration. Two entries "Local" with 2 and 3 variables give a table of 5.
    for (const IoMappingVarInfo &info : infos) {
        Variable v;
        v.setName(info.name);
        v.setType(info.type);
        v.setAddress(info.address);
        v.setDescription(info.description);
        v.setAttribute(info.attribute);
        v.setInitValue(info.initValue);
        m_values << v;
    }
    // The table still holds its old rows at this point; makeLeaf can work because it reads the
    // name and description from the value and ignores the table's variable.
    rebuildLeaves();
    m_table->setVariables(m_values);
}

void IoMappingComponent::clearVariables()
{
    // Clears the leaves and values only. The table keeps its rows until setVariables replaces
    // them.
    clearLeaves();
    m_values.clear();
}

ExtendIoRootComponent::ExtendIoRootComponent(IoMappingRootManager *manager) : m_manager(manager) { }

void ExtendIoRootComponent::setup(ProjectManager *projectManager, QMdiArea *mdiArea)
{
    m_projectManager = projectManager;
    m_mdiArea = mdiArea;
}

void ExtendIoRootComponent::clear()
{
    // From the inside out: first the nodes' leaves and values, then the nodes, then the tables
    // they showed.
    for (VariableTableComponent *node : qAsConst(m_deviceNodes))
        static_cast<IoMappingComponent *>(node)->clearVariables();
    clearDeviceNodes();
    if (m_manager)
        m_manager->clearExtensionTables();
}

void ExtendIoRootComponent::setExtensionMappings(const QList<IoMappingEntry> &entries)
{
    if (!m_manager)
        return;
    for (const IoMappingEntry &entry : entries) {
        // Entries are not merged by name: two with the same name get a node each.
        auto *node = adopt(new IoMappingComponent(m_manager->createExtensionTable(entry.first)));
        node->setup(m_projectManager, m_mdiArea);
        node->setVarInfos(entry.second);
        treeItem()->addChild(node->treeItem());
        m_deviceNodes << node;
    }
}

IoMappingRootComponent::IoMappingRootComponent(IoMappingRootManager *manager)
    : m_manager(manager), m_extend(new ExtendIoRootComponent(manager))
{
    // The fixed node is made even without a manager, so localComponent() can be used unchecked.
    // Its table is null then, and setVarInfos returns at once.
    m_fixedNode = new IoMappingComponent(manager ? manager->createLocalTable(QStringLiteral("Local")) : nullptr);
}

// The nested branch was made with new in the constructor and belongs to this object.
IoMappingRootComponent::~IoMappingRootComponent() { delete m_extend; }

void IoMappingRootComponent::setup(ProjectManager *projectManager, QMdiArea *mdiArea)
{
    m_mdiArea = mdiArea;
    localComponent()->setup(projectManager, mdiArea);
    m_extend->setup(projectManager, mdiArea);
}

void IoMappingRootComponent::setPrompts(UserPrompts *prompts)
{
    VariableBranchComponent::setPrompts(prompts);
    // The nested branch is a component of its own and gets the prompts only if they are passed on
    // here.
    m_extend->setPrompts(prompts);
}

void IoMappingRootComponent::fillItem(TreeItemWithComponent *item)
{
    VariableBranchComponent::fillItem(item);
    item->addChild(m_fixedNode->treeItem());
    item->addChild(m_extend->treeItem());
}

QList<VariableTableComponent *> IoMappingRootComponent::tableComponents() const
{
    // The fixed node comes first, followed by the extension nodes.
    return QList<VariableTableComponent *>{m_fixedNode} + m_extend->tableComponents();
}

QMultiMap<QString, QString> IoMappingRootComponent::variablesOfTypes(const QList<int> &typeNumbers) const
{
    QMultiMap<QString, QString> result;
    // Covers the fixed table as well as the extensions. A QMultiMap keeps entries with equal keys,
    // so a key found in several tables keeps its values from all of them.
    for (VariableTableComponent *node : tableComponents())
        result += node->variablesOfTypes(typeNumbers);
    return result;
}

void IoMappingRootComponent::updateIoMappings(const QList<IoMappingEntry> &entries)
{
    // Both parts are emptied before the entries are looked at, so an extension that is no longer
    // configured disappears.
    localComponent()->clearVariables();
    m_extend->clear();
    QList<IoMappingEntry> extensions;
    bool local = false;
    for (const IoMappingEntry &entry : entries) {
        if (entry.first == QLatin1String("Local")) {
            localComponent()->setVarInfos(entry.second);
            local = true;
        } else {
            extensions << entry;
        }
    }
    // The Local table shows what the configuration passed, also nothing.
    if (!local && localComponent()->table())
        localComponent()->table()->setVariables({});
    if (!extensions.isEmpty())
        m_extend->setExtensionMappings(extensions);
}
