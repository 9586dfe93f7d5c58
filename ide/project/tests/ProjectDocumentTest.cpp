/*
 * Checks the project document as a whole: what a new project contains, what loading adds or
 * merges, and what comes back after saving and reading again. The usual path is to edit through
 * the POU, global variable and task managers, call save() to bring the DOM up to date, then
 * inspect the document or load it into a second project. Other tests cover user library copies,
 * rename synchronisation and name checks across lists. A test that reloads uses one
 * PouInterfaceStore for both projects, so the store sees the blocks of both.
 */
#include <gtest/gtest.h>

#include "variables/GlobalVariableTableManager.h"
#include "variables/LocalVarTableManager.h"
#include "project/PlcDocumentFile.h"
#include "project/ProjectFolders.h"
#include "foundation/SharedTables.h"
#include "project/TaskConfig.h"
#include "project/TaskConfigManager.h"
#include "TestSupport.h"
#include "project/UserLibraryPous.h"
#include "foundation/Utils.h"
#include "project/VarBranchManagers.h"
#include "variables/Variable.h"
#include "project/plc_pou.h"

#include <QTemporaryDir>

#include <memory>

namespace {
// createVariable may change a name to keep it unique, as "pump" becomes "pump1" in a later test,
// so setName puts the wanted one back. Index -1 appends, which is why the tests can rely on
// insertion order. The returned pointer belongs to the table from then on.
Variable *addGlobal(GlobalVariableTableManager *table, const QString &name, const QString &attribute = "---")
{
    Variable *v = table->createVariable(name);
    v->setName(name);
    v->setAttribute(attribute);
    table->insertVariable(v, -1);
    return v;
}
} // namespace

TEST(ProjectDocument, NewProjectSkeleton)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> project(Project::createNew(nullptr, &store));
    project->save();
    const QDomDocument doc = project->document();
    const QString text = PlcDocumentFile::serialize(doc);
    // The serialized text starts directly with the root element and has no XML declaration.
    EXPECT_FALSE(text.startsWith("<?xml"));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "project");
    EXPECT_EQ(root.attribute("xmlns"), "http://www.plcopen.org/xml/tc6_0201");
    EXPECT_EQ(root.attribute("xmlns:xhtml"), "http://www.w3.org/1999/xhtml");
    EXPECT_EQ(childTags(root), (QStringList {"fileHeader", "contentHeader", "types", "instances", "folders"}));
    const QDomElement types = root.firstChildElement("types");
    EXPECT_EQ(childTags(types), (QStringList {"dataTypes", "pous"}));
    const QDomElement main = types.firstChildElement("pous").firstChildElement();
    EXPECT_EQ(main.attribute("name"), "main");
    EXPECT_EQ(main.attribute("pouType"), "program");
    EXPECT_EQ(childTags(main), (QStringList {"interface", "body"}));
    EXPECT_EQ(childTags(main.firstChildElement("body")), QStringList {"FBD"});

    const QDomElement configuration
        = root.firstChildElement("instances").firstChildElement("configurations").firstChildElement("configuration");
    EXPECT_EQ(configuration.attribute("name"), "Config0");
    const QDomElement resource = configuration.firstChildElement("resource");
    EXPECT_EQ(resource.attribute("name"), "Res0");
    // The word in brackets comes from the Type attribute of the list. A user list without
    // variables is saved under the tag EmptyGlobalVars; once it holds some, the tag is globalVars.
    // The order counts too, with the task after the lists.
    EXPECT_EQ(childTags(resource),
        (QStringList {"EmptyGlobalVars[globalVars]", "globalVars[ioMappingVars]", "globalVars[fieldVars]", "task"}));
    EXPECT_EQ(resource.firstChildElement().attribute("name"), "GVL_1");
    const QDomElement task = resource.firstChildElement("task");
    EXPECT_EQ(task.attribute("name"), "task0");
    EXPECT_EQ(task.attribute("priority"), "0");
    EXPECT_EQ(task.attribute("interval"), "T#20ms");
    // A cyclic task is described by its interval. The "single" attribute belongs to tasks started
    // by a variable, so it must be absent here, not empty.
    EXPECT_FALSE(task.hasAttribute("single"));
    const QDomElement instance = task.firstChildElement("pouInstance");
    EXPECT_EQ(instance.attribute("name"), "instance0");
    EXPECT_EQ(instance.attribute("typeName"), "main");
    EXPECT_EQ(project->taskNames(), QStringList {"task0"});
}

