// Writes POUs as a PLC library file (".poulib"): a PLCopen envelope with only
// "pous". Written whole or not at all, so a failed export leaves an old file intact.
#pragma once

#include <QList>
#include <QString>

class PlcPou;

// False, with the reason, when there is no POU or the file cannot be written.
bool writePouLibrary(const QString &fileName, const QList<PlcPou *> &pous, QString *error = nullptr);
