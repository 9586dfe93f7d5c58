// The project roads of the File menu on the assembled IDE, as a user walks
// them: a password set, the project reopened with it, the password removed;
// a POU kept by Return on its delete question and deleted by OK;
// Save As into a folder the user names; the controller model switched; a
// global variable list filled from a CSV file through its node's menu.
#include "AssembledApp.h"
#include "RoadDialogs.h"
#include "RoadLadder.h"

#include "app/ApplicationAssembly.h"
#include "foundation/AppSettings.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "shell/SecurityConfigDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// A file that cannot be opened gives an empty array, so a missing file fails the checks that look
// for content instead of stopping the test here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The project files a password protects.
const char *const protectedFiles[] = {"/Blinker.vantrelprj", "/plc.xml", "/display.xml"};

// The password prompt of an encrypted project: the password typed, OK.
road::Answers::Step typePassword(const QString &password)
{
    // The password is captured by value because the step runs long after typePassword() has
    // returned. It returns true only once it has typed and clicked; a window with another title,
    // or one without the line edit, is left untouched and gets false.
    return [password](QWidget *w) {
        if (w->windowTitle() != QLatin1String("Decode"))
            return false;
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        if (!edit)
            return false;
        road::retype(edit, password);
        road::clickOk(w);
        return true;
    };
}

// The security dialog: protection chosen on its radio button, the passwords typed, OK.
road::Answers::Step protect(const QString &current, const QString &password)
{
    // The new password picks the branch: protect("", "Pa55word!x") sets a first password,
    // protect("nope", "Other#123") tries a change, and protect("", "") removes the protection.
    return road::answer<SecurityConfigDialog>([current, password](SecurityConfigDialog *dialog) {
        if (password.isEmpty()) {
            road::clickRadio(dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_NoProtection")));
        } else {
            road::clickRadio(dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_Encryption")));
            // With no current password given the field is not touched, as when a project gets its
            // first password.
            if (!current.isEmpty())
                road::retype(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_CurrentPassword")), current);
            road::retype(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_NewPassword")), password);
            road::retype(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_ConfirmNewPassword")), password);
        }
        road::clickOk(dialog);
    });
}

// Each test gets its own fixture and so a fresh copy of the template in a new temporary folder.
// The control and the application settings outlive the test, so TearDown has to put back what the
// test changed in them.
class ProjectRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        control = road::assembly()->control();
        ASSERT_FALSE(control->isProjectOpen());
        ASSERT_TRUE(base.isValid());
        // Taken before any dialog runs, since opening and saving under the temporary folder may
        // move both directories; TearDown writes them back.
        lastOpenDir = AppSettings::instance()->getLastOpenDir();
        lastProjectDir = AppSettings::instance()->getLastProjectDir();
        folder = base.filePath(QStringLiteral("Blinker"));
        file = folder + QStringLiteral("/Blinker.vantrelprj");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The macro has to expand to a string literal: the preprocessor joins it with the path
        // after it inside QStringLiteral.
        ASSERT_TRUE(road::copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), folder));
    }
    void TearDown() override
    {
        // The project is closed while its files still exist; the temporary folder goes only when
        // the fixture is destroyed, after TearDown.
        control->closeProject();
        for (const QString &p : AppSettings::instance()->getRecentProjects()) {
            // Only entries below this test's folder are dropped, so the rest of the recent list
            // stays.
            if (p.startsWith(base.path()))
                AppSettings::instance()->removeRecentProject(p);
        }
        AppSettings::instance()->setLastOpenDir(lastOpenDir);
        AppSettings::instance()->setLastProjectDir(lastProjectDir);
    }

    // The project opened through the File menu's open dialog, the answers after it given in turn.
    void openThroughTheMenu(const QString &path, const QList<road::Answers::Step> &then = {})
    {
        // The answers are queued before the press, in the order the windows appear, so that each
        // dialog finds its answer waiting when it opens.
        road::Answers::push(QStringLiteral("open dialog"), road::chooseFile(path));
        for (const road::Answers::Step &step : then)
            road::Answers::push(QStringLiteral("after the open"), step);
        road::press(QStringLiteral("action_open_project"));
        // The callers check the outcome themselves, because after a wrong password the project
        // must stay closed.
        road::waitForAnswers();
    }
    // The close entry of the File menu, its save question (asked when a save would change a file) answered No.
    void closeThroughTheMenu()
    {
        road::whateverIsAsked(QMessageBox::No, [] { road::action(QStringLiteral("Close Project"))->trigger(); });
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_FALSE(control->isProjectOpen());
    }

    MainProcessControl *control = nullptr;
    // Deletes the folder and everything below it, saved copies included, when the fixture is
    // destroyed.
    QTemporaryDir base;
    QString folder;
    QString file;
    QString lastOpenDir;
    QString lastProjectDir;
};

} // namespace

