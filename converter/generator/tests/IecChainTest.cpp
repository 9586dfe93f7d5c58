// Projects in forms that other tools write, converted and then compiled by
// iec2c: enumerations with numbered values and a base type, string members
// and elements inside structure and array values, configuration variables
// that complete the instances' incomplete addresses; elements the converter
// cannot take and names the compiler would refuse, refused by the converter
// at their line; what both take built by gcc.
#include "WalkSupport.h"

#include "ChainSupport.h"
#include "Compiler.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace walktest;

namespace {

// The program compiled as the build compiles it, with the standard blocks.
iec2c::CompileResult Compile(const std::string &program)
{
    // The standard blocks come from the source tree, so a converted program that declares a TON or
    // another standard block is checked against the library the runtime itself ships.
    const std::string library = std::string(NOXA_SOURCE_DIR) + "/platform/runtime/iec/lib/standard_fbs.st";
    iec2c::TextOutput out;
    // The program is passed as text, and "/b/plc.st" is the name iec2c puts in front of its
    // messages. ConvertedForms builds its expected message start from the same name, so the two
    // must change together.
    return iec2c::compileText("/b/plc.st", program, {{library, ReadFile(library)}}, out);
}

// Puts each line in front of its own newline, the last one included. An empty list gives an empty
// string, which lets ConvertedForms compare its joined failure text with "".
std::string Joined(const std::vector<std::string> &lines)
{
    std::string all;
    for (const auto &l : lines)
        all += l + "\n";
    return all;
}

// One fixture and the pieces of text its conversion must contain. The pieces are matched exactly,
// with indentation and newline, so a change of layout shows up here as well as a change of
// content.
struct ChainCase
{
    // File name below NOXA_TEST_DATA_DIR, also used as the trace label when a check fails.
    const char *fixture;
    std::vector<std::string> expected; // texts of plc.st, in this order
};

} // namespace

// Runs each fixture through both steps: the converted text must hold the expected pieces in order,
// and iec2c must then accept the whole of it. The first check alone would pass text that only
// looks right, the second alone would pass a lost initial value.
TEST(IecChain, ConvertedFixturesCompile)
{
    // In the expected texts $ is the escape sign of IEC strings: $' stands for a quote and $$ for
    // one dollar sign, so 'it$'s 5$$' is the value it's 5$. In Colour only the numbered values
    // carry a number; Blue is written bare.
    const ChainCase cases[] = {
        {"enum_values.xml",
            {"  Colour : (Red := 1, Green := 5, Blue);\n", "  Level : INT (Low := -3, High := 40) := High;\n",
                "  Mode : USINT (Stopped, Running);\n", "    c : Colour := Green;\n"}},
        {"struct_strings.xml",
            {"  Names : ARRAY [0..2] OF STRING[10];\n", "    s : STRING := 'it$'s 5$$';\n",
                "  END_STRUCT := (s := 'abc', w := 'wide', n := 3, list := ['x, y', 2('z')]);\n",
                "    b : Label := (s := 'say \"hi\"', w := 'it$'s');\n",
                "    t : ARRAY [1..2] OF STRING := ['one', 'two'];\n"}},
        {"config_vars.xml",
            {"    cmd AT %Q* : BOOL;\n", "    start AT %I* : BOOL;\n",
                "  END_RESOURCE\n  VAR_CONFIG\n    res.inst.start AT %IX0.0 : BOOL;\n"
                "    res.inst.v1.cmd AT %QX0.1 : BOOL;\n    res.inst.limit : INT := 25;\n  END_VAR\n"
                "END_CONFIGURATION\n"}},
    };
    for (const auto &c : cases) {
        // Names the fixture in the failures below, which otherwise report the same lines for each
        // case.
        SCOPED_TRACE(c.fixture);
        const auto run = ConvertXml(ReadFile(std::string(NOXA_TEST_DATA_DIR) + "/" + c.fixture));
        // A fatal message ends the whole test, not just this round of the loop, so the fixtures
        // after it are not tried.
        ASSERT_EQ(run.fatal, "");
        EXPECT_TRUE(run.errors.empty()) << Joined(run.errors);
        // Position behind the last piece found. Each search starts here, which is what enforces
        // the order and keeps two pieces from matching the same characters.
        size_t at = 0;
        for (const auto &text : c.expected) {
            const size_t found = run.text.find(text, at);
            EXPECT_NE(found, std::string::npos) << text << "\nin\n" << run.text;
            // Moves on only after a hit. After a miss the position stays, so the later pieces are
            // still looked for and one lost line doesn't make the rest fail with it.
            if (found != std::string::npos)
                at = found + text.size();
        }
        // Compiled even if pieces were not found above, since those checks don't stop the test.
        // The compiler's messages then appear next to the failed texts.
        const auto compiled = Compile(run.text);
        EXPECT_TRUE(compiled.ok) << Joined(compiled.messages) << run.text;
    }
}

