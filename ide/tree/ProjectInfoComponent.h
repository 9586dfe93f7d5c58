// The root node of the programming tree: the project, with its property page as
// sub-window and the POU commands in its context menu; POUs and folders dragged
// onto it move directly under it.
#pragma once

#include "ProjectTreeNode.h"

class HandleSubWindow;
class ProjectManager;
class QMdiArea;
class QMenu;
class QMimeData;
class QTreeWidgetItem;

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
    void showContextMenu(const QPoint &position) override;
    bool canDrop(TreeItemWithComponent *source, const QMimeData *data) override;
    void dropItem(TreeItemWithComponent *source, const QMimeData *data) override;

    // A new POU at the project root; none when the name was refused or cancelled.
    ProjectTreeNode *newPou(PouCreation kind);

public slots:
    ProjectTreeNode *newProgram() { return newPou(PouCreation::Program); }
    ProjectTreeNode *newFunction() { return newPou(PouCreation::Function); }
    ProjectTreeNode *newFb() { return newPou(PouCreation::FunctionBlock); }
    ProjectTreeNode *newFolder();
    ProjectTreeNode *pastePou();
    void importPous();

protected:
    int itemType() const override { return ProjectInfoItemType; }
    QString itemText() const override;
    void fillItem(TreeItemWithComponent *item) override;

private:
    ProjectManager *m_manager;
    QMdiArea *m_mdiArea;
    HandleSubWindow *m_subWindow;
};

// The commands the root and the folders share, each placing what it makes under item.
namespace PouTreeCommands {
ProjectTreeNode *placeUnder(QTreeWidgetItem *item, ProjectTreeNode *node);
ProjectTreeNode *newPou(ProjectManager *manager, QTreeWidgetItem *item, PouCreation kind);
ProjectTreeNode *newFolder(ProjectManager *manager, QTreeWidgetItem *item);
ProjectTreeNode *pastePou(ProjectManager *manager, QTreeWidgetItem *item);
void importPous(ProjectManager *manager, QTreeWidgetItem *item);
// True when the clipboard holds a copied POU.
bool canPaste();
} // namespace PouTreeCommands

// A POU or folder item may move under a project or folder item, never into
// itself or where it already is; only a drag of this tree's own selection, whose
// item is of the kind the payload names, moves anything.
bool canMoveTreeItem(QTreeWidgetItem *target, TreeItemWithComponent *source, const QMimeData *data);
void moveTreeItem(QTreeWidgetItem *target, TreeItemWithComponent *source);
