// Function block instances live in programs, function blocks, their arrays
// and the configuration. A structure is a value, copied and passed whole, and
// so are a function's variables and VAR_TEMP: one that holds an instance, as
// such or in an array, is refused at its declaration; every form that compiles
// is built by gcc and run.
#include "Compiler.h"
#include "ProgramRunner.h"

#include <gtest/gtest.h>

using namespace iec2c;

namespace {

// The sources come first and this text after them, so a case counts its lines from its own first
// line. Instance instance0 on resource Res0 gives the C name RES0__INSTANCE0 that the test prints.
// The interval of 10 ms is half the T#20ms of the timers in the cases, which puts the third cycle
// 20 ms after the first.
const char *const kConfig
    = "CONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n    TASK t(INTERVAL := T#10ms,PRIORITY := 1);\n"
      "    PROGRAM instance0 WITH t : main;\n  END_RESOURCE\nEND_CONFIGURATION\n";

// lines 1 to 6: a block of the program's own
const char *const kDelay = "FUNCTION_BLOCK Delay\nVAR_INPUT go : BOOL; END_VAR\nVAR_OUTPUT q : BOOL; END_VAR\n"
                           "VAR t : TON; END_VAR\nt(IN := go, PT := T#20ms); q := t.Q;\nEND_FUNCTION_BLOCK\n";

// One program and what must become of it; line decides which half of the test runs, and text
// counts only for a refusal.
struct Case
{
    // Becomes the gtest parameter name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    std::string source; // before the configuration
    int line; // of the refusal; 0: compiles, and q of the program is TRUE after three cycles
    const char *text;
};

// Refusals come first, then the forms that must build. The expected texts show names in upper case
// ('t' becomes 'T', Delay becomes DELAY) and a named array type spelled out, so Timers is reported
// as ARRAY[1..2] OF TON.
std::vector<Case> cases()
{
    // As std::string, because two string literals or pointers cannot be joined with +.
    const std::string delay = kDelay;
    // The compiling programs declare q through this line, since the test reads that variable by
    // name.
    const std::string q = "VAR q : BOOL; END_VAR\n";
    return {
        {"blockInAStructure",
            "TYPE\n  S : STRUCT\n    n : INT;\n    t : TON;\n  END_STRUCT;\nEND_TYPE\n"
            "PROGRAM main\nVAR s : S; END_VAR\nEND_PROGRAM\n",
            4, "structure 'S' cannot hold function block instances: field 'T' is of type TON"},
        {"arrayOfBlocksInAStructure",
            "TYPE\n  S : STRUCT\n    f : ARRAY [1..2] OF TON;\n  END_STRUCT;\nEND_TYPE\n"
            "PROGRAM main\nVAR s : S; END_VAR\ns.f[1](IN := TRUE);\nEND_PROGRAM\n",
            3, "structure 'S' cannot hold function block instances: field 'F' is of type ARRAY[1..2] OF TON"},
        {"arrayOfOwnBlocksInAStructure",
            delay
                + "TYPE\n  S : STRUCT\n    d : ARRAY [0..1] OF Delay;\n  END_STRUCT;\nEND_TYPE\n"
                  "PROGRAM main\nVAR s : S; END_VAR\nEND_PROGRAM\n",
            9, "field 'D' is of type ARRAY[0..1] OF DELAY"},
        {"namedArrayOfBlocksInAStructure",
            "TYPE\n  Timers : ARRAY [1..2] OF TON;\n  S : STRUCT\n    ts : Timers;\n  END_STRUCT;\nEND_TYPE\n"
            "PROGRAM main\nVAR s : S; END_VAR\nEND_PROGRAM\n",
            4, "field 'TS' is of type ARRAY[1..2] OF TON"},
        {"arrayOfArraysOfBlocksInAStructure",
            "TYPE\n  S : STRUCT\n    a : ARRAY [1..2] OF ARRAY [0..1] OF TOF;\n  END_STRUCT;\nEND_TYPE\n"
            "PROGRAM main\nVAR s : S; END_VAR\nEND_PROGRAM\n",
            3, "structure 'S' cannot hold function block instances"},
        {"arrayOfBlocksInAFunction",
            "FUNCTION f : INT\nVAR\n  ts : ARRAY [1..2] OF TON;\nEND_VAR\nf := 1;\nEND_FUNCTION\n"
            "PROGRAM main\nVAR x : INT; END_VAR\nx := f();\nEND_PROGRAM\n",
            3, "a function cannot hold function block instances"},
        {"arrayOfBlocksAsFunctionInput",
            "FUNCTION f : INT\nVAR_INPUT\n  ts : ARRAY [1..2] OF TON;\nEND_VAR\nf := 1;\nEND_FUNCTION\n"
            "PROGRAM main\nEND_PROGRAM\n",
            3, "a function cannot hold function block instances"},
        {"functionResultOfBlocks",
            "TYPE\n  Timers : ARRAY [1..2] OF TON;\nEND_TYPE\nFUNCTION f : Timers\nVAR_INPUT i : INT; END_VAR\n"
            "f[1].PT := T#1s;\nEND_FUNCTION\nPROGRAM main\nEND_PROGRAM\n",
            4, "a function cannot hold function block instances"},
        {"arrayOfBlocksInVarTemp",
            "PROGRAM main\nVAR_TEMP\n  ts : ARRAY [1..2] OF TON;\nEND_VAR\nts[1](IN := TRUE);\nEND_PROGRAM\n", 3,
            "VAR_TEMP cannot hold function block instances"},
        {"arrayOfBlocksInABlocksVarTemp",
            delay
                + "FUNCTION_BLOCK B\nVAR_TEMP\n  ds : ARRAY [1..2] OF Delay;\nEND_VAR\nds[1](go := TRUE);\n"
                  "END_FUNCTION_BLOCK\nPROGRAM main\nVAR b : B; END_VAR\nb();\nEND_PROGRAM\n",
            9, "VAR_TEMP cannot hold function block instances"},
        // the forms that hold instances where they live
        {"arrayOfBlocksInAProgram",
            "PROGRAM main\nVAR ts : ARRAY [1..2] OF TON; END_VAR\n" + q
                + "ts[2](IN := TRUE, PT := T#20ms);\nq := ts[2].Q;\nEND_PROGRAM\n",
            0, ""},
        {"namedArrayOfBlocksInAProgram",
            "TYPE\n  Timers : ARRAY [1..2] OF TON;\nEND_TYPE\nPROGRAM main\nVAR ts : Timers; END_VAR\n" + q
                + "ts[1](IN := TRUE, PT := T#20ms);\nq := ts[1].Q;\nEND_PROGRAM\n",
            0, ""},
        {"arrayOfArraysOfOwnBlocks",
            delay + "PROGRAM main\nVAR ds : ARRAY [1..2] OF ARRAY [0..1] OF Delay; END_VAR\n" + q
                + "ds[2][1](go := TRUE);\nq := ds[2][1].q;\nEND_PROGRAM\n",
            0, ""},
        {"arrayOfBlocksInABlock",
            "FUNCTION_BLOCK B\nVAR_OUTPUT q : BOOL; END_VAR\nVAR ts : ARRAY [0..2] OF TON; END_VAR\n"
            "ts[2](IN := TRUE, PT := T#20ms);\nq := ts[2].Q;\nEND_FUNCTION_BLOCK\n"
            "PROGRAM main\nVAR b : B; END_VAR\n"
                + q + "b();\nq := b.q;\nEND_PROGRAM\n",
            0, ""},
        {"structureOfValuesBesideBlocks",
            "TYPE\n  S : STRUCT\n    pt : ARRAY [1..2] OF TIME := [T#20ms, T#1h];\n    enable : BOOL := TRUE;\n"
            "  END_STRUCT;\nEND_TYPE\nPROGRAM main\nVAR s : S; t : TON; END_VAR\n"
                + q + "t(IN := s.enable, PT := s.pt[1]);\nq := t.Q;\nEND_PROGRAM\n",
            0, ""},
    };
}

// Carries nothing of its own; it only binds Case to TEST_P.
class BlockInstances : public ::testing::TestWithParam<Case>
{
};

} // namespace

