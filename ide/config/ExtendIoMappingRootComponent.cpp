/*
 * Keeps the expansion modules' nodes and their order. m_children runs parallel to the
 * configuration's module list, so a module added, removed or moved by the user is changed in the
 * configuration, in m_children and in the tree; removals and moves also have the IO addresses
 * assigned again. New modules come from the dialog or from a dropped device type, and both ways
 * end in addModule.
 */
#include "ExtendIoMappingRootComponent.h"

#include "ConfigIcons.h"
#include "ConfigTreeServices.h"
#include "DialogAddExtendDevice.h"
#include "foundation/ExtendDevicesTableWidget.h"
#include "ExtendIoMappingComponent.h"
#include "IoMapping.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/UserPrompts.h"

#include <QDockWidget>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {
const QString dragFormat = QStringLiteral("extendDeviceTypeName");
}

ExtendIoMappingRootComponent::ExtendIoMappingRootComponent(ConfigTreeServices *config, QDockWidget *catalogDock)
    : m_catalogDock(catalogDock), m_config(config)
{
    // Only the nodes are made here; their tree items wait for the first treeItem().
    for (ExtendIoMapping *mapping : config->extendIoMappings())
        m_children << new ExtendIoMappingComponent(mapping, this);
}

ExtendIoMappingRootComponent::~ExtendIoMappingRootComponent()
{
    // A QTreeWidgetItem deletes its child items along with itself, so the children give up theirs
    // before the root item goes.
    qDeleteAll(m_children);
    m_children.clear();
    deleteTreeItem(m_item);
}

TreeItemWithComponent *ExtendIoMappingRootComponent::treeItem()
{
    if (!m_item) {
        m_item = new TreeItemWithComponent(this, ExtendIoMappingRootItemType);
        m_item->setText(0, tr("Extend"));
        m_item->setIcon(0, configIcon(QStringLiteral(":/VantrelIcon/io_config.png")));
        // Catches up on the modules that were added while there was no root item to hang them
        // under.
        for (ExtendIoMappingComponent *child : qAsConst(m_children))
            m_item->addChild(child->treeItem());
    }
    return m_item;
}

QMenu *ExtendIoMappingRootComponent::createContextMenu()
{
    auto *menu = new QMenu;
    connect(menu->addAction(tr("Add extended devices")), &QAction::triggered, this,
            &ExtendIoMappingRootComponent::addExtensionDevice);
    return menu;
}

void ExtendIoMappingRootComponent::showContextMenu(const QPoint &position)
{
    QMenu *menu = createContextMenu();
    handedPrompts(m_config->prompts(), "The extensions node").menu(menu, position);
    delete menu;
}

void ExtendIoMappingRootComponent::showDeviceList()
{
    // The QPointer is null when no dock was given or the dock has been destroyed.
    if (!m_catalogDock)
        return;
    ExtendDevicesTableWidget *table = m_config->extendDevicesTable();
    if (table)
        table->setPrompts(m_config->prompts());
    if (table && m_catalogDock->widget() != table) {
        m_catalogDock->setWidget(table);
        // A widget set into a dock that is already visible stays hidden until it is shown
        // explicitly.
        table->show();
    }
}

bool ExtendIoMappingRootComponent::canDrop(TreeItemWithComponent *item, const QMimeData *data)
{
    // Marks this node as the drop target during the drag, whatever the answer turns out to be.
    if (m_item && m_item->treeWidget()) {
        m_item->treeWidget()->clearSelection();
        m_item->setSelected(true);
    }
    // Only the root item itself takes a drop, not the module items below it.
    return data && data->hasFormat(dragFormat) && item && item == m_item;
}

void ExtendIoMappingRootComponent::dropItem(TreeItemWithComponent *, const QMimeData *data)
{
    if (!data || !data->hasFormat(dragFormat))
        return;
    const QString name = ExtendDevicesTableWidget::decodeTypeName(data->data(dragFormat));
    if (!name.isEmpty())
        addModule(name);
}

ExtendIoMappingComponent *ExtendIoMappingRootComponent::addModule(const QString &typeName)
{
    ExtendIoMapping *mapping = m_config->addExtendModule(typeName);
    if (!mapping)
        return nullptr; // refused: the controller takes no more modules
    auto *child = new ExtendIoMappingComponent(mapping, this);
    m_children << child;
    // Without a root item the node is only recorded: nothing is expanded and no table opens.
    if (!m_item)
        return child;
    m_item->addChild(child->treeItem());
    m_item->setExpanded(true);
    // Acts as a click on the new node, which opens its table and shows the device list.
    child->clicked();
    return child;
}

