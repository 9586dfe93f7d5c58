// Reads PLC library files (".poulib" and the standard block libraries) and the
// standard-function table.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "LibraryRecords.h"

// Turns library files and the standard-function table into lists of records through static
// functions, so no object is needed.
class QXmlStreamReader;

class PouLibraryReader
{
public:
    static QList<FuncBlockPara> readPouLibrary(const QString &path);
    static QList<IECStandardFuncPara> loadStandardFunctions(const QString &path);
    static QList<IECStandardFuncPara> parseStandardFunctionLine(const QStringList &fields);

private:
    // The private readers share one stream, passed by reference. It moves forward only, so each
    // has to leave it where its caller expects to read on.
    static FuncBlockPara readPou(QXmlStreamReader &xml);
    static void readInterface(QXmlStreamReader &xml, FuncBlockPara &record);
    static FuncBlockVarPara readVariable(QXmlStreamReader &xml);
    static QString readType(QXmlStreamReader &xml);
    static QString readDescription(QXmlStreamReader &xml);
    static QString readInitialValue(QXmlStreamReader &xml);
};
