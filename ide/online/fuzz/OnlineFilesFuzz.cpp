// Fuzz target of the online side's file readers: any bytes as the compiler's
// "VARIABLES.csv" and as "watch.xml", whose items are then resolved against
// that table, written and read again.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "online/VarCsvToMap.h"
#include "online/WatchWindowManager.h"
#include "foundation/fuzz/FuzzApplication.h"
#include "foundation/fuzz/QuietPrompts.h"

int onlineFilesFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    VarCsvToMap compiled;
    compiled.parseText(QString::fromUtf8(bytes));
    static QTemporaryDir dir;
    const QString project = dir.path() + QStringLiteral("/Fuzz.vantrelprj");
    const QString watch = dir.path() + QStringLiteral("/watch.xml");
    {
        QFile file(watch);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(bytes);
    }
    std::unique_ptr<WatchWindowManager> manager(WatchWindowManager::create(project, QString(), quietPrompts(), &compiled));
    manager->resolveVariableIndices();
    manager->varIndexList();
    manager->saveXml(watch);
    std::unique_ptr<WatchWindowManager> again(WatchWindowManager::create(project, QString(), quietPrompts(), &compiled));
    again->toXml();
    // What it wrote it reads whole.
    if (!again->partlyRead().isWhole())
        abort();
    // The first read kept the file beside it.
    for (const QString &kept : QDir(dir.path()).entryList(QDir::Files))
        QFile::remove(dir.filePath(kept));
    return 0;
}
