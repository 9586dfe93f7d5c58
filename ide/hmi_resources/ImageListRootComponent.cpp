/*
 * Keeps the display's image lists as nodes of the project tree. Lists come from the menu action,
 * which picks a free name, or from readXml(), which takes names from the file; both ways end in
 * m_lists, which also does the name checks, the removal and the output. Both hand over m_treeItem
 * as it stands, so treeItem() has to be called before them.
 */
#include "ImageListRootComponent.h"

#include "DisplayResourceHost.h"
#include "core/MdiSubWindowWithComponent.h"
#include "foundation/UserPrompts.h"

#include <QMenu>

ImageListRootComponent::ImageListRootComponent(DisplayResourceHost *host, QObject *parent)
    : QObject(parent), m_host(host)
{
}

ImageListRootComponent::~ImageListRootComponent()
{
    // Must come before the next line, as the lists were added together with that tree item.
    m_lists.deleteAll();
    deleteTreeItem(m_treeItem);
}

TreeItemWithComponent *ImageListRootComponent::treeItem()
{
    if (!m_treeItem) {
        m_treeItem = new TreeItemWithComponent(this, 39);
        m_treeItem->setText(0, tr("Image Lists"));
        m_treeItem->setIcon(0, QIcon(QStringLiteral(":/VantrelIcon/iamge_lists.png")));
    }
    return m_treeItem;
}

void ImageListRootComponent::showContextMenu(const QPoint &pos)
{
    QMenu menu;
    connect(menu.addAction(tr("Add new")), &QAction::triggered, this, &ImageListRootComponent::AddNewImageLists);
    // The menu is a local object, so it has to be done with when this call returns.
    m_host->userPrompts().menu(&menu, pos);
}

DisplayImageListComponent *ImageListRootComponent::AddNewImageLists()
{
    return m_lists.append(new DisplayImageListComponent(this, newImageListName(), m_host, this),
                          m_treeItem);
}

QString ImageListRootComponent::newImageListName() const { return m_lists.newName(QStringLiteral("List")); }

bool ImageListRootComponent::checkName(const QString &name, QString &message) const
{
    return m_lists.checkName(name, message);
}

void ImageListRootComponent::removeImageList(DisplayImageListComponent *list) { m_lists.remove(list); }

QList<QPair<QString, QString>> ImageListRootComponent::imageLists() const
{
    QList<QPair<QString, QString>> list;
    // Pairs each list's name with its first picture as base64 text, in list order.
    for (DisplayImageListComponent *l : m_lists.nodes())
        list << qMakePair(l->name(), l->firstImageBase64());
    return list;
}

void ImageListRootComponent::writeXml(QDomElement &parent) const
{
    m_lists.writeXml(parent, QStringLiteral("DisplayImageList"), QStringLiteral("ImageLists"), QStringLiteral("ImageList"));
}

void ImageListRootComponent::readXml(const QDomElement &element)
{
    // "ImageList" is also the tag given in writeXml(); files no longer read back if only one of
    // them changes.
    m_lists.readXml(element, QStringLiteral("ImageList"), m_treeItem, [this](const QString &name) {
        return new DisplayImageListComponent(this, name, m_host, this);
    });
}

QByteArray ImageListRootComponent::toBytes() const { return m_lists.toBytes(); }
