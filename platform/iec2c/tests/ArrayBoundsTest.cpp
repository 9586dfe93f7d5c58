// Array bounds given by constants: of the POU (declared before or after the
// array), of the configuration (also in TYPE blocks), or expressions of them.
#include "Compiler.h"
#include "ProgramRunner.h"

#include <gtest/gtest.h>

using namespace iec2c;

namespace {

std::string withConfig(const std::string &pous, const std::string &globals = "")
{
    return pous + "CONFIGURATION Config0\n" + globals
        + "  RESOURCE Res0 ON PLC\n    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n"
          "    PROGRAM instance0 WITH cyc : main;\n  END_RESOURCE\nEND_CONFIGURATION\n";
}

struct BoundsCase
{
    const char *name;
    std::string source;
    const char *element; // a line of VARIABLES.csv that must be there (the last element)
};

std::vector<BoundsCase> acceptedCases()
{
    const std::string globals = "  VAR_GLOBAL CONSTANT cCount : INT := 4; END_VAR\n";
    return {
        {"pouConstantBefore",
            withConfig(
                "PROGRAM main\nVAR CONSTANT cCount : INT := 3; END_VAR\nVAR a : ARRAY[1..cCount] OF INT; END_VAR\n"
                "END_PROGRAM\n"),
            ";CONFIG0.RES0.INSTANCE0.A[3];"},
        {"pouConstantAfter",
            withConfig(
                "PROGRAM main\nVAR a : ARRAY[1..cCount] OF INT; END_VAR\nVAR CONSTANT cCount : INT := 3; END_VAR\n"
                "END_PROGRAM\n"),
            ";CONFIG0.RES0.INSTANCE0.A[3];"},
        {"globalConstant", withConfig("PROGRAM main\nVAR a : ARRAY[1..cCount] OF INT; END_VAR\nEND_PROGRAM\n", globals),
            ";CONFIG0.RES0.INSTANCE0.A[4];"},
        {"globalConstantInAType",
            withConfig("TYPE Row : ARRAY[0..cCount - 1] OF BOOL; END_TYPE\nPROGRAM main\nVAR r : Row; END_VAR\n"
                       "END_PROGRAM\n",
                globals),
            ";CONFIG0.RES0.INSTANCE0.R[3];"},
        {"constantExpression",
            withConfig("PROGRAM main\nVAR CONSTANT cBase : INT := 2; cCount : INT := cBase * 3; END_VAR\n"
                       "VAR a : ARRAY[0..cCount - 1, 1..cBase] OF INT; END_VAR\nEND_PROGRAM\n"),
            ";CONFIG0.RES0.INSTANCE0.A[5,2];"},
        {"externalConstantInABlock",
            withConfig("FUNCTION_BLOCK fb\nVAR_EXTERNAL CONSTANT cCount : INT; END_VAR\n"
                       "VAR_OUTPUT a : ARRAY[1..cCount] OF INT; END_VAR\nEND_FUNCTION_BLOCK\n"
                       "PROGRAM main\nVAR f : fb; END_VAR\nf();\nEND_PROGRAM\n",
                globals),
            ";CONFIG0.RES0.INSTANCE0.F.A[4];"},
    };
}

class AcceptedBounds : public ::testing::TestWithParam<BoundsCase>
{
};

} // namespace

TEST_P(AcceptedBounds, Compile)
{
    const BoundsCase &c = GetParam();
    TextOutput out;
    CompileResult r = compileText("/b/plc.st", c.source, {}, out);
    std::string all;
    for (auto &m : r.messages)
        all += m + "\n";
    ASSERT_TRUE(r.ok) << all;
    EXPECT_NE(out.variables.find(c.element), std::string::npos) << out.variables;
}

INSTANTIATE_TEST_SUITE_P(Cases, AcceptedBounds, ::testing::ValuesIn(acceptedCases()),
    [](const ::testing::TestParamInfo<BoundsCase> &i) { return std::string(i.param.name); });

// A bound that is no constant, or a constant defined through itself, is an
// error at the array (and never a crash).
TEST(ArrayBounds, NotConstantIsReported)
{
    for (const std::string &src :
        {withConfig("PROGRAM main\nVAR n : INT := 3; a : ARRAY[1..n] OF INT; END_VAR\nEND_PROGRAM\n"),
            withConfig("PROGRAM main\nVAR a : ARRAY[1..cA] OF INT; END_VAR\nEND_PROGRAM\n",
                "  VAR_GLOBAL CONSTANT cA : INT := cB; cB : INT := cA + 1; END_VAR\n"),
            withConfig("PROGRAM main\nVAR CONSTANT k : INT := k; END_VAR\nVAR a : ARRAY[1..k] OF INT; END_VAR\n"
                       "END_PROGRAM\n")}) {
        TextOutput out;
        CompileResult r = compileText("/b/plc.st", src, {}, out);
        EXPECT_FALSE(r.ok);
        bool found = false;
        for (auto &m : r.messages)
            found = found || m.find("error: array bounds must be constant integers") != std::string::npos;
        EXPECT_TRUE(found) << src;
    }
}