TEST(ProjectDocument, MissingStatusListIsMadeAndLeftOutAgain)
{
    PouInterfaceStore store;
    // The resource has just the I/O mapping list and a task. Loading adds the four other built-in
    // lists ahead of the task.
    const QDomDocument doc = parseDocument(
        minimalProject("", "<globalVars Type=\"ioMappingVars\"/><task name=\"t\" priority=\"0\" interval=\"T#1s\"/>"));
    std::unique_ptr<Project> project(Project::load(doc, nullptr, &store));
    const QDomElement resource = project->resourceElement();
    EXPECT_EQ(childTags(resource),
        (QStringList {"globalVars[ioMappingVars]", "globalVars[modbusDiagVars]", "globalVars[fieldVars]",
            "globalVars[extStatusVars]", "globalVars[targetVars]", "task"}));
    project->save();
    // The same handle shows the resource after saving. The diagnostic, status and target lists are
    // empty and drop out, while the field list stays even when empty.
    EXPECT_EQ(childTags(resource), (QStringList {"globalVars[ioMappingVars]", "globalVars[fieldVars]", "task"}));
}

TEST(ProjectDocument, LegacyListTakesEverySharedVariable)
{
    PouInterfaceStore store;
    // These lists have neither a name nor a Type, and the retain and constant flags sit on the
    // list. Loading merges them into one list with the default name GVL_1 and moves each flag to
    // the variables it covered.
    const QDomDocument doc = parseDocument(minimalProject("",
        "<globalVars><variable name=\"a\"><type><INT/></type></variable></globalVars>"
        "<globalVars retain=\"true\"><variable name=\"r1\"><type><INT/></type></variable>"
        "<variable name=\"r2\"><type><INT/></type></variable></globalVars>"
        "<globalVars constant=\"true\"><variable name=\"c1\"><type><INT/></type></variable></globalVars>"));
    std::unique_ptr<Project> project(Project::load(doc, nullptr, &store));
    const auto tables = project->globalRootManager()->tables();
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.first()->tableName(), "GVL_1");
    EXPECT_EQ(tables.first()->variableNames(), (QStringList {"a", "r1", "r2", "c1"}));
    // Indexes follow the merged order a, r1, r2, c1, so 2 is "r2" from the retain list and 3 is
    // "c1" from the constant one.
    EXPECT_EQ(tables.first()->variableAt(2)->attribute(), "RETAIN");
    EXPECT_EQ(tables.first()->variableAt(3)->attribute(), "CONSTANT");
    // After loading, the flags must be gone from the resource's lists. A list still carrying one
    // could be read as a second source of the same variables.
    for (QDomElement e = project->resourceElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        EXPECT_FALSE(e.hasAttribute("retain") || e.hasAttribute("constant"));
}

TEST(ProjectDocument, RetainAndConstantSaveStably)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> project(Project::createNew(nullptr, &store));
    GlobalVariableTableManager *gvl = project->globalRootManager()->tables().first();
    addGlobal(gvl, "R", "RETAIN");
    addGlobal(gvl, "C", "CONSTANT");
    project->save();
    // Saving twice must give the same document. If the retain and constant lists were added afresh
    // without removing the earlier ones, the second save would show them doubled. The comparison
    // uses std::string so that a failure prints readable text.
    const QString once = canonical(project->document());
    project->save();
    EXPECT_EQ(canonical(project->document()).toStdString(), once.toStdString());
    const QDomElement resource = project->resourceElement();
    // One user list is written as three elements: its own, then a retain and a constant list
    // without a Type, placed between the built-in lists and the task.
    EXPECT_EQ(childTags(resource),
        (QStringList {"globalVars[globalVars]", "globalVars[ioMappingVars]", "globalVars[fieldVars]", "globalVars",
            "globalVars", "task"}));
    const QDomElement retain = xmlFindChildElementByAttribute(resource, "globalVars", "retain", "true");
    EXPECT_EQ(retain.firstChildElement("variable").attribute("name"), "R");
    const QDomElement own = resource.firstChildElement();
    // In the list's own element the entry is tagged myVariable, so "R" is not declared a second
    // time as a plain variable beside the retain list.
    EXPECT_EQ(own.firstChildElement().tagName(), "myVariable");
}

