// The project's archive for the download image: the project file and the XML
// files beside it, packed flat by name into the project folder's
// "<base name>.zip". Projects of the program's templates are never packed.
#pragma once

#include <QString>

class ProjectArchive
{
public:
    // programDir: the IDE's program folder, whose templates are never archived.
    ProjectArchive(const QString &projectFilePath, const QString &programDir);

    // The archive's path, or empty when there is none; error says why a write failed.
    QString zipProjectFiles(QString *error = nullptr) const;
    // The archive packed and joined to the download image as its part 'f', the
    // archive file then gone; false, with error, when either write failed.
    bool appendProjectArchive(QString *error = nullptr) const;

private:
    QString m_projectFile;
    QString m_programDir;
};
