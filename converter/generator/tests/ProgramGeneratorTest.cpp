/*
 * Runs projects through the generator inside the test process and compares the text, the POU
 * table, the log, the printed lines, the warnings and the errors. The ProjectWalk tests mostly
 * hand XML to ConvertXml and look at the finished run, with small projects put together by
 * ProjectXml and StPou and larger ones read from the data folder. A fatal failure arrives in
 * run.fatal, apart from the list of errors, which a run can collect and still produce text. Where
 * single steps matter, a test loads the project, builds the controler and the generator on it, and
 * calls CollectGlobalVar and ComputeInterface itself before it looks at the results.
 */
#include "ProgramGenerator.h"
#include "PouProgramGenerator.h"
#include "WalkSupport.h"

#include <gtest/gtest.h>

using namespace walktest;

namespace {

const std::string kData = NOXA_TEST_DATA_DIR;

} // namespace

TEST(ProjectWalk, PlacesTypesAndPousAfterWhatTheyUse)
{
    auto run = ConvertXml(ReadFile(kData + "/walk.xml"));
    ASSERT_EQ(run.fatal, "");
    EXPECT_EQ(run.text, ReadFile(kData + "/walk.st"));
    // Counter stands first although main is logged first below: a POU is announced when its turn
    // begins and enters the table after the POUs it uses.
    EXPECT_EQ(run.table, "{'Counter': [], 'main': []}");
    EXPECT_TRUE(run.errors.empty());
    EXPECT_TRUE(run.warnings.empty());
    // Point has a member x of type Speed, so Speed has to be generated before it.
    EXPECT_EQ(run.log,
        (std::vector<std::string> {"Collecting data types", "Collecting POUs", "Collecting global vars",
            "Generate Data Type Alias", "Generate Data Type Speed", "Generate Data Type Point", "Generate POU main",
            "Generate POU Counter", "Generate Config(s)"}));
    // The table goes out by a way of its own and is not part of the log.
    EXPECT_EQ(run.printed, (std::vector<std::string> {"{'Counter': [], 'main': []}"}));
}

TEST(ProjectWalk, EmptyProject)
{
    // The third argument is given as empty on purpose: left out, ProjectXml supplies a
    // configuration "config" with a resource "res", as the text expected in PouLayout shows.
    auto run = ConvertXml(ProjectXml("", "", ""));
    EXPECT_EQ(run.text, "");
    EXPECT_EQ(run.table, "{}");
    // A missing configuration is an ordinary error and not a fatal one, so the walk still runs to
    // its end and gives an empty text and table.
    EXPECT_EQ(run.errors, (std::vector<std::string> {"The project has no configuration!"}));
    EXPECT_EQ(run.log,
        (std::vector<std::string> {
            "Collecting data types", "Collecting POUs", "Collecting global vars", "Generate Config(s)"}));
    EXPECT_EQ(run.printed, (std::vector<std::string> {"{}"}));
}

