#include "ProgrammingMainWindow.h"

#include "core/AddElementInfo.h"
#include "core/CoreIcons.h"
#include "core/EditorHost.h"
#include "project/BodyManager.h"
#include "core/ComponentInterfaces.h"
#include "project/EditorCommands.h"
#include "tree/library/LibraryFavoriteTree.h"
#include "tree/library/LibraryTree.h"
#include "project/PouInterfaceStore.h"
#include "tree/ProjectPropertyFrame.h"
#include "tree/library/ManagerLibraryDialog.h"
#include "core/MdiSubWindowWithComponent.h"
#include "online/ModbusWorker.h"
#include "project/ui/PlcPouEditor.h"
#include "tree/PouComponent.h"
#include "ProgrammingToolButtonManager.h"
#include "tree/ProjectManager.h"
#include "tree/ProjectTreeWidget.h"
#include "foundation/PublicResource.h"
#include "foundation/UserPrompts.h"
#include "project/ui/TaskTimeMainWindow.h"
#include "compile/Workbench.h"
#include "project/plc_pou.h"
#include "ui_ProgrammingMainWindow.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStandardItem>
#include <QStatusBar>
#include <QTableView>

static void initShellIcons()
{
    Q_INIT_RESOURCE(shell);
    initCoreIcons();
}

ProgrammingMainWindow::ProgrammingMainWindow(UserPrompts &prompts, Workbench &workbench, QWidget *parent)
    : QMainWindow(parent), m_prompts(prompts), m_workbench(workbench),
      ui((initShellIcons(), new Ui::ProgrammingMainWindow))
{
    ui->setupUi(this);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);

    m_taskTime = new TaskTimeMainWindow(this);
    ui->TaskTimeDockWidget->setWidget(m_taskTime);

    // The library pane asks and warns through the page's prompts.
    ui->treeWidget->setPrompts(&m_prompts);
    ui->treeView->setPrompts(&m_prompts);
    ui->treeView_Favorites->setPrompts(&m_prompts);
    m_standardFunctions = BlockLibraries::loadStandardFunctions(m_workbench.resource().programDir());
    loadStandardLibraries();

    ui->treeView->loadLibraryTree(m_workbench.resource().programDir()
                                  + QStringLiteral("/cfg/customLibTree/customLibTree.xml"));
    ui->treeView_Favorites->loadFavorites();
    ui->treeView_Favorites->followLibrary(ui->treeView->libraryModel());
    connect(ui->treeView, &LibraryTree::loadFavoritesTree, ui->treeView_Favorites, &LibraryFavoriteTree::loadOpen);
    connect(ui->treeView, &LibraryTree::addToFavorites, ui->treeView_Favorites,
            &LibraryFavoriteTree::loadAddFavoriteItem);
    ui->scrollArea_2->hide();
    ui->treeView->loadStandardFunctions(m_standardFunctions);
    // Only what the tree file places is offered, here and in the block catalogue.
    for (BlockLibrary &library : m_standardLibraries)
        ui->treeView->addBlockItems(library.second);
    ui->treeView_Favorites->saveFavorites();

    m_mdiArea = new MyMdiArea(this);
    m_mdiArea->setStyleSheet(QStringLiteral("QMdiArea{border-top: 1px solid gray;border-bottom: 1px solid gray;}"));
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &ProgrammingMainWindow::handleMdiAreaActionSubWindow);

    ui->actionIncrease_pins->setEnabled(false);
    ui->actionDecrease_pins->setEnabled(false);
    connect(ui->action_plc_run, &QAction::triggered, this, &ProgrammingMainWindow::handleRunOrStopPlc);

    m_addElementInfo = new AddElementInfo(ui->actionVariable, ui->actionConstant, ui->actionNew_block,
                                          ui->actionComment);
    const QPixmap cross(QStringLiteral(":/VantrelIcon/cross.ico"));
    m_connectionCursor = QCursor(cross, cross.width() / 2, cross.height() / 2);

    m_zoomLabel = new QLabel(QStringLiteral("100%"), this);
    m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    m_zoomLabel->setMinimumSize(50, 20);
    m_zoomLabel->setFrameShape(QFrame::WinPanel);
    m_zoomLabel->setFrameShadow(QFrame::Sunken);
    statusBar()->addPermanentWidget(m_zoomLabel);

    m_toolButtonManager = new ProgrammingToolButtonManager(
        m_mdiArea, ui->treeWidget,
        {ui->actionRedo, ui->actionUndo, ui->actionNew_program, ui->actionNew_function, ui->actionNew_function_block,
         ui->actionNew_task, ui->menuProject});

    splitDockWidget(ui->watchDockWidget, ui->dockWidget, Qt::Horizontal);
    ui->watchDockWidget->hide();
    ui->TaskTimeDockWidget->hide();

    if (QMenu *popup = createPopupMenu()) {
        for (QAction *a : popup->actions())
            ui->menuView->addAction(a);
        // The entries belong to the docks and toolbars, not to the popup.
        popup->deleteLater();
    }

    connect(ui->treeView, &LibraryTree::showSelectFuncItemProperty, this,
            &ProgrammingMainWindow::showTreeViewItemProperity);
    connect(ui->treeView_Favorites, &LibraryFavoriteTree::selectedTreeItem, this,
            &ProgrammingMainWindow::showTreeViewItemProperity);
    connect(ui->treeView, &LibraryTree::showFolderProperty, this, &ProgrammingMainWindow::showTreeFolderProperty);

    m_inOutModel = new PropertiesTableViewModel(m_inOutRows, tr("Input/Output"), this);
    m_localModel = new PropertiesTableViewModel(m_localRows, tr("LocalVaribles"), this);
    m_returnModel = new PropertiesTableViewModel(m_returnRows, tr("Return"), this);
    const QList<QPair<QTableView *, PropertiesTableViewModel *>> tables = {
        {ui->tableViewInOut, m_inOutModel}, {ui->tableViewLocalVaribles, m_localModel},
        {ui->tableViewReturn, m_returnModel}};
    for (const auto &t : tables) {
        QTableView *view = t.first;
        view->setModel(t.second);
        view->horizontalHeader()->setStretchLastSection(true);
        view->verticalHeader()->hide();
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, view, &QTableView::resizeRowsToContents);
    }
    ui->tableViewInOut->setWordWrap(true);
    ui->frame_IN_OUT->hide();
    ui->frame_LocalVaribles->hide();
    ui->frameReturn->hide();
    ui->labelDescribe->setSizePolicy(QSizePolicy::Expanding, ui->labelDescribe->sizePolicy().verticalPolicy());
    ui->labelDescribe->setTextFormat(Qt::RichText);
    ui->labelFC_Name->setTextFormat(Qt::PlainText);

    // The timing window names the controller's tasks after the project's.
    m_taskTime->setTaskNameSource([this] { return getTaskList(); });
    // It asks the link worker the rest of the shell uses.
    m_taskTime->setWorkerSource(
        [this] { return m_workbench.getModbusWorker(); });

    loadUserLibraries();
}

