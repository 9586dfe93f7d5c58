/*
 * Changes several files of one folder together, so that an interruption leaves a state that can be
 * completed. add() and adopt() collect finished parts beside their targets and remove() collects
 * paths; nothing visible changes until commit(). For more than one change, commit() first stores a
 * journal of the removals and renames, carries them out, syncs the folders and drops the journal.
 * recover() reads a journal left behind, finishes its renames and clears stray parts. In comparing
 * mode nothing is written, and m_differs tells whether the batch would change anything. The first
 * error stays and makes later calls fail.
 */
#include "FileWriteBatch.h"

#include "FileWrite.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

namespace {

// A whole journal has this header, one line per step with fields split by tabs, and the end line:
// "remove", tab, "old.txt" or "replace", tab, "a.txt.writing-ab12cd", tab, "a.txt".
const QByteArray journalHeader("vantrel-save 1");
const QByteArray journalEnd("end");

struct Journal
{
    QStringList removals; // relative to the folder
    QList<QPair<QString, QString>> renames; // part, target; relative to the folder
};

// A path the journal may name: inside the folder, in '/' form.
bool isInsidePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || path.contains(QChar(0)))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &p : parts)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return false;
    return true;
}

// Only a journal this class wrote is acted on: whole, and naming parts of its own targets.
bool parseJournal(const QByteArray &text, Journal *journal)
{
    QList<QByteArray> lines = text.split('\n');
    // The text ends in a newline, so split() leaves an empty last element and the end line is the
    // one before it. A journal cut short lacks one of these and is refused; three elements are a
    // journal without steps.
    if (lines.size() < 3 || lines.first() != journalHeader || !lines.last().isEmpty()
        || lines.at(lines.size() - 2) != journalEnd)
        return false;
    for (int i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> fields = lines.at(i).split('\t');
        if (fields.size() == 2 && fields.first() == "remove") {
            const QString path = QString::fromUtf8(fields.at(1));
            if (!isInsidePath(path))
                return false;
            journal->removals << path;
        } else if (fields.size() == 3 && fields.first() == "replace") {
            const QString part = QString::fromUtf8(fields.at(1));
            const QString target = QString::fromUtf8(fields.at(2));
            if (!isInsidePath(part) || !isInsidePath(target) || !part.startsWith(target + FileWrite::partMarker())
                || !FileWrite::isPartFileName(QFileInfo(part).fileName()))
                return false;
            journal->renames.append({part, target});
        } else {
            // One unknown line refuses the whole journal, so the steps before it are not carried
            // out either.
            return false;
        }
    }
    return true;
}

// Through links too: the folders of every path named resolve below the folder.
bool staysInside(const QString &root, const Journal &journal)
{
    const QString top = QFileInfo(root).canonicalFilePath();
    if (top.isEmpty())
        return false;
    QStringList paths = journal.removals;
    for (const auto &r : journal.renames)
        paths << r.first << r.second;
    for (const QString &path : qAsConst(paths)) {
        // Only the parent is resolved: rename and unlink act on the last name itself, even when
        // that is a link.
        const QString parent = QFileInfo(QDir(root).filePath(path)).absolutePath();
        const QString real = QFileInfo(parent).canonicalFilePath();
        // The slash matters: without it "/work/p2" would count as inside "/work/p". A parent that
        // does not exist has no canonical path and is refused too.
        if (real.isEmpty() || (real != top && !real.startsWith(top + QLatin1Char('/'))))
            return false;
    }
    return true;
}

QByteArray journalText(const Journal &journal)
{
    QByteArray text = journalHeader + '\n';
    for (const QString &path : journal.removals)
        text += "remove\t" + path.toUtf8() + '\n';
    for (const auto &r : journal.renames)
        text += "replace\t" + r.first.toUtf8() + '\t' + r.second.toUtf8() + '\n';
    return text + journalEnd + '\n';
}

// Read piece by piece: a project file is megabytes, the comparison needs no copy of it.
bool holdsBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A missing file has size 0, the same as empty content; it is the failed open that tells them
    // apart.
    if (file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray buffer(65536, Qt::Uninitialized);
    qint64 offset = 0;
    while (offset < bytes.size()) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        // The length is checked before memcmp(), so a file that grew since the size was taken
        // cannot push the comparison past the end of bytes.
        if (n <= 0 || n > bytes.size() - offset || memcmp(buffer.constData(), bytes.constData() + offset, size_t(n)) != 0)
            return false;
        offset += n;
    }
    // Equal only if the file really ends here and has not grown meanwhile.
    return file.read(buffer.data(), 1) == 0;
}

