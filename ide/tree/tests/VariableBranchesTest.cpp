// The variable branches: global lists with their leaves, and the generated
// branches filled from configuration records; the saved plc.xml converts with
// pouconv and compiles with iec2c.
#include "TreeFixture.h"

#include "modbus/FieldTable.h"
#include "variables/GlobalVariableTableManager.h"
#include "modbus/ModbusDevice.h"
#include "modbus/PortConfigs.h"
#include "TestSupport.h"
#include "project/VarBranchManagers.h"
#include "tree/VariableBranchComponents.h"
#include "variables/VariableTableManager.h"
#include "variables/ui/VarTableModel.h"
#include "variables/ui/VarTableView.h"

#include <QContextMenuEvent>
#include <QDataStream>
#include <QMdiSubWindow>
#include <QMimeData>

namespace {
// Adds short ways to the global lists and to the saved XML. The helpers for XML read the project's
// live resource element, so they show what the last change or save put there.
class VariableBranchesTest : public TreeFixture
{
protected:
    GlobalRootComponent *globals() const { return manager->globalRootComponent(); }
    // The list a new project starts with; tests that use it rely on the project having at least
    // one.
    GlobalVariableTableManager *gvl1() const { return manager->project()->globalRootManager()->tables().first(); }

    static QStringList leafTexts(VariableTableComponent *node)
    {
        return childTexts(node->treeItem());
    }

    QDomElement resource() const { return manager->project()->resourceElement(); }

