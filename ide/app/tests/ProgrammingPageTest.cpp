/*
 * Tests the programming page through its own widgets: actions are triggered, and labels, enabled
 * states, logged calls, warnings and files are compared with literal expectations. The page is the
 * one inside the window that ShellEnv holds, so tests share it, and links, modes or switches left
 * behind carry over to later ones. Editor tests swap in a fake body factory whose bodies and views
 * write the commands they receive into one shared list, so order and destination can be checked.
 * Library tests write small XML files, link them, and follow the copy, the settings record, the
 * registered interfaces and the saved project.
 */
#include "ShellFixture.h"
#include "app/ApplicationAssembly.h"
#include "compile/Workbench.h"

#include "core/AddElementInfo.h"
#include "project/BodyManager.h"
#include "project/EditorCommands.h"
#include "tree/library/LibraryTree.h"
#include "tree/library/ManagerLibraryDialog.h"
#include "core/MdiSubWindowWithComponent.h"
#include "online/ModbusWorker.h"
#include "tree/PouComponent.h"
#include "project/PouInterfaceStore.h"
#include "shell/ProgrammingMainWindow.h"
#include "shell/ProgrammingToolButtonManager.h"
#include "tree/ProjectFolderComponent.h"
#include "tree/ProjectInfoComponent.h"
#include "tree/ProjectManager.h"
#include "tree/ProjectTreeWidget.h"
#include "project/ui/tests/NewPouAnswer.h"
#include "foundation/PublicResource.h"
#include "tree/TasksComponent.h"
#include "project/plc_pou.h"

#include <QAbstractButton>
#include <QTimer>
#include <QTableView>
#include <QPushButton>
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStandardItemModel>
#include <QRegularExpression>
#include <QThread>
#include <QToolBar>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {
struct Calls
{
    QStringList list;
};
// Shared by the fakes, so an expected list covers what ran since the last clear.
// ProgrammingEditors::SetUp() clears it before a test, and a test may clear it again between
// phases.
Calls calls;

// The two flags are set by the test and do not change when undo() or redo() runs, so triggering an
// action only adds to the log.
class FakeUndo : public UndoInterface
{
public:
    void redo() override { calls.list << "redo"; }
    void undo() override { calls.list << "undo"; }
    bool canRedo() const override { return redoable; }
    bool canUndo() const override { return undoable; }
    bool undoable = false;
    bool redoable = false;
};

// It is both the widget in the editor and the receiver of CFC commands. Its zoom of 150 differs
// from the label's usual 100%, which shows that the label was read from this view.
class FakeCfcView : public QGraphicsView, public CfcViewCommands
{
public:
    int zoomFactor() const override { return zoom; }
    void enableEnEno() override { calls.list << "enEno"; }
    void increasePins() override { calls.list << "increase"; }
    void decreasePins() override { calls.list << "decrease"; }
    void handleEscKeyEvent() override { calls.list << "esc"; }
    int zoom = 150;
};

// Answers according to bodyType(): a ladder body offers itself as the ladder command target and
// makes no view, while a CFC body makes a FakeCfcView and offers no ladder commands. A command
// sent to the wrong kind of body therefore leaves no trace in the log.
class FakeBody : public PlainBodyManager, public LdManagerCommands
{
public:
    using PlainBodyManager::PlainBodyManager;
    // The returned object is a member of the body, so it lives exactly as long as the body and
    // must not be deleted by the caller.
    UndoInterface *undoInterface() override { return &undo; }
    QGraphicsView *createView() override
    {
        if (bodyType() != CfcBody)
            return nullptr;
        cfcView = new FakeCfcView;
        return cfcView;
    }
    LdManagerCommands *ladderCommands() override { return bodyType() == LdBody ? this : nullptr; }
    // Hands out commands only for the view this body created last. A null pointer or a view of
    // another body gives nullptr.
    CfcViewCommands *cfcCommands(const QWidget *view) override
    {
        return view && view == cfcView ? cfcView.data() : nullptr;
    }
    // The kind is appended to the log entry so that open and closed contacts can be told apart:
    // "-||-" is logged as "contact-||-".
    void insertContact(const QString &kind) override { calls.list << "contact" + kind; }
    void insertCoil() override { calls.list << "coil"; }
    void insertBlock() override { calls.list << "block"; }
    void insertBranch() override { calls.list << "branch"; }
    void insertBranchAbove() override { calls.list << "branchAbove"; }
    void appendNewNetwork() override { calls.list << "network"; }
    void deleteNetworkHandle() override { calls.list << "deleteNetwork"; }
    void openAllNetwork() override { calls.list << "open"; }
    void closeAllNetwork() override { calls.list << "close"; }
    FakeUndo undo;
    // A guarded pointer, because the view can be destroyed before the body; it then turns null by
    // itself instead of dangling.
    QPointer<FakeCfcView> cfcView;
};

// New and loaded bodies both become FakeBody, which is what lets bodyOf() cast without a check.
// The type is passed through, since the fake's behaviour depends on it.
class FakeFactory : public BodyManagerFactory
{
public:
    BodyManager *createNew(int type, const QDomElement &e, PlcPou *pou) override { return new FakeBody(type, e, pou); }
    BodyManager *createFromXml(int type, const QDomElement &e, PlcPou *pou) override
    {
        return new FakeBody(type, e, pou);
    }
};

ProgrammingMainWindow *page() { return ShellEnv::window->programmingWindow(); }

// Separators are written as "-", so comparing the lists checks the grouping of the actions as well
// as their texts and order.
QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (QAction *a : actions)
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}
} // namespace

