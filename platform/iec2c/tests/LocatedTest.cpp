// Located variables as other IEC 61131-3 tools write them: incomplete ones
// (AT %I*, %Q*, %M*) that VAR_CONFIG completes for each instance, and ones
// without a name that give an address its type.
#include "Compiler.h"
#include "ProgramRunner.h"

#include <gtest/gtest.h>

using namespace iec2c;

namespace {

// lines 1 to 9
const char *const kValve = "FUNCTION_BLOCK Valve\nVAR_INPUT open : BOOL; END_VAR\n"
                           "VAR cmd AT %Q* : BOOL; plain : BOOL; fixed AT %QX1.0 : BOOL; END_VAR\ncmd := open;\n"
                           "END_FUNCTION_BLOCK\nPROGRAM main\nVAR v1 : Valve; start AT %I* : BOOL; END_VAR\n"
                           "v1(open := start);\nEND_PROGRAM\n";
// its VAR_CONFIG lines start at line 16
std::string configured(const std::string &varConfig)
{
    return "CONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n"
           "    PROGRAM instance0 WITH cyc : main;\n  END_RESOURCE\n  VAR_CONFIG\n"
        + varConfig + "  END_VAR\nEND_CONFIGURATION\n";
}
const std::string kStart = "Res0.instance0.start AT %IX0.0 : BOOL;\n";
// The path goes through the function block instance v1, one step deeper than kStart. Cases that
// replace the start entry with a bad one keep this one, so that CMD stays completed.
const std::string kCmd = "Res0.instance0.v1.cmd AT %QX0.0 : BOOL;\n";

struct LocatedCase
{
    const char *name;
    // Owns its text, unlike a pointer to a literal, because the sources are joined at run time and
    // the temporaries are gone once the table is built.
    std::string source;
    // Counted from 1 over the whole joined source, so it may lie in the program or in the
    // configuration behind it.
    int line;
    const char *text; // part of the message
};

// Builds the table of refused sources. The expected line tells which side is at fault: a variable
// left incomplete is reported where it is declared (3 for CMD, 7 for START), while a bad
// VAR_CONFIG entry is reported at the entry itself (16 to 18).
std::vector<LocatedCase> errorCases()
{
    const std::string valve = kValve;
    return {
        {"programVariableNotCompleted", valve + configured(kCmd), 7,
            "incomplete located variable 'START' (AT %I*) of CONFIG0.RES0.INSTANCE0 is not completed in VAR_CONFIG"},
        {"instanceVariableNotCompleted", valve + configured(kStart), 3,
            "incomplete located variable 'CMD' (AT %Q*) of CONFIG0.RES0.INSTANCE0.V1 is not completed in VAR_CONFIG"},
        {"noVarConfig",
            valve
                + "CONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n    PROGRAM instance0 : main;\n  END_RESOURCE\n"
                  "END_CONFIGURATION\n",
            7, "'START' (AT %I*) of CONFIG0.RES0.INSTANCE0 is not completed in VAR_CONFIG"},
        {"completedTwice", valve + configured(kStart + kCmd + "Res0.instance0.v1.cmd AT %QX0.1 : BOOL;\n"), 18,
            "'CONFIG0.RES0.INSTANCE0.V1.CMD' is already completed at line 17"},
        {"plainVariable", valve + configured(kStart + kCmd + "Res0.instance0.v1.plain AT %QX0.1 : BOOL;\n"), 18,
            "'CONFIG0.RES0.INSTANCE0.V1.PLAIN' is not an incomplete located variable (AT %I*, %Q* or %M*)"},
        {"completeAddress", valve + configured(kStart + kCmd + "Res0.instance0.v1.fixed AT %QX0.2 : BOOL;\n"), 18,
            "'CONFIG0.RES0.INSTANCE0.V1.FIXED' is not an incomplete located variable"},
        {"otherArea", valve + configured("Res0.instance0.start AT %QX0.0 : BOOL;\n" + kCmd), 16,
            "%QX0.0 cannot complete %I* of 'CONFIG0.RES0.INSTANCE0.START': the area must stay %I"},
        {"otherType", valve + configured("Res0.instance0.start AT %IW0 : INT;\n" + kCmd), 16,
            "'CONFIG0.RES0.INSTANCE0.START' is declared BOOL, not INT"},
        {"sizeOfTheAddress", valve + configured("Res0.instance0.start AT %IW0 : BOOL;\n" + kCmd), 16,
            "a BOOL cannot be located at %IW0"},
        {"incompleteCompletion", valve + configured("Res0.instance0.start AT %I* : BOOL;\n" + kCmd), 16,
            "'CONFIG0.RES0.INSTANCE0.START' needs a complete address such as %IX0.0, not %I*"},
        {"unknownInstance", valve + configured(kStart + kCmd + "Res0.other.x AT %IX0.1 : BOOL;\n"), 18,
            "'RES0.OTHER.X' does not start with a program instance of the configuration"},
        {"unknownVariable", valve + configured(kStart + kCmd + "Res0.instance0.nope AT %IX0.1 : BOOL;\n"), 18,
            "'NOPE' is not a variable of CONFIG0.RES0.INSTANCE0"},
        {"pathThroughAVariable", valve + configured(kStart + kCmd + "Res0.instance0.start.x AT %IX0.1 : BOOL;\n"), 18,
            "'CONFIG0.RES0.INSTANCE0.START' is not a function block instance"},
        {"programInstanceItself", valve + configured(kStart + kCmd + "Res0.instance0 AT %IX0.1 : BOOL;\n"), 18,
            "'RES0.INSTANCE0' names a program instance, not one of its variables"},
        {"incompleteInput",
            "FUNCTION_BLOCK fb\nVAR_INPUT i AT %I* : BOOL; END_VAR\nEND_FUNCTION_BLOCK\nPROGRAM main\n"
            "VAR f : fb; END_VAR\nf();\nEND_PROGRAM\n"
                + configured(""),
            2, "an incomplete located variable (AT %I*) is only allowed in VAR of a program or function block"},
        {"incompleteInFunction",
            "FUNCTION f : INT\nVAR x AT %M* : INT; END_VAR\nf := x;\nEND_FUNCTION\nPROGRAM main\nEND_PROGRAM\n"
                + configured(""),
            2, "a function cannot have located variables"},
        {"incompleteGlobal",
            "PROGRAM main\nEND_PROGRAM\nCONFIGURATION Config0\n  VAR_GLOBAL g AT %Q* : BOOL; END_VAR\n"
            "  RESOURCE Res0 ON PLC\n    PROGRAM instance0 : main;\n  END_RESOURCE\nEND_CONFIGURATION\n",
            4, "an incomplete located variable (AT %Q*) is only allowed in VAR of a program or function block"},
        {"globalInstanceCannotBeCompleted",
            valve
                + "CONFIGURATION Config0\n  VAR_GLOBAL g : Valve; END_VAR\n  RESOURCE Res0 ON PLC\n"
                  "    PROGRAM instance0 : main;\n  END_RESOURCE\n  VAR_CONFIG\n"
                + kStart + kCmd + "  END_VAR\nEND_CONFIGURATION\n",
            3, "'CMD' (AT %Q*) of CONFIG0.G is not completed in VAR_CONFIG"},
        {"instanceInAnArray",
            valve.substr(0, valve.find("PROGRAM"))
                + "PROGRAM main\nVAR vs : ARRAY[1..2] OF Valve; END_VAR\nvs[1](open := TRUE);\nEND_PROGRAM\n"
                + configured(""),
            3, "'CMD' (AT %Q*) of CONFIG0.RES0.INSTANCE0.VS[1] is not completed in VAR_CONFIG"},
        {"arrayCannotBeLocated",
            "PROGRAM main\nVAR a AT %M* : ARRAY[0..1] OF INT; END_VAR\nEND_PROGRAM\n"
                + configured("Res0.instance0.a AT %MW0 : ARRAY[0..1] OF INT;\n"),
            2, "cannot be located at %M*"},
        {"varConfigInAPou", "PROGRAM main\nVAR_CONFIG x AT %IX0.0 : BOOL; END_VAR\nEND_PROGRAM\n" + configured(""), 2,
            "VAR_CONFIG is only allowed in a configuration"},
        {"unnamedInput",
            "FUNCTION_BLOCK fb\nVAR_INPUT AT %IX0.0 : BOOL; END_VAR\nEND_FUNCTION_BLOCK\nPROGRAM main\nEND_PROGRAM\n"
                + configured(""),
            2, "a located variable without a name is only allowed in VAR or VAR_GLOBAL"},
        {"unnamedInFunction",
            "FUNCTION f : INT\nVAR AT %MW0 : INT; END_VAR\nf := %MW0;\nEND_FUNCTION\nPROGRAM main\nEND_PROGRAM\n"
                + configured(""),
            2, "a function cannot have located variables"},
        {"unnamedIncomplete", "PROGRAM main\nVAR AT %I* : BOOL; END_VAR\nEND_PROGRAM\n" + configured(""), 2,
            "an incomplete located variable (AT %I*) needs a name"},
        {"unnamedTwice",
            "PROGRAM main\nVAR AT %IW2 : INT;\n  AT %IW0.2 : WORD; END_VAR\nEND_PROGRAM\n" + configured(""), 3,
            "%IW0.2 is already declared at line 2"},
        {"unnamedType", "PROGRAM main\nVAR AT %IX0.1 : INT; END_VAR\nEND_PROGRAM\n" + configured(""), 2,
            "a INT cannot be located at %IX0.1"},
        // numbers beyond any integer are refused like any other address
        {"numberBeyondAnyIntegerNamed",
            "PROGRAM main\nVAR x AT %IX99999999999999999999999.0 : BOOL; END_VAR\nEND_PROGRAM\n" + configured(""), 2,
            "invalid located address %IX99999999999999999999999.0"},
        {"numberBeyondAnyIntegerUnnamed",
            "PROGRAM main\nVAR AT %MW0.184467440737095516160 : INT; END_VAR\nEND_PROGRAM\n" + configured(""), 2,
            "invalid located address %MW0.184467440737095516160"},
        {"numberBeyondAnyIntegerInABody",
            "PROGRAM main\nVAR x : BOOL; END_VAR\nx := %IX0.99999999999999999999999;\nEND_PROGRAM\n" + configured(""),
            3, "invalid direct address %IX0.99999999999999999999999"},
        {"numberBeyondAnyIntegerGlobal",
            "PROGRAM main\nEND_PROGRAM\nCONFIGURATION Config0\n  VAR_GLOBAL g AT %QX99999999999999999999.0 : BOOL; "
            "END_VAR\n"
            "  RESOURCE Res0 ON PLC\n    PROGRAM instance0 : main;\n  END_RESOURCE\nEND_CONFIGURATION\n",
            4, "invalid located address %QX99999999999999999999.0"},
        {"numberBeyondAnyIntegerInVarConfig",
            valve + configured(kCmd + "Res0.instance0.start AT %IX0.99999999999999999999999 : BOOL;\n"), 17,
            "needs a complete address such as %IX0.0, not %IX0.99999999999999999999999"},
        {"constantTarget",
            "PROGRAM main\nVAR CONSTANT k : INT := 3; END_VAR\nEND_PROGRAM\n"
                + configured("Res0.instance0.k : INT := 4;\n"),
            10, "'CONFIG0.RES0.INSTANCE0.K' is a constant"},
    };
}

// Adds nothing to its base; TEST_P needs a class of its own to hand each case to the test through
// GetParam.
class LocatedErrors : public ::testing::TestWithParam<LocatedCase>
{
};

} // namespace

