/*
 * Reads a parameter definition document into a tree of categories and sections, then derives a
 * flat section list and a name index from it. Saved values are merged in afterwards by name. The
 * same parameter objects serve the table rows, the byte payload and the saved XML, so a change
 * made by name or by row reaches all three. The manager parents the root folder, and ownership
 * runs down from there to the sections and their records.
 */
#include "NormalConfigManager.h"

#include "ConfigIcons.h"
#include "ConfigSectionComponent.h"
#include "ConfigSectionModel.h"
#include "core/TreeItemWithComponent.h"

#include <QTreeWidgetItem>

#include "ConfigParam.h"
#include "foundation/Utils.h"
#include "foundation/XmlDocumentReader.h"

#include <QDomDocument>
#include <QFile>

namespace {
const QString categoryTag = QStringLiteral("ParaCategory");
// Categories nest without limit in the format; a damaged file must not exhaust the stack.
constexpr int maxDepth = 64;

// Missing or malformed text leaves 0 in value; the result tells whether it parsed.
bool readInt(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    if (!ok)
        value = 0;
    return ok;
}

ConfigSection *readSection(const QDomElement &e, const QList<int> &hidden)
{
    if (e.tagName() != categoryTag)
        return nullptr;
    int index = 0;
    // The result is ignored: an unreadable index counts as 0, so the section is dropped if 0 is
    // among the hidden ones.
    readInt(e.attribute(QStringLiteral("MainSectionIndex")), index);
    if (hidden.contains(index))
        return nullptr;
    auto *section = new ConfigSection(e.attribute(QStringLiteral("Name")), index,
                                      e.attribute(QStringLiteral("EditByPic")) == QLatin1String("true"),
                                      e.attribute(QStringLiteral("CheckEnable")) == QLatin1String("true"));
    for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // Placeholders are tried first, and an element neither factory accepts is skipped.
        // Document order is kept because it fixes the byte order of the payload.
        if (PlaceHolderParam *p = PlaceHolderParam::fromElement(child))
            section->appendPlaceHolder(p);
        else if (ConfigParam *p = ConfigParam::fromElement(child))
            section->appendParam(p);
    }
    return section;
}

// The folder is created only once a usable child turns up, so a category that is empty or wholly
// hidden yields null and vanishes from its parent too. Depth starts at 0: a category at depth 64
// is still read, one at 65 is dropped with everything below it.
ConfigFloder *readCategory(const QDomElement &e, const QList<int> &hidden, int depth)
{
    if (e.tagName() != categoryTag || depth > maxDepth)
        return nullptr;
    ConfigFloder *folder = nullptr;
    for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() != categoryTag)
            continue;
        // The MainSectionIndex attribute alone makes an element a section; without it the element
        // is a nested category. The cast gives both branches a common type.
        ConfigListBase *read = child.hasAttribute(QStringLiteral("MainSectionIndex"))
                                   ? static_cast<ConfigListBase *>(readSection(child, hidden))
                                   : readCategory(child, hidden, depth + 1);
        if (!read)
            continue;
        // The child is still kept in the folder, so its values are saved as usual; only its tree
        // item is left out.
        if (child.attribute(QStringLiteral("isShowInConfig")) == QLatin1String("false"))
            read->setShowInConfig(false);
        if (!folder)
            folder = new ConfigFloder(e.attribute(QStringLiteral("Name")));
        folder->append(read);
    }
    return folder;
}
} // namespace

// Takes ownership by parenting. The child is listed twice: among all children in reading order,
// which the tree follows, and in the list for its kind.
void ConfigFloder::append(ConfigListBase *child)
{
    child->setParent(this);
    m_children << child;
    if (child->isSection())
        m_sections << static_cast<ConfigSection *>(child);
    else
        m_folders << static_cast<ConfigFloder *>(child);
}

// A section with checkEnable starts unchecked until a saved or explicit state sets it; one without
// starts checked.
ConfigSection::ConfigSection(const QString &name, int mainSectionIndex, bool editByPic, bool checkEnable, QObject *parent)
    : ConfigListBase(parent), m_mainSectionIndex(mainSectionIndex), m_name(name), m_editByPic(editByPic),
      m_checkEnable(checkEnable), m_isChecked(!checkEnable)
{
}

// Deletes through m_owned because it holds each record once, while a downloaded parameter is in
// both m_layout and m_params.
ConfigSection::~ConfigSection() { qDeleteAll(m_owned); }

void ConfigSection::appendPlaceHolder(ConfigParamBase *placeHolder)
{
    m_owned << placeHolder;
    m_layout << placeHolder;
}

void ConfigSection::appendParam(ConfigParam *param)
{
    m_owned << param;
    // A parameter that is not downloaded still gets a row and is saved, but adds no bytes to the
    // payload.
    if (param->download())
        m_layout << param;
    m_params << param;
}

// Joins the records in layout order. The check state is not looked at here; isDownloaded() reports
// it.
QByteArray ConfigSection::toByteArray() const
{
    QByteArray bytes;
    for (const ConfigParamBase *p : m_layout)
        bytes += p->toByteArray();
    return bytes;
}

void ConfigSection::writeXml(QDomElement parent) const
{
    for (const ConfigParam *p : m_params)
        p->writeXml(parent);
    if (m_checkEnable) {
        QDomElement e = xmlCreateElement(parent, QStringLiteral("NormalSection"));
        xmlSetAttribute(e, QStringLiteral("Name"), m_name);
        xmlSetBoolAttribute(e, QStringLiteral("isChecked"), m_isChecked);
    }
}

