/*
 * Plays whole project lifecycles through the shell's control (creating, opening, saving, copying,
 * switching the model, protecting, closing) and checks what ends up on disk, in the settings and
 * in the control. A test on the ShellTest fixture scripts the user first, with callbacks in
 * ShellEnv::dialogs and replies in ShellEnv::answers or passwords, then calls the control and
 * reads back ShellEnv::questions and warnings. That state is shared through ShellEnv, so a script
 * must be in place before the call that uses it. Save As and the model switch finish in the event
 * loop, so their outcome is checked after processEvents. The ProtectedWrite tests work on single
 * files, without a project.
 */
#include "ShellFixture.h"

#include "foundation/EncryptedFile.h"
#include "foundation/ProtectedWrite.h"

#include "config/ConfigManager.h"
#include "shell/BuildAndRunManager.h"
#include "core/PageWindow.h"
#include "compile/OutputWidget.h"
#include "online/WatchWindowWidget.h"
#include "config/ConfigPorts.h"
#include "config/IoMapping.h"
#include "modbus/PortConfigs.h"
#include "shell/CreateNewProjectDialog.h"
#include "tree/ProjectManager.h"
#include "tree/VariableBranchComponents.h"
#include "variables/GlobalVariableTableManager.h"
#include "online/VarCsvToMap.h"
#include "project/Project.h"
#include "project/plc_pou.h"
#include "variables/Variable.h"
#include "variables/assistant/VariableAssistant.h"

#include <QAction>
#include <QMenu>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>

namespace {
// One row of the per-model test. The series is the input given to the wizard; the model and lcd
// are what the test expects to come out of it.
struct ModelCase
{
    // Compared with the device name the wizard shows and with deviceName and deviceTypeName in the
    // saved file. It is not passed to the wizard.
    const char *model;
    const char *series;
    // Governs two checks at once: whether display.xml exists and whether the window's display tab
    // is enabled.
    bool lcd;
};

// Gives the tags of the direct children in document order, skipping text and comments. Comparing
// the whole list therefore checks order and rules out extra elements as well. A null element gives
// an empty list, so a failed lookup shows up as a mismatch.
QStringList childNames(const QDomElement &e)
{
    QStringList names;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        names << c.tagName();
    return names;
}
// A change the open project holds in memory only, until it is saved.
void addUnsavedGlobal(MainProcessControl *control, const QString &name)
{
    // Needs an open project with at least one global table, as the first one is taken without a
    // check. Tests look for the variable's name in plc.xml afterwards to tell whether a save took
    // place.
    GlobalVariableTableManager *gvl =
        control->getAppManager()->getProjectManager()->project()->globalRootManager()->tables().first();
    Variable *v = gvl->createVariable(name);
    v->setName(name);
    // The expansion module test reads this type back through getGlobalVariables, so the two have
    // to agree.
    v->setType(QStringLiteral("BOOL"));
    gvl->insertVariable(v, -1);
}
} // namespace

// Adds nothing of its own: it joins the shell fixture with a ModelCase parameter, so the test body
// runs once for each row of the table below.
class NewProjectPerModel : public ShellTest, public ::testing::WithParamInterface<ModelCase>
{
};

TEST_P(NewProjectPerModel, WritesTheProjectFilePlcXmlAndBothBuildFolders)
{
    const ModelCase c = GetParam();
    // The wizard itself, stepped through as the user would.
    QString shown;
    // Runs inside control->newProject() in place of the dialog. It fills in the answer and returns
    // whether the user accepted; the locals it captures by reference are still alive at that
    // point.
    ShellEnv::dialogs.newProject = [&](NewProjectAnswer *a) {
        CreateNewProjectDialog wizard(*ShellEnv::prompts, ShellEnv::resource());
        wizard.setProjectFields(QStringLiteral("Pump"), dir.path());
        // The order counts: index 0 is looked up within the series just chosen, so NOXA_2 leads to
        // NOXA-2DE-16124. The first step refused ends the chain, and the false returned then
        // counts as a cancelled dialog, which the check for an open project reports.
        if (!wizard.chooseSeries(QLatin1String(c.series)) || !wizard.chooseModel(0) || !wizard.nextPage())
            return false;
        // Kept outside the callback so that the name can be compared once newProject has returned.
        shown = wizard.getDeviceName();
        wizard.accept();
        *a = {wizard.getProjectName(), wizard.getProjectDir(), wizard.getDeviceName(), wizard.getExtensions()};
        return wizard.result() == QDialog::Accepted;
    };
    control->newProject();
    EXPECT_EQ(shown, QString::fromLatin1(c.model));
    const QString path = dir.path() + QStringLiteral("/Pump/Pump.vantrelprj");
    // Fatal, because the checks after it read files and managers that exist only with an open
    // project. The collected warnings are printed to show why creation failed.
    ASSERT_TRUE(control->isProjectOpen()) << ShellEnv::warnings.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(control->getAppManager(), nullptr);
    EXPECT_EQ(control->getProjectFilePath(), path);

    const QByteArray text = readAll(path);
    EXPECT_TRUE(text.startsWith("<project")) << text.left(40).toStdString();
    // Pins the layout of the file too: the properties start on a line of their own, indented by
    // one space.
    EXPECT_TRUE(text.contains("\n <prjProperties>"));
    const QDomElement root = readXml(path).documentElement();
    EXPECT_EQ(root.attribute(QStringLiteral("deviceName")), QString::fromLatin1(c.model));
    EXPECT_EQ(childNames(root), QStringList({"prjProperties", "files", "configuration"}));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("configuration")).attribute(QStringLiteral("deviceTypeName")),
              QString::fromLatin1(c.model));
    const QDomElement general = root.firstChildElement(QStringLiteral("prjProperties"))
                                    .firstChildElement(QStringLiteral("generalProperties"));
    // Only the text up to the bracket is compared; what follows it is left open.
    EXPECT_TRUE(general.firstChildElement(QStringLiteral("createInfo")).text().startsWith("NorvaltPLC Studio V1.14("));
    EXPECT_TRUE(general.firstChildElement(QStringLiteral("editInfo")).text().startsWith("NorvaltPLC Studio V1.14("));
    EXPECT_FALSE(root.firstChildElement(QStringLiteral("prjProperties"))
                     .firstChildElement(QStringLiteral("projectDescribe")).isNull());
    // Uses firstChild rather than firstChildElement, so even stray text inside the element would
    // fail the check.
    EXPECT_TRUE(root.firstChildElement(QStringLiteral("files")).firstChild().isNull());

    const QString folder = QFileInfo(path).absolutePath();
    const QDomElement plc = readXml(folder + QStringLiteral("/plc.xml")).documentElement();
    EXPECT_EQ(plc.tagName(), QStringLiteral("project"));
    EXPECT_EQ(childNames(plc), QStringList({"fileHeader", "contentHeader", "types", "instances", "folders"}));
    // Each step of such a chain gives a null element when its tag is absent, and a null element
    // has an empty attribute. A wrong structure thus ends in a failed comparison, not in a crash.
    EXPECT_EQ(plc.firstChildElement("types").firstChildElement("pous").firstChildElement("pou").attribute("name"),
              QStringLiteral("main"));
    const QDomElement resource = plc.firstChildElement("instances").firstChildElement("configurations")
                                     .firstChildElement("configuration").firstChildElement("resource");
    EXPECT_EQ(resource.parentNode().toElement().attribute("name"), QStringLiteral("Config0"));
    EXPECT_EQ(resource.attribute("name"), QStringLiteral("Res0"));
    // Two folders with three tables each make six files that every model must have. The fourth,
    // modbusRtu2.bin, is compared with a condition instead: for NOXA-1DN-08042 it must be absent
    // from both folders, for the other two models present in both.
    for (const char *build : {"/build/", "/buildx86/"}) {
        for (const char *bin : {"modbusTcp.bin", "modbusRtu1.bin", "config.bin"})
            EXPECT_TRUE(QFileInfo::exists(folder + QLatin1String(build) + QLatin1String(bin))) << build << bin;
        // Only a model with a second serial port has its table.
        EXPECT_EQ(QFileInfo::exists(folder + QLatin1String(build) + QStringLiteral("modbusRtu2.bin")),
                  QString::fromLatin1(c.model) != QLatin1String("NOXA-1DN-08042")) << build;
    }
    EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/display.xml")), c.lcd);
    EXPECT_EQ(ShellEnv::window->isDisplayTabEnabled(), c.lcd);
    // value(0) gives an empty string for an empty list, so a path that was not recorded fails the
    // comparison without an out-of-range access.
    EXPECT_EQ(AppSettings::instance()->getRecentProjects().value(0), path);
    // The folder remembered is the one that holds the project folder, here dir.path() and not
    // dir.path() + "/Pump".
    EXPECT_EQ(AppSettings::instance()->getLastProjectDir(), dir.path());
    control->closeProject();
}

