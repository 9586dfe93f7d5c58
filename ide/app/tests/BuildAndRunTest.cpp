// The build and run actions on a project of the shell: a compile with the steps
// after it, a failed build, the download refused without a build, each step of
// a compile and of Simulation mode failing, the project archive, the host's
// command line, and a project closed during the build of either.
#include "ShellFixture.h"
#include "compile/Workbench.h"

#include "shell/BuildAndRunManager.h"
#include "shell/ProjectArchive.h"
#include "shell/SimulatorSession.h"
#include "cfc/CFCManager.h"
#include "cfc/CfcVarElement.h"
#include "ladder/LdBasicBlock.h"
#include "ladder/LdManager.h"
#include "ladder/LdNetwork.h"
#include "project/VarBranchManagers.h"
#include "variables/GlobalVariableTableManager.h"
#include "variables/LocalVarTableManager.h"
#include "variables/Variable.h"
#include "foundation/CompileErrors.h"
#include "compile/CompileStateLable.h"
#include "compile/OutputWidget.h"
#include "tree/ProjectManager.h"
#include "foundation/PublicResource.h"
#include "foundation/tests/StepFaults.h"
#include "project/plc_pou.h"
#include "project/Project.h"
#include "project/BodyManager.h"
#include "core/MdiSubWindowWithComponent.h"
#include "project/ui/PlcPouEditor.h"
#include "shell/ProgrammingMainWindow.h"
#include "online/VarCsvToMap.h"
#include <QMdiSubWindow>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBlock>

#include <quazip/quazip.h>

#include <atomic>
#include <memory>

namespace {

QString outputText() { return ShellEnv::workbench().getOutputWidget()->toPlainText(); }

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// An output variable of main that names a variable nobody declared: the compiler refuses it.
void breakMain(MainProcessControl *control)
{
    PlcPou *main = control->getAppManager()->getProjectManager()->project()->findPou(QStringLiteral("main"));
    ASSERT_NE(main, nullptr);
    QDomElement fbd = main->bodyManager()->bodyElement();
    QDomDocument fragment;
    fragment.setContent(QStringLiteral(
        "<outVariable localId=\"7\" height=\"30\" width=\"60\" executionOrderId=\"1\"><position x=\"300\" y=\"55\"/>"
        "<connectionPointIn><relPosition x=\"0\" y=\"15\"/><connection refLocalId=\"8\"/></connectionPointIn>"
        "<expression>Nowhere</expression></outVariable>"));
    fbd.appendChild(fbd.ownerDocument().importNode(fragment.documentElement(), true));
    fragment.setContent(QStringLiteral(
        "<inVariable localId=\"8\" height=\"30\" width=\"60\"><position x=\"40\" y=\"40\"/><connectionPointOut>"
        "<relPosition x=\"60\" y=\"15\"/></connectionPointOut><expression>TRUE</expression></inVariable>"));
    fbd.appendChild(fbd.ownerDocument().importNode(fragment.documentElement(), true));
    reopenWithEditedBody(control, QStringLiteral("main"), fbd);
}

// An input variable whose expression is two statements: the converter refuses
// it, before the compiler runs.
void breakMainForTheConverter(MainProcessControl *control)
{
    PlcPou *main = control->getAppManager()->getProjectManager()->project()->findPou(QStringLiteral("main"));
    ASSERT_NE(main, nullptr);
    QDomElement fbd = main->bodyManager()->bodyElement();
    QDomDocument fragment;
    fragment.setContent(QStringLiteral(
        "<inVariable localId=\"8\" height=\"30\" width=\"60\"><position x=\"40\" y=\"40\"/><connectionPointOut>"
        "<relPosition x=\"60\" y=\"15\"/></connectionPointOut><expression>TRUE; x := 1</expression></inVariable>"));
    fbd.appendChild(fbd.ownerDocument().importNode(fragment.documentElement(), true));
    fragment.setContent(QStringLiteral(
        "<outVariable localId=\"7\" height=\"30\" width=\"60\" executionOrderId=\"1\"><position x=\"300\" y=\"55\"/>"
        "<connectionPointIn><relPosition x=\"0\" y=\"15\"/><connection refLocalId=\"8\"/></connectionPointIn>"
        "<expression>Nowhere</expression></outVariable>"));
    fbd.appendChild(fbd.ownerDocument().importNode(fragment.documentElement(), true));
    reopenWithEditedBody(control, QStringLiteral("main"), fbd);
}

bool waitForBuild(BuildAndRunManager *m)
{
    return QTest::qWaitFor([m] { return !m->compiler()->isBusy(); }, 240000);
}

} // namespace

