// The commissioning work page: the commissioning tree on the left, the single parameter
// table in the centre, the toolbar of the commissioning actions and the shared output
// and watch docks. It holds no project data: each project's commissioning manager fills
// the tree and serves the actions.
#pragma once

#include "core/WorkPage.h"

#include <QList>
#include <QMainWindow>

class CommissioningMdiArea;
class CommissioningTreeWidget;
class QAction;
namespace Ui {
class CommisioningMainWindow;
}

class CommisioningMainWindow : public QMainWindow, public WorkPage
{
    Q_OBJECT
public:
    explicit CommisioningMainWindow(QWidget *parent = nullptr);
    ~CommisioningMainWindow() override;

    CommissioningTreeWidget *treeWidget() const { return m_tree; }
    CommissioningMdiArea *mdiArea() const { return m_mdi; }
    // The seven actions in form order: auto refresh toggle, "Refresh page", "Select all
    // parameters", "Read parameter", "Write parameter", "Read all", "Load Extend IO".
    QList<QAction *> pageActions() const { return m_actions; }

    void setOutputWidget(QWidget *widget) override;
    void setWatchWidget(QWidget *widget) override;
    void showOutputDock() override;
    QWidget *outputDockWidget() const override;
    QWidget *watchDockWidget() const override;

private:
    CommissioningMdiArea *m_mdi;
    CommissioningTreeWidget *m_tree;
    QList<QAction *> m_actions;
    Ui::CommisioningMainWindow *ui;
};