// A further model needs a row here, with the series whose first model it is. If it has no
// modbusRtu2.bin, the comparison with NOXA-1DN-08042 in the test has to be widened as well.
INSTANTIATE_TEST_SUITE_P(Models, NewProjectPerModel,
                         ::testing::Values(ModelCase{"NOXA-1DN-08042", "NOXA_1", false},
                                           ModelCase{"NOXA-2DE-16124", "NOXA_2", true},
                                           ModelCase{"NOXA-3DE-24164", "NOXA_3", true}));

TEST_F(ShellTest, CloseQuestionOffersYesNoCancelAndReopensFromTheRecentList)
{
    const QString path = newProject(QStringLiteral("Tank"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    // Unchanged since it was made, it closes without a question: an edit first.
    ASSERT_FALSE(control->getAppManager()->configManager()->ports()->tcp().isEmpty());
    // Turning the port into a client changes the configuration in memory, which is enough for the
    // close question to appear.
    control->getAppManager()->configManager()->ports()->tcp().first()->setIsClient(true);

    // Cancel has to leave everything as it was: the project stays open and its manager stays
    // alive.
    ShellEnv::answers = {QMessageBox::Cancel};
    control->menuColseProject();
    EXPECT_EQ(ShellEnv::questions.value(0), QStringLiteral("Do you want to save before closing?"));
    EXPECT_TRUE(control->isProjectOpen());
    EXPECT_NE(control->getAppManager(), nullptr);

    // With No the edit is dropped and the project closes, so the manager is gone as soon as the
    // call returns.
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    EXPECT_FALSE(control->isProjectOpen());
    EXPECT_EQ(control->getAppManager(), nullptr);

    // Has to run before the menu is read, as the test takes the entries from getRecentMenu() only
    // after this call.
    control->recenetProjects();
    const QList<QAction *> items = control->getRecentMenu()->actions();
    ASSERT_FALSE(items.isEmpty());
    // The entry's text is the full project path, and the project closed last stands first.
    EXPECT_EQ(items.first()->text(), path);
    control->openRecentProject(items.first());
    EXPECT_TRUE(control->isProjectOpen());
    EXPECT_EQ(control->getProjectFilePath(), path);
    QDir up(dir.path());
    // The open folder remembered is again the one above the project folder: for
    // dir/Tank/Tank.vantrelprj it is dir. Going through QDir gives both sides the same absolute
    // form.
    EXPECT_EQ(AppSettings::instance()->getLastOpenDir(), up.absolutePath());
    control->closeProject();
}

TEST_F(ShellTest, TheProjectsManagersAreReachedThroughTheControlWhileItIsOpen)
{
    // The state without a project: pointers are null, maps and strings are empty. It is checked
    // before the first project and again after closing, so whatever a close leaves behind in the
    // control shows up.
    const auto none = [this] {
        EXPECT_EQ(control->getAppManager(), nullptr);
        EXPECT_EQ(control->getBuildAndRunManager(), nullptr);
        EXPECT_EQ(control->getMonitor(), nullptr);
        EXPECT_EQ(control->getProjectModbusController(), nullptr);
        EXPECT_TRUE(control->getGlobalVariables().isEmpty());
        EXPECT_TRUE(control->getConfigurationMap().isEmpty());
        EXPECT_TRUE(control->getProjectPassword().isEmpty());
        EXPECT_TRUE(control->getProjectFilePath().isEmpty());
    };
    ASSERT_FALSE(control->isProjectOpen());
    none();
    newProject(QStringLiteral("Reach"), QStringLiteral("NOXA-2DE-16124"));
    AppManager *app = control->getAppManager();
    ASSERT_NE(app, nullptr);
    // Fatal, since the modbus controller is fetched through this pointer a few lines further down.
    ASSERT_NE(app->buildAndRunManager(), nullptr);
    EXPECT_EQ(control->getBuildAndRunManager(), app->buildAndRunManager());
    EXPECT_EQ(control->getMonitor(), app->getMonitor());
    // The control and the build manager must hand out the same object, so it does not matter which
    // way a caller takes.
    EXPECT_EQ(control->getProjectModbusController(), app->buildAndRunManager()->modbusController());
    EXPECT_NE(control->getProjectModbusController(), nullptr);
    EXPECT_FALSE(control->isExtraPaintEnabled());
    control->closeProject();
    none();
}

TEST_F(ShellTest, TheAssemblysOneWorkbenchReachesThePagesTheControlAndEachProject)
{
    // Held as a reference so that the checks compare addresses: an equal copy of the workbench
    // would fail them.
    Workbench &workbench = ShellEnv::workbench();
    EXPECT_EQ(&ShellEnv::window->workbench(), &workbench);
    EXPECT_EQ(&control->workbench(), &workbench);
    // The page in sight shows the workbench's output and watch windows.
    WorkPage *page = ShellEnv::window->pageWindow(ShellEnv::window->currentPage());
    ASSERT_NE(page, nullptr);
    // The cast brings both sides to the same pointer type, as the page hands out its dock content
    // as a plain QWidget pointer.
    EXPECT_EQ(page->outputDockWidget(), static_cast<QWidget *>(workbench.getOutputWidget()));
    EXPECT_EQ(page->watchDockWidget(), static_cast<QWidget *>(workbench.getWatchWindowWidget()));
    // Each project gets the same one; its configuration reads the same catalogues.
    for (const QString &name : {QStringLiteral("First"), QStringLiteral("Second")}) {
        // The second round is the one that tells most: it shows that closing the first project
        // neither replaced the workbench nor took its controller away.
        newProject(name, QStringLiteral("NOXA-2DE-16124"));
        AppManager *app = control->getAppManager();
        ASSERT_NE(app, nullptr) << name.toStdString();
        EXPECT_EQ(&app->workbench(), &workbench);
        // Compares addresses as well, so the configuration must use the workbench's own resource
        // object and not one with the same content.
        EXPECT_EQ(&app->configManager()->resource(), &workbench.resource());
        ASSERT_NE(app->buildAndRunManager(), nullptr);
        EXPECT_EQ(app->buildAndRunManager()->modbusController(), workbench.getModbusController());
        control->closeProject();
    }
}

TEST_F(ShellTest, VariableAssistantServesTheProjectFromCreationOrLoadingToClosing)
{
    const QString path = newProject(QStringLiteral("Tank"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    VariableAssistant *assistant = control->getAppManager()->variableAssistant();
    ASSERT_NE(assistant, nullptr);
    // The assistant has to point at the project that is open now, as its lookups, such as findPou
    // below, work on that project.
    EXPECT_EQ(assistant->project(), control->getAppManager()->getProjectManager()->project());
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    // It went with the project.
    EXPECT_EQ(control->getAppManager(), nullptr);
    control->recenetProjects();
    control->openRecentProject(control->getRecentMenu()->actions().first());
    ASSERT_TRUE(control->isProjectOpen());
    EXPECT_EQ(control->getProjectFilePath(), path);
    // Fetched again because the earlier pointer belonged to the closed project. Reusing it here
    // would reach into an object that is gone.
    assistant = control->getAppManager()->variableAssistant();
    EXPECT_EQ(assistant->project(), control->getAppManager()->getProjectManager()->project());
    // A new project stores its program as "main", so finding it as "MAIN" also shows that this
    // lookup ignores case.
    EXPECT_NE(assistant->findPou(QStringLiteral("MAIN")), nullptr);
    control->closeProject();
}

// A new and a reopened project both offer a program's instances from the last build's variable table.
TEST_F(ShellTest, ProgramsListTheirInstancesFromTheCompiledVariables)
{
    // Feeds one program row into the compiled variable table and asks the program main for its
    // instances. The manager is fetched anew on each call, so the same lambda works for the new
    // project and for the reopened one, which starts with another table.
    const auto mainInstances = [this] {
        control->getAppManager()->compiledVariables()->parseText(
            QStringLiteral("// Programs\n0;CONFIG0.RES0.INSTANCE0;MAIN;\n"));
        // The cast gives null when there is no such program or when it is of another kind. The
        // text returned in that case makes the comparison fail with a readable reason.
        auto *main = qobject_cast<MonitoredPou *>(
            control->getAppManager()->getProjectManager()->project()->findPou(QStringLiteral("main")));
        return main ? main->instanceNames() : QStringList {QStringLiteral("no program main")};
    };
    newProject(QStringLiteral("Tank"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    // The row names the instance CONFIG0.RES0.INSTANCE0 and the program MAIN; the list is expected
    // to show MAIN and not the path.
    EXPECT_EQ(mainInstances(), QStringList {QStringLiteral("MAIN")});
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    control->recenetProjects();
    control->openRecentProject(control->getRecentMenu()->actions().first());
    ASSERT_TRUE(control->isProjectOpen());
    // Repeated after loading from disk, since creating and loading must both connect the program
    // with the table of compiled variables.
    EXPECT_EQ(mainInstances(), QStringList {QStringLiteral("MAIN")});
    control->closeProject();
}

TEST_F(ShellTest, AFailedReopenFromTheRecentListDropsTheEntryAndLeavesNoProject)
{
    const QString path = newProject(QStringLiteral("Gone"), QStringLiteral("NOXA-1DN-08042"));
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    // The folder goes only after the project is closed, so the entry is still in the recent list
    // when its file no longer exists.
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    // An action made by hand will do, because openRecentProject can take the path only from its
    // text. It has no parent, so it ends with the test.
    QAction action(path, nullptr);
    control->openRecentProject(&action);
    EXPECT_FALSE(control->isProjectOpen());
    EXPECT_FALSE(AppSettings::instance()->getRecentProjects().contains(path));
    // The whole list is compared, so exactly one warning is allowed. The part before the bar is
    // the title, and the message names the file without its folder.
    EXPECT_EQ(ShellEnv::warnings, QStringList("warning|Cannot read \"Gone.vantrelprj\": No such file or directory"));
}

TEST_F(ShellTest, SaveAsWritesTheNewFolderAndReopensItOnceTheCallHasReturned)
{
    newProject(QStringLiteral("First"), QStringLiteral("NOXA-2DE-16124"));
    // Accepts the dialog with a new name and the folder in which the new project folder is to be
    // made, not the path of the project file.
    ShellEnv::dialogs.saveAs = [&](SaveAsAnswer *a) {
        *a = {QStringLiteral("Second"), dir.path()};
        return true;
    };
    // Serves for a comparison before the event loop runs and must not be used later: the reopening
    // replaces the manager.
    AppManager *before = control->getAppManager();
    control->saveProjectAs();
    EXPECT_TRUE(control->isSaveAsDone());
    EXPECT_EQ(control->getAppManager(), before); // still alive while the caller runs
    // Runs the queued reopening. Up to here the copy is on disk but the control still holds the
    // first project; afterwards the path is that of the copy.
    QCoreApplication::processEvents();
    const QString second = dir.path() + QStringLiteral("/Second/Second.vantrelprj");
    EXPECT_EQ(control->getProjectFilePath(), second);
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/Second/plc.xml")));
    // Expected because NOXA-2DE-16124 is a model with a display; for NOXA-1DN-08042 there would be
    // no such file.
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/Second/display.xml")));
    EXPECT_EQ(AppSettings::instance()->getRecentProjects().value(0), second);
    control->closeProject();
}

// Save As into a folder that is there already: the dialog's own OK asks first. No leaves
// the project where it is and the folder as it was; Yes saves into it, beside what it holds.
TEST_F(ShellTest, SaveAsIntoAnExistingFolderAsksBeforeUsingIt)
{
    const QString path = newProject(QStringLiteral("Here"), QStringLiteral("NOXA-1DN-08042"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("There")));
    QFile other(dir.path() + QStringLiteral("/There/notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("mine");
    other.close();
    ShellEnv::dialogs.saveAs = [&](SaveAsAnswer *a) {
        *a = {QStringLiteral("There"), dir.path()};
        return true;
    };
    // Compared in full, line break included, so a change of the dialog's text has to be made here
    // too.
    const QString asked = QStringLiteral(
        "The folder already exists. Files of the same name in it will be replaced.\nUse it anyway?");
    const QString there = dir.path() + QStringLiteral("/There/There.vantrelprj");

    ShellEnv::answers = {QMessageBox::No};
    control->saveProjectAs();
    // Run even after a No: a reopening queued by mistake would take effect here and change the
    // project path checked below.
    QCoreApplication::processEvents();
    EXPECT_EQ(ShellEnv::questions, QStringList(asked));
    EXPECT_FALSE(control->isSaveAsDone());
    EXPECT_EQ(control->getProjectFilePath(), path);
    // Lists the whole folder, so a single file written before the question was answered would be
    // noticed.
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/There")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList(QStringLiteral("notes.txt")));

    // Emptied so that the next comparison sees only what the second attempt asks; otherwise the
    // first question would still be in the list.
    ShellEnv::questions.clear();
    ShellEnv::answers = {QMessageBox::Yes};
    control->saveProjectAs();
    QCoreApplication::processEvents();
    EXPECT_EQ(ShellEnv::questions, QStringList(asked));
    EXPECT_EQ(control->getProjectFilePath(), there);
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/There/plc.xml")));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/There/notes.txt")));
    control->closeProject();
}

TEST_F(ShellTest, FailedSaveAsKeepsTheProjectAndClearsTheFlag)
{
    const QString path = newProject(QStringLiteral("Keep"), QStringLiteral("NOXA-1DN-08042"));
    // A file where the new folder should go: the folder cannot be made.
    QFile blocker(dir.path() + QStringLiteral("/blocked"));
    // Opening for writing creates the file; nothing has to be written into it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ShellEnv::dialogs.saveAs = [&](SaveAsAnswer *a) {
        *a = {QStringLiteral("Other"), dir.path() + QStringLiteral("/blocked")};
        return true;
    };
    control->saveProjectAs();
    // Gives a wrongly queued reopening its chance to run, so the unchanged path below really means
    // that nothing was started.
    QCoreApplication::processEvents();
    EXPECT_FALSE(control->isSaveAsDone());
    EXPECT_EQ(control->getProjectFilePath(), path);
    EXPECT_EQ(ShellEnv::warnings, QStringList("Warning|The destination diretory is invalid or not found."));
    control->closeProject();
}

TEST_F(ShellTest, SwitchingTheModelRewritesTheConfigurationButNotTheDeviceName)
{
    const QString path = newProject(QStringLiteral("Switch"), QStringLiteral("NOXA-1DN-08042"));
    // Stands in for the dialog that asks for the model: the new name goes out through the pointer,
    // and true means accepted.
    ShellEnv::dialogs.switchDevice = [](QString *model) {
        *model = QStringLiteral("NOXA-3DE-24164");
        return true;
    };
    // Answers the question whether to save the project as another one first. With No the switch
    // goes ahead on the project's own files.
    ShellEnv::answers = {QMessageBox::No};
    control->chPlcTarget();
    // Two rounds, so that work posted while the first one handles the switch also gets its turn
    // before anything is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_NE(control->getAppManager(), nullptr);
    EXPECT_EQ(control->getAppManager()->getDeviceTypeName(), QStringLiteral("NOXA-3DE-24164"));
    const QDomElement root = readXml(path).documentElement();
    // The two names part ways here: deviceName keeps the model the project was created with, while
    // deviceTypeName follows the switch and is the one getDeviceTypeName reports. Code that needs
    // the current model has to go by the second.
    EXPECT_EQ(root.attribute(QStringLiteral("deviceName")), QStringLiteral("NOXA-1DN-08042"));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("configuration")).attribute(QStringLiteral("deviceTypeName")),
              QStringLiteral("NOXA-3DE-24164"));
    // Started as NOXA-1DN-08042, the project had no display; the tab must come on with the new
    // model without the project being created anew.
    EXPECT_TRUE(ShellEnv::window->isDisplayTabEnabled());
    control->closeProject();
}

TEST_F(ShellTest, APasswordEncryptsTheProjectFilesAndIsAskedWhenReopening)
{
    const QString path = newProject(QStringLiteral("Secret"), QStringLiteral("NOXA-2DE-16124"));
    const QString folder = QFileInfo(path).absolutePath();
    // Nothing has been built, so a C source is put into the build folder by hand to show that
    // encryption reaches it as well.
    QFile source(folder + QStringLiteral("/build/Res0.c"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("int x;\n");
    source.close();

    // The callback gets the password in force, which is empty for an unprotected project, and
    // hands back the new one.
    ShellEnv::dialogs.security = [](const QString &current, QString *password) {
        EXPECT_TRUE(current.isEmpty());
        *password = QStringLiteral("Pa55word!");
        return true;
    };
    control->setSecurityInfo();
    EXPECT_EQ(control->getProjectPassword(), QStringLiteral("Pa55word!"));
    // ENC1 is the mark an encrypted file begins with. All four files must carry it right after the
    // password is set, without a separate save.
    for (const char *name : {"/Secret.vantrelprj", "/plc.xml", "/display.xml", "/build/Res0.c"})
        EXPECT_TRUE(readAll(folder + QLatin1String(name)).startsWith("ENC1")) << name;
    // The binary tables in the build folders stay plain, unlike the C source next to them.
    EXPECT_FALSE(readAll(folder + QStringLiteral("/build/config.bin")).startsWith("ENC1"));

    // A second save does not wrap the files again.
    ASSERT_TRUE(control->saveOpenProject());
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });

    // One wrong entry has to end the opening with a warning and leave no half-loaded project
    // behind.
    ShellEnv::passwords = QStringList{QStringLiteral("wrong")};
    control->openProjectFile(path);
    EXPECT_FALSE(control->isProjectOpen());
    EXPECT_EQ(control->getAppManager(), nullptr);
    EXPECT_FALSE(ShellEnv::warnings.filter(QStringLiteral("is not correct")).isEmpty());

    ShellEnv::passwords = QStringList{QStringLiteral("Pa55word!")};
    control->openProjectFile(path);
    ASSERT_TRUE(control->isProjectOpen());
    EXPECT_EQ(control->getProjectPassword(), QStringLiteral("Pa55word!"));
    // The list was filled with one password, so its being empty shows that the prompt was really
    // asked and took it.
    EXPECT_TRUE(ShellEnv::passwords.isEmpty());
    control->closeProject();
}

TEST_F(ShellTest, ASaveThatCannotWriteIsReportedKeepsTheOldFileAndTheProjectOpen)
{
    const QString path = newProject(QStringLiteral("Stuck"), QStringLiteral("NOXA-1DN-08042"));
    const QString folder = QFileInfo(path).absolutePath();
    // The project file's content before the failed save. It is compared later to show that a
    // failure at plc.xml leaves this file untouched.
    const QByteArray before = readAll(path);
    // A folder in the place of "plc.xml" makes every write of it fail.
    QFile::remove(folder + QStringLiteral("/plc.xml"));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("plc.xml")));

    // Yes asks for a save before closing. As that save fails, the close must not go on, or the
    // unsaved work would be lost.
    ShellEnv::answers = {QMessageBox::Yes};
    control->menuColseProject();
    EXPECT_TRUE(control->isProjectOpen());
    EXPECT_NE(control->getAppManager(), nullptr);
    // Title and message in one string. The message names the full path and the system's reason, so
    // the user can tell which file is in the way.
    const QStringList told{QStringLiteral("warning!|Cannot replace ") + folder + QStringLiteral("/plc.xml: Is a directory")};
    EXPECT_EQ(takeWarnings(), told);
    EXPECT_EQ(readAll(path), before);

    // Closing the window: the save fails as loud, and nothing closes.
    ShellEnv::answers = {QMessageBox::Yes};
    // close() gives false when the window refuses to close. The same warning must come again,
    // which also relies on takeWarnings having emptied the list after the first attempt.
    EXPECT_FALSE(ShellEnv::window->close());
    EXPECT_EQ(takeWarnings(), told);
    // Without a save there is nothing to fail, yet Cancel alone has to keep the window open too.
    ShellEnv::answers = {QMessageBox::Cancel};
    EXPECT_FALSE(ShellEnv::window->close());
    control->closeProject();
}

