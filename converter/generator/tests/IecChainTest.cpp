// Projects in forms that other tools write, converted and then compiled by
// iec2c: enumerations with numbered values and a base type, string members
// and elements inside structure and array values, configuration variables
// that complete the instances' incomplete addresses.
#include "WalkSupport.h"

#include "Compiler.h"

#include <gtest/gtest.h>

using namespace walktest;

namespace {

// The program compiled as the build compiles it, with the standard blocks.
iec2c::CompileResult Compile(const std::string &program)
{
    const std::string library = std::string(NOXA_SOURCE_DIR) + "/platform/runtime/iec/lib/standard_fbs.st";
    iec2c::TextOutput out;
    return iec2c::compileText("/b/plc.st", program, {{library, ReadFile(library)}}, out);
}

std::string Joined(const std::vector<std::string> &lines)
{
    std::string all;
    for (const auto &l : lines)
        all += l + "\n";
    return all;
}

struct ChainCase
{
    const char *fixture;
    std::vector<std::string> expected; // texts of plc.st, in this order
};

} // namespace

TEST(IecChain, ConvertedFixturesCompile)
{
    const ChainCase cases[] = {
        {"enum_values.xml",
            {"  Colour : (Red := 1, Green := 5, Blue);\n", "  Level : INT (Low := -3, High := 40) := High;\n",
                "  Mode : USINT (Stopped, Running);\n", "    c : Colour := Green;\n"}},
        {"struct_strings.xml",
            {"  Names : ARRAY [0..2] OF STRING(10);\n", "    s : STRING := 'it$'s 5$$';\n",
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
        SCOPED_TRACE(c.fixture);
        const auto run = ConvertXml(ReadFile(std::string(NOXA_TEST_DATA_DIR) + "/" + c.fixture));
        ASSERT_EQ(run.fatal, "");
        EXPECT_TRUE(run.errors.empty()) << Joined(run.errors);
        size_t at = 0;
        for (const auto &text : c.expected) {
            const size_t found = run.text.find(text, at);
            EXPECT_NE(found, std::string::npos) << text << "\nin\n" << run.text;
            if (found != std::string::npos)
                at = found + text.size();
        }
        const auto compiled = Compile(run.text);
        EXPECT_TRUE(compiled.ok) << Joined(compiled.messages) << run.text;
    }
}

// Strings wherever a structure or array value holds them, in every form the
// value may take; iec2c has no WSTRING, so these are checked as text only.
TEST(IecChain, StringsInsideStructuredValuesAreQuoted)
{
    const std::string types
        = "<dataType name=\"Pair\"><baseType><struct><variable name=\"s\"><type><string/></type></variable>"
          "<variable name=\"w\"><type><wstring/></type></variable><variable name=\"n\"><type><INT/></type>"
          "</variable></struct></baseType></dataType>"
          "<dataType name=\"Same\"><baseType><derived name=\"Pair\"/></baseType></dataType>"
          "<dataType name=\"Words\"><baseType><array><dimension lower=\"0\" upper=\"1\"/><baseType><wstring/>"
          "</baseType></array></baseType></dataType>";
    struct Case
    {
        std::string variable, expected;
    };
    auto variable = [](const std::string &type, const std::string &value) {
        return "<variable name=\"v\"><type>" + type + "</type><initialValue>" + value + "</initialValue></variable>";
    };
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
        const auto run = ConvertXml(
            ProjectXml(StPou("main", "program", "v := v;", "<localVars>" + c.variable + "</localVars>"), types));
        EXPECT_EQ(run.fatal, "") << c.expected;
        EXPECT_NE(run.text.find(c.expected), std::string::npos) << c.expected << "\nin\n" << run.text;
    }
}

// What the program cannot take is refused with the element named.
TEST(IecChain, RefusedFormsNameTheirElement)
{
    const std::string pou = StPou("main", "program", "x := 1;", "<localVars><variable name=\"x\"><type><INT/>"
                                                                 "</type></variable></localVars>");
    auto enumType = [](const std::string &values, const std::string &base) {
        return "<dataType name=\"E\"><baseType><enum><values>" + values + "</values>" + base
            + "</enum></baseType></dataType>";
    };
    auto configuration = [](const std::string &variable) {
        return "<configuration name=\"config\"><resource name=\"res\"><task name=\"t\" priority=\"1\">"
               "<pouInstance name=\"inst\" typeName=\"main\"/></task></resource><configVars>"
            + variable + "</configVars></configuration>";
    };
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
        const auto run = ConvertXml(ProjectXml(pou, c.dataTypes,
            c.configurations.empty() ? "<configuration name=\"config\"><resource name=\"res\"/></configuration>"
                                     : c.configurations));
        EXPECT_EQ(run.fatal, c.fatal);
    }
}

// An array of arrays, as a data type, a structure member and a variable
// (with a string element whose length is kept), is written whole and compiles.
TEST(IecChain, ArraysOfArraysAreWrittenWhole)
{
    const std::string inner = "<array><dimension lower=\"0\" upper=\"2\"/><baseType><INT/></baseType></array>";
    auto arrayOf = [](const std::string &base) {
        return "<array><dimension lower=\"0\" upper=\"1\"/><baseType>" + base + "</baseType></array>";
    };
    const std::string types = "<dataType name=\"Grid\"><baseType>" + arrayOf(inner) + "</baseType></dataType>"
        + "<dataType name=\"Holder\"><baseType><struct><variable name=\"g\"><type>" + arrayOf(arrayOf(inner))
        + "</type></variable></struct></baseType></dataType>";
    const std::string variables = "<localVars><variable name=\"a\"><type>" + arrayOf(inner)
        + "</type></variable><variable name=\"s\"><type>"
        + arrayOf("<array><dimension lower=\"1\" upper=\"3\"/><baseType><string length=\"8\"/></baseType></array>")
        + "</type></variable><variable name=\"g\"><type><derived name=\"Grid\"/></type></variable>"
          "<variable name=\"h\"><type><derived name=\"Holder\"/></type></variable></localVars>";
    const auto run = ConvertXml(ProjectXml(
        StPou("main", "program", "a[1][2] := g[0][1]; h.g[1][0][2] := a[0][0]; s[1][3] := 'x';", variables),
        types,
        "<configuration name=\"config\"><resource name=\"res\"><task name=\"t\" priority=\"1\" interval=\"T#10ms\">"
        "<pouInstance name=\"p\" typeName=\"main\"/></task></resource></configuration>"));
    ASSERT_EQ(run.fatal, "");
    EXPECT_TRUE(run.errors.empty()) << Joined(run.errors);
    for (const char *text : {"  Grid : ARRAY [0..1] OF ARRAY [0..2] OF INT;\n",
             "    g : ARRAY [0..1] OF ARRAY [0..1] OF ARRAY [0..2] OF INT;\n",
             "    a : ARRAY [0..1] OF ARRAY [0..2] OF INT;\n", "    s : ARRAY [0..1] OF ARRAY [1..3] OF STRING(8);\n"})
        EXPECT_NE(run.text.find(text), std::string::npos) << text << "\nin\n" << run.text;
    const auto compiled = Compile(run.text);
    EXPECT_TRUE(compiled.ok) << Joined(compiled.messages) << run.text;
}
