/*
 * Writes a file under a temporary name beside its target and renames it into place once it is
 * complete. The calls run open(), write() as often as needed, then commit(), or finish() when
 * something else does the rename. A failed step goes through fail(), which records the reason and
 * discards the part, so later writes return false with the first reason kept. m_released marks a
 * part that discard() must not unlink, because it was renamed or handed on. FileWriteFaults is
 * asked before the system calls that matter and can make a step fail with a code of its own.
 */
#include "FileWrite.h"

#include "FileWriteFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pieces small enough that a filling disk is met inside a large file, not only at its end.
constexpr qint64 pieceSize = 256 * 1024;

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

QString randomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < 6; ++i)
        s.append(QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]));
    return s;
}

// A link is written through: its target is the file that changes.
QString resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty())
            return resolved;
    }
    // A link whose target does not exist has no canonical path; its own path is used, and the
    // rename then replaces the link.
    return info.absoluteFilePath();
}

bool isIgnoredFolderSyncError(int code)
{
    // Some file systems cannot sync a folder; the rename itself has been done.
    return code == EINVAL || code == ENOTSUP || code == EROFS;
}

} // namespace

FileWrite::FileWrite(const QString &target, bool throughLinks)
    : m_target(throughLinks ? resolvedTarget(target) : QFileInfo(target).absoluteFilePath())
{
}

FileWrite::~FileWrite()
{
    if (!m_released)
        discard();
}

QString FileWrite::failureText(const char *action, const QString &path, int code)
{
    return QStringLiteral("Cannot %1 %2: %3")
        .arg(QLatin1String(action), QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(code)));
}

bool FileWrite::isPartFileName(const QString &fileName)
{
    const int at = fileName.lastIndexOf(partMarker());
    // "a.txt.writing-ab12cd" has the marker at 5 and 5 + 9 + 6 = 20 characters, so it passes. A
    // name that begins with the marker has no target and is refused.
    if (at <= 0 || fileName.size() != at + partMarker().size() + 6)
        return false;
    for (int i = at + partMarker().size(); i < fileName.size(); ++i) {
        const QChar c = fileName.at(i);
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    }
    return true;
}

bool FileWrite::fail(const char *action, int code)
{
    // The code arrives by value, so the close and unlink in discard() cannot change the reason
    // reported.
    m_error = failureText(action, m_target, code);
    discard();
    return false;
}

bool FileWrite::open()
{
    // Runs before m_released is reset: a part handed on earlier must still count as released here,
    // or it would be unlinked.
    discard();
    m_error.clear();
    m_finished = false;
    m_released = false;
    if (const int code = FileWriteFaults::check(FileWriteFaults::Create, m_target))
        return fail("write", code);
    // The new file keeps the permissions of the one it replaces.
    struct stat st {};
    const bool exists = ::stat(nativePath(m_target).constData(), &st) == 0;
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString part = m_target + partMarker() + randomSuffix();
        const int fd = ::open(nativePath(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            // O_EXCL refuses a name already in use, so another writer's part is never opened; a
            // new suffix is tried, up to 100 times.
            if (errno == EEXIST)
                continue;
            return fail("write", errno);
        }
        m_fd = fd;
        m_part = part;
        // The umask may have taken bits off the mode at creation; this puts them back. A new file
        // keeps the umask's result.
        if (exists)
            ::fchmod(fd, mode);
        return true;
    }
    return fail("write", EEXIST);
}

bool FileWrite::write(const char *data, qint64 size)
{
    // After a failure the first reason stays. A write before open() or after finish() has no
    // descriptor and fails with EBADF.
    if (m_fd < 0)
        return m_error.isEmpty() ? fail("write", EBADF) : false;
    while (size > 0) {
        qint64 piece = qMin(size, pieceSize);
        if (const int code = FileWriteFaults::check(FileWriteFaults::Write, m_target, &piece))
            return fail("write", code);
        // The fault check may shorten the piece. At least 1 byte keeps the loop moving, and the
        // upper bound keeps it inside the data; 600 KB go out as 256, 256 and 88.
        piece = qBound(qint64(1), piece, qMin(size, pieceSize));
        const ssize_t n = ::write(m_fd, data, size_t(piece));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("write", errno);
        }
        if (n == 0)
            return fail("write", EIO);
        data += n;
        size -= n;
    }
    return true;
}

bool FileWrite::finish()
{
    // commit() calls this again, so a second call has to succeed without a descriptor.
    if (m_finished)
        return true;
    if (m_fd < 0)
        return m_error.isEmpty() ? fail("write", EBADF) : false;
    if (const int code = FileWriteFaults::check(FileWriteFaults::Sync, m_target))
        return fail("write", code);
    // The bytes must be on disk before the rename, or a crash could leave the target's name on
    // incomplete data.
    if (::fsync(m_fd) != 0)
        return fail("write", errno);
    const int fd = m_fd;
    // Cleared before the close is checked, so that discard() does not close the same number twice.
    m_fd = -1;
    if (::close(fd) != 0)
        return fail("write", errno);
    m_finished = true;
    return true;
}

bool FileWrite::commit()
{
    if (!finish())
        return false;
    QString error;
    if (!replace(m_part, m_target, &error)) {
        m_error = error;
        discard();
        return false;
    }
    m_part.clear();
    // The part is the target now and must not be removed. If the folder sync below fails, commit()
    // returns false although the new content is already in place.
    m_released = true;
    if (!syncFolder(QFileInfo(m_target).absolutePath(), &error)) {
        m_error = error;
        return false;
    }
    return true;
}

void FileWrite::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_part.isEmpty() && !m_released)
        ::unlink(nativePath(m_part).constData());
    m_part.clear();
    m_finished = false;
}

bool FileWrite::replace(const QString &part, const QString &target, QString *error)
{
    int code = FileWriteFaults::check(FileWriteFaults::Rename, target);
    if (code == 0 && ::rename(nativePath(part).constData(), nativePath(target).constData()) != 0)
        code = errno;
    if (code == 0)
        return true;
    if (error)
        *error = failureText("replace", target, code);
    return false;
}

bool FileWrite::removeFile(const QString &path, QString *error)
{
    int code = FileWriteFaults::check(FileWriteFaults::Remove, path);
    // A file already gone counts as removed, so an interrupted removal can be repeated.
    if (code == 0 && ::unlink(nativePath(path).constData()) != 0 && errno != ENOENT)
        code = errno;
    if (code == 0)
        return true;
    if (error)
        *error = failureText("remove", path, code);
    return false;
}

bool FileWrite::syncFolder(const QString &folder, QString *error)
{
    int code = FileWriteFaults::check(FileWriteFaults::SyncFolder, folder);
    if (code == 0) {
        const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            code = errno;
        } else {
            if (::fsync(fd) != 0 && !isIgnoredFolderSyncError(errno))
                code = errno;
            ::close(fd);
        }
    }
    if (code == 0)
        return true;
    if (error)
        *error = failureText("write", folder, code);
    return false;
}

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    FileWrite file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