TEST_F(ShellTest, ExpansionModulesAreKeptOnlyForModelsThatTakeThem)
{
    // The module is passed in for a model that takes none. It must be dropped without failing the
    // creation, both in memory and in the saved file.
    const QString small = newProject(QStringLiteral("Small"), QStringLiteral("NOXA-1DN-08042"), {"NX-E8DI"});
    EXPECT_TRUE(control->getAppManager()->configManager()->extendModuleNames().isEmpty());
    EXPECT_TRUE(readXml(small).documentElement().firstChildElement("configuration").firstChildElement("extendModule").isNull());
    newProject(QStringLiteral("Big"), QStringLiteral("NOXA-3DE-24164"), {"NX-E8DI", "NX-E2AO"});
    // The order given is kept, and the names of the status lists below depend on it.
    EXPECT_EQ(control->getAppManager()->configManager()->extendModuleNames(), QStringList({"NX-E8DI", "NX-E2AO"}));
    // The programming tree shows the general status list, then one per module.
    QStringList lists;
    for (VariableTableComponent *node :
         control->getAppManager()->getProjectManager()->extendStatusRootComponent()->tableComponents())
        lists << node->treeItem()->text(0);
    // A list's name is the module's with underscores for hyphens, followed by its position:
    // NX-E8DI at 0 becomes NX_E8DI_0, NX-E2AO at 1 becomes NX_E2AO_1.
    EXPECT_EQ(lists, QStringList({"General Status", "NX_E8DI_0", "NX_E2AO_1"}));

    // The project's global variables: the user lists and the status lists.
    addUnsavedGlobal(control, QStringLiteral("Start"));
    // Maps each variable's name to its type.
    const QMap<QString, QString> globals = control->getGlobalVariables();
    EXPECT_EQ(globals.value(QStringLiteral("Start")), QStringLiteral("BOOL"));
    // More than the one variable just added, because the status lists contribute theirs.
    EXPECT_GT(globals.size(), 1);
    control->closeProject();
}

