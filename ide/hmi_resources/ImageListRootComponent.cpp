#include "ImageListRootComponent.h"

#include "DisplayImage.h"
#include "DisplayImageListComponent.h"
#include "DisplayManager.h"
#include "MdiSubWindowWithComponent.h"
#include "TreeItemWithComponent.h"
#include "Utils.h"

#include <QMenu>
#include <QRegularExpression>

ImageListRootComponent::ImageListRootComponent(DisplayManager *display, QObject *parent)
    : QObject(parent), m_display(display)
{
}

ImageListRootComponent::~ImageListRootComponent()
{
    const QList<DisplayImageListComponent *> lists = m_lists;
    m_lists.clear();
    qDeleteAll(lists);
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
    menu.exec(pos);
}

DisplayImageListComponent *ImageListRootComponent::AddNewImageLists()
{
    auto *list = new DisplayImageListComponent(this, newImageListName(), m_display->mdiArea(), this);
    m_lists.append(list);
    if (m_treeItem)
        m_treeItem->addChild(list->treeItem());
    return list;
}

QString ImageListRootComponent::newImageListName() const
{
    QStringList names;
    for (DisplayImageListComponent *l : m_lists)
        names << l->name();
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("List") + QString::number(n);
        if (!names.contains(name))
            return name;
    }
}

bool ImageListRootComponent::checkName(const QString &name, QString &message) const
{
    for (DisplayImageListComponent *l : m_lists) {
        if (l->name() == name) {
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

void ImageListRootComponent::removeImageList(DisplayImageListComponent *list) { m_lists.removeAll(list); }

QList<QPair<QString, QString>> ImageListRootComponent::imageLists() const
{
    QList<QPair<QString, QString>> list;
    for (DisplayImageListComponent *l : m_lists)
        list << qMakePair(l->name(), l->firstImageBase64());
    return list;
}

void ImageListRootComponent::writeXml(QDomElement &parent) const
{
    QDomElement section = xmlCreateElement(parent, QStringLiteral("DisplayImageList"));
    section.setAttribute(QStringLiteral("name"), QStringLiteral("ImageLists"));
    for (DisplayImageListComponent *l : m_lists) {
        QDomElement e = xmlCreateElement(section, QStringLiteral("ImageList"));
        e.setAttribute(QStringLiteral("name"), l->name());
        l->saveXml(e);
    }
}

void ImageListRootComponent::readXml(const QDomElement &element)
{
    for (QDomElement e = element.firstChildElement(QStringLiteral("ImageList")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("ImageList"))) {
        auto *list = new DisplayImageListComponent(this, e.attribute(QStringLiteral("name")), m_display->mdiArea(), this);
        m_lists.append(list);
        if (m_treeItem)
            m_treeItem->addChild(list->treeItem());
        list->loadXml(e);
    }
}

QByteArray ImageListRootComponent::toBytes() const
{
    QList<QByteArray> records;
    for (DisplayImageListComponent *l : m_lists)
        records << l->toBytes();
    return DisplayImage::resourceSection(records);
}
