// The files the compiler writes: VARIABLES.csv, C names, the worked examples.
#include "Compiler.h"
#include "ProgramRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

using namespace iec2c;

namespace {
// An unreadable file gives an empty string here, not an error, so a wrong fixture name shows up
// later, in the test's own assertions.
std::string fixture(const char *name) { return readFile(std::string(NOXA_TEST_DATA_DIR) + "/" + name); }

// Three tests share this program, so its names, tasks and variables are tied to their expected
// strings. The generated names are upper case: instance0 becomes INSTANCE0.
const char *const kProgram = R"(
TYPE
  PT2 : STRUCT x : INT; y : INT := 5; END_STRUCT;
END_TYPE
FUNCTION_BLOCK Inner
  VAR_INPUT i : BOOL; END_VAR
  VAR_OUTPUT o : INT; END_VAR
  VAR edge : R_TRIG; END_VAR
  edge(CLK := i);
  IF edge.Q THEN o := o + 1; END_IF;
END_FUNCTION_BLOCK
PROGRAM main
  VAR_INPUT start : BOOL; END_VAR
  VAR_OUTPUT lampOut : BOOL; END_VAR
  VAR cnt : INT; arr : ARRAY[1..2, 0..1] OF INT; p : PT2; f : Inner; lamp AT %QX0.1 : BOOL; END_VAR
  VAR ts : ARRAY[0..1] OF TON; pa : ARRAY[1..2] OF PT2; END_VAR
  VAR RETAIN total : DINT; keep : Inner; END_VAR
  VAR_EXTERNAL g : REAL; END_VAR
  f(i := start);
END_PROGRAM
CONFIGURATION Config0
  VAR_GLOBAL RETAIN g : REAL; END_VAR
  VAR_GLOBAL ga : ARRAY[0..1] OF BOOL; gt : TON; END_VAR
  RESOURCE Res0 ON PLC
    VAR_GLOBAL rg : INT; END_VAR
    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);
    TASK fast(INTERVAL := T#4ms,PRIORITY := 0);
    TASK idle(PRIORITY := 5);
    PROGRAM instance0 WITH cyc : main;
  END_RESOURCE
END_CONFIGURATION
)";
} // namespace

