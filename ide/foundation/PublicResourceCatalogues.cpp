// The device catalogues, the device information file and the simulator's
// expansion list, read once while the resource object is built.
#include "PublicResource.h"

#include "Utils.h"
#include "XmlDocumentReader.h"

#include <QFile>
#include <QTextStream>

namespace {

// Missing or malformed files are skipped without a message.
bool readDocument(const QString &path, QDomDocument &doc)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    const QString text = stream.readAll();
    file.close();
    QDomDocument parsed;
    if (!XmlDocumentReader::parse(text, &parsed))
        return false;
    // Assigned only after a successful parse, so on failure the caller's document keeps what it
    // held.
    doc = parsed;
    return true;
}

void readCatalogue(const QDomDocument &doc, QList<DeviceCatalogueEntry> &entries)
{
    const QDomElement devices = xmlFindChildElement(doc.documentElement(), QStringLiteral("Devices"));
    for (QDomNode n = devices.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (e.isNull() || e.tagName() != QLatin1String("Device"))
            continue;
        // A missing attribute reads as an empty string; the entry is added all the same.
        entries.append({e.attribute(QStringLiteral("Name")), e.attribute(QStringLiteral("Description"))});
    }
}

// Joins the contents into one description and copies some into fields of their own. specDescribe
// is put in front whatever its place: InputPower 24V read first gives " ; 24V", and specDescribe
// CPU then makes it "CPU ; 24V". Elements with an empty content are left out, so they add no stray
// separator.
void readDescribe(const QDomElement &describe, DeviceModelInfo &info)
{
    const QString sep = QStringLiteral(" ; ");
    for (QDomNode n = describe.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (e.isNull())
            continue;
        const QString c = e.attribute(QStringLiteral("content"));
        if (c.isEmpty())
            continue;
        const QString tag = e.tagName();
        if (tag == QLatin1String("specDescribe")) {
            info.description = c + info.description;
        } else if (tag == QLatin1String("InputPower")) {
            info.description += sep + c;
            info.inputPower = c;
        } else if (tag == QLatin1String("Display")) {
            info.description += sep + c;
            // Any content that is not empty means yes; the content itself goes into the
            // description alone.
            info.display = QStringLiteral("Yes");
        } else if (tag == QLatin1String("IoSupper")) {
            info.description += sep + c;
            info.ioSupport = c;
        } else if (tag == QLatin1String("CommInfterface")) {
            info.description += sep + c;
            info.commInterfaces = c;
        }
    }
}

} // namespace

// The document is kept as well as the list. When the file cannot be read, both stay as they were.
void PublicResource::loadControllerCatalogue()
{
    if (readDocument(appDir + QStringLiteral("/devices/controller/NorvaltDevices.xml"), controllerCatalogueDoc))
        readCatalogue(controllerCatalogueDoc, controllerDevices);
}

void PublicResource::loadExtensionCatalogue()
{
    if (readDocument(appDir + QStringLiteral("/devices/extendDevices/NorvaltExtendDevices.xml"), extendCatalogueDoc))
        readCatalogue(extendCatalogueDoc, extendDevices);
}

// Fills deviceModels and the series map, adding to both without clearing them, so a second run
// would double the records.
void PublicResource::loadDeviceInfo()
{
    QDomDocument doc;
    if (!readDocument(appDir + QStringLiteral("/cfg/DeviceInfo.xml"), doc))
        return;
    int index = 0;
    // index counts each child node, skipped ones too: with a comment before two DeviceInfo
    // elements, their positions are 1 and 2.
    for (QDomNode n = doc.documentElement().firstChild(); !n.isNull(); n = n.nextSibling(), ++index) {
        const QDomElement e = n.toElement();
        if (e.isNull() || e.tagName() != QLatin1String("DeviceInfo"))
            continue;
        DeviceModelInfo info;
        info.position = index;
        info.velkorName = e.attribute(QStringLiteral("velkor"));
        info.norvaltName = e.attribute(QStringLiteral("norvalt"));
        info.tessunName = e.attribute(QStringLiteral("tessun"));
        for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) {
            const QDomElement ce = c.toElement();
            if (ce.isNull())
                continue;
            // A tag met twice overwrites the earlier value, save Describe, whose description
            // grows. Extension support is true for the word true in any letter case and false for
            // other values; without the attribute the field keeps its default.
            const QString tag = ce.tagName();
            if (tag == QLatin1String("simulation"))
                info.simulationFolder = ce.attribute(QStringLiteral("folder"));
            else if (tag == QLatin1String("FwCheck"))
                info.firmwareFileType = ce.attribute(QStringLiteral("fileType"));
            else if (tag == QLatin1String("ProgramMemory"))
                info.programMemory = ce.text();
            else if (tag == QLatin1String("DataMemory"))
                info.dataMemory = ce.text();
            else if (tag == QLatin1String("PowerOffRetain"))
                info.powerOffRetain = ce.text();
            else if (tag == QLatin1String("SupportExtension") && ce.hasAttribute(QStringLiteral("isSupper")))
                info.supportsExtension = ce.attribute(QStringLiteral("isSupper")).toLower() == QLatin1String("true");
            else if (tag == QLatin1String("Describe"))
                readDescribe(ce, info);
        }
        deviceModels.append(info);
        addModelToSeriesMap(info);
    }
}

