// The node "IoMapping(Config)": its menu exports the IO mapping to a file and imports one.
#pragma once

#include "core/ComponentInterfaces.h"
#include "ConfigComponentTypes.h"

#include <QObject>

#include <functional>

class ConfigTreeServices;
class QMenu;

class ConfigIoMappingComponent : public QObject, public ComponentBaseInterface, public ForProjectTreeInterface
{
    Q_OBJECT
public:
    // (save, caption, filter) → the chosen path, empty when cancelled.
    using FileChooser = std::function<QString(bool save, const QString &caption, const QString &filter)>;

    explicit ConfigIoMappingComponent(ConfigTreeServices *config);
    // Its item goes with it, so that no item outlives the tree.
    ~ConfigIoMappingComponent() override;
    TreeItemWithComponent *treeItem() override;
    int componentType() const override { return ConfigIoMappingComponentType; }
    void showContextMenu(const QPoint &position) override;
    // The menu of the node, without parent; the caller owns it.
    QMenu *createContextMenu();
    // Tests and scripted runs choose the files; the file dialogs otherwise.
    static void setFileChooser(FileChooser chooser);

public slots:
    void exportIoMapping();
    void importIoMapping();

private:
    TreeItemWithComponent *m_item = nullptr;
    ConfigTreeServices *m_config;
};
