// The "String Lists" root: the lists of the display's string-list items.
#pragma once

#include "core/ComponentInterfaces.h"
#include "StringListSnapshot.h"

#include <QDomElement>
#include <QObject>

class PartlyReadFile;

class DisplayResourceHost;
class DisplayStringListComponent;

class StringListRootComponent : public QObject, public ComponentBaseInterface, public ForProjectTreeInterface
{
    Q_OBJECT
public:
    explicit StringListRootComponent(DisplayResourceHost *host, QObject *parent = nullptr);
    ~StringListRootComponent() override;

    DisplayResourceHost *host() const { return m_host; }

    int componentType() const override { return 47; }
    TreeItemWithComponent *treeItem() override;

    DisplayStringListComponent *addStringList(const QString &name);
    DisplayStringListComponent *findStringList(const QString &name) const;
    void removeStringList(DisplayStringListComponent *list);
    // Brings back a deleted list under its name at its place among the lists.
    DisplayStringListComponent *restoreSnapshot(const StringListSnapshot &snapshot);
    QStringList stringListNames() const;
    QString newListName() const;
    QStringList editStringList(const QString &name);
    const QList<DisplayStringListComponent *> &lists() const { return m_lists; }
    int indexOf(const DisplayStringListComponent *list) const { return m_lists.indexOf(const_cast<DisplayStringListComponent *>(list)); }

    void writeXml(QDomElement &parent) const;
    // notes: given the values that do not read.
    void readXml(const QDomElement &element, PartlyReadFile *notes = nullptr);
    QByteArray toBytes() const;

private:
    DisplayResourceHost *m_host;
    TreeItemWithComponent *m_treeItem = nullptr;
    QList<DisplayStringListComponent *> m_lists;
};