void PublicResource::addModelToSeriesMap(const DeviceModelInfo &info)
{
    // A record turned away here, or by the prefix test below, is missing from the map alone:
    // deviceModels holds it already.
    QString name = info.norvaltName;
    if (stripAllWhitespace(name))
        return;
    // The start of the velkor name decides, letter case included: NOXA-2416 goes to NOXA_2.
    QString key;
    if (info.velkorName.startsWith(QLatin1String("NOXA-1")))
        key = QStringLiteral("NOXA_1");
    else if (info.velkorName.startsWith(QLatin1String("NOXA-2")))
        key = QStringLiteral("NOXA_2");
    else if (info.velkorName.startsWith(QLatin1String("NOXA-3")))
        key = QStringLiteral("NOXA_3");
    else
        return;
    seriesModels[key].append(info);
}

void PublicResource::loadSimulationExtensions()
{
    QDomDocument doc;
    if (!readDocument(appDir + QStringLiteral("/simulation/common/extendDevices.xml"), doc))
        return;
    for (QDomNode n = doc.documentElement().firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (e.isNull() || e.tagName() != QLatin1String("DeviceInfo") || !e.hasAttribute(QStringLiteral("modelId")))
            continue;
        bool ok = false;
        // Drops two leading characters and reads the rest as hexadecimal: 0x1A becomes 1A, which
        // is 26. An id of two characters or fewer leaves nothing to read, and the device is
        // skipped.
        const quint32 id = e.attribute(QStringLiteral("modelId")).mid(2).toUInt(&ok, 16);
        if (!ok)
            continue;
        // One device can be known under up to three brand names, each leading to the same id.
        for (const char *brand : {"velkor", "norvalt", "tessun"}) {
            const QString attr = QLatin1String(brand);
            if (!e.hasAttribute(attr))
                continue;
            const QString value = e.attribute(attr);
            // The check gets a copy, so the name is stored below with its spaces as written.
            QString bare = value;
            if (stripAllWhitespace(bare) || value == QLatin1String("NA"))
                continue;
            simulationExtendDeviceIds.insert(value, id);
        }
    }
}

// Compares exactly and returns the first match, or null. The pointer leads into deviceModels, so
// it must not be held past a change to that list.
const DeviceModelInfo *PublicResource::modelByNorvaltName(const QString &name) const
{
    for (const DeviceModelInfo &m : deviceModels) {
        if (m.norvaltName == name)
            return &m;
    }
    return nullptr;
}

QStringList PublicResource::getMemorySizes(const QString &modelName) const
{
    const DeviceModelInfo *m = modelByNorvaltName(modelName);
    if (!m)
        return QStringList();
    // A known model gives three entries in this order, some perhaps empty; an unknown one gives an
    // empty list, so callers must check before indexing.
    return {m->programMemory, m->dataMemory, m->powerOffRetain};
}

QString PublicResource::getSimulationFolder(const QString &modelName) const
{
    const DeviceModelInfo *m = modelByNorvaltName(modelName);
    return m ? m->simulationFolder : QString();
}

QString PublicResource::getModelDescription(const QString &modelName) const
{
    const DeviceModelInfo *m = modelByNorvaltName(modelName);
    return m ? m->description : QString();
}

QString PublicResource::getFirmwareFileType(const QString &modelName) const
{
    if (modelName.isEmpty())
        return QString(); // would match records without a brand name
    // Unlike the queries above, this one accepts the name of any of the three brands. The first
    // record that matches decides, even when its type is empty.
    for (const DeviceModelInfo &m : deviceModels) {
        if (m.tessunName == modelName || m.velkorName == modelName || m.norvaltName == modelName)
            return m.firmwareFileType;
    }
    return QString();
}