TEST(ProjectWalk, PouLayout)
{
    // Covers the choices in laying out variables: a section marked both constant and retain, an
    // input section with a located variable between two plain ones, a section without variables,
    // and a string value that contains a quote.
    const std::string program = "<pou name=\"main\" pouType=\"program\"><interface>"
                                "<localVars constant=\"true\" retain=\"true\">"
                                "<variable name=\"k\"><type><INT/></type><initialValue><simpleValue value=\"3\"/>"
                                "</initialValue></variable></localVars>"
                                "<inputVars retain=\"true\">"
                                "<variable name=\"a\"><type><BOOL/></type></variable>"
                                "<variable name=\"b\" address=\"%IX0.1\"><type><BOOL/></type><initialValue>"
                                "<simpleValue value=\"TRUE\"/></initialValue></variable>"
                                "<variable name=\"c\"><type><BOOL/></type></variable></inputVars>"
                                "<localVars/>"
                                "<localVars><variable name=\"s\"><type><string/></type><initialValue>"
                                "<simpleValue value=\"it's\"/></initialValue></variable></localVars>"
                                "</interface><body><FBD/></body></pou>";
    const std::string function = StPou("twice", "function", "twice := x * 2;",
        "<returnType><INT/></returnType><inputVars><variable name=\"x\"><type><INT/></type></variable></inputVars>");
    // An empty interface and an empty diagram: the block's text is just its header, a blank line
    // and its end.
    const std::string block = "<pou name=\"idle\" pouType=\"functionBlock\"><interface/><body><FBD/></body></pou>";
    auto run = ConvertXml(ProjectXml(program + function + block));
    ASSERT_EQ(run.fatal, "");
    // Constant wins over retain. The input section is split by address, so a and c come first
    // together and b follows in a section of its own with the same qualifier. The empty section
    // leaves no trace, and the quote in it's is written as $' inside the literal.
    EXPECT_EQ(run.text,
        "PROGRAM main\n"
        "  VAR CONSTANT\n    k : INT := 3;\n  END_VAR\n"
        "  VAR_INPUT RETAIN\n    a : BOOL;\n    c : BOOL;\n  END_VAR\n"
        "  VAR_INPUT RETAIN\n    b AT %IX0.1 : BOOL := TRUE;\n  END_VAR\n"
        "  VAR\n    s : STRING := 'it$'s';\n  END_VAR\n"
        "\n"
        "RETURN;\n"
        "END_PROGRAM\n\n"
        "FUNCTION twice : INT\n"
        "  VAR_INPUT\n    x : INT;\n  END_VAR\n"
        "\n"
        "  twice := x * 2;\n"
        "END_FUNCTION\n\n"
        "FUNCTION_BLOCK idle\n"
        "\n"
        "END_FUNCTION_BLOCK\n\n"
        "\nCONFIGURATION config\n\n  RESOURCE res ON PLC\n  END_RESOURCE\nEND_CONFIGURATION\n");
    // The same empty body counts differently by kind: the program gets a RETURN and a warning,
    // while the function block gets an error and no statement.
    EXPECT_EQ(run.warnings, (std::vector<std::string> {"PROGRAM[main] No body defined"}));
    EXPECT_EQ(run.errors, (std::vector<std::string> {"pou[idle] No body defined"}));
}

TEST(ProjectWalk, ConfigurationWorkedExample)
{
    // The pouInstance sits inside the task element, and this nesting is what gives the "WITH main"
    // in the PROGRAM line.
    auto run = ConvertXml(ProjectXml(StPou("prog", "program", "x := 1;"), "",
        "<configuration name=\"config\"><globalVars><variable name=\"x\"><type><BOOL/></type><initialValue>"
        "<simpleValue value=\"TRUE\"/></initialValue></variable></globalVars>"
        "<resource name=\"res\"><task name=\"main\" interval=\"T#100ms\" priority=\"1\">"
        "<pouInstance name=\"inst\" typeName=\"prog\"/></task></resource></configuration>"));
    ASSERT_EQ(run.fatal, "");
    const std::string end = "END_PROGRAM\n\n";
    // Checked first because the offset below is computed from the result; for a missing text it
    // would be meaningless.
    ASSERT_NE(run.text.find(end), std::string::npos);
    // Variables of the configuration are indented by four spaces and stand before the resource.
    // The boolean value is written as it is, without quotes.
    EXPECT_EQ(run.text.substr(run.text.find(end) + end.size()),
        "\n"
        "CONFIGURATION config\n"
        "  VAR_GLOBAL\n"
        "    x : BOOL := TRUE;\n"
        "  END_VAR\n"
        "\n"
        "  RESOURCE res ON PLC\n"
        "    TASK main(INTERVAL := T#100ms,PRIORITY := 1);\n"
        "    PROGRAM inst WITH main : prog;\n"
        "  END_RESOURCE\n"
        "END_CONFIGURATION\n");
    EXPECT_TRUE(run.errors.empty());
}

