// Reading VARIABLES.csv: sections, fields, C-path rewriting and debug numbering.
#include "IecTypeTables.h"
#include "Tabwright.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tabwright;

namespace {

// What one reading gave, copied out of the generator so that it outlives it and the scratch
// folder. The lists stay empty when ok is false.
struct Loaded
{
    bool ok = false;
    std::string err;
    RecordList programs, variables, debug;
};

// Writes the list, and POUS.h if there is text for it, to a fresh folder and reads them there.
// With pous empty no POUS.h exists, so types and members have nothing to be checked against.
Loaded load(const std::string &csv, const std::string &pous = std::string())
{
    twtest::ScratchDir dir;
    twtest::writeFile(dir.file("VARIABLES.csv"), csv);
    if (!pous.empty())
        twtest::writeFile(dir.file("POUS.h"), pous);
    std::ostringstream out, err;
    Tabwright t(dir.path(), dir.path(), out, err);
    Loaded l;
    l.ok = t.GetIECProgramsAndVariables();
    l.err = err.str();
    if (l.ok) {
        l.programs = *t.programs();
        l.variables = *t.variables();
        l.debug = *t.debugVariables();
    } else {
        // A failed reading must leave all three lists without a value, so that nobody can take a
        // partly read list for a whole one.
        EXPECT_FALSE(t.programs().has_value());
        EXPECT_FALSE(t.variables().has_value());
        EXPECT_FALSE(t.debugVariables().has_value());
    }
    // Reading prints nothing to the output stream, whether it succeeds or fails.
    EXPECT_TRUE(out.str().empty());
    return l;
}

// at throws when a record lacks C_path, so a missing path fails the test instead of passing as an
// empty one.
std::vector<std::string> cPaths(const RecordList &list)
{
    std::vector<std::string> paths;
    for (const Record &r : list)
        paths.push_back(r.at("C_path"));
    return paths;
}

// The reference text: both sections, no stray blanks, plain LF line ends.
const char *const Plain = "// Programs\n"
                          "0;CONFIG0.RES0.INSTANCE0;MAIN;\n"
                          "// Variables\n"
                          "0;VAR;CONFIG0.RES0.INSTANCE0.X;CONFIG0.RES0.INSTANCE0.X;INT;;0\n"
                          "1;OUT;CONFIG0.RES0.INSTANCE0.Y;CONFIG0.RES0.INSTANCE0.Y;BOOL;;1\n";

} // namespace

TEST(TabwrightReader, LayoutNoiseReadsLikeThePlainFile)
{
    const Loaded plain = load(Plain);
    ASSERT_TRUE(plain.ok);
    const char *const variants[] = {
        "  // Programs\r\n\r\n0;CONFIG0.RES0.INSTANCE0;MAIN;   \r\n\t// Variables\r\n"
        "0;VAR;CONFIG0.RES0.INSTANCE0.X;CONFIG0.RES0.INSTANCE0.X;INT;;0\t\r\n"
        "   1;OUT;CONFIG0.RES0.INSTANCE0.Y;CONFIG0.RES0.INSTANCE0.Y;BOOL;;1\r\n\r\n",
        "// Programs\r0;CONFIG0.RES0.INSTANCE0;MAIN;\r// Variables\r"
        "0;VAR;CONFIG0.RES0.INSTANCE0.X;CONFIG0.RES0.INSTANCE0.X;INT;;0\r"
        "1;OUT;CONFIG0.RES0.INSTANCE0.Y;CONFIG0.RES0.INSTANCE0.Y;BOOL;;1",
        "garbage before the first section\n1;2;3\n"
        "// Programs\n0;CONFIG0.RES0.INSTANCE0;MAIN;\n// Variables\n"
        "0;VAR;CONFIG0.RES0.INSTANCE0.X;CONFIG0.RES0.INSTANCE0.X;INT;;0\n"
        "1;OUT;CONFIG0.RES0.INSTANCE0.Y;CONFIG0.RES0.INSTANCE0.Y;BOOL;;1\n"
        "// Ticktime\n10000000\n9;VAR;A.B.Z;A.B.Z;INT;;1\n",
    };
    for (const char *text : variants) {
        const Loaded l = load(text);
        ASSERT_TRUE(l.ok) << text;
        // Whole records are compared, so a tab left on the last field, as in "0\t", would show up
        // as a difference.
        EXPECT_EQ(l.programs, plain.programs) << text;
        EXPECT_EQ(l.variables, plain.variables) << text;
        EXPECT_EQ(l.debug, plain.debug) << text;
    }
}