TEST(ProjectDocument, UserListsKeepTheirOrder)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> project(Project::createNew(nullptr, &store));
    GlobalVariableTableManager *second = project->globalRootManager()->createVarTable();
    EXPECT_EQ(second->tableName(), "GVL_2");
    GlobalVariableTableManager *third = project->globalRootManager()->createVarTable();
    addGlobal(second, "b");
    addGlobal(third, "c");
    // The second round starts from a project that was itself read from text, which catches an
    // order that shifts only after a reload. GVL_1 has no variables and must still keep its place.
    for (int round = 0; round < 2; ++round) {
        project->save();
        QDomDocument reread;
        ASSERT_TRUE(PlcDocumentFile::parse(PlcDocumentFile::serialize(project->document()), &reread, nullptr));
        // The new project is loaded before reset() destroys the old one, so for a moment both use
        // the store. The pointers second and third belong to the old project and must not be used
        // after this.
        project.reset(Project::load(reread, nullptr, &store));
        QStringList names;
        for (const GlobalVariableTableManager *t : project->globalRootManager()->tables())
            names << t->tableName();
        EXPECT_EQ(names, (QStringList {"GVL_1", "GVL_2", "GVL_3"}));
        EXPECT_EQ(project->globalRootManager()->tables().at(2)->variableNames(), QStringList {"c"});
    }
}

