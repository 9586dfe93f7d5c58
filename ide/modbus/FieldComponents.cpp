/*
 * Joins the field tables of the configuration to their tree nodes and pages. The root builds one
 * component per existing table and one more for each table added later; tree items are made on
 * first request, and pages through createSubWindowWidget. Renames, deletions and drops go from a
 * table's node through the root to the configuration, which holds the tables. Since a page shows
 * its table's model, the page has to be closed before the table is removed.
 */
#include "FieldComponents.h"

#include "FieldRootTableModel.h"
#include "FieldTable.h"
#include "FieldTableModel.h"
#include "FieldVarWidget.h"
#include "core/HandleSubWindow.h"
#include "ModbusConfigServices.h"
#include "ModbusIcons.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"

#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QTreeWidget>

namespace {
const QString tableIcon = QStringLiteral(":/VantrelIcon/io_config.png");

} // namespace

// ---- root ----

FieldRootComponent::FieldRootComponent(ModbusConfigServices *config, QMdiArea *mdiArea)
    : m_config(config), m_mdiArea(mdiArea)
{
    initModbusIcons();
    for (FieldTable *table : config->fieldTables())
        m_components << new FieldComponent(table, mdiArea, this);
    m_subWindow = new HandleSubWindow(this, mdiArea);
}

// The table components go before the root's tree item because each deletes its own child item. The
// member list is emptied first, so components() shows no half-deleted entries meanwhile.
FieldRootComponent::~FieldRootComponent()
{
    m_subWindow->destroySubWindow();
    const QList<FieldComponent *> components = m_components;
    m_components.clear();
    qDeleteAll(components);
    deleteTreeItem(m_item);
    delete m_subWindow;
}

TreeItemWithComponent *FieldRootComponent::treeItem()
{
    if (!m_item) {
        m_item = new TreeItemWithComponent(this, ItemType);
        m_item->setText(0, tr("Field(Config)"));
        m_item->setIcon(0, QIcon(tableIcon));
        // Picks up the components made before the root had an item; insertField adds the later
        // ones itself.
        for (FieldComponent *c : qAsConst(m_components))
            m_item->addChild(c->treeItem());
    }
    return m_item;
}

QMenu *FieldRootComponent::createContextMenu()
{
    auto *menu = new QMenu;
    connect(menu->addAction(tr("Add filed")), &QAction::triggered, this, &FieldRootComponent::insertField);
    menu->addSeparator();
    return menu;
}

void FieldRootComponent::showContextMenu(const QPoint &position)
{
    // The caller of createContextMenu owns the menu, which has no parent, so it is deleted here.
    QMenu *menu = createContextMenu();
    handedPrompts(m_config->prompts(), "The field root node").menu(menu, position);
    delete menu;
}

FieldComponent *FieldRootComponent::insertField()
{
    FieldTable *table = m_config->addFieldTable();
    // Without a new table there is no node, and the caller gets null.
    if (!table)
        return nullptr;
    auto *component = new FieldComponent(table, m_mdiArea, this);
    m_components << component;
    // If the root has no item yet, nothing is lost: treeItem() adds all listed components when it
    // is first called.
    if (m_item)
        m_item->addChild(component->treeItem());
    return component;
}

void FieldRootComponent::doubleClicked()
{
    m_subWindow->showSubWindow();
    // The rows are set here and not when the page is built, so each double click refreshes the
    // list. The model is null while no page exists.
    if (m_overview)
        m_overview->setVariables(m_config->otherFieldTableVariables(nullptr));
}

QWidget *FieldRootComponent::createSubWindowWidget(QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_overview = new FieldRootTableModel(view);
    view->setModel(m_overview);
    // The model is a child of the view and dies with it; clearing the pointer keeps
    // doubleClicked() from filling a deleted model.
    connect(view, &QObject::destroyed, this, [this] { m_overview = nullptr; });
    return view;
}

QPair<QString, QIcon> FieldRootComponent::subWindowTitleAndIcon()
{
    TreeItemWithComponent *item = treeItem();
    return {item->text(0), item->icon(0)};
}

void FieldRootComponent::moveVariable(const QString &name, const QString &address, FieldTable *target)
{
    m_config->moveFieldVariables(name, address, target);
}

// ---- table ----