// Strings wherever a structure or array value holds them, in every form the
// value may take; iec2c has no WSTRING, so these are checked as text only.
TEST(IecChain, StringsInsideStructuredValuesAreQuoted)
{
    // Pair holds one member of each kind: STRING takes single quotes, WSTRING double quotes, INT
    // none. Same reaches Pair only through another name, and Words has WSTRING elements, so the
    // quoting has to follow derived types to find out what a value is.
    const std::string types
        = "<dataType name=\"Pair\"><baseType><struct><variable name=\"s\"><type><string/></type></variable>"
          "<variable name=\"w\"><type><wstring/></type></variable><variable name=\"n\"><type><INT/></type>"
          "</variable></struct></baseType></dataType>"
          "<dataType name=\"Same\"><baseType><derived name=\"Pair\"/></baseType></dataType>"
          "<dataType name=\"Words\"><baseType><array><dimension lower=\"0\" upper=\"1\"/><baseType><wstring/>"
          "</baseType></array></baseType></dataType>";
    struct Case
    {
        // The XML of one variable v, and the declaration expected for it in plc.st without
        // indentation.
        std::string variable, expected;
    };
    // The value is XML too, so a case can pass a structValue, an arrayValue or a simpleValue that
    // holds the whole structure as text.
    auto variable = [](const std::string &type, const std::string &value) {
        return "<variable name=\"v\"><type>" + type + "</type><initialValue>" + value + "</initialValue></variable>";
    };
    // Inside double quotes the value say "hi" $ becomes "say $"hi$" $$", while in single quotes
    // it's becomes 'it$'s'. The member S of Same differs from the declared s in case and is quoted
    // all the same, with its line feed written as $N. In the two text forms at the end, a bare abc
    // gains quotes but 'done' and "ok" keep the ones they have.
    const Case cases[] = {
        {variable("<derived name=\"Pair\"/>",
             "<structValue><value member=\"w\"><simpleValue value='say \"hi\" $'/></value>"
             "<value member=\"n\"><simpleValue value=\"2\"/></value></structValue>"),
            "v : Pair := (w := \"say $\"hi$\" $$\", n := 2);"},
        {variable("<derived name=\"Same\"/>",
             "<structValue><value member=\"S\"><simpleValue value=\"a&#10;b\"/></value></structValue>"),
            "v : Same := (S := 'a$Nb');"},
        {variable("<derived name=\"Words\"/>",
             "<arrayValue><value repetitionValue=\"2\"><simpleValue value=\"x\"/></value></arrayValue>"),
            "v : Words := [2(\"x\")];"},
        {variable("<array><dimension lower=\"1\" upper=\"2\"/><baseType><derived name=\"Pair\"/></baseType></array>",
             "<arrayValue><value><structValue><value member=\"s\"><simpleValue value=\"it's\"/></value>"
             "</structValue></value><value><structValue><value member=\"n\"><simpleValue value=\"4\"/></value>"
             "</structValue></value></arrayValue>"),
            "v : ARRAY [1..2] OF Pair := [(s := 'it$'s'), (n := 4)];"},
        {variable("<derived name=\"Pair\"/>", "<simpleValue value=\"(s := abc, n := 1)\"/>"),
            "v : Pair := (s := 'abc', n := 1);"},
        {variable("<derived name=\"Pair\"/>", "<simpleValue value=\"(s := 'done', w := &quot;ok&quot;)\"/>"),
            "v : Pair := (s := 'done', w := \"ok\");"},
    };
    for (const auto &c : cases) {
        // The statement v := v; only gives the program a body; the checks look at the declaration
        // alone.
        const auto run = ConvertXml(
            ProjectXml(StPou("main", "program", "v := v;", "<localVars>" + c.variable + "</localVars>"), types));
        // Uses EXPECT, so a refused case is reported and the remaining ones still run. The
        // expected text serves as the label, as the cases have no names.
        EXPECT_EQ(run.fatal, "") << c.expected;
        EXPECT_NE(run.text.find(c.expected), std::string::npos) << c.expected << "\nin\n" << run.text;
    }
}