// Both headings must be there, but neither needs a line under it. The lists then hold a value and
// are empty, unlike after a failure.
TEST(TabwrightReader, EmptySectionsAreNoFailure)
{
    const Loaded l = load("// Programs\n// Variables\n");
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.programs.empty());
    EXPECT_TRUE(l.variables.empty());
    EXPECT_TRUE(l.debug.empty());
}

TEST(TabwrightReader, MalformedFilesFailWithTheFixedLine)
{
    // The first three lack a section heading. The next four have lines with too few fields: a
    // program without a path, variables without a C path, and VAR and IN lines without the type
    // they need. The rest have all their fields but carry text that is no name, path or type.
    const char *const bad[] = {
        "",
        "0;VAR;A.B.X;A.B.X;INT;;0\n",
        "// Programs\n0;CONFIG0.RES0.INSTANCE0;MAIN;\n",
        "// Programs\n0\n// Variables\n",
        "// Programs\n// Variables\n0;VAR;X\n",
        "// Programs\n// Variables\n0;VAR;X;X\n",
        "// Programs\n// Variables\n0;IN;X;X\n",
        // Paths and types reach the C text: only names, dots and indices pass.
        "// Programs\n// Variables\n0;VAR;A.X;A.X),(void*)0},{&(B;INT\n",
        "// Programs\n// Variables\n0;VAR;A.X;A.X[;INT\n",
        "// Programs\n// Variables\n0;VAR;A.X;A..X;INT\n",
        "// Programs\n// Variables\n0;VAR;A.X;A.X;INT_t x, *y\n",
        "// Programs\n// Variables\n0;FB;A.F;A.F;TON*/ int z /*\n",
        "// Programs\n0;A.B x=1,*C;T\n// Variables\n",
        "// Programs\n0;A.B;T (x)\n// Variables\n",
    };
    for (const char *text : bad) {
        const Loaded l = load(text);
        EXPECT_FALSE(l.ok) << text;
        // rfind with position 0 tests for a prefix: the fixed line must open the error text.
        EXPECT_EQ(l.err.rfind("Cannot open/parse VARIABLES.csv!\n", 0), 0u) << l.err;
        // Something must follow the fixed line, so the reason is reported as well.
        EXPECT_GT(l.err.size(), std::string("Cannot open/parse VARIABLES.csv!\n").size());
    }
}