TEST_F(ShellTest, AProjectFileWithoutPropertiesLoadsAndKeepsUnknownElements)
{
    const QString path = newProject(QStringLiteral("Bare"), QStringLiteral("NOXA-1DN-08042"));
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opening for writing has emptied the file, so this text is its whole content: no properties,
    // one element the program does not know, and a configuration that names just the model.
    file.write("<project deviceName=\"NOXA-1DN-08042\"><extra a=\"1\"/><files/>"
               "<configuration deviceTypeName=\"NOXA-1DN-08042\"/></project>");
    file.close();
    control->openProjectFile(path);
    ASSERT_TRUE(control->isProjectOpen());
    ASSERT_TRUE(control->saveOpenProject());
    const QDomElement root = readXml(path).documentElement();
    // The save adds the properties at the front and keeps the unknown element in its old place
    // before the files, so data from elsewhere survives a round trip.
    EXPECT_EQ(childNames(root), QStringList({"prjProperties", "extra", "files", "configuration"}));
    control->closeProject();
}

TEST_F(ShellTest, WithoutProjectTheAccessorsGiveNothing)
{
    EXPECT_FALSE(control->isProjectOpen());
    EXPECT_EQ(control->getAppManager(), nullptr);
    EXPECT_TRUE(control->getProjectPassword().isEmpty());
    EXPECT_TRUE(control->getProjectFilePath().isEmpty());
    EXPECT_TRUE(control->getGlobalVariables().isEmpty());
    EXPECT_TRUE(control->getConfigurationMap().isEmpty());
    EXPECT_FALSE(control->isSavingForBuild());
    // The close question is asked even without a project.
    ShellEnv::answers = {QMessageBox::Cancel};
    control->menuColseProject();
    // The count matters more than the text here: the question comes exactly once, and Cancel ends
    // the call.
    EXPECT_EQ(ShellEnv::questions.size(), 1);
}

