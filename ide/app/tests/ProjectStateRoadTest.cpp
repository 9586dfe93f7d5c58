// What a project leaves behind when it closes: nothing the next one reads. A
// copy of the Blinker template with its compiler's variable table opened and
// closed, then a copy never built: the second lists no instance of its
// program, and its editors and watch window find no debug index, so no online
// read or write reaches a variable of the first project's build. The variable
// assistant of the next project offers its own variables only.
#include "AssembledApp.h"
#include "RoadLadder.h"

#include "app/ApplicationAssembly.h"
#include "cfc/CFCManager.h"
#include "cfc/CFCgraphicsScene.h"
#include "cfc/CFCgraphicsView.h"
#include "cfc/MonitorImpl.h"
#include "online/WatchWindowManager.h"
#include "project/Project.h"
#include "project/plc_pou.h"
#include "shell/AppManager.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "tree/ProjectManager.h"
#include "variables/assistant/VarAssistantDialog.h"
#include "variables/assistant/VarRenameDialog.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTreeView>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

using namespace road;

namespace {

// The table the compiler leaves in build/ for the template's program: its instance and two variables.
const char *const compiledTable = "// Programs\n"
                                  "0;CONFIG0.RES0.INSTANCE0;MAIN;\n"
                                  "\n"
                                  "// Variables\n"
                                  "0;VAR;CONFIG0.RES0.INSTANCE0.COUNT;CONFIG0.RES0.INSTANCE0.COUNT;INT;;0\n"
                                  "1;VAR;CONFIG0.RES0.INSTANCE0.LAMP;CONFIG0.RES0.INSTANCE0.LAMP;BOOL;;0\n"
                                  "\n"
                                  "// Ticktime\n"
                                  "10000000\n";

MainProcessControl *control() { return assembly()->control(); }

struct Seen
{
    QStringList instances;
    int editorIndex = -2;
    int watchIndex = -2;
};

// What the open project offers of its program "main": its instances, and the debug
// index of main.Count in the CFC editor and in the watch window.
Seen seenOfMain()
{
    Seen seen;
    AppManager *app = control()->getAppManager();
    if (!app)
        return seen;
    if (auto *pou = dynamic_cast<MonitoredPou *>(app->getProjectManager()->project()->findPou(QStringLiteral("main"))))
        seen.instances = pou->instanceNames();
    doubleClick(treeItem(QStringLiteral("main")));
    if (!QTest::qWaitFor([] { return currentCfcView() != nullptr; }, 5000))
        return seen;
    seen.editorIndex = currentCfcView()->manager()->monitorValues().debugIndex(QStringLiteral("MAIN.COUNT"));
    seen.watchIndex = app->getWatchManager()->lookupVarIndex(QStringLiteral("main.Count"));
    return seen;
}

void open(const QTemporaryDir &dir)
{
    assembly()->openFromCommandLine(dir.filePath(QStringLiteral("Blinker.vantrelprj")));
}

void closeProject()
{
    if (!control()->isProjectOpen())
        return;
    road::closeWithoutSaving();
    EXPECT_TRUE(QTest::qWaitFor([] { return !control()->isProjectOpen(); }, 5000));
}

// Every name the tree of the model shows below the index.
void collectNames(const QAbstractItemModel *model, const QModelIndex &parent, QStringList *names)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        *names << index.data().toString();
        collectNames(model, index, names);
    }
}

// What the assistant offers in the open project's program "main": its CFC editor
// opened, the toolbar's "Variable" placed below the diagram, the insert dialog's
// "..." pressed; both dialogs cancelled.
QStringList offeredInMain()
{
    QStringList names;
    doubleClick(treeItem(QStringLiteral("main")));
    if (!QTest::qWaitFor([] { return currentCfcView() != nullptr; }, 5000))
        return names;
    CFCgraphicsView *view = currentCfcView();
    const QPointF free = view->scene()->itemsBoundingRect().bottomLeft() + QPointF(40, 80);
    view->ensureVisible(QRectF(free, QSizeF(20, 20)));
    Answers::push(QStringLiteral("insert variable"), answer<QDialog>([](QDialog *dialog) {
        auto *frame = dialog->findChild<VarRenameFrame *>();
        ASSERT_TRUE(frame);
        QTest::mouseClick(frame->selectButton(), Qt::LeftButton);
        dialog->reject();
    }));
    Answers::push(QStringLiteral("assistant"), answer<VarAssistantDialog>([&names](VarAssistantDialog *dialog) {
        collectNames(dialog->treeView()->model(), QModelIndex(), &names);
        dialog->reject();
    }));
    press(QStringLiteral("actionVariable"));
    const QPoint at = view->mapFromScene(free);
    movePointer(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor([] { return Answers::isEmpty(); }, 10000)) << Answers::pending().join(',').toStdString();
    Answers::clear();
    return names;
}

class ProjectStateRoad : public ::testing::Test
{
protected:
    void SetUp() override { Answers::clear(); }
    void TearDown() override { closeProject(); }
};

} // namespace

TEST_F(ProjectStateRoad, NeverBuiltProjectReadsNothingOfTheOneBefore)
{
    QTemporaryDir built;
    QTemporaryDir fresh;
    ASSERT_TRUE(built.isValid() && fresh.isValid());
    for (const QTemporaryDir *dir : {&built, &fresh})
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir->path()));
    ASSERT_TRUE(QDir(built.path()).mkpath(QStringLiteral("build")));
    QFile table(built.filePath(QStringLiteral("build/VARIABLES.csv")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    ASSERT_EQ(table.write(compiledTable), qint64(qstrlen(compiledTable)));
    table.close();
    window()->setCurrentPage(1);

    open(built);
    ASSERT_TRUE(control()->isProjectOpen());
    const Seen first = seenOfMain();
    EXPECT_EQ(first.instances, QStringList{QStringLiteral("MAIN")});
    EXPECT_EQ(first.editorIndex, 0);
    EXPECT_EQ(first.watchIndex, 0);
    closeProject();

    open(fresh);
    ASSERT_TRUE(control()->isProjectOpen());
    const Seen second = seenOfMain();
    EXPECT_EQ(second.instances, QStringList());
    EXPECT_EQ(second.editorIndex, -1);
    EXPECT_EQ(second.watchIndex, -1);
}

TEST_F(ProjectStateRoad, VariableAssistantOffersTheOpenProjectsVariablesOnly)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    for (const QTemporaryDir *dir : {&first, &second})
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir->path()));
    // The first project's counter is called Tally.
    QFile plc(first.filePath(QStringLiteral("plc.xml")));
    ASSERT_TRUE(plc.open(QIODevice::ReadOnly));
    const QByteArray text = plc.readAll().replace("Count", "Tally");
    plc.close();
    ASSERT_TRUE(plc.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(plc.write(text), text.size());
    plc.close();
    window()->setCurrentPage(1);

    open(first);
    ASSERT_TRUE(control()->isProjectOpen());
    const QStringList before = offeredInMain();
    EXPECT_TRUE(before.contains(QStringLiteral("Tally"))) << before.join(',').toStdString();
    EXPECT_FALSE(before.contains(QStringLiteral("Count"))) << before.join(',').toStdString();
    closeProject();

    open(second);
    ASSERT_TRUE(control()->isProjectOpen());
    const QStringList after = offeredInMain();
    EXPECT_TRUE(after.contains(QStringLiteral("Count"))) << after.join(',').toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral("Tally"))) << after.join(',').toStdString();
}
