/*
 * Gives a display resource its tree row, context menu, window and name. The row is created on
 * first request and the window opens on a double click. Subclasses supply the name check and the
 * way out of their root, which rename() and deleteMyself() call.
 */
#include "DisplayResourceComponent.h"

#include "DisplayResourceHost.h"
#include "core/HandleSubWindow.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/UserPrompts.h"

#include <QMenu>

DisplayResourceComponent::DisplayResourceComponent(const QString &name, int itemType, const QString &icon,
                                                   DisplayResourceHost *host, QObject *parent)
    : QObject(parent), m_host(host), m_name(name), m_itemType(itemType), m_icon(icon),
      m_holder(new HandleSubWindow(this, host ? host->resourceArea() : nullptr))
{
}

DisplayResourceComponent::~DisplayResourceComponent()
{
    closeNode();
    delete m_holder;
}

void DisplayResourceComponent::closeNode()
{
    m_holder->closeSubWindow(true);
    deleteTreeItem(m_treeItem);
}

TreeItemWithComponent *DisplayResourceComponent::treeItem()
{
    if (!m_treeItem) {
        m_treeItem = new TreeItemWithComponent(this, m_itemType);
        m_treeItem->setText(0, m_name);
        m_treeItem->setIcon(0, QIcon(m_icon));
    }
    return m_treeItem;
}

void DisplayResourceComponent::showContextMenu(const QPoint &pos)
{
    QMenu menu;
    connect(menu.addAction(tr("Rename")), &QAction::triggered, this, &DisplayResourceComponent::rename);
    connect(menu.addAction(tr("Delete")), &QAction::triggered, this, &DisplayResourceComponent::deleteMyself);
    m_host->userPrompts().menu(&menu, pos);
}

QPair<QString, QIcon> DisplayResourceComponent::subWindowTitleAndIcon()
{
    return qMakePair(treeItem()->text(0), treeItem()->icon(0));
}

void DisplayResourceComponent::doubleClicked() { m_holder->showSubWindow(); }

void DisplayResourceComponent::rename()
{
    bool ok = false;
    const QString name = m_host->userPrompts().text(nullptr, tr("Rename EnumName"), tr("New name:"), QLineEdit::Normal,
                                                     m_name, &ok);
    // Cancelling and an empty name both leave everything as it was.
    if (!ok || name.isEmpty())
        return;
    QString message;
    if (!checkName(name, message)) {
        m_host->userPrompts().warning(nullptr, tr("Warning"), message);
        return;
    }
    m_name = name;
    // The row text comes before the title update because subWindowTitleAndIcon() takes the title
    // from the row.
    treeItem()->setText(0, name);
    m_holder->updateTitle();
}

void DisplayResourceComponent::deleteMyself()
{
    // Must happen before the delete: inside the base destructor a virtual call no longer reaches
    // the subclass. The object has to be on the heap, and no member may be used after this.
    leaveRoot();
    delete this;
}
