// The about window: product title, software version and build stamp, and the
// table of software and firmware versions that work together. Also answers the
// firmware check of a connected controller.
#pragma once

#include "VersionTable.h"

#include <QAbstractTableModel>
#include <QWidget>

class QLabel;
class QTableView;

class VersionInfoAbout : public QWidget
{
    Q_OBJECT
public:
    // The table is read from tableFile, for the IDE VersionTable::defaultFile of its program folder.
    VersionInfoAbout(QWidget *parent, const QString &tableFile);

    static QString getSoftwareVersion() { return VersionTable::softwareVersion(); }
    QString getCompatibleFirmwareVersion() const { return m_table.compatibleFirmware(); }
    bool isCompatibleFirmware(const QString &firmware) const { return m_table.isCompatibleFirmware(firmware); }
    int versionCount() const { return m_table.entries().size(); }
    QString hostVersionAt(int index) const;
    QString firmwareVersionAt(int index) const;
    void loadVersionTable(const QString &path);
    QLabel *versionLabel() const { return m_label; }
    QTableView *tableView() const { return m_view; }
    static QString buildStampText();

private:
    VersionTable m_table;
    QLabel *m_label;
    QTableView *m_view;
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
