// The table of software and firmware versions that work together, read from
// the program folder's "cfg/VersionControl.xml". The about window shows it and
// the link checks a connected controller's firmware against it.
#pragma once

#include <QList>
#include <QString>

struct VersionEntry
{
    QString hostVersion;
    QString firmwareVersion;
};

class VersionTable
{
public:
    static QString softwareVersion() { return QStringLiteral("V1.14"); }
    static QString defaultFile(const QString &programDir);

    // An unreadable or foreign file leaves the table empty.
    void load(const QString &path);
    const QList<VersionEntry> &entries() const { return m_entries; }
    QString compatibleFirmware() const;
    // F works with this software when F is the expected version or one of its
    // sub-versions (expected + "."); every F does without an expected version.
    bool isCompatibleFirmware(const QString &firmware) const;

private:
    QList<VersionEntry> m_entries;
};