// Lines whose declarations would make C that does not compile: refused, with
// their line. The compiled program's POUS.h, when it lies beside the list,
// tells which types exist.
TEST(TabwrightReader, LinesThatWouldNotCompileAreRefusedAtTheirLine)
{
    // Offers TON, MODE, __IEC_MODE_t and MAIN as types, while __IEC_INT_t appears just as the type
    // of a member. NOSUCH occurs nowhere, so a line that declares something with it must be
    // refused.
    const std::string pous = "typedef struct {\n    __IEC_BOOL_p IN;\n} TON;\n"
                             "typedef IEC_DINT MODE;\ntypedef struct {\n    MODE value;\n    IEC_BOOL flags;\n} __IEC_MODE_t;\n"
                             "typedef struct {\n    __IEC_INT_t X;\n} MAIN;\n";
    struct Case
    {
        const char *csv;
        std::string pous;
        int line; // 0: the file reads
    };
    // The first five are refused without POUS.h, because a C keyword cannot be a name or a type
    // whatever the program defines. The others turn on the types: NOSUCH passes without POUS.h and
    // fails with it. A.B.C.X passes even then, since it becomes B__C.X, a member of something
    // declared elsewhere. A.B.X becomes B__X, a name that is declared itself, so its type counts.
    const Case cases[] = {
        {"// Programs\n// Variables\n0;VAR;void;void;INT\n", "", 3},
        {"// Programs\n// Variables\n0;VAR;X;X;INT\n1;VAR;A.B.int;A.B.int;INT\n", "", 4},
        {"// Programs\n// Variables\n\n0;FB;A.F;A.F;void\n", "", 4},
        {"// Programs\n0;A.while;MAIN\n// Variables\n", "", 2},
        {"// Programs\n0;A.B;MAIN\n0;A.C;struct\n// Variables\n", "", 3},
        {"// Programs\n// Variables\n0;VAR;X;X;NOSUCH\n", pous, 3},
        {"// Programs\n// Variables\n0;VAR;X;X;NOSUCH\n", "", 0}, // no types to check against
        {"// Programs\n// Variables\n0;VAR;A.B.X;A.B.X;INT\n1;OUT;A.B.Y;A.B.Y;STEP\n", pous, 4},
        {"// Programs\n// Variables\n0;VAR;X;X;MODE\n", pous, 0},
        {"// Programs\n// Variables\n0;IN;X;X;REAL\n", pous, 0},
        {"// Programs\n// Variables\n0;VAR;A.B.C.X;A.B.C.X;NOSUCH\n", pous, 0}, // a member: never declared
        {"// Programs\n// Variables\n0;FB;A.F;A.F;TON\n1;FB;A.G;A.G;NOSUCH\n", "", 0},
        {"// Programs\n// Variables\n0;FB;A.F;A.F;TON\n1;FB;A.G;A.G;NOSUCH\n", pous, 4},
        {"// Programs\n// Variables\n0;FB;A.S;A.S;__IEC_INT_t\n1;FB;A.T;A.T;__IEC_MODE_t\n", pous, 0},
        {"// Programs\n// Variables\n0;FB;A.S;A.S;__IEC_NOSUCH_t\n", pous, 3},
        {"// Programs\n// Variables\n0;ARRAY;A.S;A.S;NOSUCH\n", pous, 3},
        {"// Programs\n0;A.B;MAIN\n// Variables\n", pous, 0},
        {"// Programs\n0;A.B;MAIN\n1;A.C;NOSUCH\n// Variables\n", pous, 3},
    };
    for (const Case &c : cases) {
        const Loaded l = load(c.csv, c.pous);
        const std::string what = std::string(c.csv) + (c.pous.empty() ? "" : " (with POUS.h)");
        if (!c.line) {
            EXPECT_TRUE(l.ok) << what << l.err;
            continue;
        }
        EXPECT_FALSE(l.ok) << what;
        // The line number must stand directly after the fixed line, so a right number elsewhere in
        // the text does not pass.
        EXPECT_NE(l.err.find("Cannot open/parse VARIABLES.csv!\nline " + std::to_string(c.line) + ": "), std::string::npos)
            << what << l.err;
    }
}

