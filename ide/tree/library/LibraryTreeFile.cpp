/*
 * Flattens the nested folders of the XML file into one list plus lookups by standard name, from
 * which the tree widget makes its items. parse checks the root and the tree element, then
 * readFolder descends and identifies each folder by its position in the list. typeConversionFolder
 * serves names that have no entry of their own.
 */
#include "LibraryTreeFile.h"

#include <QDomDocument>
#include <QFile>

#include "foundation/Utils.h"
#include "foundation/XmlDocumentReader.h"

namespace {
void readFolder(LibraryTreeFile &file, const QDomElement &element, int parent)
{
    LibraryTreeFile::FolderRecord folder;
    folder.name = element.attribute(QStringLiteral("Name"));
    folder.isSpecial = element.attribute(QStringLiteral("isSpecialFolder")).compare(QLatin1String("TRUE"),
                                                                                    Qt::CaseInsensitive) == 0;
    folder.hasDescription = element.hasAttribute(QStringLiteral("Describe"));
    folder.description = element.attribute(QStringLiteral("Describe"));
    folder.parent = parent;
    // Taken before the append, so it is this folder's own position. If A contains B and C follows
    // A, then A gets 0 with parent -1, B gets 1 with parent 0, and C gets 2 with parent -1. An
    // index also stays valid when the recursion makes the vector grow, unlike a reference.
    const int index = file.folders.size();
    file.folders << folder;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("Folder")) {
            readFolder(file, child, index);
        } else if (child.tagName() == QLatin1String("Subroutine")) {
            const QString standardName = child.attribute(QStringLiteral("LibStandardName"));
            const QString icon = child.attribute(QStringLiteral("itemIcon"));
            if (!isBlank(icon))
                file.iconByStandardName.insert(standardName, icon);
            // Such an entry stands for all functions whose names start with it, so it goes into
            // the ordered list and not into the hashes. An empty prefix would match every name and
            // is left out.
            if (child.attribute(QStringLiteral("isIecTypeConv")) == QLatin1String("TRUE")) {
                if (!standardName.isEmpty())
                    file.typeConversionFolders << qMakePair(standardName, index);
                continue;
            }
            // insert replaces, so a standard name listed twice keeps its later folder and texts.
            file.folderByStandardName.insert(standardName, index);
            file.infoByStandardName.insert(standardName,
                                           LibTreeItemInfo{standardName, child.attribute(QStringLiteral("Name")),
                                                           child.attribute(QStringLiteral("Describ"))});
        }
    }
}
} // namespace

LibraryTreeFile LibraryTreeFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LibraryTreeFile();
    return parse(file.readAll());
}

LibraryTreeFile LibraryTreeFile::parse(const QByteArray &content)
{
    LibraryTreeFile file;
    QDomDocument document;
    if (!XmlDocumentReader::parse(content, &document))
        return file;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("LibraryTreee"))
        return file;
    const QDomElement tree = xmlFindChildElement(root, QStringLiteral("FBDTree"));
    if (tree.isNull())
        return file;
    for (QDomElement child = tree.firstChildElement(QStringLiteral("Folder")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("Folder")))
        readFolder(file, child, -1);
    return file;
}

int LibraryTreeFile::typeConversionFolder(const QString &name) const
{
    // The first match wins, so the order in the file counts. With "BOOL_" for folder 3 before
    // "ALL" for folder 5, "BOOL_TO_INT" gives 3 and "INT_TO_REAL" gives 5; with "ALL" first, both
    // would give 5.
    for (const QPair<QString, int> &entry : typeConversionFolders)
        if (entry.first == QLatin1String("ALL") || name.startsWith(entry.first))
            return entry.second;
    return -1;
}
