/*
 * Converts between the nested folder lists of the programming tree and the "folders" XML element,
 * recursing one level per folder in both directions. Writing replaces the element's whole content.
 * Reading treats the element itself as an unnamed top folder, so its direct "pou" children come
 * out as the root POUs.
 */
#include "ProjectFolders.h"

#include "foundation/Utils.h"

namespace {
void writeLevel(QDomElement parent, const QList<ProjectFolderNode> &nodes, const QStringList &pous)
{
    for (const ProjectFolderNode &node : nodes) {
        QDomElement folder = xmlCreateElement(parent, QStringLiteral("folder"));
        folder.setAttribute(QStringLiteral("name"), node.name);
        writeLevel(folder, node.folders, node.pous);
    }
    // Folders are written before the POUs of the same level, so a mixed order of the two in the
    // XML is not kept.
    for (const QString &pou : pous)
        xmlCreateElement(parent, QStringLiteral("pou")).setAttribute(QStringLiteral("name"), pou);
}

ProjectFolderNode readFolder(const QDomElement &element)
{
    ProjectFolderNode node;
    node.name = element.attribute(QStringLiteral("name"));
    // Children with other tags are skipped.
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == QLatin1String("folder"))
            node.folders << readFolder(c);
        else if (c.tagName() == QLatin1String("pou"))
            node.pous << c.attribute(QStringLiteral("name"));
    }
    return node;
}
} // namespace

void writeProjectFolders(QDomElement folders, const QList<ProjectFolderNode> &nodes, const QStringList &rootPous)
{
    if (folders.isNull())
        return;
    xmlRemoveChildren(folders);
    writeLevel(folders, nodes, rootPous);
}

QList<ProjectFolderNode> readProjectFolders(const QDomElement &folders, QStringList *rootPous)
{
    const ProjectFolderNode top = readFolder(folders);
    if (rootPous)
        *rootPous = top.pous;
    return top.folders;
}
