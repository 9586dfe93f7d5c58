// A task of the assembled IDE from the project tree to the compiled program: "New
// task" from the menu of "Tasks", its dialog refusing a taken and an illegal name
// through its own OK, the cycle time composed in the time dialog; a program added
// to it from its menu, its interval edited in "Edit Properities"; saved, the task
// and its program instance are in plc.xml, and compiled, the generated resource
// runs the program with that task. Opened again, the tree shows the task as saved.
#include "AssembledApp.h"
#include "CatalogueModels.h"
#include "RoadDialogs.h"
#include "RoadLadder.h"
#include "RoadTemplate.h"

#include "app/ApplicationAssembly.h"
#include "compile/CompileStateLable.h"
#include "project/ui/PlcPouEditor.h"
#include "project/plc_pou.h"
#include "shell/AppManager.h"
#include "shell/MainProcessControl.h"
#include "project/ui/TaskConfigDialog.h"
#include "shell/MainWindow.h"

#include <QComboBox>
#include <QDialog>
#include <QDomDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

using namespace road;

namespace {

// The tasks of the saved resource: "name priority interval: program, program".
QStringList savedTasks(const QString &plcXml)
{
    QDomDocument d;
    d.setContent(fileText(plcXml));
    QStringList found;
    const QDomNodeList tasks = d.elementsByTagName(QStringLiteral("task"));
    for (int i = 0; i < tasks.size(); ++i) {
        const QDomElement t = tasks.at(i).toElement();
        QStringList programs;
        for (QDomElement p = t.firstChildElement(QStringLiteral("pouInstance")); !p.isNull();
             p = p.nextSiblingElement(QStringLiteral("pouInstance")))
            programs << p.attribute(QStringLiteral("name")) + QLatin1Char('=') + p.attribute(QStringLiteral("typeName"));
        found << QStringLiteral("%1 %2 %3: %4")
                     .arg(t.attribute(QStringLiteral("name")), t.attribute(QStringLiteral("priority")),
                          t.attribute(QStringLiteral("interval")), programs.join(QStringLiteral(", ")));
    }
    return found;
}

QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

class TaskRoad : public TemplateRoad
{
protected:
    void SetUp() override
    {
        TemplateRoad::SetUp();
        window()->setCurrentPage(1);
    }
    // The entry of a tree item's menu; `then` pushes the steps that answer what it opens.
    void fromMenu(const QString &item, const QString &entry, const std::function<void()> &then = {})
    {
        QTreeWidgetItem *node = treeItem(item);
        ASSERT_TRUE(node) << item.toStdString();
        chooseInMenu([node] { contextMenuOn(node); }, entry, then);
    }
};

} // namespace