TEST(ProjectDocument, UserLibraryCopiesAreNotProjectPous)
{
    PouInterfaceStore store;
    // The attribute isUserImpot="true" marks a POU copied from a user library. Such a POU stays
    // out of pouList(), so "main" is the single project POU here.
    const QDomDocument doc = parseDocument(minimalProject(
        "<pou name=\"main\" pouType=\"program\"><interface/><body><FBD/></body></pou>"
        "<pou name=\"Lib\" pouType=\"functionBlock\" isUserImpot=\"true\"><interface/><body><FBD/></body></pou>",
        ""));
    std::unique_ptr<Project> project(Project::load(doc, nullptr, &store));
    ASSERT_EQ(project->pouList().size(), 1);
    EXPECT_EQ(project->pouList().first()->name(), "main");

    const QString library = QString(NOXA_TEST_DATA_DIR) + "/library.poulib";
    // The writer runs later, inside save(), so the lambda holds its own copy of the path. The
    // copies in the document are made anew from the library: the old "Lib" goes and "Scale" comes
    // in.
    project->setUserLibraryWriter([library](QDomElement pous) { writeUserLibraryPous(pous, {library}); });
    project->save();
    QStringList names;
    for (QDomElement e = project->pousElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.attribute("name") + (e.attribute("isUserImpot") == "true" ? "*" : "");
    EXPECT_FALSE(names.contains("Lib*"));
    // The star added above marks library copies. The project's own POUs come ahead of them.
    EXPECT_EQ(names.first(), "main");
    EXPECT_TRUE(names.contains("Scale*"));
}

// The copy takes the "pous" element the library reader takes: a standard PLCopen
// document holds it inside "types", a prefixed one as "ns1:pous"; an unreadable
// library in between is reported and the next one still copied.
TEST(ProjectDocument, UserLibraryPousAreFoundWhereTheReaderFindsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The QFile closes when the lambda returns, which flushes the text to disk before the library
    // reader opens it. The directory and its files are removed at the end of the test.
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString standard = write("standard.poulib",
        "<?xml version=\"1.0\"?><project><fileHeader/><types><dataTypes/><pous>"
        "<pou name=\"A\" pouType=\"function\"><interface/><body><ST/></body></pou>"
        "<pou name=\"B\" pouType=\"functionBlock\"><interface/><body><ST/></body></pou>"
        "</pous></types></project>");
    // The elements are never closed, so parsing fails. It stands between two good libraries to
    // show that the loop goes on after a failure.
    const QString broken = write("broken.poulib", "<project><pous>");
    const QString prefixed = write("prefixed.poulib",
        "<ns1:project xmlns:ns1=\"http://www.plcopen.org/xml/tc6_0201\"><ns1:pous>"
        "<ns1:pou name=\"C\" pouType=\"function\"><ns1:interface/></ns1:pou></ns1:pous></ns1:project>");
    QDomDocument doc = parseDocument(minimalProject(
        "<pou name=\"main\" pouType=\"program\"><interface/><body><FBD/></body></pou>", ""));
    QDomElement pous = doc.documentElement().firstChildElement("types").firstChildElement("pous");
    // The second pass works on the result of the first. Earlier copies must be replaced and not
    // doubled, and the broken path is returned again.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(writeUserLibraryPous(pous, {standard, broken, prefixed}), QStringList {broken});
        QStringList names;
        for (QDomElement e = pous.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            names << e.tagName() + ":" + e.attribute("name") + (e.attribute("isUserImpot") == "true" ? "*" : "");
        // "C" was read as ns1:pou and is written as plain pou, so the copies match the tags of the
        // project around them.
        EXPECT_EQ(names, (QStringList {"pou:main", "pou:A*", "pou:B*", "pou:C*"}));
    }
}

TEST(ProjectDocument, RenameSyncStopsOnCancel)
{
    RecordingFactory factory;
    PouInterfaceStore store;
    std::unique_ptr<Project> project(Project::createNew(nullptr, &store, &factory));
    project->addCfcProgram("second");
    // This global is the answer the test support gives to the rename question: 1 lets the rename
    // go on, 0 cancels it.
    renameSyncChoice = 1;
    project->syncRenamedVariable("A", "B");
    for (PlcPou *pou : project->pouList())
        EXPECT_EQ(static_cast<RecordingBody *>(pou->bodyManager())->renames, QStringList {"A->B"});
    renameSyncChoice = 0;
    project->syncRenamedVariable("C", "D");
    // Each body still has the single entry "A->B" from before. Cancelling at the first POU must
    // keep "C->D" from that one and from those after it.
    for (PlcPou *pou : project->pouList())
        EXPECT_EQ(static_cast<RecordingBody *>(pou->bodyManager())->renames.size(), 1);
    // Later tests expect the agreeing answer, so it is put back. The checks above are EXPECT and
    // not ASSERT, so this line is reached even when one fails.
    renameSyncChoice = 1;
}

TEST(ProjectDocument, EverythingSurvivesSaveAndReload)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> project(Project::createNew(nullptr, &store));
    PlcPou *fc = project->addLdFunction("Scale");
    static_cast<PlcFc *>(fc)->setReturnType("REAL");
    fc->addVariable("x", "REAL");
    fc->variableTableManager()->variableAt(0)->setVarClass("VAR_INPUT");
    PlcPou *fb = project->addCfcFunctionBlock("Motor");
    fb->addVariableWithAddress("speed", "INT", "%MW0.1");
    fb->variableTableManager()->variableAt(0)->setInitValue("5");
    fb->setDocumentation("drives the belt");
    PlcPou *prog = project->addLdProgram("Line");
    prog->addVariable("m", "Motor");
    // The dimensions are copied here, before saving, and compared with the array read back. The
    // two ranges, 0 to 9 and 1 to 2, have different lower bounds, so a lost or swapped bound
    // shows.
    const ArrayDefine dims = addArrayVariable(prog, "buf", {{0, 9}, {1, 2}}, "INT")->arrayInfo();
    TaskConfig *fast = project->taskConfigManager()->addTask("fast", TaskConfig::CyclicTask, "T#5ms", "");
    // The programs are put in an order unlike that of the POU list, to show that a task keeps its
    // own.
    fast->programsRef() << "Line"
                        << "main";
    // An interrupt task has an empty interval and names the variable that starts it, which comes
    // back in m_single.
    project->taskConfigManager()->addTask("alarm", TaskConfig::InterruptTask, "", "trigger");
    GlobalVariableTableManager *gvl = project->globalRootManager()->tables().first();
    addGlobal(gvl, "Level")->setInitValue("3");
    addGlobal(gvl, "Keep", "RETAIN")->setType("DINT");
    project->save();

    // The document goes through bytes and a new parse, so the loaded project shares no DOM nodes
    // with the first one and sees just what a file would hold.
    const QByteArray first = PlcDocumentFile::serialize(project->document());
    QDomDocument reread;
    QString parseError;
    ASSERT_TRUE(PlcDocumentFile::parse(first, &reread, &parseError)) << parseError.toStdString();
    std::unique_ptr<Project> loaded(Project::load(reread, nullptr, &store));
    QStringList pous;
    for (const PlcPou *p : loaded->pouList())
        pous << p->name() + ":" + QString::number(p->pouType()) + ":" + QString::number(p->bodyManager()->bodyType());
    // Each entry is name, POU type and body type. The types read 3 for a function, 4 for a
    // function block and 5 for a program; the bodies 1 for CFC and 2 for ladder. "Scale:3:2" is
    // thus a ladder function.
    EXPECT_EQ(pous, (QStringList {"main:5:1", "Scale:3:2", "Motor:4:1", "Line:5:2"}));
    // The POU is called "Scale", so this also shows that findPou ignores letter case.
    EXPECT_EQ(static_cast<PlcFc *>(loaded->findPou("scale"))->returnType(), "REAL");
    EXPECT_EQ(loaded->findPou("Motor")->documentation(), "drives the belt");
    const Variable *speed = loaded->findPou("Motor")->variableTableManager()->variableAt(0);
    EXPECT_EQ(speed->initValue(), "5");
    EXPECT_EQ(speed->storedAddress(), "AUTO"); // function-block variables are never located
    // "m" was added first and "buf" second, so they are at 0 and 1. The order of declaration must
    // survive for these indexes to hold.
    const Variable *buf = loaded->findPou("Line")->variableTableManager()->variableAt(1);
    EXPECT_EQ(buf->arrayInfo(), dims);
    EXPECT_EQ(loaded->findPou("Line")->variableTableManager()->variableAt(0)->type(), "Motor");
    EXPECT_EQ(loaded->taskNames(), (QStringList {"task0", "fast", "alarm"}));
    EXPECT_EQ(loaded->taskConfigManager()->tasks().at(1)->programs(), (QStringList {"Line", "main"}));
    EXPECT_EQ(loaded->taskConfigManager()->tasks().at(2)->m_single, "trigger");
    EXPECT_EQ(loaded->globalRootManager()->tables().first()->variableNames(), (QStringList {"Level", "Keep"}));
    EXPECT_EQ(store.blockKind("Motor"), 4);
    // Saving the loaded project must give the same document as the first one. This catches losses
    // in parts that the checks above do not look at.
    loaded->save();
    EXPECT_EQ(canonical(loaded->document()).toStdString(), canonical(project->document()).toStdString());
}

