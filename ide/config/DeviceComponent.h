// The controller node of the configuration tree, named after the controller model:
// its menu switches the model, a double click opens the firmware page, which it keeps
// informed of the link.
#pragma once

#include "core/ComponentInterfaces.h"
#include "ConfigComponentTypes.h"

#include <QObject>
#include <QPointer>

class BiosDownloadWidget;
class ConfigTreeServices;
class HandleSubWindow;
class QMdiArea;
class QMenu;

class DeviceComponent : public QObject,
                        public ComponentBaseInterface,
                        public ForProjectTreeInterface,
                        public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    DeviceComponent(ConfigTreeServices *config, QMdiArea *mdiArea, QObject *parent = nullptr);
    ~DeviceComponent() override;
    TreeItemWithComponent *treeItem() override;
    int componentType() const override { return DeviceComponentType; }
    void doubleClicked() override;
    void showContextMenu(const QPoint &position) override;
    QMenu *createContextMenu();
    QWidget *createSubWindowWidget(QWidget *parent) override;
    bool canCloseSubWindow() override { return true; }
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    HandleSubWindow *subWindowHolder() const { return m_subWindow; }
    // The open firmware page; none while its sub-window is closed.
    BiosDownloadWidget *firmwarePage() const;

    void setConnected(bool enabled);
    bool isDownloadEnabled() const { return m_downloadEnabled; }
    void downloadFinished();
    void downloadProgress(float percent, bool ok);

public slots:
    void changProjectTarget();

private:
    TreeItemWithComponent *m_item = nullptr;
    ConfigTreeServices *m_config;
    HandleSubWindow *m_subWindow;
    QPointer<BiosDownloadWidget> m_page;
    bool m_downloadEnabled = false;
};
