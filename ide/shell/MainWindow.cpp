/*
 * Builds the main window around four work pages in tabs and passes one output widget and one watch
 * widget to whichever page comes to the front. The constructor fills the toolbar, tabs, Help menu
 * and status bar, and the accessors at the end hand out the form's actions. A tab change runs
 * through tableWidgetChangedHandle, which rehomes the two widgets and reports the new page.
 * Closing asks about an open project first, and the destructor takes the shared widgets out of the
 * pages before Qt deletes those.
 */
#include "MainWindow.h"

#include "MainProcessControl.h"
#include "modbus/ModbusCustomerEditor.h"
#include "compile/CompileStateLable.h"
#include "compile/OutputWidget.h"
#include "config/CommisioningMainWindow.h"
#include "config/CommissioningTreeWidget.h"
#include "config/ConfigTreeWidget.h"
#include "config/ConfigurationMainWindow.h"
#include "hmi/DisplayMainWindow.h"
#include "hmi/DisplayTreeWidget.h"
#include "core/PageWindow.h"
#include "ProgrammingMainWindow.h"
#include "foundation/PublicResource.h"
#include "foundation/UserPrompts.h"
#include "online/WatchWindowWidget.h"
#include "ButtonCanChangeColor.h"
#include "compile/Workbench.h"
#include "ui_MainWindow.h"

#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>
#include <iterator>

namespace {
// The device-type editor of the configuration page's "Developer" menu: a new, empty
// definition, modal; the library reads the definitions again once it closes.
void runModbusCustomerEditor(UserPrompts &prompts, PublicResource &resource)
{
    ModbusCustomerEditor editor(&prompts);
    editor.newDefinition();
    prompts.exec(&editor);
    // The result of exec is not looked at, so the definitions are read again after a cancelled
    // edit too.
    resource.reloadModbusDeviceDefinitions(&prompts);
}

QLabel *valueLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setMinimumSize(50, 20);
    label->setFrameShape(QFrame::WinPanel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

// Puts a widget directly behind an action of the toolbar.
void insertBehind(QToolBar *bar, QAction *action, QWidget *widget)
{
    const QList<QAction *> items = bar->actions();
    // indexOf gives -1 for an action that is not in the bar. With three items and the action at 1,
    // the widget goes in before item 2; with the action at 2 nothing stands behind it, so the
    // widget is appended, as it is for an unknown action.
    const int at = items.indexOf(action);
    if (at >= 0 && at + 1 < items.size())
        bar->insertWidget(items.at(at + 1), widget);
    else
        bar->addWidget(widget);
}
} // namespace

MainWindow::MainWindow(UserPrompts &prompts, Workbench &workbench, QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), m_prompts(prompts), m_workbench(workbench)
{
    ui->setupUi(this);

    m_buildState = new CompileStateLable(workbench.resource().getBusyMovie(), this);
    m_buildState->setObjectName(QStringLiteral("buildStateLabel"));
    insertBehind(ui->toolBar, ui->actioncompile_project, m_buildState);
    m_connectionButton = new ButtonCanChangeColor(this);
    m_connectionButton->setObjectName(QStringLiteral("connectionButton"));
    static_cast<ButtonCanChangeColor *>(m_connectionButton)->setButtonColor(Qt::gray);
    insertBehind(ui->toolBar, ui->action_modbus_connect, m_connectionButton);
    m_downloadState = new CompileStateLable(workbench.resource().getBusyMovie(), this);
    m_downloadState->setObjectName(QStringLiteral("downloadStateLabel"));
    insertBehind(ui->toolBar, ui->action_file_download, m_downloadState);

    // No parent: the process control puts them into its File menu.
    m_saveAs = new QAction(tr("Save Project As..."));
    m_switchDevice = new QAction(tr("Switch device type"));
    m_security = new QAction(QIcon(QStringLiteral(":/VantrelIcon/safety.png")), tr("Security"));
    for (QAction *a : {m_saveAs, m_switchDevice, m_security})
        a->setEnabled(false);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("mainTabs"));
    m_programming = new ProgrammingMainWindow(prompts, workbench);
    connect(m_programming, &ProgrammingMainWindow::showRequested, this, [this] { setCurrentPage(1); });
    m_configuration = new ConfigurationMainWindow;
    m_configuration->setCustomerEditorRunner(
        [&prompts, &workbench] { runModbusCustomerEditor(prompts, workbench.resource()); });
    m_display = new DisplayMainWindow;
    m_commissioning = new CommisioningMainWindow;
    // What the user drags from the pages' trees goes through the prompts, as from the programming page's.
    m_configuration->treeWidget()->setPrompts(&prompts);
    m_display->displayTree()->setPrompts(&prompts);
    m_commissioning->treeWidget()->setPrompts(&prompts);
    QFont font(QStringLiteral("Arial"), 9, QFont::Normal);
    m_tabs->setFont(font);
    // The order fixes the page numbers used in this class: 0 configuration, 1 programming, 2
    // display, 3 commissioning. setCurrentPage(1), the calls that enable the display tab and the
    // loops up to 4 rely on it, so a tab put in between would shift them.
    m_tabs->addTab(m_configuration, tr("Configuration"));
    m_tabs->addTab(m_programming, tr("Programming"));
    m_tabs->addTab(m_display, tr("Display"));
    m_tabs->addTab(m_commissioning, tr("Commissioning"));
    m_tabs->setCurrentIndex(1);
    // Tab 1 was chosen before currentChanged is connected, so the handler has not run for it; this
    // page gets the shared widgets by hand.
    m_programming->setOutputWidget(workbench.getOutputWidget());
    m_programming->setWatchWidget(workbench.getWatchWindowWidget());
    connect(m_tabs, &QTabWidget::currentChanged, this, &MainWindow::tableWidgetChangedHandle);
    connect(ui->actioncompile_project, &QAction::triggered, this, &MainWindow::showOutWidget);
    connect(ui->action_file_download, &QAction::triggered, this, &MainWindow::showOutWidget);
    setCentralWidget(m_tabs);
    // The tabs have taken the central place, so the form's placeholder can go at once; the pointer
    // is cleared because ui lives on until the destructor.
    delete ui->centralwidget;
    ui->centralwidget = nullptr;

