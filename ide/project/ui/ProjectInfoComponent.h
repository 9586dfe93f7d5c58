// The root node of the programming tree (the project) and the user folders;
// both offer the POU commands of their context menu.
#pragma once

#include "ProjectTreeNode.h"

class ProjectManager;
class QMdiArea;
class QMenu;

class HandleSubWindow;

enum class PouCreation { Program, Function, FunctionBlock };

class ProjectInfoComponent : public ProjectTreeNode, public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    ProjectInfoComponent(ProjectManager *manager, QMdiArea *mdiArea);
    // The property frame refers to the manager: it goes with the node.
    ~ProjectInfoComponent() override;
    int componentType() const override { return ProjectInfoComponentType; }
    void doubleClicked() override;
    QWidget *createSubWindowWidget(QWidget *parent) override;
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    HandleSubWindow *subWindowHolder() const { return m_subWindow; }
    // A new POU at the project root; none when the name was refused or cancelled.
    ProjectTreeNode *newPou(PouCreation kind);
    ProjectTreeNode *newProgram() { return newPou(PouCreation::Program); }
    ProjectTreeNode *newFunction() { return newPou(PouCreation::Function); }
    ProjectTreeNode *newFb() { return newPou(PouCreation::FunctionBlock); }
    void showContextMenu(const QPoint &position) override;
    bool canDrop(TreeItemWithComponent *source, const QMimeData *data) override;
    void dropItem(TreeItemWithComponent *source, const QMimeData *data) override;

protected:
    int itemType() const override { return ProjectInfoItemType; }
    QString itemText() const override;
    void fillItem(TreeItemWithComponent *item) override;

private:
    ProjectManager *m_manager;
    QMdiArea *m_mdiArea;
    HandleSubWindow *m_subWindow;
};

class ProjectFolderComponent : public ProjectTreeNode
{
    Q_OBJECT
public:
    ProjectFolderComponent(ProjectManager *manager, const QString &name);
    int componentType() const override { return ProjectFolderComponentType; }
    QString name() const { return m_name; }
    // A new POU inside this folder.
    ProjectTreeNode *newPou(PouCreation kind);
    void showContextMenu(const QPoint &position) override;
    QMimeData *createMimeData() override;
    bool canDrop(TreeItemWithComponent *source, const QMimeData *data) override;
    void dropItem(TreeItemWithComponent *source, const QMimeData *data) override;
    // Writes the POUs of the folder, subfolders included, as a PLC library file.
    void exportFloderPou();
    // The same into the given file; false when it cannot be written or the folder has no POU.
    bool exportPous(const QString &fileName);

protected:
    int itemType() const override { return FolderItemType; }
    QString itemText() const override { return m_name; }

private:
    ProjectManager *m_manager;
    QString m_name;
};

// The commands a project or folder node offers, adding what they make under item.
void addPouCommandActions(QMenu *menu, ProjectManager *manager, QTreeWidgetItem *item);
// POU and folder items may move under a project or folder item, but never into themselves.
bool canMoveTreeItem(QTreeWidgetItem *target, TreeItemWithComponent *source, const QMimeData *data);
void moveTreeItem(QTreeWidgetItem *target, TreeItemWithComponent *source);
