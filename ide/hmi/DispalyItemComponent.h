// The tree row of one item of a page: it follows the item's selection,
// deletion and reordering and shows the item's properties.
#pragma once

#include "core/ComponentInterfaces.h"

#include <QObject>
#include <QPointer>

class DisplayGraphicsObject;
class DisplayItemModel;
class DisplayPageComponent;

class DispalyItemComponent : public QObject, public ComponentBaseInterface, public ForProjectTreeInterface
{
    Q_OBJECT
public:
    DispalyItemComponent(DisplayPageComponent *pageNode, DisplayGraphicsObject *item);
    ~DispalyItemComponent() override;

    int componentType() const override { return 45; }
    TreeItemWithComponent *treeItem() override;
    void showContextMenu(const QPoint &pos) override;
    void doubleClicked() override;
    // Selecting the row selects the item on its page and shows its properties.
    void clicked() override;

    DisplayGraphicsObject *item() const { return m_item; }
    DisplayItemModel *propertyModel() const { return m_model; }

public slots:
    void deleteMyself();
    void handleItemSelected();
    void deleteThisItemAll();
    void uptableShow(int row);
    void moveToLast(int fromIndex);
    void moveToFirst(int fromIndex);
    void moveItemTree(int fromIndex, int toIndex);
    void moveUp();
    void moveDown();

private:
    void moveRow(int to);
    DisplayPageComponent *m_pageNode;
    QPointer<DisplayGraphicsObject> m_item;
    TreeItemWithComponent *m_treeItem = nullptr;
    DisplayItemModel *m_model = nullptr;
};