TEST(ProtectedWrite, EncryptsOnceAndLeavesAnEncryptedFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.st");
    // With an empty password the text is written as it is, which gives the plain file to start
    // from.
    ASSERT_TRUE(writeProtectedFile(path, "PROGRAM p END_PROGRAM", QString()));
    ASSERT_TRUE(encryptFileInPlace(path, QStringLiteral("pw")));
    const QByteArray once = readAll(path);
    EXPECT_TRUE(once.startsWith("ENC1"));
    ASSERT_TRUE(encryptFileInPlace(path, QStringLiteral("pw")));
    // Encrypting a second time would change the bytes, so equal content proves that the file was
    // recognised as encrypted. Were it wrapped twice, opening it would give encrypted data instead
    // of the program text.
    EXPECT_EQ(readAll(path), once);
    QString password = QStringLiteral("pw");
    EXPECT_EQ(openProtectedProject(path, password, *ShellEnv::prompts), QStringLiteral("PROGRAM p END_PROGRAM"));
    QString error;
    // The parent folder does not exist and is not created; the call must give false and fill in
    // the reason.
    EXPECT_FALSE(writeProtectedFile(dir.path() + QStringLiteral("/missing/x"), "x", QStringLiteral("pw"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// A save that brings a file's own bytes again leaves that file alone (no replacement, no
// sync to disk); other bytes, or a password, replace it.
TEST(ProtectedWrite, TheSameBytesLeaveTheFileAsItIs)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.bin");
    // The inode number tells a replaced file from one left alone, even when the content is equal:
    // a new file moved into its place has another number. It gives 0 when the file cannot be
    // examined.
    auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    ASSERT_TRUE(writeProtectedFile(path, "one", QString()));
    const ino_t first = inode();
    // Without this check two failed lookups would both give 0, and the comparison for "unchanged"
    // would pass for the wrong reason.
    ASSERT_NE(first, ino_t(0));
    ASSERT_TRUE(writeProtectedFile(path, "one", QString()));
    EXPECT_EQ(inode(), first);
    ASSERT_TRUE(writeProtectedFile(path, "two", QString()));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(readAll(path), "two");
    // Taken anew, because the next step is compared with the file it replaces. The first number
    // may be handed out again by the file system once that file is gone.
    const ino_t second = inode();
    // The text is the same but the bytes on disk would not be, so adding a password must replace
    // the file and not count as unchanged.
    ASSERT_TRUE(writeProtectedFile(path, "two", QStringLiteral("pw")));
    EXPECT_NE(inode(), second);
    EXPECT_TRUE(readAll(path).startsWith("ENC1"));
}

TEST_F(ShellTest, ABuildTableThatCannotBeWrittenFailsTheSave)
{
    const QString path = newProject(QStringLiteral("Tables"), QStringLiteral("NOXA-1DN-08042"));
    ASSERT_TRUE(control->isProjectOpen());
    const QString folder = QFileInfo(path).absolutePath();
    for (const char *table : {"/build/modbusTcp.bin", "/build/modbusRtu1.bin", "/buildx86/config.bin"}) {
        // Starts each round from a good save. It also brings back the table that the round before
        // had replaced by a folder, so the folder must be gone by then.
        ASSERT_TRUE(control->saveOpenProject()) << table;
        const QString blocked = folder + QLatin1String(table);
        // A folder of the file's name cannot be replaced by the file.
        ASSERT_TRUE(QFile::remove(blocked)) << table;
        // The inner folder makes sure the obstacle is not empty and cannot be cleared away by
        // removing a bare folder.
        ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/in")));
        // Leaves room for the warnings of the failing save alone, as exactly one is expected.
        ShellEnv::warnings.clear();
        EXPECT_FALSE(control->saveOpenProject()) << table;
        ASSERT_EQ(ShellEnv::warnings.size(), 1) << table;
        // The warning must name the full path, because the same table name exists in both build
        // folders.
        EXPECT_TRUE(ShellEnv::warnings.first().contains(blocked)) << ShellEnv::warnings.first().toStdString();
        ASSERT_TRUE(QDir(blocked).removeRecursively());
    }
    // With the last obstacle gone the save works again: the earlier failures leave nothing behind
    // that blocks it.
    EXPECT_TRUE(control->saveOpenProject());
    control->closeProject();
}

TEST_F(ShellTest, TheExamplesEntryOpensACopyHereWhenNothingIsOpen)
{
    const QString source = QStringLiteral(NOXA_SOURCE_DIR "/platform/data/cfg/Templates/Blinker");
    const QString copy = dir.path() + QStringLiteral("/Blinker");
    // The test works on a copy of the template, so the source folder is not written to.
    ASSERT_TRUE(QDir().mkpath(copy));
    for (const char *name : {"/Blinker.vantrelprj", "/plc.xml", "/display.xml"})
        ASSERT_TRUE(QFile::copy(source + QLatin1String(name), copy + QLatin1String(name))) << name;
    const QString projects = dir.path() + QStringLiteral("/projects");
    ASSERT_TRUE(QDir().mkpath(projects));
    ASSERT_FALSE(control->isProjectOpen());
    ShellEnv::dialogs.exampleProject = [&] { return copy + QStringLiteral("/Blinker.vantrelprj"); };
    // Captured by reference below, so setting it to "Mine2" later changes the answer without
    // installing a new callback.
    QString name = QStringLiteral("Mine");
    QString asked;
    // Gets the path of the example chosen and supplies the name and folder for the user's own
    // copy; the project opened is that copy.
    ShellEnv::dialogs.exampleCopy = [&](const QString &example, SaveAsAnswer *answer) {
        asked = example;
        *answer = {name, projects};
        return true;
    };
    control->openExampleProject();
    ASSERT_TRUE(control->isProjectOpen()) << ShellEnv::warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(asked, copy + QStringLiteral("/Blinker.vantrelprj"));
    EXPECT_EQ(control->getProjectFilePath(), projects + QStringLiteral("/Mine/Mine.vantrelprj"));

    // Once closed, the next example opens here again instead of in a second process.
    control->closeProject();
    EXPECT_FALSE(control->isProjectOpen());
    // A new name is needed since the folder "Mine" exists by now, and using it again would be a
    // different case.
    name = QStringLiteral("Mine2");
    control->openExampleProject();
    ASSERT_TRUE(control->isProjectOpen());
    EXPECT_EQ(control->getProjectFilePath(), projects + QStringLiteral("/Mine2/Mine2.vantrelprj"));
    // The example itself is left as it was.
    EXPECT_EQ(QDir(copy).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"Blinker.vantrelprj", "display.xml", "plc.xml"}));

    // The copy's location cancelled: nothing is copied or opened.
    control->closeProject();
    ShellEnv::dialogs.exampleCopy = [](const QString &, SaveAsAnswer *) { return false; };
    control->openExampleProject();
    EXPECT_EQ(control->getAppManager(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("/Mine3")));

    // An empty path is how the chooser says that nothing was selected.
    ShellEnv::dialogs.exampleProject = [] { return QString(); };
    control->openExampleProject(); // cancelled: nothing opens
    EXPECT_EQ(control->getAppManager(), nullptr);
}

TEST_F(ShellTest, TheExampleProjectOpensWithItsCfcProgram)
{
    const QString source = QStringLiteral(NOXA_SOURCE_DIR "/platform/data/cfg/Templates/Blinker");
    const QString copy = dir.path() + QStringLiteral("/Blinker");
    ASSERT_TRUE(QDir().mkpath(copy));
    for (const char *name : {"/Blinker.vantrelprj", "/plc.xml", "/display.xml"})
        ASSERT_TRUE(QFile::copy(source + QLatin1String(name), copy + QLatin1String(name))) << name;
    // Opens the copied file itself, unlike the examples entry, so the save further down changes
    // this copy.
    control->openProjectFile(copy + QStringLiteral("/Blinker.vantrelprj"));
    ASSERT_TRUE(control->isProjectOpen()) << ShellEnv::warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(control->getAppManager()->getDeviceTypeName(), QStringLiteral("NOXA-2DE-16124"));
    EXPECT_NE(control->getAppManager()->displayManager(), nullptr);
    // The template's configuration names only the model: it gets the model's ports and IO.
    ConfigManager *config = control->getAppManager()->configManager();
    // Serial ports are collected before network ports, and the expected list follows that order.
    QStringList ports;
    for (RS485Config *port : config->ports()->rs485())
        ports << port->portName();
    for (TcpConfig *port : config->ports()->tcp())
        ports << port->portName();
    EXPECT_EQ(ports, QStringList({"RS485-1", "RS485-2", "Ethernet"}));
    ASSERT_NE(config->localIoMapping(), nullptr);
    // findChannel gives a position, so 0 is a valid hit; a channel that is not found has to give a
    // negative number.
    EXPECT_GE(config->localIoMapping()->findChannel(QStringLiteral("DI0")), 0);
    EXPECT_GE(config->localIoMapping()->findChannel(QStringLiteral("DO0")), 0);
    ASSERT_TRUE(control->saveOpenProject());
    const QDomElement saved =
        readXml(copy + QStringLiteral("/Blinker.vantrelprj")).documentElement().firstChildElement("configuration");
    // The template has no mapping of its own, so its presence after the save shows that the
    // model's defaults are written back and not just held in memory.
    EXPECT_FALSE(saved.firstChildElement("localIoMapping").isNull());
    // Counts the blocks, at whatever depth, in the diagram of the first program. If a step of the
    // path is absent, the count is 0.
    const auto blockCount = [](const QString &plcXml) {
        return readXml(plcXml)
            .documentElement()
            .firstChildElement("types")
            .firstChildElement("pous")
            .firstChildElement("pou")
            .firstChildElement("body")
            .firstChildElement("FBD")
            .elementsByTagName("block")
            .size();
    };
    // Guards the comparison that follows: if the path matched nothing, both counts would be 0 and
    // would look equal.
    EXPECT_GT(blockCount(source + QStringLiteral("/plc.xml")), 0);
    EXPECT_EQ(blockCount(copy + QStringLiteral("/plc.xml")), blockCount(source + QStringLiteral("/plc.xml")));
    control->closeProject();
}

TEST_F(ShellTest, AFailedReopenAfterSaveAsLeavesNoProjectMarkedOpen)
{
    newProject(QStringLiteral("Src"), QStringLiteral("NOXA-1DN-08042"));
    ShellEnv::dialogs.saveAs = [&](SaveAsAnswer *a) {
        *a = {QStringLiteral("Dst"), dir.path()};
        return true;
    };
    control->saveProjectAs();
    // The flag is set once the copy is written, before the reopening has run. That gap is what the
    // next step uses.
    ASSERT_TRUE(control->isSaveAsDone());
    // The new copy loses its program part before the queued reopen runs.
    ASSERT_TRUE(QFile::remove(dir.path() + QStringLiteral("/Dst/plc.xml")));
    // The reopening now finds no plc.xml. The first project has been given up by then, so the
    // control must end with none and not go on reporting one as open.
    QCoreApplication::processEvents();
    EXPECT_EQ(control->getAppManager(), nullptr);
    EXPECT_FALSE(control->isProjectOpen());
    EXPECT_EQ(ShellEnv::warnings, QStringList("warning|Cannot read \"plc.xml\": No such file or directory"));
}


TEST_F(ShellTest, SaveQuestionsBeforeNewOpenAndSwitchOfferYesAndNo)
{
    // One way of leaving the open project: the question it must raise and the call that starts it.
    struct Case
    {
        // Names the case in failure messages and also singles out "switch", whose Yes leads to
        // another kind of save.
        const char *flow;
        QString question;
        // Gets the control and the open project's path. Only the "recent" case uses the path.
        std::function<void(MainProcessControl *, const QString &)> run;
    };
    const QList<Case> cases = {
        {"new", QStringLiteral("Do you wan to save and then create a new project?"),
         [](MainProcessControl *c, const QString &) { c->newProject(); }},
        {"open", QStringLiteral("Do you wan to save and then open a project?"),
         [](MainProcessControl *c, const QString &) { c->openProject(); }},
        {"recent", QStringLiteral("Do you wan to save and then open the project?"),
         [](MainProcessControl *c, const QString &path) {
             QAction action(path, nullptr);
             c->openRecentProject(&action);
         }},
        {"switch",
         QStringLiteral("This operation may result in data loss for the project.Would you like to save this project "
                        "as first?"),
         [](MainProcessControl *c, const QString &) { c->chPlcTarget(); }},
    };
    // Makes the project names distinct: four flows with two answers each give Ask0 to Ask7.
    int n = 0;
    for (const Case &c : cases) {
        for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
            const QString name = QStringLiteral("Ask%1").arg(n++);
            const QString path = newProject(name, QStringLiteral("NOXA-1DN-08042"));
            ASSERT_TRUE(control->isProjectOpen()) << c.flow;
            // Serves as the witness: the name turns up in plc.xml only if the project was saved in
            // place.
            addUnsavedGlobal(control, QStringLiteral("Unsaved"));
            // Every dialog behind the question is cancelled: only the save is seen.
            ShellEnv::dialogs.newProject = [](NewProjectAnswer *) { return false; };
            // An empty path stands for a cancelled file chooser, so "open" stops after its
            // question.
            answerFiles([](const QString &, const QString &, const QString &, bool) { return QString(); });
            ShellEnv::dialogs.saveAs = [](SaveAsAnswer *) { return false; };
            ShellEnv::dialogs.switchDevice = [](QString *) { return false; };
            // Cleared after the project is made, so that the count below covers the flow alone.
            ShellEnv::questions.clear();
            ShellEnv::questionButtons.clear();
            ShellEnv::answers = {answer};
            c.run(control, path);
            QCoreApplication::processEvents();
            ASSERT_EQ(ShellEnv::questions.size(), 1) << c.flow;
            EXPECT_EQ(ShellEnv::questions.first(), c.question) << c.flow;
            // Exactly these two buttons: unlike the question on closing, these flows offer no
            // Cancel.
            EXPECT_EQ(ShellEnv::questionButtons.first(), QMessageBox::Yes | QMessageBox::No) << c.flow;
            // "switch" answers Yes with a save-as, which was cancelled here: nothing saved in place.
            const bool saved = answer == QMessageBox::Yes && QByteArray(c.flow) != "switch";
            // For "new", "open" and "recent" the variable must be in the file after Yes and absent
            // after No; for "switch" it is absent both times.
            EXPECT_EQ(readAll(QFileInfo(path).absolutePath() + QStringLiteral("/plc.xml")).contains("Unsaved"), saved)
                << c.flow << " " << answer;
        }
    }
    control->closeProject();
}

