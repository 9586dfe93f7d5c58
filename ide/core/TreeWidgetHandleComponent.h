// The tree widget of a page: routes clicks, keys, context menus and drag and
// drop to the nodes of its items; the view itself never moves an item.
#pragma once

#include <QTreeWidget>

class TreeItemWithComponent;
class UserPrompts;

class TreeWidgetHandleComponent : public QTreeWidget
{
public:
    explicit TreeWidgetHandleComponent(QWidget *parent = nullptr);

    TreeItemWithComponent *itemWithComponentAt(const QPoint &position) const;
    // None unless exactly one item is selected.
    TreeItemWithComponent *singleSelectedItem() const;

    // The drop test and drop as a drag over the target item would run them.
    bool acceptsDrop(TreeItemWithComponent *target, const QMimeData *data) const;
    bool dropOnto(TreeItemWithComponent *target, const QMimeData *data);

    // What runs the drags and menus; its owner hands them before the tree is shown.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    UserPrompts *prompts() const { return m_prompts; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> items) const override;
    // Through the prompts, with the copy action only: the view never takes an item a node owns.
    void startDrag(Qt::DropActions supportedActions) override;

private:
    UserPrompts *m_prompts = nullptr;
};