ProgrammingMainWindow::~ProgrammingMainWindow()
{
    // The area outlives this part of the window: it must not call back into it.
    m_mdiArea->setEventParent(nullptr);
    disconnect(m_mdiArea, nullptr, this, nullptr);
    // The shared widgets belong to the workbench.
    for (QWidget *w : {outputDockWidget(), watchDockWidget()})
        if (w)
            w->setParent(nullptr);
    delete m_toolButtonManager;
    delete m_addElementInfo;
    delete ui;
}

ProjectTreeWidget *ProgrammingMainWindow::getProjectTreeWidget() const { return ui->treeWidget; }

QAction *ProgrammingMainWindow::enEnoAction() const { return ui->actionEnable_EN_ENO_pins; }
QAction *ProgrammingMainWindow::increasePinsAction() const { return ui->actionIncrease_pins; }
QAction *ProgrammingMainWindow::decreasePinsAction() const { return ui->actionDecrease_pins; }
QMenu *ProgrammingMainWindow::projectMenu() const { return ui->menuProject; }
QAction *ProgrammingMainWindow::newProgramAction() const { return ui->actionNew_program; }
QAction *ProgrammingMainWindow::newFunctionAction() const { return ui->actionNew_function; }
QAction *ProgrammingMainWindow::newFunctionBlockAction() const { return ui->actionNew_function_block; }
QAction *ProgrammingMainWindow::newTaskAction() const { return ui->actionNew_task; }
QAction *ProgrammingMainWindow::variableAction() const { return ui->actionVariable; }
QAction *ProgrammingMainWindow::constantAction() const { return ui->actionConstant; }
QAction *ProgrammingMainWindow::commentAction() const { return ui->actionComment; }
QAction *ProgrammingMainWindow::newBlockAction() const { return ui->actionNew_block; }
QAction *ProgrammingMainWindow::autoConnectAction() const { return ui->actionAuto_connect; }
QAction *ProgrammingMainWindow::plcRunAction() const { return ui->action_plc_run; }

