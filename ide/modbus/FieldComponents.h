// The field tables in the configuration tree: the root "Field(Config)" that
// adds tables and lists every field variable, and one node per table with its
// editing page, rename, delete and the drop of a variable from another table.
#pragma once

#include <QList>
#include <QObject>

#include "core/ComponentInterfaces.h"

class FieldComponent;
class FieldRootTableModel;
class FieldTable;
class HandleSubWindow;
class ModbusConfigServices;
class QMdiArea;
class QMenu;
class QTableView;

// The root node: it owns the table components and its tree item, and is the table nodes' way to
// the configuration.
class FieldRootComponent : public QObject,
                           public ComponentBaseInterface,
                           public ForProjectTreeInterface,
                           public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    static constexpr int ComponentType = 36;
    static constexpr int ItemType = 31;

    FieldRootComponent(ModbusConfigServices *config, QMdiArea *mdiArea);
    ~FieldRootComponent() override;

    ModbusConfigServices *configuration() const { return m_config; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    QList<FieldComponent *> components() const { return m_components; }
    // Null until the overview page is built and again after it is destroyed.
    FieldRootTableModel *overviewModel() const { return m_overview; }
    HandleSubWindow *subWindow() const { return m_subWindow; }
    void moveVariable(const QString &name, const QString &address, FieldTable *target);
    // The table node leaves the list; it deletes itself.
    void forget(FieldComponent *component) { m_components.removeAll(component); }

    int componentType() const override { return ComponentType; }
    TreeItemWithComponent *treeItem() override;
    void showContextMenu(const QPoint &position) override;
    void doubleClicked() override;
    QWidget *createSubWindowWidget(QWidget *parent) override;
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    // The menu has no parent; the caller must delete it.
    QMenu *createContextMenu();

public slots:
    // Returns null when the configuration adds no table.
    FieldComponent *insertField();

private:
    ModbusConfigServices *m_config;
    QMdiArea *m_mdiArea;
    // Made by the first treeItem() call, deleted in the destructor.
    TreeItemWithComponent *m_item = nullptr;
    // Owned: whatever is still listed is deleted with the root, so a component that deletes itself
    // has to call forget() first.
    QList<FieldComponent *> m_components;
    HandleSubWindow *m_subWindow;
    FieldRootTableModel *m_overview = nullptr;
};

// The node of one table. It must be created on the heap, because deleteField() deletes it.
class FieldComponent : public QObject,
                       public ComponentBaseInterface,
                       public ForProjectTreeInterface,
                       public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    static constexpr int ComponentType = 37;
    // The same value as the root's item type; only ComponentType, 36 against 37, tells the two
    // nodes apart.
    static constexpr int ItemType = 31;

    FieldComponent(FieldTable *table, QMdiArea *mdiArea, FieldRootComponent *root);
    // Closes the page at once: its model is the table's.
    ~FieldComponent() override;

    FieldTable *table() const { return m_table; }
    HandleSubWindow *subWindow() const { return m_subWindow; }

    int componentType() const override { return ComponentType; }
    TreeItemWithComponent *treeItem() override;
    void showContextMenu(const QPoint &position) override;
    void clicked() override;
    // Looks only at the drag's format, so a drag accepted here can still be ignored by dropItem().
    bool canDrop(TreeItemWithComponent *target, const QMimeData *data) override;
    void dropItem(TreeItemWithComponent *target, const QMimeData *data) override;
    QWidget *createSubWindowWidget(QWidget *parent) override;
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    QMenu *createContextMenu();

public slots:
    void renameField();
    // The component no longer exists when this returns; callers must not use their pointer
    // afterwards.
    void deleteField();

private:
    // Not owned: deleteField() has the configuration remove it, and the destructor leaves it
    // alone.
    FieldTable *m_table;
    TreeItemWithComponent *m_item = nullptr;
    HandleSubWindow *m_subWindow;
    // Has to outlive this component, since menus, renames, deletions and drops all reach the
    // configuration through it.
    FieldRootComponent *m_root;
};
