// The folder structure of the programming tree, kept in the "folders" element of
// "plc.xml". POUs directly under the project node are not listed.
#pragma once

#include <QDomElement>
#include <QList>
#include <QStringList>

struct ProjectFolderNode
{
    QString name;
    QList<ProjectFolderNode> folders;
    QStringList pous;

    bool operator==(const ProjectFolderNode &other) const
    {
        return name == other.name && folders == other.folders && pous == other.pous;
    }
};

// Rebuilds the element from the tree's folders.
void writeProjectFolders(QDomElement folders, const QList<ProjectFolderNode> &nodes, const QStringList &rootPous = {});
// The folders of the element; POUs directly inside it go to rootPous.
QList<ProjectFolderNode> readProjectFolders(const QDomElement &folders, QStringList *rootPous = nullptr);
