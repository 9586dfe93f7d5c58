#include "UnreadableFile.h"

#include <QFile>
#include <QFileInfo>

bool keepUnreadableFile(const QString &path, QString *keptPath, QString *error)
{
    QString kept = path + QStringLiteral(".unread");
    for (int n = 1; QFileInfo::exists(kept); ++n)
        kept = path + QStringLiteral(".unread.") + QString::number(n);
    if (!QFile::rename(path, kept)) {
        if (error)
            *error = QStringLiteral("Cannot keep %1 as %2").arg(path, kept);
        return false;
    }
    *keptPath = kept;
    return true;
}
