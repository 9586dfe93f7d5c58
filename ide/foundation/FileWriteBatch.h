// Files that change together, such as the files of one project save: all of
// them or none. Each is written and synced beside its target first; then a
// journal naming them is put into the folder, the files are renamed onto their
// targets and the journal goes. A process killed or a disk failing at any
// point leaves either the old files with some strays beside them, or a journal
// whose files are all complete: recover() run before the folder is read
// finishes the renames or clears the strays, so a reader meets the old set or
// the new one, never a mix.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class FileWrite;

class FileWriteBatch
{
public:
    // Write: the batch writes and commits. Compare: it writes nothing and only finds
    // whether a save would change any file (differs()).
    enum Mode { Write, Compare };
    // Every target lies in the folder or below it; the journal is kept there.
    explicit FileWriteBatch(const QString &folder, Mode mode = Write);
    // What was not committed is removed; the targets stay as they were.
    ~FileWriteBatch();
    FileWriteBatch(const FileWriteBatch &) = delete;
    FileWriteBatch &operator=(const FileWriteBatch &) = delete;

    // Written beside its target now. A target that already holds these bytes is left
    // alone. After one failure every later call fails too.
    bool add(const QString &path, const QByteArray &bytes);
    // A file the caller wrote and finished itself (too large to hold in memory).
    bool adopt(std::unique_ptr<FileWrite> file);
    // The file goes with the others.
    void remove(const QString &path);
    // Nothing of the batch is written; the reason becomes its error.
    void abandon(const QString &reason) { fail(reason); }
    // Renames in the order of add(), after the removals. False with the reason when
    // anything failed; a journal left behind then lets the next recover() finish it.
    bool commit();
    bool failed() const { return !m_error.isEmpty(); }
    bool comparing() const { return m_mode == Compare; }
    // Compared: some file would be written, replaced or removed.
    bool differs() const { return m_differs; }
    // Compared: something a save does besides its files would happen.
    void noteDifference() { m_differs = true; }
    QString errorString() const { return m_error; }

    // Finishes or clears what an interrupted batch left in the folder and its direct
    // subfolders. False, with the reason, when the new files could not all be put in place.
    static bool recover(const QString &folder, QString *error);
    static QString journalPath(const QString &folder);

private:
    bool fail(const QString &error);
    QString relative(const QString &path) const;

    QString m_folder;
    Mode m_mode = Write;
    bool m_differs = false;
    std::vector<std::unique_ptr<FileWrite>> m_files;
    QStringList m_removals;
    QString m_error;
};
