/*
 * Builds the commissioning page from its form, replaces the form's centre with a tabbed MDI area
 * and gathers the toolbar's actions for whoever serves them. The output and watch docks start
 * without content of this class; widgets are put into them from outside.
 */
#include "CommisioningMainWindow.h"

#include "CommissioningMdiArea.h"
#include "CommissioningTreeWidget.h"
#include "ConfigIcons.h"
#include "ui_CommisioningMainWindow.h"

#include <QMenu>

CommisioningMainWindow::CommisioningMainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::CommisioningMainWindow)
{
    configIcon(QString()); // the form's icons are this library's resources
    ui->setupUi(this);
    // Gives the lower left corner to the left dock area, so the tree reaches down beside the
    // bottom docks.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    m_mdi = new CommissioningMdiArea(nullptr);
    m_mdi->setStyleSheet(QStringLiteral("QMdiArea{border-top: 1px solid gray;border-bottom: 1px solid gray;}"));
    m_mdi->setViewMode(QMdiArea::TabbedView);
    setCentralWidget(m_mdi);
    // setCentralWidget has given up the form's own central widget for deletion, so the pointer to
    // it must not be kept.
    ui->centralwidget = nullptr;
    m_tree = ui->treeWidget;
    // Users of this list pick actions by position, so the order is part of the contract.
    m_actions = {ui->actionToggle_Atuo_refresh_mode, ui->actionRefresh_page, ui->actionSelect_all_parameters,
                 ui->actionRead_parameter,           ui->actionWrite_parameter, ui->actionRead_all,
                 ui->actionLoadExtendIO};
    // The menu is null when there are no docks or toolbars, and otherwise belongs to the caller.
    if (QMenu *docks = createPopupMenu()) {
        for (QAction *a : docks->actions())
            if (!a->isSeparator())
                ui->menuView->addAction(a);
        // The toggles belong to the docks and the toolbar, not to the menu that listed them.
        delete docks;
    }
    // Hidden only at the start; its entry in the view menu brings it back.
    ui->watchDockWidget->hide();
}

CommisioningMainWindow::~CommisioningMainWindow() { delete ui; }

// The dock becomes the widget's parent, which takes a shared widget away from the page that held
// it before.
void CommisioningMainWindow::setOutputWidget(QWidget *widget) { ui->outPutDockWidget->setWidget(widget); }

void CommisioningMainWindow::setWatchWidget(QWidget *widget) { ui->watchDockWidget->setWidget(widget); }

void CommisioningMainWindow::showOutputDock()
{
    if (ui->outPutDockWidget->isHidden())
        ui->outPutDockWidget->show();
}

QWidget *CommisioningMainWindow::outputDockWidget() const { return ui->outPutDockWidget->widget(); }

QWidget *CommisioningMainWindow::watchDockWidget() const { return ui->watchDockWidget->widget(); }
