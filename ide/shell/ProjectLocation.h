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

// A name for a new project in the base folder: the name itself when no folder of that name is
// there, otherwise the first free of name_1, name_2, ...
QString freeProjectName(const QString &baseDir, const QString &name);

// Copies the project folder of the example project file to baseDir/name: its files and
// subfolders without the build folders and links, the project file as name.vantrelprj, every
// copy writable by the user. The example stays untouched. The new project file, or empty with
// the reason in *error.
QString copyExampleProject(const QString &exampleFile, const QString &baseDir, const QString &name,
                           QString *error);