TEST_F(ShellTest, CompileBuildsTheDeviceProgramWithItsImageAndReport)
{
    const QString path = newProject(QStringLiteral("Built"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    BuildAndRunManager *m = control->getAppManager()->buildAndRunManager();
    MainWindow *w = ShellEnv::window;
    ShellEnv::workbench().getOutputWidget()->myAppendText(QStringLiteral("an old line"));
    w->compileAction()->trigger();
    EXPECT_EQ(w->compileStateLabel()->state(), LabelBusy);
    EXPECT_FALSE(w->compileAction()->isEnabled());
    ASSERT_TRUE(waitForBuild(m));
    EXPECT_EQ(w->compileStateLabel()->text(), QStringLiteral("Success!")) << outputText().toStdString();
    EXPECT_EQ(m->buildResult(), BuildAndRunManager::BuildSucceeded);
    EXPECT_TRUE(w->compileAction()->isEnabled());
    const QString folder = QFileInfo(path).absolutePath();
    QFile plc(folder + QStringLiteral("/build/plc.bin"));
    QFile image(folder + QStringLiteral("/build/prog.bin"));
    ASSERT_TRUE(plc.exists());
    EXPECT_GE(image.size(), 67 + plc.size());
    EXPECT_TRUE(QTest::qWaitFor([] { return outputText().contains(QStringLiteral("Total code size:7F000H(512KB)")); },
                                10000));
    // The old output is dimmed, the new one black.
    QTextDocument *log = ShellEnv::workbench().getOutputWidget()->document();
    QTextBlock old = log->lastBlock();
    while (old.isValid() && old.text() != QLatin1String("an old line"))
        old = old.previous();
    ASSERT_TRUE(old.isValid());
    EXPECT_EQ(old.begin().fragment().charFormat().foreground().color(), QColor(Qt::gray));
    EXPECT_EQ(log->lastBlock().begin().fragment().charFormat().foreground().color(), QColor(Qt::black));
    // Not connected: no download, no live debug.
    EXPECT_FALSE(w->downloadAction()->isEnabled());
    EXPECT_FALSE(w->liveDebugAction()->isEnabled());
    control->closeProject();
}

TEST_F(ShellTest, AFailedBuildShowsFailedMapsTheErrorAndRefusesTheDownload)
{
    newProject(QStringLiteral("Broken"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    ASSERT_NO_FATAL_FAILURE(breakMain(control));
    BuildAndRunManager *m = control->getAppManager()->buildAndRunManager();
    MainWindow *w = ShellEnv::window;
    w->compileAction()->trigger();
    ASSERT_TRUE(waitForBuild(m));
    EXPECT_EQ(w->compileStateLabel()->text(), QStringLiteral("Failed!"));
    EXPECT_EQ(m->buildResult(), BuildAndRunManager::BuildFailed);
    EXPECT_TRUE(outputText().contains(QStringLiteral("Failed to compile program!")));
    bool mapped = false;
    const QMap<QString, QString> errors = compileErrorMap.snapshot();
    for (const QString &message : errors)
        mapped |= message.startsWith(QStringLiteral("error: pou[main] Id[7]"));
    EXPECT_TRUE(mapped) << outputText().toStdString();
    // The compiler's line is shown as the place it names; a double click on it opens main
    // in the programming window.
    OutputWidget *output = ShellEnv::workbench().getOutputWidget();
    QTextBlock compilerLine;
    for (QTextBlock b = output->document()->firstBlock(); b.isValid(); b = b.next())
        if (b.text().startsWith(QLatin1String("error: pou[main]")))
            compilerLine = b;
    ASSERT_TRUE(compilerLine.isValid()) << outputText().toStdString();
    // Clicked where the user sees it: the window that holds the output window shown.
    QWidget *top = output->window();
    const bool shown = top->isVisible();
    top->show();
    output->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    output->ensureCursorVisible();
    const QRect r = output->cursorRect(QTextCursor(compilerLine));
    QTest::mouseDClick(output->viewport(), Qt::LeftButton, Qt::NoModifier, r.center() + QPoint(4, 0));
    if (!shown)
        top->hide();
    QMdiSubWindow *window = w->programmingWindow()->getMdiArea()->currentSubWindow();
    ASSERT_NE(window, nullptr);
    auto *editor = qobject_cast<PlcPouEditor *>(window->widget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->pou()->name(), QStringLiteral("main"));
    ShellEnv::warnings.clear();
    m->downloadCodeClick();
    EXPECT_EQ(ShellEnv::warnings, QStringList({"Warning|This project failed to compile!"}));
    EXPECT_EQ(m->pendingTransfers(), 0);
    control->closeProject();
}

// The variable list in the build folder is not this build's when a step failed:
// the table of compiled variables is not read from it.
TEST_F(ShellTest, AFailedBuildReadsNoVariableListOfAnEarlierRun)
{
    const QString path = newProject(QStringLiteral("Stale"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder + QStringLiteral("/build"));
    writeFile(folder + QStringLiteral("/build/VARIABLES.csv"),
        "// Programs\n0;CONFIG0.RES0.INSTANCE0;MAIN;\n// Variables\n"
        "0;VAR;CONFIG0.RES0.INSTANCE0.STALEVAR;CONFIG0.RES0.INSTANCE0.STALEVAR;INT;;0\n// Ticktime\n10000000\n");
    // The open project's table, asked each time: the reopen below makes a new one.
    auto staleKnown = [this] {
        const VarCsvToMap *compiled = control->getAppManager()->compiledVariables();
        for (auto it = compiled->varsByName.cbegin(); it != compiled->varsByName.cend(); ++it)
            if (it.key().contains(QLatin1String("STALEVAR"), Qt::CaseInsensitive))
                return true;
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(breakMainForTheConverter(control));
    // The open read the list; the build must not read it again.
    control->getAppManager()->compiledVariables()->parseText(QString());
    BuildAndRunManager *m = control->getAppManager()->buildAndRunManager();
    MainWindow *w = ShellEnv::window;
    w->compileAction()->trigger();
    ASSERT_TRUE(waitForBuild(m));
    EXPECT_EQ(m->buildResult(), BuildAndRunManager::BuildFailed) << outputText().toStdString();
    EXPECT_TRUE(outputText().contains(QStringLiteral("pouconv"))) << outputText().toStdString();
    EXPECT_FALSE(staleKnown());
    control->closeProject();
}

TEST_F(ShellTest, ArchiveHoldsTheProjectFilesAndTheHostCommandNamesItsFolders)
{
    const QString path = newProject(QStringLiteral("demo"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    BuildAndRunManager *m = control->getAppManager()->buildAndRunManager();
    const QString folder = QFileInfo(path).absolutePath();
    writeFile(folder + QStringLiteral("/a.xml"), "<a/>");
    writeFile(folder + QStringLiteral("/B.XML"), "<b/>");
    writeFile(folder + QStringLiteral("/c.txt"), "text");
    writeFile(folder + QStringLiteral("/demo.zip"), "an old archive");
    const QString archive =
        ProjectArchive(control->getAppManager()->projectFilePath(), ShellEnv::resource().programDir()).zipProjectFiles();
    ASSERT_EQ(archive, folder + QStringLiteral("/demo.zip"));
    QuaZip zip(archive);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    QStringList names = zip.getFileNameList();
    names.sort();
    EXPECT_TRUE(names.contains(QStringLiteral("a.xml")));
    EXPECT_TRUE(names.contains(QStringLiteral("B.XML")));
    EXPECT_TRUE(names.contains(QStringLiteral("demo.vantrelprj")));
    EXPECT_FALSE(names.contains(QStringLiteral("c.txt")));
    EXPECT_FALSE(names.contains(QStringLiteral("demo.zip")));

    const QString a = ShellEnv::resource().programDir();
    EXPECT_EQ(m->simulator()->simulatorCommand(),
              QStringList({a + "/simulation/Kordaview", a + "/simulation/noxa2", a + "/simulation/noxa2/Kordasim.dll",
                           folder + "/buildx86"}));
    control->closeProject();
}

namespace {

// What a click on compile or Simulation mode runs into, and whether "This
// project failed to compile!" is put in front at its end.
struct FailedStep
{
    const char *what;
    bool simulate;
    // The save before the build fails (the disk is full), else the build does.
    bool saveFails;
    bool told;
};

QAction *clickedAction(bool simulate)
{
    return simulate ? ShellEnv::window->simulationAction() : ShellEnv::window->compileAction();
}

} // namespace

// The project closed during the first build of a compile, and of Simulation mode.
TEST_F(ShellTest, ClosingTheProjectDuringItsBuildStopsTheBuild)
{
    for (const bool simulate : {false, true}) {
        SCOPED_TRACE(simulate ? "Simulation mode" : "compile");
        const QString path = newProject(simulate ? QStringLiteral("ClosedSimulating") : QStringLiteral("Closed"),
                                        QStringLiteral("NOXA-2DE-16124"));
        ASSERT_TRUE(control->isProjectOpen());
        MainWindow *w = ShellEnv::window;
        const int from = outputText().size();
        clickedAction(simulate)->trigger();
        EXPECT_FALSE(w->compileAction()->isEnabled());
        EXPECT_FALSE(w->simulationAction()->isEnabled());
        // Saved by its build and unchanged since: closing asks nothing.
        control->menuColseProject();
        EXPECT_FALSE(control->isProjectOpen());
        EXPECT_FALSE(w->compileAction()->isEnabled());
        EXPECT_FALSE(w->simulationAction()->isEnabled());
        // The running step is killed and no later step starts: the device program never appears.
        // The compile thread runs one call at a time, so a call queued now runs after the build.
        auto *marker = new QObject;
        marker->moveToThread(ShellEnv::resource().getCompileThread());
        auto behind = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(marker, [behind, marker] {
            *behind = true;
            marker->deleteLater();
        }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([behind] { return behind->load(); }, 240000));
        EXPECT_FALSE(QFile::exists(QFileInfo(path).absolutePath() + QStringLiteral("/build/plc.elf")));
        // Nor does a host.
        EXPECT_FALSE(outputText().mid(from).contains(QStringLiteral("/simulation/Kordaview ")));
        EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join('\n').toStdString();
    }
}

namespace {

// A ladder program, latching motor from start until stop.
const char kLatch[] = R"(<pou pouType="program" name="Latch">
    <interface><localVars>
     <variable name="start"><type><BOOL/></type></variable>
     <variable name="stop"><type><BOOL/></type></variable>
     <variable name="motor"><type><BOOL/></type></variable>
    </localVars></interface>
    <body><LDD>
     <blockTitle title="Latch"><comment/></blockTitle>
     <network>
      <networkTitle title="Start and stop"><comment/></networkTitle>
      <basicElements>
       <contact instructName="-||-" localId="3" variable_1="start"/>
       <contact instructName="-||-" localId="4" variable_1="motor"/>
       <contact instructName="-|/|-" localId="5" variable_1="stop"/>
       <coil instructName="-()-" localId="6" variable_1="motor"/>
      </basicElements>
      <fcFbBlockElements/>
      <leftMotherLine localId="1"><outputPins><outputPin refLocalId="3" isFuncPin="false"/><outputPin refLocalId="4" isFuncPin="false"/></outputPins></leftMotherLine>
      <rightMotherLine localId="2"><inputPins><inputPin refLocalId="6" isFuncPin="false"/></inputPins></rightMotherLine>
      <verticalLines>
       <verticalLine localId="7"><inputPins><inputPin refLocalId="3" isFuncPin="0"/><inputPin refLocalId="4" isFuncPin="0"/></inputPins><outputPins><outputPin refLocalId="5" isFuncPin="false"/></outputPins></verticalLine>
       <verticalLine localId="8"><inputPins><inputPin refLocalId="5" isFuncPin="0"/></inputPins><outputPins><outputPin refLocalId="6" isFuncPin="false"/></outputPins></verticalLine>
      </verticalLines>
     </network>
    </LDD></body>
   </pou>
   )";

void copyBlinker(const QString &folder)
{
    QDir().mkpath(folder);
    const QString templ = QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker/");
    for (const QString &f : QDir(templ).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(templ + f, folder + QLatin1Char('/') + f));
}

// Compile on the toolbar; true when the build succeeded and wrote "st" again.
bool compileAnew(MainProcessControl *control, const QString &st)
{
    QFile::remove(st);
    ShellEnv::window->compileAction()->trigger();
    BuildAndRunManager *m = control->getAppManager()->buildAndRunManager();
    return waitForBuild(m) && m->buildResult() == BuildAndRunManager::BuildSucceeded;
}

// Opens the Blinker copy in "folder" and compiles it: the Structured Text of that build.
void openAndCompile(MainProcessControl *control, const QString &folder, QString *st)
{
    control->openProjectFile(folder + QStringLiteral("/Blinker.vantrelprj"));
    ASSERT_TRUE(control->isProjectOpen());
    const QString file = folder + QStringLiteral("/build/plc.st");
    ASSERT_TRUE(compileAnew(control, file)) << outputText().toStdString();
    *st = QString::fromUtf8(readAll(file));
}

// A variable of that type at the end of the first global list.
void addGlobal(Project *project, const QString &name, const QString &type)
{
    ASSERT_FALSE(project->globalRootManager()->tables().isEmpty());
    GlobalVariableTableManager *globals = project->globalRootManager()->tables().first();
    Variable *v = globals->createVariable(name);
    ASSERT_NE(v, nullptr);
    v->setName(name);
    v->setType(type);
    globals->insertVariable(v);
}

int rowOf(const VariableTableManager *table, const QString &name)
{
    const QList<Variable *> &rows = table->variablesRef();
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i)->name() == name)
            return i;
    return -1;
}

} // namespace

// Two compiles with edits between them, through each kind of editor's model and
// past its undo stack: the second build compiles every edit, and a compile after
// no edit compiles the same program again.
TEST_F(ShellTest, EditsBetweenTwoCompilesReachTheSecondBuild)
{
    const QString folder = dir.path() + QStringLiteral("/Edited");
    ASSERT_NO_FATAL_FAILURE(copyBlinker(folder));
    QByteArray plcXml = readAll(folder + QStringLiteral("/plc.xml"));
    const int at = plcXml.indexOf("<pou ");
    ASSERT_GE(at, 0);
    plcXml.insert(at, kLatch);
    writeFile(folder + QStringLiteral("/plc.xml"), plcXml);
    const QString st = folder + QStringLiteral("/build/plc.st");
    const auto compile = [&] { return compileAnew(control, st); };
    QString first;
    ASSERT_NO_FATAL_FAILURE(openAndCompile(control, folder, &first));
    ASSERT_TRUE(first.contains(QStringLiteral("ADD(Count, 1)"))) << first.toStdString();
    ASSERT_TRUE(compile()) << outputText().toStdString();
    EXPECT_EQ(QString::fromUtf8(readAll(st)), first);

    Project *project = control->getAppManager()->getProjectManager()->project();
    PlcPou *main = project->findPou(QStringLiteral("main"));
    PlcPou *latch = project->findPou(QStringLiteral("Latch"));
    ASSERT_TRUE(main && latch);
    // CFC: a constant changed on the item itself, as no undo command does it.
    auto *diagram = dynamic_cast<CFCManager *>(main->bodyManager());
    ASSERT_NE(diagram, nullptr);
    auto *step = dynamic_cast<CfcVarElement *>(diagram->itemById(2));
    ASSERT_NE(step, nullptr);
    step->setName(QStringLiteral("5"));
    // Ladder: the stop contact reads another variable.
    auto *ladder = dynamic_cast<LdManager *>(latch->bodyManager());
    ASSERT_NE(ladder, nullptr);
    bool renamed = false;
    for (LdNetwork *n : ladder->networks())
        for (LdBlockElement *e : n->basicBlocks())
            if (auto *b = dynamic_cast<LdBasicBlock *>(e); b && b->upperText() == QLatin1String("stop")) {
                b->setUpperText(QStringLiteral("halt"));
                renamed = true;
            }
    ASSERT_TRUE(renamed);
    // Variables: one more in the ladder program and one in the global list.
    latch->addVariable(QStringLiteral("halt"), QStringLiteral("BOOL"));
    ASSERT_NO_FATAL_FAILURE(addGlobal(project, QStringLiteral("Shared"), QStringLiteral("DINT")));

    ASSERT_TRUE(compile()) << outputText().toStdString();
    const QString second = QString::fromUtf8(readAll(st));
    EXPECT_TRUE(second.contains(QStringLiteral("ADD(Count, 5)"))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("ADD(Count, 1)")));
    EXPECT_TRUE(second.contains(QStringLiteral("NOT(halt)")) || second.contains(QStringLiteral("NOT halt")))
        << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("halt : BOOL"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Shared : DINT"))) << second.toStdString();

    // Set back: the first program again.
    step->setName(QStringLiteral("1"));
    ASSERT_TRUE(compile()) << outputText().toStdString();
    EXPECT_TRUE(QString::fromUtf8(readAll(st)).contains(QStringLiteral("ADD(Count, 1)")));
    // Saved by its build and unchanged since: closing asks nothing.
    control->menuColseProject();
    EXPECT_FALSE(control->isProjectOpen());
}

// A body left as it was names a variable that moves from the program to a global
// list and back between compiles: each build declares it where it stands now.
TEST_F(ShellTest, GlobalsChangedUnderAnUnchangedBodyReachTheNextBuild)
{
    const QString folder = dir.path() + QStringLiteral("/Moved");
    ASSERT_NO_FATAL_FAILURE(copyBlinker(folder));
    const QString st = folder + QStringLiteral("/build/plc.st");
    const auto compile = [&] { return compileAnew(control, st); };
    QString first;
    ASSERT_NO_FATAL_FAILURE(openAndCompile(control, folder, &first));
    ASSERT_FALSE(first.contains(QStringLiteral("VAR_EXTERNAL"))) << first.toStdString();

    Project *project = control->getAppManager()->getProjectManager()->project();
    PlcPou *main = project->findPou(QStringLiteral("main"));
    ASSERT_NE(main, nullptr);
    LocalVarTableManager *locals = main->variableTableManager();
    const int row = rowOf(locals, QStringLiteral("Count"));
    ASSERT_GE(row, 0);
    std::unique_ptr<Variable> count(locals->takeVariableAt(row));
    ASSERT_NE(count, nullptr);
    ASSERT_NO_FATAL_FAILURE(addGlobal(project, QStringLiteral("Count"), QStringLiteral("INT")));
    GlobalVariableTableManager *globals = project->globalRootManager()->tables().first();
    ASSERT_TRUE(compile()) << outputText().toStdString();
    const QString second = QString::fromUtf8(readAll(st));
    EXPECT_TRUE(second.contains(QStringLiteral("VAR_EXTERNAL"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("VAR_GLOBAL"))) << second.toStdString();

    // Back into the program: no external is left to clash with it.
    const int globalRow = rowOf(globals, QStringLiteral("Count"));
    ASSERT_GE(globalRow, 0);
    globals->removeVariableAt(globalRow);
    locals->putVariableAt(count.release(), row);
    ASSERT_TRUE(compile()) << outputText().toStdString();
    const QString third = QString::fromUtf8(readAll(st));
    EXPECT_FALSE(third.contains(QStringLiteral("VAR_EXTERNAL"))) << third.toStdString();
    EXPECT_TRUE(third.contains(QStringLiteral("Count : INT"))) << third.toStdString();
    // Saved by its build and unchanged since: closing asks nothing.
    control->menuColseProject();
    EXPECT_FALSE(control->isProjectOpen());
}

// Each step before the simulator fails in turn: the steps after it do not run
// (no device build, no host), the compile label says failed, Simulation mode
// is off again and says why in front, and every action is there for the next click.
TEST_F(ShellTest, AFailedStepEndsWhatTheClickStarted)
{
    const FailedStep steps[] = {
        {"compile, its save fails", false, true, false},
        {"Simulation mode, its save fails", true, true, true},
        {"Simulation mode, its simulator build fails", true, false, true},
    };
    int n = 0;
    for (const FailedStep &step : steps) {
        SCOPED_TRACE(step.what);
        const QString path = newProject(QStringLiteral("Failing%1").arg(++n), QStringLiteral("NOXA-2DE-16124"));
        ASSERT_TRUE(control->isProjectOpen());
        if (!step.saveFails)
            ASSERT_NO_FATAL_FAILURE(breakMain(control));
        else // an edit, for the save to write
            ASSERT_NO_FATAL_FAILURE(addGlobal(control->getAppManager()->getProjectManager()->project(),
                                              QStringLiteral("Edited"), QStringLiteral("INT")));
        const QString folder = QFileInfo(path).absolutePath();
        BuildAndRunManager *m = control->getAppManager()->buildAndRunManager();
        MainWindow *w = ShellEnv::window;
        const int from = outputText().size();
        {
            std::unique_ptr<StepFaults> disk;
            if (step.saveFails)
                disk = std::make_unique<StepFaults>(StepFaults::Fail, 1, ENOSPC);
            clickedAction(step.simulate)->trigger();
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return !m->compiler()->isBusy() && m->simulationState() != BuildAndRunManager::SimulationStarting;
            }, 240000));
        }
        const QString log = outputText().mid(from);
        EXPECT_EQ(w->compileStateLabel()->text(), QStringLiteral("Failed!")) << log.toStdString();
        EXPECT_EQ(m->buildResult(), BuildAndRunManager::BuildFailed);
        EXPECT_EQ(w->downloadStateLabel()->text(), QStringLiteral("Undownload"));
        if (step.saveFails) {
            EXPECT_TRUE(log.contains(QStringLiteral("No space left on device"))) << log.toStdString();
            EXPECT_FALSE(log.contains(QStringLiteral("compile program"))) << log.toStdString();
        } else {
            // The simulator build failed; the device build never started.
            EXPECT_EQ(log.count(QStringLiteral("Failed to compile program!")), 1) << log.toStdString();
            EXPECT_FALSE(log.contains(QStringLiteral("Successed to compile program."))) << log.toStdString();
        }
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/build/plc.bin")));
        EXPECT_EQ(m->simulationState(), BuildAndRunManager::SimulationOff);
        EXPECT_EQ(m->simulator()->simulatorProcess(), nullptr);
        EXPECT_FALSE(log.contains(QStringLiteral("/simulation/Kordaview "))) << log.toStdString();
        EXPECT_FALSE(w->simulationAction()->isChecked());
        EXPECT_TRUE(w->simulationAction()->isEnabled());
        EXPECT_TRUE(w->compileAction()->isEnabled());
        const QStringList shown = takeWarnings();
        const QStringList box = shown.filter(QStringLiteral("This project failed to compile!"));
        if (step.told) {
            // In front of all, after whatever the save said.
            EXPECT_EQ(box, QStringList({"Warning|This project failed to compile!"})) << shown.join('\n').toStdString();
            EXPECT_EQ(shown.value(shown.size() - 1), QStringLiteral("Warning|This project failed to compile!"));
        } else {
            EXPECT_TRUE(box.isEmpty()) << shown.join('\n').toStdString();
        }
        for (const QString &warning : shown)
            if (!warning.contains(QLatin1String("This project failed to compile!")))
                EXPECT_TRUE(warning.contains(QLatin1String("No space left on device"))) << warning.toStdString();
        ShellEnv::answers = {QMessageBox::No};
        control->menuColseProject();
        ShellEnv::answers.clear();
        EXPECT_FALSE(control->isProjectOpen());
    }
}
