/*
 * Gives the configuration tree its IO mapping node, with a context menu for export and import.
 * Either action asks for a file through the prompts and hands the chosen path to the configuration
 * services, which do the actual reading or writing.
 */
#include "ConfigIoMappingComponent.h"

#include "ConfigIcons.h"
#include "ConfigTreeServices.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/UserPrompts.h"

#include <QMenu>

QString ConfigIoMappingComponent::chooseFile(bool save, const QString &caption, const QString &filter) const
{
    UserPrompts &prompts = handedPrompts(m_config ? m_config->prompts() : nullptr, "The IO mapping node");
    return save ? prompts.saveFileName(nullptr, caption, QString(), filter)
                : prompts.openFileName(nullptr, caption, QString(), filter);
}

ConfigIoMappingComponent::ConfigIoMappingComponent(ConfigTreeServices *config) : m_config(config) { }

ConfigIoMappingComponent::~ConfigIoMappingComponent() { deleteTreeItem(m_item); }

TreeItemWithComponent *ConfigIoMappingComponent::treeItem()
{
    // The item is made on the first request and kept, so later calls return the same one until the
    // destructor deletes it.
    if (!m_item) {
        m_item = new TreeItemWithComponent(this, ConfigIoMappingItemType);
        m_item->setText(0, tr("IoMapping(Config)"));
        m_item->setIcon(0, configIcon(QStringLiteral(":/VantrelIcon/io_config.png")));
    }
    return m_item;
}

QMenu *ConfigIoMappingComponent::createContextMenu()
{
    auto *menu = new QMenu;
    // The menu owns both actions, so deleting it removes them and their connections too.
    QAction *exportAction = menu->addAction(configIcon(QStringLiteral(":/VantrelIcon/output.png")), tr("Export IoMapping"));
    QAction *importAction = menu->addAction(configIcon(QStringLiteral(":/VantrelIcon/import.png")), tr("Import IoMapping"));
    connect(exportAction, &QAction::triggered, this, &ConfigIoMappingComponent::exportIoMapping);
    connect(importAction, &QAction::triggered, this, &ConfigIoMappingComponent::importIoMapping);
    return menu;
}

void ConfigIoMappingComponent::showContextMenu(const QPoint &position)
{
    // The menu has no parent and is deleted as soon as the prompt returns, so nothing may hold on
    // to it or its actions beyond that.
    QMenu *menu = createContextMenu();
    handedPrompts(m_config->prompts(), "The IO mapping node").menu(menu, position);
    delete menu;
}

void ConfigIoMappingComponent::exportIoMapping()
{
    const QString path = chooseFile(true, QStringLiteral("Export IoMapping"),
                                    QStringLiteral("Pou Export files(*.ioMapping);;All Files(*)"));
    // An empty path means that no file was chosen, and nothing is written.
    if (!path.isEmpty())
        m_config->exportIoMapping(path);
}

void ConfigIoMappingComponent::importIoMapping()
{
    const QString path = chooseFile(false, tr("Select IoMapping File"), QStringLiteral("Import IoMapping(*ioMapping)"));
    if (!path.isEmpty())
        m_config->importIoMapping(path);
}
