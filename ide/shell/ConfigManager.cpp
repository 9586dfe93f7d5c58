/*
 * Holds the device model and the expansion modules of one configuration element between
 * loadForDevice(), which reads them, and save(), which writes them back. Changes made in between
 * stay in the members and reach the document only through save(). Whether the model has a display
 * or takes modules is looked up in the shell's catalogue at each question, so the answers follow
 * m_model.
 */
#include "ConfigManager.h"

#include "ProtectedWrite.h"
#include "PublicResource.h"
#include "ShellPrompts.h"

#include <QDataStream>

namespace {
// Matches either of a model's two names. The result points into the caller's list, so that list
// must outlive it.
const DeviceModelInfo *findModel(const QList<DeviceModelInfo> &models, const QString &name)
{
    for (const DeviceModelInfo &m : models)
        if (m.norvaltName == name || m.velkorName == name)
            return &m;
    return nullptr;
}
} // namespace

ConfigManager::ConfigManager(QDomElement configuration, QObject *parent) : QObject(parent), m_element(configuration) {}

void ConfigManager::loadForDevice()
{
    if (m_element.isNull())
        return;
    m_model = m_element.attribute(QStringLiteral("deviceTypeName"));
    m_modules.clear();
    for (QDomElement e = m_element.firstChildElement(QStringLiteral("extendModule")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("extendModule")))
        m_modules << e.attribute(QStringLiteral("type"));
}

void ConfigManager::newFromCatalogue(const QString &modelName)
{
    m_model = modelName;
    m_modules.clear();
}

void ConfigManager::readCatalogue(const QString &modelName)
{
    m_model = modelName;
    // supportsExtensions() looks up m_model, so the new name must be set before this test.
    if (!supportsExtensions())
        m_modules.clear();
}

bool ConfigManager::hasLcd() const
{
    const QList<DeviceModelInfo> models = shellResource()->getDeviceModels();
    const DeviceModelInfo *m = findModel(models, m_model);
    return m && m->display.compare(QStringLiteral("Yes"), Qt::CaseInsensitive) == 0;
}

bool ConfigManager::supportsExtensions() const
{
    const QList<DeviceModelInfo> models = shellResource()->getDeviceModels();
    const DeviceModelInfo *m = findModel(models, m_model);
    return m && m->supportsExtension;
}

void ConfigManager::addExtendModules(const QStringList &modules)
{
    if (supportsExtensions())
        m_modules << modules;
}

void ConfigManager::save()
{
    if (m_element.isNull())
        return;
    // The old children go first, or a second save would append the modules again beside those
    // already there.
    while (!m_element.firstChild().isNull())
        m_element.removeChild(m_element.firstChild());
    m_element.setAttribute(QStringLiteral("deviceTypeName"), m_model);
    for (const QString &module : m_modules) {
        QDomElement e = m_element.ownerDocument().createElement(QStringLiteral("extendModule"));
        e.setAttribute(QStringLiteral("type"), module);
        m_element.appendChild(e);
    }
}

void ConfigManager::writeModbusTcpTable(QDataStream &stream) { stream << quint32(0); }

bool ConfigManager::writeModbusRtuTables(const QString &folder, QString *error)
{
    QByteArray table;
    QDataStream stream(&table, QIODevice::WriteOnly);
    stream << quint32(0);
    // Both files get the same table; a failure on the second leaves the first already written.
    for (const char *name : {"/modbusRtu1.bin", "/modbusRtu2.bin"})
        if (!writeProtectedFile(folder + QLatin1String(name), table, QString(), error))
            return false;
    return true;
}

QByteArray ConfigManager::buildIoConfigImage() const
{
    QByteArray image;
    QDataStream stream(&image, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default: two modules give the bytes 00 00 00 02.
    stream << quint32(m_modules.size());
    return image;
}
