/*
 * Gives each variable of a table a leaf that can be dragged by name and that passes a double click
 * on to its owner table. Leaves of a global list also offer renaming and deleting; they change
 * nothing themselves but ask the owning list, and refresh later copies the variable's state back
 * into the leaf.
 */
#include "VariableLeafComponents.h"
#include "foundation/UserPrompts.h"

#include "GlobalVarTableComponent.h"
#include "ProjectManager.h"
#include "variables/Variable.h"
#include "VariableTableComponent.h"

#include <QDataStream>
#include <QMenu>
#include <QMimeData>

VariableLeafComponent::VariableLeafComponent(VariableTableComponent *owner, const QString &name,
                                             const QString &toolTip)
    : m_owner(owner), m_name(name), m_toolTip(toolTip)
{
}

void VariableLeafComponent::fillItem(TreeItemWithComponent *item)
{
    if (!m_toolTip.isEmpty())
        item->setToolTip(0, m_toolTip);
}

QMimeData *VariableLeafComponent::createMimeData()
{
    // Both formats carry the same bytes, a QString written by QDataStream and not plain text, so a
    // drop target must read it back the same way. The name "ab" becomes a four-byte length of 4
    // and two UTF-16 units, 8 bytes in all.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << m_name;
    auto *data = new QMimeData;
    data->setData(QStringLiteral("variable"), bytes);
    data->setData(QStringLiteral("globalVariable"), bytes);
    return data;
}

void VariableLeafComponent::doubleClicked()
{
    if (m_owner)
        m_owner->doubleClicked();
}

VariableComponent::VariableComponent(VariableTableComponent *owner, Variable *variable)
    : VariableLeafComponent(owner, variable ? variable->name() : QString(),
                            variable ? variable->description() : QString()),
      m_variable(variable)
{
}

// A leaf without a variable has no item. The owner's addLeaf tests for this and then keeps the
// leaf in its list without showing it.
TreeItemWithComponent *VariableComponent::treeItem()
{
    return m_variable ? VariableLeafComponent::treeItem() : nullptr;
}

void VariableComponent::showContextMenu(const QPoint &position)
{
    QMenu menu;
    connect(menu.addAction(tr("Rename")), &QAction::triggered, this, &VariableComponent::renameVar);
    connect(menu.addAction(tr("Delete")), &QAction::triggered, this, &VariableComponent::deleteMyselfCommand);
    owner()->prompts().menu(&menu, position);
}

void VariableComponent::renameVar()
{
    // Only a global variable list can rename; with any other owner the cast gives null and the
    // command does nothing.
    auto *list = dynamic_cast<GlobalVarTableComponent *>(m_owner);
    if (!m_variable || !list || !list->projectManager())
        return;
    // The question starts with the current name and edits this copy, so cancelling leaves the
    // variable as it was.
    QString name = m_variable->name();
    if (!list->projectManager()->askText(QString(), tr("Rename:"), &name))
        return;
    list->renameVariable(m_variable, name);
}

void VariableComponent::deleteMyselfCommand()
{
    // The list removes this leaf when the table reports the deleted row.
    if (auto *list = dynamic_cast<GlobalVarTableComponent *>(m_owner))
        list->deleteVariable(m_variable);
}

void VariableComponent::refresh()
{
    if (!m_item || !m_variable)
        return;
    // The cached name has to follow the variable too, since createMimeData and itemText read it.
    m_name = m_variable->name();
    m_toolTip = m_variable->description();
    m_item->setText(0, m_name);
    m_item->setToolTip(0, m_toolTip);
    // A new name may sort elsewhere, so the item is taken out and inserted again rather than only
    // relabelled.
    if (QTreeWidgetItem *parent = m_item->parent()) {
        parent->removeChild(m_item);
        insertChildItemSorted(parent, m_item);
    }
}

// Copies name, description and type and keeps no pointer to the variable, so later changes to it
// do not show here.
ExtendStatusVariabelComponent::ExtendStatusVariabelComponent(VariableTableComponent *owner, Variable *variable)
    : VariableLeafComponent(owner, variable ? variable->name() : QString(),
                            variable ? variable->description() : QString()),
      m_type(variable ? variable->type() : QString())
{
}
