#include "ProjectLocation.h"

#include "AppSettings.h"
#include "Utils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString defaultProjectBaseDir()
{
    const QString last = AppSettings::instance()->getLastProjectDir();
    if (!isBlank(last))
        return last;
    const QString folder = documentsProjectDir() + QStringLiteral("/projectDir");
    if (!QDir().mkpath(folder))
        return QString();
    return folder;
}

QString projectFilePathFor(const QString &baseDir, const QString &name)
{
    return baseDir + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".vantrelprj");
}

LocationCheck checkProjectLocation(const QString &name, const QString &baseDir)
{
    static const QRegularExpression namePattern(QStringLiteral("^[a-zA-Z0-9_]{1,100}$"));
    if (!namePattern.match(name).hasMatch())
        return LocationCheck::BadName;
    if (baseDir.isEmpty() || !QFileInfo(baseDir).isDir())
        return LocationCheck::NoBaseFolder;
    if (QFileInfo::exists(baseDir + QLatin1Char('/') + name))
        return LocationCheck::FolderExists;
    return LocationCheck::Ok;
}

void locationWarning(LocationCheck check, QString *title, QString *text)
{
    switch (check) {
    case LocationCheck::BadName:
        *title = QStringLiteral("The file name entered is illegal!");
        *text = QStringLiteral("Please enter a valid file name.");
        break;
    case LocationCheck::NoBaseFolder:
        *title = QStringLiteral("Warning");
        *text = QStringLiteral("The destination diretory is invalid or not found.");
        break;
    case LocationCheck::FolderExists:
        *title = QStringLiteral("Warning");
        *text = QStringLiteral("The folder already exists!\nPlease choose another folder.");
        break;
    case LocationCheck::Ok:
        break;
    }
}