// What the program cannot take is refused with the element named.
TEST(IecChain, RefusedFormsNameTheirElement)
{
    // A valid program, the same for each case, so that a refusal can only come from the data type
    // or the configuration added to it.
    const std::string pou = StPou("main", "program", "x := 1;", "<localVars><variable name=\"x\"><type><INT/>"
                                                                 "</type></variable></localVars>");
    // The base is a complete baseType element, or empty for an enumeration without one.
    auto enumType = [](const std::string &values, const std::string &base) {
        return "<dataType name=\"E\"><baseType><enum><values>" + values + "</values>" + base
            + "</enum></baseType></dataType>";
    };
    // The resource is res and the instance inst, so a path that reaches a variable of the program
    // starts with res.inst. The case with inst.x leaves the resource out and is refused for that.
    auto configuration = [](const std::string &variable) {
        return "<configuration name=\"config\"><resource name=\"res\"><task name=\"t\" priority=\"1\">"
               "<pouInstance name=\"inst\" typeName=\"main\"/></task></resource><configVars>"
            + variable + "</configVars></configuration>";
    };
    // Each row breaks one thing. Texts such as 1; b := 2 and res.inst.x;y would end the
    // declaration early and begin another if they were copied into plc.st. The address %I* is
    // incomplete itself, so it can't complete the address of an instance's variable.
    const struct
    {
        std::string dataTypes, configurations, fatal;
    } cases[] = {
        {enumType("<value name=\"a\"/>", "<baseType><REAL/></baseType>"), "",
            "dataType[E] Invalid enumeration base type[REAL]"},
        {enumType("<value name=\"a\"/>", "<baseType><derived name=\"Other\"/></baseType>"), "",
            "dataType[E] Invalid enumeration base type[derived]"},
        {enumType("<value name=\"a\" value=\"1; b := 2\"/>", ""), "", "dataType[E] Invalid value of a[1; b := 2]"},
        {"",
            configuration("<configVariable instancePathAndName=\"inst.x\"><type><INT/></type></configVariable>"),
            "config[config] Invalid instance path of configuration variable [inst.x]"},
        {"",
            configuration(
                "<configVariable instancePathAndName=\"res.inst.x;y\"><type><INT/></type></configVariable>"),
            "config[config] Invalid instance path of configuration variable [res.inst.x;y]"},
        {"",
            configuration("<configVariable instancePathAndName=\"res.inst.x\" address=\"%I*\"><type><INT/></type>"
                          "</configVariable>"),
            "config[config] Invalid address of configuration variable res.inst.x [%I*]"},
        {"",
            configuration("<configVariable instancePathAndName=\"res.inst.x\"><type><INT/></type><initialValue>"
                          "<simpleValue value=\"1; y := 2\"/></initialValue></configVariable>"),
            "config[config] Invalid initial value of variable res.inst.x [1; y := 2]"},
    };
    for (const auto &c : cases) {
        // The data type cases leave the configuration empty and get a plain one with a resource,
        // so the configuration gives no reason for a refusal.
        const auto run = ConvertXml(ProjectXml(pou, c.dataTypes,
            c.configurations.empty() ? "<configuration name=\"config\"><resource name=\"res\"/></configuration>"
                                     : c.configurations));
        // Compares the whole message, not a part of it, so the wording, the element's name and the
        // offending text in brackets are all fixed by this test.
        EXPECT_EQ(run.fatal, c.fatal);
    }
}