TEST(ArrayBounds, ConstantSizedArrayRuns)
{
    ProgramRun s;
    s.st = withConfig("PROGRAM main\nVAR_EXTERNAL CONSTANT cCount : INT; END_VAR\n"
                      "VAR a : ARRAY[1..cCount] OF INT; i, sum : INT; END_VAR\n"
                      "FOR i := 1 TO cCount DO a[i] := i * 10; END_FOR;\nsum := 0;\n"
                      "FOR i := 1 TO cCount DO sum := sum + a[i]; END_FOR;\nEND_PROGRAM\n",
        "  VAR_GLOBAL CONSTANT cCount : INT := 5; END_VAR\n");
    s.prints = {"RES0__INSTANCE0.SUM.value", "sizeof RES0__INSTANCE0.A.value.table / sizeof(IEC_INT)"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    ASSERT_EQ(r.values.size(), 2u) << r.buildLog;
    EXPECT_EQ(r.values[0], "150");
    EXPECT_EQ(r.values[1], "5");
}

// Indexes by the control variable of a FOR loop: unchecked only where the loop
// keeps them inside the array; every other index (computed, in WHILE and
// REPEAT loops, at the ends of its type) is still kept inside it.
struct LoopCase
{
    const char *name;
    const char *body; // statements over a : ARRAY[1..5] OF INT, i : INT, b : bump
    const char *values; // a[1] .. a[5], then the guards on both sides of the array
};

const LoopCase kLoopCases[] = {
    {"inside", "FOR i := 1 TO 5 DO a[i] := i * 10; END_FOR;", "10 20 30 40 50 7 7"},
    {"downwards", "FOR i := 5 TO 1 BY -2 DO a[i] := i; END_FOR;", "1 0 3 0 5 7 7"},
    {"offsetInside", "FOR i := 2 TO 5 DO a[i - 1] := i; END_FOR;", "2 3 4 5 0 7 7"},
    {"beyondTheArray", "FOR i := 0 TO 9 DO a[i] := i; END_FOR;", "1 2 3 4 9 7 7"},
    {"offsetBeyond", "FOR i := 1 TO 5 DO a[i + 1] := i; END_FOR;", "0 1 2 3 5 7 7"},
    {"bodyWritesTheVariable", "FOR i := 1 TO 5 DO i := i + 10; a[i] := 4; END_FOR;", "0 0 0 0 4 7 7"},
    {"blockWritesTheVariable", "FOR i := 1 TO 5 DO b(v := i); a[i] := 6; END_FOR;", "0 0 0 0 6 7 7"},
    {"variableEnd", "n := 9; FOR i := 1 TO n DO a[i] := 8; END_FOR;", "8 8 8 8 8 7 7"},
    {"whileBeyondBothEnds", "n := -3; WHILE n < 9 DO a[n] := n; n := n + 1; END_WHILE;", "1 2 3 4 8 7 7"},
    {"repeatComputedIndexes", "n := 5; REPEAT a[n - 1] := a[n] + n; n := n - 1; UNTIL n < -2 END_REPEAT;",
        "12 12 9 5 0 7 7"},
    {"countedWhileInside", "n := 1; WHILE n <= 5 DO a[n] := n * 2; n := n + 1; END_WHILE;", "2 4 6 8 10 7 7"},
    {"countedWhileBeyond", "n := 0; WHILE n < 8 DO a[n] := n; n := n + 1; END_WHILE;", "1 2 3 4 7 7 7"},
    {"countedRepeatInside", "n := 2; REPEAT a[n - 1] := n; n := n + 2; UNTIL n > 6 END_REPEAT;", "2 0 4 0 6 7 7"},
    {"countedBodyStepsToo", "n := 1; WHILE n <= 5 DO n := n + 3; a[n] := 9; n := n + 1; END_WHILE;", "0 0 0 9 9 7 7"},
    {"countedWrapsAtTheTypeEnd",
        "n := 32766; WHILE n <= 32767 DO a[n - 32762] := a[n - 32762] + 1; IF n = -32768 THEN EXIT; END_IF; "
        "n := n + 1; END_WHILE;",
        "0 0 0 1 2 7 7"},
    {"extremeIndexes", "n := -32768; a[n] := 1; n := 32767; a[n] := 5; a[n - 32767 + 3] := 3;", "1 0 3 0 5 7 7"},
};

class LoopIndexes : public ::testing::TestWithParam<LoopCase>
{
};

TEST_P(LoopIndexes, StayInsideTheArray)
{
    const LoopCase &c = GetParam();
    ProgramRun s;
    s.st
        = withConfig(std::string("FUNCTION_BLOCK bump\nVAR_IN_OUT v : INT; END_VAR\nv := v + 10;\n"
                                 "END_FUNCTION_BLOCK\n"
                                 "PROGRAM main\nVAR g1 : INT := 7; a : ARRAY[1..5] OF INT; g2 : INT := 7; i, n : INT;\n"
                                 "  b : bump; END_VAR\n")
            + c.body + "\nEND_PROGRAM\n");
    for (int k = 0; k < 5; ++k)
        s.prints.push_back("RES0__INSTANCE0.A.value.table[" + std::to_string(k) + "]");
    s.prints.push_back("RES0__INSTANCE0.G1.value");
    s.prints.push_back("RES0__INSTANCE0.G2.value");
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    std::string got;
    for (auto &v : r.values)
        got += (got.empty() ? "" : " ") + v;
    EXPECT_EQ(got, c.values) << r.buildLog;
}

INSTANTIATE_TEST_SUITE_P(ForLoops, LoopIndexes, ::testing::ValuesIn(kLoopCases),
    [](const ::testing::TestParamInfo<LoopCase> &i) { return std::string(i.param.name); });
