// The task branch: task dialogs filled through their own widgets, the task and
// instance nodes with their menus and moves, and the task timing window.
#include "project/ui/CycleTimeDialog.h"
#include "project/ui/InterruptVarDialog.h"
#include "online/ModbusWorker.h"
#include "tree/PouComponent.h"
#include "project/PouInterfaceStore.h"
#include "tree/ProgramInstanceComponent.h"
#include "project/Project.h"
#include "tree/ProjectManager.h"
#include "project/ui/TaskAddProgramDialog.h"
#include "tree/TaskComponent.h"
#include "project/TaskConfig.h"
#include "project/ui/TaskConfigDialog.h"
#include "project/TaskConfigManager.h"
#include "project/ui/TaskTimeMainWindow.h"
#include "tree/TasksComponent.h"
#include "project/plc_pou.h"
#include "project/VarBranchManagers.h"
#include "variables/GlobalVariableTableManager.h"
#include "variables/Variable.h"
#include "NewPouAnswer.h"
#include "core/tests/ScriptedPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {
// The entries of the menu that show() opens through prompts; the menu is dismissed.
QStringList menuEntriesOf(ScriptedPrompts &prompts, const std::function<void()> &show)
{
    QStringList entries;
    // The handler writes to a local list by reference, so it may stay installed only while this
    // function runs. Returning null means no entry was chosen.
    prompts.onMenu = [&entries](QMenu *menu) -> QAction * {
        for (QAction *action : menu->actions())
            entries << action->text();
        return nullptr;
    };
    show();
    // Left in place, the handler would write to a destroyed list when the next menu opens.
    prompts.onMenu = nullptr;
    return entries;
}

// Reads the texts of the direct children in display order; deeper levels are not visited.
QStringList childTextsOf(QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Gives each test a new project in its own temporary directory, with a tree, a window area and
// scripted prompts in place of a user. Warnings and questions are collected for later comparison,
// and a test replaces the dialog handler to decide what the next dialog answers.
class TaskTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDomElement top = projectFile.createElement(QStringLiteral("project"));
        projectFile.appendChild(top);
        properties = projectFile.createElement(QStringLiteral("prjProperties"));
        top.appendChild(properties);
        prompts.onWarning = [this](const QString &, const QString &text) { warnings << text; };
        prompts.onQuestion = [this](const QString &title, const QString &text, QMessageBox::StandardButtons) {
            questions << title + QLatin1Char('|') + text;
            // Tests set removeAnswer to choose between confirming and cancelling; the question is
            // recorded either way.
            return removeAnswer ? QMessageBox::Ok : QMessageBox::Cancel;
        };
        manager.reset(ProjectManager::createProject(dir.path() + QStringLiteral("/P.vantrelprj"), &tree, &area,
                                                    nullptr, properties, nullptr, &store, &prompts));
        ASSERT_NE(manager, nullptr);
        // Belongs to this manager. A test that reopens the project has to ask the new manager for
        // its tasks component.
        tasks = manager->tasksComponent();
    }

    void TearDown() override
    {
        // The warning and question lists are declared after the manager and would be destroyed
        // before it. Closing the project here keeps them alive for the prompt handlers.
        manager.reset();
    }

    // The task dialog is filled through its widgets and OK is pressed.
    void answerTaskDialog(const QString &name, int typeIndex, const QString &cycle, const QString &variable = {})
    {
        // The arguments are captured by copy because the dialog opens only after this function has
        // returned. The handler stays installed until another one replaces it.
        prompts.onExec = [=](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(name);
            dialog->findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(typeIndex);
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_2"))->setText(variable);
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_3"))->setText(cycle);
            dialog->accept();
            // The result is read back instead of assumed: when a check refuses the input, accept()
            // leaves the dialog unaccepted and the caller sees a cancelled dialog.
            return dialog->result();
        };
    }

    PouComponent *newProgram(const QString &name)
    {
        // Replaces a task answer set earlier, so answerTaskDialog must be called again before the
        // next task is added.
        prompts.onExec = newPouAnswer(name);
        return manager->newProgram();
    }

    QTemporaryDir dir;
    QDomDocument projectFile;
    QDomElement properties;
    QTreeWidget tree;
    QMdiArea area;
    PouInterfaceStore store;
    ScriptedPrompts prompts;
    // Declared after the tree, area, store and prompts it is given pointers to, so it is destroyed
    // before them.
    std::unique_ptr<ProjectManager> manager;
    TasksComponent *tasks = nullptr;
    QStringList warnings;
    QStringList questions;
    bool removeAnswer = true;
};
} // namespace