    m_helpMenu = new QMenu(tr("Help"), this);
    m_helpMenu->addSeparator();
    m_helpEntry = m_helpMenu->addAction(tr("Help"));
    m_aboutEntry = m_helpMenu->addAction(tr("About"));
    ui->action_help->setMenu(m_helpMenu);
    // setMenu alone does not open the menu when the action is triggered; this connection pops it
    // up at the cursor.
    connect(ui->action_help, &QAction::triggered, this, &MainWindow::showHelpMenu);

    m_modelLabel = new QLabel(this);
    // addWidget places the label on the left, where a temporary status message may cover it; the
    // permanent widgets added next stay visible on the right.
    statusBar()->addWidget(m_modelLabel);
    statusBar()->addPermanentWidget(new QLabel(tr("run status:"), this));
    m_runState = valueLabel(tr("stop"), this);
    statusBar()->addPermanentWidget(m_runState);
    statusBar()->addPermanentWidget(new QLabel(tr("error code:"), this));
    m_errorLabel = valueLabel(tr("no error"), this);
    statusBar()->addPermanentWidget(m_errorLabel);

    setWindowTitle(QStringLiteral("NorvaltPLC Studio"));
    setWindowIcon(QIcon(QStringLiteral(":/VantrelIcon/Norvalt.ico")));
}

MainWindow::~MainWindow()
{
    // The threads are stopped first, while the pages and labels still exist; the child widgets go
    // only after this body, in the base destructor.
    m_workbench.resource().stopCompileThread();
    m_workbench.resource().stopModbusThread();
    // The shared widgets belong to the workbench, not to the pages; a
    // page's own dock contents go with the page.
    const QWidget *shared[] = {m_workbench.getOutputWidget(), m_workbench.getWatchWindowWidget()};
    for (int i = 0; i < 4; ++i) {
        if (WorkPage *page = pageWindow(i)) {
            for (QWidget *w : {page->outputDockWidget(), page->watchDockWidget()}) {
                // A widget still parented to a page would be deleted with that page, so the two
                // shared ones are released here; an empty dock gives null and is skipped.
                if (w && std::find(std::begin(shared), std::end(shared), w) != std::end(shared))
                    w->setParent(nullptr);
            }
        }
    }
    // These three have no parent to delete them; a QAction also leaves the menus that show it when
    // it is deleted.
    delete m_saveAs;
    delete m_switchDevice;
    delete m_security;
    delete ui;
}

WorkPage *MainWindow::pageWindow(int index) const { return dynamic_cast<WorkPage *>(m_tabs->widget(index)); }

