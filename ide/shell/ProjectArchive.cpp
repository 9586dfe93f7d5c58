/*
 * Packs a project's files into a zip beside the project file and has that zip joined to the
 * download image. zipProjectFiles() selects the files, builds the zip in memory and writes it out;
 * appendProjectArchive() passes the resulting path on to ProgramCompiler. An empty path means that
 * there is nothing to join.
 */
#include "ProjectArchive.h"

#include "compile/ProgramCompiler.h"
#include "foundation/FileWrite.h"
#include "foundation/Utils.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

ProjectArchive::ProjectArchive(const QString &projectFilePath, const QString &programDir)
    : m_projectFile(projectFilePath), m_programDir(programDir)
{
}

QString ProjectArchive::zipProjectFiles(QString *error) const
{
    const QString file = m_projectFile;
    // An unsaved project has no path, and one below cfg/Templates is a template; neither is
    // packed.
    if (file.isEmpty() || file.contains(m_programDir + QStringLiteral("/cfg/Templates")))
        return QString();
    const QString p = QFileInfo(file).absolutePath();
    QStringList kept;
    const QFileInfoList entries = QDir(p).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &e : entries) {
        const QString suffix = e.suffix().toLower();
        if (suffix == QLatin1String("xml") || suffix == QLatin1String("vantrelprj"))
            kept << e.absoluteFilePath();
    }
    if (kept.isEmpty())
        return QString();
    // baseName() ends at the first dot: "a.b.vantrelprj" gives "a.zip".
    const QString archive = p + QLatin1Char('/') + QFileInfo(file).baseName() + QStringLiteral(".zip");
    // The old archive goes first, so a failure below cannot leave an outdated one in place.
    QFile::remove(archive);
    // Packed in memory, then written as every file is: a full disk leaves no broken archive.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate))
            return QString();
        for (const QString &path : qAsConst(kept)) {
            QFile in(path);
            QuaZipFile out(&zip);
            if (!in.open(QIODevice::ReadOnly)
                || !out.open(QIODevice::WriteOnly, QuaZipNewInfo(QFileInfo(path).fileName(), path)))
                return QString();
            const QByteArray content = in.readAll();
            if (out.write(content) != content.size())
                return QString();
            out.close();
            // Closing finishes the entry, so its error can be read only afterwards.
            if (out.getZipError() != UNZ_OK)
                return QString();
        }
        zip.close();
        if (zip.getZipError() != UNZ_OK)
            return QString();
    }
    if (!writeFileWhole(archive, bytes, error))
        return QString();
    return !isInvalidZip(archive) ? archive : QString();
}

bool ProjectArchive::appendProjectArchive(QString *error) const
{
    QString why;
    const QString archive = zipProjectFiles(&why);
    // An empty reason counts as success: a project that is not packed leaves the image as it is
    // and still returns true.
    bool ok = why.isEmpty();
    if (!archive.isEmpty() && !ProgramCompiler::appendImageSection(archive, &why))
        ok = false;
    if (!ok && error)
        *error = why;
    return ok;
}