TEST_F(TaskRoad, ANewTaskRunsTheProgramGivenToItInTheCompiledResource)
{
    ASSERT_TRUE(newProgram(QStringLiteral("Mixer"), QStringLiteral("cfcRadioButton")));

    // The new task's dialog: a taken name and an illegal one refused by its OK, then the cycle time composed.
    QString title, offered, composedFrom;
    QStringList refusals;
    fromMenu(QStringLiteral("Tasks"), QStringLiteral("New task"), [&] {
        Answers::push(QStringLiteral("task dialog"), answer<TaskConfigDialog>([&](TaskConfigDialog *d) {
            title = d->windowTitle();
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
            auto *cycle = d->findChild<QLineEdit *>(QStringLiteral("lineEdit_3"));
            ASSERT_TRUE(name && cycle);
            offered = cycle->text();
            EXPECT_EQ(d->findChild<QComboBox *>(QStringLiteral("comboBox"))->currentText(), QStringLiteral("Cycle"));
            EXPECT_FALSE(d->findChild<QLineEdit *>(QStringLiteral("lineEdit_2"))->isEnabled());
            for (const char *refused : {"task0", "9lives"}) {
                retype(name, QLatin1String(refused));
                clickOk(d);
                EXPECT_TRUE(d->isVisible()) << refused;
            }
            retype(name, QStringLiteral("Fast"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pushButton_2")), Qt::LeftButton);
            EXPECT_EQ(cycle->text(), QStringLiteral("T#100ms"));
            clickOk(d);
        }));
        Answers::push(QStringLiteral("taken name"), clickButton(QMessageBox::Ok, &refusals));
        Answers::push(QStringLiteral("illegal name"), clickButton(QMessageBox::Ok, &refusals));
        Answers::push(QStringLiteral("cycle time"), [&composedFrom](QWidget *w) {
            if (w->objectName() != QLatin1String("CycleTimeDialog"))
                return false;
            QStringList fields;
            for (const char *f : {"lineEdit_Day", "lineEdit_Hour", "lineEdit_Minute", "lineEdit_Second", "lineEdit_MilliSecond"})
                fields << w->findChild<QLineEdit *>(QLatin1String(f))->text();
            composedFrom = fields.join(QLatin1Char(' '));
            retype(w->findChild<QLineEdit *>(QStringLiteral("lineEdit_MilliSecond")), QStringLiteral("100"));
            clickOk(w);
            return true;
        });
    });
    EXPECT_EQ(title, QStringLiteral("New task"));
    EXPECT_EQ(offered, QStringLiteral("T#20ms"));
    EXPECT_EQ(composedFrom, QStringLiteral("0 0 0 0 0"));
    EXPECT_EQ(refusals, QStringList({"The task name already exists!", "The task name entered is illegal!"}));
    ASSERT_EQ(childTexts(treeItem(QStringLiteral("Tasks"))), QStringList({"task0", "Fast"}));

    // The program from the task's menu; the interval typed over in its properties.
    fromMenu(QStringLiteral("Fast"), QStringLiteral("Add program"),
             [] { Answers::push(QStringLiteral("add program"), addProgramAnswer(QStringLiteral("Mixer"))); });
    EXPECT_EQ(childTexts(treeItem(QStringLiteral("Fast"))), QStringList("Mixer"));
    fromMenu(QStringLiteral("Fast"), QStringLiteral("Edit Properities"), [&title] {
        Answers::push(QStringLiteral("properties"), answer<TaskConfigDialog>([&title](TaskConfigDialog *d) {
            title = d->windowTitle();
            auto *cycle = d->findChild<QLineEdit *>(QStringLiteral("lineEdit_3"));
            EXPECT_EQ(cycle->text(), QStringLiteral("T#100ms"));
            retype(cycle, QStringLiteral("T#50ms"));
            clickOk(d);
        }));
    });
    EXPECT_EQ(title, QStringLiteral("Edit task \"Fast\" properties"));

    // Saved: the resource holds both tasks, every task of priority 0, the instances numbered over the resource.
    press(QStringLiteral("action_save_project"));
    const QString plcXml = dir.filePath(QStringLiteral("plc.xml"));
    EXPECT_EQ(savedTasks(plcXml), QStringList({"task0 0 T#20ms: instance0=main", "Fast 0 T#50ms: instance1=Mixer"}));

    // Compiled: the generated resource runs Mixer every 50 ms.
    const int from = outputText().size();
    press(QStringLiteral("actioncompile_project"));
    ASSERT_TRUE(QTest::qWaitFor([] { return window()->compileStateLabel()->state() == LabelFailed
                                            || window()->compileStateLabel()->state() == LabelSucceeded; },
                                180000));
    EXPECT_EQ(window()->compileStateLabel()->state(), LabelSucceeded) << outputText().mid(from).toStdString();
    const QString st = fileText(dir.filePath(QStringLiteral("build/plc.st")));
    EXPECT_TRUE(st.contains(QStringLiteral("    TASK Fast(INTERVAL := T#50ms,PRIORITY := 0);\n"))) << st.toStdString();
    EXPECT_TRUE(st.contains(QStringLiteral("    PROGRAM instance1 WITH Fast : Mixer;\n"))) << st.toStdString();
    EXPECT_TRUE(st.contains(QStringLiteral("    PROGRAM instance0 WITH task0 : main;\n"))) << st.toStdString();

    // Opened again: the task with its program.
    closeWithoutSaving();
    ASSERT_NO_FATAL_FAILURE(openProject());
    EXPECT_EQ(childTexts(treeItem(QStringLiteral("Tasks"))), QStringList({"task0", "Fast"}));
    EXPECT_EQ(childTexts(treeItem(QStringLiteral("Fast"))), QStringList("Mixer"));
}

// For every model of the catalogue: a program and a function block made from the
// tree's menu open in their editors at once; a task's "Add program" offers the
// programs it does not run yet, and nothing once it runs them all.
TEST_F(TaskRoad, NewPousOpenInTheirEditorsAndATaskIsOfferedOnlyTheProgramsItLacks)
{
    for (const QString &model : catalogue::models()) {
        SCOPED_TRACE(model.toStdString());
        ASSERT_NO_FATAL_FAILURE(switchModel(model));
        window()->setCurrentPage(1);
        QTreeWidgetItem *root = projectTree()->topLevelItem(0);
        ASSERT_TRUE(root);
        const QList<QPair<QString, QString>> made = {{QStringLiteral("New program"), QStringLiteral("Mixer")},
                                                     {QStringLiteral("New function block"), QStringLiteral("Valve")}};
        for (const auto &m : made) {
            chooseInMenu([root] { contextMenuOn(root); }, m.first,
                         [&m] { Answers::push(QStringLiteral("new POU"), newPouAnswer(m.second, QStringLiteral("ldRadioButton"))); });
            ASSERT_TRUE(treeItem(m.second)) << m.second.toStdString();
            EXPECT_TRUE(QTest::qWaitFor([&m] {
                PlcPouEditor *editor = currentEditor();
                return editor && editor->isVisible() && editor->pou() && editor->pou()->name() == m.second;
            }, 5000)) << m.second.toStdString() << " did not open";
        }

        // task0 runs main: Mixer alone is offered, then nothing.
        QStringList offered;
        const auto offeredPrograms = [&offered](QWidget *w) {
            auto *list = w->findChild<QTreeView *>(QStringLiteral("treeView"));
            if (!list || w->objectName() != QLatin1String("TaskAddProgramDialog"))
                return false;
            offered.clear();
            for (int r = 0; r < list->model()->rowCount(); ++r)
                offered << list->model()->index(r, 0).data().toString();
            return true;
        };
        fromMenu(QStringLiteral("task0"), QStringLiteral("Add program"), [&] {
            Answers::push(QStringLiteral("add program"), [&](QWidget *w) {
                return offeredPrograms(w) && addProgramAnswer(QStringLiteral("Mixer"))(w);
            });
        });
        EXPECT_EQ(offered, QStringList(QStringLiteral("Mixer")));
        EXPECT_EQ(childTexts(treeItem(QStringLiteral("task0"))), QStringList({"main", "Mixer"}));
        fromMenu(QStringLiteral("task0"), QStringLiteral("Add program"), [&] {
            Answers::push(QStringLiteral("add program"), [&](QWidget *w) {
                if (!offeredPrograms(w))
                    return false;
                static_cast<QDialog *>(w)->reject();
                return true;
            });
        });
        EXPECT_TRUE(offered.isEmpty()) << offered.join(',').toStdString();
        EXPECT_EQ(childTexts(treeItem(QStringLiteral("task0"))), QStringList({"main", "Mixer"}));

        // The next model starts from the template as it was.
        closeWithoutSaving();
        ASSERT_NO_FATAL_FAILURE(openProject());
        window()->setCurrentPage(1);
    }
}
