/*
 * Builds the page from its designer form, puts a tabbed MDI area in place of the form's central
 * widget and fills the View menu with the dock toggles. The output and watch widgets are handed in
 * from outside and sit in the form's docks. The editor action runs a stored callback and stays
 * disabled until one is set.
 */
#include "ConfigurationMainWindow.h"

#include "ConfigTreeWidget.h"
#include "core/MdiSubWindowWithComponent.h"
#include "ui_ConfigurationMainWindow.h"

#include <QMenu>

ConfigurationMainWindow::ConfigurationMainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::ConfigurationMainWindow)
{
    ui->setupUi(this);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    m_mdi = new MyMdiArea(nullptr);
    m_mdi->setStyleSheet(QStringLiteral("QMdiArea{border-top: 1px solid gray;border-bottom: 1px solid gray;}"));
    m_mdi->setViewMode(QMdiArea::TabbedView);
    setCentralWidget(m_mdi);
    // setCentralWidget schedules the form's own central widget for deletion, so the form's pointer
    // to it is cleared instead of left dangling.
    ui->centralwidget = nullptr;
    // createPopupMenu returns null when the window has neither docks nor tool bars.
    if (QMenu *docks = createPopupMenu()) {
        for (QAction *a : docks->actions())
            if (!a->isSeparator())
                ui->menuView->addAction(a);
        // The toggles outlive the menu that made them: they belong to the docks.
        delete docks;
    }
    splitDockWidget(ui->watchDockWidget, ui->CatalogDock, Qt::Horizontal);
    // The catalogue dock shows what the chosen node lends it, which is taken out
    // again unowned: the form's empty placeholder must not be among it.
    QWidget *placeholder = ui->CatalogDock->widget();
    ui->CatalogDock->setWidget(nullptr);
    delete placeholder;
    ui->dockWidgetContents_3 = nullptr;
    ui->watchDockWidget->hide();
    ui->actionRun_CustomerModbusEditor->setEnabled(false);
}

void ConfigurationMainWindow::setCustomerEditorRunner(std::function<void()> runner)
{
    m_customerEditorRunner = std::move(runner);
    // An empty runner switches the action off again.
    ui->actionRun_CustomerModbusEditor->setEnabled(bool(m_customerEditorRunner));
}

ConfigurationMainWindow::~ConfigurationMainWindow() { delete ui; }

ConfigTreeWidget *ConfigurationMainWindow::treeWidget() const { return ui->treeWidget; }

QDockWidget *ConfigurationMainWindow::catalogDock() const { return ui->CatalogDock; }

void ConfigurationMainWindow::setOutputWidget(QWidget *widget) { ui->outPutdockWidget->setWidget(widget); }

void ConfigurationMainWindow::setWatchWidget(QWidget *widget) { ui->watchDockWidget->setWidget(widget); }

void ConfigurationMainWindow::showOutputDock()
{
    if (ui->outPutdockWidget->isHidden())
        ui->outPutdockWidget->show();
}

QWidget *ConfigurationMainWindow::outputDockWidget() const { return ui->outPutdockWidget->widget(); }

QWidget *ConfigurationMainWindow::watchDockWidget() const { return ui->watchDockWidget->widget(); }

void ConfigurationMainWindow::on_actionRun_CustomerModbusEditor_triggered()
{
    // Calling an empty std::function throws, hence the test even though the action is disabled
    // without a runner.
    if (m_customerEditorRunner)
        m_customerEditorRunner();
}