// An array of arrays, as a data type, a structure member and a variable
// (with a string element whose length is kept), is written whole and compiles.
TEST(IecChain, ArraysOfArraysAreWrittenWhole)
{
    // The innermost array has three elements and arrayOf makes outer ones of two. The different
    // bounds show in the expected text which dimension ended up where.
    const std::string inner = "<array><dimension lower=\"0\" upper=\"2\"/><baseType><INT/></baseType></array>";
    // Wraps a type in one more array [0..1]. Nested calls add levels: arrayOf(arrayOf(inner)) is
    // an array of three dimensions written as three nested arrays.
    auto arrayOf = [](const std::string &base) {
        return "<array><dimension lower=\"0\" upper=\"1\"/><baseType>" + base + "</baseType></array>";
    };
    // Grid nests arrays directly in a data type, Holder does it one level deeper in a structure
    // member.
    const std::string types = "<dataType name=\"Grid\"><baseType>" + arrayOf(inner) + "</baseType></dataType>"
        + "<dataType name=\"Holder\"><baseType><struct><variable name=\"g\"><type>" + arrayOf(arrayOf(inner))
        + "</type></variable></struct></baseType></dataType>";
    // The variables a and s spell their nested arrays out, while g and h reach theirs through a
    // derived type. For s, the length 8 sits on the innermost element and must come out as
    // STRING[8].
    const std::string variables = "<localVars><variable name=\"a\"><type>" + arrayOf(inner)
        + "</type></variable><variable name=\"s\"><type>"
        + arrayOf("<array><dimension lower=\"1\" upper=\"3\"/><baseType><string length=\"8\"/></baseType></array>")
        + "</type></variable><variable name=\"g\"><type><derived name=\"Grid\"/></type></variable>"
          "<variable name=\"h\"><type><derived name=\"Holder\"/></type></variable></localVars>";
    // The statements index through each level, which iec2c accepts only if the full type was
    // declared. The indexes stay within the bounds: h.g[1][0][2] uses the last element of [0..2],
    // and s[1][3] the last of [1..3].
    const auto run = ConvertXml(ProjectXml(
        StPou("main", "program", "a[1][2] := g[0][1]; h.g[1][0][2] := a[0][0]; s[1][3] := 'x';", variables),
        types,
        "<configuration name=\"config\"><resource name=\"res\"><task name=\"t\" priority=\"1\" interval=\"T#10ms\">"
        "<pouInstance name=\"p\" typeName=\"main\"/></task></resource></configuration>"));
    ASSERT_EQ(run.fatal, "");
    EXPECT_TRUE(run.errors.empty()) << Joined(run.errors);
    // Each text is searched from the start, so unlike the fixture test this one says nothing about
    // their order.
    for (const char *text : {"  Grid : ARRAY [0..1] OF ARRAY [0..2] OF INT;\n",
             "    g : ARRAY [0..1] OF ARRAY [0..1] OF ARRAY [0..2] OF INT;\n",
             "    a : ARRAY [0..1] OF ARRAY [0..2] OF INT;\n", "    s : ARRAY [0..1] OF ARRAY [1..3] OF STRING[8];\n"})
        EXPECT_NE(run.text.find(text), std::string::npos) << text << "\nin\n" << run.text;
    const auto compiled = Compile(run.text);
    EXPECT_TRUE(compiled.ok) << Joined(compiled.messages) << run.text;
}