TEST_P(LocatedErrors, ReportedAtTheirLine)
{
    const LocatedCase &c = GetParam();
    TextOutput out;
    CompileResult r = compileText("/b/plc.st", c.source, {}, out);
    EXPECT_FALSE(r.ok);
    // Matches file, line and a part of the message, so the wording around that part can change
    // without touching the table.
    EXPECT_TRUE(hasErrorAt(r.messages, "/b/plc.st", c.line, c.text));
}

// The table is built by a call, since its sources are joined at run time. The case names end up in
// the test names and must stay unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, LocatedErrors, ::testing::ValuesIn(errorCases()),
    [](const ::testing::TestParamInfo<LocatedCase> &i) { return std::string(i.param.name); });

// Each instance's variable lives at the address that completes it, with the
// initial value of its declaration or of VAR_CONFIG.
TEST(Located, IncompleteVariablesBoundPerInstance)
{
    ProgramRun s;
    // Two instances of one block get different addresses, and each variable tests another source
    // of its initial value: v1.ack keeps the TRUE of its declaration, v2.ack has it replaced by
    // FALSE, and v2.count, which has no address at all, gets 100 from VAR_CONFIG.
    s.st = "FUNCTION_BLOCK Valve\nVAR_INPUT open : BOOL; END_VAR\n"
           "VAR cmd AT %Q* : BOOL; ack AT %I* : BOOL := TRUE; count : INT; END_VAR\n"
           "cmd := open AND ack;\nIF cmd THEN count := count + 1; END_IF;\nEND_FUNCTION_BLOCK\n"
           "PROGRAM main\nVAR v1, v2 : Valve; start AT %I* : BOOL; level AT %M* : INT := 3; END_VAR\n"
           "v1(open := start); v2(open := TRUE); level := level + 1;\nEND_PROGRAM\n"
        + configured("    Res0.instance0.start AT %IX0.3 : BOOL;\n    Res0.instance0.level AT %MW1.2 : INT;\n"
                     "    Res0.instance0.v1.cmd AT %QX0.0 : BOOL;\n    Res0.instance0.v1.ack AT %IX0.4 : BOOL;\n"
                     "    Res0.instance0.v2.cmd AT %QX0.1 : BOOL;\n"
                     "    Res0.instance0.v2.ack AT %IX0.5 : BOOL := FALSE;\n"
                     "    Res0.instance0.v2.count : INT := 100;\n");
    s.cycles = 3;
    // Runs after initialization and before the first cycle, so the two copies hold the initial
    // values. They have to be taken here, because %IX0.5 is overwritten later. Setting %IX0.3
    // turns start on for all three cycles.
    s.setup = "int ack1 = IX(0, 4), ack2 = IX(0, 5); IX(0, 3) = 1;";
    // Cycles count from 0, so this is the third and last one. The input is set before the program
    // body runs, which is why v2 still sees it in that same cycle.
    s.perCycle = "if (cycle == 2) IX(0, 5) = 1;";
    // The first index of areas is 0 for %I, 1 for %Q and 2 for %M, the second is the first number
    // of the address, and the third is a byte offset. %MW1.2 is therefore areas[2][1][4], as word
    // 2 starts at byte 4.
    s.prints = {"ack1", "ack2", "QX(0, 0)", "QX(0, 1)", "*(IEC_INT *)&areas[2][1][4]", "RES0__INSTANCE0.V1.COUNT.value",
        "RES0__INSTANCE0.V2.COUNT.value", "init_rc"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    // Ends the test if the run gave fewer values than expected, since the lines below index the
    // vector without a check. The build log then shows why.
    ASSERT_EQ(r.values.size(), s.prints.size()) << r.buildLog;
    EXPECT_EQ(r.values[0], "1"); // the declared TRUE, written at %IX0.4
    EXPECT_EQ(r.values[1], "0"); // VAR_CONFIG's FALSE at %IX0.5
    // Both start and v1's ack are still on in the last cycle.
    EXPECT_EQ(r.values[2], "1");
    EXPECT_EQ(r.values[3], "1"); // v2 acknowledged in the last cycle
    EXPECT_EQ(r.values[4], "6"); // 3, then one a cycle, at %MW1.2
    // v1 is open and acknowledged in all three cycles, so it counts each of them.
    EXPECT_EQ(r.values[5], "3");
    // Starts at the 100 from VAR_CONFIG and gains one, since v2 is acknowledged in cycle 2 only.
    EXPECT_EQ(r.values[6], "101");
    EXPECT_EQ(r.values[7], "0");
    // A completed variable is still listed under its instance path and declared type, so it can be
    // found by name and not just by address.
    EXPECT_NE(
        r.variables.find(";MEM;CONFIG0.RES0.INSTANCE0.V2.CMD;CONFIG0.RES0.INSTANCE0.V2.CMD;BOOL;"), std::string::npos)
        << r.variables;
}

// The single-resource form names the program instance first.
TEST(Located, SingleResourceVarConfig)
{
    TextOutput out;
    // Compiles without running: the checks below look at the generated C text. The paths start at
    // inst because this configuration has no RESOURCE to name.
    CompileResult r = compileText("/b/plc.st",
        std::string(kValve)
            + "CONFIGURATION Cell\n  TASK fast(INTERVAL := T#10ms, PRIORITY := 1);\n"
              "  PROGRAM inst WITH fast : main;\n  VAR_CONFIG\n    inst.start AT %IX0.3 : BOOL;\n"
              "    inst.v1.cmd AT %QX0.0 : BOOL;\n  END_VAR\nEND_CONFIGURATION\n",
        {}, out);
    // The message list may be empty even when this fails, and back() on an empty vector is
    // undefined.
    ASSERT_TRUE(r.ok) << (r.messages.empty() ? "" : r.messages.back());
    // The trailing comment in the generated code ties the call to its variable. The full name is
    // CELL.INST.START, with no resource part between configuration and instance.
    EXPECT_NE(out.source.find("__iec_resolve(196616u); /* %IX0.3 of CELL.INST.START */"), std::string::npos);
    // With no resource, the C name of the instance is built from the configuration, CELL__INST,
    // where the other tests have RES0__INSTANCE0. The completed variable's value is set to a
    // pointer.
    EXPECT_NE(out.source.find("CELL__INST.V1.CMD.value = p__"), std::string::npos) << out.source;
}

// A located variable without a name declares its address: the program names
// the address, which has the declared type and initial value.
TEST(Located, UnnamedVariablesTypeTheirAddress)
{
    ProgramRun s;
    // The addresses are chosen not to overlap: %QW1 takes bytes 2 and 3 of its area and %QB4 takes
    // byte 4. The last one is declared in VAR_GLOBAL, so both places where a nameless variable is
    // allowed are covered.
    s.st = "PROGRAM main\nVAR AT %IW2 : INT; AT %QW1 : INT := -5; AT %MX3.7 : BOOL := TRUE; n : INT; END_VAR\n"
           "n := %IW2 + 1;\n%QW0.1 := %QW1 - 1;\nEND_PROGRAM\n"
           "CONFIGURATION Config0\n  VAR_GLOBAL AT %QB4 : SINT := -3; END_VAR\n  RESOURCE Res0 ON PLC\n"
           "    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n    PROGRAM instance0 WITH cyc : main;\n"
           "  END_RESOURCE\nEND_CONFIGURATION\n";
    s.cycles = 2;
    // Word 2 starts at byte 4. The program only reads %IW2, so -2 stays there for both cycles and
    // n ends as -2 + 1 = -1.
    s.setup = "*(int16_t *)&areas[0][0][4] = -2;";
    // The casts give each place its declared width and sign: two bytes for the INT at %QW1, and
    // one signed byte for the SINT at %QB4, so that -3 is not printed as 253. %MX3.7 needs no
    // cast, as a bit takes up a whole byte, here number 7 of group 3.
    s.prints = {"RES0__INSTANCE0.N.value", "*(int16_t *)&areas[1][0][2]", "areas[2][3][7]", "(int8_t)areas[1][0][4]",
        "init_rc"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    ASSERT_EQ(r.values.size(), s.prints.size()) << r.buildLog;
    EXPECT_EQ(r.values[0], "-1"); // read as an INT
    EXPECT_EQ(r.values[1], "-7"); // -5, less one a cycle; %QW0.1 is the same place
    // The body never mentions %MX3.7, so the TRUE can only come from the initial value of its
    // declaration.
    EXPECT_EQ(r.values[2], "1");
    // Shows that a nameless variable in VAR_GLOBAL is initialized like one in a program.
    EXPECT_EQ(r.values[3], "-3");
    EXPECT_EQ(r.values[4], "0");
    EXPECT_EQ(r.variables.find(";MEM;"), std::string::npos) << r.variables; // nothing to watch by name
}
