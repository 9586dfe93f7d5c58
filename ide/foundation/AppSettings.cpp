/*
 * Reads and changes the settings file through private copies on which QSettings works. A
 * preference getter takes the mutex, refresh() compares the file's bytes with those last parsed,
 * and the answer comes from the parsed values. A setter hands an edit to change(), which takes the
 * mutex and then a lock file, applies the edit to a copy, reads that back and writes the real file
 * only if the bytes differ. The mutex is not recursive: value(), childKeys() and refresh() expect
 * it held, and an edit must not call a getter or setter of the same store, which would deadlock.
 */
#include "AppSettings.h"

#include "FileWrite.h"
#include "Utils.h"

#include <QDebug>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutexLocker>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {
// Keys are matched literally against the file, so a changed spelling here would leave values
// already stored unread.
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

// The folder must exist before the first change, which creates its lock file there.
AppSettings::AppSettings(const QString &filePath) : path(filePath) { QDir().mkpath(QFileInfo(path).absolutePath()); }

AppSettings::~AppSettings() = default;

QString AppSettings::fileName() const { return path; }

QString AppSettings::lastError()
{
    QMutexLocker guard(&lock);
    return m_lastError;
}

namespace {

// The bytes of the file; false when it is there but cannot be read.
bool readBytes(const QString &file, QByteArray *bytes)
{
    QFile in(file);
    if (!in.exists()) {
        // A missing file counts as empty settings, so getters give their fallbacks and the first
        // change can create it.
        bytes->clear();
        return true;
    }
    if (!in.open(QIODevice::ReadOnly))
        return false;
    *bytes = in.readAll();
    // readAll() returns what it got even when reading broke off; only the error state tells a
    // short read from a whole one.
    return in.error() == QFileDevice::NoError;
}

// The toolkit keeps what it read of a file by its size and time: a copy of its own,
// under a new name each time, is read afresh.
bool writeCopy(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    // The flush brings out a write error that buffering would otherwise hide until the file is
    // closed.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
}

// A folder for the toolkit's copy: the temporary folder, or beside the file when that one fails.
std::unique_ptr<QTemporaryDir> scratchFolder(const QString &file)
{
    // The folder and the copy in it are deleted with the returned pointer, so callers keep it for
    // as long as they use the copy. The second attempt may fail too, which is why they test
    // isValid().
    auto scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid())
        scratch = std::make_unique<QTemporaryDir>(file + QStringLiteral(".edit-XXXXXX"));
    return scratch;
}

struct Parsed
{
    bool ok = false;
    QStringList keys;
    QHash<QString, QVariant> values;
};

Parsed parse(const QByteArray &bytes, const QString &file)
{
    Parsed p;
    // Declared before the QSettings below, so the folder is removed only after that object is
    // gone.
    const auto scratch = scratchFolder(file);
    const QString copy = scratch->filePath(QStringLiteral("config.ini"));
    if (!scratch->isValid() || !writeCopy(copy, bytes))
        return p;
    QSettings s(copy, QSettings::IniFormat);
    p.keys = s.allKeys();
    for (const QString &key : qAsConst(p.keys))
        p.values.insert(key, s.value(key));
    // Taken after all values are read, so that an error met on the way counts as well.
    p.ok = s.status() == QSettings::NoError;
    return p;
}

// A value as the file gives it back: lists and single texts alike.
QString comparable(const QVariant &v)
{
    // A list of one entry comes back from the INI format as a plain text, and a number as its
    // digits. Joined or converted to text, the list ("a") equals "a" and the number 1 equals "1",
    // so change() sees no false difference.
    if (v.type() == QVariant::StringList || v.type() == QVariant::List)
        return v.toStringList().join(QLatin1Char('\n'));
    return v.toString();
}

} // namespace

void AppSettings::refresh()
{
    QByteArray bytes;
    // An unreadable file leaves the values of the last good parse in use, as does a failed parse
    // below. Equal bytes spare the copy and the parse.
    if (!readBytes(path, &bytes) || (m_parsed && bytes == m_bytes))
        return;
    const Parsed p = parse(bytes, path);
    if (!p.ok)
        return;
    m_parsed = true;
    m_bytes = bytes;
    m_keys = p.keys;
    m_values = p.values;
}

QVariant AppSettings::value(const QString &key)
{
    refresh();
    // A missing key gives an invalid QVariant, which text(), number() and flag() turn into their
    // fallback.
    return m_values.value(key);
}