// Widgets are looked up by object name and their texts are compared literally. Renaming an object
// or changing a single character of a title, even a trailing space, fails here.
TEST(ProgrammingPage, DocksToolbarsAndActionsAsTheFormSays)
{
    ProgrammingMainWindow *w = page();
    EXPECT_EQ(w->objectName(), QStringLiteral("ProgrammingMainWindow"));
    struct Dock
    {
        const char *name, *title;
        Qt::DockWidgetArea area;
    };
    for (const Dock &d : {Dock{"dockWidget", "Libaray Tree", Qt::RightDockWidgetArea},
                          Dock{"outputDockWidget", "Output", Qt::BottomDockWidgetArea},
                          Dock{"dockWidget_3", "Project", Qt::LeftDockWidgetArea},
                          Dock{"watchDockWidget", "Watch Window", Qt::RightDockWidgetArea},
                          Dock{"propertiesDockWidget", "Properties Window", Qt::RightDockWidgetArea},
                          Dock{"TaskTimeDockWidget", "Task Time Status", Qt::LeftDockWidgetArea}}) {
        auto *dock = w->findChild<QDockWidget *>(QLatin1String(d.name));
        // A missing dock ends the test at once, because the lines below dereference the pointer.
        // The streamed name tells which entry of the table failed.
        ASSERT_NE(dock, nullptr) << d.name;
        EXPECT_EQ(dock->windowTitle(), QLatin1String(d.title));
        EXPECT_EQ(w->dockWidgetArea(dock), d.area) << d.name;
    }
    struct Bar
    {
        const char *name, *title;
        QStringList texts;
    };
    for (const Bar &b :
         {Bar{"toolBar", "FBD Bar",
              {"Increase pins", "Decrease pins", "Enable EN/ENO pins ", "-", "New block", "Variable", "Constant",
               "Comment", "Auto connect"}},
          Bar{"toolBar_3", "Undo Bar",
              {"Insert contact", "Insert close contact", "Insert coil", "Insert block", "Insert branch",
               "Insert up branch", "Insert network", "Delete network", "Open all network", "Close all network"}},
          Bar{"toolBar_5", "Run Bar", {"Undo", "Redo"}}, Bar{"toolBar_2", "toolBar_2", {"PLC run"}}}) {
        auto *bar = w->findChild<QToolBar *>(QLatin1String(b.name));
        ASSERT_NE(bar, nullptr) << b.name;
        EXPECT_EQ(bar->windowTitle(), QLatin1String(b.title));
        EXPECT_EQ(actionTexts(bar->actions()), b.texts) << b.name;
    }
    EXPECT_EQ(actionTexts(w->projectMenu()->actions()),
              QStringList({"New program", "New function", "New function block", "-", "New task"}));
    auto *undo = w->findChild<QAction *>(QStringLiteral("actionUndo"));
    auto *redo = w->findChild<QAction *>(QStringLiteral("actionRedo"));
    EXPECT_EQ(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(redo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
    EXPECT_EQ(w->editActions()->enEnoAction()->toolTip(), QStringLiteral("EN/ENO"));
    // The auto connect state is read from the action and from the control, which must agree. An
    // earlier test that switched it off on the shared window would break this.
    EXPECT_TRUE(w->editActions()->autoConnectAction()->isChecked());
    EXPECT_TRUE(ShellEnv::assembly->control()->isAutoConnectChecked());
    for (QAction *a : {w->editActions()->variableAction(), w->editActions()->constantAction(),
                       w->editActions()->newBlockAction(), w->editActions()->commentAction()})
        EXPECT_TRUE(a->isCheckable());
    EXPECT_EQ(w->editActions()->zoomLabel()->text(), QStringLiteral("100%"));
    // Every dock and toolbar has its entry in "View".
    const QStringList view = actionTexts(w->findChild<QMenu *>(QStringLiteral("menuView"))->actions());
    // Only the presence of each title is checked, so the menu may hold further entries in any
    // order.
    for (const char *title : {"Libaray Tree", "Output", "Project", "Watch Window", "Properties Window",
                              "Task Time Status", "FBD Bar", "Undo Bar", "Run Bar", "toolBar_2"})
        EXPECT_TRUE(view.contains(QLatin1String(title))) << title;
}

// Follows a run request in both directions: the click must arrive in the Modbus thread, and the
// action's text may change only once the worker has answered.
TEST(ProgrammingPage, RunRequestGoesToTheModbusThreadAndTheAnswerSetsTheAction)
{
    ProgrammingMainWindow *w = page();
    // Fixes the starting point as not running, so that the first click asks for a start whatever
    // an earlier test left behind.
    w->plcRun()->setPlcRunStatusFlag(false, true);
    QSignalSpy requests(w, &ProgrammingMainWindow::setPlcRunOrStop);
    ModbusWorker *worker = ShellEnv::workbench().getModbusWorker();
    QThread *reached = nullptr;
    // The worker is the context object, so Qt runs the lambda in the thread the worker lives in.
    // The recorded thread is therefore the one in which the worker's own slots would receive the
    // signal.
    QMetaObject::Connection probe = QObject::connect(w, &ProgrammingMainWindow::setPlcRunOrStop, worker,
                                                     [&](bool) { reached = QThread::currentThread(); });
    w->plcRun()->plcRunAction()->trigger();
    w->plcRun()->plcRunAction()->trigger(); // no answer yet: the same request again
    ASSERT_EQ(requests.count(), 2);
    // Both requests carry true because the value comes from the last reported status and not from
    // the number of clicks.
    EXPECT_TRUE(requests.at(0).at(0).toBool());
    EXPECT_TRUE(requests.at(1).at(0).toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return reached != nullptr; }, 10000));
    EXPECT_EQ(reached, ShellEnv::resource().getModbusThread());
    // The lambda refers to a local variable, so the connection has to be gone before this function
    // returns.
    QObject::disconnect(probe);
    EXPECT_EQ(w->plcRun()->plcRunAction()->text(), QStringLiteral("PLC run"));

    emit worker->setPlcRunStatus(true, true);
    // Lets an answer that was delivered through the event queue reach the page before its text is
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->plcRun()->plcRunAction()->text(), QStringLiteral("PLC stop"));
    EXPECT_TRUE(w->plcRun()->isPlcRunning());
    w->plcRun()->plcRunAction()->trigger();
    // The PLC now counts as running, so the same action asks for the opposite: the last request
    // carries false.
    EXPECT_FALSE(requests.last().at(0).toBool());
    emit worker->setPlcRunStatus(false, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->plcRun()->plcRunAction()->text(), QStringLiteral("PLC run"));
}