TEST(ProjectDocument, FoldersAndGlobalNames)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> project(Project::createNew(nullptr, &store));
    // A node is a name, its subfolders and its POU names. "Motors" holds the folder "Inner" and
    // the POU "a", and "Empty" holds nothing and must not be dropped. Neither "a" nor "b" is a POU
    // of this project, and still the names come back unchanged.
    const QList<ProjectFolderNode> tree = {{"Motors", {{"Inner", {}, {"b"}}}, {"a"}}, {"Empty", {}, {}}};
    // The tree goes straight into the document, so the save() that follows has to leave the
    // folders element as it is.
    writeProjectFolders(project->foldersElement(), tree);
    project->save();
    std::unique_ptr<Project> loaded(Project::load(parseDocument(project->document().toString()), nullptr, &store));
    QStringList rootPous;
    EXPECT_EQ(readProjectFolders(loaded->foldersElement(), &rootPous), tree);
    EXPECT_TRUE(rootPous.isEmpty());

    // Global names are checked across every list of the project, letter case ignored: the
    // project hands its names to the lists it loads and to those it makes later.
    GlobalVariableTableManager *first = loaded->globalRootManager()->tables().first();
    GlobalVariableTableManager *second = loaded->globalRootManager()->createVarTable();
    ASSERT_NE(loaded->nameEnvironment(), nullptr);
    // The first list was read with the document and the second was made afterwards. Both must
    // point to the project's one name environment, as must the local table of "main", or a clash
    // between lists would go unseen.
    EXPECT_EQ(first->nameEnvironment(), loaded->nameEnvironment());
    EXPECT_EQ(second->nameEnvironment(), loaded->nameEnvironment());
    EXPECT_EQ(loaded->findPou("main")->variableTableManager()->nameEnvironment(), loaded->nameEnvironment());
    addGlobal(first, "Pump");
    addGlobal(second, "x");
    store.addLibraryBlocks({FuncBlockPara {"TON", {}, {}, {}, {}, {}, true, false, {}, false}}, false);
    QString error;
    // "Pump" is in the other list and in other letter case, and is still refused. "Ton" is refused
    // because a library block TON was just added to the store; "Valve" is free.
    EXPECT_FALSE(second->setName(0, "PUMP", &error));
    EXPECT_EQ(error, "Repeat name!");
    EXPECT_FALSE(second->setName(0, "Ton", &error));
    EXPECT_TRUE(second->setName(0, "Valve", &error));
    // This variable is never put into a table, so the test has to delete it itself. Its wanted
    // name clashes with "Pump" and gets the number 1.
    const std::unique_ptr<Variable> made(second->createVariable("pump"));
    EXPECT_EQ(made->name(), "pump1");
}

