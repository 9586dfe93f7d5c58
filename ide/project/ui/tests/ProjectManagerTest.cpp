/*
 * Drives a project manager through creating, opening, editing, saving and closing a project, and
 * checks the results in the tree widget, the MDI area, the DOM and plc.xml on disk. Tests get a
 * manager mostly through the fixture's create() or open(), hold it in a unique_ptr, and share the
 * fixture's tree, area, store and prompts with it. Dialogs are answered by handlers set on the
 * prompts, so a handler must be in place before the command that opens its dialog. Where a test
 * destroys the manager early, it does so to see that windows and tree items go with it, or to open
 * the same directory again.
 */
#include "core/HandleSubWindow.h"
#include "core/MdiSubWindowWithComponent.h"
#include "project/ui/PlcPouEditor.h"
#include "tree/PouComponent.h"
#include "project/PouInterfaceStore.h"
#include "project/Project.h"
#include "tree/ProjectFolderComponent.h"
#include "tree/ProjectInfoComponent.h"
#include "tree/ProjectManager.h"
#include "tree/ProjectPropertyFrame.h"
#include "project/TaskConfig.h"
#include "tree/TaskComponent.h"
#include "tree/TasksComponent.h"
#include "variables/Variable.h"
#include "tree/VariableBranchComponents.h"
#include "variables/GlobalVariableTableManager.h"
#include "project/plc_pou.h"
#include "NewPouAnswer.h"
#include "core/tests/ScriptedPrompts.h"
#include "foundation/EncryptedFile.h"
#include "foundation/FileWriteFaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QMimeData>
#include <QTableView>
#include <QTimerEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cerrno>

namespace {
// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads column 0 of the direct children only, in display order, so comparing the list also checks
// the order of the nodes.
QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// The cast is unchecked: each direct child must be a TreeItemWithComponent, while the item passed
// in may be a plain tree item.
QList<int> childTypes(QTreeWidgetItem *item)
{
    QList<int> types;
    for (int i = 0; i < item->childCount(); ++i)
        types << static_cast<TreeItemWithComponent *>(item->child(i))->getType();
    return types;
}

// The rename of one file onto its place fails while it lives, as a disk that fails there.
struct RenameFails : FileWriteFaults
{
    // Only the file name of the target is kept, so the rename of a same-named file in another
    // directory fails too. Construction is enough to arm the fault, so give the object a scope
    // that ends before a write that has to succeed.
    explicit RenameFails(const QString &target) : name(QFileInfo(target).fileName()) { install(this); }
    // For target plc.xml, the Rename step on a path ending in plc.xml gives EIO; other steps, and
    // renames of other names, give 0.
    int before(Step step, const QString &path, qint64 *) override
    {
        return step == Rename && QFileInfo(path).fileName() == name ? EIO : 0;
    }
    QString name;
};

// GoogleTest builds a new fixture for each test, so directory, tree and document start empty. A
// manager held in a local of the test body is destroyed before these members, which matters
// because it works with pointers to them.
class ProjectManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on with a path in
        // a directory that does not exist.
        ASSERT_TRUE(dir.isValid());
        // Only the path is set and no file is made. What the tests read and write is plc.xml in
        // the same directory.
        path = dir.path() + QStringLiteral("/P.vantrelprj");
        QDomElement root = projectFile.createElement(QStringLiteral("project"));
        projectFile.appendChild(root);
        // QDomElement copies refer to the same node, so what the manager adds under the element it
        // was given can be read back through this member.
        properties = projectFile.createElement(QStringLiteral("prjProperties"));
        root.appendChild(properties);
        area.resize(800, 600);
        area.show();
        // Only the text is kept, not the title. The list grows until it is cleared, so loops that
        // check one warning per case clear it first.
        prompts.onWarning = [this](const QString &, const QString &text) { warnings << text; };
    }

    // The caller owns the returned manager. The fourth argument is the receiver of POU events; a
    // test that needs one calls createProject itself.
    ProjectManager *create()
    {
        return ProjectManager::createProject(path, &tree, &area, nullptr, properties, nullptr, &store, &prompts);
    }

    // Needs a plc.xml in place, usually from writePlcXml(). An error is a non-fatal failure and
    // the manager is still returned, so tests of a failing open call openProject directly instead.
    ProjectManager *open(QString password = QString())
    {
        QString error;
        ProjectManager *m
            = ProjectManager::openProject(path, password, &tree, &area, nullptr, properties, &error, &store, &prompts);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return m;
    }

    // Replaces the file as a whole and has to run before open(). A failed ASSERT leaves only this
    // helper, not the calling test, which would then go on with the old file or none.
    void writePlcXml(const QByteArray &text)
    {
        QFile f(dir.path() + QStringLiteral("/plc.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // The next new-POU dialogs are answered with this name and language (1 CFC, 2 LD).
    void answerNewPou(const QString &name, int language) { prompts.onExec = newPouAnswer(name, language == 2); }

    // Declared first and so destroyed last: the directory is deleted after the members below are
    // gone.
    QTemporaryDir dir;
    QString path;
    QDomDocument projectFile;
    QDomElement properties;
    QTreeWidget tree;
    MyMdiArea area;
    // Outlives a single manager: a test that closes and reopens a project hands the same store to
    // both.
    PouInterfaceStore store;
    // A handler stays installed until another replaces it. Those that capture loop variables by
    // reference must be replaced before a later command could call them out of scope.
    ScriptedPrompts prompts;
    QStringList warnings;
};

// Covers the folder cases at once: P is listed in folder A, Ghost is listed there but names no
// POU, Q and F are in no folder, and Empty has no entries. It declares no task.
const QByteArray kFoldersProject = R"(<project xmlns="http://www.plcopen.org/xml/tc6_0201">
 <fileHeader/><contentHeader/>
 <types><dataTypes/><pous>
  <pou name="P" pouType="program"><interface/><body><FBD/></body></pou>
  <pou name="Q" pouType="functionBlock"><interface/><body><FBD/></body></pou>
  <pou name="F" pouType="function"><interface><returnType><BOOL/></returnType></interface><body><FBD/></body></pou>
 </pous></types>
 <instances><configurations><configuration name="Config0"><resource name="Res0"/></configuration></configurations></instances>
 <folders><folder name="A"><pou name="P"/><pou name="Ghost"/></folder><folder name="Empty"/></folders>
</project>)";
} // namespace