bool syncFolders(const QStringList &paths, QString *error)
{
    QSet<QString> done;
    bool ok = true;
    for (const QString &path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (done.contains(folder))
            continue;
        done.insert(folder);
        // A failure does not stop the loop, so the other folders are still synced; passing null
        // afterwards keeps the first error text.
        if (!FileWrite::syncFolder(folder, ok ? error : nullptr))
            ok = false;
    }
    return ok;
}

} // namespace

FileWriteBatch::FileWriteBatch(const QString &folder, Mode mode)
    : m_folder(QFileInfo(folder).absoluteFilePath()), m_mode(mode)
{
}

FileWriteBatch::~FileWriteBatch() = default;

QString FileWriteBatch::journalPath(const QString &folder) { return folder + QStringLiteral("/.vantrel-save"); }

// Clearing the files destroys their FileWrite objects, which removes the parts not yet released.
// Once commit() has released them, they stay on disk for recover(). Returns false so that callers
// can return it directly.
bool FileWriteBatch::fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error;
    m_files.clear();
    return false;
}

QString FileWriteBatch::relative(const QString &path) const
{
    const QString rel = QDir(m_folder).relativeFilePath(QFileInfo(path).absoluteFilePath());
    // A path outside the folder comes out as "../x" and the folder itself as "."; both become an
    // empty string, which the callers treat as not allowed.
    return isInsidePath(rel) ? rel : QString();
}

bool FileWriteBatch::add(const QString &path, const QByteArray &bytes)
{
    if (failed())
        return false;
    if (relative(path).isEmpty())
        return fail(FileWrite::failureText("write", path, EXDEV));
    // Content that is already on disk adds nothing to the batch, so an unchanged file is not
    // replaced.
    if (holdsBytes(path, bytes))
        return true;
    if (comparing()) {
        m_differs = true;
        return true;
    }
    // The journal names files of the folder: a link to elsewhere is replaced, not written through.
    auto file = std::make_unique<FileWrite>(path, false);
    // finish() also closes the file, so a large batch does not hold a descriptor for each of its
    // files.
    if (!file->open() || !file->write(bytes) || !file->finish())
        return fail(file->errorString());
    m_files.push_back(std::move(file));
    return true;
}

// Takes over a file the caller has written itself. Its content is not compared with the target, so
// in comparing mode it always counts as a difference.
bool FileWriteBatch::adopt(std::unique_ptr<FileWrite> file)
{
    if (failed())
        return false;
    if (relative(file->target()).isEmpty())
        return fail(FileWrite::failureText("write", file->target(), EXDEV));
    if (comparing()) {
        // What the caller wrote goes with it, uncommitted.
        m_differs = true;
        return true;
    }
    // Does nothing more when the caller has already finished the file.
    if (!file->finish())
        return fail(file->errorString());
    m_files.push_back(std::move(file));
    return true;
}

void FileWriteBatch::remove(const QString &path)
{
    if (failed())
        return;
    if (relative(path).isEmpty()) {
        fail(FileWrite::failureText("remove", path, EXDEV));
        return;
    }
    // exists() follows links and is false for a broken one, so the link is tested as well. A path
    // that is not there needs no removal.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        if (comparing())
            m_differs = true;
        else
            m_removals << QFileInfo(path).absoluteFilePath();
    }
}

