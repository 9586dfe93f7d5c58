/*
 * Unpacks a zip archive in two passes over its entries. The first only reads names and declared
 * sizes and refuses the archive before anything on disk is touched. The second creates folders and
 * writes each file through a FileWrite, which a FileWriteBatch collects and commits at the end.
 * MadeFolders remembers the folders created on the way and removes them in its destructor, so each
 * early return after that point cleans up by itself until keep is called.
 */
#include "ResourceUnpacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "FileWrite.h"
#include "FileWriteBatch.h"

#include <memory>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

// Carries an entry from the first pass to the second: name finds it again in the archive, relative
// decides where it is written.
struct Entry
{
    QString name; // as stored in the archive
    QString relative; // checked path below the folder
    bool isDir = false;
};

// Returns false whatever happens, so that a caller can report and leave in one statement; a null
// error is allowed.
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
    // Comes first so that the checks below deal with a single separator; otherwise a part such as
    // '..\x' would pass as an ordinary name.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\0')))
        return QString();
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return QString(); // a drive letter
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &p : parts) {
        // Any '..' is refused, even in 'a/../b', which would stay inside. Empty parts and '.' are
        // just dropped: './a//b' becomes 'a/b'.
        if (p == QLatin1String(".."))
            return QString();
        if (p != QLatin1String("."))
            kept.append(p);
    }
    // A name made only of '.' parts ends up empty here, and extractArchive refuses it like one
    // that leaves the folder.
    return kept.join(QLatin1Char('/'));
}

qint64 ArchiveBounds::unpackedLimit(qint64 archiveSize) const
{
    qint64 limit = totalBytes;
    if (ratio > 0) {
        // The ratio yields at least ratioFloor, and totalBytes still caps it. An archive of 1000
        // bytes with ratio 100 and a floor of 1000000 may unpack to 1000000 bytes, or to 500000 if
        // totalBytes says so.
        const qint64 byRatio = qMax(ratioFloor, archiveSize * ratio);
        limit = limit > 0 ? qMin(limit, byRatio) : byRatio;
    }
    return limit;
}

namespace {

// Folders made for the archive go again when it is refused.
class MadeFolders
{
public:
    // Whether the top folder is new is recorded here, so the object must be created before the
    // first make.
    explicit MadeFolders(const QString &top) : m_top(top), m_topMade(!QFileInfo::exists(top)) {}
    ~MadeFolders()
    {
        if (m_kept)
            return;
        if (m_topMade) {
            QDir(m_top).removeRecursively();
            return;
        }
        // Goes from the newest folder to the oldest, so children go before their parents. rmdir
        // removes only empty folders, so one that holds something stays.
        for (auto it = m_made.crbegin(); it != m_made.crend(); ++it)
            QDir().rmdir(*it);
    }
    // Climbs from path to the nearest existing folder, then creates the missing ones from the top
    // down, as mkdir makes one level at a time. Each is recorded at once, so a failure halfway can
    // still be undone.
    bool make(const QString &path)
    {
        QStringList missing;
        for (QString p = QDir::cleanPath(path); !QFileInfo::exists(p); p = QFileInfo(p).absolutePath())
            missing.prepend(p);
        for (const QString &p : qAsConst(missing)) {
            if (!QDir().mkdir(p))
                return false;
            m_made << p;
        }
        return true;
    }
    void keep() { m_kept = true; }

private:
    QString m_top;
    bool m_topMade;
    bool m_kept = false;
    QStringList m_made;
};

QString sizeText(qint64 bytes) { return QString::number(bytes); }

} // namespace

