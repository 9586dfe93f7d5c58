#include "AppSettings.h"

#include "Utils.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSettings>

namespace {
const char *const kLastProjDir = "app/lastProjDir";
const char *const kRecentProjList = "app/recentProjList";
const char *const kLastOpenDir = "app/lastOpenDir";
const char *const kLastTcpAddress = "tcp/lastTimeTcpAddress";
const char *const kLastRtuPort = "rtu/lastRtuPort";
const char *const kLastCommType = "tcp/lastModbusCommType";
const char *const kFloatDecimals = "float/lastDeicmalNum";
const char *const kCsvSeparator = "csv/saveSeparator";
const char *const kRefreshTime = "liveDebug/dataRefershTime";
const char *const kPouBackground = "poubackground/flag";
const char *const kDownloadProject = "downloadOptions/downloadProject";
const char *const kPlcTimeSync = "downloadOptions/plcTimeSync";
const char *const kPlcRestart = "downloadOptions/plcRestartStatus";
const char *const kUserImportLib = "UserImportLib";
const char *const kUserFavorite = "UserFavorite";
const int kRecentMax = 9;
} // namespace

AppSettings *AppSettings::instance()
{
    static AppSettings store(defaultFilePath());
    return &store;
}

QString AppSettings::defaultFilePath() { return appDataDir() + QStringLiteral("/cfg/config.ini"); }

AppSettings::AppSettings(const QString &filePath) : path(filePath)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    settings = new QSettings(path, QSettings::IniFormat);
}

AppSettings::~AppSettings() { delete settings; }

QString AppSettings::fileName() const { return path; }

QString AppSettings::text(const QString &key, const QString &fallback)
{
    QMutexLocker guard(&lock);
    settings->sync();
    if (!settings->contains(key))
        return fallback;
    return settings->value(key).toString();
}

void AppSettings::setText(const QString &key, const QString &value)
{
    QMutexLocker guard(&lock);
    settings->sync();
    settings->setValue(key, value);
    settings->sync();
}

int AppSettings::number(const QString &key, int fallback)
{
    QMutexLocker guard(&lock);
    settings->sync();
    if (!settings->contains(key))
        return fallback;
    return settings->value(key).toInt();
}

bool AppSettings::flag(const QString &key, bool fallback)
{
    QMutexLocker guard(&lock);
    settings->sync();
    if (!settings->contains(key))
        return fallback;
    return settings->value(key).toInt() == 1;
}

void AppSettings::setFlag(const QString &key, bool on)
{
    QMutexLocker guard(&lock);
    settings->sync();
    settings->setValue(key, on ? 1 : 0);
    settings->sync();
}

QString AppSettings::getLastProjectDir() { return text(kLastProjDir); }

void AppSettings::setLastProjectDir(const QString &dir) { setText(kLastProjDir, dir); }

QStringList AppSettings::getRecentProjects()
{
    QMutexLocker guard(&lock);
    settings->sync();
    if (!settings->contains(kRecentProjList))
        return QStringList();
    return settings->value(kRecentProjList).toStringList();
}

void AppSettings::addRecentProject(const QString &path)
{
    QMutexLocker guard(&lock);
    settings->sync();
    QStringList list = settings->value(kRecentProjList).toStringList();
    const int at = list.indexOf(path);
    if (at >= 0)
        list.move(at, 0);
    else
        list.prepend(path);
    while (list.size() > kRecentMax)
        list.removeLast();
    settings->setValue(kRecentProjList, list);
    settings->sync();
}

void AppSettings::removeRecentProject(const QString &path)
{
    QMutexLocker guard(&lock);
    settings->sync();
    QStringList list = settings->value(kRecentProjList).toStringList();
    if (!list.contains(path))
        return;
    list.removeAll(path);
    settings->setValue(kRecentProjList, list);
    settings->sync();
}

QString AppSettings::getLastOpenDir() { return text(kLastOpenDir); }

void AppSettings::setLastOpenDir(const QString &dir) { setText(kLastOpenDir, dir); }

QString AppSettings::getLastTcpAddress() { return text(kLastTcpAddress); }

void AppSettings::setLastTcpAddress(const QString &address)
{
    if (address == QLatin1String("127.0.0.1"))
        return;
    setText(kLastTcpAddress, address);
}