void ProgrammingMainWindow::setOutputWidget(QWidget *widget) { ui->outputDockWidget->setWidget(widget); }

void ProgrammingMainWindow::setWatchWidget(QWidget *widget) { ui->watchDockWidget->setWidget(widget); }

void ProgrammingMainWindow::showOutputDock()
{
    if (ui->outputDockWidget->isHidden())
        ui->outputDockWidget->show();
}

namespace {
// The form's empty placeholders do not count as received widgets.
QWidget *receivedWidget(QDockWidget *dock, const char *placeholder)
{
    QWidget *w = dock->widget();
    return w && w->objectName() != QLatin1String(placeholder) ? w : nullptr;
}
} // namespace

QWidget *ProgrammingMainWindow::outputDockWidget() const
{
    return receivedWidget(ui->outputDockWidget, "outputDockContents");
}

QWidget *ProgrammingMainWindow::watchDockWidget() const
{
    return receivedWidget(ui->watchDockWidget, "watchDockContents");
}

void ProgrammingMainWindow::setPinActionsEnabled(int which, bool enabled)
{
    if (which == EditorHost::AllPinActions || which == EditorHost::MorePinsAction)
        ui->actionIncrease_pins->setEnabled(enabled);
    if (which == EditorHost::AllPinActions || which == EditorHost::FewerPinsAction)
        ui->actionDecrease_pins->setEnabled(enabled);
}

QStringList ProgrammingMainWindow::getTaskList() const
{
    return m_projectManager ? m_projectManager->taskNames() : QStringList();
}

QStringList ProgrammingMainWindow::getBoolVariables() const
{
    return m_projectManager ? m_projectManager->boolGlobalVariables() : QStringList();
}

void ProgrammingMainWindow::openPouElement(const QString &pouName, const PouPosition &position)
{
    if (!m_projectManager)
        return;
    emit showRequested();
    m_projectManager->gotoPouPosition(pouName, position);
}

void ProgrammingMainWindow::locateGlobalVariable(const QString &name)
{
    if (!m_projectManager)
        return;
    emit showRequested();
    m_projectManager->locateGlobalVariable(name);
}

namespace {
// The commands of a CFC body's view inside a POU editor, as the body hands them.
CfcViewCommands *cfcViewOf(QMdiSubWindow *window)
{
    auto *editor = window ? qobject_cast<PlcPouEditor *>(window->widget()) : nullptr;
    BodyManager *body = editor && editor->pou() ? editor->pou()->bodyManager() : nullptr;
    return body ? body->cfcCommands(editor->bodyView()) : nullptr;
}
} // namespace

CfcViewCommands *ProgrammingMainWindow::currentCfcView() const { return cfcViewOf(m_mdiArea->currentSubWindow()); }

LdManagerCommands *ProgrammingMainWindow::currentLdManager() const
{
    auto *sub = dynamic_cast<MdiSubWindowWithComponent *>(m_mdiArea->currentSubWindow());
    ComponentBaseInterface *component = sub ? sub->getComponent() : nullptr;
    if (!component
        || (component->componentType() != ProgramPouComponentType && component->componentType() != PouComponentType))
        return nullptr;
    auto *node = dynamic_cast<PouComponent *>(component);
    BodyManager *body = node && node->plcPou() ? node->plcPou()->bodyManager() : nullptr;
    return body ? body->ladderCommands() : nullptr;
}

void ProgrammingMainWindow::updateZoomLabel() { handleMdiAreaActionSubWindow(m_mdiArea->activeSubWindow()); }

void ProgrammingMainWindow::handleMdiAreaActionSubWindow(QMdiSubWindow *window)
{
    // Only a CFC body inside a POU editor shows its zoom; with no editor left (the project
    // closed) the label is back as the page opens, not at a closed editor's zoom.
    if (CfcViewCommands *view = cfcViewOf(window))
        m_zoomLabel->setText(QStringLiteral("%1%").arg(view->zoomFactor()));
    else if (!window && m_mdiArea->subWindowList().isEmpty())
        m_zoomLabel->setText(QStringLiteral("100%"));
}

void ProgrammingMainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        if (CfcViewCommands *view = currentCfcView())
            view->handleEscKeyEvent();
    QMainWindow::keyPressEvent(event);
}

void ProgrammingMainWindow::on_actionEnable_EN_ENO_pins_triggered()
{
    if (CfcViewCommands *view = currentCfcView())
        view->enableEnEno();
}