// AddElementInfo holds the mode as a number and the checked action has to mirror it: variable is
// 1, constant 2, new block 3 and comment 5, while 0 means no mode.
TEST(ProgrammingPage, InsertionModesKeepOneActionChecked)
{
    ProgrammingMainWindow *w = page();
    AddElementInfo *info = w->editActions()->getAddElementInfo();
    w->editActions()->variableAction()->trigger();
    w->editActions()->constantAction()->trigger();
    EXPECT_EQ(info->getElementType(), 2);
    EXPECT_FALSE(w->editActions()->variableAction()->isChecked());
    EXPECT_TRUE(w->editActions()->constantAction()->isChecked());
    // The second trigger would uncheck an ordinary checkable action. Here the mode must stay 1 and
    // the action must stay checked.
    w->editActions()->variableAction()->trigger();
    w->editActions()->variableAction()->trigger();
    EXPECT_EQ(info->getElementType(), 1);
    EXPECT_TRUE(w->editActions()->variableAction()->isChecked());
    w->editActions()->commentAction()->trigger();
    EXPECT_EQ(info->getElementType(), 5);
    EXPECT_TRUE(w->editActions()->commentAction()->isChecked());
    w->editActions()->newBlockAction()->trigger();
    EXPECT_EQ(info->getElementType(), 3);
    // Mode 4 belongs to none of these four actions. Setting it directly shows that the check marks
    // follow the stored mode, not just clicks on the actions.
    info->setElementType(4);
    for (QAction *a : {w->editActions()->variableAction(), w->editActions()->constantAction(),
                       w->editActions()->newBlockAction(), w->editActions()->commentAction()})
        EXPECT_FALSE(a->isChecked());
    info->clear();
    EXPECT_EQ(info->getElementType(), 0);
}

// Opens a project whose bodies are fakes and shows the programming page. The order in SetUp()
// matters: the factory has to be in place before the project is created.
class ProgrammingEditors : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        calls.list.clear();
        control->setBodyFactory(&factory);
        newProject(QStringLiteral("Page"), QStringLiteral("NOXA-2DE-16124"));
        // A fatal failure in SetUp() keeps the test body from running, so the tests may rely on an
        // open project.
        ASSERT_TRUE(control->isProjectOpen());
        manager = control->getAppManager()->getProjectManager();
        ShellEnv::window->setCurrentPage(1);
        ShellEnv::window->show();
    }
    // The factory is a member of this fixture and dies with it, so the control must get the
    // assembly's own factory back first.
    void TearDown() override { control->setBodyFactory(ShellEnv::assembly->bodyFactory()); }
    // The answer has to be installed before the manager is called, because creating a POU asks
    // through a dialog. Language 1 gives the CFC body and 2 the ladder body in these tests. On
    // success the editor is opened and so becomes the active one; if creation fails, the null
    // result is passed on to the caller.
    PouComponent *newPou(const QString &name, int language, bool block = false)
    {
        ShellEnv::prompts->onExec = newPouAnswer(name, language == 2);
        PouComponent *node = block ? manager->newFunctionBlock() : manager->newProgram();
        if (node)
            node->openEditor();
        return node;
    }
    // The cast is unchecked and holds only for POUs whose bodies were made while FakeFactory was
    // installed.
    static FakeBody *bodyOf(PouComponent *node) { return static_cast<FakeBody *>(node->plcPou()->bodyManager()); }

    FakeFactory factory;
    ProjectManager *manager = nullptr;
};

