// The "Image Lists" root: every image list of the display, in the order
// animation items refer to them.
#pragma once

#include "core/ComponentInterfaces.h"
#include "DisplayImageListComponent.h"
#include "DisplayResourceList.h"

#include <QDomElement>
#include <QObject>

class DisplayResourceHost;

// moc needs QObject as the first base class here.
class ImageListRootComponent : public QObject, public ComponentBaseInterface, public ForProjectTreeInterface
{
    Q_OBJECT
public:
    explicit ImageListRootComponent(DisplayResourceHost *host, QObject *parent = nullptr);
    ~ImageListRootComponent() override;

    DisplayResourceHost *host() const { return m_host; }

    // The first call creates the item, later calls return that same one.
    TreeItemWithComponent *treeItem() override;
    int componentType() const override { return 46; }
    void showContextMenu(const QPoint &pos) override;

    QString newImageListName() const;
    bool checkName(const QString &name, QString &message) const;
    void removeImageList(DisplayImageListComponent *list);
    QList<QPair<QString, QString>> imageLists() const;
    // Refers to the live list, so adding or removing lists while looping over it is not allowed.
    const QList<DisplayImageListComponent *> &lists() const { return m_lists.nodes(); }

    void writeXml(QDomElement &parent) const;
    void readXml(const QDomElement &element);
    // The records follow the list order, which is what animation items refer to, so that order
    // must be kept.
    QByteArray toBytes() const;

public slots:
    DisplayImageListComponent *AddNewImageLists();

private:
    // Null until treeItem() is first called; deleted by the destructor.
    TreeItemWithComponent *m_treeItem = nullptr;
    DisplayResourceList<DisplayImageListComponent> m_lists;
    // Not deleted here, so it has to outlive this root.
    DisplayResourceHost *m_host;
};
