// Rules shared by the dialogs that name a project and choose its folder.
#pragma once

#include <QString>

// app/lastProjDir, or the default project folder below the documents (created when missing).
QString defaultProjectBaseDir();

// baseDir/name/name.vantrelprj: every project lives in a folder of its own name.
QString projectFilePathFor(const QString &baseDir, const QString &name);

enum class LocationCheck { Ok, BadName, NoBaseFolder, FolderExists };
LocationCheck checkProjectLocation(const QString &name, const QString &baseDir);
// The warning title and text of a refused location.
void locationWarning(LocationCheck check, QString *title, QString *text);