// Runs the same kinds of action against a CFC editor and then a ladder editor. Each time only the
// commands meant for the active kind may appear in the log.
TEST_F(ProgrammingEditors, LadderActionsReachTheLadderBodyOnlyAndCfcCommandsTheCfcView)
{
    ProgrammingMainWindow *w = page();
    PouComponent *cfc = newPou(QStringLiteral("CfcMain"), 1);
    ASSERT_NE(cfc, nullptr);
    EXPECT_EQ(w->editActions()->zoomLabel()->text(), QStringLiteral("150%"));
    // The active body is CFC and its ladderCommands() is null, so the trigger has to end without a
    // call.
    w->findChild<QAction *>(QStringLiteral("action_insert_contact"))->trigger();
    EXPECT_TRUE(calls.list.isEmpty());
    // A disabled QAction ignores trigger(), so the pin actions must be enabled before they can
    // show up in the log.
    w->editActions()->setPinActionsEnabled(0, true);
    w->editActions()->increasePinsAction()->trigger();
    w->editActions()->decreasePinsAction()->trigger();
    w->editActions()->enEnoAction()->trigger();
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(calls.list, QStringList({"increase", "decrease", "enEno", "esc"}));
    // The first argument selects which pin actions are touched: 2 with false switches off decrease
    // and leaves increase alone, and 3 with true does not bring decrease back.
    w->editActions()->setPinActionsEnabled(2, false);
    EXPECT_TRUE(w->editActions()->increasePinsAction()->isEnabled());
    EXPECT_FALSE(w->editActions()->decreasePinsAction()->isEnabled());
    w->editActions()->setPinActionsEnabled(3, true);
    EXPECT_FALSE(w->editActions()->decreasePinsAction()->isEnabled());

    // Starts a fresh log, so that the second half shows ladder commands alone.
    calls.list.clear();
    ASSERT_NE(newPou(QStringLiteral("LdBlock"), 2, true), nullptr);
    // The order of the names is the order of the expected log, so entry and log text pair up one
    // by one; the second name, for example, yields "contact-|/|-".
    const char *names[] = {"action_insert_contact", "action_insert_close_contact", "action_insert_coil",
                           "action_insert_block", "action_insert_branch", "actionInsert_up_branch",
                           "action_insert_network", "action_delete_network", "action_open_all_network",
                           "action_close_all_network"};
    for (const char *name : names)
        w->findChild<QAction *>(QLatin1String(name))->trigger();
    // CfcMain has not been closed, yet neither this action nor Escape may reach its view while the
    // ladder editor is active. The expected list therefore ends with "close".
    w->editActions()->increasePinsAction()->trigger();
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(calls.list, QStringList({"contact-||-", "contact-|/|-", "coil", "block", "branch", "branchAbove",
                                       "network", "deleteNetwork", "open", "close"}));
    control->closeProject();
}

// The undo and redo actions have to describe the active editor alone, both when editors are
// switched and when a body reports a change of its stack.
TEST_F(ProgrammingEditors, UndoFollowsTheActiveEditorOnly)
{
    ProgrammingMainWindow *w = page();
    auto *undo = w->findChild<QAction *>(QStringLiteral("actionUndo"));
    auto *redo = w->findChild<QAction *>(QStringLiteral("actionRedo"));
    PouComponent *first = newPou(QStringLiteral("First"), 2);
    FakeBody *firstBody = bodyOf(first);
    // The flag is set after the editor was opened and no event is sent, so the page learns of it
    // only when the editor is activated again below.
    firstBody->undo.undoable = true;
    PouComponent *second = newPou(QStringLiteral("Second"), 2);
    FakeBody *secondBody = bodyOf(second);
    secondBody->undo.redoable = true;
    // Going back to the first editor must make the page ask its undo interface again: undo is
    // possible there and redo is not. Activating the second one then turns both around.
    first->openEditor();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    second->openEditor();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());

    // The editor in the background changes its stack: the actions stay with the active one.
    UndoStateChangEvent background(UndoStateChangEvent::Undo, true);
    first->plcPou()->handleVantixEvent(&background);
    EXPECT_FALSE(undo->isEnabled());
    // The flag already says that undo is possible, but a Clean event must not refresh the undo
    // action. It stays disabled until an event of kind Undo arrives.
    secondBody->undo.undoable = true;
    UndoStateChangEvent clean(UndoStateChangEvent::Clean, false);
    second->plcPou()->handleVantixEvent(&clean);
    EXPECT_FALSE(undo->isEnabled());
    UndoStateChangEvent own(UndoStateChangEvent::Undo, true);
    second->plcPou()->handleVantixEvent(&own);
    EXPECT_TRUE(undo->isEnabled());

    // Both actions are enabled at this point; a disabled one would add nothing to the log.
    undo->trigger();
    redo->trigger();
    EXPECT_EQ(calls.list, QStringList({"undo", "redo"}));
    // Each editor asks before it closes.
    ShellEnv::answers = {QMessageBox::Yes, QMessageBox::Yes};
    w->getMdiArea()->closeAllSubWindows();
    EXPECT_EQ(ShellEnv::questions, QStringList({"Are you sure to close this window?", "Are you sure to close this window?"}));
    QCoreApplication::processEvents();
    // A null sub window stands for no active editor, and both actions have to go dark.
    w->getToolButtonManager()->handleMdiAreaSubWindowSwitch(nullptr);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    control->closeProject();
}

