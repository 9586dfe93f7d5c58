// End to end: a copy of the Blinker template whose program is edited in its
// variable table and whose GVL_1 is filled by a CSV import is saved, and its
// plc.xml converts with pouconv and compiles with iec2c.
#include "TestSupport.h"

#include "shell/AppManager.h"
#include "tree/GlobalRootComponent.h"
#include "tree/GlobalVarTableComponent.h"
#include "variables/GlobalVariableTableManager.h"
#include "variables/LocalVarTableManager.h"
#include "project/Project.h"
#include "tree/ProjectManager.h"
#include "foundation/PublicResource.h"
#include "core/tests/ScriptedPrompts.h"
#include "compile/Workbench.h"
#include "project/VarBranchManagers.h"
#include "variables/ui/VarTableModel.h"
#include "variables/ui/VarTableView.h"
#include "variables/Variable.h"
#include "project/plc_pou.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The program's workbench, made in main(): the program folder and catalogues the projects read.
Workbench *theWorkbench = nullptr;
const std::string A = NOXA_DIST_DIR;

// Copies the files directly in the folder and no subfolders. QFile::copy does not overwrite, so a
// name already present in the target ends the copy with false, leaving the files copied before it
// in place.
bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    return true;
}

// Writes a cell through the model's edit role, the way an item delegate does. The column is looked
// up in columnIds because its position in the table need not equal its enum value.
bool edit(VarTableModel *model, int row, VarColumn column, const QVariant &value)
{
    return model->setData(model->index(row, model->columnIds().indexOf(column)), value, Qt::EditRole);
}
} // namespace