void ProgrammingMainWindow::on_actionIncrease_pins_triggered()
{
    if (CfcViewCommands *view = currentCfcView())
        view->increasePins();
}

void ProgrammingMainWindow::on_actionDecrease_pins_triggered()
{
    if (CfcViewCommands *view = currentCfcView())
        view->decreasePins();
}

void ProgrammingMainWindow::on_actionVariable_triggered()
{
    m_addElementInfo->clear();
    m_addElementInfo->setElementType(AddElementInfo::VariableElement);
}

void ProgrammingMainWindow::on_actionConstant_triggered()
{
    m_addElementInfo->clear();
    m_addElementInfo->setElementType(AddElementInfo::ConstantElement);
}

void ProgrammingMainWindow::on_actionComment_triggered()
{
    m_addElementInfo->clear();
    m_addElementInfo->setElementType(AddElementInfo::CommentElement);
}

void ProgrammingMainWindow::on_actionNew_block_triggered()
{
    m_addElementInfo->clear();
    m_addElementInfo->setElementType(AddElementInfo::BlockElement);
}

void ProgrammingMainWindow::withLdManager(void (LdManagerCommands::*command)())
{
    if (LdManagerCommands *ld = currentLdManager())
        (ld->*command)();
}

void ProgrammingMainWindow::on_action_insert_contact_triggered()
{
    if (LdManagerCommands *ld = currentLdManager())
        ld->insertContact(QStringLiteral("-||-"));
}

void ProgrammingMainWindow::on_action_insert_close_contact_triggered()
{
    if (LdManagerCommands *ld = currentLdManager())
        ld->insertContact(QStringLiteral("-|/|-"));
}

void ProgrammingMainWindow::on_action_insert_coil_triggered() { withLdManager(&LdManagerCommands::insertCoil); }
void ProgrammingMainWindow::on_action_insert_block_triggered() { withLdManager(&LdManagerCommands::insertBlock); }
void ProgrammingMainWindow::on_action_insert_branch_triggered() { withLdManager(&LdManagerCommands::insertBranch); }
void ProgrammingMainWindow::on_actionInsert_up_branch_triggered()
{
    withLdManager(&LdManagerCommands::insertBranchAbove);
}
void ProgrammingMainWindow::on_action_insert_network_triggered()
{
    withLdManager(&LdManagerCommands::appendNewNetwork);
}
void ProgrammingMainWindow::on_action_delete_network_triggered()
{
    withLdManager(&LdManagerCommands::deleteNetworkHandle);
}
void ProgrammingMainWindow::on_action_open_all_network_triggered()
{
    withLdManager(&LdManagerCommands::openAllNetwork);
}
void ProgrammingMainWindow::on_action_close_all_network_triggered()
{
    withLdManager(&LdManagerCommands::closeAllNetwork);
}

void ProgrammingMainWindow::connectRunRequests(ModbusWorker *worker)
{
    if (m_modbusWorker || !worker)
        return;
    m_modbusWorker = worker;
    connect(this, &ProgrammingMainWindow::setPlcRunOrStop, m_modbusWorker, &ModbusWorker::sendPlcRunOrStop);
    connect(m_modbusWorker, &ModbusWorker::setPlcRunStatus, this, &ProgrammingMainWindow::setPlcRunStatusFlag);
}

void ProgrammingMainWindow::handleRunOrStopPlc()
{
    connectRunRequests(m_workbench.getModbusWorker());
    emit setPlcRunOrStop(!m_plcRunning);
}

void ProgrammingMainWindow::setPlcRunStatusFlag(bool setIsRun, bool successFlag)
{
    m_plcRunning = setIsRun && successFlag;
    ui->action_plc_run->setIcon(QIcon(m_plcRunning ? QStringLiteral(":/VantrelIcon/plc_stop.png")
                                                   : QStringLiteral(":/VantrelIcon/plc_run.png")));
    ui->action_plc_run->setText(m_plcRunning ? QStringLiteral("PLC stop") : QStringLiteral("PLC run"));
}

void ProgrammingMainWindow::clearProperties()
{
    ui->frame_IN_OUT->hide();
    ui->frame_LocalVaribles->hide();
    ui->frameReturn->hide();
    m_inOutRows.clear();
    m_localRows.clear();
    m_returnRows.clear();
    ui->labelDescribe->clear();
    ui->labelPouTableName->clear();
}