// Checks which entries of the project menu are usable for each kind of selected node, and that a
// new POU lands under the selected folder.
TEST_F(ProgrammingEditors, ProjectMenuFollowsTheSelectionAndCreatesThere)
{
    ProgrammingMainWindow *w = page();
    ProjectTreeWidget *tree = w->getProjectTreeWidget();
    ProgrammingToolButtonManager *buttons = w->getToolButtonManager();
    // The enabled states are worked out when the menu is about to show, so the handler must run
    // before they are read. The result is ordered program, function, function block, task.
    auto states = [&] {
        buttons->onProjectMenuAboutToShow();
        return QList<bool>({w->newProgramAction()->isEnabled(), w->newFunctionAction()->isEnabled(),
                            w->newFunctionBlockAction()->isEnabled(), w->newTaskAction()->isEnabled()});
    };
    tree->clearSelection();
    EXPECT_EQ(states(), QList<bool>({false, false, false, false}));
    TreeItemWithComponent *root = manager->projectInfoComponent()->treeItem();
    // The project root takes the three POU kinds but no task; the tasks node below is the reverse,
    // and with nothing selected all four entries are off.
    root->setSelected(true);
    EXPECT_EQ(states(), QList<bool>({true, true, true, false}));
    tree->clearSelection();
    manager->tasksComponent()->treeItem()->setSelected(true);
    EXPECT_EQ(states(), QList<bool>({false, false, false, true}));

    // New task through the task dialog, filled in its own widgets.
    const int tasks = manager->taskNames().size();
    // Takes the place of the modal run of the dialog: it fills in the name, accepts, and returns
    // the result code that exec() would have given.
    ShellEnv::prompts->onExec = [](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("FastTask"));
        dialog->accept();
        return dialog->result();
    };
    w->newTaskAction()->trigger();
    // Count and name are both checked, so renaming an existing task would not pass for creating
    // one.
    EXPECT_EQ(manager->taskNames().size(), tasks + 1);
    EXPECT_TRUE(manager->taskNames().contains(QStringLiteral("FastTask")));

    // A folder creates inside itself.
    tree->clearSelection();
    ShellEnv::prompts->onText = [](const QString &, const QString &, const QString &, bool *accepted) {
        *accepted = true;
        return QStringLiteral("Pumps");
    };
    ProjectFolderComponent *folder = manager->newFolder();
    ASSERT_NE(folder, nullptr);
    // The folder must sit in the tree for its selection to count. QTreeWidgetItem::addChild()
    // ignores an item that already has a parent, so the call does no harm if the folder was placed
    // before.
    root->addChild(folder->treeItem());
    folder->treeItem()->setSelected(true);
    EXPECT_EQ(states(), QList<bool>({true, true, true, false}));
    ShellEnv::prompts->onExec = newPouAnswer(QStringLiteral("InFolder"));
    w->newFunctionBlockAction()->trigger();
    // Searches all children by their visible text, since the position of the new node is not part
    // of what is tested.
    bool found = false;
    for (int i = 0; i < folder->treeItem()->childCount(); ++i)
        found = found || folder->treeItem()->child(i)->text(0) == QLatin1String("InFolder");
    EXPECT_TRUE(found);
    control->closeProject();
}

// The pane is fed one item after another, so each block of checks also proves that texts and
// frames of the previous item were replaced.
TEST(ProgrammingPage, LibraryItemPropertiesShowTitleRowsAndEscapedText)
{
    ProgrammingMainWindow *w = page();
    auto *name = w->findChild<QLabel *>(QStringLiteral("labelFC_Name"));
    auto *describe = w->findChild<QLabel *>(QStringLiteral("labelDescribe"));
    auto *inOut = w->findChild<QWidget *>(QStringLiteral("frame_IN_OUT"));
    auto *ret = w->findChild<QWidget *>(QStringLiteral("frameReturn"));
    auto *caption = w->findChild<QLabel *>(QStringLiteral("labelPouTableName"));
    // isVisible() is true only when the whole chain of parents is shown, so the visibility checks
    // below need the page in front and the window open.
    ShellEnv::window->setCurrentPage(1);
    ShellEnv::window->show();

    FuncBlockPara block;
    block.name = QStringLiteral("Scale");
    // Contains angle brackets and an ampersand on purpose. The description is rich text, so these
    // must come out as entities, while the pane's own bold captions stay markup.
    block.documentation = QStringLiteral("<i>x</i> & y");
    block.isFunctionBlock = false;
    block.inputs << FuncBlockVarPara{QStringLiteral("IN"), QStringLiteral("REAL"), QStringLiteral("value"), false, {}};
    block.returnType = QStringLiteral("REAL");
    QStandardItem item(QStringLiteral("Scale"));
    // The pane reads the data from this role, and the type stored in the variant decides how the
    // item is described.
    item.setData(QVariant::fromValue(block), Qt::UserRole + 1);
    w->propertiesPane()->showTreeViewItemProperity(&item);
    EXPECT_EQ(name->text(), QStringLiteral("Scale"));
    EXPECT_EQ(describe->text(),
              QStringLiteral("<b>Describe:</b>&lt;i&gt;x&lt;/i&gt; &amp; y<br><br><b>PouType:</b>function"));
    EXPECT_TRUE(inOut->isVisible());
    EXPECT_TRUE(ret->isVisible());
    EXPECT_TRUE(caption->text().isEmpty());

    // Without inputs and return type both frames must disappear. The item text "Shown" differs
    // from the block name "Bare", so the title joins them as "Shown(Bare)"; equal texts, as with
    // "Scale", appear once.
    FuncBlockPara empty;
    empty.name = QStringLiteral("Bare");
    QStandardItem renamed(QStringLiteral("Shown"));
    renamed.setData(QVariant::fromValue(empty), Qt::UserRole + 1);
    w->propertiesPane()->showTreeViewItemProperity(&renamed);
    EXPECT_EQ(name->text(), QStringLiteral("Shown(Bare)"));
    EXPECT_FALSE(inOut->isVisible());
    EXPECT_FALSE(ret->isVisible());

    // An item without data has no block name, which leaves empty brackets behind its text. The
    // description must be cleared as well.
    QStandardItem plain(QStringLiteral("<b>Odd</b>"));
    w->propertiesPane()->showTreeViewItemProperity(&plain);
    EXPECT_EQ(name->text(), QStringLiteral("<b>Odd</b>()"));
    // The title is not escaped like the description, so the label has to be plain text or the
    // item's markup would be rendered.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_TRUE(describe->text().isEmpty());

    // A standard function whose name is not known falls back to the same title form with empty
    // brackets.
    IECStandardFuncPara unknown;
    unknown.name = QStringLiteral("NOT_A_FUNCTION");
    QStandardItem standard(QStringLiteral("NOT_A_FUNCTION"));
    standard.setData(QVariant::fromValue(unknown), Qt::UserRole + 1);
    w->propertiesPane()->showTreeViewItemProperity(&standard);
    EXPECT_EQ(name->text(), QStringLiteral("NOT_A_FUNCTION()"));

    w->propertiesPane()->showTreeFolderProperty(QStringLiteral("Timers"), QStringLiteral("a < b"));
    EXPECT_EQ(name->text(), QStringLiteral("Timers"));
    EXPECT_EQ(describe->text(), QStringLiteral("a &lt; b"));
}

