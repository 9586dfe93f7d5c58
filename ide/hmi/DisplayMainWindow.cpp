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

DisplayMainWindow *DisplayMainWindow::s_instance = nullptr;

void initHmiResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(hmi);
        initLcdRendering();
        return true;
    }();
    Q_UNUSED(done);
}

DisplayMainWindow *DisplayMainWindow::createInstance(QWidget *parent)
{
    if (!s_instance)
        s_instance = new DisplayMainWindow(parent);
    return s_instance;
}

DisplayMainWindow::DisplayMainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::DisplayMainWindow)
{
    initHmiResources();
    ui->setupUi(this);
    m_mdiArea = new MyMdiArea(this);
    setCentralWidget(m_mdiArea);
    m_insertGroup = new QActionGroup(this);
    const QList<QAction *> inserts = {ui->actionDisplayText,      ui->actionDisplayVariable, ui->actionDisplayPicture,
                                      ui->actionDisplayAnimation, ui->actionDisplayButton,   ui->actionDisplayStringList};
    for (int i = 0; i < inserts.size(); ++i) {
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
    if (QMenu *popup = createPopupMenu()) {
        ui->menuView->addActions(popup->actions());
        popup->deleteLater();
    }
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
}

DisplayMainWindow::~DisplayMainWindow()
{
    if (s_instance == this)
        s_instance = nullptr;
    delete ui;
}

void DisplayMainWindow::setDisplayManager(DisplayManager *manager)
{
    m_displayManager = manager;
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
        m_insertGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        type = action->data().toInt();
    }
    if (type == 3) {
        if (m_displayManager)
            path = m_displayManager->prompts()->openFileName(
                nullptr, tr("Select Image"), QApplication::applicationDirPath() + QStringLiteral("/cfg/BW"),
                QStringLiteral("image(*.png *.jpg *.jpeg *.bmp)"));
        if (path.isNull()) {
            path = QLatin1String("");
            ui->actionDisplayPicture->setChecked(false);
        }
    }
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
    if (event->key() == Qt::Key_Escape)
        resetInsertActions();
    QMainWindow::keyPressEvent(event);
}

void DisplayMainWindow::renameVariable(const QString &newName, const QString &oldName)
{
    if (m_displayManager)
        m_displayManager->renameVariable(newName, oldName);
}

QStringList DisplayMainWindow::pageNames() const { return m_displayManager ? m_displayManager->pageNames() : QStringList(); }

int DisplayMainWindow::pageIndex(const QString &name) const
{
    return m_displayManager ? m_displayManager->pageIndex(name) : -1;
}

QStringList DisplayMainWindow::stringListNames() const
{
    return m_displayManager ? m_displayManager->stringListNames() : QStringList();
}

DisplayStringListComponent *DisplayMainWindow::addStringList(const QString &name)
{
    return m_displayManager ? m_displayManager->addStringList(name) : nullptr;
}

DisplayStringListComponent *DisplayMainWindow::findStringList(const QString &name)
{
    return m_displayManager ? m_displayManager->findStringList(name) : nullptr;
}

QStringList DisplayMainWindow::editStringList(const QString &name)
{
    return m_displayManager ? m_displayManager->editStringList(name) : QStringList();
}

void DisplayMainWindow::removeStringList(DisplayStringListComponent *list)
{
    if (m_displayManager)
        m_displayManager->removeStringList(list);
}

QMultiMap<QString, QString> DisplayMainWindow::globalVariables(const QList<int> &kinds, const QList<int> &types) const
{
    return m_displayManager ? m_displayManager->globalVariables(kinds, types) : QMultiMap<QString, QString>();
}

QStringList DisplayMainWindow::enumNames()
{
    if (!m_displayManager)
        return {};
    m_enumCache = m_displayManager->enumerations();
    QStringList names;
    for (const auto &p : qAsConst(m_enumCache))
        names << p.first;
    return names;
}

QStringList DisplayMainWindow::imageListNames()
{
    if (!m_displayManager)
        return {};
    m_imageListCache = m_displayManager->imageLists();
    QStringList names;
    for (const auto &p : qAsConst(m_imageListCache))
        names << p.first;
    return names;
}

int DisplayMainWindow::enumIndex(const QString &name)
{
    enumNames();
    for (int i = 0; i < m_enumCache.size(); ++i)
        if (m_enumCache.at(i).first == name)
            return i;
    return 0;
}

int DisplayMainWindow::imageListIndex(const QString &name)
{
    imageListNames();
    for (int i = 0; i < m_imageListCache.size(); ++i)
        if (m_imageListCache.at(i).first == name)
            return i;
    return 0;
}

QString DisplayMainWindow::enumFirstDescription(const QString &name) const
{
    for (const auto &p : m_enumCache)
        if (p.first == name)
            return p.second;
    return QString();
}