namespace {

// The line of plc.st that holds the text, counted from 1; 0 when none does.
int LineHolding(const std::string &program, const std::string &text)
{
    // Takes the first place where the text occurs, so a text that stands in several lines gives
    // the line of the first.
    const size_t at = program.find(text);
    return at == std::string::npos ? 0 : int(std::count(program.begin(), program.begin() + long(at), '\n')) + 1;
}

// Runs main as instance p in a cyclic task, which makes the converted program complete enough to
// compile and build.
const std::string kResource = "<configuration name=\"config\"><resource name=\"res\">\n"
                              "<task name=\"t\" priority=\"1\" interval=\"T#10ms\">\n"
                              "<pouInstance name=\"p\" typeName=\"main\"/>\n</task>\n</resource></configuration>";

// A program main with its interface, what stands before its ST text, the
// text, and what follows its body.
std::string Main(const std::string &interface, const std::string &beside = {}, const std::string &body = "x := x + 1;",
    const std::string &tail = {})
{
    // The body goes into the CDATA section unchanged. A case can therefore close the paragraph and
    // open a second one inside its body, as otherToolsDataAndMarkup does. The newline before the
    // body element puts the body one line below the start of the interface, and the expected line
    // numbers count on that.
    return "<pou name=\"main\" pouType=\"program\"><interface>" + interface + "</interface>\n<body>" + beside
        + "<ST><xhtml:p><![CDATA[" + body + "]]></xhtml:p></ST></body>" + tail + "</pou>";
}

// Declares the x that Main's default body increments, so a case that uses that body without
// another x needs this list.
const std::string kX = "<localVars><variable name=\"x\"><type><INT/></type></variable></localVars>";

// A block of the project's own, whose output follows a timer.
const std::string kDelay
    = "<pou name=\"Delay\" pouType=\"functionBlock\"><interface><inputVars><variable name=\"go\">"
      "<type><BOOL/></type></variable></inputVars><outputVars><variable name=\"q\"><type><BOOL/>"
      "</type></variable></outputVars><localVars><variable name=\"t\"><type><derived name=\"TON\"/>"
      "</type></variable></localVars></interface><body><ST><xhtml:p><![CDATA[t(IN := go, "
      "PT := T#20ms); q := t.Q;]]></xhtml:p></ST></body></pou>";

// The structure S with an INT n and a second member f of the given type. The type is XML and may
// start with a newline to put a foreign element on a line of its own.
std::string Structure(const std::string &memberType)
{
    return "<dataType name=\"S\"><baseType><struct><variable name=\"n\"><type><INT/></type></variable>"
           "<variable name=\"f\"><type>"
        + memberType + "</type></variable></struct></baseType></dataType>";
}

// An array [1..2] of the given type. The bounds come back in the compiler's message as ARRAY[1..2]
// OF TON.
std::string ArrayOf(const std::string &base)
{
    return "<array><dimension lower=\"1\" upper=\"2\"/><baseType>" + base + "</baseType></array>";
}

// One project and how far it must get. With converter set, the conversion is refused; with only
// compiler set, it converts and iec2c refuses it; with both empty, it goes on to the gcc build.
struct FormCase
{
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char *name;
    // The three parts handed to ProjectXml in this order: the POUs, the data types and the
    // configurations, each as XML.
    std::string pous, dataTypes, configurations;
    std::string converter; // part of the converter's refusal; empty: converts
    std::string compiler; // part of iec2c's refusal, at the line of plc.st holding `at`; empty: compiles
    // Converted text that marks the line of the expected compiler error. It must not occur earlier
    // in plc.st, or the wrong line is taken.
    std::string at;
};

std::vector<FormCase> FormCases()
{
    // A program that uses Structure needs a variable of type S beside x, so that the type is not
    // only declared but also instantiated.
    const std::string s = "<localVars><variable name=\"x\"><type><INT/></type></variable><variable name=\"s\">"
                          "<type><derived name=\"S\"/></type></variable></localVars>";
    // A default namespace declaration. Put on an element, it moves that element and its children
    // without a prefix out of the project's namespace, while the local names stay those the
    // converter looks for.
    const std::string other = " xmlns=\"urn:other\"";
    return {
        // elements of another namespace, wherever the converter reads its own
        {"foreignBody",
            "<pou name=\"main\" pouType=\"program\"><interface>" + kX + "</interface>\n<body" + other
                + "><ST><p><![CDATA[x := 1;]]></p></ST></body></pou>",
            "", kResource, "line 6: The element '{urn:other}body' in the pou is not of the project's namespace"},
        {"foreignLocalVars", Main("\n<localVars" + other + "><variable name=\"y\"/></localVars>" + kX), "", kResource,
            "line 6: The element '{urn:other}localVars' in the interface is not of the project's namespace"},
        {"foreignVariable",
            Main("<localVars><variable name=\"x\"><type><INT/></type></variable>\n<variable" + other
                + " name=\"y\"/></localVars>"),
            "", kResource,
            "line 6: The element '{urn:other}variable' in the localVars is not of the project's namespace"},
        {"foreignTask", Main(kX), "",
            "<configuration name=\"config\"><resource name=\"res\">\n<task" + other
                + " name=\"t\" priority=\"1\"><pouInstance name=\"p\" typeName=\"main\"/></task></resource>"
                  "</configuration>",
            "line 8: The element '{urn:other}task' in the resource is not of the project's namespace"},
        {"foreignPouInstance", Main(kX), "",
            "<configuration name=\"config\"><resource name=\"res\"><task name=\"t\" priority=\"1\">\n<pouInstance"
                + other + " name=\"p\" typeName=\"main\"/></task></resource></configuration>",
            "line 8: The element '{urn:other}pouInstance' in the task is not of the project's namespace"},
        {"foreignTypeOfAMember", Main(s), Structure("\n<INT" + other + "/>"), kResource,
            "line 6: The element '{urn:other}INT' in the type is not of the project's namespace"},
        {"foreignMarkupOfABody",
            "<pou name=\"main\" pouType=\"program\"><interface>" + kX + "</interface><body><ST>\n<p" + other
                + "><![CDATA[x := 1;]]></p></ST></body></pou>",
            "", kResource, "line 6: The element '{urn:other}p' in the ST is no XHTML markup"},
        // names the compiler refuses
        {"emptyName",
            Main("<localVars><variable name=\"x\"><type><INT/></type></variable>\n<variable name=\"\"><type><INT/>"
                 "</type></variable></localVars>"),
            "", kResource, "line 6: pou[main] A variable of VAR has no name"},
        {"emptyNameOfALocatedInput",
            Main(kX
                + "<inputVars>\n<variable name=\"\" address=\"%IX0.0\"><type><BOOL/></type></variable>"
                  "</inputVars>"),
            "", kResource, "line 6: pou[main] A variable of VAR_INPUT has no name"},
        {"duplicateNameInOneList",
            Main("<localVars><variable name=\"x\"><type><INT/></type></variable>\n<variable name=\"x\"><type><BOOL/>"
                 "</type></variable></localVars>"),
            "", kResource, "line 6: pou[main] Duplicate variable [x] (first at line 5)"},
        {"duplicateNameAcrossListsAndCase",
            Main(kX + "\n<tempVars><variable name=\"X\"><type><DINT/></type></variable></tempVars>"), "", kResource,
            "line 6: pou[main] Duplicate variable [X] (first at line 5)"},
        // what both take
        {"otherToolsDataAndMarkup",
            Main(kX, "<LDD><network" + other + "/></LDD>", "x := x + 1;]]></xhtml:p><xhtml:p><![CDATA[x := x * 2;",
                "<addData><data name=\"urn:tool\" handleUnknown=\"preserve\"><o:state xmlns:o=\"urn:other\">"
                "<o:more/></o:state></data></addData><documentation><xhtml:p>about <xhtml:b>it</xhtml:b><other"
                    + other + "/></xhtml:p></documentation>"),
            "", kResource},
        {"unnamedLocatedVariable",
            Main(kX + "<localVars><variable name=\"\" address=\"%IW2\"><type><INT/></type></variable></localVars>", "",
                "x := %IW2;"),
            "", kResource},
        {"oneNameInTwoPous",
            kDelay
                + Main("<localVars><variable name=\"x\"><type><INT/></type></variable><variable name=\"t\">"
                       "<type><derived name=\"Delay\"/></type></variable></localVars>",
                    "", "t(go := TRUE); x := x + 1;"),
            "", kResource},
        // blocks inside structures: converted as written, refused by the compiler at the member
        {"arrayOfBlocksInAStructure", Main(s), Structure(ArrayOf("<derived name=\"TON\"/>")), kResource, "",
            "structure 'S' cannot hold function block instances: field 'F' is of type ARRAY[1..2] OF TON",
            "    f : ARRAY [1..2] OF TON;"},
        {"arrayOfOwnBlocksInAStructure", kDelay + Main(s), Structure(ArrayOf("<derived name=\"Delay\"/>")), kResource,
            "", "field 'F' is of type ARRAY[1..2] OF DELAY", "    f : ARRAY [1..2] OF Delay;"},
        {"blockInAStructure", Main(s), Structure("<derived name=\"TON\"/>"), kResource, "",
            "structure 'S' cannot hold function block instances: field 'F' is of type TON", "    f : TON;"},
        {"arraysOfBlocksWhereInstancesLive",
            kDelay
                + Main(s + "<localVars><variable name=\"ts\"><type>" + ArrayOf("<derived name=\"TON\"/>")
                        + "</type></variable><variable name=\"ds\"><type>" + ArrayOf("<derived name=\"Delay\"/>")
                        + "</type></variable></localVars>",
                    "", "ts[1](IN := TRUE, PT := T#1s); ds[2](go := ts[1].Q); s.n := s.n + 1;"),
            Structure(ArrayOf("<INT/>")), kResource},
    };
}

// Holds no state; it only carries the FormCase, so each row runs as a test of its own.
class ConvertedForms : public ::testing::TestWithParam<FormCase>
{
};

} // namespace