// main comes first in each project, so the order of the table tells whether its text pulled Later
// in: if it did, Later is finished and listed before main.
TEST(ProjectWalk, TextBodiesPullInThePousTheyName)
{
    struct Case
    {
        std::string body;
        std::string table;
    };
    // The search ignores case and also looks inside comments and string literals. An underscore
    // beside the name still counts as a match, as in my_later_1, but a letter does not, as in
    // laterx and xlater. A body that names its own POU pulls in nothing.
    const Case cases[] = {
        {"x := 1; (* Later helps *)", "{'Later': [], 'main': []}"},
        {"x := my_later_1;", "{'Later': [], 'main': []}"},
        {"x := 'later';", "{'Later': [], 'main': []}"},
        {"x := laterx + xlater;", "{'main': [], 'Later': []}"},
        {"main := 1;", "{'main': [], 'Later': []}"},
    };
    for (const auto &c : cases) {
        auto run
            = ConvertXml(ProjectXml(StPou("main", "program", c.body) + StPou("Later", "functionBlock", "y := 2;")));
        EXPECT_EQ(run.table, c.table) << c.body;
    }
}

TEST(ProjectWalk, BlocksThatUseEachOtherAreGeneratedOnce)
{
    // A section with one variable of a named type, which makes the POU depend on that type.
    auto var = [](const std::string &name, const std::string &type) {
        return "<localVars><variable name=\"" + name + "\"><type><derived name=\"" + type
            + "\"/></type></variable></localVars>";
    };
    auto run = ConvertXml(ProjectXml(
        StPou("A", "functionBlock", "x := 1;", var("b", "B")) + StPou("B", "functionBlock", "x := 2;", var("a", "A"))));
    // A is begun first and needs B. B needs A in turn, but A is already under way and is not begun
    // again, so B is finished first and A after it.
    EXPECT_EQ(run.table, "{'B': [], 'A': []}");
    EXPECT_LT(run.text.find("FUNCTION_BLOCK B"), run.text.find("FUNCTION_BLOCK A"));
    // The first and the last place are the same only if the header is written once.
    EXPECT_EQ(run.text.find("FUNCTION_BLOCK A"), run.text.rfind("FUNCTION_BLOCK A"));
}

