/*
 * Finds the block files below the program folder, has PouLibraryReader parse them and passes the
 * results to the store. Loading and filling are separate steps, so lists loaded once can fill a
 * catalogue again without reading the files.
 */
#include "BlockLibraries.h"

#include <QDir>

#include "PouInterfaceStore.h"
#include "PouLibraryReader.h"

namespace BlockLibraries {
QString standardFunctionTablePath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/cfg/iec_std.csv");
}

QString standardLibraryFolder(const QString &programFolder)
{
    return programFolder + QStringLiteral("/xml2bin/pouconv/plcopen");
}

QList<IECStandardFuncPara> loadStandardFunctions(const QString &programFolder)
{
    return PouLibraryReader::loadStandardFunctions(standardFunctionTablePath(programFolder));
}

QList<BlockLibrary> loadStandardLibraries(const QString &programFolder)
{
    // The program folder may be read-only: a missing folder just holds no library.
    QList<BlockLibrary> libraries;
    const QDir folder(standardLibraryFolder(programFolder));
    // The entries are bare file names: they label the library as they are, and need filePath()
    // before they can be read.
    const QStringList files = folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        libraries << BlockLibrary(file, PouLibraryReader::readPouLibrary(folder.filePath(file)));
    return libraries;
}

void fillCatalogue(PouInterfaceStore *store, const QList<IECStandardFuncPara> &functions,
    const QList<BlockLibrary> &standardLibraries, const QList<BlockLibrary> &userLibraries)
{
    // Clearing first keeps blocks of an earlier fill from staying beside the new ones.
    store->clear();
    store->addStandardFunctions(functions);
    for (const BlockLibrary &library : standardLibraries)
        store->addLibraryBlocks(library.second, false);
    // The flag true marks these blocks as coming from a user library.
    for (const BlockLibrary &library : userLibraries)
        store->addLibraryBlocks(library.second, true);
}
} // namespace BlockLibraries
