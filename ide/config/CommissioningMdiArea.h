// The MDI area of the commissioning page: one sub-window at most, whose editor (kept for
// the life of the area) shows the table of the category opened last.
#pragma once

#include "CommissioningEditor.h"
#include "CommissioningSubWindow.h"
#include "core/MdiSubWindowWithComponent.h"

#include <QPointer>

class CommissioningTableView;
class ConfigParamComponent;

class CommissioningMdiArea : public MyMdiArea
{
    Q_OBJECT
public:
    explicit CommissioningMdiArea(QWidget *parent = nullptr);
    ~CommissioningMdiArea() override;

    void showComponent(ConfigParamComponent *component, const QString &title, const QIcon &icon);
    ConfigParamComponent *currentComponent() const { return m_component; }
    CommissioningTableView *tableView() const;
    CommissioningEditor *editor() const { return m_editor; }
    CommissioningSubWindow *subWindow() const { return m_subWindow; }
    // The sub-window closes: the area shows nothing.
    void forgetSubWindow();

private:
    QPointer<CommissioningSubWindow> m_subWindow;
    QPointer<CommissioningEditor> m_editor;
    ConfigParamComponent *m_component = nullptr;
};