void ProgrammingMainWindow::showRows(const QList<PropertyRow> &rows, PropertiesTableViewModel *model,
                                     QWidget *table, QWidget *frame)
{
    if (rows.isEmpty())
        return;
    model->setProperties(rows);
    auto *view = static_cast<QTableView *>(table);
    view->reset();
    view->setFixedHeight((rows.size() + 1) * view->rowHeight(0));
    frame->show();
}

void ProgrammingMainWindow::showTreeViewItemProperity(QStandardItem *item)
{
    if (!item)
        return;
    const QVariant data = item->data(Qt::UserRole + 1);
    const QString text = item->text();
    clearProperties();
    QString name;
    QString description;
    QString typeText;
    if (data.canConvert<FuncBlockPara>() && data.userType() == qMetaTypeId<FuncBlockPara>()) {
        const FuncBlockPara record = data.value<FuncBlockPara>();
        name = record.name;
        description = record.documentation;
        typeText = record.isFunctionBlock ? QStringLiteral("function block") : QStringLiteral("function");
        for (const FuncBlockVarPara &v : record.inputs)
            m_inOutRows << PropertyRow{v.name, QStringLiteral("Input"), v.type, v.documentation};
        for (const FuncBlockVarPara &v : record.outputs)
            m_inOutRows << PropertyRow{v.name, QStringLiteral("Output"), v.type, v.documentation};
        for (const FuncBlockVarPara &v : record.inouts)
            m_inOutRows << PropertyRow{v.name, QStringLiteral("InOut"), v.type, v.documentation};
        if (!record.returnType.isEmpty())
            m_returnRows << PropertyRow{QStringLiteral("OUT"), QStringLiteral("Return"), record.returnType, QString()};
    } else if (data.userType() == qMetaTypeId<IECStandardFuncPara>() && m_blockStore) {
        const BlockDescription block = PropertiesInfo(*m_blockStore).blockDescription(text);
        if (!block.name.isEmpty()) {
            typeText = QStringLiteral("function");
            description = block.comment();
            name = block.name;
            const QList<Variable> pins = block.pins();
            auto rowsOf = [&pins](const QStringList &names, const QString &kind) {
                QList<PropertyRow> rows;
                for (const QString &pinName : names) {
                    PropertyRow row{pinName, kind, QString(), QString()};
                    for (const Variable &pin : pins) {
                        if (pin.name() == pinName) {
                            row.type = pin.type();
                            row.description = pin.description();
                            break;
                        }
                    }
                    rows << row;
                }
                return rows;
            };
            m_inOutRows << rowsOf(block.inputs, QStringLiteral("Input")) << rowsOf(block.outputs, QStringLiteral("Output"));
        }
    }
    ui->labelFC_Name->setText(text == name ? name : text + QLatin1Char('(') + name + QLatin1Char(')'));
    // Library texts are data, never markup of this label.
    if (!description.isEmpty() || !typeText.isEmpty())
        ui->labelDescribe->setText(QStringLiteral("<b>Describe:</b>") + description.toHtmlEscaped()
                                   + QStringLiteral("<br><br><b>PouType:</b>") + typeText);
    showRows(m_inOutRows, m_inOutModel, ui->tableViewInOut, ui->frame_IN_OUT);
    showRows(m_returnRows, m_returnModel, ui->tableViewReturn, ui->frameReturn);
}

void ProgrammingMainWindow::showTreeFolderProperty(const QString &itemText, const QString &properity)
{
    clearProperties();
    ui->labelFC_Name->setText(itemText);
    ui->labelDescribe->setText(properity.toHtmlEscaped());
}

void ProgrammingMainWindow::on_checkBox_stateChanged(int state)
{
    if (state == Qt::Unchecked) {
        ui->treeView->show();
        ui->scrollArea_2->hide();
        ui->pushButton_manager->setEnabled(true);
        ui->pushButton_refersh->setEnabled(true);
        ui->checkBox->setToolTip(tr("Open favorites"));
    } else if (state == Qt::Checked) {
        ui->treeView->hide();
        ui->scrollArea_2->show();
        ui->pushButton_manager->setEnabled(false);
        ui->pushButton_refersh->setEnabled(false);
        ui->checkBox->setToolTip(tr("Close favorites"));
        ui->treeView_Favorites->expandAll();
    }
}

void ProgrammingMainWindow::on_pushButton_clicked() { ui->treeView_Favorites->newFolder(); }

void ProgrammingMainWindow::on_pushButton_manager_clicked()
{
    ManagerLibraryDialog dialog(this, m_prompts);
    dialog.setWindowTitle(tr("Manager Library"));
    m_prompts.exec(&dialog);
}
