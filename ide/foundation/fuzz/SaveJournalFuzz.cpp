// Fuzz target of the save journal a project folder may hold (FileWriteBatch::recover):
// any bytes as the journal of a folder with a target, its part and a stray; the
// recovery never touches a file outside the folder and leaves no part behind.
#include <cstddef>
#include <cstdint>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/FileWriteBatch.h"

namespace {
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("p"));
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    put(outside, "outside");
    put(folder + QStringLiteral("/a.txt"), "old");
    put(folder + QStringLiteral("/a.txt.writing-abc123"), "new");
    put(folder + QStringLiteral("/sub/b.bin.writing-zz9999"), "stray");
    put(FileWriteBatch::journalPath(folder), QByteArray(reinterpret_cast<const char *>(data), int(size)));
    QString error;
    if (FileWriteBatch::recover(folder, &error)) {
        if (QFileInfo::exists(FileWriteBatch::journalPath(folder))
            || QFileInfo::exists(folder + QStringLiteral("/a.txt.writing-abc123")))
            __builtin_trap();
    }
    QFile kept(outside);
    if (!kept.open(QIODevice::ReadOnly) || kept.readAll() != "outside")
        __builtin_trap();
    return 0;
}
