// The blocks every project may call: the standard functions of "/cfg/iec_std.csv"
// and the standard block libraries beside the converter, read from the program
// folder, and the order in which they fill the block catalogue.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "LibraryRecords.h"

class PouInterfaceStore;

using BlockLibrary = QPair<QString, QList<FuncBlockPara>>; // file name, blocks

namespace BlockLibraries {
QString standardFunctionTablePath(const QString &programFolder);
QString standardLibraryFolder(const QString &programFolder);
QList<IECStandardFuncPara> loadStandardFunctions(const QString &programFolder);
// Every "*.xml" of the folder, in name order, one list per file.
QList<BlockLibrary> loadStandardLibraries(const QString &programFolder);
// Cleared, then standard functions, standard libraries, user libraries.
void fillCatalogue(PouInterfaceStore *store, const QList<IECStandardFuncPara> &functions,
    const QList<BlockLibrary> &standardLibraries, const QList<BlockLibrary> &userLibraries);
} // namespace BlockLibraries