TEST(Output, VariableListSectionsAndLines)
{
    TextOutput out;
    CompileResult r = compileText(
        "/b/plc.st", kProgram, {{"/lib/standard_fbs.st", fixture("../../../runtime/iec/lib/standard_fbs.st")}}, out);
    ASSERT_TRUE(r.ok) << (r.messages.empty() ? "" : r.messages[0]);
    const std::string &v = out.variables;
    // rfind with position 0 tests for a prefix: the program section has to open the list.
    EXPECT_EQ(v.rfind("// Programs\n0;CONFIG0.RES0.INSTANCE0;MAIN;\n", 0), 0u) << v;
    EXPECT_NE(v.find("\n// Variables\n"), std::string::npos);
    // The greatest common divisor of 10 ms and 4 ms is 2 ms, written in nanoseconds. The task
    // without an interval does not change it.
    EXPECT_NE(v.find("\n// Ticktime\n2000000\n"), std::string::npos); // common tick of 10 ms and 4 ms
    // every line of the variable section: num;vartype;IEC path;C path;type;derived;retain
    for (const char *line : {
             ";VAR;CONFIG0.G;CONFIG0.G;REAL;;1",
             ";FB;CONFIG0.GA;CONFIG0.GA;__IEC_ARRAY__",
             ";VAR;CONFIG0.GA[1];CONFIG0.GA.value.table[1];BOOL;;0",
             ";FB;CONFIG0.GT;CONFIG0.GT;TON;;0",
             ";IN;CONFIG0.GT.PT;CONFIG0.GT.PT;TIME;;0",
             ";VAR;CONFIG0.RES0.RG;CONFIG0.RES0.RG;INT;;0",
             ";IN;CONFIG0.RES0.INSTANCE0.START;CONFIG0.RES0.INSTANCE0.START;BOOL;;0",
             ";OUT;CONFIG0.RES0.INSTANCE0.LAMPOUT;CONFIG0.RES0.INSTANCE0.LAMPOUT;BOOL;;0",
             ";ARRAY;CONFIG0.RES0.INSTANCE0.ARR;CONFIG0.RES0.INSTANCE0.ARR;ARRAY[1..2,0..1] OF INT;;0",
             ";VAR;CONFIG0.RES0.INSTANCE0.ARR[2,1];CONFIG0.RES0.INSTANCE0.ARR.value.table[1][1];INT;;0",
             ";VAR;CONFIG0.RES0.INSTANCE0.P.Y;CONFIG0.RES0.INSTANCE0.P.value.Y;INT;;0",
             ";FB;CONFIG0.RES0.INSTANCE0.F;CONFIG0.RES0.INSTANCE0.F;INNER;;0",
             ";OUT;CONFIG0.RES0.INSTANCE0.F.EDGE.Q;CONFIG0.RES0.INSTANCE0.F.EDGE.Q;BOOL;;0",
             ";MEM;CONFIG0.RES0.INSTANCE0.LAMP;CONFIG0.RES0.INSTANCE0.LAMP;BOOL;;0",
             ";VAR;CONFIG0.RES0.INSTANCE0.TOTAL;CONFIG0.RES0.INSTANCE0.TOTAL;DINT;;1",
             ";VAR;CONFIG0.RES0.INSTANCE0.KEEP.EDGE.M;CONFIG0.RES0.INSTANCE0.KEEP.EDGE.M;BOOL;;1",
             ";EXT;CONFIG0.RES0.INSTANCE0.G;CONFIG0.RES0.INSTANCE0.G;REAL;;0",
         })
        EXPECT_NE(v.find(line), std::string::npos) << line << "\n" << v;
    // numbers count the lines
    std::istringstream in(v);
    std::string l;
    // section counts the // headers passed: 1 is programs, 2 variables, 3 the tick time.
    int section = 0, expect = 0;
    while (std::getline(in, l)) {
        if (l.rfind("//", 0) == 0) {
            ++section;
            continue;
        }
        // The blank line before the Ticktime header still falls in section 2, and std::stoi would
        // throw on it.
        if (section == 2 && !l.empty()) {
            // std::stoi stops at the first semicolon, so 12;VAR;... reads as 12. The numbers must
            // start at 0 and have no gaps or repeats.
            EXPECT_EQ(std::stoi(l), expect++);
        }
    }
    // Without a lower bound the loop above would also pass on an empty variable section.
    EXPECT_GT(expect, 40);
}

// In C the configuration's name is dropped for things inside a resource: CONFIG0.RES0.INSTANCE0 in
// the list is RES0__INSTANCE0 here, while the configuration's own global stays CONFIG0__G.
TEST(Output, CNamesFollowTheDebugTableRewriting)
{
    TextOutput out;
    CompileResult r = compileText(
        "/b/plc.st", kProgram, {{"/lib/standard_fbs.st", fixture("../../../runtime/iec/lib/standard_fbs.st")}}, out);
    ASSERT_TRUE(r.ok);
    EXPECT_NE(out.source.find("MAIN RES0__INSTANCE0;"), std::string::npos);
    // idle declares no INTERVAL: the 2 is the divisor of 10 and 4 ms, and the 5 is its PRIORITY.
    EXPECT_NE(out.source.find("{0, 2, 5, RES0__task_IDLE, 0, \"IDLE\"}"), std::string::npos); // at the common tick
    EXPECT_NE(out.source.find("__IEC_REAL_t CONFIG0__G;"), std::string::npos);
    EXPECT_NE(out.source.find("TON CONFIG0__GT;"), std::string::npos);
    EXPECT_NE(out.source.find("__IEC_INT_t RES0__RG;"), std::string::npos);
    EXPECT_NE(out.header.find("__IEC_BOOL_p START;"), std::string::npos);
    EXPECT_NE(out.header.find("__IEC_INT_t CNT;"), std::string::npos);
    EXPECT_NE(out.header.find("} MAIN;"), std::string::npos);
    EXPECT_NE(out.header.find("} TON;"), std::string::npos);
}