TEST(ProjectWalk, FatalErrorsAreLocated)
{
    // A POU without faults, so that in the cases about types, tasks and repeated names the error
    // can come only from what is added to it.
    const std::string ok = StPou("main", "program", "x := 1;");
    struct Case
    {
        std::string xml;
        std::string error;
    };
    const Case cases[] = {
        {ProjectXml(StPou("main", "class", "x := 1;")), "pou[main] Undefined pou type[class]"},
        {ProjectXml(ok + ok), "pou[main] Duplicate POU name"},
        {ProjectXml(ok,
             "<dataType name=\"T\"><baseType><INT/></baseType></dataType>"
             "<dataType name=\"T\"><baseType><DINT/></baseType></dataType>"),
            "dataType[T] Duplicate data type name"},
        {ProjectXml(StPou("ma in", "program", "x := 1;")), "pou[ma in] Invalid POU name [ma in]"},
        {ProjectXml(StPou("main", "program", "x := 1;",
             "<localVars><variable name=\"q\" address=\"%QX0.0 : BOOL; END_VAR\"><type><BOOL/></type>"
             "</variable></localVars>")),
            "pou[main] Invalid address of variable q [%QX0.0 : BOOL; END_VAR]"},
        {ProjectXml(StPou("main", "program", "x := 1;",
             "<localVars><variable name=\"v\"><type><INT/></type><initialValue><simpleValue value=\"1; y := 2\"/>"
             "</initialValue></variable></localVars>")),
            "pou[main] Invalid initial value of variable v [1; y := 2]"},
        {ProjectXml(StPou("main", "program", "x := 1;",
             "<localVars><variable name=\"v\"><type><INT/></type><initialValue><simpleValue value=\"7 END_VAR X\"/>"
             "</initialValue></variable></localVars>")),
            "pou[main] Invalid initial value of variable v [7 END_VAR X]"},
        {ProjectXml(StPou("main", "program", "x := 1;",
             "<localVars><variable name=\"v\"><type><INT/></type><initialValue><simpleValue "
             "value=\"{attribute 'hide'} 1\"/></initialValue></variable></localVars>")),
            "pou[main] Invalid initial value of variable v [{attribute 'hide'} 1]"},
        {ProjectXml(ok, "",
             "<configuration name=\"config\"><resource name=\"res\"><task name=\"t\" single=\"\" priority=\"0\"/>"
             "</resource></configuration>"),
            "Source signal has to be defined for single task 't' in resource 'config.res'."},
        {ProjectXml(ok, "",
             "<configuration name=\"config\"><resource name=\"res\"><task name=\"t\" interval=\"T#1s);\" "
             "priority=\"0\"/></resource></configuration>"),
            "resource[config.res] Invalid interval of task t [T#1s);]"},
        {ProjectXml(StPou("main", "program", "x := 1;",
             "<localVars><variable name=\"a\"><type><array><dimension lower=\"1\" upper=\"2] OF INT; b : INT\"/>"
             "<baseType><INT/></baseType></array></type></variable></localVars>")),
            "Invalid array bound of variable a [2] OF INT; b : INT]"},
        {ProjectXml(StPou("main", "program", "x := 1;",
             "<localVars><variable name=\"s\"><type><string length=\"20); b : INT; (*\"/></type></variable>"
             "</localVars>")),
            "Invalid string length of variable s [20); b : INT; (*]"},
        {ProjectXml(StPou("main", "program", "x := 1;",
             "<localVars><variable name=\"s\"><type><array><dimension lower=\"0\" upper=\"1\"/><baseType>"
             "<wstring length=\"x := 1\"/></baseType></array></type></variable></localVars>")),
            "Invalid string length of variable s [x := 1]"},
        {ProjectXml(ok, "<dataType name=\"T\"><baseType><string length=\"a[1]\"/></baseType></dataType>"),
            "dataType[T] Invalid string length[a[1]]"},
        {ProjectXml(ok
             + "<pou name=\"f\" pouType=\"function\"><interface><returnType><string length=\"\"/>"
               "</returnType></interface><body><ST><xhtml:p>f := 'a';</xhtml:p></ST></body></pou>"),
            "Invalid string length of return type of pou f []"},
    };
    for (const auto &c : cases) {
        auto run = ConvertXml(c.xml);
        // The whole message is compared, including where it places the fault: most begin with the
        // POU, data type or resource, others name the variable or return type at the end.
        EXPECT_EQ(run.fatal, c.error);
    }
}

