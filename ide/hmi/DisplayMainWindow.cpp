/*
 * Builds the display page of the main window and passes its actions on to the display currently
 * shown. The insert actions carry item kinds, which handleInsertActiontrigged hands to the display
 * as its insert mode; the z-order and align actions are forwarded as plain calls. Undo and redo
 * are not connected here: setDisplayManager gives the window to the display, which connects to
 * those two actions itself. Without a display the handlers do nothing to any page.
 */
#include "DisplayMainWindow.h"
#include "ui_DisplayMainWindow.h"

#include "DisplayItemDelegate.h"
#include "DisplayManager.h"
#include "DisplayTreeWidget.h"
#include "hmi_resources/LcdRendering.h"
#include "core/MdiSubWindowWithComponent.h"
#include "foundation/UserPrompts.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>

void initHmiResources()
{
    // The static initialiser runs the lambda on the first call only, so each later window finds
    // the resources and fonts already registered.
    static const bool done = [] {
        Q_INIT_RESOURCE(hmi);
        initLcdRendering();
        return true;
    }();
    Q_UNUSED(done);
}

DisplayMainWindow::DisplayMainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::DisplayMainWindow)
{
    // Comes before setupUi so that icons the form takes from the resources can be found while it
    // is built.
    initHmiResources();
    ui->setupUi(this);
    m_mdiArea = new MyMdiArea(this);
    setCentralWidget(m_mdiArea);
    m_insertGroup = new QActionGroup(this);
    const QList<QAction *> inserts = {ui->actionDisplayText,      ui->actionDisplayVariable, ui->actionDisplayPicture,
                                      ui->actionDisplayAnimation, ui->actionDisplayButton,   ui->actionDisplayStringList};
    for (int i = 0; i < inserts.size(); ++i) {
        // The action data is the kind number that createItemOfKind expects, so the order of the
        // list above matters: the picture action at index 2 gets 3. Zero stays free to mean that
        // nothing is being inserted.
        inserts.at(i)->setData(i + 1);
        m_insertGroup->addAction(inserts.at(i));
    }
    m_insertGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    setInsertActionsCheckable(false);
    connect(m_insertGroup, &QActionGroup::triggered, this, &DisplayMainWindow::handleInsertActiontrigged);
    connect(ui->actionSendToBack, &QAction::triggered, this, &DisplayMainWindow::handleSendItemToBack);
    connect(ui->actionBringToFront, &QAction::triggered, this, &DisplayMainWindow::handleBringItemToFront);
    connect(ui->actionAlignTop, &QAction::triggered, this, &DisplayMainWindow::handleItemsAlignTop);
    connect(ui->actionAlignLeft, &QAction::triggered, this, &DisplayMainWindow::handleItemsAlignLeft);
    connect(ui->actionAlignRight, &QAction::triggered, this, &DisplayMainWindow::handleItemsAlignRight);
    connect(ui->actionAlignBottom, &QAction::triggered, this, &DisplayMainWindow::handleItemsAlignBottom);
    m_delegate = new DisplayItemDelegate(this);
    ui->tableView->setItemDelegate(m_delegate);
    splitDockWidget(ui->watchDockWidget, ui->dockWidget_2, Qt::Horizontal);
    ui->watchDockWidget->hide();
    // The popup lists the toggle actions of the docks and toolbars. Those actions belong to the
    // docks and toolbars, not to the popup, so they stay in the View menu after it is deleted.
    if (QMenu *popup = createPopupMenu()) {
        ui->menuView->addActions(popup->actions());
        popup->deleteLater();
    }
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
}

DisplayMainWindow::~DisplayMainWindow()
{
    delete ui;
}

DisplayManager *DisplayMainWindow::displayManager() const { return m_displayManager; }

void DisplayMainWindow::setDisplayManager(DisplayManager *manager)
{
    // The old display has to let go of the window first; otherwise it would stay connected to the
    // undo and redo actions and answer them together with the new one.
    if (m_displayManager && m_displayManager != manager)
        m_displayManager->setWindow(nullptr);
    m_displayManager = manager;
    if (manager)
        manager->setWindow(this);
    m_delegate->setDisplayManager(manager);
    setInsertActionsCheckable(manager != nullptr);
    if (manager)
        ui->treeWidget->expandAll();
}