bool ConfigSection::setParamValueAt(int row, const QVariant &value)
{
    // Rows count parameters, including those not downloaded and without placeholders, so a row is
    // not an index into the layout.
    if (row < 0 || row >= m_params.size())
        return false;
    return m_params[row]->setConfigValue(value.toString());
}

ConfigSectionModel *ConfigSection::model()
{
    if (!m_model)
        m_model = new ConfigSectionModel(this, this);
    return m_model;
}

NormalConfigManager::~NormalConfigManager()
{
    // The nodes must go first: deleting m_treeItem would also delete their items below it, as a
    // QTreeWidgetItem deletes its children.
    qDeleteAll(m_sectionNodes);
    m_sectionNodes.clear();
    delete m_treeItem; // the section items are gone: only category items are left below it
}

QTreeWidgetItem *NormalConfigManager::buildFolderItem(const ConfigFloder *folder, QMdiArea *mdiArea)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, folder->name());
    item->setIcon(0, configIcon(QStringLiteral(":/VantrelIcon/floder.png")));
    for (ConfigListBase *child : folder->children()) {
        if (!child->isShowInConfig())
            continue;
        if (!child->isSection()) {
            item->addChild(buildFolderItem(static_cast<ConfigFloder *>(child), mdiArea));
            continue;
        }
        auto *section = static_cast<ConfigSection *>(child);
        // These two indexes get no node, matching isDownloaded(), but their parameters are still
        // loaded and saved.
        if (section->mainSectionIndex() == -1 || section->mainSectionIndex() == -2)
            continue;
        auto *node = new ConfigSectionComponent(section, mdiArea);
        m_sectionNodes << node;
        item->addChild(node->treeItem());
    }
    return item;
}

QTreeWidgetItem *NormalConfigManager::treeItem(QMdiArea *mdiArea)
{
    // The area matters only on the first call; later calls return the tree built with that one.
    if (!m_treeItem)
        m_treeItem = buildFolderItem(m_root, mdiArea);
    return m_treeItem;
}

NormalConfigManager::NormalConfigManager(ConfigFloder *root) : m_root(root)
{
    m_root->setParent(this);
    collectSections(m_root, m_sections);
    // Needs the collected list. If a name occurs twice, the index keeps the parameter collected
    // last, since insert replaces.
    for (ConfigSection *s : qAsConst(m_sections))
        for (ConfigParam *p : s->params())
            m_paramsByName.insert(p->name(), p);
}

// A folder's own sections come before those of its sub-folders, so the order, which writeXml
// follows, can differ from the document's.
void NormalConfigManager::collectSections(const ConfigFloder *folder, QList<ConfigSection *> &into)
{
    into << folder->sections();
    for (const ConfigFloder *f : folder->folders())
        collectSections(f, into);
}

std::unique_ptr<NormalConfigManager> NormalConfigManager::fromText(const QByteArray &text, const QList<int> &hidden)
{
    QDomDocument document;
    if (!XmlDocumentReader::parse(QString::fromUtf8(text), &document))
        return nullptr;
    const QDomElement rootElement = xmlFindChildElement(document.documentElement(), categoryTag);
    if (rootElement.isNull())
        return nullptr;
    ConfigFloder *root = readCategory(rootElement, hidden, 0);
    if (!root)
        return nullptr;
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<NormalConfigManager>(new NormalConfigManager(root));
}

std::unique_ptr<NormalConfigManager> NormalConfigManager::loadDefinitions(const QString &path, const QList<int> &hidden)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return fromText(file.readAll(), hidden);
}

std::unique_ptr<NormalConfigManager> NormalConfigManager::loadFromProject(const QString &path, const QList<int> &hidden,
                                                                          const QDomElement &saved)
{
    std::unique_ptr<NormalConfigManager> manager = loadDefinitions(path, hidden);
    if (manager)
        manager->applySavedValues(saved);
    return manager;
}

void NormalConfigManager::applySavedValues(const QDomElement &saved)
{
    for (QDomElement e = saved.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("NormalParam")) {
            // A saved name without a matching parameter is skipped, and parameters with no saved
            // entry keep their defined values.
            if (ConfigParam *p = m_paramsByName.value(e.attribute(QStringLiteral("Name"))))
                p->readXml(e);
        } else if (e.tagName() == QLatin1String("NormalSection")) {
            restoreSectionChecked(e.attribute(QStringLiteral("Name")),
                                  e.attribute(QStringLiteral("isChecked")) == QLatin1String("true"));
        }
    }
}

void NormalConfigManager::writeXml(QDomElement parent) const
{
    for (const ConfigSection *s : m_sections)
        s->writeXml(parent);
}

bool NormalConfigManager::setParamValue(const QString &name, const QString &value)
{
    ConfigParam *p = m_paramsByName.value(name);
    return p && p->setConfigValue(value);
}

// Sets every section of that name, whether or not it has checkEnable.
void NormalConfigManager::setSectionChecked(const QString &name, bool checked)
{
    for (ConfigSection *s : qAsConst(m_sections))
        if (s->name() == name)
            s->setChecked(checked);
}

// Unlike setSectionChecked, leaves sections without checkEnable alone, so a saved state cannot
// switch off a section whose state writeXml does not record.
void NormalConfigManager::restoreSectionChecked(const QString &name, bool checked)
{
    for (ConfigSection *s : qAsConst(m_sections))
        if (s->name() == name && s->checkEnable())
            s->setChecked(checked);
}