// The switch swaps the library tree for the favourites area and locks the manager button while
// favourites are shown. The test ends with the switch off again, since the window is shared.
TEST(ProgrammingPage, FavouritesSwitchTogglesTreeAndButtons)
{
    ProgrammingMainWindow *w = page();
    ShellEnv::window->setCurrentPage(1);
    ShellEnv::window->show();
    auto *box = w->findChild<QAbstractButton *>(QStringLiteral("checkBox"));
    auto *manager = w->findChild<QWidget *>(QStringLiteral("pushButton_manager"));
    auto *tree = w->findChild<QWidget *>(QStringLiteral("treeView"));
    auto *favourites = w->findChild<QWidget *>(QStringLiteral("scrollArea_2"));
    // Relies on the switch being off at the start; setChecked() emits toggled() only when the
    // state really changes.
    EXPECT_FALSE(favourites->isVisible());
    box->setChecked(true);
    EXPECT_FALSE(tree->isVisible());
    EXPECT_TRUE(favourites->isVisible());
    EXPECT_FALSE(manager->isEnabled());
    EXPECT_EQ(box->toolTip(), QStringLiteral("Close favorites"));
    box->setChecked(false);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_TRUE(manager->isEnabled());
    EXPECT_EQ(box->toolTip(), QStringLiteral("Open favorites"));
}

namespace {
// Writes a library file from entries such as "ValveOpen:functionBlock", where the first part
// becomes the POU name and the second its type. All POUs get one BOOL input, one BOOL output and a
// one-line ST body. Names go into the XML unescaped, so they must be free of markup characters,
// and an entry without a colon would have no second part.
void writeLibrary(const QString &path, const QStringList &pous)
{
    QFile file(path);
    // An assertion in a helper leaves only the helper; the calling test would go on without the
    // file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project><types><pous>";
    for (const QString &p : pous) {
        const QStringList parts = p.split(':'); // name:kind
        text += "<pou name=\"" + parts[0].toUtf8() + "\" pouType=\"" + parts[1].toUtf8()
                + "\"><interface><inputVars><variable name=\"IN\"><type><BOOL/></type></variable></inputVars>"
                  "<outputVars><variable name=\"Q\"><type><BOOL/></type></variable></outputVars></interface>"
                  "<body><ST><xhtml:p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">Q := IN;</xhtml:p></ST></body>"
                  "</pou>";
    }
    text += "</pous></types></project>";
    // The file is flushed and closed when the QFile goes out of scope, so the content is complete
    // once the function has returned.
    file.write(text);
}
} // namespace

