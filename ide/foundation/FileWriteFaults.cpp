/*
 * Routes check() to the one hook held in a process-wide atomic pointer, loaded once per call so
 * that the null test and the call see the same object.
 */
#include "FileWriteFaults.h"

#include <atomic>

namespace {
std::atomic<FileWriteFaults *> hook{nullptr};
}

FileWriteFaults::~FileWriteFaults()
{
    FileWriteFaults *self = this;
    // The exchange fails when another hook was installed since, and that one stays.
    hook.compare_exchange_strong(self, nullptr);
}

void FileWriteFaults::install(FileWriteFaults *faults) { hook.store(faults); }

FileWriteFaults *FileWriteFaults::installed() { return hook.load(); }

int FileWriteFaults::check(Step step, const QString &target, qint64 *length)
{
    FileWriteFaults *faults = hook.load();
    if (!faults)
        return 0;
    qint64 unused = 0;
    return faults->before(step, target, length ? length : &unused);
}
