/*
 * Picks a free name beside the file, reads the file whole and writes its bytes there.
 */
#include "UnreadableFile.h"

#include "FileWrite.h"

#include <QFile>
#include <QFileInfo>

bool keepUnreadableFile(const QString &path, QString *keptPath, QString *error)
{
    QString kept = path + QStringLiteral(".unread");
    for (int n = 1; QFileInfo::exists(kept); ++n)
        kept = path + QStringLiteral(".unread.") + QString::number(n);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot keep %1 as %2: %3").arg(path, kept, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even on an error; without this check a cut-off copy would pass
    // as complete.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot keep %1 as %2: %3").arg(path, kept, file.errorString());
        return false;
    }
    // keptPath is set only past this point and, unlike error, must not be null.
    if (!writeFileWhole(kept, bytes, error))
        return false;
    *keptPath = kept;
    return true;
}
