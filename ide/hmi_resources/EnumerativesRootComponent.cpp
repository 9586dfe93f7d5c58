/*
 * Keeps the display's enumerations as nodes of the project tree and passes naming, removal, XML
 * and byte output on to the list m_enums. The menu action and readXml() both build nodes for this
 * root and hand the list m_treeItem along with them. That pointer is null until treeItem() has
 * run, so the tree item has to be asked for first.
 */
#include "EnumerativesRootComponent.h"

#include "DisplayResourceHost.h"
#include "core/MdiSubWindowWithComponent.h"
#include "foundation/UserPrompts.h"

#include <QMenu>

EnumerativesRootComponent::EnumerativesRootComponent(DisplayResourceHost *host, QObject *parent)
    : QObject(parent), m_host(host)
{
}

EnumerativesRootComponent::~EnumerativesRootComponent()
{
    // The nodes go first, while the root tree item that was handed along with them still exists.
    m_enums.deleteAll();
    deleteTreeItem(m_treeItem);
}

TreeItemWithComponent *EnumerativesRootComponent::treeItem()
{
    if (!m_treeItem) {
        m_treeItem = new TreeItemWithComponent(this, 39);
        m_treeItem->setText(0, tr("Enumeratives"));
        m_treeItem->setIcon(0, QIcon(QStringLiteral(":/VantrelIcon/enumeratives.png")));
    }
    return m_treeItem;
}

void EnumerativesRootComponent::showContextMenu(const QPoint &pos)
{
    // The menu lives on the stack and owns its action, so the choice must be finished when menu()
    // returns.
    QMenu menu;
    connect(menu.addAction(tr("Add new")), &QAction::triggered, this, [this] { addNewEnum(); });
    m_host->userPrompts().menu(&menu, pos);
}

DisplayEnumComponent *EnumerativesRootComponent::addNewEnum()
{
    return m_enums.append(new DisplayEnumComponent(this, newEnumName(), m_host, this), m_treeItem);
}

QString EnumerativesRootComponent::newEnumName() const { return m_enums.newName(QStringLiteral("enum")); }

bool EnumerativesRootComponent::checkName(const QString &name, QString &message) const
{
    return m_enums.checkName(name, message);
}

void EnumerativesRootComponent::removeEnum(DisplayEnumComponent *enumeration) { m_enums.remove(enumeration); }

QList<QPair<QString, QString>> EnumerativesRootComponent::enumerations() const
{
    QList<QPair<QString, QString>> list;
    for (DisplayEnumComponent *e : m_enums.nodes())
        list << qMakePair(e->name(), e->descriptionAt(0));
    return list;
}

void EnumerativesRootComponent::writeXml(QDomElement &parent) const
{
    m_enums.writeXml(parent, QStringLiteral("DisplayEnum"), QStringLiteral("Enumeratives"), QStringLiteral("EnumItem"));
}

void EnumerativesRootComponent::readXml(const QDomElement &element, PartlyReadFile *notes)
{
    // The list calls the lambda with a name and gets a new node back. "EnumItem" must stay the
    // same here and in writeXml().
    m_enums.readXml(element, QStringLiteral("EnumItem"), m_treeItem, [this](const QString &name) {
        return new DisplayEnumComponent(this, name, m_host, this);
    }, notes);
}

QByteArray EnumerativesRootComponent::toBytes() const { return m_enums.toBytes(); }