// What plc_debugger.c declares and reaches must be C that builds: a debug
// variable lies in a program or global of the list, through members and
// indexes its POUS.h structures have; the names declared at file scope are
// new there and each of one type. Refused at the line, else the table would
// not compile.
TEST(TabwrightReader, DeclarationsAndPathsTheCTextCannotTakeAreRefusedAtTheirLine)
{
    // table has three elements, so index 2 is the last that passes and 3 is refused. E is a
    // pointer in MAIN, where the member check stops. IN__prev and the comments are there to be
    // read past.
    const std::string pous = "typedef struct {\n    IEC_INT table[3];\n} ARRAY__1; /* ARRAY[0..2] OF INT */\n"
                             "typedef struct {\n    ARRAY__1 value;\n    IEC_BOOL flags;\n} __IEC_ARRAY__1_t;\n"
                             "typedef struct {\n    __IEC_BOOL_p IN;\n    IEC_BOOL IN__prev; /* the last call */\n} TON;\n"
                             "typedef struct {\n    __IEC_INT_t X;\n    TON T;\n    __IEC_ARRAY__1_t A;\n    TON *E;\n} MAIN;\n";
    const std::string head = "// Programs\n0;CONFIG0.RES0.INSTANCE0;MAIN\n// Variables\n";
    // Uses one path for both path fields and the type INT; cases that need another kind, type or
    // differing paths spell the line out.
    auto var = [](const std::string &path) { return "0;VAR;" + path + ";" + path + ";INT\n"; };
    struct Case
    {
        std::string csv;
        int line; // 0: the file reads
        // A part of the expected message, so that a case cannot pass by being refused for some
        // other reason.
        const char *text;
    };
    // Paths are checked as they end up in the C text. CONFIG0.RES0.OTHER.X becomes RES0__OTHER.X,
    // which starts at no listed program or global. The plain path RES0__INSTANCE0 meets the name
    // the program line already declares as MAIN. G listed as VAR and then as OUT needs two types,
    // __IEC_INT_t and __IEC_INT_p, and is refused, while G listed twice as VAR is accepted in the
    // last case.
    const Case cases[] = {
        {head + var("CONFIG0.RES0.INSTANCE0.X.value") + var("CONFIG0.RES0.OTHER.X"), 5, "neither a program"},
        {head + var("CONFIG0.RES0.INSTANCE0.NOPE"), 4, "structure MAIN has no member NOPE"},
        {head + var("CONFIG0.RES0.INSTANCE0.T.NOPE"), 4, "structure TON has no member NOPE"},
        {head + var("CONFIG0.RES0.INSTANCE0.X.nope"), 4, "structure __IEC_INT_t has no member nope"},
        {head + var("CONFIG0.RES0.INSTANCE0.A.value.table[3]"), 4, "index 3 is beyond the 3 elements"},
        {head + var("CONFIG0.RES0.INSTANCE0.X.value[0]"), 4, "a member of type IEC_INT takes no index"},
        {head + var("CONFIG0.RES0.INSTANCE0.__attribute__"), 4, "is not a variable path"},
        {head + var("__attribute__"), 4, "is not a variable path"},
        {head + var("TON"), 4, "TON is a name the C text around the tables has already"},
        {head + var("__IEC_INT_t"), 4, "is not a variable path"},
        {head + var("IEC_INT"), 4, "IEC_INT is a name"},
        {head + var("uint32_t"), 4, "uint32_t is a name"},
        {head + var("INT32_MAX"), 4, "INT32_MAX is a name"},
        {head + var("NULL"), 4, "NULL is a name"},
        {head + var("quelt_bind"), 4, "quelt_bind is a name"},
        {"// Programs\n0;CONFIG0.RES0.INSTANCE0;MAIN\n0;A.TON;MAIN\n// Variables\n", 3, "TON is a name"},
        {head + var("RES0__INSTANCE0"), 4, "RES0__INSTANCE0 is declared again, as __IEC_INT_t where it was MAIN"},
        {head + "0;VAR;G;G;INT\n1;OUT;G;G;INT\n", 5, "G is declared again, as __IEC_INT_p where it was __IEC_INT_t"},
        // what builds
        {head + var("CONFIG0.RES0.INSTANCE0.X") + var("CONFIG0.RES0.INSTANCE0.A.value.table[2]")
                + "1;IN;CONFIG0.RES0.INSTANCE0.T.IN;CONFIG0.RES0.INSTANCE0.T.IN;BOOL\n"
                + var("CONFIG0.RES0.INSTANCE0.E.IN") // through a pointer: not followed
                + "0;FB;CONFIG0.RES0.INSTANCE0.T;CONFIG0.RES0.INSTANCE0.T.NOPE;TON\n" // reaches no C text
                + "0;VAR;G;G;INT\n1;VAR;G;G;INT\n" + var("PLC_CFG__G") + var("IEC__G")
                + "0;FB;CONFIG0.GA;CONFIG0.GA;__IEC_ARRAY__1_t\n1;VAR;CONFIG0.GA[0];CONFIG0.GA.value.table[0];INT\n",
            0, ""},
    };
    for (const Case &c : cases) {
        const Loaded l = load(c.csv, pous);
        if (!c.line) {
            EXPECT_TRUE(l.ok) << c.csv << l.err;
            continue;
        }
        EXPECT_FALSE(l.ok) << c.csv;
        EXPECT_NE(l.err.find("Cannot open/parse VARIABLES.csv!\nline " + std::to_string(c.line) + ": "), std::string::npos)
            << c.csv << l.err;
        EXPECT_NE(l.err.find(c.text), std::string::npos) << c.csv << l.err;
    }
}

