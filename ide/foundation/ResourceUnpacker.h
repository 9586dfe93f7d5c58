// Extracts an archive into a folder, all or nothing: entries that would land
// outside the folder are refused, an archive that would unpack past its bounds
// is refused whole, and nothing in the folder changes unless every entry was
// read in full (a folder made for it is removed again).
#pragma once

#include <QString>
#include <QStringList>

// How far an archive from outside may unpack; 0 leaves a bound open.
struct ArchiveBounds
{
    qint64 totalBytes = 0; // all entries unpacked
    int entries = 0;
    int ratio = 0; // unpacked bytes per byte of the archive file
    qint64 ratioFloor = 0; // so much may always unpack, whatever the ratio says

    // The most the archive of that size may unpack to; 0 for no bound.
    qint64 unpackedLimit(qint64 archiveSize) const;
};

class ResourceUnpacker
{
public:
    // True when every entry was extracted; otherwise error tells why and the folder is as it was.
    static bool extractArchive(const QString &archive, const QString &folder, QString *error = nullptr,
                               QStringList *extracted = nullptr, const ArchiveBounds &bounds = ArchiveBounds());

    // The entry's path relative to the folder, or an empty text when it would leave the folder.
    static QString safeEntryPath(const QString &entryName);
};
