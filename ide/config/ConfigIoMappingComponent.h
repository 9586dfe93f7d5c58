// The node "IoMapping(Config)": its menu exports the IO mapping to a file and imports one.
#pragma once

#include "core/ComponentInterfaces.h"
#include "ConfigComponentTypes.h"

#include <QObject>

class ConfigTreeServices;
class QMenu;

class ConfigIoMappingComponent : public QObject, public ComponentBaseInterface, public ForProjectTreeInterface
{
    Q_OBJECT
public:
    explicit ConfigIoMappingComponent(ConfigTreeServices *config);
    // Its item goes with it, so that no item outlives the tree.
    ~ConfigIoMappingComponent() override;
    TreeItemWithComponent *treeItem() override;
    int componentType() const override { return ConfigIoMappingComponentType; }
    void showContextMenu(const QPoint &position) override;
    // The menu of the node, without parent; the caller owns it.
    QMenu *createContextMenu();

public slots:
    void exportIoMapping();
    void importIoMapping();

private:
    QString chooseFile(bool save, const QString &caption, const QString &filter) const;

    TreeItemWithComponent *m_item = nullptr;
    ConfigTreeServices *m_config;
};