// The manager builds a complete default project by itself: one program main, the fixed branches,
// and a task0.
TEST_F(ProjectManagerTest, NewProjectWritesPlcXmlAndBuildsTheTree)
{
    std::unique_ptr<ProjectManager> manager(create());
    ASSERT_NE(manager->project(), nullptr);
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/plc.xml")));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree.topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("P.vantrelprj"));
    EXPECT_EQ(root->toolTip(0), path);
    EXPECT_EQ(childTexts(root),
              (QStringList{"main", "Global Variable Tables", "IoMapping(View)", "Field(View)",
                           "Expansion Module Status", "Modbus Diagnosis", "System Variables", "Tasks"}));
    // Runs parallel to the texts above, so main has type 3, the global variable tables 6 and Tasks
    // 20. A new or moved branch needs a change in both lists.
    EXPECT_EQ(childTypes(root), (QList<int>{3, 6, 9, 13, 15, 16, 19, 20}));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(manager->taskNames(), QStringList{"task0"});
    EXPECT_EQ(childTexts(manager->tasksComponent()->treeItem()), QStringList{"task0"});
    EXPECT_EQ(manager->programList(), (QList<QStringList>{{"main", "Program"}}));
    EXPECT_EQ(manager->findProgramComponent("main")->plcPou()->name(), QStringLiteral("main"));
    // Lookup is case-sensitive, unlike the check for taken names, where PUMP clashes with Pump.
    EXPECT_EQ(manager->findProgramComponent("MAIN"), nullptr);
    EXPECT_EQ(manager->projectKind(), QStringLiteral("Normal Project"));
}

TEST_F(ProjectManagerTest, CreateInfoIsWrittenOnceAndEditInfoAtEverySave)
{
    std::unique_ptr<ProjectManager> manager(create());
    // This handle is taken before the save and still shows editInfo afterwards, because it refers
    // to the live node and is no snapshot.
    const QDomElement general = properties.firstChildElement("generalProperties");
    const QString created = general.firstChildElement("createInfo").text();
    // Anchored at both ends, so nothing may surround the stamp. The day needs two digits, so the
    // fifth is written 05, and weekday and month are three ASCII word characters each.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^NorvaltPLC Studio V1\.14\(\w{3} \w{3} \d\d \d\d:\d\d:\d\d \d{4}\)$)"))
                    .match(created)
                    .hasMatch())
        << created.toStdString();
    EXPECT_EQ(manager->createInfo(), created);
    manager->setProjectDescription(QStringLiteral("pump station"));
    ASSERT_TRUE(manager->saveProject());
    EXPECT_EQ(general.firstChildElement("createInfo").text(), created);
    EXPECT_EQ(general.firstChildElement("editInfo").text(), manager->editInfo());
    EXPECT_TRUE(manager->editInfo().startsWith("NorvaltPLC Studio V1.14("));
    // The description lives beside, not inside, the general properties.
    EXPECT_EQ(properties.firstChildElement("projectDescribe").text(), QStringLiteral("pump station"));
}

// Opening fills in what the properties lack, so createInfo and projectDescribe exist even for a
// project that was not created by this manager.
TEST_F(ProjectManagerTest, MissingGeneralPropertiesAreAddedBeforeTheFirstChild)
{
    // Without an element already there, generalProperties would come first wherever it was
    // inserted and the check of its position would prove nothing.
    properties.appendChild(projectFile.createElement(QStringLiteral("other")));
    writePlcXml(kFoldersProject);
    std::unique_ptr<ProjectManager> manager(open());
    EXPECT_EQ(properties.firstChildElement().tagName(), QStringLiteral("generalProperties"));
    EXPECT_FALSE(properties.firstChildElement("generalProperties").firstChildElement("createInfo").isNull());
    EXPECT_FALSE(properties.firstChildElement("projectDescribe").isNull());
}