TEST_F(TaskTreeTest, TheTaskDialogChecksNameCycleTimeAndInterruptVariable)
{
    TaskConfigManager *model = manager->project()->taskConfigManager();
    // Fixed names take the place of the project's own variables, so the interrupt cases do not
    // depend on global tables.
    model->setBoolVariableSource([] { return QStringList{"StartButton", "MotorStart", "start1"}; });
    TaskConfigDialog fresh(model, nullptr, prompts);
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("New task"));
    EXPECT_EQ(fresh.findChild<QLineEdit *>("lineEdit_3")->text(), QStringLiteral("T#20ms"));
    // A new task starts with type index 0, where the interrupt variable cannot be edited.
    EXPECT_FALSE(fresh.findChild<QLineEdit *>("lineEdit_2")->isEnabled());

    // A new project already has a task; its name serves as the duplicate.
    const QString existing = model->tasks().first()->name();
    struct Case
    {
        QString name;
        int type;
        QString cycle;
        QString variable;
        QString warning;
    };
    const QString cycleMessage = QStringLiteral(
        "The format of the cycle time is incorrect.\nPlease use the format 'T#<value><unit>'.\nExamples:T#20ms,T#2s");
    // An empty warning marks input that must be accepted. With type 0 the time needs a value above
    // zero, a capital T, lower-case units and no blank, and units can be chained as in
    // T#1d2h3m4s5ms. With type 1 a bare "T#" passes, but a malformed time such as T#1.5s is still
    // refused, and the variable must be among the offered names.
    const QList<Case> cases = {
        {existing, 0, "T#20ms", "", "The task name already exists!"},
        {" lead", 0, "T#20ms", "", "The task name entered is illegal!"},
        {"t", 0, "T#2s", "", ""},
        {"t", 0, "T#1d2h3m4s5ms", "", ""},
        {"t", 0, "T#", "", cycleMessage},
        {"t", 0, "T#0ms", "", cycleMessage},
        {"t", 0, "T#1.5us", "", cycleMessage},
        {"t", 0, "t#20ms", "", cycleMessage},
        {"t", 0, "T#20MS", "", cycleMessage},
        {"t", 0, "T#20 ms", "", cycleMessage},
        {"t", 1, "T#1.5s", "StartButton", cycleMessage},
        {"t", 1, "T#", "StartButton", ""},
        {"t", 1, "T#20ms", "", "The interrupt variable must be one of the offered BOOL variables."},
        {"t", 1, "T#20ms", "Nowhere", "The interrupt variable must be one of the offered BOOL variables."},
    };
    for (const Case &c : cases) {
        warnings.clear();
        // A new dialog for each case, so the result of one case cannot carry over to the next.
        TaskConfigDialog dialog(model, nullptr, prompts);
        dialog.findChild<QLineEdit *>("lineEdit")->setText(c.name);
        dialog.findChild<QComboBox *>("comboBox")->setCurrentIndex(c.type);
        // setText also works on a disabled field, so the same steps serve both task types.
        dialog.findChild<QLineEdit *>("lineEdit_2")->setText(c.variable);
        dialog.findChild<QLineEdit *>("lineEdit_3")->setText(c.cycle);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.warning.isEmpty()) << c.cycle.toStdString();
        EXPECT_EQ(warnings.join(QString()), c.warning) << c.name.toStdString() << c.cycle.toStdString();
    }
    // An edited task may keep its own name; the duplicate check that refuses this name for a new
    // task must leave out the task being edited.
    TaskConfigDialog edit(model, model->tasks().first(), prompts);
    edit.accept();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
}

TEST_F(TaskTreeTest, AnInterruptTaskRunsOnlyOnABoolGlobalOfTheProject)
{
    GlobalVariableTableManager *list = manager->project()->globalRootManager()->tables().first();
    // Start becomes a BOOL and Count an INT, so the list of interrupt sources shows whether the
    // type is taken into account.
    for (const char *name : {"Start", "Count"}) {
        Variable *v = list->createVariable(QString::fromLatin1(name));
        v->setName(QString::fromLatin1(name));
        v->setType(QLatin1String(name) == QLatin1String("Start") ? QStringLiteral("BOOL") : QStringLiteral("INT"));
        list->insertVariable(v, -1);
    }
    EXPECT_EQ(manager->project()->taskConfigManager()->interruptSources(), QStringList{"Start"});
    // The same answer is given twice with a different variable. Count is refused inside the
    // dialog, so addTask() returns null and leaves one warning; Start yields a task that stores
    // the name in m_single.
    for (const char *variable : {"Count", "Start"}) {
        answerTaskDialog(QStringLiteral("irq"), 1, QStringLiteral("T#20ms"), QString::fromLatin1(variable));
        warnings.clear();
        TaskComponent *task = tasks->addTask();
        EXPECT_EQ(task != nullptr, QLatin1String(variable) == QLatin1String("Start")) << variable;
        if (task)
            EXPECT_EQ(task->task()->m_single, QStringLiteral("Start"));
        else
            EXPECT_EQ(warnings, QStringList{"The interrupt variable must be one of the offered BOOL variables."});
    }
}

