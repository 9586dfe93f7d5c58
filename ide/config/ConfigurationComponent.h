// The top node "Configuration" of the configuration tree; the controller hangs under it.
#pragma once

#include "core/ComponentInterfaces.h"
#include "ConfigComponentTypes.h"

#include <QObject>

class ConfigurationComponent : public QObject, public ComponentBaseInterface, public ForProjectTreeInterface
{
    Q_OBJECT
public:
    explicit ConfigurationComponent(QObject *parent = nullptr);
    ~ConfigurationComponent() override;
    TreeItemWithComponent *treeItem() override;
    int componentType() const override { return ConfigurationComponentType; }

private:
    TreeItemWithComponent *m_item = nullptr;
};
