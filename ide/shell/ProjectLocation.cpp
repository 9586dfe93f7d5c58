/*
 * Decides where a project lives on disk and fills a new project folder from an example. The checks
 * only look at the file system; defaultProjectBaseDir() may create the fallback folder, and
 * copyExampleProject() does the real writing through copyWritable(). Results come back as values,
 * and reasons as text in the caller's strings, so no message is shown from here. The string
 * pointers are written without a null test and must be valid.
 */
#include "ProjectLocation.h"

#include "foundation/AppSettings.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString defaultProjectBaseDir()
{
    // A remembered folder is returned without looking whether it still exists;
    // checkProjectLocation() finds that out later. Only the fallback is created here, and an empty
    // result means that this failed.
    const QString last = AppSettings::instance()->getLastProjectDir();
    if (!isBlank(last))
        return last;
    const QString folder = documentsProjectDir() + QStringLiteral("/projectDir");
    if (!QDir().mkpath(folder))
        return QString();
    return folder;
}

QString projectFilePathFor(const QString &baseDir, const QString &name)
{
    return baseDir + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".vantrelprj");
}

// The order matters to callers: FolderExists is reported only after the name and the base folder
// have passed, so a caller that accepts an existing folder needs no further check. A plain file of
// that name counts as existing too.
LocationCheck checkProjectLocation(const QString &name, const QString &baseDir)
{
    static const QRegularExpression namePattern(QStringLiteral("^[a-zA-Z0-9_]{1,100}$"));
    if (!namePattern.match(name).hasMatch())
        return LocationCheck::BadName;
    if (baseDir.isEmpty() || !QFileInfo(baseDir).isDir())
        return LocationCheck::NoBaseFolder;
    if (QFileInfo::exists(baseDir + QLatin1Char('/') + name))
        return LocationCheck::FolderExists;
    return LocationCheck::Ok;
}

void locationWarning(LocationCheck check, QString *title, QString *text)
{
    switch (check) {
    case LocationCheck::BadName:
        *title = QStringLiteral("The file name entered is illegal!");
        *text = QStringLiteral("Please enter a valid file name.");
        break;
    case LocationCheck::NoBaseFolder:
        *title = QStringLiteral("Warning");
        *text = QStringLiteral("The destination diretory is invalid or not found.");
        break;
    case LocationCheck::FolderExists:
        *title = QStringLiteral("Warning");
        *text = QStringLiteral("The folder already exists!\nPlease choose another folder.");
        break;
    // Nothing to warn about: both strings stay as the caller passed them.
    case LocationCheck::Ok:
        break;
    }
}

QString freeProjectName(const QString &baseDir, const QString &name)
{
    // Each try starts from the original name: with Demo and Demo_1 present the result is Demo_2,
    // not Demo_1_1. The name is only looked up, not reserved.
    QString candidate = name;
    for (int n = 1; QFileInfo::exists(baseDir + QLatin1Char('/') + candidate); ++n)
        candidate = name + QLatin1Char('_') + QString::number(n);
    return candidate;
}

namespace {
// QFile::copy() does not overwrite, so an existing target has to be removed first.
bool copyWritable(const QString &from, const QString &to, QString *error)
{
    // A file of the same name in a folder the user chose to reuse is replaced.
    if (QFileInfo::exists(to) && !QFile::remove(to)) {
        *error = QStringLiteral("Cannot replace \"%1\".").arg(QDir::toNativeSeparators(to));
        return false;
    }
    QFile source(from);
    if (!source.copy(to)) {
        *error = QStringLiteral("Cannot copy \"%1\": %2").arg(QDir::toNativeSeparators(from), source.errorString());
        return false;
    }
    // The program folder may be read-only; the user's copy is not.
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
} // namespace

// Copies in three steps: the project file under its new name, the other files of the first level,
// then the subfolders. The first failure ends the work and leaves what was copied so far in the
// target folder.
QString copyExampleProject(const QString &exampleFile, const QString &baseDir, const QString &name, QString *error)
{
    const QFileInfo project(exampleFile);
    const QDir source(project.absolutePath());
    const QString target = QDir(baseDir).absoluteFilePath(name);
    if (!project.isFile()) {
        *error = QStringLiteral("The example project \"%1\" was not found.").arg(QDir::toNativeSeparators(exampleFile));
        return QString();
    }
    // The added slash keeps a sibling apart: for the example "/ex/Demo", the target "/ex/Demo/New"
    // is refused and "/ex/Demo2" is allowed. With equal paths, copyWritable() could remove the
    // example's own file before reading it.
    if (QFileInfo(target).absoluteFilePath().startsWith(source.absolutePath() + QLatin1Char('/'))
        || QFileInfo(target).absoluteFilePath() == source.absolutePath()) {
        *error = QStringLiteral("The new project cannot lie inside the example.");
        return QString();
    }
    if (!QDir().mkpath(target)) {
        *error = QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(target));
        return QString();
    }
    const QString newFile = target + QLatin1Char('/') + name + QStringLiteral(".vantrelprj");
    if (!copyWritable(project.absoluteFilePath(), newFile, error))
        return QString();
    // Without the Subdirectories flag this walk stays on the first level; folders are only noted
    // for the second walk.
    QDirIterator it(source.absolutePath(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    QStringList folders;
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString relative = source.relativeFilePath(entry.absoluteFilePath());
        // The project file is already in place under its new name; copying it here would add a
        // second one under the old name.
        if (relative == project.fileName())
            continue;
        // Build output belongs to the example's own builds, never to the copy.
        if (entry.isDir()) {
            // Only first-level names are compared, so "lib/build" is copied.
            if (relative != QLatin1String("build") && relative != QLatin1String("buildx86"))
                folders << relative;
            continue;
        }
        if (!copyWritable(entry.absoluteFilePath(), target + QLatin1Char('/') + relative, error))
            return QString();
    }
    // Subfolders of the example are copied whole, below the first level too.
    for (const QString &folder : folders) {
        QDirIterator sub(source.absoluteFilePath(folder), QDir::Files | QDir::NoSymLinks | QDir::Hidden,
                         QDirIterator::Subdirectories);
        while (sub.hasNext()) {
            const QFileInfo entry(sub.next());
            if (entry.isSymLink())
                continue;
            const QString to = target + QLatin1Char('/') + source.relativeFilePath(entry.absoluteFilePath());
            // The walk yields files only, so parent folders are made on demand: "lib/a/x.xml"
            // first needs "lib/a" in the target. A folder without files does not appear in the
            // copy.
            if (!QDir().mkpath(QFileInfo(to).absolutePath())) {
                *error = QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(QFileInfo(to).absolutePath()));
                return QString();
            }
            if (!copyWritable(entry.absoluteFilePath(), to, error))
                return QString();
        }
    }
    return newFile;
}