TEST_F(TaskTreeTest, CycleTimeAndPickerDialogsComposeAndFilter)
{
    // The time is split over five fields, and units it does not mention show 0: T#1m30s becomes 0,
    // 0, 1, 30, 0.
    CycleTimeDialog cycle(QStringLiteral("T#1m30s"));
    QStringList shown;
    for (const char *name : {"lineEdit_Day", "lineEdit_Hour", "lineEdit_Minute", "lineEdit_Second",
                             "lineEdit_MilliSecond"})
        shown << cycle.findChild<QLineEdit *>(name)->text();
    EXPECT_EQ(shown, (QStringList{"0", "0", "1", "30", "0"}));
    // Blanks around a number are dropped, and a part that is no number or is zero is left out.
    // Here " 5 " days, "x" hours, 1 minute, 30 seconds and 0 milliseconds compose T#5d1m30s.
    cycle.findChild<QLineEdit *>("lineEdit_Day")->setText(QStringLiteral(" 5 "));
    cycle.findChild<QLineEdit *>("lineEdit_Hour")->setText(QStringLiteral("x"));
    cycle.accept();
    EXPECT_EQ(cycle.cycleTime, QStringLiteral("T#5d1m30s"));

    InterruptVarDialog picker({"StartButton", "MotorStart", "start1"});
    // The filter matches anywhere in the name and respects case: StartButton and MotorStart stay,
    // start1 goes.
    picker.filterEdit()->setText(QStringLiteral("Start"));
    EXPECT_EQ(picker.listView()->model()->rowCount(), 2);
    // Accepting with no row chosen gives an empty selection, not the first match.
    picker.accept();
    EXPECT_TRUE(picker.selectedVariable.isEmpty());
    InterruptVarDialog chosen({"StartButton", "MotorStart"});
    chosen.listView()->setCurrentIndex(chosen.listView()->model()->index(1, 0));
    chosen.accept();
    EXPECT_EQ(chosen.selectedVariable, QStringLiteral("MotorStart"));

    // The entry with a single text is left out, which makes Pump row 1 and not row 2.
    TaskAddProgramDialog programs({{"main", "Program"}, {"short"}, {"Pump", "Program"}});
    EXPECT_EQ(programs.treeView()->model()->rowCount(), 2);
    // The index lies in the second column, yet the answer is the program name from the first: the
    // row counts, not the cell.
    programs.treeView()->setCurrentIndex(programs.treeView()->model()->index(1, 1));
    programs.accept();
    EXPECT_EQ(programs.selectedProgram(), QStringLiteral("Pump"));
}

