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