QMainWindow *MainWindow::pageMainWindow(int index) const { return qobject_cast<QMainWindow *>(m_tabs->widget(index)); }

void MainWindow::setCurrentPage(int index)
{
    if (index < 0 || index >= m_tabs->count())
        return;
    m_tabs->setCurrentIndex(index);
}

int MainWindow::currentPage() const { return m_tabs->currentIndex(); }

// The same menu goes into all four bars, in front of what is there, so it comes first even when
// the settings menu was installed before it: a bar holding A and B becomes menu, A, B. The bars do
// not take ownership of it.
void MainWindow::installFileMenu(QMenu *menu)
{
    for (int i = 0; i < 4; ++i) {
        QMenuBar *bar = pageMainWindow(i)->menuBar();
        const QList<QAction *> items = bar->actions();
        if (items.isEmpty())
            bar->addMenu(menu);
        else
            bar->insertMenu(items.first(), menu);
    }
}

void MainWindow::installSettingsMenu(QMenu *menu)
{
    for (int i = 0; i < 4; ++i)
        pageMainWindow(i)->menuBar()->addMenu(menu);
}

void MainWindow::showHelpMenu() { m_prompts.menu(m_helpMenu, QCursor::pos()); }

bool MainWindow::isDisplayTabEnabled() const { return m_tabs->isTabEnabled(2); }

// Setting the widgets on the new page at every change is what lets one output and one watch widget
// serve four pages. The signal counts from 1, unlike currentPage: the programming tab, index 1, is
// reported as 2, and the -1 of an empty tab widget as 0.
void MainWindow::tableWidgetChangedHandle(int index)
{
    if (WorkPage *page = (index >= 0 && index < 4) ? pageWindow(index) : nullptr) {
        page->setOutputWidget(m_workbench.getOutputWidget());
        page->setWatchWidget(m_workbench.getWatchWindowWidget());
    }
    emit mainPageChanged(index + 1);
}

void MainWindow::showOutWidget()
{
    if (WorkPage *page = pageWindow(m_tabs->currentIndex()))
        page->showOutputDock();
}

void MainWindow::setDisplayTabEnable(bool enable) { m_tabs->setTabEnabled(2, enable); }

void MainWindow::setProcessControl(MainProcessControl *control)
{
    m_control = control;
    m_programming->setBlockStore(control ? control->getPouInterfaceStore() : nullptr);
}

// A close event arrives accepted, so without an open project, or after No, it simply passes. Yes
// depends on the save; any answer other than Yes and No ignores the event and the window stays.
void MainWindow::closeEvent(QCloseEvent *event)
{
    MainProcessControl *control = m_control;
    if (control && control->isProjectOpen()) {
        const QMessageBox::StandardButton answer =
            m_prompts.question(nullptr, QStringLiteral("Warning"), tr("Do you want to save and then exit?"),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton);
        if (answer == QMessageBox::Yes) {
            // A save that failed keeps the window open, so nothing is lost.
            if (control->saveOpenProject())
                event->accept();
            else
                event->ignore();
        } else if (answer != QMessageBox::No) {
            event->ignore();
        }
    }
    // The program ends with its main window: a window still shown beside it (a
    // transfer's progress, a controller's message, the about box) would keep it
    // running with nothing left to close it by.
    if (event->isAccepted()) {
        QApplication::closeAllWindows();
        emit closedForGood();
    }
}

// These actions belong to the form and live as long as the window. Their ui names come from the
// object names in the .ui file, odd spellings included, so a rename has to start there.
QAction *MainWindow::openAction() const { return ui->action_open_project; }
QAction *MainWindow::newAction() const { return ui->action_new_project; }
QAction *MainWindow::saveAction() const { return ui->action_save_project; }
QAction *MainWindow::compileAction() const { return ui->actioncompile_project; }
QAction *MainWindow::connectAction() const { return ui->action_modbus_connect; }
QAction *MainWindow::downloadAction() const { return ui->action_file_download; }
QAction *MainWindow::uploadAction() const { return ui->action_Upload_Project; }
QAction *MainWindow::liveDebugAction() const { return ui->action_live_debug; }
QAction *MainWindow::refreshLiveDebugAction() const { return ui->action_up_live_debug; }
QAction *MainWindow::simulationAction() const { return ui->action_simulation; }
QAction *MainWindow::examplesAction() const { return ui->action_appliction_examples; }