bool ResourceUnpacker::extractArchive(const QString &archive, const QString &folder, QString *error,
                                      QStringList *extracted, const ArchiveBounds &bounds)
{
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(error, QStringLiteral("'%1' is not a readable zip archive").arg(archive));
    const qint64 limit = bounds.unpackedLimit(QFileInfo(archive).size());
    const QString tooLarge = QStringLiteral("'%1' would unpack to more than %2 bytes").arg(archive, sizeText(limit));

    // First pass: every name must stay inside the folder; what the entries say of their sizes must fit.
    QList<Entry> entries;
    qint64 declared = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        // Checked before the entry is added, so an archive with exactly the allowed number passes.
        if (bounds.entries > 0 && entries.size() >= bounds.entries)
            return fail(error, QStringLiteral("'%1' holds more than %2 entries").arg(archive).arg(bounds.entries));
        Entry e;
        e.name = zip.getCurrentFileName();
        e.isDir = e.name.endsWith(QLatin1Char('/')) || e.name.endsWith(QLatin1Char('\\'));
        e.relative = safeEntryPath(e.name);
        if (e.relative.isEmpty())
            return fail(error, QStringLiteral("entry '%1' of '%2' lies outside its folder").arg(e.name, archive));
        QuaZipFileInfo64 info;
        // A declared size is unsigned and could turn negative as a qint64, lowering the sum; the
        // cap at 2^62 prevents that.
        if (zip.getCurrentFileInfo(&info))
            declared += qint64(qMin<quint64>(info.uncompressedSize, quint64(1) << 62));
        if (limit > 0 && declared > limit)
            return fail(error, tooLarge);
        entries.append(e);
    }
    // The loop stops both at the end of the list and on a read error; only the error code tells
    // them apart.
    if (zip.getZipError() != UNZ_OK)
        return fail(error, QStringLiteral("'%1' is damaged").arg(archive));

    const QDir target(folder);
    MadeFolders made(target.absolutePath());
    if (!made.make(target.absolutePath()))
        return fail(error, QStringLiteral("cannot create '%1'").arg(folder));
    for (const Entry &e : qAsConst(entries)) {
        // Found out before any file is written: a file entry cannot take the place of an existing
        // folder.
        const QFileInfo info(target.filePath(e.relative));
        if (!e.isDir && info.isDir())
            return fail(error, QStringLiteral("entry '%1' would replace a folder").arg(e.name));
    }

    // Second pass: every entry written beside its place; they take their places together.
    // The sizes are counted as they come: an entry's header may lie.
    FileWriteBatch batch(target.absolutePath());
    QStringList done;
    qint64 total = 0;
    for (const Entry &e : qAsConst(entries)) {
        const QString dest = target.filePath(e.relative);
        // An archive need not list its folders, so the parent of each file is created as well.
        if (!made.make(e.isDir ? dest : QFileInfo(dest).absolutePath()))
            return fail(error, QStringLiteral("cannot create '%1'").arg(QFileInfo(dest).absolutePath()));
        if (e.isDir)
            continue;
        if (!zip.setCurrentFile(e.name))
            return fail(error, QStringLiteral("'%1' is damaged").arg(archive));
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("entry '%1' of '%2' cannot be read").arg(e.name, archive));
        auto out = std::make_unique<FileWrite>(dest, false);
        if (!out->open())
            return fail(error, out->errorString());
        char buf[65536];
        qint64 n = 0;
        while ((n = in.read(buf, sizeof buf)) > 0) {
            // The total runs over all entries and is tested before the write, so the chunk that
            // crosses the limit is not written.
            total += n;
            if (limit > 0 && total > limit)
                return fail(error, tooLarge);
            if (!out->write(buf, n))
                return fail(error, out->errorString());
        }
        // read gives 0 at the end of the entry and a negative number on failure, and both end the
        // loop.
        const bool readFailed = n < 0;
        in.close(); // checks the entry's CRC
        if (readFailed || in.getZipError() != UNZ_OK)
            return fail(error, QStringLiteral("entry '%1' of '%2' is damaged").arg(e.name, archive));
        if (!batch.adopt(std::move(out)))
            return fail(error, batch.errorString());
        done.append(dest);
    }
    if (!batch.commit())
        return fail(error, batch.errorString());
    // Only after the commit has succeeded; from here on the destructor leaves the folders in
    // place.
    made.keep();
    // Filled on success only, with the paths of files; folder entries are not listed.
    if (extracted)
        *extracted = done;
    return true;
}