TEST_F(ShellTest, SwitchStillAsksForTheModelAfterACancelledSaveAs)
{
    newProject(QStringLiteral("Cancelled"), QStringLiteral("NOXA-1DN-08042"));
    bool savedAsAsked = false;
    bool modelAsked = false;
    // Both callbacks only note that they were called and then cancel, so the test sees which
    // dialogs appear without a change to the project.
    ShellEnv::dialogs.saveAs = [&](SaveAsAnswer *) {
        savedAsAsked = true;
        return false;
    };
    ShellEnv::dialogs.switchDevice = [&](QString *) {
        modelAsked = true;
        return false;
    };
    // Yes chooses the save-as first. Cancelling that dialog does not end the switch: the question
    // for the model still follows within the same call.
    ShellEnv::answers = {QMessageBox::Yes};
    control->chPlcTarget();
    EXPECT_TRUE(savedAsAsked);
    EXPECT_TRUE(modelAsked);
    EXPECT_FALSE(control->isSaveAsDone());
    EXPECT_EQ(control->getAppManager()->getDeviceTypeName(), QStringLiteral("NOXA-1DN-08042"));
    control->closeProject();
}

TEST_F(ShellTest, TheRecentListKeepsNineEntriesAndMovesAReopenedOneToTheFront)
{
    QStringList paths;
    for (int i = 0; i < 10; ++i)
        paths << newProject(QStringLiteral("R%1").arg(i), QStringLiteral("NOXA-1DN-08042"));
    QStringList recent = AppSettings::instance()->getRecentProjects();
    // Ten projects were made, R0 to R9, and nine fit. The newest stands first and R0, the oldest,
    // has dropped out.
    ASSERT_EQ(recent.size(), 9);
    EXPECT_EQ(recent.first(), paths.last());
    EXPECT_FALSE(recent.contains(paths.first()));

    // With the newest in front, index 4 is R5: R9, R8, R7, R6, R5.
    const QString fifth = recent.at(4);
    QAction action(fifth, nullptr);
    ShellEnv::answers = {QMessageBox::No};
    control->openRecentProject(&action);
    recent = AppSettings::instance()->getRecentProjects();
    // Still nine: the entry is moved to the front and not added a second time, which would push R1
    // out.
    EXPECT_EQ(recent.size(), 9);
    EXPECT_EQ(recent.first(), fifth);
    EXPECT_EQ(control->getProjectFilePath(), fifth);
    control->closeProject();
}

