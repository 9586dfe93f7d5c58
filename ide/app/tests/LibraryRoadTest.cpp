// A linked user library on the assembled IDE: with a project open the user
// links a PLC library file through the library pane's manager (the file chosen in the open dialog),
// its block shows in the pane, goes into the program's CFC body as the pane
// drags it, is built for the simulator and runs there: live debug reads what
// the block computes. Unlinked again, the pane and the block catalogue drop it.
#include "AssembledApp.h"
#include "RoadDrop.h"
#include "RoadLadder.h"

#include "app/ApplicationAssembly.h"
#include "cfc/CFCgraphicsScene.h"
#include "cfc/CFCgraphicsView.h"
#include "cfc/CfcBlockElement.h"
#include "online/Montior.h"
#include "online/VarCsvToMap.h"
#include "project/PouInterfaceStore.h"
#include "shell/AppManager.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "shell/ProgrammingMainWindow.h"
#include "tree/library/LibraryTree.h"
#include "tree/library/LibraryTreeModel.h"
#include "tree/library/LinkLibraryDialog.h"
#include "tree/library/ManagerLibraryDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

using namespace road;

namespace {

// A block that adds its step, 7 unless wired, to its output in every cycle.
const char *const tallyLibrary = R"(<?xml version="1.0" encoding="UTF-8"?>
<project xmlns="http://www.plcopen.org/xml/tc6_0201" xmlns:ns1="http://www.plcopen.org/xml/tc6_0201" xmlns:xhtml="http://www.w3.org/1999/xhtml" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
 <pous>
  <pou name="Tally" pouType="functionBlock">
   <interface>
    <inputVars><variable name="STEP"><type><DINT/></type><initialValue><simpleValue value="7"/></initialValue></variable></inputVars>
    <outputVars><variable name="OUT"><type><DINT/></type></variable></outputVars>
   </interface>
   <body><ST><xhtml:p>OUT := OUT + STEP;</xhtml:p></ST></body>
  </pou>
 </pous>
</project>
)";

const QString linkName = QStringLiteral("Counting");

ProgrammingMainWindow *programming() { return window()->programmingWindow(); }
LibraryTree *libraryPane() { return programming()->findChild<LibraryTree *>(QStringLiteral("treeView")); }

QPushButton *button(QWidget *in, const char *name) { return in->findChild<QPushButton *>(QLatin1String(name)); }

bool answered()
{
    const bool done = QTest::qWaitFor([] { return Answers::isEmpty(); }, 20000);
    EXPECT_TRUE(done) << Answers::pending().join(QLatin1String(", ")).toStdString();
    Answers::clear();
    return done;
}

// The pane's manager button; the manager answered by act, then closed.
void manageLibraries(std::function<void(ManagerLibraryDialog *)> act)
{
    Answers::push(QStringLiteral("library manager"), answer<ManagerLibraryDialog>([act](ManagerLibraryDialog *d) {
        act(d);
        QTest::mouseClick(button(d, "pushButton_2"), Qt::LeftButton);
    }));
    QPushButton *manager = button(programming(), "pushButton_manager");
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->isVisible() && manager->isEnabled());
    QTest::mouseClick(manager, Qt::LeftButton);
}

// Add in the manager: the link dialog's file chosen in the open dialog (its path
// pasted into the name line, Return), the link's name typed, OK.
void linkThroughTheManager(const QString &file, const QString &name)
{
    manageLibraries([file, name](ManagerLibraryDialog *d) {
        Answers::push(QStringLiteral("link dialog"), answer<LinkLibraryDialog>([file, name](LinkLibraryDialog *link) {
            Answers::push(QStringLiteral("library file"), answer<QFileDialog>([file](QFileDialog *open) {
                auto *line = open->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                ASSERT_TRUE(line);
                line->setFocus();
                line->setText(file);
                QTest::keyClick(line, Qt::Key_Return);
            }));
            QTest::mouseClick(button(link, "pushButton"), Qt::LeftButton);
            EXPECT_EQ(link->findChild<QLineEdit *>(QStringLiteral("lineEdit_LinkPath"))->text(), file);
            retype(link->findChild<QLineEdit *>(QStringLiteral("lineEdit")), name);
            clickOk(link);
        }));
        QTest::mouseClick(button(d, "pushButton_Add"), Qt::LeftButton);
        auto *table = d->findChild<QTableView *>(QStringLiteral("tableView"));
        EXPECT_EQ(table->model()->rowCount(), 1);
    });
}

// The manager's row of the link clicked, Remove.
void unlinkThroughTheManager(const QString &name)
{
    manageLibraries([name](ManagerLibraryDialog *d) {
        auto *table = d->findChild<QTableView *>(QStringLiteral("tableView"));
        const QModelIndexList rows = table->model()->match(table->model()->index(0, 0), Qt::DisplayRole, name);
        ASSERT_EQ(rows.size(), 1);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(rows.first()).center());
        QTest::mouseClick(button(d, "pushButton"), Qt::LeftButton);
        EXPECT_EQ(table->model()->rowCount(), 0);
    });
}

// The pane's item dropped on the diagram, as the pane's drag carries it.
void dropFromPane(const QModelIndex &item, CFCgraphicsView *view, const QPointF &scenePoint)
{
    std::unique_ptr<QMimeData> data(libraryPane()->libraryModel()->mimeData({item}));
    ASSERT_TRUE(data);
    view->ensureVisible(QRectF(scenePoint, QSizeF(100, 80)));
    EXPECT_TRUE(dropOn(view->viewport(), view->mapFromScene(scenePoint), data.get()));
}

class LibraryRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Answers::clear();
        // Links a run that was killed left behind.
        while (programming()->libraryPane()->userLibraryCount() > 0)
            programming()->libraryPane()->removeUserLibrary(0, false);
        QFile library(dir.filePath(QStringLiteral("tally.poulib")));
        ASSERT_TRUE(library.open(QIODevice::WriteOnly));
        library.write(tallyLibrary);
        library.close();
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Blinker"))));
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir.filePath(QStringLiteral("Blinker"))));
        const quint16 port = freePort();
        ASSERT_NE(port, 0);
        qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
        window()->setCurrentPage(1);
    }
    void TearDown() override
    {
        stopAndCloseWithoutSaving();
        // A link the road left: gone with its copy and its record.
        while (programming()->libraryPane()->userLibraryCount() > 0)
            programming()->libraryPane()->removeUserLibrary(0, false);
        qunsetenv("NOXA_SIM_MODBUS_PORT");
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(LibraryRoad, ALinkedBlockRunsInTheSimulatorAndGoesWithItsLink)
{
    assembly()->openFromCommandLine(dir.filePath(QStringLiteral("Blinker/Blinker.vantrelprj")));
    ASSERT_TRUE(assembly()->control()->isProjectOpen());
    ASSERT_NO_FATAL_FAILURE(linkThroughTheManager(dir.filePath(QStringLiteral("tally.poulib")), linkName));
    ASSERT_TRUE(answered());
    ASSERT_EQ(programming()->libraryPane()->userLibraryCount(), 1);
    EXPECT_EQ(programming()->libraryPane()->userLibraryName(0), linkName);
    // The copy in the user library folder is what stays linked.
    EXPECT_EQ(programming()->libraryPane()->userLibraryPath(0),
              ProgrammingLibraryPane::userLibraryFolder() + QStringLiteral("tally.poulib"));
    EXPECT_TRUE(QFileInfo::exists(programming()->libraryPane()->userLibraryPath(0)));
    LibTreeStandardItem *folder = libraryPane()->topFolder(linkName);
    ASSERT_TRUE(folder) << "the pane shows no folder of the link";
    ASSERT_EQ(folder->rowCount(), 1);
    EXPECT_EQ(folder->child(0)->text(), QStringLiteral("Tally"));
    EXPECT_TRUE(assembly()->control()->getPouInterfaceStore()->contains(QStringLiteral("Tally")));

    // Into the program's diagram, beside what it holds.
    doubleClick(treeItem(QStringLiteral("main")));
    ASSERT_TRUE(QTest::qWaitFor([] { return currentCfcView() != nullptr && currentCfcView()->isVisible(); }, 5000));
    CFCgraphicsView *view = currentCfcView();
    libraryPane()->expand(folder->index());
    ASSERT_NO_FATAL_FAILURE(dropFromPane(folder->child(0)->index(), view, QPointF(600, 60)));
    CfcBlockElement *tally = nullptr;
    for (QGraphicsItem *i : view->cfcScene()->items())
        if (auto *b = dynamic_cast<CfcBlockElement *>(i))
            if (b->typeName() == QLatin1String("Tally"))
                tally = b;
    ASSERT_TRUE(tally) << "the drop placed no block";
    const QString instance = tally->instanceName();
    ASSERT_FALSE(instance.isEmpty());

    // Built and run: the block's output, read live, rises by its step.
    const int from = outputText().size();
    ASSERT_NO_FATAL_FAILURE(startSimulation(from));
    ASSERT_TRUE(QTest::qWaitFor([] { return window()->runStateLabel()->text() == QLatin1String("run"); }, 20000));
    const QByteArray program = [this] {
        QFile st(dir.filePath(QStringLiteral("Blinker/buildx86/plc.st")));
        return st.open(QIODevice::ReadOnly) ? st.readAll() : QByteArray();
    }();
    EXPECT_TRUE(program.contains("FUNCTION_BLOCK Tally")) << program.constData();
    press(QStringLiteral("action_live_debug"));
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->cfcScene()->isMonitoringActive(); }, 5000));
    const int index = assembly()->control()->getAppManager()->compiledVariables()->indexOf(
        QStringLiteral("MAIN.") + instance.toUpper() + QStringLiteral(".OUT"));
    ASSERT_GE(index, 0) << instance.toStdString();
    Montior *monitor = assembly()->control()->getMonitor();
    ASSERT_TRUE(monitor);
    qlonglong first = 0;
    bool ok = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (first = monitor->valueOf(index).text.toLongLong(&ok)) > 0 && ok; }, 20000))
        << monitor->valueOf(index).text.toStdString();
    EXPECT_EQ(first % 7, 0) << first;
    qlonglong later = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (later = monitor->valueOf(index).text.toLongLong(&ok)) > first && ok; }, 20000))
        << first << " then " << monitor->valueOf(index).text.toStdString();
    EXPECT_EQ(later % 7, 0) << later;

    // Unlinked: the pane's folder, the catalogue's block and the copy go.
    const QString copy = programming()->libraryPane()->userLibraryPath(0);
    ASSERT_NO_FATAL_FAILURE(unlinkThroughTheManager(linkName));
    ASSERT_TRUE(answered());
    EXPECT_EQ(programming()->libraryPane()->userLibraryCount(), 0);
    EXPECT_EQ(libraryPane()->topFolder(linkName), nullptr);
    EXPECT_FALSE(assembly()->control()->getPouInterfaceStore()->contains(QStringLiteral("Tally")));
    EXPECT_FALSE(QFileInfo::exists(copy));
}
