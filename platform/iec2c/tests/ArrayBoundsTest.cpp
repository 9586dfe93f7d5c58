// Array bounds given by constants: of the POU (declared before or after the
// array), of the configuration (also in TYPE blocks), or expressions of them.
#include "Compiler.h"
#include "ProgramRunner.h"
#include "testseed.h"

#include <gtest/gtest.h>

#include <random>

using namespace iec2c;

namespace {

// Wraps the POU text into a complete source: one resource, one cyclic task and one instance of the
// program main, which pous must therefore declare. The names fixed here, Config0, Res0 and
// instance0, come back in upper case in what the tests look for, as CONFIG0.RES0.INSTANCE0 in the
// variable list and RES0__INSTANCE0 in the C code, so a renaming must be carried into those
// strings too.
std::string withConfig(const std::string &pous, const std::string &globals = "")
{
    // The globals must stand between the CONFIGURATION line and the RESOURCE, where configuration
    // variables are declared. They also come after all the POU text, so a POU or TYPE block whose
    // bounds use them is read before their declaration.
    return pous + "CONFIGURATION Config0\n" + globals
        + "  RESOURCE Res0 ON PLC\n    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n"
          "    PROGRAM instance0 WITH cyc : main;\n  END_RESOURCE\nEND_CONFIGURATION\n";
}

struct BoundsCase
{
    // Becomes the last part of the gtest name, so it must be unique in the table and made of
    // letters and digits.
    const char *name;
    std::string source;
    const char *element; // a line of VARIABLES.csv that must be there (the last element)
};

// The expected texts begin and end with the field separator of the list, so A[3] has to be a whole
// entry and not a piece of a longer path. In constantExpression cBase is 2 and cCount is 2 * 3 =
// 6, so the bounds are 0..5 and 1..2 and the last element is A[5,2].
std::vector<BoundsCase> acceptedCases()
{
    // The global constant is 4 while the constants declared in a POU give 3, so the last element
    // also tells which declaration the bound was taken from. In globalConstantInAType the bound is
    // 4 - 1, and the row starting at 0 ends at R[3].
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

// Compiles without running anything: the bound must already be a number when the variable list is
// written. ASSERT ends the test on a failed compile, with the compiler's messages, because the
// list would then say nothing useful about the bounds.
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

// gtest asks the lambda for the readable end of each test name; without it the cases would be
// numbered, and a failure would not tell which row of the table it came from.
INSTANTIATE_TEST_SUITE_P(Cases, AcceptedBounds, ::testing::ValuesIn(acceptedCases()),
    [](const ::testing::TestParamInfo<BoundsCase> &i) { return std::string(i.param.name); });

// A bound that is no constant, or a constant defined through itself, is an
// error at the array (and never a crash).
TEST(ArrayBounds, NotConstantIsReported)
{
    // The three sources are a plain variable with an initial value, two global constants that need
    // each other (cA takes cB, cB takes cA + 1), and a constant that is its own initial value. The
    // last two only end if the evaluation notices that it has come back to a constant it is still
    // working on.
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
        // A failed compile alone is not enough: one of the messages must be this one, so a case
        // rejected for some other reason still fails. The search is for a part of the message, so
        // a position in front of the text does no harm.
        for (auto &m : r.messages)
            found = found || m.find("error: array bounds must be constant integers") != std::string::npos;
        EXPECT_TRUE(found) << src;
    }
}

// Uses the same constant as array bound and as loop limit, in the running program. The first loop
// stores 10, 20, 30, 40 and 50, the second adds them up to 150.
TEST(ArrayBounds, ConstantSizedArrayRuns)
{
    ProgramRun s;
    s.st = withConfig("PROGRAM main\nVAR_EXTERNAL CONSTANT cCount : INT; END_VAR\n"
                      "VAR a : ARRAY[1..cCount] OF INT; i, sum : INT; END_VAR\n"
                      "FOR i := 1 TO cCount DO a[i] := i * 10; END_FOR;\nsum := 0;\n"
                      "FOR i := 1 TO cCount DO sum := sum + a[i]; END_FOR;\nEND_PROGRAM\n",
        "  VAR_GLOBAL CONSTANT cCount : INT := 5; END_VAR\n");
    // Each entry is a C expression evaluated in the built program, and its text comes back in
    // r.values at the same position. The second one divides the size of the C table by that of one
    // element, which shows that exactly 5 elements were laid out and not merely that 5 indexes
    // worked.
    s.prints = {"RES0__INSTANCE0.SUM.value", "sizeof RES0__INSTANCE0.A.value.table / sizeof(IEC_INT)"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    // Needed before the indexing below: a program that built but did not deliver both values would
    // otherwise have the test read past the end of the vector.
    ASSERT_EQ(r.values.size(), 2u) << r.buildLog;
    EXPECT_EQ(r.values[0], "150");
    EXPECT_EQ(r.values[1], "5");
}

// Indexes by the control variable of a FOR loop: unchecked only where the loop
// keeps them inside the array; every other index (computed, in WHILE and
// REPEAT loops, at the ends of its type) is checked, and one outside the
// array writes no element (the standard calls it an error).
struct LoopCase
{
    const char *name;
    const char *body; // statements over a : ARRAY[1..5] OF INT, i, n, t : INT, b : bump
    const char *values; // a[1] .. a[5], then the guards on both sides of the array
};

// The array starts at zero, so a 0 marks an element nobody wrote. In repeatComputedIndexes n = 5
// stores a[4] := 0 + 5, n = 4 stores a[3] := 5 + 4, then come 12 and 14; from n = 1 down the
// target lies below the array and is dropped. In countedWrapsAtTheTypeEnd n = 32766 and 32767
// raise a[4] and a[5], then n wraps to -32768, where the index misses the array and EXIT ends the
// loop. In keptAddressInAFor the step is 0, yet b() lifts i from 1 to 11, so the loop ends.
const LoopCase kLoopCases[] = {
    {"inside", "FOR i := 1 TO 5 DO a[i] := i * 10; END_FOR;", "10 20 30 40 50 7 7"},
    {"downwards", "FOR i := 5 TO 1 BY -2 DO a[i] := i; END_FOR;", "1 0 3 0 5 7 7"},
    {"offsetInside", "FOR i := 2 TO 5 DO a[i - 1] := i; END_FOR;", "2 3 4 5 0 7 7"},
    {"beyondTheArray", "FOR i := 0 TO 9 DO a[i] := i; END_FOR;", "1 2 3 4 5 7 7"},
    {"offsetBeyond", "FOR i := 1 TO 5 DO a[i + 1] := i; END_FOR;", "0 1 2 3 4 7 7"},
    {"bodyWritesTheVariable", "FOR i := 1 TO 5 DO i := i + 10; a[i] := 4; END_FOR;", "0 0 0 0 0 7 7"},
    {"blockWritesTheVariable", "FOR i := 1 TO 5 DO b(v := i); a[i] := 6; END_FOR;", "0 0 0 0 0 7 7"},
    {"variableEnd", "n := 9; FOR i := 1 TO n DO a[i] := 8; END_FOR;", "8 8 8 8 8 7 7"},
    {"whileBeyondBothEnds", "n := -3; WHILE n < 9 DO a[n] := n; n := n + 1; END_WHILE;", "1 2 3 4 5 7 7"},
    {"repeatComputedIndexes", "n := 5; REPEAT a[n - 1] := a[n] + n; n := n - 1; UNTIL n < -2 END_REPEAT;",
        "14 12 9 5 0 7 7"},
    {"countedWhileInside", "n := 1; WHILE n <= 5 DO a[n] := n * 2; n := n + 1; END_WHILE;", "2 4 6 8 10 7 7"},
    {"countedWhileBeyond", "n := 0; WHILE n < 8 DO a[n] := n; n := n + 1; END_WHILE;", "1 2 3 4 5 7 7"},
    {"countedRepeatInside", "n := 2; REPEAT a[n - 1] := n; n := n + 2; UNTIL n > 6 END_REPEAT;", "2 0 4 0 6 7 7"},
    {"countedBodyStepsToo", "n := 1; WHILE n <= 5 DO n := n + 3; a[n] := 9; n := n + 1; END_WHILE;", "0 0 0 9 0 7 7"},
    {"countedWrapsAtTheTypeEnd",
        "n := 32766; WHILE n <= 32767 DO a[n - 32762] := a[n - 32762] + 1; IF n = -32768 THEN EXIT; END_IF; "
        "n := n + 1; END_WHILE;",
        "0 0 0 1 1 7 7"},
    {"extremeIndexes", "n := -32768; a[n] := 1; n := 32767; a[n] := 5; a[n - 32767 + 3] := 3;", "0 0 3 0 0 7 7"},
    // bounds that follow from the guards and the steps, and what spoils them
    {"insertionSortWithExit",
        "a[1] := 5; a[2] := 3; a[3] := 4; a[4] := 1; a[5] := 2; i := 2; REPEAT t := a[i]; n := i - 1; "
        "WHILE n >= 1 DO IF a[n] > t THEN a[n + 1] := a[n]; n := n - 1; ELSE EXIT; END_IF; END_WHILE; "
        "a[n + 1] := t; i := i + 1; UNTIL i > 5 END_REPEAT;",
        "1 2 3 4 5 7 7"},
    {"guardedByIf",
        "n := 7; IF n >= 1 AND n <= 5 THEN a[n] := 1; ELSE a[n] := 2; END_IF; "
        "IF n < 1 OR n > 5 THEN a[n - 6] := 3; END_IF;",
        "3 0 0 0 0 7 7"},
    {"changedInABranch", "n := 1; WHILE n <= 5 DO IF n = 3 THEN n := n + 40; END_IF; a[n] := n; n := n + 1; END_WHILE;",
        "1 2 0 0 0 7 7"},
    {"forBodyStepsTheVariable", "FOR i := 1 TO 5 DO IF i = 2 THEN i := i + 2; END_IF; a[i + 1] := i; END_FOR;",
        "0 1 0 0 4 7 7"},
    {"caseArms",
        "n := 9; CASE n OF 1..5: a[n] := 1; ELSE a[n - 4] := 2; END_CASE; n := 3; CASE n OF 1..5: a[n] := 1; "
        "END_CASE;",
        "0 0 1 0 2 7 7"},
    {"exitPathLeavesTheRange",
        "n := 5; WHILE n >= 1 DO IF n = 4 THEN EXIT; END_IF; n := n - 1; END_WHILE; "
        "a[n + 2] := 9; a[n - 3] := 8;",
        "8 0 0 0 0 7 7"},
    {"whileTrueWithExit",
        "n := 0; WHILE TRUE DO n := n + 1; IF n >= 5 THEN EXIT; END_IF; a[n] := n; END_WHILE; "
        "a[n] := 50;",
        "1 2 3 4 50 7 7"},
    {"guardOnTheWrongSide", "n := 5; WHILE n >= 0 DO a[n] := n; n := n - 1; END_WHILE;", "1 2 3 4 5 7 7"},
    {"wrapsIntoTheLoop", "n := 32766; WHILE n <> 2 DO a[n - 32762] := a[n - 32762] + 1; n := n + 1; END_WHILE;",
        "0 0 0 1 1 7 7"},
    // the block keeps the address it was given and writes through it when called again
    {"keptAddressInAFor", "b(v := i); FOR i := 1 TO 5 BY 0 DO b(); a[i] := 4; END_FOR;", "0 0 0 0 0 7 7"},
    {"keptAddressInAWhile", "b(v := n); n := 1; WHILE n <= 5 DO b(); a[n] := 6; n := n + 1; END_WHILE;",
        "0 0 0 0 0 7 7"},
};

class LoopIndexes : public ::testing::TestWithParam<LoopCase>
{
};

// Runs one case and compares the whole array together with its two neighbours. The expected values
// hold for a single run of the body: in countedWrapsAtTheTypeEnd a second cycle would raise a[4]
// and a[5] to 2.
TEST_P(LoopIndexes, StayInsideTheArray)
{
    const LoopCase &c = GetParam();
    ProgramRun s;
    // The order of the declarations matters: g1 and g2 stand directly before and after a, so that
    // a write just past either end changes a 7. bump adds 10 to whatever variable it was handed,
    // enough to carry an index from inside 1..5 to outside it.
    s.st = withConfig(
        std::string("FUNCTION_BLOCK bump\nVAR_IN_OUT v : INT; END_VAR\nv := v + 10;\n"
                    "END_FUNCTION_BLOCK\n"
                    "PROGRAM main\nVAR g1 : INT := 7; a : ARRAY[1..5] OF INT; g2 : INT := 7; i, n, t : INT;\n"
                    "  b : bump; END_VAR\n")
        + c.body + "\nEND_PROGRAM\n");
    // The C table counts from 0 whatever the declared lower bound is, so table[0] holds a[1] and
    // table[4] holds a[5].
    for (int k = 0; k < 5; ++k)
        s.prints.push_back("RES0__INSTANCE0.A.value.table[" + std::to_string(k) + "]");
    s.prints.push_back("RES0__INSTANCE0.G1.value");
    s.prints.push_back("RES0__INSTANCE0.G2.value");
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    // Joining the values to one line lets a single comparison cover them all, and a failure shows
    // the complete array beside the expected one. The order has to stay that of the prints: five
    // elements, then g1, then g2.
    std::string got;
    for (auto &v : r.values)
        got += (got.empty() ? "" : " ") + v;
    EXPECT_EQ(got, c.values) << r.buildLog;
}

INSTANTIATE_TEST_SUITE_P(ForLoops, LoopIndexes, ::testing::ValuesIn(kLoopCases),
    [](const ::testing::TestParamInfo<LoopCase> &i) { return std::string(i.param.name); });

// Which indexes go unclamped: those whose every value the guards and steps
// before them keep inside the array, and no other.
struct ProofCase
{
    const char *name;
    const char *pous; // "main" among them
    // Counts places in the generated text, not accesses at run time: a clamped index inside a loop
    // counts once.
    int clamped; // indexes the C still clamps
};

// In insertionSortWithExit i runs from 1 to 63, so j starts in 0..62 and the guard keeps it at 0
// or more inside the loop; a[j + 1] there is at most a[63], and after the loop j may be -1, which
// gives a[0]. Hence 0. In stepPastTheGuard j = 0 becomes -2 and the index j + 1 becomes -1, so
// that one access keeps its check. In indexOfAnIndex no guard is needed: a USINT holds 0..255,
// exactly the bounds of a.
const ProofCase kProofCases[] = {
    {"insertionSortWithExit",
        "PROGRAM main\nVAR a : ARRAY[0..63] OF UDINT; i, j : INT; key : UDINT; END_VAR\n"
        "i := 1;\nREPEAT\n  key := a[i];\n  j := i - 1;\n  WHILE j >= 0 DO\n    IF a[j] > key THEN\n"
        "      a[j + 1] := a[j];\n      j := j - 1;\n    ELSE\n      EXIT;\n    END_IF;\n  END_WHILE;\n"
        "  a[j + 1] := key;\n  i := i + 1;\nUNTIL i >= 64\nEND_REPEAT;\nEND_PROGRAM\n",
        0},
    {"insertionSortWithAnd",
        "PROGRAM main\nVAR a : ARRAY[0..63] OF UDINT; i, j : INT; key : UDINT; END_VAR\n"
        "FOR i := 1 TO 63 DO\n  key := a[i];\n  j := i - 1;\n  WHILE j >= 0 AND a[j] > key DO\n"
        "    a[j + 1] := a[j];\n    j := j - 1;\n  END_WHILE;\n  a[j + 1] := key;\nEND_FOR;\nEND_PROGRAM\n",
        0},
    // the step may come back below the guard's bound
    {"stepPastTheGuard",
        "PROGRAM main\nVAR a : ARRAY[0..9] OF INT; j : INT; END_VAR\n"
        "j := 9;\nWHILE j >= 0 DO\n  a[j] := 1;\n  j := j - 2;\n  a[j + 1] := 2;\nEND_WHILE;\nEND_PROGRAM\n",
        1},
    {"changedInABranch",
        "PROGRAM main\nVAR a : ARRAY[0..9] OF INT; j : INT; END_VAR\n"
        "j := 0;\nWHILE j < 10 DO\n  IF a[j] = 3 THEN j := j + 5; END_IF;\n  a[j] := 1;\n  j := j + 1;\nEND_WHILE;\n"
        "END_PROGRAM\n",
        1},
    {"ringBufferUnsigned",
        "PROGRAM main\nVAR buf : ARRAY[0..7] OF INT; k : UINT; END_VAR\nk := (k + 1) MOD 8;\nbuf[k] := 1;\n"
        "END_PROGRAM\n",
        0},
    // a signed index left negative by the last cycle stays negative
    {"ringBufferSigned",
        "PROGRAM main\nVAR buf : ARRAY[0..7] OF INT; k : INT; END_VAR\nk := (k + 1) MOD 8;\nbuf[k] := "
        "1;\nEND_PROGRAM\n",
        1},
    {"guardedFunctionInput",
        "FUNCTION pick : INT\nVAR_INPUT k : INT; END_VAR\nVAR t : ARRAY[1..3] OF INT; END_VAR\n"
        "IF k >= 1 AND k <= 3 THEN pick := t[k]; ELSE pick := t[k] + 100; END_IF;\nEND_FUNCTION\n"
        "PROGRAM main\nVAR r : INT; END_VAR\nr := pick(k := 2);\nEND_PROGRAM\n",
        1},
    {"guardedBlockInput",
        "FUNCTION_BLOCK pickFb\nVAR_INPUT k : INT; END_VAR\nVAR_OUTPUT r : INT; END_VAR\nVAR t : ARRAY[1..3] OF INT; "
        "END_VAR\n"
        "IF k >= 1 AND k <= 3 THEN r := t[k]; END_IF;\nEND_FUNCTION_BLOCK\n"
        "PROGRAM main\nVAR p : pickFb; END_VAR\np(k := 2);\nEND_PROGRAM\n",
        0},
    // the block called could reach this instance and set its input
    {"blockInputBesideACall",
        "FUNCTION_BLOCK other\nEND_FUNCTION_BLOCK\n"
        "FUNCTION_BLOCK pickFb\nVAR_INPUT k : INT; END_VAR\nVAR_OUTPUT r : INT; END_VAR\nVAR t : ARRAY[1..3] OF INT; o "
        ": other; END_VAR\n"
        "IF k >= 1 AND k <= 3 THEN o(); r := t[k]; END_IF;\nEND_FUNCTION_BLOCK\n"
        "PROGRAM main\nVAR p : pickFb; END_VAR\np(k := 2);\nEND_PROGRAM\n",
        1},
    {"handedToABlock",
        "FUNCTION_BLOCK bump\nVAR_IN_OUT v : INT; END_VAR\nv := v + 10;\nEND_FUNCTION_BLOCK\n"
        "PROGRAM main\nVAR a : ARRAY[0..9] OF INT; j : INT; b : bump; END_VAR\n"
        "b(v := j);\nj := 0;\nWHILE j < 10 DO\n  a[j] := 1;\n  j := j + 1;\nEND_WHILE;\nEND_PROGRAM\n",
        1},
    {"indexOfAnIndex",
        "PROGRAM main\nVAR a : ARRAY[0..255] OF INT; b : ARRAY[0..3] OF USINT; i : INT; END_VAR\n"
        "FOR i := 0 TO 3 DO a[b[i]] := i; END_FOR;\nEND_PROGRAM\n",
        0},
};

class ProvedIndexes : public ::testing::TestWithParam<ProofCase>
{
};

// Looks at the generated C instead of running it, since a needless clamp does not change any
// result. The count must match exactly: a higher one means a proof was lost, a lower one that an
// index went unclamped without a proof.
TEST_P(ProvedIndexes, OnlyThoseProvedGoUnclamped)
{
    const ProofCase &c = GetParam();
    TextOutput out;
    CompileResult r = compileText("/b/plc.st", withConfig(c.pous), {}, out);
    ASSERT_TRUE(r.ok) << c.pous;
    int clamped = 0;
    // The three texts cannot match at the same place: the opening bracket directly after
    // __iec_index_fault keeps it from also matching __iec_index_fault_in. If the generator gets a
    // further form of check, it has to be added here, or the counts come out too low.
    for (const char *check : {"__iec_idx(", "__iec_index_fault(&", "__iec_index_fault_in(&"})
        for (size_t at = 0; (at = out.source.find(check, at)) != std::string::npos; ++at)
            ++clamped;
    EXPECT_EQ(clamped, c.clamped) << out.source;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProvedIndexes, ::testing::ValuesIn(kProofCases),
    [](const ::testing::TestParamInfo<ProofCase> &i) { return std::string(i.param.name); });

// An input of a function guarded by IF is read unchecked inside the guard and
// checked outside it, at both ends of its type too: out of range it reads 0.
TEST(ProvedIndexes, GuardedFunctionInputRuns)
{
    // The 100 added in the ELSE branch separates the two reads of t[k]: k = 2 takes the guarded
    // one and gives 20, while 0, 9, -32768 and 32767 take the other, read 0 and give 100. A plain
    // 0 would not show that the branch had run.
    ProgramRun s;
    s.st = withConfig(
        "FUNCTION pick : INT\nVAR_INPUT k : INT; END_VAR\nVAR t : ARRAY[1..3] OF INT := [10, 20, 30]; END_VAR\n"
        "IF k >= 1 AND k <= 3 THEN pick := t[k]; ELSE pick := t[k] + 100; END_IF;\nEND_FUNCTION\n"
        "PROGRAM main\nVAR r0, r1, r2, r3, r4 : INT; END_VAR\n"
        "r0 := pick(k := 0); r1 := pick(k := 2); r2 := pick(k := 9); r3 := pick(k := -32768);\n"
        "r4 := pick(k := 32767);\nEND_PROGRAM\n");
    for (int k = 0; k < 5; ++k)
        s.prints.push_back("RES0__INSTANCE0.R" + std::to_string(k) + ".value");
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    std::string got;
    for (auto &v : r.values)
        got += (got.empty() ? "" : " ") + v;
    EXPECT_EQ(got, "100 20 100 100 100") << r.buildLog;
}

namespace {

// Random bodies of loops, guards, steps, EXITs, CASEs and blocks that keep the
// address of a variable, over a : ARRAY[1..5] OF INT and i, n, m : INT. Each
// index is written "a[{...}]": once as it stands, once through a function
// the compiler cannot see through, so that it is clamped whatever it is.
class RandomBody
{
public:
    // Keeps a reference, so the generator must outlive this object. The test draws from the same
    // one between blocks; one more or one less draw anywhere changes every program that follows
    // for the same seed.
    explicit RandomBody(std::mt19937 &random) : m_random(random) { }

    // Writes one independent stretch of program: the fuse t is set back and i, n and m get new
    // start values, while the array keeps what earlier blocks left in it. With handsM the block b
    // is first given m, so each later b() adds 10 to m without m being named in that statement.
    std::string block(bool handsM)
    {
        std::string s = "t := 0; i := " + num() + "; n := " + num() + "; m := " + num() + ";\n";
        if (handsM)
            s += "b(v := m);\n";
        // Must be set before stmts() runs, because stmt() emits a bare b() only when this is true.
        // A b() in a program that never handed over a variable would have no address to write
        // through.
        m_handsM = handsM;
        return s + stmts(0, false);
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    // Picks among i, n and m only. The fuse t is left out on purpose: a random assignment to it
    // could keep a loop running.
    std::string var() { return std::string(1, "inm"[pick(0, 2)]); }
    // The range -3..8 reaches past both ends of the array 1..5, so start values, limits and
    // comparisons fall inside as well as outside.
    std::string num() { return std::to_string(pick(-3, 8)); }
    std::string small() { return std::to_string(pick(0, 4)); }
    // Builds an element access whose index is enclosed in braces, the mark that rendered() later
    // removes or turns into a call. Many of the forms can leave the array: (n MOD 5) + 1 lies in
    // 1..5 for n from 0 up, but n = -4 gives -3.
    std::string index()
    {
        std::string e;
        switch (pick(0, 7)) {
        case 0:
            e = var();
            break;
        case 1:
            e = var() + " + " + small();
            break;
        case 2:
            e = var() + " - " + small();
            break;
        case 3:
            e = "(" + var() + " MOD 5) + 1";
            break;
        case 4:
            e = var() + " / 2";
            break;
        case 5:
            e = small() + " - " + var();
            break;
        case 6:
            e = var() + " * 2";
            break;
        default:
            e = std::to_string(pick(1, 5));
            break; // a constant outside is refused
        }
        return "a[{" + e + "}]";
    }
    // The values feed back into i, n and m and so into later indexes. The ones near 32767 put a
    // variable close to the end of INT, where a following addition or multiplication by 3 wraps
    // around.
    std::string value()
    {
        switch (pick(0, 7)) {
        case 0:
            return num();
        case 1:
            return index();
        case 2:
            return var() + " + " + var();
        case 3:
            return var() + " - " + small();
        case 4:
            return var() + " + " + small();
        case 5:
            return "32767 - " + small();
        case 6:
            return "-" + var();
        default:
            return var() + " * 3";
        }
    }
    std::string cond(int depth)
    {
        static const char *const ops[] = {"<", "<=", ">", ">=", "=", "<>"};
        // Only the first three kinds, plain comparisons, are drawn at depth 2, so AND, OR and NOT
        // nest at most twice and the recursion ends. The depth counts levels of the condition and
        // has nothing to do with that of the statements, which is why stmt() starts it at 0 each
        // time.
        switch (depth > 1 ? pick(0, 2) : pick(0, 5)) {
        case 0:
            return var() + " " + ops[pick(0, 5)] + " " + num();
        case 1:
            return var() + " " + ops[pick(0, 5)] + " " + var();
        case 2:
            return index() + " " + ops[pick(0, 5)] + " " + num();
        case 3:
            return "(" + cond(depth + 1) + ") AND (" + cond(depth + 1) + ")";
        case 4:
            return "(" + cond(depth + 1) + ") OR (" + cond(depth + 1) + ")";
        default:
            return "NOT (" + cond(depth + 1) + ")";
        }
    }
    // now and then a few statements, which may spoil a bound
    std::string some(int depth, bool inLoop) { return pick(0, 2) == 0 ? stmts(depth, inLoop) : ""; }
    // Gives one to four statements, never none, so that the bodies built from it are not empty.
    std::string stmts(int depth, bool inLoop)
    {
        std::string s;
        for (int k = pick(1, 4); k > 0; --k)
            s += stmt(depth, inLoop);
        return s;
    }
    // Draws one statement, or a whole guarded shape, and recurses through stmts() and some() for
    // the bodies. inLoop becomes true inside a loop and is passed on unchanged through IF and
    // CASE, so that EXIT appears only where there is a loop to leave.
    std::string stmt(int depth, bool inLoop)
    {
        // each turn of a loop burns the fuse: every loop ends
        const std::string fuse = "t := t + 1; IF t > 60 THEN EXIT; END_IF;\n";
        // From depth 2 on only the simple statements and the plain IF are left, so loops nest at
        // most two deep. The IF can still go deeper, but it is one draw in four and a body has 2.5
        // statements on average, which makes about 0.6 new IFs for each one, so the nesting dies
        // out.
        const int kinds = depth >= 2 ? 3 : 12;
        // One variable is fixed here because the shapes further down must guard, step and index by
        // the same one; the other kinds draw anew for every use. lo is 0..2 and hi 4..6, so with
        // the array 1..5 each bound is sometimes right, sometimes too tight and sometimes one too
        // wide.
        const std::string v = var(), lo = std::to_string(pick(0, 2)), hi = std::to_string(pick(4, 6));
        switch (pick(0, kinds)) {
        case 0:
            return var() + " := " + value() + ";\n";
        case 1:
            return index() + " := " + value() + ";\n";
        case 2:
            return inLoop && pick(0, 2) == 0 ? "EXIT;\n" : m_handsM ? "b();\n" : var() + " := " + value() + ";\n";
        case 3:
            return "IF " + cond(0) + " THEN\n" + stmts(depth + 1, inLoop) + "END_IF;\n";
        case 4:
            return "IF " + cond(0) + " THEN\n" + stmts(depth + 1, inLoop) + "ELSIF " + cond(0) + " THEN\n"
                + stmts(depth + 1, inLoop) + "ELSE\n" + stmts(depth + 1, inLoop) + "END_IF;\n";
        case 5:
            return "WHILE " + cond(0) + " DO\n" + fuse + stmts(depth + 1, true) + "END_WHILE;\n";
        case 6:
            return "REPEAT\n" + fuse + stmts(depth + 1, true) + "UNTIL " + cond(0) + "\nEND_REPEAT;\n";
        // The loop variable comes from the same three the body may change, or b() may change
        // through its kept address. With BY 0 the loop need not move at all, and then the fuse
        // ends it: t lasts for the whole block, so once it has passed 60 every further loop leaves
        // in its first turn.
        case 7: {
            static const char *const steps[] = {"", " BY 2", " BY -1", " BY -2", " BY 0"};
            return "FOR " + var() + " := " + num() + " TO " + num() + steps[pick(0, 4)] + " DO\n" + fuse
                + stmts(depth + 1, true) + "END_FOR;\n";
        }
        case 8:
            return "CASE " + var() + " OF\n1..3: " + stmts(depth + 1, inLoop) + "5: " + stmts(depth + 1, inLoop)
                + "ELSE\n" + stmts(depth + 1, inLoop) + "END_CASE;\n";
        // the shapes whose indexes the guards and steps bound, their bounds at times one off
        case 9:
            // With lo 1 and hi 5 the guard covers a[v], but a[v + 1] still reaches 6. The
            // statements drawn in between may change v, and then the guard no longer says anything
            // about the two accesses after them.
            return "IF " + v + " >= " + lo + " AND " + v + " <= " + hi + " THEN\n" + "a[{" + v + "}] := " + value()
                + ";\n" + some(depth + 1, inLoop) + "a[{" + v + " + 1}] := a[{" + v + "}];\nEND_IF;\n";
        case 10:
            // Counts upwards and indexes once more after the loop. If nothing in the body disturbs
            // v, it ends at hi + 1, so the index v - 1 is hi again: 5 is inside, 6 is one too far.
            return v + " := " + lo + ";\nWHILE " + v + " <= " + hi + " DO\n" + fuse + "a[{" + v + "}] := a[{" + v
                + "}] + 1;\n" + some(depth + 1, true) + v + " := " + v + " + 1;\nEND_WHILE;\na[{" + v
                + " - 1}] := " + value() + ";\n";
        case 11:
            // The inner loop of an insertion sort, left by its guard or by EXIT. With lo 1 and hi
            // 4 every index is inside: v + 1 is at most 5, and when the guard ends the loop v is 0
            // and the last store goes to a[1]. With hi 5 the first v + 1 is already 6.
            return v + " := " + hi + ";\nWHILE " + v + " >= " + lo + " DO\n" + fuse + "IF a[{" + v + "}] > " + num()
                + " THEN\na[{" + v + " + 1}] := a[{" + v + "}];\n" + v + " := " + v + " - 1;\nELSE\n"
                + some(depth + 1, true) + "EXIT;\nEND_IF;\nEND_WHILE;\na[{" + v + " + 1}] := " + value() + ";\n";
        default:
            return var() + " := " + var() + " + " + small() + ";\n";
        }
    }

    std::mt19937 &m_random;
    bool m_handsM = false;
};

// Makes the two versions of a random body from one text. "a[{n + 1}]" becomes "a[n + 1]", or with
// clampAll "a[id(x := n + 1)]", where id returns its input and hides from the compiler what is
// known about n. It relies on braces being used for nothing else in the generated statements.
std::string rendered(std::string text, bool clampAll)
{
    std::string out;
    for (char c : text) {
        if (c == '{')
            out += clampAll ? "id(x := " : "";
        else if (c == '}')
            out += clampAll ? ")" : "";
        else
            out += c;
    }
    return out;
}

} // namespace

// The same random bodies, once compiled as they stand and once with every
// index clamped, run alike; gcc's bounds checks stop the first program on an
// unclamped index outside the array, the guards beside it catch writes past it.
TEST(ProvedIndexes, RandomBodiesRunAsWithEveryIndexClamped)
{
    std::mt19937 random(testseed::seed("ProvedIndexes.RandomBodiesRunAsWithEveryIndexClamped", 20260301u));
    RandomBody gen(random);
    for (int round = 0; round < 8; ++round) {
        std::string body;
        // About one block in three hands m to b, so the programs mix blocks with and without a
        // variable that changes behind a call.
        for (int b = 0; b < 4; ++b)
            body += gen.block(std::uniform_int_distribution<int>(0, 2)(random) == 0);
        // Shared by both programs, so that they start from the same values and have the same
        // guards next to the array.
        const std::string decls = "VAR g1 : INT := 7; a : ARRAY[1..5] OF INT; g2 : INT := 7; i, n, m, t : INT; "
                                  "b : bump; END_VAR\n";
        ProgramRun s;
        // Both versions go into one source as two programs with an instance each, so that they are
        // built and run together and their variables can be read side by side.
        s.st = "FUNCTION id : INT\nVAR_INPUT x : INT; END_VAR\nid := x;\nEND_FUNCTION\n"
               "FUNCTION_BLOCK bump\nVAR_IN_OUT v : INT; END_VAR\nv := v + 10;\nEND_FUNCTION_BLOCK\n"
               "PROGRAM main\n"
            + decls + rendered(body, false)
            + "END_PROGRAM\n"
              "PROGRAM ref\n"
            + decls + rendered(body, true)
            + "END_PROGRAM\n"
              "CONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n"
              "    PROGRAM instance0 WITH cyc : main;\n    PROGRAM instance1 WITH cyc : ref;\n  END_RESOURCE\n"
              "END_CONFIGURATION\n";
        // The guards notice writes only, and only right beside the array; this check also catches
        // reads. Without the second option gcc would report the access and carry on, whereas now
        // the program stops, the values are not printed and the size check below fails.
        s.cflags = "-fsanitize=bounds -fno-sanitize-recover=bounds";
        // Each instance prints 11 values in the same order: five elements, g1, g2, i, n, m and t.
        // The 22 and the split at 11 below depend on this list.
        for (const char *instance : {"RES0__INSTANCE0", "RES0__INSTANCE1"}) {
            const std::string p = instance;
            for (int k = 0; k < 5; ++k)
                s.prints.push_back(p + ".A.value.table[" + std::to_string(k) + "]");
            for (const char *v : {"G1", "G2", "I", "N", "M", "T"})
                s.prints.push_back(p + "." + v + ".value");
        }
        RunResult r = runProgram(s);
        ASSERT_TRUE(r.compiled) << joinedMessages(r) << s.st;
        ASSERT_EQ(r.values.size(), 22u) << r.buildLog << s.st;
        const std::vector<std::string> proved(r.values.begin(), r.values.begin() + 11);
        const std::vector<std::string> clamped(r.values.begin() + 11, r.values.end());
        // Comparing i, n, m and t as well shows a difference in the control flow even when the
        // arrays happen to agree.
        EXPECT_EQ(proved, clamped) << s.st;
        // Equality alone would also hold if both programs had overwritten a guard in the same way,
        // so g1 and g2 are compared with their initial value too.
        EXPECT_EQ(proved[5], "7");
        EXPECT_EQ(proved[6], "7");
    }
}

namespace {

// An index outside its array at run time: the standard calls it an error.
// No element is read or written for it (a read gives 0), and the runtime
// hears of it as of a division by zero, once for each such access.
struct FaultCase
{
    const char *name;
    const char *body;
    const char *values; // a[1..3], g1, g2, x, m[0,1], m[0,2], m[1,1], m[1,2], s[1], s[2], t, faults
};

// x starts at 5, so a 0 in its place shows a read outside the array. readAndWriteBelow counts 2,
// one for the read and one for the write, while indexOfAnIndex counts 1: a[3] is 3 and only a[4]
// misses. In stringElements t becomes empty, hence the two blanks before the count. In
// blockInstances the call and the read of PT each count once; PT reads back as the 1000 ms just
// passed, so x is 1001, although neither instance of the array was touched.
const FaultCase kFaultCases[] = {
    {"writeBeyond", "k := 10; a[k] := 99;", "1 2 3 7 7 5 10 11 12 13 ab cd q 1"},
    {"readBeyond", "k := 10; x := a[k];", "1 2 3 7 7 0 10 11 12 13 ab cd q 1"},
    {"readAndWriteBelow", "k := 0; a[k] := a[k] + 1;", "1 2 3 7 7 5 10 11 12 13 ab cd q 2"},
    {"offsetInside", "k := 4; a[k - 1] := 9;", "1 2 9 7 7 5 10 11 12 13 ab cd q 0"},
    {"typeEnd", "k := -32768; a[k] := 4; k := 32767; x := a[k];", "1 2 3 7 7 0 10 11 12 13 ab cd q 2"},
    {"firstDimension", "k := 2; m[k, 1] := 5;", "1 2 3 7 7 5 10 11 12 13 ab cd q 1"},
    {"secondDimension", "k := 3; x := DINT_TO_INT(m[1, k]); m[0, k - 1] := 20;", "1 2 3 7 7 0 10 20 12 13 ab cd q 1"},
    {"stringElements", "k := 3; s[k] := 'xyz'; t := s[k];", "1 2 3 7 7 5 10 11 12 13 ab cd  2"},
    {"structureMembers", "k := -1; p[k].y := 4; x := p[k].y; p[k + 2].y := 8; x := x + p[1].y;",
        "1 2 3 7 7 8 10 11 12 13 ab cd q 2"},
    {"indexOfAnIndex", "k := 3; x := a[a[k] + 1];", "1 2 3 7 7 0 10 11 12 13 ab cd q 1"},
    {"inAWhileLoop", "k := 0; WHILE k <= 4 DO a[k] := k * 10; k := k + 1; END_WHILE;",
        "10 20 30 7 7 5 10 11 12 13 ab cd q 2"},
    {"blockInstances", "k := 5; b[k](IN := TRUE, PT := T#1s); x := TIME_TO_INT(b[k].PT) + 1;",
        "1 2 3 7 7 1001 10 11 12 13 ab cd q 2"},
};

class IndexFaults : public ::testing::TestWithParam<FaultCase>
{
};

} // namespace

// Runs one case and checks three things in one line: the neighbouring data is unchanged, the
// access had its expected result, and the number of reports is right. A report too many, for
// instance from evaluating an index twice, fails as well.
TEST_P(IndexFaults, TouchNoOtherElementAndAreReported)
{
    const FaultCase &c = GetParam();
    ProgramRun s;
    s.st = withConfig(
        std::string("TYPE Pt : STRUCT x : INT; y : INT; END_STRUCT; END_TYPE\n"
                    "PROGRAM main\nVAR g1 : INT := 7; a : ARRAY[1..3] OF INT := [1, 2, 3]; g2 : INT := 7;\n"
                    "  k, x : INT := 5; m : ARRAY[0..1, 1..2] OF DINT := [10, 11, 12, 13];\n"
                    "  s : ARRAY[1..2] OF STRING[4] := ['ab', 'cd']; t : STRING := 'q';\n"
                    "  p : ARRAY[1..2] OF Pt; b : ARRAY[1..2] OF TON; END_VAR\n")
        + c.body + "\nEND_PROGRAM\n");
    const std::string at = "RES0__INSTANCE0.";
    for (int k = 0; k < 3; ++k)
        s.prints.push_back(at + "A.value.table[" + std::to_string(k) + "]");
    for (const char *v : {"G1", "G2", "X"})
        s.prints.push_back(at + v + ".value");
    // The second dimension is declared 1..2 but stored from 0, so k = 0 to 3 gives table[0][0],
    // [0][1], [1][0] and [1][1], which are m[0,1], m[0,2], m[1,1] and m[1,2].
    for (int k = 0; k < 4; ++k)
        s.prints.push_back(at + "M.value.table[" + std::to_string(k / 2) + "][" + std::to_string(k % 2) + "]");
    s.prints.push_back("s:" + at + "S.value.table[0]");
    s.prints.push_back("s:" + at + "S.value.table[1]");
    s.prints.push_back("s:" + at + "T.value");
    // The runtime's counter of divisions by zero. No case divides, so whatever it shows comes from
    // indexes.
    s.prints.push_back("div0_count");
    // the instances inside stay as they were
    s.prints.push_back("RES0__INSTANCE0.B.value.table[0].IN.fvalue + RES0__INSTANCE0.B.value.table[1].IN.fvalue");
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    std::string got;
    for (auto &v : r.values)
        got += (got.empty() ? "" : " ") + v;
    // The added 0 is the sum of the IN inputs of the two real timers and is the same for every
    // case. Had b[5](IN := TRUE) landed on one of them, the sum would be 1.
    EXPECT_EQ(got, c.values + std::string(" 0")) << r.buildLog;
}

INSTANTIATE_TEST_SUITE_P(RunTime, IndexFaults, ::testing::ValuesIn(kFaultCases),
    [](const ::testing::TestParamInfo<FaultCase> &i) { return std::string(i.param.name); });