TEST(ProjectDocument, RenamesAndDeletionsSurviveReload)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> project(Project::createNew(nullptr, &store));
    PlcPou *fb = project->addCfcFunctionBlock("Valve");
    PlcPou *gone = project->addLdFunction("Gone");
    fb->rename("Damper");
    // The store follows a rename at once, before any save(): the old name is gone and the new one
    // has kind 4, a function block. A deletion drops its entry just as promptly.
    EXPECT_FALSE(store.contains("Valve"));
    EXPECT_EQ(store.blockKind("Damper"), 4);
    project->deletePou(gone);
    EXPECT_FALSE(store.contains("Gone"));
    GlobalVariableTableManager *plant = project->globalRootManager()->createVarTable();
    plant->setTableName("Plant");
    addGlobal(plant, "p");
    GlobalVariableTableManager *extra = project->globalRootManager()->createVarTable();
    addGlobal(extra, "e");
    // The list goes although it holds a variable, so neither "extra" nor "e" may show up after the
    // reload.
    extra->removeFromProject();
    // The name is set directly on the task's field, with no setter to pass it on, so save() has to
    // read it from there.
    project->taskConfigManager()->tasks().first()->m_name = "cyclic";
    project->save();

    std::unique_ptr<Project> loaded(Project::load(parseDocument(project->document().toString()), nullptr, &store));
    QStringList pous;
    for (const PlcPou *p : loaded->pouList())
        pous << p->name();
    EXPECT_EQ(pous, (QStringList {"main", "Damper"}));
    QStringList lists;
    for (const GlobalVariableTableManager *t : loaded->globalRootManager()->tables())
        lists << t->tableName() + ":" + t->variableNames().join(",");
    // Each entry is the list name, a colon and its variables. "GVL_1:" with nothing after the
    // colon is the empty default list.
    EXPECT_EQ(lists, (QStringList {"GVL_1:", "Plant:p"}));
    EXPECT_EQ(loaded->taskNames(), QStringList {"cyclic"});
}

TEST(ProjectDocument, ClosingLeavesTheDocumentWhole)
{
    PouInterfaceStore store;
    // A QDomDocument is a shared handle. Declared outside the block, it keeps the tree alive after
    // the project is destroyed, so it shows whether closing took POU elements out as deletePou
    // does.
    QDomDocument doc;
    {
        std::unique_ptr<Project> project(Project::createNew(nullptr, &store));
        project->addCfcFunction("F");
        project->save();
        doc = project->document();
    }
    // The two elements are "main", which a new project starts with, and "F".
    EXPECT_EQ(doc.documentElement().firstChildElement("types").firstChildElement("pous").childNodes().size(), 2);
}

TEST(ProjectDocument, BoolVariablesForInterruptTasks)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> project(Project::createNew(nullptr, &store));
    GlobalVariableTableManager *gvl = project->globalRootManager()->tables().first();
    // addGlobal sets no type, and "start" and "Alarm" are found as BOOL below, so that is the
    // default for a new variable. "Level" is made INT to be left out.
    addGlobal(gvl, "start");
    addGlobal(gvl, "Level")->setType("INT");
    addGlobal(gvl, "Alarm");
    Variable input;
    input.setName("start");
    input.setType("BOOL");
    // The I/O mapping brings a second BOOL called "start", in a list apart from the user's own.
    project->ioMappingRootManager()->updateIoMappings({NamedVariableList("Local", {input})});
    // The result is sorted by name, since "Alarm" was added after "start". Both lists contribute
    // and equal names are not merged, so "start" comes twice.
    EXPECT_EQ(project->boolGlobalVariables(), (QStringList {"Alarm", "start", "start"}));
    EXPECT_EQ(project->globalRootManager()->variablesOfTypes({"INT"}).value("Level"), "INT");
}
