#include "EnumerativesRootComponent.h"

#include "DisplayEnumComponent.h"
#include "DisplayImage.h"
#include "DisplayManager.h"
#include "MdiSubWindowWithComponent.h"
#include "TreeItemWithComponent.h"
#include "Utils.h"

#include <QMenu>
#include <QRegularExpression>

EnumerativesRootComponent::EnumerativesRootComponent(DisplayManager *display, QObject *parent)
    : QObject(parent), m_display(display)
{
}

EnumerativesRootComponent::~EnumerativesRootComponent()
{
    const QList<DisplayEnumComponent *> enums = m_enums;
    m_enums.clear();
    qDeleteAll(enums);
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
    QMenu menu;
    connect(menu.addAction(tr("Add new")), &QAction::triggered, this, [this] { addNewEnum(); });
    menu.exec(pos);
}

DisplayEnumComponent *EnumerativesRootComponent::addNewEnum()
{
    auto *node = new DisplayEnumComponent(this, newEnumName(), m_display->mdiArea(), this);
    m_enums.append(node);
    if (m_treeItem)
        m_treeItem->addChild(node->treeItem());
    return node;
}

QString EnumerativesRootComponent::newEnumName() const
{
    QStringList names;
    for (DisplayEnumComponent *e : m_enums)
        names << e->name();
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("enum") + QString::number(n);
        if (!names.contains(name))
            return name;
    }
}

bool EnumerativesRootComponent::checkName(const QString &name, QString &message) const
{
    for (DisplayEnumComponent *e : m_enums) {
        if (e->name() == name) {
            message = QStringLiteral("The entered name already exists");
            return false;
        }
    }
    static const QRegularExpression rule(QStringLiteral("^[a-zA-Z_][a-zA-Z0-9_]*$"));
    if (!rule.match(name).hasMatch()) {
        message = QStringLiteral("Invalid name input!");
        return false;
    }
    return true;
}

void EnumerativesRootComponent::removeEnum(DisplayEnumComponent *enumeration) { m_enums.removeAll(enumeration); }

QList<QPair<QString, QString>> EnumerativesRootComponent::enumerations() const
{
    QList<QPair<QString, QString>> list;
    for (DisplayEnumComponent *e : m_enums)
        list << qMakePair(e->name(), e->descriptionAt(0));
    return list;
}

void EnumerativesRootComponent::writeXml(QDomElement &parent) const
{
    QDomElement section = xmlCreateElement(parent, QStringLiteral("DisplayEnum"));
    section.setAttribute(QStringLiteral("name"), QStringLiteral("Enumeratives"));
    for (DisplayEnumComponent *e : m_enums) {
        QDomElement item = xmlCreateElement(section, QStringLiteral("EnumItem"));
        item.setAttribute(QStringLiteral("name"), e->name());
        e->saveXml(item);
    }
}

void EnumerativesRootComponent::readXml(const QDomElement &element)
{
    for (QDomElement e = element.firstChildElement(QStringLiteral("EnumItem")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("EnumItem"))) {
        auto *node = new DisplayEnumComponent(this, e.attribute(QStringLiteral("name")), m_display->mdiArea(), this);
        m_enums.append(node);
        if (m_treeItem)
            m_treeItem->addChild(node->treeItem());
        node->loadXml(e);
    }
}

QByteArray EnumerativesRootComponent::toBytes() const
{
    QList<QByteArray> records;
    for (DisplayEnumComponent *e : m_enums)
        records << e->toBytes();
    return DisplayImage::resourceSection(records);
}