// Builds the generator itself, because load always writes a list. A missing file gives the same
// fixed first line as a malformed one.
TEST(TabwrightReader, MissingFileFails)
{
    twtest::ScratchDir dir;
    std::ostringstream out, err;
    Tabwright t(dir.path(), dir.path(), out, err);
    EXPECT_FALSE(t.GetIECProgramsAndVariables());
    EXPECT_EQ(err.str().rfind("Cannot open/parse VARIABLES.csv!\n", 0), 0u);
}

// FB and ARRAY lines may end after the C path, where a VAR line may not. The type is then absent
// from the record, not empty, and neither line becomes a debug variable.
TEST(TabwrightReader, InstanceAndArrayLinesNeedNoType)
{
    const Loaded l = load("// Programs\n// Variables\n0;FB;A.F;A.F\n1;ARRAY;A.B.ARR;A.B.ARR\n");
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.variables.size(), 2u);
    EXPECT_EQ(l.variables[0].count("type"), 0u);
    EXPECT_TRUE(l.debug.empty());
}

TEST(TabwrightReader, FieldsAreKeptAsTheyStand)
{
    // The first line has nine fields and the record keeps seven, so extra and more are dropped.
    // Blanks inside the line belong to their field, as in " A.B.X "; the trimming seen in the
    // layout test works on the ends of the line.
    const Loaded l = load("// Programs\n0;A.B;T\n// Variables\n"
                          "0;VAR; A.B.X ;A.B.X;INT;d;1;extra;more\n"
                          "1;VAR;A.B.Y;A.B.Y;INT\n"
                          "2;VAR;A.B.Z;A.B.Z;INT;\n");
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.variables.size(), 3u);
    const Record &x = l.variables[0];
    EXPECT_EQ(x.size(), 7u);
    EXPECT_EQ(x.at("IEC_path"), " A.B.X ");
    EXPECT_EQ(x.at("derived"), "d");
    EXPECT_EQ(x.at("retain"), "1");
    // The second line stops after INT, so derived is absent. The third has one more separator,
    // which makes derived present and empty while retain is still absent.
    EXPECT_EQ(l.variables[1].count("derived"), 0u);
    EXPECT_EQ(l.variables[1].count("retain"), 0u);
    EXPECT_EQ(l.variables[2].at("derived"), "");
    EXPECT_EQ(l.variables[2].count("retain"), 0u);
}

TEST(TabwrightReader, ProgramPathsDropTheConfiguration)
{
    const Loaded l = load("// Programs\n0;A\n1;A.B;T\n2;A.B.C;T\n3;A.B.C.D;T\n// Variables\n");
    ASSERT_TRUE(l.ok);
    // The first part is dropped and the next two are joined by "__"; dots further on stay as
    // member access. So A.B.C.D becomes B__C.D, and A alone leaves an empty path.
    EXPECT_EQ(cPaths(l.programs), (std::vector<std::string> {"", "B", "B__C", "B__C.D"}));
    EXPECT_EQ(l.programs[0].count("type"), 0u);
}