// Runs the source through runProgram and then takes one of two ways: value of q for a program that
// compiles, line and text of the error for a refused one.
TEST_P(BlockInstances, RefusedAtTheDeclarationOrBuiltByGcc)
{
    const Case &c = GetParam();
    ProgramRun run;
    run.st = c.source + kConfig;
    // With PT at 20 ms and a cycle each 10 ms, a timer started in cycle 1 has run 0, 10 and 20 ms,
    // so fewer cycles would leave q FALSE.
    run.cycles = 3;
    // A C expression on the generated variables, which is why the instance and variable are in
    // upper case; one expression gives one value.
    run.prints = {"RES0__INSTANCE0.Q.value"};
    RunResult r = runProgram(run);
    if (c.line == 0) {
        // ASSERT rather than EXPECT, here and on the count, so that values[0] is not read from an
        // empty list.
        ASSERT_TRUE(r.compiled) << joinedMessages(r);
        ASSERT_EQ(r.values.size(), 1u) << r.buildLog;
        EXPECT_EQ(r.values[0], "1");
        return;
    }
    EXPECT_FALSE(r.compiled);
    // A refusal elsewhere in the program is not enough: it must be at the declaration, even where
    // a later statement uses the instance, as in arrayOfBlocksInVarTemp with the call two lines
    // below.
    EXPECT_TRUE(hasErrorAt(r.messages, "plc.st", c.line, c.text));
}

INSTANTIATE_TEST_SUITE_P(Forms, BlockInstances, ::testing::ValuesIn(cases()),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });
