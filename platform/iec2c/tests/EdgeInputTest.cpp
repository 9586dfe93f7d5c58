// R_EDGE and F_EDGE inputs: the body sees TRUE only on the edge of the value passed.
#include "Compiler.h"
#include "ProgramRunner.h"

#include <gtest/gtest.h>

using namespace iec2c;

namespace {

// Checks which R_EDGE and F_EDGE declarations are refused, and that accepted ones count edges
// correctly. For the refusals, each row of a table is a source with this configuration appended;
// compileText must fail on it and report the row's message at the row's line. An edge in
// VAR_GLOBAL needs a configuration of its own, so it has a separate test. The accepted case goes
// through runProgram, which drives the inputs cycle by cycle and returns the printed expressions
// as text, in the order they were asked for.
const char *const kConfig = "CONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n    PROGRAM instance0 : main;\n"
                            "  END_RESOURCE\nEND_CONFIGURATION\n";

struct EdgeCase
{
    const char *name;
    const char *source; // kConfig follows
    int line;
    // Identifiers appear in capitals, so an input declared as x is 'X' here.
    const char *text; // part of the message
};

const EdgeCase kCases[] = {
    {"notBool", "FUNCTION_BLOCK fb\nVAR_INPUT x : INT R_EDGE; END_VAR\nEND_FUNCTION_BLOCK\nPROGRAM main\nEND_PROGRAM\n",
        2, "R_EDGE needs a BOOL input, not INT"},
    {"inVar", "FUNCTION_BLOCK fb\nVAR x : BOOL F_EDGE; END_VAR\nEND_FUNCTION_BLOCK\nPROGRAM main\nEND_PROGRAM\n", 2,
        "F_EDGE is only allowed on inputs of a function block or program"},
    {"inOutput",
        "FUNCTION_BLOCK fb\nVAR_OUTPUT x : BOOL R_EDGE; END_VAR\nEND_FUNCTION_BLOCK\nPROGRAM main\nEND_PROGRAM\n", 2,
        "R_EDGE is only allowed on inputs of a function block or program"},
    {"inFunction",
        "FUNCTION f : BOOL\nVAR_INPUT x : BOOL R_EDGE; END_VAR\nf := x;\nEND_FUNCTION\nPROGRAM main\nEND_PROGRAM\n", 2,
        "R_EDGE is only allowed on inputs of a function block or program"},
    {"withInitialValue",
        "FUNCTION_BLOCK fb\nVAR_INPUT x : BOOL R_EDGE := TRUE; END_VAR\nEND_FUNCTION_BLOCK\nPROGRAM "
        "main\nEND_PROGRAM\n",
        2, "R_EDGE input 'X' takes no initial value"},
    {"located",
        "FUNCTION_BLOCK fb\nVAR_INPUT x AT %IX0.0 : BOOL F_EDGE; END_VAR\nEND_FUNCTION_BLOCK\nPROGRAM "
        "main\nEND_PROGRAM\n",
        2, "F_EDGE input 'X' cannot be located"},
    {"assigned",
        "FUNCTION_BLOCK fb\nVAR_INPUT x : BOOL R_EDGE; END_VAR\nx := FALSE;\nEND_FUNCTION_BLOCK\nPROGRAM main\n"
        "END_PROGRAM\n",
        3, "cannot assign to input 'X'"},
};

class EdgeErrors : public ::testing::TestWithParam<EdgeCase>
{
};

} // namespace

TEST_P(EdgeErrors, ReportedAtTheirLine)
{
    const EdgeCase &c = GetParam();
    TextOutput out;
    CompileResult r = compileText("/b/plc.st", std::string(c.source) + kConfig, {}, out);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(hasErrorAt(r.messages, "/b/plc.st", c.line, c.text));
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EdgeErrors, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<EdgeCase> &i) { return std::string(i.param.name); });

TEST(EdgeInput, GlobalIsRefused)
{
    TextOutput out;
    CompileResult r = compileText("/b/plc.st",
        "PROGRAM main\nEND_PROGRAM\nCONFIGURATION Config0\n  VAR_GLOBAL g : BOOL R_EDGE; END_VAR\n"
        "  RESOURCE Res0 ON PLC\n    PROGRAM instance0 : main;\n  END_RESOURCE\nEND_CONFIGURATION\n",
        {}, out);
    EXPECT_FALSE(r.ok);
    // Stops the test here, since messages[0] on an empty vector is undefined.
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages[0], "/b/plc.st:4: error: R_EDGE is only allowed on inputs of a function block or program");
}

// The signal 1 1 0 1 0 0 1 1 over eight cycles: rising edges in cycles 0, 3
// and 6 (as R_TRIG, a TRUE in the first call is one), falling edges in 2 and
// 4 (as F_TRIG, a FALSE in the first call is none); a program input bound in
// the configuration has its edge too; read from outside, the input is the
// value passed.
TEST(EdgeInput, BodySeesTheEdgeOfThePassedValue)
{
    ProgramRun s;
    s.st = "FUNCTION_BLOCK Edges\nVAR_INPUT up : BOOL R_EDGE; down : BOOL F_EDGE; END_VAR\n"
           "VAR_OUTPUT rises, falls : INT; END_VAR\nIF up THEN rises := rises + 1; END_IF;\n"
           "IF down THEN falls := falls + 1; END_IF;\nEND_FUNCTION_BLOCK\n"
           "PROGRAM main\nVAR_INPUT go : BOOL R_EDGE; END_VAR\n"
           "VAR e : Edges; low : Edges; sig AT %IX0.0 : BOOL; starts : INT; raw : BOOL; END_VAR\n"
           "e(up := sig, down := sig);\nlow(up := FALSE, down := FALSE);\nraw := e.up;\n"
           "IF go THEN starts := starts + 1; END_IF;\nEND_PROGRAM\n"
           "CONFIGURATION Config0\n  VAR_GLOBAL g AT %IX0.1 : BOOL; END_VAR\n  RESOURCE Res0 ON PLC\n"
           "    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n    PROGRAM instance0 WITH cyc : main(go := g);\n"
           "  END_RESOURCE\nEND_CONFIGURATION\n";
    s.cycles = 8;
    // 0xCB is 11001011 in binary and is read from the lowest bit up, which gives 1 1 0 1 0 0 1 1.
    // Both inputs get the same bit, so up, down and go all follow one signal.
    s.perCycle = "IX(0, 0) = IX(0, 1) = (0xCB >> cycle) & 1;";
    s.prints = {"*RES0__INSTANCE0.E.RISES.value", "*RES0__INSTANCE0.E.FALLS.value", "RES0__INSTANCE0.RAW.value",
        "RES0__INSTANCE0.STARTS.value", "*RES0__INSTANCE0.LOW.RISES.value + *RES0__INSTANCE0.LOW.FALLS.value"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    ASSERT_EQ(r.values.size(), s.prints.size()) << r.buildLog;
    EXPECT_EQ(r.values[0], "3");
    EXPECT_EQ(r.values[1], "2");
    // Cycle 7 passes TRUE but has no edge, as cycle 6 was TRUE already. A 0 here would mean that
    // the caller reads the edge instead of the value passed.
    EXPECT_EQ(r.values[2], "1");
    EXPECT_EQ(r.values[3], "3");
    // The sum is 0 only if neither counter of the instance that is always passed FALSE has moved,
    // the first call included.
    EXPECT_EQ(r.values[4], "0");
}