DisplayTreeWidget *DisplayMainWindow::displayTree() const { return ui->treeWidget; }
QTableView *DisplayMainWindow::propertyTableView() const { return ui->tableView; }
QAction *DisplayMainWindow::undoAction() const { return ui->actionUndo; }
QAction *DisplayMainWindow::redoAction() const { return ui->actionRedo; }
void DisplayMainWindow::setUndoEnabled(bool on) { ui->actionUndo->setEnabled(on); }
void DisplayMainWindow::setRedoEnabled(bool on) { ui->actionRedo->setEnabled(on); }

void DisplayMainWindow::setZOrderActionsEnabled(bool on)
{
    ui->actionSendToBack->setEnabled(on);
    ui->actionBringToFront->setEnabled(on);
}

void DisplayMainWindow::setAlignActionsEnabled(bool on)
{
    for (QAction *a : {ui->actionAlignLeft, ui->actionAlignRight, ui->actionAlignTop, ui->actionAlignBottom})
        a->setEnabled(on);
}

void DisplayMainWindow::resetInsertActions()
{
    // Goes back to the policy that allows no action to be checked, which handleInsertActiontrigged
    // replaced when a kind was chosen. The null action at the end then sets insert mode 0 and an
    // empty image path on the display.
    m_insertGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction *a : m_insertGroup->actions())
        a->setChecked(false);
    handleInsertActiontrigged(nullptr);
}

void DisplayMainWindow::setInsertActionsCheckable(bool on)
{
    ui->actionDisplayText->setCheckable(on);
    ui->actionDisplayVariable->setCheckable(on);
}

void DisplayMainWindow::setOutputWidget(QWidget *widget) { ui->outputDockWidget->setWidget(widget); }
void DisplayMainWindow::setWatchWidget(QWidget *widget) { ui->watchDockWidget->setWidget(widget); }

void DisplayMainWindow::showOutputDock()
{
    if (ui->outputDockWidget->isHidden())
        ui->outputDockWidget->show();
}

QWidget *DisplayMainWindow::outputDockWidget() const { return ui->outputDockWidget->widget(); }
QWidget *DisplayMainWindow::watchDockWidget() const { return ui->watchDockWidget->widget(); }

void DisplayMainWindow::handleInsertActiontrigged(QAction *action)
{
    QString path;
    int type = 0;
    if (action) {
        // While a kind is chosen, clicking its checked action again leaves it checked, so the
        // button cannot show "off" while the insert mode is still set.
        m_insertGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        type = action->data().toInt();
    }
    if (type == 3) {
        if (m_displayManager)
            path = m_displayManager->userPrompts().openFileName(
                nullptr, tr("Select Image"), QApplication::applicationDirPath() + QStringLiteral("/cfg/BW"),
                QStringLiteral("image(*.png *.jpg *.jpeg *.bmp)"));
        if (path.isNull()) {
            path = QLatin1String("");
            ui->actionDisplayPicture->setChecked(false);
        }
    }
    // Mode and path are set together: a kind other than 3 passes an empty path, so the image
    // chosen for an earlier picture is not carried over.
    if (m_displayManager) {
        m_displayManager->setInsertMode(type);
        m_displayManager->setInsertImagePath(path);
    }
}

void DisplayMainWindow::handleSendItemToBack()
{
    if (m_displayManager)
        m_displayManager->sendToBack();
}

void DisplayMainWindow::handleBringItemToFront()
{
    if (m_displayManager)
        m_displayManager->bringToFront();
}

void DisplayMainWindow::handleItemsAlignTop()
{
    if (m_displayManager)
        m_displayManager->alignTop();
}

void DisplayMainWindow::handleItemsAlignLeft()
{
    if (m_displayManager)
        m_displayManager->alignLeft();
}

void DisplayMainWindow::handleItemsAlignRight()
{
    if (m_displayManager)
        m_displayManager->alignRight();
}

void DisplayMainWindow::handleItemsAlignBottom()
{
    if (m_displayManager)
        m_displayManager->alignBottom();
}

void DisplayMainWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape ends inserting, and the event still goes to the base class, so other handling of the
    // key is not cut off.
    if (event->key() == Qt::Key_Escape)
        resetInsertActions();
    QMainWindow::keyPressEvent(event);
}