TEST_F(ProjectRoad, APasswordIsSetAskedAtTheReopenAndRemoved)
{
    openThroughTheMenu(file);
    ASSERT_TRUE(control->isProjectOpen());
    // Shows that the files start out plain, so the ENC1 prefix found later must come from the
    // security dialog.
    for (const char *name : protectedFiles)
        ASSERT_FALSE(readAll(folder + QLatin1String(name)).startsWith("ENC1")) << name;

    road::Answers::push(QStringLiteral("security dialog"), protect(QString(), QStringLiteral("Pa55word!x")));
    road::press(QStringLiteral("Security"));
    ASSERT_TRUE(road::waitForAnswers());
    // Read while the project is still open and without a save in between: accepting the dialog
    // must itself rewrite all three files.
    for (const char *name : protectedFiles)
        EXPECT_TRUE(readAll(folder + QLatin1String(name)).startsWith("ENC1")) << name;
    closeThroughTheMenu();

    // A wrong password is told and opens nothing; the right one opens the project.
    QStringList told;
    // Two answers follow the open dialog: the prompt gets the wrong password, then the message box
    // is closed with OK and its text lands in told.
    openThroughTheMenu(file, {typePassword(QStringLiteral("wrong")), road::clickButton(QMessageBox::Ok, &told)});
    EXPECT_FALSE(control->isProjectOpen());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("is not correct"))) << told.first().toStdString();
    openThroughTheMenu(file, {typePassword(QStringLiteral("Pa55word!x"))});
    ASSERT_TRUE(control->isProjectOpen());

    // A change needs the current password: a wrong one is told and changes nothing.
    told.clear();
    road::Answers::push(QStringLiteral("security dialog"), protect(QStringLiteral("nope"), QStringLiteral("Other#123")));
    road::Answers::push(QStringLiteral("wrong current password"), road::clickButton(QMessageBox::Ok, &told));
    // The refused change leaves the security dialog open, so a third answer has to cancel it;
    // otherwise the press would not come to an end.
    road::Answers::push(QStringLiteral("dialog cancelled"), road::answer<SecurityConfigDialog>([](SecurityConfigDialog *d) {
        QTest::mouseClick(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }));
    road::press(QStringLiteral("Security"));
    ASSERT_TRUE(road::waitForAnswers());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("current password is not correct"))) << told.first().toStdString();
    // Still the password the project was opened with, not the refused Other#123.
    EXPECT_EQ(control->getProjectPassword(), QStringLiteral("Pa55word!x"));

    // Removed: the files are plain again and the reopen asks for nothing.
    road::Answers::push(QStringLiteral("security dialog"), protect(QString(), QString()));
    road::press(QStringLiteral("Security"));
    ASSERT_TRUE(road::waitForAnswers());
    for (const char *name : protectedFiles)
        EXPECT_FALSE(readAll(folder + QLatin1String(name)).startsWith("ENC1")) << name;
    closeThroughTheMenu();
    // No password step is queued this time, so the project can open only if no prompt comes up.
    openThroughTheMenu(file);
    EXPECT_TRUE(control->isProjectOpen());
    EXPECT_TRUE(control->getProjectPassword().isEmpty());
}

TEST_F(ProjectRoad, SaveAsWritesTheCopyWhereTheUserSaysAndOpensIt)
{
    openThroughTheMenu(file);
    ASSERT_TRUE(control->isProjectOpen());
    // Kept from before Save As, to show at the end that the source project was not written to.
    const QByteArray original = readAll(folder + QStringLiteral("/plc.xml"));
    road::Answers::push(QStringLiteral("save as dialog"), road::nameProject(QStringLiteral("Copy"), base.path()));
    road::press(QStringLiteral("Save Project As..."));
    ASSERT_TRUE(road::waitForAnswers());
    // The name becomes both a new folder and the file name: "Copy" in the base folder gives
    // Copy/Copy.vantrelprj.
    const QString copy = base.filePath(QStringLiteral("Copy/Copy.vantrelprj"));
    // The path changes once the copy is the open project, so the checks below wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->getProjectFilePath() == copy; }, 30000))
        << control->getProjectFilePath().toStdString();
    for (const char *name : {"/plc.xml", "/display.xml"})
        EXPECT_TRUE(QFileInfo(base.filePath(QStringLiteral("Copy")) + QLatin1String(name)).isFile()) << name;
    EXPECT_TRUE(readAll(base.filePath(QStringLiteral("Copy/plc.xml"))).contains("name=\"main\""));
    // The newest project comes first; value(0) gives an empty string on an empty list instead of
    // going out of range.
    EXPECT_EQ(AppSettings::instance()->getRecentProjects().value(0), copy);
    EXPECT_EQ(readAll(folder + QStringLiteral("/plc.xml")), original);
}