TEST_F(ProjectManagerTest, FoldersAreShownAndWrittenBackAsRead)
{
    writePlcXml(kFoldersProject);
    std::unique_ptr<ProjectManager> manager(open());
    ASSERT_NE(manager->project(), nullptr);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree.topLevelItem(0);
    // Folders first, then the POUs the folders do not list, by item type.
    EXPECT_EQ(childTexts(root).mid(0, 4), (QStringList{"A", "Empty", "F", "Q"}));
    // Ghost gets no node, as no POU has that name.
    EXPECT_EQ(childTexts(root->child(0)), QStringList{"P"});
    EXPECT_EQ(root->child(1)->childCount(), 0);

    ASSERT_TRUE(manager->saveProject());
    const QDomElement folders =
        manager->project()->document().documentElement().firstChildElement(QStringLiteral("folders"));
    QString text;
    QTextStream stream(&text);
    // An indent of -1 makes Qt add no white space at all, which allows the exact string comparison
    // below.
    folders.save(stream, -1);
    // Ghost is gone from the written list, since folders are written from what the tree holds. F
    // and Q sit directly under the root and so appear in no folder, and the empty folder is kept.
    EXPECT_EQ(text, QStringLiteral("<folders><folder name=\"A\"><pou name=\"P\"/></folder><folder name=\"Empty\"/></folders>"));

    // Destroying the manager has to take its root item out of the shared tree. Otherwise the
    // reopened project would be a second top-level item and the count below would be 2.
    manager.reset();
    // The fixture lacks the xhtml declaration that the descriptions need.
    std::unique_ptr<ProjectManager> reopened(open());
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(childTexts(tree.topLevelItem(0)).mid(0, 2), (QStringList{"A", "Empty"}));
}

TEST_F(ProjectManagerTest, AnUnreadablePlcXmlLeavesTheManagerWithoutContent)
{
    // The empty array stands for a missing file: that round deletes plc.xml instead of writing an
    // empty one. The malformed text comes first, so there is a file to delete.
    for (const QByteArray &content : {QByteArray("<project><unclosed></project>"), QByteArray()}) {
        if (content.isEmpty())
            QFile::remove(dir.path() + QStringLiteral("/plc.xml"));
        else
            writePlcXml(content);
        QString error;
        QString password;
        // A manager is returned even when the content cannot be read, so callers must look at
        // project() and not at the returned pointer.
        std::unique_ptr<ProjectManager> manager(
            ProjectManager::openProject(path, password, &tree, &area, nullptr, properties, &error, &store));
        EXPECT_EQ(manager->project(), nullptr);
        EXPECT_EQ(tree.topLevelItemCount(), 0);
        // With no document loaded, a save has to report failure, and queries such as taskNames()
        // have to answer empty rather than reach into a null project.
        EXPECT_FALSE(manager->saveProject());
        EXPECT_TRUE(manager->taskNames().isEmpty());
    }
}

// The kind follows from where the project lies, here below cfg/Templates. Nothing else is
// asserted, not even that the template's content was loaded.
TEST_F(ProjectManagerTest, TemplateFolderMakesATemplateProject)
{
    path = QCoreApplication::applicationDirPath() + QStringLiteral("/cfg/Templates/Blinker/Blinker.vantrelprj");
    QString password;
    // Tree, area and error pointer may all be null, which lets a project be opened without any
    // user interface.
    std::unique_ptr<ProjectManager> manager(
        ProjectManager::openProject(path, password, nullptr, nullptr, nullptr, properties, nullptr, &store));
    EXPECT_EQ(manager->projectKind(), QStringLiteral("Template Project"));
}

