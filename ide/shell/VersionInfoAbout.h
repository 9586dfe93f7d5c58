// The about window: product title, software version and build stamp, and the
// table of software and firmware versions that work together. Also answers the
// firmware check of a connected controller.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QWidget>

class QLabel;
class QTableView;

struct VersionEntry
{
    QString hostVersion;
    QString firmwareVersion;
};

class VersionInfoAbout : public QWidget
{
    Q_OBJECT
public:
    // The table file is read from tableFile, by default the program folder's "/cfg/VersionControl.xml".
    explicit VersionInfoAbout(QWidget *parent = nullptr, const QString &tableFile = QString());

    static QString getSoftwareVersion() { return QStringLiteral("V1.14"); }
    QString getCompatibleFirmwareVersion() const;
    // F works with this software when F is the expected version or one of its
    // sub-versions (expected + "."); every F does without an expected version.
    bool isCompatibleFirmware(const QString &firmware) const;
    int versionCount() const { return m_entries.size(); }
    QString hostVersionAt(int index) const;
    QString firmwareVersionAt(int index) const;
    void loadVersionTable(const QString &path);
    QLabel *versionLabel() const { return m_label; }
    QTableView *tableView() const { return m_table; }
    static QString buildStampText();

private:
    QList<VersionEntry> m_entries;
    QLabel *m_label;
    QTableView *m_table;
};

class VersionControlModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit VersionControlModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    VersionInfoAbout *m_about;
};
