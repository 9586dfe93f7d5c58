// A named resource below "Enumeratives" or "Image Lists": its tree item, the
// sub-window of its entry table, and its menu to rename or delete it. The kinds
// give the table, the entries and the name rules of their root.
#pragma once

#include "core/ComponentInterfaces.h"

#include <QObject>

class DisplayResourceHost;
class HandleSubWindow;

class DisplayResourceComponent : public QObject,
                                 public ComponentBaseInterface,
                                 public ForProjectTreeInterface,
                                 public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    DisplayResourceComponent(const QString &name, int itemType, const QString &icon, DisplayResourceHost *host,
                             QObject *parent);
    ~DisplayResourceComponent() override;

    TreeItemWithComponent *treeItem() override;
    void showContextMenu(const QPoint &pos) override;
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    void doubleClicked() override;

    QString name() const { return m_name; }
    DisplayResourceHost *host() const { return m_host; }
    HandleSubWindow *subWindowHolder() const { return m_holder; }

    // Asks for a new name; the root refuses one in use or not an identifier.
    void rename();

public slots:
    void deleteMyself();

protected:
    // The root's rule for a new name, and the node leaving the root's list.
    virtual bool checkName(const QString &name, QString &message) const = 0;
    virtual void leaveRoot() = 0;
    // Its window and tree item go before the kind's table model: the kind's destructor calls it.
    void closeNode();

private:
    DisplayResourceHost *m_host;
    QString m_name;
    int m_itemType;
    QString m_icon;
    TreeItemWithComponent *m_treeItem = nullptr;
    HandleSubWindow *m_holder;
};
