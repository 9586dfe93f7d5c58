// Extracts a resource archive into a folder, all or nothing: entries that
// would land outside the folder are refused, and nothing in the folder
// changes unless every entry was read in full.
#pragma once

#include <QString>
#include <QStringList>

class ResourceUnpacker
{
public:
    // True when every entry was extracted; otherwise error tells why and the folder is as it was.
    static bool extractArchive(
        const QString &archive, const QString &folder, QString *error = nullptr, QStringList *extracted = nullptr);

    // The entry's path relative to the folder, or an empty text when it would leave the folder.
    static QString safeEntryPath(const QString &entryName);
};
