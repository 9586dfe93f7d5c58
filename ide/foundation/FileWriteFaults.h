// What the disk does to a write, as a test makes it: every step of every file
// the program writes (FileWrite, FileWriteBatch) asks the installed hook first,
// so a test can fail any step with the error a real disk gives, or cut a write
// short, below everything the program does with the result.
#pragma once

#include <QString>

class FileWriteFaults
{
public:
    enum Step
    {
        Create, // the file beside the target
        Write, // one piece of its bytes
        Sync, // its bytes to the disk
        Rename, // onto the target
        Remove, // a file the write removes
        SyncFolder // the folder's entries to the disk
    };

    FileWriteFaults() = default;
    FileWriteFaults(const FileWriteFaults &) = delete;
    FileWriteFaults &operator=(const FileWriteFaults &) = delete;
    // Uninstalls itself when it is the installed hook.
    virtual ~FileWriteFaults();

    // 0 lets the step run; an errno value fails it so. For Write, *length may be
    // lowered to cut the piece short, as a filling disk does.
    virtual int before(Step step, const QString &target, qint64 *length) = 0;

    // The hook of every write in the process from now on; none restores the disk's own behaviour.
    static void install(FileWriteFaults *faults);
    static FileWriteFaults *installed();
    // Asks the installed hook; 0 without one.
    static int check(Step step, const QString &target, qint64 *length = nullptr);
};