QStringList AppSettings::childKeys(const QString &group)
{
    refresh();
    const QString prefix = group + QLatin1Char('/');
    QStringList keys;
    // Direct children only: for the group "UserFavorite", "UserFavorite/a" gives "a", while
    // "UserFavorite/a/b" is left out.
    for (const QString &key : qAsConst(m_keys))
        if (key.startsWith(prefix) && !key.mid(prefix.size()).contains(QLatin1Char('/')))
            keys << key.mid(prefix.size());
    return keys;
}

void AppSettings::change(const std::function<void(QSettings &)> &edit)
{
    // Held to the end, also while waiting for the lock file, so getters on other threads can wait
    // as long.
    QMutexLocker guard(&lock);
    m_lastError.clear();
    auto fail = [&](const QString &why) {
        m_lastError = why;
        qWarning() << why;
    };
    // Another process of the program reads and changes the file under the same lock.
    QLockFile fileLock(path + QStringLiteral(".lock"));
    // A lock file older than 10 seconds counts as stale, so one left by a crashed process does not
    // block changes for good. The wait for a live one ends after 10 seconds too.
    fileLock.setStaleLockTime(10000);
    if (!fileLock.tryLock(10000))
        return fail(QStringLiteral("Cannot lock %1").arg(path));
    QByteArray before;
    // Read only once the lock file is held, and not taken from m_bytes: an edit of older bytes
    // would undo what another process has just written.
    if (!readBytes(path, &before))
        return fail(QStringLiteral("Cannot read %1").arg(path));
    const auto scratch = scratchFolder(path);
    const QString copy = scratch->filePath(QStringLiteral("config.ini"));
    if (!scratch->isValid() || !writeCopy(copy, before))
        return fail(QStringLiteral("Cannot change %1: no room for its copy").arg(path));
    QHash<QString, QString> intended;
    {
        // The block ends the QSettings object before its copy is read back.
        QSettings s(copy, QSettings::IniFormat);
        edit(s);
        // Writes the edit out now, so that the status below covers the writing.
        s.sync();
        if (s.status() != QSettings::NoError)
            return fail(QStringLiteral("Cannot change %1: its copy could not be written").arg(path));
        for (const QString &key : s.allKeys())
            intended.insert(key, comparable(s.value(key)));
    }
    // The toolkit may report a copy cut short as written: it must read back as edited.
    QByteArray after;
    const Parsed check = readBytes(copy, &after) ? parse(after, path) : Parsed();
    QHash<QString, QString> found;
    for (auto it = check.values.cbegin(); it != check.values.cend(); ++it)
        found.insert(it.key(), comparable(it.value()));
    // Compares whole key sets, so a lost key, an extra one or a changed value stops the change
    // before the real file is touched.
    if (!check.ok || found != intended)
        return fail(QStringLiteral("Cannot change %1: its copy could not be written").arg(path));
    QString error;
    // An edit without effect, such as removing a project that is not listed, leaves the file
    // alone.
    if (after != before && !writeFileWhole(path, after, &error))
        return fail(error);
    // Reached only on success. With the written bytes remembered, the next getter finds them equal
    // and need not parse again; a failed change leaves the earlier values in place.
    m_parsed = true;
    m_bytes = after;
    m_keys = check.keys;
    m_values = check.values;
}

QString AppSettings::text(const QString &key, const QString &fallback)
{
    QMutexLocker guard(&lock);
    const QVariant v = value(key);
    return v.isValid() ? v.toString() : fallback;
}

void AppSettings::setText(const QString &key, const QString &value)
{
    change([&](QSettings &s) { s.setValue(key, value); });
}

int AppSettings::number(const QString &key, int fallback)
{
    QMutexLocker guard(&lock);
    const QVariant v = value(key);
    // The fallback stands for a missing key only; a stored text that is no number gives 0.
    return v.isValid() ? v.toInt() : fallback;
}

bool AppSettings::flag(const QString &key, bool fallback)
{
    QMutexLocker guard(&lock);
    const QVariant v = value(key);
    // Only a stored 1 is on, matching the 1 or 0 that setFlag() writes; a text such as "true"
    // reads as off.
    return v.isValid() ? v.toInt() == 1 : fallback;
}

void AppSettings::setFlag(const QString &key, bool on)
{
    change([&](QSettings &s) { s.setValue(key, on ? 1 : 0); });
}

QString AppSettings::getLastProjectDir() { return text(kLastProjDir); }

void AppSettings::setLastProjectDir(const QString &dir) { setText(kLastProjDir, dir); }

QStringList AppSettings::getRecentProjects()
{
    QMutexLocker guard(&lock);
    return value(kRecentProjList).toStringList();
}