// Takes a case as far as its fields say and returns at the stage where a refusal is expected. Only
// a case without any expected refusal reaches the gcc build at the end.
TEST_P(ConvertedForms, RefusedAtTheirLineOrBuiltByGcc)
{
    const FormCase &c = GetParam();
    const auto run = ConvertXml(ProjectXml(c.pous, c.dataTypes, c.configurations));
    // The fatal message and the error list are put together, so a case need not say which of the
    // two reports its refusal.
    const std::string failure = run.fatal + Joined(run.errors);
    if (!c.converter.empty()) {
        EXPECT_NE(failure.find(c.converter), std::string::npos) << "wanted: " << c.converter << "\ngot: " << failure;
        // A refusal must leave no text behind, or a partly converted program could go on to the
        // compiler.
        EXPECT_EQ(run.text, "");
        return;
    }
    // From here on the conversion has to succeed without errors, in the cases that iec2c refuses
    // too.
    ASSERT_EQ(failure, "");
    const auto compiled = Compile(run.text);
    if (!c.compiler.empty()) {
        EXPECT_FALSE(compiled.ok);
        const int line = LineHolding(run.text, c.at);
        // Stops here when the marked text isn't in the output. The line would be 0 and the search
        // below would fail with a message that hides the real reason.
        ASSERT_GT(line, 0) << c.at << "\nin\n" << run.text;
        const std::string at = "/b/plc.st:" + std::to_string(line) + ": error: ";
        bool found = false;
        // rfind with position 0 matches only at the start of the message. Position and wording
        // must be in the same message: the right text at another line does not count.
        for (const auto &m : compiled.messages)
            found = found || (m.rfind(at, 0) == 0 && m.find(c.compiler) != std::string::npos);
        EXPECT_TRUE(found) << "wanted " << at << c.compiler << "\ngot:\n" << Joined(compiled.messages);
        return;
    }
    // Must stop the test, as the steps below would otherwise generate code from a program that
    // iec2c has refused.
    ASSERT_TRUE(compiled.ok) << Joined(compiled.messages) << run.text;
    // the rest of the simulator build, with the programs of the program folder
    twtest::ScratchDir build;
    // The generator reads its input from a file, so the text that was just compiled in memory is
    // written to the scratch folder first.
    twtest::writeFile(build.file("source.st"), run.text);
    // A fatal failure inside a helper only leaves that helper. This check ends the test as well,
    // so gcc isn't started on sources that were not generated.
    ASSERT_NO_FATAL_FAILURE(twtest::generateFromSource(NOXA_DIST_DIR, build.path(), build.file("source.st")));
    twtest::buildSimulatorLibrary(NOXA_DIST_DIR, build.path());
}

// Uses the name of each row in place of a running number, so a failure shows which form broke and
// a single form can be chosen with a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertedForms, ::testing::ValuesIn(FormCases()),
    [](const ::testing::TestParamInfo<FormCase> &i) { return std::string(i.param.name); });
