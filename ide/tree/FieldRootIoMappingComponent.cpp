/*
 * Mirrors the configuration's field tables as tree nodes. updateDevices compares the names and
 * records passed with those last shown and returns when nothing differs; otherwise it drops the
 * old nodes and tables and builds new ones. A node turns its records into Variable values, keeps
 * them to answer queries and gives the same list to its table.
 */
#include "FieldRootIoMappingComponent.h"

#include "modbus/FieldTable.h"
#include "foundation/SharedTables.h"
#include "variables/SystemVariableTableManagers.h"
#include "project/VarBranchManagers.h"
#include "VariableLeafComponents.h"


FieldIoMappingComponent::FieldIoMappingComponent(VariableTableManager *table, QMdiArea *mdiArea)
    : VariableTableComponent(table, mdiArea)
{
    m_expandOnLocate = true;
}

Variable FieldIoMappingComponent::variableOf(const FieldVariableRecord &record)
{
    Variable v;
    v.setName(record.name);
    v.setType(varTypeNameOf(record.dataType));
    v.setInitValue(record.defaultValue);
    v.setAddress(record.address);
    v.setAttribute(record.retain ? QStringLiteral("RETAIN") : QString());
    v.setDescription(record.description);
    return v;
}

void FieldIoMappingComponent::setVariables(const QList<FieldVariableRecord> &records)
{
    // The values are appended, so this is for one call on a fresh node, as updateDevices does it;
    // a second call would add to the first list.
    for (const FieldVariableRecord &record : records)
        m_values << variableOf(record);
    if (m_table)
        m_table->setVariables(m_values);
}

VariableLeafComponent *FieldIoMappingComponent::makeLeaf(const Variable &value, Variable *)
{
    return new FieldVariabelComponent(this, value.name());
}

FieldRootIoMappingComponent::FieldRootIoMappingComponent(FieldRootManager *manager) : m_manager(manager) { }

void FieldRootIoMappingComponent::fillItem(TreeItemWithComponent *item)
{
    VariableBranchComponent::fillItem(item);
    item->setExpanded(true);
}

void FieldRootIoMappingComponent::updateDevices(const QList<FieldTable *> &fieldTables)
{
    // The snapshot holds contents, not pointers: a new FieldTable object with the same name and
    // records counts as unchanged. Null entries are left out, as in the loop below.
    QList<QPair<QString, QList<FieldVariableRecord>>> tables;
    for (const FieldTable *fieldTable : fieldTables)
        if (fieldTable)
            tables.append({fieldTable->name(), fieldTable->variables()});
    // Without m_filled a first call with no tables would equal the empty m_shown and return before
    // the manager's tables are cleared.
    if (m_filled && tables == m_shown)
        return;
    clearDeviceNodes();
    if (!m_manager)
        return;
    m_shown = tables;
    m_filled = true;
    m_manager->clearTables();
    for (const FieldTable *fieldTable : fieldTables) {
        if (!fieldTable)
            continue;
        auto *node = adopt(new FieldIoMappingComponent(m_manager->createTable(fieldTable->name()), m_mdiArea));
        // The values are set before the item is asked for, so they are there when it is filled.
        node->setVariables(fieldTable->variables());
        treeItem()->addChild(node->treeItem());
        m_deviceNodes << node;
    }
}