TEST(TabwrightReader, VariablePathsFollowConfigurationInstances)
{
    struct Case
    {
        const char *lines;
        std::vector<std::string> paths;
    };
    // A variable path normally drops its first part, so A.R.P.Y becomes R__P.Y. A two-part FB such
    // as A.F keeps it as A__F, and members listed after it follow: A.F.X becomes A__F.X. The
    // second case has the member first, so the instance is not known yet and F__X results. A
    // one-part FB such as F sets no such rule, and F.X becomes F__X.
    const Case cases[] = {
        {"0;FB;A.F;A.F;T\n1;VAR;A.F.X;A.F.X;INT\n2;VAR;A.R.P.Y;A.R.P.Y;INT\n", {"A__F", "A__F.X", "R__P.Y"}},
        {"1;VAR;A.F.X;A.F.X;INT\n0;FB;A.F;A.F;T\n", {"F__X", "A__F"}},
        {"0;FB;A.B.F;A.B.F;T\n1;VAR;A.B.F.X;A.B.F.X;INT\n", {"B__F", "B__F.X"}},
        {"0;VAR;X;X;INT\n1;VAR;A.X;A.X;INT\n", {"X", "A__X"}},
        {"0;FB;F;F;T\n1;VAR;F.X;F.X;INT\n", {"F", "F__X"}},
        {"0;VAR;CONFIG0.RES0.INSTANCE0.TON1.Q;CONFIG0.RES0.INSTANCE0.TON1.Q;BOOL\n", {"RES0__INSTANCE0.TON1.Q"}},
    };
    for (const Case &c : cases) {
        // The second program, A.R.P, gives R__P.Y of the first case something to belong to.
        const Loaded l = load(std::string("// Programs\n0;CONFIG0.RES0.INSTANCE0;MAIN\n0;A.R.P;T\n// Variables\n") + c.lines);
        ASSERT_TRUE(l.ok) << c.lines << l.err;
        EXPECT_EQ(cPaths(l.variables), c.paths) << c.lines;
    }
}

TEST(TabwrightReader, DebugIndicesFollowTheLinesOfDebuggableVariables)
{
    // The leading numbers repeat and fall on purpose, from 7 to 0, to show that they neither order
    // nor merge the variables. FB and ARRAY lines are left out even with a type, and so are bool
    // in small letters, MYTYPE and WSTRING.
    const Loaded l = load("// Programs\n// Variables\n"
                          "7;VAR;A.B.V0;A.B.V0;INT\n"
                          "7;FB;A.B.F;A.B.F;TON\n"
                          "7;VAR;A.B.V1;A.B.V1;STRING\n"
                          "3;ARRAY;A.B.ARR;A.B.ARR;INT\n"
                          "3;VAR;A.B.L;A.B.L;bool\n"
                          "3;VAR;A.B.D;A.B.D;MYTYPE\n"
                          "3;VAR;A.B.W;A.B.W;WSTRING\n"
                          "1;IN;A.B.V2;A.B.V2;TIME\n"
                          "0;MEM;A.B.V3;A.B.V3;STEP\n");
    ASSERT_TRUE(l.ok);
    // All nine lines stay in the variable list; just the debug list is narrowed.
    EXPECT_EQ(l.variables.size(), 9u);
    // The position in this list follows the lines, so V2 and V3 come last although their numbers
    // are the lowest.
    EXPECT_EQ(cPaths(l.debug), (std::vector<std::string> {"B__V0", "B__V1", "B__V2", "B__V3"}));
}

TEST(IecTypeTables, SizesFollowTheRuntimeLayouts)
{
    // Together with the 23 names looked up below, the count shows that the size table holds no
    // type besides them. A new type therefore needs the counts and a row here changed with it.
    EXPECT_EQ(DebugTypesSize().size(), 23u);
    EXPECT_EQ(SameEndianessTypeTranslator().size(), 23u);
    const std::pair<const char *, int> sizes[] = {
        {"BOOL", 1},
        {"STEP", 1},
        {"TRANSITION", 1},
        {"ACTION", 1},
        {"SINT", 1},
        {"USINT", 1},
        {"BYTE", 1},
        {"STRING", 127},
        {"INT", 2},
        {"UINT", 2},
        {"WORD", 2},
        {"DINT", 4},
        {"UDINT", 4},
        {"DWORD", 4},
        {"LINT", 8},
        {"ULINT", 8},
        {"LWORD", 8},
        {"REAL", 4},
        {"LREAL", 8},
        {"TIME", 4},
        {"TOD", 4},
        {"DATE", 4},
        {"DT", 4},
    };
    for (const auto &s : sizes) {
        // ASSERT stops at an unknown name before at could throw for it.
        ASSERT_TRUE(isDebugType(s.first)) << s.first;
        EXPECT_EQ(DebugTypesSize().at(s.first), s.second) << s.first;
    }
    // Names match by exact case, and the empty name is no type.
    for (const char *name : {"Bool", "string", "WSTRING", "TON", ""})
        EXPECT_FALSE(isDebugType(name)) << name;
}
