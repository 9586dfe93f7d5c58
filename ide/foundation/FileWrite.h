// The one way the program puts a file on disk: the bytes go into a file beside
// the target, every write is checked (a short write, a full disk or an I/O
// error is an error, never a success), the file is synced, renamed onto the
// target and the folder synced. Until then the target is untouched. An error
// names the target and says why in the system's words ("No space left on
// device"). Files that must change together go through FileWriteBatch.
#pragma once

#include <QByteArray>
#include <QString>

// One file written piece by piece (an upload, an unpacked entry, a document).
class FileWrite
{
public:
    // A link is written through unless a batch keeps every file of it in its folder.
    explicit FileWrite(const QString &target, bool throughLinks = true);
    // A file not committed or handed on is removed.
    ~FileWrite();
    FileWrite(const FileWrite &) = delete;
    FileWrite &operator=(const FileWrite &) = delete;

    bool open();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Synced and closed, still beside the target: a batch renames it later.
    bool finish();
    // Finished, renamed onto the target, the folder synced.
    bool commit();
    // The finished file is no longer this object's to remove.
    void release() { m_released = true; }
    void discard();

    const QString &target() const { return m_target; }
    // The file beside the target while it is written.
    const QString &partPath() const { return m_part; }
    QString errorString() const { return m_error; }

    // The steps a batch takes itself, checked and reported the same way.
    static bool replace(const QString &part, const QString &target, QString *error);
    static bool removeFile(const QString &path, QString *error);
    static bool syncFolder(const QString &folder, QString *error);
    // "Cannot <action> <path>: <the system's reason>".
    static QString failureText(const char *action, const QString &path, int code);
    // A part file left by a write that never ended: <target> + ".writing-" + six letters or digits.
    static bool isPartFileName(const QString &fileName);
    static QString partMarker() { return QStringLiteral(".writing-"); }

private:
    bool fail(const char *action, int code);

    QString m_target;
    QString m_part;
    QString m_error;
    int m_fd = -1;
    bool m_finished = false;
    bool m_released = false;
};

// One file whole or not at all; error as FileWrite says it.
bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr);
