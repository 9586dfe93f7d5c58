// The library tree file ("customLibTree.xml"): which folders the library pane
// shows and where each standard function and standard-library block goes, with
// its display name, description and icon. Read only; nothing here is a widget.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include "LibTreeStandardItem.h"

struct LibraryTreeFile
{
    struct FolderRecord
    {
        QString name;
        bool isSpecial = false;
        bool hasDescription = false;
        QString description;
        int parent = -1; // index of the enclosing folder, -1 at the top
    };

    // In document order; a folder comes before its children.
    QVector<FolderRecord> folders;
    QHash<QString, int> folderByStandardName;
    QHash<QString, LibTreeItemInfo> infoByStandardName;
    // Name prefix (or "ALL") -> folder, in document order.
    QList<QPair<QString, int>> typeConversionFolders;
    QHash<QString, QString> iconByStandardName;

    // Nothing is loaded from a missing or malformed file, another root than
    // "LibraryTreee" or a root without "FBDTree".
    static LibraryTreeFile read(const QString &path);
    static LibraryTreeFile parse(const QByteArray &content);
    // The type-conversion folder of a function name, -1 when none.
    int typeConversionFolder(const QString &name) const;
};
