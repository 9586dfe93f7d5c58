/*
 * Owns the string lists of a display and keeps their order, which the XML, the byte records and
 * the list of names all follow. Lists come in by name, from XML or from the snapshot of a deleted
 * one, and are put under the root's tree item once that exists. Lookups go by name and return the
 * first match.
 */
#include "StringListRootComponent.h"

#include "DisplayStringListComponent.h"
#include "DisplayImageRecords.h"
#include "core/MdiSubWindowWithComponent.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/Utils.h"

StringListRootComponent::StringListRootComponent(DisplayResourceHost *host, QObject *parent)
    : QObject(parent), m_host(host)
{
}

StringListRootComponent::~StringListRootComponent()
{
    // m_lists is emptied before the lists are deleted, so code run by a list's destructor that
    // asks this root finds no half-deleted entries.
    const QList<DisplayStringListComponent *> lists = m_lists;
    m_lists.clear();
    qDeleteAll(lists);
    deleteTreeItem(m_treeItem);
}

TreeItemWithComponent *StringListRootComponent::treeItem()
{
    if (!m_treeItem) {
        m_treeItem = new TreeItemWithComponent(this, 40);
        m_treeItem->setText(0, tr("String Lists"));
        m_treeItem->setIcon(0, QIcon(QStringLiteral(":/VantrelIcon/set_stringlist.png")));
    }
    return m_treeItem;
}

DisplayStringListComponent *StringListRootComponent::addStringList(const QString &name)
{
    auto *list = new DisplayStringListComponent(this, name, m_host, this);
    m_lists.append(list);
    if (m_treeItem)
        m_treeItem->addChild(list->treeItem());
    return list;
}

DisplayStringListComponent *StringListRootComponent::findStringList(const QString &name) const
{
    for (DisplayStringListComponent *list : m_lists)
        if (list->name() == name)
            return list;
    return nullptr;
}

void StringListRootComponent::removeStringList(DisplayStringListComponent *list)
{
    // A pointer that is not held here is ignored and not deleted.
    if (!m_lists.contains(list))
        return;
    // Taken out before the delete, so that m_lists does not hold a dangling pointer while the
    // destructor runs.
    m_lists.removeAll(list);
    delete list;
}

DisplayStringListComponent *StringListRootComponent::restoreSnapshot(const StringListSnapshot &snapshot)
{
    // When the name is in use again, a null name is passed on instead of making a second list of
    // that name.
    const QString name = findStringList(snapshot.name) ? QString() : snapshot.name;
    auto *list = new DisplayStringListComponent(this, name, m_host, this);
    list->setFontType(snapshot.fontType);
    list->setEntries(snapshot.entries);
    // A negative index, the snapshot's default, appends. An index past the end is capped: 5 with
    // three lists left inserts at 3.
    const int at = snapshot.index < 0 ? m_lists.size() : qMin(snapshot.index, m_lists.size());
    m_lists.insert(at, list);
    if (m_treeItem)
        m_treeItem->insertChild(qMin(at, m_treeItem->childCount()), list->treeItem());
    return list;
}

QStringList StringListRootComponent::stringListNames() const
{
    QStringList names;
    for (DisplayStringListComponent *list : m_lists)
        names << list->name();
    return names;
}

QString StringListRootComponent::newListName() const
{
    const QStringList names = stringListNames();
    if (!names.contains(QStringLiteral("strList")))
        return QStringLiteral("strList");
    // Counts up from 1 and takes the first gap: with strList and strList_2 in use the result is
    // strList_1.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("strList_") + QString::number(n);
        if (!names.contains(name))
            return name;
    }
}

QStringList StringListRootComponent::editStringList(const QString &name)
{
    DisplayStringListComponent *list = findStringList(name);
    if (!list)
        return {};
    list->openEditDialog();
    // The dialog may have ended with the list: look it up again.
    list = findStringList(name);
    // A list that was removed, or that no longer has this name, gives an empty result.
    return list ? list->strings() : QStringList();
}

void StringListRootComponent::writeXml(QDomElement &parent) const
{
    QDomElement section = xmlCreateElement(parent, QStringLiteral("DisplayStringLists"));
    section.setAttribute(QStringLiteral("name"), QStringLiteral("StringLists"));
    for (DisplayStringListComponent *list : m_lists) {
        QDomElement e = xmlCreateElement(section, QStringLiteral("StringList"));
        e.setAttribute(QStringLiteral("name"), list->name());
        list->writeXml(e);
    }
}

void StringListRootComponent::readXml(const QDomElement &element, PartlyReadFile *notes)
{
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() != QLatin1String("StringList"))
            continue;
        // Lists are appended in file order to those already held; nothing is cleared first.
        addStringList(e.attribute(QStringLiteral("name")))->readXml(e, notes);
    }
}

QByteArray StringListRootComponent::toBytes() const
{
    QList<QByteArray> records;
    for (DisplayStringListComponent *list : m_lists)
        records << list->toBytes();
    return DisplayImage::resourceSection(records);
}
