#include "ResourceUnpacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

struct Entry
{
    QString name; // as stored in the archive
    QString relative; // checked path below the folder
    bool isDir = false;
};

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QString ResourceUnpacker::safeEntryPath(const QString &entryName)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\0')))
        return QString();
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return QString(); // a drive letter
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &p : parts) {
        if (p == QLatin1String(".."))
            return QString();
        if (p != QLatin1String("."))
            kept.append(p);
    }
    return kept.join(QLatin1Char('/'));
}

bool ResourceUnpacker::extractArchive(
    const QString &archive, const QString &folder, QString *error, QStringList *extracted)
{
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(error, QStringLiteral("'%1' is not a readable zip archive").arg(archive));

    // First pass: every name must stay inside the folder.
    QList<Entry> entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        Entry e;
        e.name = zip.getCurrentFileName();
        e.isDir = e.name.endsWith(QLatin1Char('/')) || e.name.endsWith(QLatin1Char('\\'));
        e.relative = safeEntryPath(e.name);
        if (e.relative.isEmpty())
            return fail(error, QStringLiteral("entry '%1' of '%2' lies outside its folder").arg(e.name, archive));
        entries.append(e);
    }
    if (zip.getZipError() != UNZ_OK)
        return fail(error, QStringLiteral("'%1' is damaged").arg(archive));

    const QDir target(folder);
    if (!target.exists() && !QDir().mkpath(folder))
        return fail(error, QStringLiteral("cannot create '%1'").arg(folder));
    for (const Entry &e : qAsConst(entries)) {
        const QFileInfo info(target.filePath(e.relative));
        if (!e.isDir && info.isDir())
            return fail(error, QStringLiteral("entry '%1' would replace a folder").arg(e.name));
    }

    // Second pass: read everything into a staging folder beside the targets.
    QTemporaryDir staging(target.filePath(QStringLiteral(".unpack-XXXXXX")));
    if (!staging.isValid())
        return fail(error, QStringLiteral("cannot write below '%1'").arg(folder));
    const QDir stage(staging.path());
    for (const Entry &e : qAsConst(entries)) {
        if (e.isDir)
            continue;
        if (!zip.setCurrentFile(e.name))
            return fail(error, QStringLiteral("'%1' is damaged").arg(archive));
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("entry '%1' of '%2' cannot be read").arg(e.name, archive));
        const QString staged = stage.filePath(e.relative);
        QDir().mkpath(QFileInfo(staged).absolutePath());
        QFile out(staged);
        if (!out.open(QIODevice::WriteOnly))
            return fail(error, QStringLiteral("cannot write '%1'").arg(staged));
        char buf[65536];
        qint64 n = 0;
        while ((n = in.read(buf, sizeof buf)) > 0) {
            if (out.write(buf, n) != n)
                return fail(error, QStringLiteral("cannot write '%1'").arg(staged));
        }
        const bool readFailed = n < 0;
        in.close(); // checks the entry's CRC
        if (readFailed || in.getZipError() != UNZ_OK)
            return fail(error, QStringLiteral("entry '%1' of '%2' is damaged").arg(e.name, archive));
        if (!out.flush())
            return fail(error, QStringLiteral("cannot write '%1'").arg(staged));
        out.close();
    }

    // Every entry is there: move them into place.
    QStringList done;
    for (const Entry &e : qAsConst(entries)) {
        const QString dest = target.filePath(e.relative);
        if (e.isDir) {
            QDir().mkpath(dest);
            continue;
        }
        QDir().mkpath(QFileInfo(dest).absolutePath());
        if (QFileInfo::exists(dest) && !QFile::remove(dest))
            return fail(error, QStringLiteral("cannot replace '%1'").arg(dest));
        if (!QFile::rename(stage.filePath(e.relative), dest))
            return fail(error, QStringLiteral("cannot place '%1'").arg(dest));
        done.append(dest);
    }
    if (extracted)
        *extracted = done;
    return true;
}