// One long scenario in which each step builds on the links left by the one before: link, refuse,
// link under a taken file name, refresh, save, lose a file, unlink. Steps cannot be reordered on
// their own.
TEST_F(ShellTest, LinkedLibraryIsShownRegisteredRestoredCopiedAndUnlinked)
{
    ProgrammingMainWindow *w = page();
    // Links belong to the shared window, so leftovers are removed first. Index 0 is used each time
    // because the remaining entries move up.
    while (w->libraryPane()->userLibraryCount() > 0)
        w->libraryPane()->removeUserLibrary(0, false);
    const QString source = dir.path() + QStringLiteral("/valves.poulib");
    writeLibrary(source, {QStringLiteral("ValveOpen:functionBlock")});
    ASSERT_TRUE(w->libraryPane()->addUserLibrary(QStringLiteral("Valves"), source));
    const QString stored = ProgrammingLibraryPane::userLibraryFolder() + QStringLiteral("valves.poulib");
    // Linking copies the source into the user library folder, and the pane works with that copy
    // from then on.
    EXPECT_TRUE(QFileInfo::exists(stored));
    EXPECT_EQ(w->libraryPane()->userLibraryPath(0), stored);
    EXPECT_EQ(w->libraryPane()->userLibraryName(0), QStringLiteral("Valves"));
    EXPECT_TRUE(control->getPouInterfaceStore()->contains(QStringLiteral("ValveOpen")));
    auto *tree = w->findChild<LibraryTree *>(QStringLiteral("treeView"));
    ASSERT_NE(tree->topFolder(QStringLiteral("Valves")), nullptr);
    EXPECT_EQ(tree->topFolder(QStringLiteral("Valves"))->child(0)->text(), QStringLiteral("ValveOpen"));
    // The settings keep the path from "/cfg" on, unlike the full path which the pane reports.
    const auto links = AppSettings::instance()->getUserImportLibs();
    EXPECT_TRUE(links.contains({QStringLiteral("Valves"), QStringLiteral("/cfg/UserLib/valves.poulib")}));

    // The same file again: the duplicate warning, and the stored copy stays.
    ShellEnv::warnings.clear();
    // The link name "Valves2" is free, so the refusal comes from the blocks inside, which are
    // already registered.
    EXPECT_FALSE(w->libraryPane()->addUserLibrary(QStringLiteral("Valves2"), source));
    EXPECT_EQ(ShellEnv::warnings,
              QStringList({"Warning|The format of the imported Pou library is incorrect or Pou is duplicated."}));
    EXPECT_EQ(w->libraryPane()->userLibraryCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(stored));
    // A program inside: refused even behind an unknown block.
    const QString programs = dir.path() + QStringLiteral("/programs.poulib");
    // The program is the second entry, so the check has to look past the first POU before it
    // accepts the file.
    writeLibrary(programs, {QStringLiteral("NewBlock:functionBlock"), QStringLiteral("Main2:program")});
    ShellEnv::warnings.clear();
    EXPECT_FALSE(w->libraryPane()->addUserLibrary(QStringLiteral("Programs"), programs));
    EXPECT_EQ(ShellEnv::warnings,
              QStringList({"Warning|Imported libraries must not contain POU types of 'program'."}));
    // A refused library must leave no copy behind.
    EXPECT_FALSE(QFileInfo::exists(ProgrammingLibraryPane::userLibraryFolder() + QStringLiteral("programs.poulib")));
    // Another library under the same file name gets a free name instead of replacing the first.
    const QString otherDir = dir.path() + QStringLiteral("/other");
    QDir().mkpath(otherDir);
    // Same file name but another block, so only the name of the copy clashes: valves.poulib is
    // taken and the new copy becomes valves_1.poulib.
    writeLibrary(otherDir + QStringLiteral("/valves.poulib"), {QStringLiteral("ValveClose:function")});
    ASSERT_TRUE(w->libraryPane()->addUserLibrary(QStringLiteral("MoreValves"),
                                                 otherDir + QStringLiteral("/valves.poulib")));
    EXPECT_EQ(w->libraryPane()->userLibraryPath(1),
              ProgrammingLibraryPane::userLibraryFolder() + QStringLiteral("valves_1.poulib"));
    EXPECT_TRUE(QFileInfo::exists(stored));

    // Refresh rebuilds from the settings.
    w->findChild<QAbstractButton *>(QStringLiteral("pushButton_refersh"))->click();
    EXPECT_EQ(w->libraryPane()->userLibraryCount(), 2);
    EXPECT_TRUE(control->getPouInterfaceStore()->contains(QStringLiteral("ValveClose")));

    // Saved twice: each block once, marked, behind the project's own POUs.
    const QString path = newProject(QStringLiteral("Lib"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    EXPECT_TRUE(control->getPouInterfaceStore()->contains(QStringLiteral("ValveOpen")));
    // The first save already puts the linked blocks into the file; the second must not add them
    // again.
    ASSERT_TRUE(control->saveOpenProject());
    ASSERT_TRUE(control->saveOpenProject());
    const QStringList names = savedPouNames(QFileInfo(path).absolutePath() + QStringLiteral("/plc.xml"));
    // POUs that come from a linked library carry a trailing star in the saved file, which keeps
    // them apart from the project's own.
    EXPECT_EQ(names.count(QStringLiteral("ValveOpen*")), 1);
    EXPECT_EQ(names.count(QStringLiteral("ValveClose*")), 1);
    const int firstMarked = names.indexOf(QRegularExpression(QStringLiteral(".*\\*")));
    // An index of -1 would mean that no marked POU was saved, and 0 that none of the project's own
    // stands before them. Both are failures.
    ASSERT_GT(firstMarked, 0);
    for (int i = firstMarked; i < names.size(); ++i)
        EXPECT_TRUE(names.at(i).endsWith('*')) << names.at(i).toStdString();

    // An unreadable library is reported and skipped; the others are still copied.
    QFile::remove(stored);
    ShellEnv::warnings.clear();
    // Saving must still succeed although a linked file is gone; the loss shows up only as a
    // warning.
    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_EQ(ShellEnv::warnings,
              QStringList("warning!|The library file could not be read, its POUs are not in the project: " + stored));
    EXPECT_TRUE(readAll(QFileInfo(path).absolutePath() + QStringLiteral("/plc.xml")).contains("ValveClose"));

    // Unlinking deletes the stored copy and the settings pair.
    const int more = w->libraryPane()->userLibraryName(0) == QLatin1String("MoreValves") ? 0 : 1;
    // The path is fetched before the removal, because the index no longer refers to this library
    // afterwards. The index itself was found by name, so the order after a refresh does not
    // matter.
    const QString second = w->libraryPane()->userLibraryPath(more);
    w->libraryPane()->removeUserLibrary(more, false);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(control->getPouInterfaceStore()->contains(QStringLiteral("ValveClose")));
    w->libraryPane()->refresh(); // the vanished first file drops out of the settings
    EXPECT_EQ(w->libraryPane()->userLibraryCount(), 0);
    EXPECT_TRUE(AppSettings::instance()->getUserImportLibs().isEmpty());
    control->closeProject();
}

// Covers the cases in which several records or links compete for one file name, where neither
// adding nor removing a link may damage the file of another.
TEST_F(ShellTest, LinkCopiesKeepTheFilesOfOtherLinksAndNamesWithSlashesAreRefused)
{
    ProgrammingMainWindow *w = page();
    while (w->libraryPane()->userLibraryCount() > 0)
        w->libraryPane()->removeUserLibrary(0, false);
    const QString folder = ProgrammingLibraryPane::userLibraryFolder();
    const QString first = dir.path() + QStringLiteral("/pumps.poulib");
    writeLibrary(first, {QStringLiteral("PumpOn:functionBlock")});
    ShellEnv::warnings.clear();
    // Both kinds of slash are refused in the link name, each with its own warning, and before
    // anything is copied.
    EXPECT_FALSE(w->libraryPane()->addUserLibrary(QStringLiteral("a/b"), first));
    EXPECT_FALSE(w->libraryPane()->addUserLibrary(QStringLiteral("a\\b"), first));
    EXPECT_EQ(ShellEnv::warnings, QStringList({QStringLiteral("warning|Name cannot contain '/' or '\\'!"),
                                              QStringLiteral("warning|Name cannot contain '/' or '\\'!")}));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("pumps.poulib")));
    ASSERT_TRUE(w->libraryPane()->addUserLibrary(QStringLiteral("Pumps"), first));
    const QString stored = folder + QStringLiteral("pumps.poulib");
    // Only recorded for the next start (as when its load failed): its file is still taken.
    w->libraryPane()->removeUserLibrary(0, true);
    // With true as second argument the library leaves the pane, but its record and its file stay.
    ASSERT_EQ(w->libraryPane()->userLibraryCount(), 0);
    const QString otherDir = dir.path() + QStringLiteral("/other");
    QDir().mkpath(otherDir);
    // The content differs from the first file, so an overwritten copy would be noticed: "PumpOn"
    // would be missing from it.
    writeLibrary(otherDir + QStringLiteral("/pumps.poulib"), {QStringLiteral("PumpOff:functionBlock")});
    ASSERT_TRUE(w->libraryPane()->addUserLibrary(QStringLiteral("MorePumps"),
                                                 otherDir + QStringLiteral("/pumps.poulib")));
    EXPECT_EQ(w->libraryPane()->userLibraryPath(0), folder + QStringLiteral("pumps_1.poulib"));
    EXPECT_TRUE(readAll(stored).contains("PumpOn"));

    // Two records naming one file: unlinking one leaves the file to the other.
    AppSettings::instance()->addUserImportLib(QStringLiteral("PumpsAgain"), QStringLiteral("/cfg/UserLib/pumps.poulib"));
    ShellEnv::warnings.clear();
    // Three records are loaded now. Pumps and MorePumps bring different blocks, while PumpsAgain
    // names the file of Pumps again and causes the single warning.
    w->libraryPane()->refresh();
    // The second record's blocks are the first's again.
    EXPECT_EQ(ShellEnv::warnings, QStringList("Warning|The format of the imported Pou library is incorrect or Pou is duplicated."));
    // Starts at -1 so that a missing link is caught by the assertion and never used as an index.
    int pumps = -1;
    for (int i = 0; i < w->libraryPane()->userLibraryCount(); ++i)
        if (w->libraryPane()->userLibraryName(i) == QLatin1String("Pumps"))
            pumps = i;
    ASSERT_GE(pumps, 0);
    w->libraryPane()->removeUserLibrary(pumps, false);
    // PumpsAgain still names this file, so unlinking Pumps may drop its own record but not the
    // file.
    EXPECT_TRUE(QFileInfo::exists(stored));
    // This record was refused on loading and is not in the pane, so the loop below would not reach
    // it; it has to be taken out of the settings directly.
    AppSettings::instance()->removeUserImportLib(QStringLiteral("PumpsAgain"),
                                                 QStringLiteral("/cfg/UserLib/pumps.poulib"));
    while (w->libraryPane()->userLibraryCount() > 0)
        w->libraryPane()->removeUserLibrary(0, false);
    // The copy outlived its link on purpose, so it is deleted by hand. Otherwise a later link to a
    // file of that name would get a numbered one.
    QFile::remove(stored);
    EXPECT_TRUE(AppSettings::instance()->getUserImportLibs().isEmpty());
}