QString AppSettings::getLastRtuPort() { return text(kLastRtuPort); }

void AppSettings::setLastRtuPort(const QString &port) { setText(kLastRtuPort, port); }

QString AppSettings::getLastModbusCommType() { return text(kLastCommType); }

void AppSettings::setLastModbusCommType(const QString &type) { setText(kLastCommType, type); }

int AppSettings::getFloatDecimals() { return number(kFloatDecimals, 3); }

void AppSettings::setFloatDecimals(int decimals)
{
    QMutexLocker guard(&lock);
    settings->sync();
    settings->setValue(kFloatDecimals, decimals);
    settings->sync();
}

QString AppSettings::getCsvSeparator()
{
    const QString sep = text(kCsvSeparator, QStringLiteral(","));
    return sep == QLatin1String(";") ? sep : QStringLiteral(",");
}

void AppSettings::setCsvSeparator(const QString &separator) { setText(kCsvSeparator, separator); }

int AppSettings::getLiveDebugRefreshTime() { return number(kRefreshTime, 500); }

void AppSettings::setLiveDebugRefreshTime(int ms)
{
    QMutexLocker guard(&lock);
    settings->sync();
    settings->setValue(kRefreshTime, ms);
    settings->sync();
}

bool AppSettings::getPouBackgroundFlag() { return flag(kPouBackground, false); }

void AppSettings::setPouBackgroundFlag(bool on) { setFlag(kPouBackground, on); }

bool AppSettings::getDownloadProject() { return flag(kDownloadProject, true); }

void AppSettings::setDownloadProject(bool on) { setFlag(kDownloadProject, on); }

bool AppSettings::getPlcTimeSync() { return flag(kPlcTimeSync, true); }

void AppSettings::setPlcTimeSync(bool on) { setFlag(kPlcTimeSync, on); }

bool AppSettings::getPlcRestartStatus() { return flag(kPlcRestart, false); }

void AppSettings::setPlcRestartStatus(bool on) { setFlag(kPlcRestart, on); }

// An emptied list goes with its key.
static void dropFromList(QSettings &s, const QString &key, const QString &value)
{
    QStringList list = s.value(key).toStringList();
    list.removeAll(value);
    if (list.isEmpty())
        s.remove(key);
    else
        s.setValue(key, list);
}

// The group operations use a settings object of their own, deleted at once so
// that the change reaches the file.
void AppSettings::addToGroupList(const QString &group, const QString &key, const QString &value)
{
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(group);
    QStringList list = s.value(key).toStringList();
    if (!list.contains(value)) {
        list.append(value);
        s.setValue(key, list);
    }
    s.endGroup();
}

void AppSettings::addUserImportLib(const QString &key, const QString &value)
{
    addToGroupList(kUserImportLib, key, value);
}

void AppSettings::removeUserImportLib(const QString &key, const QString &value)
{
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(kUserImportLib);
    if (s.contains(key) && s.value(key).toStringList().contains(value))
        dropFromList(s, key, value);
    s.endGroup();
}

QList<QPair<QString, QString>> AppSettings::getUserImportLibs()
{
    QList<QPair<QString, QString>> result;
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(kUserImportLib);
    const QStringList keys = s.childKeys();
    for (const QString &key : keys) {
        const QStringList values = s.value(key).toStringList();
        for (const QString &v : values)
            result.append(qMakePair(key, v));
    }
    s.endGroup();
    return result;
}

void AppSettings::addUserFavorite(const QString &key, const QString &value)
{
    addToGroupList(kUserFavorite, key, value);
}

void AppSettings::removeUserFavorite(const QString &key, const QString &value, bool wholeKey)
{
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(kUserFavorite);
    if (s.contains(key)) {
        if (wholeKey)
            s.remove(key);
        else
            dropFromList(s, key, value);
    }
    s.endGroup();
}

QMap<QString, QStringList> AppSettings::getUserFavorites()
{
    QMap<QString, QStringList> result;
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(kUserFavorite);
    const QStringList keys = s.childKeys();
    for (const QString &key : keys)
        result.insert(key, s.value(key).toStringList());
    s.endGroup();
    return result;
}
