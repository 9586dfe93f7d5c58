// A user folder of the programming tree: holds POUs and further folders, offers
// the root's creation commands, renames and deletes itself, and imports and
// exports PLC library files. It lives in the tree only; the project saves the
// arrangement from the items.
#pragma once

#include <QList>

#include "ProjectInfoComponent.h"

class PlcPou;

class ProjectFolderComponent : public ProjectTreeNode
{
    Q_OBJECT
public:
    ProjectFolderComponent(ProjectManager *manager, const QString &name);
    int componentType() const override { return ProjectFolderComponentType; }
    QString name() const { return m_name; }
    void showContextMenu(const QPoint &position) override;
    QMimeData *createMimeData() override;
    bool canDrop(TreeItemWithComponent *source, const QMimeData *data) override;
    void dropItem(TreeItemWithComponent *source, const QMimeData *data) override;

    ProjectTreeNode *newPou(PouCreation kind);
    // The POUs below the folder, depth first in the order of the items.
    QList<PlcPou *> collectPous();
    // The POUs below the folder into the file; false, with the reason, when there
    // is none or it cannot be written.
    bool exportPous(const QString &fileName, QString *error = nullptr);
    // Both delete this node.
    void deleteWithContents();
    void deleteKeepingContents();

public slots:
    ProjectTreeNode *newProgram() { return newPou(PouCreation::Program); }
    ProjectTreeNode *newFunction() { return newPou(PouCreation::Function); }
    ProjectTreeNode *newFb() { return newPou(PouCreation::FunctionBlock); }
    ProjectTreeNode *newFolder();
    ProjectTreeNode *pastePou();
    void importPous();
    // Asks for a file; a failed write warns.
    void exportFloderPou();
    void renameAction();
    void deleteAction();

protected:
    int itemType() const override { return FolderItemType; }
    QString itemText() const override { return m_name; }
    void fillItem(TreeItemWithComponent *item) override;

private:
    ProjectManager *m_manager;
    QString m_name;
};