// The dialog has to list the links held by the window, with the full path of the stored copy and
// not that of the source.
TEST_F(ShellTest, LibraryManagerButtonShowsTheWindowsLinks)
{
    ProgrammingMainWindow *w = page();
    while (w->libraryPane()->userLibraryCount() > 0)
        w->libraryPane()->removeUserLibrary(0, false);
    const QString source = dir.path() + QStringLiteral("/motors.poulib");
    writeLibrary(source, {QStringLiteral("MotorRun:functionBlock")});
    ASSERT_TRUE(w->libraryPane()->addUserLibrary(QStringLiteral("Motors"), source));
    QStringList shown;
    QString title;
    // Runs in place of the modal dialog: it notes the title and the rows, then closes the dialog
    // through its own button and returns the result.
    ShellEnv::prompts->onExec = [&](QDialog *shownDialog) {
        auto *dialog = qobject_cast<ManagerLibraryDialog *>(shownDialog);
        // Some other dialog is recorded as a failure and rejected, so that the click below still
        // returns and the test can finish.
        if (!dialog) {
            ADD_FAILURE() << "Nothing answers the dialog " << shownDialog->metaObject()->className();
            shownDialog->reject();
            return int(QDialog::Rejected);
        }
        title = dialog->windowTitle();
        QAbstractItemModel *model = dialog->findChild<QTableView *>(QStringLiteral("tableView"))->model();
        // Each row is joined as name and path with a bar between them, which lets one list
        // comparison check both columns and the number of rows.
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->index(row, 0).data().toString() + '|' + model->index(row, 1).data().toString();
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
        return dialog->result();
    };
    w->findChild<QAbstractButton *>(QStringLiteral("pushButton_manager"))->click();
    // The handler refers to local variables of this test, so it must be removed before they go out
    // of scope.
    ShellEnv::prompts->onExec = nullptr;
    EXPECT_EQ(title, QStringLiteral("Manager Library"));
    EXPECT_EQ(shown, QStringList{"Motors|" + ProgrammingLibraryPane::userLibraryFolder() + "motors.poulib"});
    w->libraryPane()->removeUserLibrary(0, false);
}