FieldComponent::FieldComponent(FieldTable *table, QMdiArea *mdiArea, FieldRootComponent *root)
    : m_table(table), m_subWindow(new HandleSubWindow(this, mdiArea)), m_root(root)
{
}

// The page is closed while the table and its model still exist, then the tree item and the window
// handler go. The table itself is not deleted here.
FieldComponent::~FieldComponent()
{
    m_subWindow->destroySubWindow();
    deleteTreeItem(m_item);
    delete m_subWindow;
}

TreeItemWithComponent *FieldComponent::treeItem()
{
    if (!m_item) {
        m_item = new TreeItemWithComponent(this, ItemType);
        m_item->setText(0, m_table->name());
        m_item->setIcon(0, QIcon(tableIcon));
    }
    return m_item;
}

QMenu *FieldComponent::createContextMenu()
{
    auto *menu = new QMenu;
    connect(menu->addAction(tr("Rename")), &QAction::triggered, this, &FieldComponent::renameField);
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, &FieldComponent::deleteField);
    return menu;
}

void FieldComponent::showContextMenu(const QPoint &position)
{
    QMenu *menu = createContextMenu();
    handedPrompts(m_root->configuration()->prompts(), "A field node").menu(menu, position);
    // The Delete entry can end in "delete this", so after the menu returns only the local pointer
    // is used, no member.
    menu->deleteLater();
}

void FieldComponent::clicked() { m_subWindow->showSubWindow(); }

QWidget *FieldComponent::createSubWindowWidget(QWidget *parent)
{
    // The model belongs to the table and is made once; a page opened again shows the same one.
    if (!m_table->model())
        m_table->createModel();
    return new FieldVarWidget(m_table->model(), parent);
}

QPair<QString, QIcon> FieldComponent::subWindowTitleAndIcon()
{
    TreeItemWithComponent *item = treeItem();
    return {item->text(0), item->icon(0)};
}

void FieldComponent::renameField()
{
    UserPrompts &prompts = handedPrompts(m_root->configuration()->prompts(), "A field node");
    bool accepted = false;
    const QString name = prompts.text(
        nullptr, tr("Rename Field"), tr("Please input new name:"), QLineEdit::Normal, QString(), &accepted);
    // Cancelling or an empty name ends the rename silently; an illegal or taken name gets a
    // warning, and nothing has changed by then.
    if (!accepted || name.isEmpty())
        return;
    if (!isValidIdentifier(name)) {
        prompts.warning(nullptr, QStringLiteral("warning"), QStringLiteral("The name is not legal!"));
        return;
    }
    if (m_root->configuration()->fieldTableNames().contains(name)) {
        prompts.warning(nullptr, QStringLiteral("warning"), QStringLiteral("Naming repetion!"));
        return;
    }
    m_table->setName(name);
    // The item's text is set before the window title is updated, because subWindowTitleAndIcon()
    // reads the title from the item.
    treeItem()->setText(0, name);
    m_subWindow->updateTitle();
}

void FieldComponent::deleteField()
{
    // Leaving the root's list first keeps the root's destructor from deleting this component a
    // second time.
    m_root->forget(this);
    // The page shows the table's model: it goes before the table.
    m_subWindow->destroySubWindow();
    m_root->configuration()->removeFieldTable(m_table);
    // This must stay the last statement, as no member exists after it. The destructor calls
    // destroySubWindow() once more, so that call has to bear repeating.
    delete this;
}

bool FieldComponent::canDrop(TreeItemWithComponent *, const QMimeData *data)
{
    const bool accepted = data && data->hasFormat(QString::fromLatin1(FieldTableModel::DragMimeType));
    // Besides answering, an accepted drag moves the tree's selection to this node, which shows
    // where the variable would land.
    if (accepted && m_item && m_item->treeWidget()) {
        m_item->treeWidget()->clearSelection();
        m_item->setSelected(true);
    }
    return accepted;
}

void FieldComponent::dropItem(TreeItemWithComponent *, const QMimeData *data)
{
    QString name, address;
    // A name the table already holds is ignored, which also covers a variable dropped on the table
    // it came from.
    if (!FieldTableModel::dragVariable(data, &name, &address) || m_table->containsVariable(name))
        return;
    m_root->moveVariable(name, address, m_table);
}
