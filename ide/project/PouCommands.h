// The document side of the POU commands of the project tree: import from a
// library file, copy to and paste from the clipboard.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class PlcPou;
class Project;
class QMimeData;

namespace PouCommands {
extern const QString clipboardFormat;

// The POUs of a ".poulib" file, each with a unique name; none when it cannot be read.
// A POU whose name cannot be taken as it stands is left out, the reason added to refusals.
QList<PlcPou *> importPous(Project *project, const QString &libraryPath, QStringList *refusals = nullptr);
// "root" holding a copy of the POU's element, UTF-8, indent one; empty for an unknown POU.
QByteArray clipboardText(Project *project, const QString &pouName);
PlcPou *pasteText(Project *project, const QByteArray &text, QStringList *refusals = nullptr);
void copyPou(Project *project, const QString &pouName);
PlcPou *pastePou(Project *project, QStringList *refusals = nullptr);
PlcPou *pasteMimeData(Project *project, const QMimeData *data, QStringList *refusals = nullptr);
} // namespace PouCommands
