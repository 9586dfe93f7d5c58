/*
 * Reads version pairs from an XML file and finds the firmware listed for the software version
 * built into the program. The lookup takes the first match in file order, so a later entry for the
 * same software version has no effect.
 */
#include "VersionTable.h"

#include "foundation/XmlDocumentReader.h"

#include <QDomDocument>
#include <QFile>

QString VersionTable::defaultFile(const QString &programDir)
{
    return programDir + QStringLiteral("/cfg/VersionControl.xml");
}

void VersionTable::load(const QString &path)
{
    // Cleared before the file is opened, so a failed load does not keep the entries of an earlier
    // one.
    m_entries.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    if (!XmlDocumentReader::parse(file.readAll(), &document, nullptr))
        return;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("versionControl"))
        return;
    for (QDomElement entry = root.firstChildElement(QStringLiteral("matchingVersion")); !entry.isNull();
         entry = entry.nextSiblingElement(QStringLiteral("matchingVersion"))) {
        VersionEntry record;
        record.hostVersion = entry.firstChildElement(QStringLiteral("hostVersion")).text();
        record.firmwareVersion = entry.firstChildElement(QStringLiteral("firmwareVersion")).text();
        if (!record.hostVersion.isEmpty())
            m_entries << record;
    }
}

QString VersionTable::compatibleFirmware() const
{
    for (const VersionEntry &entry : m_entries)
        if (entry.hostVersion == softwareVersion())
            return entry.firmwareVersion;
    return QString();
}

bool VersionTable::isCompatibleFirmware(const QString &firmware) const
{
    // With "2.1" expected, "2.1" and "2.1.4" pass but "2.10" does not, because the dot belongs to
    // the compared prefix.
    const QString expected = compatibleFirmware();
    return expected.isEmpty() || firmware == expected || firmware.startsWith(expected + QLatin1Char('.'));
}