TEST_F(ShellTest, SaveAsAndModelSwitchOfAProtectedProjectWriteEncryptedFiles)
{
    newProject(QStringLiteral("Locked"), QStringLiteral("NOXA-2DE-16124"));
    ShellEnv::dialogs.security = [](const QString &, QString *password) {
        *password = QStringLiteral("k3y");
        return true;
    };
    control->setSecurityInfo();
    ShellEnv::dialogs.saveAs = [&](SaveAsAnswer *a) {
        *a = {QStringLiteral("LockedCopy"), dir.path()};
        return true;
    };
    // Has to be set before the events run, because the queued reopening of the encrypted copy asks
    // for the password.
    ShellEnv::passwords = QStringList{QStringLiteral("k3y")};
    control->saveProjectAs();
    QCoreApplication::processEvents();
    const QString copy = dir.path() + QStringLiteral("/LockedCopy");
    // Fatal, as the checks and the switch that follow work on the copy and would say nothing if
    // the first project were still open.
    ASSERT_EQ(control->getProjectFilePath(), copy + QStringLiteral("/LockedCopy.vantrelprj"));
    for (const char *name : {"/LockedCopy.vantrelprj", "/plc.xml", "/display.xml"})
        EXPECT_TRUE(readAll(copy + QLatin1String(name)).startsWith("ENC1")) << name;

    ShellEnv::dialogs.switchDevice = [](QString *model) {
        *model = QStringLiteral("NOXA-3DE-24164");
        return true;
    };
    ShellEnv::answers = {QMessageBox::No};
    // Filled again because the switch reopens the project too, and the earlier entry was for the
    // first reopening.
    ShellEnv::passwords = QStringList{QStringLiteral("k3y")};
    control->chPlcTarget();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_NE(control->getAppManager(), nullptr);
    EXPECT_EQ(control->getAppManager()->getDeviceTypeName(), QStringLiteral("NOXA-3DE-24164"));
    // The password must outlast the switch; otherwise the next save would write the files in plain
    // text.
    EXPECT_EQ(control->getProjectPassword(), QStringLiteral("k3y"));
    for (const char *name : {"/LockedCopy.vantrelprj", "/plc.xml", "/display.xml"})
        EXPECT_TRUE(readAll(copy + QLatin1String(name)).startsWith("ENC1")) << name;
    control->closeProject();
}