bool FileWriteBatch::commit()
{
    if (failed())
        return false;
    if (comparing())
        return true;
    // What cannot take a file is found before anything is replaced.
    for (const auto &file : m_files)
        if (QFileInfo(file->target()).isDir())
            return fail(FileWrite::failureText("replace", file->target(), EISDIR));
    for (const QString &path : qAsConst(m_removals))
        if (QFileInfo(path).isDir())
            return fail(FileWrite::failureText("remove", path, EISDIR));

    // Both lists hold full paths here, for counting the changes and syncing their folders; the
    // journal gets relative ones further down.
    QStringList touched = m_removals;
    for (const auto &file : m_files)
        touched << file->target();
    if (touched.isEmpty())
        return true;
    QString error;
    // One file alone is replaced in one step: it needs no journal.
    if (touched.size() == 1) {
        // With one change in all, an empty m_files means that the change is a removal.
        const bool done = m_files.empty() ? FileWrite::removeFile(touched.first(), &error)
                                          : FileWrite::replace(m_files.front()->partPath(), touched.first(), &error);
        if (!done)
            return fail(error);
        // The part has become the target, so its FileWrite no longer has anything to remove.
        if (!m_files.empty())
            m_files.front()->release();
        m_files.clear();
        return syncFolders(touched, &error) || fail(error);
    }
    Journal j;
    for (const QString &path : qAsConst(m_removals))
        j.removals << relative(path);
    for (const auto &file : m_files)
        j.renames.append({relative(file->partPath()), relative(file->target())});
    const QString journal = journalPath(m_folder);
    // This is the turning point: the journal is on disk and synced before the first file changes.
    // Interrupted earlier, the old files are all still there and recover() only clears the parts.
    if (!writeFileWhole(journal, journalText(j), &error))
        return fail(error);
    // From here on the journal finishes what is interrupted: the parts stay for it.
    for (const auto &file : m_files)
        file->release();
    for (const QString &path : qAsConst(m_removals))
        if (!FileWrite::removeFile(path, &error))
            return fail(error);
    for (const auto &file : m_files)
        if (!FileWrite::replace(file->partPath(), file->target(), &error))
            return fail(error);
    m_files.clear();
    // Synced while the journal still exists: were it dropped first, a crash could lose renames
    // with nothing left to repeat them.
    const bool synced = syncFolders(touched, &error);
    QString ignored;
    // A journal whose parts are gone does nothing at the next recover().
    if (!FileWrite::removeFile(journal, &ignored) || !FileWrite::syncFolder(m_folder, &ignored))
        qWarning() << ignored;
    return synced || fail(error);
}

// Meant for a time when nothing is being written in the folder, since the sweep at the end removes
// every part file it finds, including one still in use. Returns false when a journal cannot be
// read, finished or removed.
bool FileWriteBatch::recover(const QString &folder, QString *error)
{
    const QString root = QFileInfo(folder).absoluteFilePath();
    const QString journalFile = journalPath(root);
    const QDir dir(root);
    if (QFileInfo::exists(journalFile)) {
        QFile in(journalFile);
        if (!in.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(journalFile), in.errorString());
            return false;
        }
        const QByteArray text = in.read(1 << 20);
        in.close();
        Journal journal;
        bool pending = false;
        // A refused journal leaves pending false: none of its steps run, and it is removed below
        // like one that is done.
        if (parseJournal(text, &journal) && staysInside(root, journal)) {
            for (const auto &r : qAsConst(journal.renames))
                pending = pending || QFileInfo::exists(dir.filePath(r.first));
        }
        // Only a batch interrupted before its last rename still has parts: it is finished.
        if (pending) {
            QStringList touched;
            // Some of these may have been removed before the interruption; removeFile() accepts
            // that.
            for (const QString &path : qAsConst(journal.removals)) {
                touched << dir.filePath(path);
                if (!FileWrite::removeFile(dir.filePath(path), error))
                    return false;
            }
            for (const auto &r : qAsConst(journal.renames)) {
                touched << dir.filePath(r.second);
                // A missing part means its rename was already done. If a.txt was renamed before
                // the crash and b.txt was not, only b.txt is renamed now, but the folders of both
                // are synced.
                if (QFileInfo::exists(dir.filePath(r.first))
                    && !FileWrite::replace(dir.filePath(r.first), dir.filePath(r.second), error))
                    return false;
            }
            if (!syncFolders(touched, error))
                return false;
        }
        // Reached only when the steps above succeeded, so after an error the journal stays and the
        // next call tries again.
        if (!FileWrite::removeFile(journalFile, error) || !FileWrite::syncFolder(root, error))
            return false;
    }
    // What is left of a batch that never reached its journal, or of a single write, goes.
    QStringList folders{root};
    // Goes one level down and leaves out linked folders, so parts in deeper folders are not swept.
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        folders << dir.filePath(sub);
    for (const QString &f : qAsConst(folders)) {
        const QDir d(f);
        for (const QString &name : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (FileWrite::isPartFileName(name)) {
                QString ignored;
                // A part that cannot be removed is only logged, and the recovery still counts as
                // done.
                if (!FileWrite::removeFile(d.filePath(name), &ignored))
                    qWarning() << ignored;
            }
    }
    return true;
}