TEST_F(ProjectRoad, ReturnOnThePouDeleteQuestionKeepsThePouAndOkDeletesIt)
{
    openThroughTheMenu(file);
    ASSERT_TRUE(control->isProjectOpen());
    ASSERT_TRUE(road::treeItem(QStringLiteral("main")));
    QString asked;
    int defaultButton = QMessageBox::NoButton;
    // Keeping comes before deleting, because the second pass removes the node both passes need.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK clicked" : "Return pressed");
        road::Answers::push(QStringLiteral("POU menu"), road::chooseMenuEntry(QStringLiteral("Delete")));
        road::Answers::push(QStringLiteral("delete question"),
                            road::answerQuestion(&asked, &defaultButton, ok ? QMessageBox::Ok : QMessageBox::NoButton));
        road::contextMenuOn(road::treeItem(QStringLiteral("main")));
        ASSERT_TRUE(road::waitForAnswers());
        EXPECT_TRUE(asked.startsWith(QLatin1String("Are you sure to delete the selected PLC object?"))) << asked.toStdString();
        // Cancel as the default button is why Return keeps the POU. The variable starts as
        // NoButton, so a question never read cannot pass.
        EXPECT_EQ(defaultButton, int(QMessageBox::Cancel));
        // The first pass expects the node still there (ok is false), the second expects it gone
        // (ok is true).
        EXPECT_EQ(road::treeItem(QStringLiteral("main")) == nullptr, ok);
    }
}

TEST_F(ProjectRoad, SwitchingTheModelRewritesTheConfigurationAndReopens)
{
    openThroughTheMenu(file);
    ASSERT_TRUE(control->isProjectOpen());
    const QString target = QStringLiteral("NOXA-3DE-24164");
    QStringList asked;
    road::Answers::push(QStringLiteral("save as first?"), road::clickButton(QMessageBox::No, &asked));
    road::Answers::push(QStringLiteral("switch dialog"), road::switchModelTo(target));
    // Only an address to compare with later; the object may be deleted by the reopen, so it must
    // never be dereferenced.
    const void *before = control->getAppManager();
    road::press(QStringLiteral("Switch device type"));
    ASSERT_TRUE(road::waitForAnswers());
    EXPECT_EQ(asked.size(), 1);
    // Polls the file on disk. A read that catches it missing or half written yields no matching
    // attribute, and the next poll tries again.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QDomDocument d;
        d.setContent(readAll(file));
        return d.documentElement().firstChildElement(QStringLiteral("configuration")).attribute(QStringLiteral("deviceTypeName")) == target;
    }, 30000));
    // Opened again as saved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->isProjectOpen() && control->getAppManager() != before; }, 30000));
    QDomDocument saved;
    saved.setContent(readAll(file));
    // The switch changes deviceTypeName on the configuration element, while deviceName on the root
    // keeps the earlier model.
    EXPECT_EQ(saved.documentElement().attribute(QStringLiteral("deviceName")), QStringLiteral("NOXA-2DE-16124"));
}

TEST_F(ProjectRoad, AGlobalListImportedFromACsvFileIsSavedWithTheProject)
{
    openThroughTheMenu(file);
    ASSERT_TRUE(control->isProjectOpen());
    const QString csvPath = base.filePath(QStringLiteral("gvl.csv"));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // Grid's bounds hold a comma and its description a comma, doubled quotes and a line break, all
    // inside quotes. The three lines after the header are therefore two records, Grid and Level.
    csv.write("Name,Type,Address,Array,Init value,Attribute,Description\r\n"
              "Grid,INT,,\"[-2..2 ,0..1]\",,retain,\"rows, columns and \"\"cells\"\"\nsecond line\"\r\n"
              "Level,DINT,%MD0.0,No,7,,plain\r\n");
    // Closing flushes the buffered rows to disk before the import reads them.
    csv.close();
    QTabBar *tabs = road::window()->tabWidget()->tabBar();
    // Tab indexes start at 0, so this clicks the second tab before GVL_1 is looked up.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    QTreeWidgetItem *gvl = road::treeItem(QStringLiteral("GVL_1"));
    ASSERT_TRUE(gvl);
    road::Answers::push(QStringLiteral("list menu"), road::chooseMenuEntry(QStringLiteral("Import")));
    road::Answers::push(QStringLiteral("file dialog"), road::chooseFile(csvPath));
    road::contextMenuOn(gvl);
    ASSERT_TRUE(road::waitForAnswers());
    // The list's node shows what came in; the save writes it.
    ASSERT_TRUE(QTest::qWaitFor([gvl] { return gvl->childCount() == 2; }, 5000)) << gvl->childCount();
    road::press(QStringLiteral("action_save_project"));
    const QByteArray saved = readAll(folder + QStringLiteral("/plc.xml"));
    // "second line" stands after the line break in Grid's description, so finding it shows that
    // the quoted field was read to its end.
    for (const char *name : {"name=\"Grid\"", "name=\"Level\"", "%MD0.0", "second line"})
        EXPECT_TRUE(saved.contains(name)) << name;
}