// The steps build on one another: copy and load the template, edit the program's table, import the
// global list, save, then run the two converters on the saved file. A failed ASSERT stops the
// chain where later steps would have nothing to work on.
TEST(VariableTableChain, EditedProgramAndImportedGlobalListConvertAndCompile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/Blinker");
    ASSERT_TRUE(copyFolder(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), folder));
    ScriptedPrompts userPrompts;
    // The project gets the prompts by reference. They are declared before app and are therefore
    // destroyed after it.
    std::unique_ptr<AppManager> app(
        AppManager::loadProject(*theWorkbench, nullptr, folder + QStringLiteral("/Blinker.vantrelprj"), userPrompts));
    ASSERT_NE(app, nullptr);
    Project *project = app->getProjectManager()->project();

    // The program, edited in its table as the user would.
    LocalVarTableManager *table = project->findPou(QStringLiteral("main"))->variableTableManager();
    std::unique_ptr<VarTableView> view(table->createView(userPrompts));
    VarTableModel *model = table->model();
    // The old row count is also the index of the appended row: with 2 rows before, the new one is
    // row 2.
    const int before = model->rowCount();
    model->appendVar();
    ASSERT_EQ(model->rowCount(), before + 1);
    EXPECT_TRUE(edit(model, before, NameColumn, QStringLiteral("Speed")));
    EXPECT_TRUE(edit(model, before, TypeColumn, QStringLiteral("DINT")));
    EXPECT_TRUE(edit(model, before, InitValueColumn, QStringLiteral("12")));
    // Row 0 came with the template, so this covers a change to an existing variable besides the
    // new one.
    EXPECT_TRUE(edit(model, 0, DescriptionColumn, QStringLiteral("counts the flashes")));

    // GVL_1, filled from a file through its node in the tree, which asks the project's prompts.
    const QString path = dir.path() + QStringLiteral("/gvl.csv");
    // The answer to the file dialog is scripted: whatever title and filter are passed, the import
    // gets this path.
    userPrompts.onOpenFile = [&path](const QString &, const QString &, const QString &) { return path; };
    QStringList warnings;
    userPrompts.onWarning = [&warnings](const QString &, const QString &text) { warnings << text; };
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The Grid row holds what a plain split at commas and line ends would break: array bounds with
    // a comma, and a description with a comma, doubled quotes and a line feed, which is still part
    // of the same record. The Level row is unquoted and carries an address and an initial value.
    csv.write("Name,Type,Address,Array,Init value,Attribute,Description\r\n"
              "Grid,INT,,\"[-2..2 ,0..1]\",,retain,\"rows, columns and \"\"cells\"\"\nsecond line\"\r\n"
              "Level,DINT,%MD0.0,No,7,,plain\r\n");
    // Closing flushes the buffered text, so the import below reads the whole file.
    csv.close();
    GlobalVariableTableManager *gvl = project->globalRootManager()->tables().first();
    const QList<GlobalVarTableComponent *> nodes = app->getProjectManager()->globalRootComponent()->listComponents();
    ASSERT_FALSE(nodes.isEmpty());
    // The node has to stand for the same list as gvl, or the checks after the import would look at
    // the wrong table.
    ASSERT_EQ(nodes.first()->variableTableManager(), gvl);
    nodes.first()->importGlobarVar();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_TRUE(userPrompts.asked.contains(QStringLiteral("open file: Import Field: Import Field(*.csv)")))
        << userPrompts.asked.join('\n').toStdString();
    // Two records, although the text has three line breaks after the header; the check also guards
    // the access to element 0 below.
    ASSERT_EQ(gvl->variablesRef().size(), 2);
    EXPECT_EQ(gvl->variablesRef().at(0)->description(), QStringLiteral("rows, columns and \"cells\"\nsecond line"));
    ASSERT_TRUE(app->saveProject());
    // The view goes first, as it shows a table that belongs to the loaded project.
    view.reset();
    app.reset();

    // From here on the project is closed, and the checks rest only on what the save wrote to disk.
    const std::string B = dir.path().toStdString();
    const std::string plcXml = folder.toStdString() + "/plc.xml";
    const std::string xml = twtest::readFile(plcXml);
    EXPECT_NE(xml.find("name=\"Speed\""), std::string::npos);
    EXPECT_NE(xml.find("name=\"Grid\""), std::string::npos);
    const twtest::StepResult converted = twtest::runStep(A + "/xml2bin/pouconv/pouconv", {plcXml, B + "/plc.st"});
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    const std::string st = twtest::readFile(B + "/plc.st");
    // The bounds were imported as "[-2..2 ,0..1]"; the blank before the comma has to be gone in
    // the generated text.
    EXPECT_NE(st.find("ARRAY [-2..2,0..1] OF INT"), std::string::npos) << st;
    const twtest::StepResult compiled = twtest::runStep(
        A + "/xml2bin/matiec/iec2c", {"-I", A + "/xml2bin/matiec/lib", "-T", B, B + "/plc.st"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.output << st;
    // Upper-casing the list makes the searches below independent of the letter case that iec2c
    // writes.
    QString variables = QString::fromStdString(twtest::readFile(B + "/VARIABLES.csv")).toUpper();
    // The first element has the lower bound of both dimensions, -2 and 0, which shows that the
    // negative bound survived the whole chain.
    EXPECT_TRUE(variables.contains(QStringLiteral("CONFIG0.RES0.GRID[-2,0]"))) << variables.toStdString();
    EXPECT_TRUE(variables.contains(QStringLiteral("CONFIG0.RES0.LEVEL"))) << variables.toStdString();
    // Searched from the dot on, so the checks do not depend on the instance path before it. COUNT
    // and LAMP are not added by this test and have to come through from the template.
    for (const char *name : {".SPEED", ".COUNT", ".LAMP"})
        EXPECT_TRUE(variables.contains(QLatin1String(name))) << name << variables.toStdString();
}

int main(int argc, char **argv)
{
    // Sends QStandardPaths to test locations, away from the user's own settings; it has to come
    // before anything asks for a path.
    QStandardPaths::setTestModeEnabled(true);
    // Qt reads the platform when the application object is made, so it is set before that; no
    // display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedPrompts quiet;
    PublicResource resource(QStringLiteral(NOXA_DIST_DIR), &quiet);
    Workbench workbench(resource);
    theWorkbench = &workbench;
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The workbench is a local of main, so the global pointer is cleared before it goes out of
    // scope.
    theWorkbench = nullptr;
    // Done by hand while the workbench, the resource and the application object still exist; they
    // are destroyed in that order after the return.
    resource.shutdownThreads(2000);
    return result;
}
