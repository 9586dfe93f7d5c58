// The user's preferences and last-used values, kept in "cfg/config.ini"
// below the application-data folder. Nothing is cached: every call reads the
// settings file again and a change is written at once, so that another
// process of the program neither misses it nor overwrites it with an old copy.
// The toolkit reads and writes the format, on a copy; the file itself is
// replaced through FileWrite, so a full disk leaves the old settings whole.
#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QSettings;

class AppSettings
{
public:
    // The process-wide store on appDataDir() + "/cfg/config.ini".
    static AppSettings *instance();

    // A store on another file (tests, tools).
    explicit AppSettings(const QString &filePath);
    ~AppSettings();
    AppSettings(const AppSettings &) = delete;
    AppSettings &operator=(const AppSettings &) = delete;

    QString fileName() const;
    // Why the last change could not be written; empty when it was.
    QString lastError();

    QString getLastProjectDir();
    void setLastProjectDir(const QString &dir);
    QStringList getRecentProjects();
    void addRecentProject(const QString &path);
    void removeRecentProject(const QString &path);
    QString getLastOpenDir();
    void setLastOpenDir(const QString &dir);

    QString getLastTcpAddress();
    void setLastTcpAddress(const QString &address); // "127.0.0.1" is never stored
    QString getLastRtuPort();
    void setLastRtuPort(const QString &port);
    QString getLastModbusCommType();
    void setLastModbusCommType(const QString &type);

    int getFloatDecimals();
    void setFloatDecimals(int decimals);
    QString getCsvSeparator(); // "," or ";"
    void setCsvSeparator(const QString &separator);
    int getLiveDebugRefreshTime();
    void setLiveDebugRefreshTime(int ms);
    bool getPouBackgroundFlag();
    void setPouBackgroundFlag(bool on);
    bool getDownloadProject();
    void setDownloadProject(bool on);
    bool getPlcTimeSync();
    void setPlcTimeSync(bool on);
    bool getPlcRestartStatus();
    void setPlcRestartStatus(bool on);

    void addUserImportLib(const QString &key, const QString &value);
    void removeUserImportLib(const QString &key, const QString &value);
    QList<QPair<QString, QString>> getUserImportLibs();

    void addUserFavorite(const QString &key, const QString &value);
    void removeUserFavorite(const QString &key, const QString &value, bool wholeKey);
    QMap<QString, QStringList> getUserFavorites();

    static QString defaultFilePath();

private:
    // The file's values as the toolkit reads them; parsed again only when its bytes changed.
    void refresh();
    QVariant value(const QString &key);
    // One change, made on a copy of the file, checked and put in the file's place.
    void change(const std::function<void(QSettings &)> &edit);
    QStringList childKeys(const QString &group);
    QString text(const QString &key, const QString &fallback = QString());
    void setText(const QString &key, const QString &value);
    int number(const QString &key, int fallback);
    bool flag(const QString &key, bool fallback);
    void setFlag(const QString &key, bool on);
    void addToGroupList(const QString &group, const QString &key, const QString &value);

    QString path;
    QMutex lock;
    bool m_parsed = false;
    QByteArray m_bytes;
    QStringList m_keys;
    QHash<QString, QVariant> m_values;
    QString m_lastError;
};