// Unlike addModule, this leaves the configuration's list alone and opens no table.
ExtendIoMappingComponent *ExtendIoMappingRootComponent::adoptModule(ExtendIoMapping *mapping)
{
    auto *child = new ExtendIoMappingComponent(mapping, this);
    m_children << child;
    if (m_item)
        m_item->addChild(child->treeItem());
    return child;
}

// Deletes the node at once, so it must not be called from the node's own code or menu;
// deleteMyself defers the deletion for that reason.
void ExtendIoMappingRootComponent::forgetModule(ExtendIoMappingComponent *child)
{
    m_children.removeAll(child);
    delete child;
}

void ExtendIoMappingRootComponent::addModules(const QStringList &typeNames)
{
    for (const QString &name : typeNames)
        addModule(name);
}

QStringList ExtendIoMappingRootComponent::moduleNames() const
{
    QStringList names;
    for (const ExtendIoMappingComponent *child : m_children)
        names << child->name();
    return names;
}

// Takes the module out of the list and the configuration but does not delete the node, which
// deleteMyself does afterwards. The child must still have its mapping.
void ExtendIoMappingRootComponent::removeModule(ExtendIoMappingComponent *child)
{
    m_children.removeAll(child);
    m_config->removeExtendModule(child->mapping());
    m_config->assignIoAddresses();
}

// step is -1 or 1. With A, B, C and B moved by 1, j is 1 and the target 2 is below the size 3;
// taking B out of the tree leaves A, C, and inserting at 2 gives A, C, B, the same as move(1, 2)
// on the list. An unknown child or a target outside the list changes nothing.
void ExtendIoMappingRootComponent::move(ExtendIoMappingComponent *child, int step)
{
    const int j = m_children.indexOf(child);
    if (j < 0 || j + step < 0 || j + step >= m_children.size())
        return;
    if (step < 0)
        m_config->moveExtendModuleUp(child->mapping());
    else
        m_config->moveExtendModuleDown(child->mapping());
    if (m_item) {
        TreeItemWithComponent *item = child->treeItem();
        const int i = m_item->indexOfChild(item);
        if (i >= 0) {
            m_item->takeChild(i);
            m_item->insertChild(i + step, item);
        }
    }
    m_children.move(j, j + step);
    m_config->assignIoAddresses();
}

void ExtendIoMappingRootComponent::moveModuleUp(ExtendIoMappingComponent *child) { move(child, -1); }

void ExtendIoMappingRootComponent::moveModuleDown(ExtendIoMappingComponent *child) { move(child, 1); }

bool ExtendIoMappingRootComponent::canMoveUp(ExtendIoMappingComponent *child) const
{
    return m_children.indexOf(child) > 0;
}

bool ExtendIoMappingRootComponent::canMoveDown(ExtendIoMappingComponent *child) const
{
    const int i = m_children.indexOf(child);
    // An unknown child has index -1, which the upper bound alone would let through when the list
    // is not empty.
    return i >= 0 && i < m_children.size() - 1;
}

// Compares the dialog's result with the present modules name by name, counting duplicates. With A,
// A, B present and A, C chosen, the first A uses up the chosen A, the second A and B are each put
// up for deletion, and C is added. A module whose deletion the user declines stays. Kept modules
// keep their order, whatever order the dialog showed.
void ExtendIoMappingRootComponent::addExtensionDevice()
{
    DialogAddExtendDevice dialog(m_config->extensionCatalogue());
    dialog.setSelectedModules(moduleNames());
    if (handedPrompts(m_config->prompts(), "The extensions node").exec(&dialog) != QDialog::Accepted)
        return;
    QStringList chosen = dialog.selectedModules();
    // The loop runs over a copy because deleteMyself takes the node out of m_children.
    const QList<ExtendIoMappingComponent *> current = m_children;
    for (ExtendIoMappingComponent *child : current) {
        if (chosen.contains(child->name()))
            chosen.removeOne(child->name());
        else
            child->deleteMyself();
    }
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    for (const QString &name : qAsConst(chosen))
        if (!QString(name).remove(blanks).isEmpty())
            addModule(name);
}