TEST_F(ProjectManagerTest, PasswordEncryptsPlcXmlExceptForABuildSave)
{
    std::unique_ptr<ProjectManager> manager(create());
    manager->setPassword(QStringLiteral("pw"));
    const QString plc = dir.path() + QStringLiteral("/plc.xml");
    struct Case
    {
        bool forBuild;
        bool encrypted;
    };
    // The last case repeats the first to show that plain text written for a build does not stick:
    // the next ordinary save encrypts the file again. ENC1 at the start marks an encrypted file.
    for (const Case &c : {Case{false, true}, Case{true, false}, Case{false, true}}) {
        manager->setSavingForBuild(c.forBuild);
        ASSERT_TRUE(manager->saveProject());
        EXPECT_EQ(readFile(plc).startsWith("ENC1"), c.encrypted);
    }
    // Saving under another project path writes beside that path.
    QDir().mkpath(dir.path() + QStringLiteral("/other"));
    ASSERT_TRUE(manager->saveProject(dir.path() + QStringLiteral("/other/O.vantrelprj")));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/other/plc.xml")));
    QString error;
    // The save does not create missing directories, which is why the other directory was made
    // beforehand. The failure is reported both as false and as a text.
    EXPECT_FALSE(manager->saveProject(dir.path() + QStringLiteral("/missing/deeper/X.vantrelprj"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// A build save leaves plain text on disk and the manager remembers its bytes.
// protectBuildProgram() then encrypts exactly those bytes, so the file matches what the build read
// even if the project has changed since.
TEST_F(ProjectManagerTest, AfterABuildItsPlcXmlIsWrittenAgainOnlyToBeEncrypted)
{
    std::unique_ptr<ProjectManager> manager(create());
    const QString plc = dir.path() + QStringLiteral("/plc.xml");
    // The flag is reset after the save, so later saves are ordinary ones. The bytes returned are
    // what a build would have read.
    const auto buildSave = [&] {
        manager->setSavingForBuild(true);
        EXPECT_TRUE(manager->saveProject());
        manager->setSavingForBuild(false);
        return readFile(plc);
    };
    // Without a password the file the build read stands; what changed since is not written.
    const QByteArray read = buildSave();
    // Changes the document after the build save, so a fresh full save would give other bytes than
    // the ones just read.
    manager->project()->addCfcProgram(QStringLiteral("DuringTheBuild"));
    ASSERT_TRUE(manager->protectBuildProgram());
    EXPECT_EQ(readFile(plc), read);
    // With one, the same bytes encrypted.
    manager->setPassword(QStringLiteral("pw"));
    const QByteArray readPlain = buildSave();
    // Makes sure the build save was plain despite the password; without that the comparison after
    // decryption would mean little.
    ASSERT_FALSE(readPlain.startsWith("ENC1"));
    manager->project()->addCfcProgram(QStringLiteral("AlsoDuringTheBuild"));
    ASSERT_TRUE(manager->protectBuildProgram());
    ASSERT_TRUE(readFile(plc).startsWith("ENC1"));
    const QString decrypted = decryptFileToBytes(plc, QStringLiteral("pw"));
    // The plain bytes must form the end of the decrypted text; equality is not demanded, so
    // something may stand ahead of them. The next check shows that the program added in between
    // was left out.
    EXPECT_TRUE(decrypted.endsWith(QString::fromUtf8(readPlain)));
    EXPECT_FALSE(decrypted.contains(QStringLiteral("AlsoDuringTheBuild")));
    // With no build save before it, the project is saved as it stands, encrypted.
    ASSERT_TRUE(manager->protectBuildProgram());
    // The remembered bytes are used up by the first call, so this second one saves the current
    // document, which now holds the program added during the build.
    EXPECT_TRUE(decryptFileToBytes(plc, QStringLiteral("pw")).contains(QStringLiteral("AlsoDuringTheBuild")));

    // A build save whose plc.xml never reached the disk: its bytes are not written alone
    // afterwards, the project is saved whole, as it stands then.
    const QByteArray before = readFile(plc);
    {
        // The braces limit the fault to this one save. The protectBuildProgram() call after them
        // renames onto the same plc.xml and has to succeed.
        RenameFails faults(plc);
        manager->setSavingForBuild(true);
        EXPECT_FALSE(manager->saveProject());
        manager->setSavingForBuild(false);
    }
    // The failure comes at the rename, so the old encrypted file is left untouched, byte for byte.
    ASSERT_EQ(readFile(plc), before);
    manager->project()->addCfcProgram(QStringLiteral("AfterTheFailedSave"));
    ASSERT_TRUE(manager->protectBuildProgram());
    ASSERT_TRUE(readFile(plc).startsWith("ENC1"));
    // Had the bytes of the failed build save been kept, this program would be missing, because it
    // was added after them.
    EXPECT_TRUE(decryptFileToBytes(plc, QStringLiteral("pw")).contains(QStringLiteral("AfterTheFailedSave")));
}

TEST_F(ProjectManagerTest, GlobalVariableQueriesFollowTheBranchCodes)
{
    std::unique_ptr<ProjectManager> manager(create());
    GlobalVariableTableManager *list = manager->project()->globalRootManager()->tables().first();
    for (const auto &nt : {qMakePair(QStringLiteral("Start"), QStringLiteral("BOOL")),
                           qMakePair(QStringLiteral("Alarm"), QStringLiteral("BOOL")),
                           qMakePair(QStringLiteral("Level"), QStringLiteral("INT"))}) {
        Variable *v = list->createVariable(nt.first);
        v->setName(nt.first);
        v->setType(nt.second);
        // An index of -1 appends, so the table holds Start, Alarm, Level in that order.
        list->insertVariable(v, -1);
    }
    // The names come back sorted, not in table order, and Level is left out because it is an INT.
    EXPECT_EQ(manager->boolGlobalVariables(), (QStringList{"Alarm", "Start"}));
    const QMultiMap<QString, QString> found = manager->globalVariablesOfTypes({6, 2, 2}, {"BOOL", "INT"});
    // A QMultiMap keeps duplicates, so a count of 1 shows that Start is entered once although the
    // list of codes repeats 2.
    EXPECT_EQ(found.count(QStringLiteral("Start")), 1);
    EXPECT_EQ(found.value(QStringLiteral("Level")), QStringLiteral("INT"));
    // Level is an INT and still not found: the codes decide where to search, and the type list
    // filters only what lies there.
    EXPECT_TRUE(manager->globalVariablesOfTypes({1, 3}, {"INT"}).isEmpty());
    EXPECT_TRUE(manager->locateGlobalVariable(QStringLiteral("Level")));
    EXPECT_FALSE(manager->locateGlobalVariable(QStringLiteral("Nowhere")));
    ASSERT_NE(area.activeSubWindow(), nullptr);
    // The successful search opened the table's window, and the failed search for Nowhere left it
    // active.
    EXPECT_EQ(area.activeSubWindow()->windowTitle(), list->tableName());
}

TEST_F(ProjectManagerTest, OpeningAPouShowsItsEditorOnceAndTracksTheActivePou)
{
    std::unique_ptr<ProjectManager> manager(create());
    // The answer has to be set before newFunction(), which opens the dialog and blocks on its
    // result.
    answerNewPou(QStringLiteral("Scale"), 1);
    PouComponent *function = manager->newFunction();
    ASSERT_NE(function, nullptr);
    PouComponent *main = manager->findProgramComponent("main");
    main->doubleClicked();
    ASSERT_EQ(area.subWindowList().size(), 1);
    auto *sub = dynamic_cast<MdiSubWindowWithComponent *>(area.subWindowList().first());
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(qobject_cast<CfcProgramEditor *>(sub->widget()), nullptr);
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("main"));
    EXPECT_EQ(manager->activePou(), main->plcPou());
    EXPECT_NE(manager->activeMonitor(), nullptr);
    // The editor already exists, so it is reused and the window count stays at 1.
    main->doubleClicked();
    EXPECT_EQ(area.subWindowList().size(), 1);

    function->doubleClicked();
    EXPECT_EQ(area.subWindowList().size(), 2);
    // The active POU follows the active window: main's editor is still open but no longer counts.
    EXPECT_EQ(manager->activePou(), function->plcPou());
    EXPECT_EQ(manager->activeMonitor(), nullptr); // functions cannot be watched

    // Closing the project closes its editors with it.
    manager.reset();
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

// Ticks are sent by hand. sendEvent() delivers at once, so the request count is known without
// waiting for the real timer.
TEST_F(ProjectManagerTest, RefreshTicksRequestValuesOnlyForAWatchableActiveEditor)
{
    std::unique_ptr<ProjectManager> manager(create());
    int requests = 0;
    manager->setValueRequestHandler([&](QList<quint32>) { ++requests; });
    manager->setMonitorEnabled(true);
    ASSERT_GE(manager->monitorTimerId(), 0);
    QTimerEvent tick(manager->monitorTimerId());
    QCoreApplication::sendEvent(manager.get(), &tick);
    // Monitoring is on but no editor is open, so there is nothing to ask values for.
    EXPECT_EQ(requests, 0);
    manager->findProgramComponent("main")->doubleClicked();
    QCoreApplication::sendEvent(manager.get(), &tick);
    EXPECT_EQ(requests, 1);
    // The handler must compare timer ids, since an object can own several timers. A tick with a
    // foreign id adds no request.
    QTimerEvent other(manager->monitorTimerId() + 1000);
    QCoreApplication::sendEvent(manager.get(), &other);
    EXPECT_EQ(requests, 1);
    manager->setMonitorEnabled(false);
    // -1 means that no timer runs; code that matches ids relies on it not being a valid one.
    EXPECT_EQ(manager->monitorTimerId(), -1);
}

TEST_F(ProjectManagerTest, PouCommandsCheckNamesAndNumberCopies)
{
    std::unique_ptr<ProjectManager> manager(create());
    struct Case
    {
        const char *name;
        int language;
        bool made;
        const char *warning;
    };
    // The order matters: PUMP is refused only because Pump was made just before, and the
    // comparison ignores case. 1a fails because a name may not begin with a digit.
    for (const Case &c : {Case{"Pump", 2, true, ""}, Case{"PUMP", 1, false, "Object name already exist"},
                          Case{"1a", 1, false, "Invalid name"}}) {
        warnings.clear();
        // Checks the dialog's title and then passes the dialog on to the ordinary answer, whose
        // result decides whether it counts as accepted.
        prompts.onExec = [&](QDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Program"));
            return newPouAnswer(QString::fromLatin1(c.name), c.language == 2)(dialog);
        };
        ProgramPouComponent *node = manager->newProgram();
        EXPECT_EQ(node != nullptr, c.made) << c.name;
        // Joining makes no warning equal to the empty text and would show a second warning as
        // extra characters.
        EXPECT_EQ(warnings.join(QString()), QString::fromLatin1(c.warning));
        if (node)
            EXPECT_EQ(node->plcPou()->bodyManager()->bodyType(), c.language);
    }
    // The dialog offers two languages; the project refuses any other.
    QString error;
    EXPECT_EQ(manager->project()->addNewPou(PlcPou::ProgramPou_, 3, QStringLiteral("Third"), &error), nullptr);
    // The refusal is silent, so a caller has to test the pointer and cannot rely on an error text.
    EXPECT_TRUE(error.isEmpty());
    prompts.onExec = [](QDialog *) { return int(QDialog::Rejected); };
    EXPECT_EQ(manager->newFunctionBlock(), nullptr);

    manager->copyPou(QStringLiteral("main"));
    QStringList pasted;
    // One copy can be pasted repeatedly. Each paste takes the next free number: main is taken, so
    // main_1, then main_2.
    for (int i = 0; i < 2; ++i)
        if (PouComponent *node = manager->pastePou())
            pasted << node->plcPou()->name();
    EXPECT_EQ(pasted, (QStringList{"main_1", "main_2"}));
    // main, Pump, main_1 and main_2; the refused and cancelled commands left nothing behind.
    EXPECT_EQ(manager->pouComponents().size(), 4);

    // Accepts the dialog with an empty text. The accepted flag alone decides, so a folder with an
    // empty name is made.
    prompts.onText = [](const QString &title, const QString &label, const QString &, bool *accepted) {
        EXPECT_EQ(title, QStringLiteral("New Folder"));
        EXPECT_EQ(label, QStringLiteral("Name"));
        *accepted = true;
        return QString();
    };
    ProjectFolderComponent *folder = manager->newFolder();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->treeItem()->text(0), QString());
    EXPECT_EQ(folder->treeItem()->getType(), 1);
}

TEST_F(ProjectManagerTest, GotoPouPositionOpensTheNamedPouOnly)
{
    std::unique_ptr<ProjectManager> manager(create());
    manager->gotoPouPosition(QStringLiteral("nothing"), PouPosition{0, -1, QStringLiteral("x")});
    EXPECT_TRUE(area.subWindowList().isEmpty());
    // The name must match in case too, so MAIN opens no window.
    manager->gotoPouPosition(QStringLiteral("MAIN"), PouPosition{0, -1, QString()});
    EXPECT_TRUE(area.subWindowList().isEmpty());
    manager->gotoPouPosition(QStringLiteral("main"), PouPosition{0, -1, QString()});
    EXPECT_EQ(area.subWindowList().size(), 1);

    PlcPou *main = manager->findProgramComponent("main")->plcPou();
    // The variables are added while the editor is open, so its table has to pick them up. A takes
    // row 0 and B row 1.
    main->addVariable(QStringLiteral("A"), QStringLiteral("INT"));
    main->addVariable(QStringLiteral("B"), QStringLiteral("INT"));
    // A variable name in the position selects that variable's row; with an empty name, as above,
    // the call only opens the editor.
    manager->gotoPouPosition(QStringLiteral("main"), PouPosition{0, -1, QStringLiteral("B")});
    auto *editor = qobject_cast<PlcPouEditor *>(area.subWindowList().first()->widget());
    ASSERT_NE(editor, nullptr);
    auto *table = qobject_cast<QTableView *>(editor->varTableView());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 1);
}

// One deletion has to reach four places: the open editor, the list of components, the tree node
// and the pou element in the document. With its editor closed, the POU must also stop being the
// active one.
TEST_F(ProjectManagerTest, DeletingAPouRemovesItsNodeEditorAndElement)
{
    std::unique_ptr<ProjectManager> manager(create());
    PouComponent *main = manager->findProgramComponent("main");
    main->doubleClicked();
    manager->deletePou(main);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_TRUE(manager->pouComponents().isEmpty());
    EXPECT_EQ(manager->activePou(), nullptr);
    EXPECT_TRUE(manager->project()->pousElement().firstChildElement(QStringLiteral("pou")).isNull());
    EXPECT_FALSE(childTexts(tree.topLevelItem(0)).contains(QStringLiteral("main")));
}

TEST_F(ProjectManagerTest, RenamingAndDeletingAProgramKeepTheTasksInStep)
{
    std::unique_ptr<ProjectManager> manager(create());
    answerNewPou(QStringLiteral("Pump"), 1);
    ASSERT_NE(manager->newProgram(), nullptr);
    PouComponent *main = manager->findProgramComponent("main");
    main->doubleClicked();
    struct Case
    {
        const char *typed;
        bool accepted;
        const char *warning;
    };
    // The refused names come first, so the program is still called main until the last case. PUMP
    // clashes with Pump whatever the case of the letters, and a-b fails on the hyphen.
    for (const Case &c : {Case{"PUMP", false, "Object name already exist"}, Case{"a-b", false, "Invalid name"},
                          Case{"Cycle", true, ""}}) {
        warnings.clear();
        prompts.onText = [&](const QString &title, const QString &label, const QString &, bool *accepted) {
            EXPECT_EQ(title, QStringLiteral("Rename"));
            EXPECT_EQ(label, QStringLiteral("New Name:"));
            *accepted = true;
            return QString::fromLatin1(c.typed);
        };
        EXPECT_EQ(main->renameAction(), c.accepted) << c.typed;
        EXPECT_EQ(warnings.join(QString()), QString::fromLatin1(c.warning));
    }
    EXPECT_EQ(main->treeItem()->text(0), QStringLiteral("Cycle"));
    EXPECT_EQ(area.subWindowList().first()->windowTitle(), QStringLiteral("Cycle"));
    // The task refers to its programs by name, so a rename has to be carried into its list and its
    // child node, or it would still call for main.
    TaskComponent *task = manager->tasksComponent()->taskComponents().first();
    EXPECT_EQ(task->task()->programs(), QStringList{"Cycle"});
    EXPECT_EQ(task->treeItem()->child(0)->text(0), QStringLiteral("Cycle"));

    QStringList questions;
    bool answer = false;
    // answer is captured by reference, so setting it to true later makes the same handler confirm.
    prompts.onQuestion = [&](const QString &, const QString &text, QMessageBox::StandardButtons) {
        questions << text;
        return answer ? QMessageBox::Ok : QMessageBox::Cancel;
    };
    // Cancel gives false and leaves the program in place, so main can be used again for the second
    // attempt.
    EXPECT_FALSE(main->deleteMyselfAction());
    EXPECT_EQ(questions, QStringList{"Are you sure to delete the selected PLC object?\n\nType - PROGRAM\nName - Cycle"});
    answer = true;
    EXPECT_TRUE(main->deleteMyselfAction());
    EXPECT_EQ(manager->findProgramComponent("Cycle"), nullptr);
    // The task itself survives without programs. task is still used here, so deleting a program
    // must not rebuild the task components.
    EXPECT_TRUE(task->task()->programs().isEmpty());
    EXPECT_EQ(task->treeItem()->childCount(), 0);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(ProjectManagerTest, PousAndFoldersMoveOnlyWhereTheyMayAndTheTreeFollowsTheEditor)
{
    writePlcXml(kFoldersProject);
    std::unique_ptr<ProjectManager> manager(open());
    ASSERT_NE(manager->project(), nullptr);
    TreeItemWithComponent *root = manager->projectInfoComponent()->treeItem();
    auto *folderA = static_cast<TreeItemWithComponent *>(root->child(0));
    auto *folderEmpty = static_cast<TreeItemWithComponent *>(root->child(1));
    ASSERT_EQ(folderA->text(0), QStringLiteral("A"));
    PouComponent *q = nullptr;
    // Q is a function block and findProgramComponent() looks for programs, so it is searched for
    // among all POU components.
    for (PouComponent *node : manager->pouComponents())
        if (node->plcPou()->name() == QLatin1String("Q"))
            q = node;
    ASSERT_NE(q, nullptr);
    // createMimeData() hands over ownership, so the data is held in a unique_ptr and outlives the
    // checks and drops that use it.
    std::unique_ptr<QMimeData> qData(q->createMimeData());
    std::unique_ptr<QMimeData> folderData(
        static_cast<ProjectFolderComponent *>(folderA->getComponent())->createMimeData());
    struct Case
    {
        TreeItemWithComponent *target;
        TreeItemWithComponent *source;
        QMimeData *data;
        bool accepted;
    };
    // canDrop() changes nothing, so all cases run against the layout as loaded. The dragged item
    // and the payload have to agree: Q's item with the folder's data is refused, and so is data
    // without an item.
    for (const Case &c : {Case{folderA, q->treeItem(), qData.get(), true},
                          Case{root, q->treeItem(), qData.get(), false}, // already there
                          Case{folderA, q->treeItem(), folderData.get(), false}, // payload names a folder
                          Case{folderA, folderA, folderData.get(), false},
                          Case{folderEmpty, folderA, folderData.get(), true},
                          Case{folderA, nullptr, qData.get(), false}}) {
        EXPECT_EQ(c.target->getComponent()->canDrop(c.source, c.data), c.accepted);
    }
    folderA->getComponent()->dropItem(q->treeItem(), qData.get());
    EXPECT_EQ(q->treeItem()->parent(), folderA);
    // Moves A with its content, so P and the Q just dropped there go along into Empty.
    folderEmpty->getComponent()->dropItem(folderA, folderData.get());
    // A folder never goes into its own descendant.
    EXPECT_FALSE(folderA->getComponent()->canDrop(folderEmpty, folderData.get()));
    ASSERT_TRUE(manager->saveProject());
    QString text;
    QTextStream stream(&text);
    manager->project()->document().documentElement().firstChildElement(QStringLiteral("folders")).save(stream, -1);
    // The document follows the tree only at the save: A is nested in Empty, with Q behind P
    // because it was dropped later.
    EXPECT_EQ(text, QStringLiteral("<folders><folder name=\"Empty\"><folder name=\"A\"><pou name=\"P\"/><pou name=\"Q\"/>"
                                   "</folder></folder></folders>"));

    q->doubleClicked();
    // Opening an editor selects the node of its POU, although the node now lies two folders deep.
    EXPECT_TRUE(q->treeItem()->isSelected());
}

TEST_F(ProjectManagerTest, FolderExportsItsPousAsALibraryThatImportsAgain)
{
    writePlcXml(kFoldersProject);
    std::unique_ptr<ProjectManager> manager(open());
    TreeItemWithComponent *root = manager->projectInfoComponent()->treeItem();
    auto *folderA = static_cast<ProjectFolderComponent *>(static_cast<TreeItemWithComponent *>(root->child(0))->getComponent());
    auto *empty = static_cast<ProjectFolderComponent *>(static_cast<TreeItemWithComponent *>(root->child(1))->getComponent());
    const QString library = dir.path() + QStringLiteral("/A.poulib");
    // With no POU to export the call fails and leaves no file, rather than writing an empty
    // library.
    EXPECT_FALSE(empty->exportPous(library));
    EXPECT_FALSE(QFile::exists(library));
    EXPECT_FALSE(folderA->exportPous(dir.path() + QStringLiteral("/missing/A.poulib")));
    ASSERT_TRUE(folderA->exportPous(library));
    const QByteArray text = readFile(library);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project"));
    QDomDocument doc;
    // The second argument turns on namespace processing; without it namespaceURI() would be empty.
    ASSERT_TRUE(doc.setContent(text, true));
    EXPECT_EQ(doc.documentElement().namespaceURI(), QStringLiteral("http://www.plcopen.org/xml/tc6_0201"));
    // In a library pous lies directly below the root element, unlike in plc.xml, where it is
    // inside types.
    const QDomNodeList pous = doc.documentElement().firstChildElement("pous").elementsByTagName("pou");
    // Only P is exported: Ghost names no POU, and Q and F lie outside the folder.
    ASSERT_EQ(pous.size(), 1);
    EXPECT_EQ(pous.at(0).toElement().attribute("name"), QStringLiteral("P"));

    // Importing it back into a folder gives a numbered copy there.
    manager->importPous(library, empty->treeItem());
    // P still exists in folder A and names are unique across the project, not per folder, so the
    // import becomes P_1.
    ASSERT_EQ(empty->treeItem()->childCount(), 1);
    EXPECT_EQ(empty->treeItem()->child(0)->text(0), QStringLiteral("P_1"));
    const int before = manager->pouComponents().size();
    manager->importPous(dir.path() + QStringLiteral("/missing.poulib"), root);
    // An import from a missing file adds nothing and leaves the project as it was.
    EXPECT_EQ(manager->pouComponents().size(), before);
}

TEST_F(ProjectManagerTest, ProgramsDroppedOnATaskRunThere)
{
    std::unique_ptr<ProjectManager> manager(create());
    answerNewPou(QStringLiteral("Helper"), 1);
    PouComponent *fb = manager->newFunctionBlock();
    ASSERT_NE(fb, nullptr);
    TaskComponent *task = manager->tasksComponent()->taskComponents().first();
    PouComponent *main = manager->findProgramComponent("main");
    // Empty on purpose: a task judges a drop by the dragged tree item, so the payload is not
    // needed.
    QMimeData none;
    EXPECT_TRUE(task->canDrop(main->treeItem(), &none));
    EXPECT_FALSE(task->canDrop(fb->treeItem(), &none));
    EXPECT_FALSE(task->canDrop(nullptr, &none));
    task->dropItem(main->treeItem(), &none);
    // A new project already runs main on this task. The drop adds a second instance, so a program
    // may be listed more than once.
    EXPECT_EQ(task->task()->programs(), (QStringList{"main", "main"}));
    EXPECT_EQ(task->treeItem()->childCount(), 2);
    // The same rule holds without a drag: a name that belongs to a function block, or an empty
    // one, is refused.
    EXPECT_FALSE(task->addProgramInstance(QStringLiteral("Helper")));
    EXPECT_FALSE(task->addProgramInstance(QString()));
}

TEST_F(ProjectManagerTest, TheProjectNodeOpensItsPropertyFrame)
{
    std::unique_ptr<ProjectManager> manager(create());
    manager->projectInfoComponent()->doubleClicked();
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_NE(qobject_cast<ProjectPropertyFrame *>(area.subWindowList().first()->widget()), nullptr);
    EXPECT_EQ(area.subWindowList().first()->windowTitle(), QStringLiteral("P.vantrelprj"));
    // The property frame belongs to the project just as the editors do and has to close with it.
    manager.reset();
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(ProjectManagerTest, PouEventsClimbToTheReceiverGivenToTheNodes)
{
    // Declared before the manager, so it is destroyed after it and stays valid for events sent
    // until then. It stores the type and not the pointer, because the events live on the caller's
    // stack.
    struct Receiver : VantixEventInterface
    {
        void handleVantixEvent(VantixEvent *event) override { types << event->type(); }
        QList<int> types;
    } receiver;
    // create() passes a null receiver, so the project is created directly here.
    std::unique_ptr<ProjectManager> manager(
        ProjectManager::createProject(path, &tree, &area, &receiver, properties, nullptr, &store, &prompts));
    PlcPou *main = manager->findProgramComponent("main")->plcPou();
    UndoStateChangEvent clean(UndoStateChangEvent::Clean, true);
    // The event is handed to the POU and has to climb through its tree node to reach the receiver.
    main->handleVantixEvent(&clean);
    EXPECT_EQ(receiver.types, QList<int>{VantixEvent::UndoStateChange});

    // Without a node the event goes nowhere.
    PlcPou *loose = manager->project()->addCfcFunctionBlock(QStringLiteral("Loose"));
    UndoStateChangEvent undo(UndoStateChangEvent::Undo, false);
    loose->handleVantixEvent(&undo);
    // Added through the project and not through a manager command, the block has no tree node. The
    // list still holds only the first event.
    EXPECT_EQ(receiver.types.size(), 1);
}