void AppSettings::addRecentProject(const QString &project)
{
    change([&](QSettings &s) {
        // The list is read inside the edit, under both locks, so entries added by another process
        // are kept. Adding C to A, B, C gives C, A, B; the comparison is exact, including case.
        QStringList list = s.value(kRecentProjList).toStringList();
        const int at = list.indexOf(project);
        if (at >= 0)
            list.move(at, 0);
        else
            list.prepend(project);
        // A tenth project pushes out the one opened longest ago, at the end of the list.
        while (list.size() > kRecentMax)
            list.removeLast();
        s.setValue(kRecentProjList, list);
    });
}

void AppSettings::removeRecentProject(const QString &project)
{
    change([&](QSettings &s) {
        QStringList list = s.value(kRecentProjList).toStringList();
        if (list.removeAll(project) > 0)
            s.setValue(kRecentProjList, list);
    });
}

QString AppSettings::getLastOpenDir() { return text(kLastOpenDir); }

void AppSettings::setLastOpenDir(const QString &dir) { setText(kLastOpenDir, dir); }

QString AppSettings::getLastTcpAddress() { return text(kLastTcpAddress); }

void AppSettings::setLastTcpAddress(const QString &address)
{
    // Returning early keeps the address stored before. Only this exact text is left out.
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
    change([&](QSettings &s) { s.setValue(kFloatDecimals, decimals); });
}

QString AppSettings::getCsvSeparator()
{
    const QString sep = text(kCsvSeparator, QStringLiteral(","));
    // Whatever else the file holds, callers get one of the two separators.
    return sep == QLatin1String(";") ? sep : QStringLiteral(",");
}

void AppSettings::setCsvSeparator(const QString &separator) { setText(kCsvSeparator, separator); }

int AppSettings::getLiveDebugRefreshTime() { return number(kRefreshTime, 500); }

void AppSettings::setLiveDebugRefreshTime(int ms)
{
    change([&](QSettings &s) { s.setValue(kRefreshTime, ms); });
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

void AppSettings::addToGroupList(const QString &group, const QString &key, const QString &value)
{
    change([&](QSettings &s) {
        // Until endGroup(), keys are relative to the group: "k" stands for "group/k". Without it,
        // change() would list the keys relative to the group and the check against the file would
        // fail.
        s.beginGroup(group);
        QStringList list = s.value(key).toStringList();
        if (!list.contains(value)) {
            list.append(value);
            s.setValue(key, list);
        }
        s.endGroup();
    });
}

void AppSettings::addUserImportLib(const QString &key, const QString &value)
{
    addToGroupList(kUserImportLib, key, value);
}

void AppSettings::removeUserImportLib(const QString &key, const QString &value)
{
    change([&](QSettings &s) {
        s.beginGroup(kUserImportLib);
        // A key without this value is not rewritten.
        if (s.contains(key) && s.value(key).toStringList().contains(value))
            dropFromList(s, key, value);
        s.endGroup();
    });
}

QList<QPair<QString, QString>> AppSettings::getUserImportLibs()
{
    QMutexLocker guard(&lock);
    QList<QPair<QString, QString>> result;
    const QString group = QLatin1String(kUserImportLib);
    for (const QString &key : childKeys(group)) {
        // Taken from m_values directly, since childKeys() has just refreshed it: keys and values
        // come from the same reading of the file. A key with two values gives two pairs.
        const QStringList values = m_values.value(group + QLatin1Char('/') + key).toStringList();
        for (const QString &v : values)
            result.append(qMakePair(key, v));
    }
    return result;
}

void AppSettings::addUserFavorite(const QString &key, const QString &value)
{
    addToGroupList(kUserFavorite, key, value);
}

void AppSettings::removeUserFavorite(const QString &key, const QString &value, bool wholeKey)
{
    change([&](QSettings &s) {
        s.beginGroup(kUserFavorite);
        if (s.contains(key)) {
            // With wholeKey the value is ignored and the entire list goes.
            if (wholeKey)
                s.remove(key);
            else
                dropFromList(s, key, value);
        }
        s.endGroup();
    });
}

QMap<QString, QStringList> AppSettings::getUserFavorites()
{
    QMutexLocker guard(&lock);
    QMap<QString, QStringList> result;
    const QString group = QLatin1String(kUserFavorite);
    // One entry for each key, its values in stored order; an absent group gives an empty map.
    for (const QString &key : childKeys(group))
        result.insert(key, m_values.value(group + QLatin1Char('/') + key).toStringList());
    return result;
}