    // Looks only at direct children of the resource and compares the Type attribute exactly, so an
    // element without it is found only by an empty type.
    QList<QDomElement> varsOfType(const QString &type) const
    {
        QList<QDomElement> list;
        for (QDomElement e = resource().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (e.attribute(QStringLiteral("Type")) == type)
                list << e;
        return list;
    }

    // Joins name and address as in Plain@%MX100.16, so one comparison covers both. A variable
    // without an address ends in a bare @ sign.
    static QStringList variableNamesIn(const QDomElement &element)
    {
        QStringList names;
        for (QDomElement v = element.firstChildElement(QStringLiteral("variable")); !v.isNull();
             v = v.nextSiblingElement(QStringLiteral("variable")))
            names << v.attribute(QStringLiteral("name")) + QLatin1Char('@') + v.attribute(QStringLiteral("address"));
        return names;
    }
};
} // namespace

TEST_F(VariableBranchesTest, GlobalListsAreNamedRenamedAndDeletedByTheirNodes)
{
    ASSERT_EQ(childTexts(globals()->treeItem()), QStringList{"GVL_1"});
    GlobalVarTableComponent *first = globals()->listComponents().first();
    // The rename frees GVL_1 and takes GVL_3. New lists then get the lowest free number: 1, 2, and
    // 4 because 3 is in use.
    answerText(QStringLiteral("GVL_3"));
    ASSERT_TRUE(first->renameOneSelf());
    EXPECT_EQ(globals()->appendGlobalVarsTable()->tableName(), QStringLiteral("GVL_1"));
    EXPECT_EQ(globals()->appendGlobalVarsTable()->tableName(), QStringLiteral("GVL_2"));
    EXPECT_EQ(globals()->appendGlobalVarsTable()->tableName(), QStringLiteral("GVL_4"));
    EXPECT_EQ(childTexts(globals()->treeItem()), (QStringList{"GVL_1", "GVL_2", "GVL_3", "GVL_4"}));

    struct Case
    {
        const char *typed;
        bool accepted;
        const char *warning;
    };
    // The list is called GVL_3 at this point, so even its own current name is refused as taken.
    // Blanks and tabs count as empty. The last case passes although GVL_1 exists, so list names
    // are compared with case.
    for (const Case &c : {Case{"GVL_3", false, "The global variable table GVL_3 already exists."},
                          Case{" \t ", false, "The global variable table cannot be named empty."},
                          Case{"gvl_1", true, ""}}) {
        warnings.clear();
        answerText(QString::fromLatin1(c.typed));
        EXPECT_EQ(first->renameOneSelf(), c.accepted) << c.typed;
        EXPECT_EQ(warnings.join(QString()), QString::fromLatin1(c.warning));
    }
    EXPECT_EQ(first->treeItem()->text(0), QStringLiteral("gvl_1"));

    // The table is opened first so that the deletion also has to close a window.
    first->doubleClicked();
    ASSERT_EQ(area.subWindowList().size(), 1);
    // Counted beforehand, because only the difference of one matters and not how many lists the
    // project holds.
    const int lists = varsOfType(QStringLiteral("globalVars")).size();
    first->deleteOneSelf();
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_EQ(varsOfType(QStringLiteral("globalVars")).size(), lists - 1);
    EXPECT_FALSE(childTexts(globals()->treeItem()).contains(QStringLiteral("gvl_1")));
}

TEST_F(VariableBranchesTest, ListLeavesFollowTheTableAndDragTheVariableName)
{
    GlobalVarTableComponent *list = globals()->listComponents().first();
    // An empty list has nothing to export, so its menu lacks that entry; it appears once the table
    // has rows.
    EXPECT_FALSE(menuEntries(prompts, [&] { list->showContextMenu(QPoint(5, 5)); }).contains(QStringLiteral("Export")));
    GlobalVariableTableManager *table = gvl1();
    table->appendFromXml(QStringLiteral("<v><variable name=\"Zeta\"><type><INT/></type></variable>"
                                        "<variable name=\"alpha\"><type><BOOL/></type></variable></v>"));
    EXPECT_EQ(menuEntries(prompts, [&] { list->showContextMenu(QPoint(5, 5)); }),
              (QStringList{"Export", "Import", "Delete", "Rename"}));
    // Inserted at the table's rows; sorted again once changed or rebuilt.
    EXPECT_EQ(leafTexts(list), (QStringList{"Zeta", "alpha"}));
    auto *zeta = static_cast<VariableComponent *>(list->leaves().first());
    // Refreshing the leaf puts it back in sorted place. Case is ignored: by character code the
    // capital Z would come before the small a.
    zeta->refresh();
    EXPECT_EQ(leafTexts(list), (QStringList{"alpha", "Zeta"}));

    // The same name is streamed under both formats, so a target may ask for either one.
    std::unique_ptr<QMimeData> data(zeta->createMimeData());
    for (const char *format : {"variable", "globalVariable"}) {
        QDataStream stream(data->data(QString::fromLatin1(format)));
        QString name;
        stream >> name;
        EXPECT_EQ(name, QStringLiteral("Zeta")) << format;
    }
    // The leaf of a generated branch opens no menu at all, so the menu callback is never reached
    // and the list stays empty.
    EXPECT_TRUE(menuEntries(prompts, [&] { manager->extendStatusRootComponent()->generalStatusComponent()
                                      ->leaves().first()->showContextMenu(QPoint(5, 5)); })
                    .isEmpty());

    // A reset replaces every row: the leaves are made again from the new rows.
    table->setVariables({});
    // Leaf pointers taken before the reset, such as zeta, are not used from here on.
    EXPECT_TRUE(list->leaves().isEmpty());
    EXPECT_EQ(list->treeItem()->childCount(), 0);
    table->appendFromXml(QStringLiteral("<v><variable name=\"Kept\"><type><INT/></type></variable></v>"));
    auto *kept = static_cast<VariableComponent *>(list->leaves().first());
    // Deleting through the leaf has to remove the row from the table, and the leaf then goes with
    // it.
    kept->deleteMyselfCommand();
    EXPECT_TRUE(list->leaves().isEmpty());
    EXPECT_TRUE(table->variablesRef().isEmpty());
}

TEST_F(VariableBranchesTest, ListNodesWorkTheirTableThroughTheProjectsNamesAndPrompts)
{
    GlobalVarTableComponent *list = globals()->listComponents().first();
    GlobalVariableTableManager *table = gvl1();
    // It has to be the same environment, not an equal copy, so that a list sees the names used
    // elsewhere in the project.
    EXPECT_EQ(table->nameEnvironment(), manager->project()->nameEnvironment());
    table->appendFromXml(QStringLiteral("<v><variable name=\"Pump\"><type><INT/></type></variable>"
                                        "<variable name=\"Valve\"><type><BOOL/></type></variable></v>"));
    // A rename in the tree is the table's cell edit: refused with the project's warning, else one undo step.
    list->renameVariable(table->variableAt(0), QStringLiteral("VALVE"));
    // VALVE clashes with the existing Valve, so variable names, unlike list names, are compared
    // without case.
    EXPECT_EQ(warnings, QStringList{"Repeat name!"});
    list->renameVariable(table->variableAt(0), QStringLiteral("Motor"));
    ASSERT_NE(table->model(), nullptr);
    // The refused rename left no undo step; only the one to Motor counts.
    EXPECT_EQ(table->model()->undoStack()->count(), 1);

    // Export and import ask the project's prompts for the file; the project's other lists count.
    fileAnswer = dir.filePath(QStringLiteral("gvl.csv"));
    list->exportGlobarVar();
    ASSERT_TRUE(QFile::exists(fileAnswer));
    GlobalVarTableComponent *second = globals()->appendGlobalVarsTable();
    warnings.clear();
    // The file holds Motor and Valve, which still exist in the first list. The import is refused
    // because names must be unique across lists, not just within one.
    second->importGlobarVar();
    EXPECT_EQ(warnings, QStringList{"Duplicate variable names!"});
    // The higher row goes first; removing row 0 first would shift Valve to row 0 and leave row 1
    // out of range.
    list->deleteVariable(table->variableAt(1));
    list->deleteVariable(table->variableAt(0));
    EXPECT_TRUE(table->variablesRef().isEmpty());
    second->importGlobarVar();
    // Motor, and not Pump, shows that the export wrote the renamed variable.
    EXPECT_EQ(second->variableTableManager()->variableNames(), (QStringList{"Motor", "Valve"}));

    // The opened table runs its context menu through them too.
    list->doubleClicked();
    ASSERT_EQ(area.subWindowList().size(), 1);
    auto *view = qobject_cast<VarTableView *>(area.subWindowList().first()->widget());
    ASSERT_NE(view, nullptr);
    // View and table share one model, so edits in the window and in the tree end up on the same
    // undo stack.
    EXPECT_EQ(view->tableModel(), table->model());
    prompts.asked.clear();
    // The event goes straight to the viewport, with its position in viewport coordinates and the
    // matching global one, as a real right click would deliver it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view->viewport(), &event);
    EXPECT_EQ(prompts.asked, QStringList{"menu: Insert"});
}

TEST_F(VariableBranchesTest, ExpansionStatusHasTheGeneralByteAndTwoBytesPerModuleUpToSeven)
{
    ExtendStatusRootComponent *status = manager->extendStatusRootComponent();
    ASSERT_EQ(childTexts(status->treeItem()), QStringList{"General Status"});
    EXPECT_EQ(leafTexts(status->generalStatusComponent()), QStringList{"ExpModDisconHistory"});
    // The module's position is added to its name, which keeps the two AI4 modules apart as AI4_0
    // and AI4_2.
    status->updateModules({"AI4", "DO8", "AI4"});
    EXPECT_EQ(childTexts(status->treeItem()), (QStringList{"General Status", "AI4_0", "DO8_1", "AI4_2"}));
    QList<QStringList> rows;
    for (VariableTableComponent *node : status->tableComponents()) {
        QStringList row;
        for (const Variable &v : node->variables())
            row << v.name() + QLatin1Char('@') + v.storedAddress();
        rows << row;
    }
    // The module at position n gets bytes 8 + 2n and 9 + 2n. Position 2 therefore has 12 for its
    // status and 13 for its error byte; the general byte stays fixed at 22.
    EXPECT_EQ(rows, (QList<QStringList>{{"ExpModDisconHistory@%MB1.22"},
                                        {"AI4_0@%MB1.8", "AI4_0_ERR@%MB1.9"},
                                        {"DO8_1@%MB1.10", "DO8_1_ERR@%MB1.11"},
                                        {"AI4_2@%MB1.12", "AI4_2_ERR@%MB1.13"}}));
    // Type 17 selects the module bytes but not the general one. The keys come out in sorted order,
    // not in module order.
    EXPECT_EQ(status->variablesOfTypes({17}).keys(),
              (QStringList{"AI4_0", "AI4_0_ERR", "AI4_2", "AI4_2_ERR", "DO8_1", "DO8_1_ERR"}));
    // Locating the variable also opens the window of its table, which is the one counted next.
    EXPECT_TRUE(manager->locateGlobalVariable(QStringLiteral("ExpModDisconHistory")));
    EXPECT_EQ(area.subWindowList().size(), 1);

    // The next refresh closes the open module window; an eighth module has no byte of its own.
    status->tableComponents().at(1)->doubleClicked();
    status->updateModules({"M", "M", "M", "M", "M", "M", "M", "M"});
    QCoreApplication::processEvents();
    EXPECT_EQ(area.subWindowList().size(), 1);
    // Eight tables are the general one plus seven modules. The seventh is at position 6, so its
    // error byte is 9 + 12 = 21, right below the general byte at 22. An eighth would run into it.
    EXPECT_EQ(status->tableComponents().size(), 8);
    EXPECT_EQ(status->tableComponents().last()->variables().last().storedAddress(), QStringLiteral("%MB1.21"));
}

TEST_F(VariableBranchesTest, FieldTablesShowTheirRecordsAndSendRetainVariablesToTheRetainList)
{
    // The record b is added before a on purpose: the leaves are sorted by name, while the table
    // keeps the order of the records.
    FieldTable table(nullptr);
    table.setName(QStringLiteral("Field1"));
    FieldVariableRecord b;
    b.name = QStringLiteral("b");
    b.dataType = 3;
    b.address = QStringLiteral("%MW100.0");
    FieldVariableRecord a;
    a.name = QStringLiteral("a");
    // A data type number that matches no known type; the variable is then found under type 0.
    a.dataType = 99;
    a.retain = true;
    a.address = QStringLiteral("%MW100.1");
    table.appendVariable(b);
    table.appendVariable(a);
    FieldRootIoMappingComponent *field = manager->fieldRootComponent();
    field->updateDevices({&table});
    VariableTableComponent *node = field->tableComponents().first();
    EXPECT_EQ(node->treeItem()->text(0), QStringLiteral("Field1"));
    EXPECT_EQ(leafTexts(node), (QStringList{"a", "b"}));
    ASSERT_EQ(node->table()->variablesRef().size(), 2);
    EXPECT_EQ(node->table()->variablesRef().first()->name(), QStringLiteral("b"));
    // The last variable is a, whose retain flag has become the attribute text.
    EXPECT_EQ(node->variables().last().attribute(), QStringLiteral("RETAIN"));
    EXPECT_EQ(field->variablesOfTypes({0}).keys(), QStringList{"a"});
    EXPECT_EQ(field->variablesOfTypes({3}).keys(), QStringList{"b"});
    // Locating a variable also expands its table's node, as the last check shows.
    EXPECT_TRUE(field->locateVariable(QStringLiteral("a")));
    EXPECT_TRUE(node->treeItem()->isExpanded());
}

TEST_F(VariableBranchesTest, IoMappingShowsLocalAndOneTablePerExtensionEntry)
{
    IoMappingRootComponent *io = manager->ioMappingRootComponent();
    EXPECT_EQ(childTexts(io->treeItem()), (QStringList{"Local", "Extend"}));
    // Only the exact name Local fills the fixed local table. The entry spelled local is treated as
    // an extension and gets its own table, so the match depends on case.
    io->updateIoMappings({{"Local", {{"Start", "BOOL", "%IX0.0", "start key", "", ""}}},
                          {"local", {{"Other", "BOOL", "%IX1.0", "", "", ""}}},
                          {"AI4_0", {{"Level", "INT", "%IW2.0", "", "RETAIN", ""}}}});
    EXPECT_EQ(leafTexts(io->localComponent()), QStringList{"Start"});
    // The fourth value of a mapping entry is shown as the leaf's tooltip.
    EXPECT_EQ(io->localComponent()->leaves().first()->treeItem()->toolTip(0), QStringLiteral("start key"));
    EXPECT_EQ(childTexts(io->extendComponent()->treeItem()), (QStringList{"local", "AI4_0"}));
    // Type 1 gathers the BOOL variables from the local and the extension tables alike; the INT
    // variable Level is left out.
    EXPECT_EQ(io->variablesOfTypes({1}).keys(), (QStringList{"Other", "Start"}));
    // An empty mapping clears the contents but keeps the two fixed nodes, so the pointers from
    // localComponent() and extendComponent() remain usable.
    io->updateIoMappings({});
    EXPECT_TRUE(io->localComponent()->leaves().isEmpty());
    EXPECT_EQ(io->extendComponent()->treeItem()->childCount(), 0);
}

TEST_F(VariableBranchesTest, ModbusDiagnosisFilesFourVariablesPerDeviceByPortPosition)
{
    // The index counts from 0 and the variable names from 1: index 1 becomes ModbusRTU2.
    RS485Config rtu1, rtu2;
    rtu1.setIndex(0);
    rtu2.setIndex(1);
    rtu2.addGenericDevice(QStringLiteral("Pump"));
    // The second device carries the name of the first and has its switch turned off, so mixing up
    // the two would show in the start values below.
    rtu2.addGenericDevice(QStringLiteral("Pump"))->setSwitchFlag(false);
    rtu2.addGenericDevice(QStringLiteral("Valve"));
    TcpConfig tcp;
    tcp.addGenericDevice(QStringLiteral("Meter"));
    ModbusDiagnosisRootComponent *diag = manager->modbusDiagnosisRootComponent();
    diag->updateDevices({&rtu1, &rtu2}, {&tcp});
    // The first port has no devices and adds no nodes, but the second still keeps its own number.
    // Serial devices come before TCP ones.
    EXPECT_EQ(childTexts(diag->treeItem()), (QStringList{"Pump", "Pump", "Valve", "Meter"}));
    QStringList third;
    for (const Variable &v : diag->tableComponents().at(2)->variables())
        third << v.name() + QLatin1Char('@') + v.storedAddress();
    // The third device of the port is Node2, since nodes count from 0. The variables are listed in
    // the order they are made, not sorted.
    EXPECT_EQ(third, (QStringList{"errcodeModbusRTU2Node2@%MB14.8", "missModbusRTU2Node2@%MX14.9",
                                  "missCntModbusRTU2Node2@%MW14.5", "switchModbusRTU2Node2@%MX15.2"}));
    // Two devices of one name keep their own positions.
    EXPECT_EQ(diag->tableComponents().at(1)->variables().first().name(), QStringLiteral("errcodeModbusRTU2Node1"));
    // The last variable is the switch. It starts at 0 for the device whose flag was cleared and at
    // 1 for the one left as it was.
    EXPECT_EQ(diag->tableComponents().at(1)->variables().last().initValue(), QStringLiteral("0"));
    EXPECT_EQ(diag->tableComponents().at(0)->variables().last().initValue(), QStringLiteral("1"));
    EXPECT_EQ(diag->tableComponents().at(3)->variables().first().storedAddress(), QStringLiteral("%MB8.0"));
    // The leaves are sorted by name, so missCnt comes before miss followed by Modbus, unlike the
    // order in variables().
    EXPECT_EQ(leafTexts(diag->tableComponents().at(3)),
              (QStringList{"errcodeModbusTCPNode0", "missCntModbusTCPNode0", "missModbusTCPNode0",
                           "switchModbusTCPNode0"}));
    // The branch is collapsed first, because a search is expected to expand it even when nothing
    // is found.
    diag->treeItem()->setExpanded(false);
    EXPECT_FALSE(diag->locateVariable(QStringLiteral("nothing")));
    EXPECT_TRUE(diag->treeItem()->isExpanded());
}

TEST_F(VariableBranchesTest, SystemVariablesHoldTheLastErrorCode)
{
    TargetVarsRootComponent *system = manager->targetVarsRootComponent();
    ASSERT_EQ(childTexts(system->treeItem()), QStringList{"Program Working Status"});
    VariableTableComponent *node = system->tableComponents().first();
    EXPECT_EQ(leafTexts(node), QStringList{"lastErrorCode"});
    // The result maps each variable name to the text of its type; type 7 reads as UINT.
    EXPECT_EQ(system->variablesOfTypes({7}).value(QStringLiteral("lastErrorCode")), QStringLiteral("UINT"));
    // Double-clicking a leaf opens the window of the table it belongs to.
    node->leaves().first()->doubleClicked();
    EXPECT_EQ(area.subWindowList().size(), 1);
}

TEST_F(VariableBranchesTest, TheSavedProgramPartDeclaresEveryBranchAndCompiles)
{
    GlobalVariableTableManager *table = gvl1();
    table->appendFromXml(QStringLiteral("<v><variable name=\"Level\"><type><INT/></type></variable></v>"));
    // A stale second element of a generated kind goes at save.
    QDomElement stale = manager->project()->document().createElement(QStringLiteral("globalVars"));
    stale.setAttribute(QStringLiteral("Type"), QStringLiteral("fieldVars"));
    // Placed in the resource before the save, so that the save has two elements of this kind to
    // reduce to one.
    resource().appendChild(stale);

    manager->extendStatusRootComponent()->updateModules({"AI4", "DO8"});
    FieldTable field(nullptr);
    field.setName(QStringLiteral("Field1"));
    FieldVariableRecord keep;
    keep.name = QStringLiteral("Keep");
    keep.dataType = 3;
    keep.address = QStringLiteral("%MW100.0");
    // This variable belongs in a retain list and must then be missing from the field element; the
    // second one stays there.
    keep.retain = true;
    FieldVariableRecord plain;
    plain.name = QStringLiteral("Plain");
    plain.dataType = 1;
    plain.address = QStringLiteral("%MX100.16");
    field.appendVariable(keep);
    field.appendVariable(plain);
    manager->fieldRootComponent()->updateDevices({&field});
    RS485Config rtu2;
    rtu2.setIndex(1);
    // Three devices are needed for a Node2 to exist on this port.
    for (const char *name : {"A", "B", "C"})
        rtu2.addGenericDevice(QString::fromLatin1(name));
    TcpConfig tcp;
    tcp.addGenericDevice(QStringLiteral("Meter"));
    manager->modbusDiagnosisRootComponent()->updateDevices({&rtu2}, {&tcp});
    ASSERT_TRUE(manager->saveProject());

    QStringList firstTypes;
    // Only the first three elements are compared: these generated kinds have to lead the resource,
    // and what follows is left open.
    for (QDomElement e = resource().firstChildElement(); !e.isNull() && firstTypes.size() < 3; e = e.nextSiblingElement())
        firstTypes << e.attribute(QStringLiteral("Type"));
    EXPECT_EQ(firstTypes, (QStringList{"targetVars", "extStatusVars", "modbusDiagVars"}));
    EXPECT_EQ(varsOfType(QStringLiteral("fieldVars")).size(), 1);
    // Keep is absent because it is retained. Declaring it here as well as in the retain list would
    // declare it twice.
    EXPECT_EQ(variableNamesIn(varsOfType(QStringLiteral("fieldVars")).first()), QStringList{"Plain@%MX100.16"});
    EXPECT_EQ(variableNamesIn(varsOfType(QStringLiteral("targetVars")).first()), QStringList{"lastErrorCode@%MW1.15"});
    EXPECT_EQ(variableNamesIn(varsOfType(QStringLiteral("extStatusVars")).first()),
              (QStringList{"ExpModDisconHistory@%MB1.22", "AI4_0@%MB1.8", "AI4_0_ERR@%MB1.9", "DO8_1@%MB1.10",
                           "DO8_1_ERR@%MB1.11"}));
    const QStringList diag = variableNamesIn(varsOfType(QStringLiteral("modbusDiagVars")).first());
    // Four variables for each of four devices: three on the serial port and one on TCP.
    EXPECT_EQ(diag.size(), 16);
    EXPECT_TRUE(diag.contains(QStringLiteral("switchModbusRTU2Node2@%MX15.2")));
    EXPECT_TRUE(diag.contains(QStringLiteral("missCntModbusTCPNode0@%MW8.1")));
    // Any global list marked as retain may hold the variable, so all of them are searched.
    bool retainKept = false;
    for (QDomElement e = resource().firstChildElement(QStringLiteral("globalVars")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("globalVars")))
        if (e.attribute(QStringLiteral("retain")) == QLatin1String("true"))
            retainKept = retainKept || variableNamesIn(e).contains(QStringLiteral("Keep@%MW100.0"));
    EXPECT_TRUE(retainKept);

    const std::string A = NOXA_DIST_DIR;
    const std::string B = dir.path().toStdString();
    const std::string plcXml = B + "/plc.xml";
    // The saved XML is turned into structured text first, and the compiler then reads that file. A
    // failed step ends the test and prints the tool's output.
    const twtest::StepResult converted = twtest::runStep(A + "/xml2bin/pouconv/pouconv", {plcXml, B + "/plc.st"});
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    const std::string st = twtest::readFile(B + "/plc.st");
    // The -I option names the library directory and -T the directory for the results, which is why
    // the variable list is read from the project directory afterwards.
    const twtest::StepResult compiled =
        twtest::runStep(A + "/xml2bin/matiec/iec2c", {"-I", A + "/xml2bin/matiec/lib", "-T", B, B + "/plc.st"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.output << st;
    // Names in this language do not depend on case, so the list is put in capitals before the
    // search.
    const QString variables = QString::fromStdString(twtest::readFile(B + "/VARIABLES.csv")).toUpper();
    // These names come from the different branches and the user's own list, so a branch lost
    // between save and compile is noticed. The search looks for parts of the text, not whole
    // columns.
    for (const char *name : {"LASTERRORCODE", "EXPMODDISCONHISTORY", "AI4_0_ERR", "DO8_1", "SWITCHMODBUSRTU2NODE2",
                             "ERRCODEMODBUSTCPNODE0", "KEEP", "PLAIN", "LEVEL"})
        EXPECT_TRUE(variables.contains(QLatin1String(name))) << name << variables.toStdString();
}

// Every save refreshes the branch: the same tables keep their nodes, a change rebuilds them.
TEST_F(VariableBranchesTest, TheFieldBranchIsRebuiltOnlyWhenTheTablesChange)
{
    FieldTable table(nullptr);
    table.setName(QStringLiteral("Field1"));
    FieldVariableRecord v;
    v.name = QStringLiteral("Speed");
    v.address = QStringLiteral("%MW100.0");
    table.appendVariable(v);
    FieldRootIoMappingComponent *field = manager->fieldRootComponent();
    field->updateDevices({&table});
    ASSERT_EQ(field->tableComponents().size(), 1);
    VariableTableComponent *node = field->tableComponents().first();
    // The second call passes the same table unchanged, so the node must be the same object. A
    // rebuild would also close a window the user has open.
    field->updateDevices({&table});
    ASSERT_EQ(field->tableComponents().size(), 1);
    EXPECT_EQ(field->tableComponents().first(), node);
    // The record is changed in place, in the same table object. Comparing table pointers would
    // miss this; the contents have to be compared.
    table.recordAt(0)->description = QStringLiteral("changed");
    field->updateDevices({&table});
    ASSERT_EQ(field->tableComponents().size(), 1);
    // The component is fetched again after each change, because a rebuild ends the life of the
    // earlier node.
    EXPECT_EQ(field->tableComponents().first()->variables().first().description(), QStringLiteral("changed"));
    // A new table name alone, with the same records, also counts as a change.
    table.setName(QStringLiteral("Renamed"));
    field->updateDevices({&table});
    EXPECT_EQ(field->tableComponents().first()->treeItem()->text(0), QStringLiteral("Renamed"));
    // An empty list is a change too and must remove the old tables.
    field->updateDevices({});
    EXPECT_TRUE(field->tableComponents().isEmpty());
}
