// A build writes the C of the POUs its programs reach, through instances
// (also in arrays and globals) and calls, and of none other; the C builds and
// runs. POUs of the program that nothing reaches are still checked.
#include "Compiler.h"
#include "ProgramRunner.h"

#include <gtest/gtest.h>

using namespace iec2c;

namespace {

// Pairs of a path and the text of that library file. The /lib paths are only labels handed to the
// compiler; the text is read from libraryDir().
std::vector<std::pair<std::string, std::string>> fullLibrary()
{
    return {{"/lib/special_fbs.st", readFile(libraryDir() + "/special_fbs.st")},
        {"/lib/standard_fbs.st", readFile(libraryDir() + "/standard_fbs.st")}};
}

// the structure of a function block or program, or the definition of a function
bool written(const TextOutput &out, const std::string &name)
{
    // The C spells POU names in upper case, so callers pass COUNTER for Counter. The closing "} "
    // and ";" make the match exact: CTU is not found in "} CTUD;". A function is recognized by its
    // first parameter, EN.
    return out.header.find("} " + name + ";\n") != std::string::npos
        || out.source.find(" " + name + "(IEC_BOOL EN,") != std::string::npos;
}

// The text in pous must define a program called main, and globals, if given, must be a whole
// VAR_GLOBAL section. The POUs come first, so line numbers in messages count from the start of
// pous. Res0 and instance0 give the prefix RES0__INSTANCE0 that the tests print variables by.
std::string withConfig(const std::string &pous, const std::string &globals = "")
{
    return pous + "\nCONFIGURATION Config0\n" + globals
        + "  RESOURCE Res0 ON PLC\n    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n"
          "    PROGRAM instance0 WITH cyc : main;\n  END_RESOURCE\nEND_CONFIGURATION\n";
}

struct UseCase
{
    // Also becomes the name of the generated test, so it must be unique and made of letters and
    // digits.
    const char *name;
    std::string st;
    // Upper case, as written() and the search for body functions compare them with the C.
    std::vector<std::string> writtenPous, leftOut;
    std::string x; // the value of main's x after four cycles of 10 ms
};

// Each value of x proves that the reached code really ran. The timers wait 20 ms and 10 ms, which
// four cycles of 10 ms cover. In throughUserBlock CU stays TRUE, so CTU sees a single rising edge
// and x is 1, not 4; R_TRIG is expected there only because CTU reaches it. quad(3) doubles 3 to 6
// and then to 12.
std::vector<UseCase> useCases()
{
    // The lists in leftOut name near relatives of the used blocks, such as CTD beside CTU, so that
    // writing a whole library file would fail. In unusedUserBlock, Spare must also not pull in TOF
    // and Stopwatch, which only it uses.
    return {
        {"timerOnly",
            withConfig("PROGRAM main\nVAR t : TON; x : DINT; END_VAR\nt(IN := TRUE, PT := T#20ms);\n"
                       "IF t.Q THEN x := 1; END_IF;\nEND_PROGRAM\n"),
            {"MAIN", "TON"}, {"TOF", "TP", "CTU", "R_TRIG", "ON_DELAY", "PWM", "WEEKLY_TIMER"}, "1"},
        {"throughUserBlock",
            withConfig("FUNCTION_BLOCK Counter\nVAR_OUTPUT n : INT; END_VAR\nVAR c : CTU; END_VAR\n"
                       "c(CU := TRUE, PV := 5);\nn := c.CV;\nEND_FUNCTION_BLOCK\n"
                       "PROGRAM main\nVAR k : Counter; x : DINT; END_VAR\nk();\nx := INT_TO_DINT(k.n);\n"
                       "END_PROGRAM\n"),
            {"MAIN", "COUNTER", "CTU", "R_TRIG"}, {"CTD", "CTUD", "F_TRIG", "TON"}, "1"},
        {"arrayOfSpecialBlocks",
            withConfig("PROGRAM main\nVAR d : ARRAY[1..2] OF On_Delay; x : DINT; END_VAR\n"
                       "d[1](Trg := TRUE, T := T#10ms);\nIF d[1].Q THEN x := 2; END_IF;\nEND_PROGRAM\n"),
            {"ON_DELAY"}, {"OFF_DELAY", "TON"}, "2"},
        {"globalInstance",
            withConfig("PROGRAM main\nVAR_EXTERNAL g : Latching_Relay; END_VAR\nVAR x : DINT; END_VAR\n"
                       "g(S := TRUE);\nIF g.Q THEN x := 3; END_IF;\nEND_PROGRAM\n",
                "  VAR_GLOBAL g : Latching_Relay; END_VAR\n"),
            {"LATCHING_RELAY"}, {"PULSE_RELAY", "SR"}, "3"},
        {"functionsCallingFunctions",
            withConfig("FUNCTION twice : INT\nVAR_INPUT a : INT; END_VAR\ntwice := a * 2;\nEND_FUNCTION\n"
                       "FUNCTION quad : INT\nVAR_INPUT a : INT; END_VAR\nquad := twice(twice(a));\nEND_FUNCTION\n"
                       "FUNCTION spare : INT\nVAR_INPUT a : INT; END_VAR\nspare := a;\nEND_FUNCTION\n"
                       "PROGRAM main\nVAR x : DINT; END_VAR\nx := INT_TO_DINT(quad(3));\nEND_PROGRAM\n"),
            {"TWICE", "QUAD"}, {"SPARE"}, "12"},
        {"unusedUserBlock",
            withConfig("FUNCTION_BLOCK Spare\nVAR t : TOF; a : ARRAY[0..1] OF Stopwatch; END_VAR\n"
                       "t(IN := %IX20.0);\nEND_FUNCTION_BLOCK\n"
                       "PROGRAM main\nVAR x : DINT; END_VAR\nx := 7;\nEND_PROGRAM\n"),
            {"MAIN"}, {"SPARE", "TOF", "STOPWATCH"}, "7"},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of UseCase.
// Without it a failure would print the bytes of the struct.
void PrintTo(const UseCase &c, std::ostream *os) { *os << c.name; }

class ReachedPous : public ::testing::TestWithParam<UseCase>
{
};

} // namespace

// The same ST goes through twice: compileText gives the C text to search, then runProgram builds
// and runs it, since C that lacks a needed POU could still look right in the search.
TEST_P(ReachedPous, OnlyTheReachedPousAreWrittenAndTheyRun)
{
    const UseCase &c = GetParam();
    TextOutput out;
    CompileResult r = compileText("/b/plc.st", c.st, fullLibrary(), out);
    ASSERT_TRUE(r.ok) << (r.messages.empty() ? "" : r.messages[0]);
    for (auto &name : c.writtenPous)
        EXPECT_TRUE(written(out, name)) << name << "\n" << out.header;
    for (auto &name : c.leftOut) {
        EXPECT_FALSE(written(out, name)) << name << "\n" << out.header;
        // Looks for any mention, so a call left behind is caught as well as a definition. It is a
        // plain substring search: a left-out name must not be the tail of the name of a written
        // block.
        EXPECT_EQ(out.source.find(name + "_body__"), std::string::npos) << name;
    }
    ProgramRun run;
    run.st = c.st;
    run.cycles = 4;
    // The values come back in the order of this list, x first and the start's return code second.
    run.prints = {"RES0__INSTANCE0.X.value", "init_rc"};
    RunResult ran = runProgram(run);
    ASSERT_TRUE(ran.compiled) << joinedMessages(ran);
    ASSERT_EQ(ran.values.size(), 2u) << ran.buildLog;
    EXPECT_EQ(ran.values[0], c.x);
    EXPECT_EQ(ran.values[1], "0") << "an address only an unused POU reads must not fail the start";
}

// The lambda names each test after its case, in place of an index.
INSTANTIATE_TEST_SUITE_P(Programs, ReachedPous, ::testing::ValuesIn(useCases()),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UsedPous, ErrorsOfPousNothingCallsAreStillReported)
{
    const std::string st = withConfig("FUNCTION_BLOCK Spare\nVAR n : INT; END_VAR\nn := 'text';\n"
                                      "END_FUNCTION_BLOCK\n"
                                      "FUNCTION lonely : INT\nVAR_INPUT a : INT; END_VAR\nlonely := b;\n"
                                      "END_FUNCTION\n"
                                      "PROGRAM main\nVAR x : DINT; END_VAR\nx := 1;\nEND_PROGRAM\n");
    TextOutput out;
    CompileResult r = compileText("/b/plc.st", st, fullLibrary(), out);
    EXPECT_FALSE(r.ok);
    std::string all;
    for (auto &m : r.messages)
        all += m + "\n";
    for (const char *line : {"3", "7"}) {
        const std::string at = std::string("/b/plc.st:") + line;
        EXPECT_TRUE(all.find(at + ":") != std::string::npos || all.find(at + "-") != std::string::npos) << line << "\n"
                                                                                                        << all;
    }
    // Messages show identifiers in upper case, so the b of the source appears as B.
    EXPECT_NE(all.find("undeclared identifier 'B'"), std::string::npos) << all;
}

TEST(UsedPous, WithoutConfigurationTheProgramsOwnPousAreWritten)
{
    // With no configuration there is no program instance to start from, so the POUs of the text
    // itself are the starting points. The library still adds only what they reach: F_TRIG through
    // Alone, but not R_TRIG.
    const std::string st = "FUNCTION_BLOCK Alone\nVAR e : F_TRIG; END_VAR\ne(CLK := TRUE);\nEND_FUNCTION_BLOCK\n"
                           "FUNCTION helper : INT\nVAR_INPUT a : INT; END_VAR\nhelper := a;\nEND_FUNCTION\n";
    TextOutput out;
    CompileResult r = compileText("/b/plc.st", st, fullLibrary(), out);
    ASSERT_TRUE(r.ok) << (r.messages.empty() ? "" : r.messages[0]);
    EXPECT_TRUE(written(out, "ALONE"));
    EXPECT_TRUE(written(out, "HELPER"));
    EXPECT_TRUE(written(out, "F_TRIG"));
    EXPECT_FALSE(written(out, "R_TRIG"));
    EXPECT_FALSE(written(out, "ON_DELAY"));
}

// No program uses every block, so the library is checked here as a whole: one
// instance of each block, all called, compiles without a message and builds.
TEST(UsedPous, EveryLibraryBlockCompilesAndBuildsWhenUsed)
{
    std::string vars, calls;
    int blocks = 0;
    for (auto &lib : fullLibrary()) {
        const std::string &text = lib.second;
        // The leading newline means only a declaration at the start of a line counts, which leaves
        // END_FUNCTION_BLOCK out. A block on the very first line of a library file would be
        // missed.
        for (size_t at = text.find("\nFUNCTION_BLOCK "); at != std::string::npos;
             at = text.find("\nFUNCTION_BLOCK ", at + 1)) {
            // 16 is the length of the search text: the newline, the 14 letters of the keyword with
            // its underscore, and the space. The name runs to the next space or line end.
            size_t start = at + 16, end = text.find_first_of(" \n", start);
            std::string name = text.substr(start, end - start);
            vars += "  b" + std::to_string(blocks) + " : " + name + ";\n";
            // The calls pass no inputs, so each block runs with its initial values.
            calls += "b" + std::to_string(blocks) + "();\n";
            ++blocks;
        }
    }
    // Guards the scan itself: if it missed blocks, the rest would pass on a smaller program. A
    // block added to the library changes this number.
    EXPECT_EQ(blocks, 41); // 31 special-function blocks, 10 standard blocks
    ProgramRun run;
    run.st = withConfig("PROGRAM main\nVAR\n" + vars + "  x : DINT;\nEND_VAR\n" + calls + "x := 5;\nEND_PROGRAM\n");
    run.prints = {"RES0__INSTANCE0.X.value"};
    RunResult r = runProgram(run);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    // Stricter than compiled: a message that does not stop the build fails here too.
    EXPECT_TRUE(r.messages.empty()) << joinedMessages(r);
    ASSERT_EQ(r.values.size(), 1u) << r.buildLog;
    // The assignment comes after all the calls, so 5 shows that the program got through them.
    EXPECT_EQ(r.values[0], "5");
}