#include "shell/SaveTemplateDialog.h"

#include <QRadioButton>

namespace {
// The template question answered with that choice, through its dialog.
void answerTemplateQuestion(SaveTemplateDialog::Choice choice)
{
    // The handler is kept under the dialog's class name until another one replaces it or the test
    // removes it. The choice is captured by value, since the handler runs after this function has
    // returned.
    ShellEnv::prompts->onDialog.insert("SaveTemplateDialog", [choice](QDialog *dialog) {
        // Closed as rejected before a button is touched, just as a user who cancels would do it.
        if (choice == SaveTemplateDialog::Cancelled)
            return closeDialog(dialog, false);
        // Whatever is neither Cancelled nor SaveAs selects saving into the template. The strings
        // are the object names of the dialog's radio buttons, so renaming a button there breaks
        // this lookup.
        const char *button = choice == SaveTemplateDialog::SaveAs ? "radioButton_saveAs" : "radioButton_saveInTemplate";
        dialog->findChild<QRadioButton *>(QLatin1String(button))->setChecked(true);
        return closeDialog(dialog, true);
    });
}
} // namespace

TEST_F(ShellTest, ClosingATemplateProjectSavesOnlyWhatTheTemplateQuestionAllows)
{
    // The template folder has to exist first, as the temporary folder is created inside it.
    ASSERT_TRUE(QDir().mkpath(AppManager::templateFolder(ShellEnv::resource().programDir())));
    // A project counts as a template by lying below this folder. The X's are replaced to give a
    // unique name, and the folder is removed together with this object.
    QTemporaryDir templates(AppManager::templateFolder(ShellEnv::resource().programDir()) + QStringLiteral("/XXXXXX"));
    ASSERT_TRUE(templates.isValid());
    struct Case
    {
        const char *name;
        // How the template question is answered when the project is closed.
        SaveTemplateDialog::Choice choice;
        // What the Save As dialog returns; it also decides whether the copy must exist afterwards.
        bool saveAsAccepted;
        bool savedInPlace;
        // Holds for a cancelled template question and for a cancelled Save As alike: neither may
        // lose the unsaved change.
        bool stillOpen;
    };
    // In the "AsCopy" row, for example, the template's plc.xml stays as it was, the copy appears
    // under dir, and the project ends up closed.
    const Case cases[] = {{"Cancelled", SaveTemplateDialog::Cancelled, false, false, true},
                          {"AsCancelled", SaveTemplateDialog::SaveAs, false, false, true},
                          {"AsCopy", SaveTemplateDialog::SaveAs, true, false, false},
                          {"Overwrite", SaveTemplateDialog::OverwriteTemplate, false, true, false}};
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // Set for the creation, so that writing the new project into the template folder is
        // allowed. The choice under test is installed only afterwards.
        answerTemplateQuestion(SaveTemplateDialog::OverwriteTemplate);
        ShellEnv::dialogs.newProject = [&](NewProjectAnswer *a) {
            *a = {name, templates.path(), QStringLiteral("NOXA-1DN-08042"), {}};
            return true;
        };
        control->newProject();
        ASSERT_TRUE(control->isProjectOpen()) << c.name;
        const QString plcXml = templates.path() + QLatin1Char('/') + name + QStringLiteral("/plc.xml");
        addUnsavedGlobal(control, QStringLiteral("Unsaved"));

        // From here on the template question gets the answer of this row; it must be in place
        // before the close.
        answerTemplateQuestion(c.choice);
        const QString copyName = name + QStringLiteral("Copy");
        ShellEnv::dialogs.saveAs = [&](SaveAsAnswer *a) {
            *a = {copyName, dir.path()};
            return c.saveAsAccepted;
        };
        // Yes to the question about saving is what leads on to the template question.
        ShellEnv::answers = {QMessageBox::Yes};
        control->menuColseProject();
        QCoreApplication::processEvents();
        // The unsaved variable is again the witness: only "Overwrite" may bring it into the
        // template's own file.
        EXPECT_EQ(readAll(plcXml).contains("Unsaved"), c.savedInPlace) << c.name;
        EXPECT_EQ(control->isProjectOpen(), c.stillOpen) << c.name;
        EXPECT_EQ(control->getAppManager() != nullptr, c.stillOpen) << c.name;
        const QString copy = dir.path() + QLatin1Char('/') + copyName + QLatin1Char('/') + copyName
                             + QStringLiteral(".vantrelprj");
        EXPECT_EQ(QFileInfo::exists(copy), c.saveAsAccepted) << c.name;
        if (c.saveAsAccepted) {
            // A copy made while closing is recorded like other projects, so the user finds it at
            // the top of the recent list.
            EXPECT_EQ(AppSettings::instance()->getRecentProjects().value(0), copy);
        }
        answerTemplateQuestion(SaveTemplateDialog::OverwriteTemplate);
        // Applies to the two cancelled rows. The No closes the project without a save, so the next
        // row starts with none open.
        if (control->isProjectOpen()) {
            ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
        }
    }
    // The prompts are shared with the other tests, which would otherwise have this question
    // answered for them.
    ShellEnv::prompts->onDialog.remove("SaveTemplateDialog");
}