// What other tools write: their own elements in addData, array bounds and string lengths
// given by constants. The bounds and lengths are written through.
TEST(ProjectWalk, OtherToolsProjects)
{
    // One element is without a prefix and one is in a namespace of its own; neither may cause an
    // error or show up in the program.
    const std::string foreign
        = "<addData><data name=\"http://other.example/tool\" handleUnknown=\"discard\">"
          "<ObjectId>4711</ObjectId></data>"
          "<data name=\"http://other.example/two\" handleUnknown=\"preserve\">"
          "<t:Attrs xmlns:t=\"http://other.example/two\"><t:A v=\"1\"/></t:Attrs></data></addData>";
    const std::string pou
        = "<pou name=\"main\" pouType=\"program\"><interface><localVars>"
          "<variable name=\"a\"><type><array><dimension lower=\"1\" upper=\"cCount\"/>"
          "<dimension lower=\"0\" upper=\"cCount * 2 - 1\"/><baseType><INT/></baseType></array></type>"
          "</variable>"
          "<variable name=\"s\"><type><string length=\"cLen\"/></type></variable>"
          "</localVars></interface><body><ST><xhtml:p><![CDATA[s := 'x';]]></xhtml:p></ST></body>"
        + foreign + "</pou>";
    auto run = ConvertXml(ProjectXml(pou));
    EXPECT_EQ(run.fatal, "");
    EXPECT_TRUE(run.errors.empty());
    // Names and arithmetic are kept as they are written and not computed, so "cCount * 2 - 1"
    // reaches the program unchanged. FatalErrorsAreLocated shows the other side, where a bound
    // that contains "]" or ";" is refused.
    EXPECT_NE(run.text.find("a : ARRAY [1..cCount,0..cCount * 2 - 1] OF INT;"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("s : STRING[cLen];"), std::string::npos) << run.text;

    // Strings with a length wherever a type is written; initial values keep their quoting.
    struct Case
    {
        // expected is only a piece of the program, but its leading spaces and line ends are part
        // of the match.
        std::string pous, dataTypes, configurations, expected;
    };
    // Without a configuration each case would report an error and fail the check for an empty
    // error list.
    const std::string config = "<configuration name=\"config\"><resource name=\"res\"/></configuration>";
    // An empty vars gives a section without variables, which writes nothing, so main("") serves as
    // a plain program beside the POU or type under test.
    auto main = [](const std::string &vars) {
        return StPou("main", "program", "x := 1;", "<localVars>" + vars + "</localVars>");
    };
    // The length has to survive in variables, inputs and outputs, array elements, data types,
    // structure members, return types and resource globals. The indentation differs by place: two
    // spaces for a data type, four for a POU's variable or a structure member, six for a variable
    // of a resource. Text values gain their quotes, so ab becomes 'ab'.
    const Case cases[] = {
        {main("<variable name=\"s\"><type><string length=\"20\"/></type><initialValue><simpleValue value=\"ab\"/>"
              "</initialValue></variable>"),
            "", config, "    s : STRING[20] := 'ab';\n"},
        {main("<variable name=\"w\"><type><wstring length=\"cLen + 1\"/></type></variable>"), "", config,
            "    w : WSTRING[cLen + 1];\n"},
        {main("<variable name=\"p\"><type><string/></type></variable>"), "", config, "    p : STRING;\n"},
        {main("") + "<pou name=\"Fb\" pouType=\"functionBlock\"><interface><inputVars><variable name=\"i\"><type>"
                    "<string length=\"5\"/></type></variable></inputVars><outputVars><variable name=\"o\"><type>"
                    "<string length=\"126\"/></type></variable></outputVars></interface><body><ST><xhtml:p>o := i;"
                    "</xhtml:p></ST></body></pou>",
            "", config, "  VAR_INPUT\n    i : STRING[5];\n  END_VAR\n  VAR_OUTPUT\n    o : STRING[126];\n"},
        {main("<variable name=\"l\"><type><array><dimension lower=\"0\" upper=\"9\"/><baseType>"
              "<string length=\"8\"/></baseType></array></type></variable>"),
            "", config, "    l : ARRAY [0..9] OF STRING[8];\n"},
        {main(""), "<dataType name=\"Name\"><baseType><string length=\"16\"/></baseType></dataType>", config,
            "  Name : STRING[16];\n"},
        {main(""),
            "<dataType name=\"Rec\"><baseType><struct><variable name=\"n\"><type><string length=\"12\"/></type>"
            "<initialValue><simpleValue value=\"none\"/></initialValue></variable><variable name=\"t\"><type>"
            "<array><dimension lower=\"1\" upper=\"2\"/><baseType><wstring length=\"4\"/></baseType></array>"
            "</type></variable></struct></baseType></dataType>",
            config, "    n : STRING[12] := 'none';\n    t : ARRAY [1..2] OF WSTRING[4];\n"},
        {main("")
                + "<pou name=\"f\" pouType=\"function\"><interface><returnType><string length=\"20\"/>"
                  "</returnType></interface><body><ST><xhtml:p>f := 'a';</xhtml:p></ST></body></pou>",
            "", config, "FUNCTION f : STRING[20]\n"},
        {main(""), "",
            "<configuration name=\"config\"><resource name=\"res\"><globalVars><variable name=\"g\"><type>"
            "<string length=\"30\"/></type><initialValue><simpleValue value=\"on\"/></initialValue></variable>"
            "</globalVars></resource></configuration>",
            "      g : STRING[30] := 'on';\n"},
    };
    for (const auto &c : cases) {
        auto converted = ConvertXml(ProjectXml(c.pous, c.dataTypes, c.configurations));
        EXPECT_EQ(converted.fatal, "") << c.expected;
        EXPECT_TRUE(converted.errors.empty()) << c.expected;
        EXPECT_NE(converted.text.find(c.expected), std::string::npos) << converted.text;
    }
}

TEST(ProjectWalk, GlobalVariablesOfTheSingleResource)
{
    const std::string pou = StPou("main", "program", "x := 1;");
    // A second resource is reported in the list of errors, which holds exactly this one message.
    auto two = ConvertXml(ProjectXml(
        pou, "", "<configuration name=\"c\"><resource name=\"r1\"/><resource name=\"r2\"/></configuration>"));
    EXPECT_EQ(two.errors, (std::vector<std::string> {"Only one resource is supported!"}));

    // Three sections go in, and three entries are expected, but not one for one: the first is
    // split because only b has an address, the empty one gives none, and the last stays whole.
    auto project = Load(ProjectXml(pou, "",
        "<configuration name=\"c\"><resource name=\"r\">"
        "<globalVars constant=\"true\" retain=\"true\"><variable name=\"a\"><type><INT/></type></variable>"
        "<variable name=\"b\" address=\"%MW0\"><type><derived name=\"Speed\"/></type><initialValue>"
        "<simpleValue value=\"4\"/></initialValue></variable></globalVars>"
        "<globalVars/>"
        "<globalVars retain=\"true\" nonretain=\"true\"><variable name=\"c\"><type><BOOL/></type></variable>"
        "</globalVars></resource></configuration>"));
    plcconv::PLCControler controler(nullptr, nullptr, &Library().StdBlckDct);
    // The generator reports into these lists of the caller, so they can be read after the call.
    std::vector<std::string> errors, warnings;
    plcgen::ProgramGenerator generator(controler, project, errors, warnings);
    // Only this step is run; the entries can be read without any text being generated.
    generator.CollectGlobalVar();
    ASSERT_EQ(generator.globalvars.size(), 3u);
    const auto &g = generator.globalvars;
    EXPECT_EQ(g[0].keyword, "VAR_GLOBAL");
    // As in a POU, constant wins where retain is set too.
    EXPECT_EQ(g[0].qualifier, "CONSTANT");
    EXPECT_FALSE(g[0].located);
    EXPECT_EQ(g[0].variables.front().name, "a");
    // The located half of the first section follows the half without addresses, and b keeps its
    // type, address and initial value.
    EXPECT_TRUE(g[1].located);
    EXPECT_EQ(g[1].variables.front().type, "Speed");
    EXPECT_EQ(g[1].variables.front().address, "%MW0");
    EXPECT_EQ(g[1].variables.front().initial, "4");
    // With both retain and nonretain set, retain is the one that is kept.
    EXPECT_EQ(g[2].qualifier, "RETAIN");
    EXPECT_TRUE(errors.empty());
}

TEST(PouGenerator, VariableTypes)
{
    auto project = Load(ReadFile(kData + "/walk.xml"));
    // opened has to stay in scope for the whole test, since controler is only a reference to what
    // it points to.
    const auto opened = ControlerOf(project);
    plcconv::PLCControler &controler = *opened;
    std::vector<std::string> errors, warnings;
    plcgen::ProgramGenerator walk(controler, project, errors, warnings);
    // Has to come before the lookups: gl is a global, and its type is known only once the globals
    // are collected.
    walk.CollectGlobalVar();
    plcgen::PouProgramGenerator pou(walk, "main", "PROGRAM", errors, warnings);
    // Reads the POU's own variables, without which names such as c1 and p could not be found.
    pou.ComputeInterface(controler.GetPou("main"));

    // A path is followed one member at a time: p is a Point, and its x is a Speed. It works
    // through function blocks, structures and the standard timers alike. No type is the answer for
    // a name in other case (G), an unknown member, a member of something that has none (p.x.y), an
    // index (p[1]) and the empty path.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"c1", "Counter"},
        {"c1.inc", "BOOL"},
        {"c1.value", "Alias"},
        {"t1.Q", "BOOL"},
        {"t1.PT", "TIME"},
        {"p", "Point"},
        {"p.x", "Speed"},
        {"p.timer.ET", "TIME"},
        {"p.count.value", "Alias"},
        {"g", "INT"}, // the POU's own hides the global
        {"h", "DINT"},
        {"gl", "Speed"}, // global variable
        {"out", "BOOL"},
        {"G", std::nullopt},
        {"p.y", std::nullopt},
        {"p.x.y", std::nullopt},
        {"c1.nothing.more", std::nullopt},
        {"p[1]", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[path, type] : cases)
        EXPECT_EQ(pou.GetVariableType(path), type) << path;

    // Two sections that declare one name (refused when the POU's text is laid
    // out): the later section's type is the answer.
    const auto twice = Load(ProjectXml(StPou("twice", "program", "g := 1;",
        "<localVars><variable name=\"g\"><type><INT/></type></variable></localVars>"
        "<tempVars><variable name=\"g\"><type><DINT/></type></variable></tempVars>")));
    // A second controler and generator for the second project, so that nothing collected from
    // walk.xml can answer for it. Only the lists of messages are shared.
    const auto openedTwice = ControlerOf(twice);
    plcgen::ProgramGenerator walkTwice(*openedTwice, twice, errors, warnings);
    plcgen::PouProgramGenerator pouTwice(walkTwice, "twice", "PROGRAM", errors, warnings);
    pouTwice.ComputeInterface(openedTwice->GetPou("twice"));
    // g is INT in the local section and DINT in the temporary one that follows, so DINT is
    // expected.
    EXPECT_EQ(pouTwice.GetVariableType("g"), "DINT");

    EXPECT_TRUE(pou.IsAlreadyDefined("c1"));
    // Declared names are compared with their case, although the search through text bodies ignores
    // it.
    EXPECT_FALSE(pou.IsAlreadyDefined("C1"));
    pou.IndentRight();
    pou.IndentRight();
    EXPECT_EQ(pou.State().CurrentIndent, "      ");
    // Five steps back after only two forward: the indent stops at empty, and the extra steps do
    // nothing.
    for (int i = 0; i < 5; ++i)
        pou.IndentLeft();
    EXPECT_EQ(pou.State().CurrentIndent, "");
}

// The converter writes only the text: made POU by POU without keeping the
// chunks, it is the text of the chunk list, byte for byte.
TEST(ProjectWalk, TextOnlyGenerationGivesTheChunksText)
{
    // The fixtures cover text bodies, diagrams, strings in structures and configuration variables,
    // since both ways must agree on each kind of content.
    for (const char *fixture : {"walk.xml", "fbd.xml", "ld.xml", "struct_strings.xml", "config_vars.xml"}) {
        SCOPED_TRACE(fixture);
        auto project = Load(ReadFile(kData + "/" + fixture));
        const auto chunks = Convert(project);
        // The second way starts from a controler and message lists of its own, so nothing left by
        // the first can make the results agree.
        const auto controler = ControlerOf(project);
        std::vector<std::string> errors, warnings;
        const plcconv::GeneratedProgram text = plcgen::GenerateProgramText(*controler, errors, warnings);
        EXPECT_EQ(text.text, chunks.text);
        EXPECT_EQ(text.actSeq.text(), chunks.table);
        // The messages are compared with those of the first way and not with an empty list, so a
        // fixture may give some, as long as both ways give the same ones in the same order.
        EXPECT_EQ(errors, chunks.errors);
        EXPECT_EQ(warnings, chunks.warnings);
    }
}