TEST_F(TaskTreeTest, TasksAreAddedMovedEditedAndRemovedUpToThirty)
{
    answerTaskDialog(QStringLiteral("fast"), 0, QStringLiteral("T#5ms"));
    TaskComponent *fast = tasks->addTask();
    ASSERT_NE(fast, nullptr);
    EXPECT_EQ(fast->task()->m_interval, QStringLiteral("T#5ms"));
    // The task the project started with. With two tasks, the first node offers no MoveUp and the
    // last no MoveDown.
    TaskComponent *first = tasks->taskComponents().first();
    EXPECT_EQ(menuEntriesOf(prompts, [&] { first->showContextMenu(QPoint(5, 5)); }),
              (QStringList{"MoveDown", "Edit Properities", "Remove Task", "Add program"}));
    EXPECT_EQ(menuEntriesOf(prompts, [&] { fast->showContextMenu(QPoint(5, 5)); }),
              (QStringList{"MoveUp", "Edit Properities", "Remove Task", "Add program"}));
    // The order is held in three places, the task nodes, the task configuration and the tree
    // items; a move has to change them together.
    fast->moveUp();
    EXPECT_EQ(tasks->taskComponents().first(), fast);
    EXPECT_EQ(manager->project()->taskConfigManager()->tasks().first(), fast->task());
    EXPECT_EQ(tasks->treeItem()->child(0)->text(0), QStringLiteral("fast"));

    answerTaskDialog(QStringLiteral("quick"), 0, QStringLiteral("T#5ms"));
    fast->editProperties();
    EXPECT_EQ(fast->treeItem()->text(0), QStringLiteral("quick"));
    // Rejecting the dialog must leave the task as the previous edit made it.
    prompts.onExec = [](QDialog *) { return int(QDialog::Rejected); };
    fast->editProperties();
    EXPECT_EQ(fast->task()->name(), QStringLiteral("quick"));

    // First cancelled, then confirmed. The question is asked both times, so it is recorded twice
    // while only the second call removes the task.
    removeAnswer = false;
    EXPECT_FALSE(fast->removeMyself());
    EXPECT_EQ(tasks->taskComponents().size(), 2);
    removeAnswer = true;
    EXPECT_TRUE(fast->removeMyself());
    EXPECT_EQ(questions, (QStringList{"Remove Task|Task to remove:\nquick", "Remove Task|Task to remove:\nquick"}));
    EXPECT_EQ(tasks->taskComponents().size(), 1);
    EXPECT_EQ(manager->project()->taskConfigManager()->tasks().size(), 1);

    int opened = 0;
    // One task is left at this point, so adding t1 to t29 brings the project to exactly thirty.
    for (int n = 1; n < 30; ++n) {
        answerTaskDialog(QStringLiteral("t%1").arg(n), 0, QStringLiteral("T#10ms"));
        ASSERT_NE(tasks->addTask(), nullptr) << n;
    }
    // Counts the dialogs opened. It would accept at once, so a null result below comes from the
    // limit, which is checked before a dialog is shown.
    prompts.onExec = [&](QDialog *) {
        ++opened;
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(tasks->addTask(), nullptr);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(warnings.last(), QStringLiteral("Cannot add more than thirty tasks."));
}

TEST_F(TaskTreeTest, ProgramInstancesFollowTheirProgramAndKeepTheirOwnEntries)
{
    TaskComponent *task = tasks->taskComponents().first();
    // The initial task already runs one program, main.
    ASSERT_EQ(task->instanceComponents().size(), 1);
    PouComponent *pump = newProgram(QStringLiteral("Pump"));
    ASSERT_TRUE(task->addProgramInstance(QStringLiteral("Pump")));
    // A program may appear in a task more than once; the instances are separate nodes, told apart
    // by position.
    ASSERT_TRUE(task->addProgramInstance(QStringLiteral("main")));
    EXPECT_EQ(task->task()->programs(), (QStringList{"main", "Pump", "main"}));
    // The second instance of main, last of the three, so its menu has MoveUp but no MoveDown.
    ProgramInstanceComponent *second = task->instanceComponents().at(2);
    EXPECT_EQ(menuEntriesOf(prompts, [&] { second->showContextMenu(QPoint(5, 5)); }),
              (QStringList{"MoveUp", "Remove Program"}));
    // Swaps with its neighbour above: main, Pump, main becomes main, main, Pump.
    second->moveUp();
    EXPECT_EQ(task->task()->programs(), (QStringList{"main", "main", "Pump"}));
    EXPECT_EQ(childTextsOf(task->treeItem()), (QStringList{"main", "main", "Pump"}));
    // Both nodes read "main", so only the pointer shows that this very instance has moved.
    EXPECT_EQ(task->instanceComponents().at(1), second);

    // A renamed program keeps its instances under the new name.
    prompts.onText = [](const QString &, const QString &, const QString &, bool *accepted) {
        *accepted = true;
        // Answers the name prompt; setting accepted to true stands for pressing OK.
        return QStringLiteral("Cycle");
    };
    ASSERT_TRUE(manager->findProgramComponent("main")->renameAction());
    EXPECT_EQ(task->task()->programs(), (QStringList{"Cycle", "Cycle", "Pump"}));
    EXPECT_EQ(childTextsOf(task->treeItem()), (QStringList{"Cycle", "Cycle", "Pump"}));

    // Double-clicking an instance opens a window in the area.
    second->doubleClicked();
    EXPECT_EQ(area.subWindowList().size(), 1);

    // Deleting the program removes each of its instances, nothing else.
    ASSERT_TRUE(manager->findProgramComponent("Cycle")->deleteMyselfAction());
    // Both Cycle entries are gone at once. The pointer in second must not be used from here on, as
    // its instance has been removed.
    EXPECT_EQ(task->task()->programs(), QStringList{"Pump"});
    EXPECT_EQ(childTextsOf(task->treeItem()), QStringList{"Pump"});
    // Detaching has to clear both sides: the task's list of programs and the program's own list of
    // instances.
    task->instanceComponents().first()->detach();
    EXPECT_TRUE(task->task()->programs().isEmpty());
    EXPECT_TRUE(static_cast<ProgramPouComponent *>(pump)->instanceComponents().isEmpty());
}

TEST_F(TaskTreeTest, InstanceOrderSurvivesSaveAndReopen)
{
    TaskComponent *task = tasks->taskComponents().first();
    newProgram(QStringLiteral("Pump"));
    task->addProgramInstance(QStringLiteral("Pump"));
    // Puts Pump ahead of main, so the expected order differs from the order in which they were
    // added.
    task->instanceComponents().last()->moveUp();
    ASSERT_TRUE(manager->saveProject());
    // The first manager is destroyed before the second opens, since both use the same tree, area
    // and store.
    manager.reset();
    QString password, error;
    manager.reset(ProjectManager::openProject(dir.path() + QStringLiteral("/P.vantrelprj"), password, &tree, &area,
                                              nullptr, properties, &error, &store, &prompts));
    ASSERT_TRUE(error.isEmpty());
    // Goes through the new manager, because the fixture's tasks pointer belonged to the one just
    // destroyed.
    EXPECT_EQ(childTextsOf(manager->tasksComponent()->taskComponents().first()->treeItem()),
              (QStringList{"Pump", "main"}));
}

TEST_F(TaskTreeTest, TheTimingWindowAsksOnceAtATimeAndShowsARowPerTask)
{
    TaskTimeMainWindow window;
    // The names are given out of alphabetical order on purpose, to tell the task number from the
    // row shown.
    window.setTaskNameSource([] { return QStringList{"B", "A"}; });
    window.setWorkerSource([] { return nullptr; });
    QList<QPair<qulonglong, int>> requests;
    // Collects the requests in place of a worker, so the test decides when and how they are
    // answered.
    QObject::connect(&window, &TaskTimeMainWindow::readTaskTime,
                     [&](qulonglong count, uchar tasks) { requests.append({count, tasks}); });
    window.handleActiontriggedStart();
    EXPECT_TRUE(window.readTimer()->isActive());
    // Called directly instead of waiting for the timer. The first call sends a request for two
    // tasks with count 0.
    window.taskTimeReadOut();
    window.taskTimeReadOut(); // still due: skipped
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).first, 0u);
    EXPECT_EQ(requests.at(0).second, 2);

    // Replies are keyed by task number in source order, 0 for B and 1 for A, while the rows are
    // sorted by name. Row 0 is therefore A with the texts of reply 1, whose fourth text 0.50 lands
    // in column 4 because column 0 holds the name. Row 1 is B and starts with "<1ms" from reply 0.
    OnlineTaskTimeMap reply;
    reply.insert(0, {"<1ms", "10", "5", "<1ms", "1", "0", "0"});
    reply.insert(1, {"2", "10", "5", "0.50", "3", "1", "0"});
    window.setTaskTime(true, QVariant::fromValue(reply));
    ASSERT_EQ(window.model()->rowCount(), 2);
    EXPECT_EQ(window.model()->index(0, 0).data().toString(), QStringLiteral("A"));
    EXPECT_EQ(window.model()->index(0, 4).data().toString(), QStringLiteral("0.50"));
    EXPECT_EQ(window.model()->index(1, 1).data().toString(), QStringLiteral("<1ms"));
    EXPECT_EQ(window.model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("averageTime(ms)"));
    // A failed read carries no tasks; the rows of the last good one must stay instead of being
    // emptied.
    window.setTaskTime(false, QVariant::fromValue(OnlineTaskTimeMap()));
    EXPECT_EQ(window.model()->rowCount(), 2);

    // Nothing is outstanding now, so this read is sent as the second request.
    window.taskTimeReadOut();
    EXPECT_EQ(requests.size(), 2);
    // An unanswered request is given up after the limit.
    window.setReplyLimit(0);
    // The second request has had no reply, but with a limit of 0 it counts as overdue, so a third
    // is sent instead of being skipped.
    window.taskTimeReadOut();
    EXPECT_EQ(requests.size(), 3);
    window.handleActiontriggedStop();
    EXPECT_FALSE(window.readTimer()->isActive());
    // Stopping also sets the tick count back to zero.
    EXPECT_EQ(window.tickCount(), 0u);
}