TEST(Output, WrittenFilesAndCommandLine)
{
    std::string dir = scratchDir("cmdline");
    {
        // The temporary stream ends with the statement, which flushes and closes the file before
        // the compiler opens it.
        std::ofstream(dir + "/plc.st") << fixture("fbd_example.st");
    }
    std::string lib = libraryDir();
    std::string st = dir + "/plc.st";
    // The argument vector holds char pointers as main's does, so the options are writable arrays.
    // The strings behind the pointers must stay alive and unchanged until the call returns.
    char prog[] = "iec2c", i[] = "-I", t[] = "-T";
    std::vector<char *> argv = {prog, i, lib.data(), t, dir.data(), st.data()};
    EXPECT_EQ(runCommandLine(int(argv.size()), argv.data()), 0);
    // The C file is called Res0.c although the instances of this fixture carry the prefix RES, as
    // the converter test prints them.
    for (const char *f : {"Res0.c", "POUS.h", "VARIABLES.csv"})
        EXPECT_TRUE(std::ifstream(dir + "/" + f).good()) << f;
}

TEST(Output, WorkedExampleOfTheLadderGeneratorRuns)
{
    ProgramRun s;
    s.st = fixture("ladder_example.st");
    // With the default step of 10 ms the last cycle runs at tick 70.
    s.cycles = 8;
    s.setup = "RES0__INSTANCE0.START.value = 1; RES0__INSTANCE0.C0.value = 1;";
    // START is on in cycles 0 and 1 and off in the other six, so MOTOR must hold itself to be on
    // at the end.
    s.perCycle = "if (cycle == 2) RES0__INSTANCE0.START.value = 0;";
    // T2.Q needs the * because its value member is a pointer; the other expressions are plain
    // values.
    s.prints = {"RES0__INSTANCE0.MOTOR.value", "RES0__INSTANCE0.Y.value", "RES0__INSTANCE0.Q.value",
        "RES0__INSTANCE0.MSV.value.table[2]", "RES0__INSTANCE0.E.value", "*RES0__INSTANCE0.T2.Q.value"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << (r.messages.empty() ? "" : r.messages[0]);
    ASSERT_EQ(r.values.size(), 6u) << r.buildLog;
    EXPECT_EQ(r.values[0], "1"); // self-holding after start fell
    EXPECT_EQ(r.values[1], "42");
    EXPECT_EQ(r.values[2], "1");
    EXPECT_EQ(r.values[3], "1"); // 50 ms passed
    EXPECT_EQ(r.values[4], "50");
    EXPECT_EQ(r.values[5], "1");
}

TEST(Output, WorkedExampleOfTheConverterRuns)
{
    ProgramRun s;
    s.st = fixture("fbd_example.st");
    s.cycles = 1;
    // The step is added after the tasks have run, so this single cycle sees tick 0, where an
    // interval task is due whatever its interval.
    s.stepMs = 100;
    s.prints = {"RES__INST._TMP_ADD5_OUT.value", "RES__INST._TMP_ADD5_ENO.value", "RES__INST._TMP_NOT_BOOL9_OUT.value"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << (r.messages.empty() ? "" : r.messages[0]);
    ASSERT_EQ(r.values.size(), 3u) << r.buildLog;
    EXPECT_EQ(r.values[0], "7");
    EXPECT_EQ(r.values[1], "1");
    EXPECT_EQ(r.values[2], "1");
}

// Every C path of the variable list, rewritten the way the debug-table
// generator rewrites it, names a C object of Res0.c that the debug table can
// take the address of; the extern declarations it writes compile too.
TEST(Output, RewrittenCPathsAreLvalues)
{
    std::string dir = scratchDir("lvalues");
    {
        std::ofstream(dir + "/plc.st") << kProgram;
    }
    CompileRequest req {libraryDir(), dir, dir + "/plc.st"};
    CompileResult r = compile(req);
    ASSERT_TRUE(r.ok);
    std::ifstream in(dir + "/VARIABLES.csv");
    std::string line;
    int section = 0;
    // Maps a block of the configuration to its C name, such as CONFIG0.GT to CONFIG0__GT, for the
    // lines of its members.
    std::map<std::string, std::string> configFbs;
    // Kept apart because check.c needs the externs ahead of the array that uses them.
    std::ostringstream decls, refs;
    // Empty fields are kept, so the field numbers used below hold even where the derived column is
    // empty.
    auto split = [](const std::string &s, char sep) {
        std::vector<std::string> out;
        std::string cur;
        for (char c : s) {
            if (c == sep) {
                out.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        out.push_back(cur);
        return out;
    };
    // Cuts at the first two dots and leaves the rest whole: CONFIG0.RES0.INSTANCE0.F.EDGE.Q gives
    // CONFIG0, RES0 and INSTANCE0.F.EDGE.Q.
    auto cut = [](const std::string &p) {
        std::vector<std::string> pieces;
        size_t a = p.find('.');
        if (a == std::string::npos)
            return std::vector<std::string> {p};
        size_t b = p.find('.', a + 1);
        if (b == std::string::npos)
            return std::vector<std::string> {p.substr(0, a), p.substr(a + 1)};
        return std::vector<std::string> {p.substr(0, a), p.substr(a + 1, b - a - 1), p.substr(b + 1)};
    };
    int count = 0;
    while (std::getline(in, line)) {
        if (line.rfind("//", 0) == 0) {
            ++section;
            continue;
        }
        if (line.empty())
            continue;
        auto f = split(line, ';');
        if (section == 1) {
            auto p = cut(f[1]);
            decls << "extern " << f[2] << " " << p[1] << "__" << p[2] << ";\n";
            continue;
        }
        if (section != 2)
            continue;
        auto p = cut(f[3]);
        std::string c;
        if (p.size() == 3) {
            // Three pieces can mean a member of a configuration block or something in a resource.
            // CONFIG0.GT.PT finds CONFIG0.GT in the map and becomes CONFIG0__GT.PT;
            // CONFIG0.RES0.RG finds nothing and becomes RES0__RG.
            auto it = configFbs.find(p[0] + "." + p[1]);
            c = it != configFbs.end() ? it->second + "." + p[2] : p[1] + "__" + p[2];
        } else {
            c = p.size() == 2 ? p[0] + "__" + p[1] : p[0];
            // The block's own line has to come before those of its members, or the lookup above
            // would take the block for a resource.
            if (f[1] == "FB")
                configFbs[p[0] + "." + p[1]] = c;
        }
        const std::string &vt = f[1], &type = f[4];
        // A name without a dot is an object by itself and needs an extern; one with a dot is a
        // member of something already declared.
        if (c.find('.') == std::string::npos) {
            if (vt == "FB")
                decls << "extern       " << type << "   " << c << ";\n";
            else if (vt == "VAR")
                decls << "extern __IEC_" << type << "_t " << c << ";\n";
            else
                decls << "extern __IEC_" << type << "_p " << c << ";\n";
        }
        // A file-scope initialiser must be a constant address, so gcc rejects a path that is no
        // lvalue or names an unknown member.
        refs << "    (void *)&(" << c << "),\n";
        ++count;
    }
    EXPECT_GT(count, 40);
    {
        std::ofstream(dir + "/check.c") << "#include \"iec_types.h\"\n#include \"POUS.h\"\n"
                                        << decls.str() << "void *all[] = {\n"
                                        << refs.str() << "};\n";
    }
    // -c stops before linking: names and types are checked against the headers and the externs,
    // and definitions are not looked up.
    std::string cmd = "cd '" + dir + "' && gcc -I" + libraryDir() + "/C -I. -c -o check.o check.c > check.log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << readFile(dir + "/check.log");
}
