// Declarations the controller cannot hold are refused at their line; chains of
// declarations and calls deeper than the compiler walks are refused at the
// declaration or call that passes the limit, and a refused program leaves no
// output of an earlier run behind.
#include "Compiler.h"
#include "ProgramRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace iec2c;

namespace {
// Appended after the program, so that the line numbers of the cases stay those of their own text.
const char *const kConfig
    = "\nCONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n    TASK t(INTERVAL := T#10ms,PRIORITY := 1);\n"
      "    PROGRAM instance0 WITH t : main;\n  END_RESOURCE\nEND_CONFIGURATION\n";

// Compiles from memory under a made-up path that the expected messages repeat. No library source
// is given and the generated text is dropped, so only tests that need neither use this helper.
CompileResult compiled(const std::string &source)
{
    TextOutput out;
    return compileText("/b/plc.st", source, {}, out);
}

// All messages, one a line, for failure output and for searches that do not care about the line.
std::string joined(const CompileResult &r)
{
    std::string all;
    for (auto &m : r.messages)
        all += m + "\n";
    return all;
}

// the message at that line holding the text
bool reported(const CompileResult &r, int line, const std::string &text)
{
    const std::string at = "/b/plc.st:" + std::to_string(line) + ": error: ";
    for (auto &m : r.messages)
        if (m.rfind(at, 0) == 0 && m.find(text) != std::string::npos)
            return true;
    return false;
}

// A source without its configuration, and the line and part of the message its refusal must have.
struct Refused
{
    const char *name;
    const char *source;
    int line;
    const char *text;
};

const Refused kRefused[] = {
    {"stringLengthBeyondItsStorage", "PROGRAM main\nVAR\n  s : STRING[4294967296];\nEND_VAR\nEND_PROGRAM\n", 3,
        "the length of a STRING must be 1 to 126, not 4294967296"},
    {"stringLengthNegative", "PROGRAM main\nVAR\n  s : STRING[-5];\nEND_VAR\nEND_PROGRAM\n", 3,
        "the length of a STRING must be 1 to 126, not -5"},
    {"stringLengthZero", "PROGRAM main\nVAR s : STRING(0); END_VAR\nEND_PROGRAM\n", 2,
        "the length of a STRING must be 1 to 126, not 0"},
    {"stringLengthInAType", "TYPE\n  R : STRUCT\n    n : STRING(127);\n  END_STRUCT;\nEND_TYPE\n"
        "PROGRAM main\nEND_PROGRAM\n", 3, "the length of a STRING must be 1 to 126, not 127"},
    {"stringLengthNotConstant", "PROGRAM main\nVAR n : INT; s : STRING[n]; END_VAR\nEND_PROGRAM\n", 2,
        "the length of a STRING must be a constant integer"},
    {"subrangeTypeOutsideItsBase", "TYPE\n  R : INT (65536..-2147483649);\nEND_TYPE\nPROGRAM main\nEND_PROGRAM\n", 2,
        "the subrange bound 65536 is outside the range of INT (-32768..32767)"},
    {"subrangeTypeBelowItsBase", "TYPE\n  R : INT (-40000..0);\nEND_TYPE\nPROGRAM main\nEND_PROGRAM\n", 2,
        "the subrange bound -40000 is outside the range of INT (-32768..32767)"},
    {"subrangeOfAVariable", "PROGRAM main\nVAR\n  u : USINT(0..1000);\nEND_VAR\nEND_PROGRAM\n", 3,
        "the subrange bound 1000 is outside the range of USINT (0..255)"},
    {"subrangeReversed", "PROGRAM main\nVAR u : INT(5..1); END_VAR\nEND_PROGRAM\n", 2,
        "subrange upper bound is below the lower bound"},
    {"subrangeNotConstant", "TYPE\n  R : INT (0..x);\nEND_TYPE\nPROGRAM main\nEND_PROGRAM\n", 2,
        "subrange bounds must be constant integers"},
    {"repetitionCountBeyondAnyNumber",
        "PROGRAM main\nVAR a : ARRAY[0..3] OF INT := [1,\n  9223372036854775808(7)]; END_VAR\nEND_PROGRAM\n", 3,
        "the repetition count 9223372036854775808 is larger than the array's 4 elements"},
    {"repetitionCountLargest",
        "PROGRAM main\nVAR a : ARRAY[0..3] OF INT :=\n  [18446744073709551615(7)]; END_VAR\nEND_PROGRAM\n", 3,
        "the repetition count 18446744073709551615 is larger than the array's 4 elements"},
    {"repetitionCountsTogetherTooMany",
        "PROGRAM main\nVAR a : ARRAY[0..3] OF INT := [2(1),\n  3(2)]; END_VAR\nEND_PROGRAM\n", 3,
        "too many initial values for an array of 4 elements"},
    {"repetitionCountInAStructField",
        "TYPE\n  R : STRUCT\n    a : ARRAY[1..2] OF BOOL := [\n      4611686018427387904(TRUE)];\n  END_STRUCT;\nEND_TYPE\n"
        "PROGRAM main\nVAR r : R; END_VAR\nEND_PROGRAM\n",
        4, "the repetition count 4611686018427387904 is larger than the array's 2 elements"},
    {"structureHoldingItself", "TYPE\n  S : STRUCT a : INT;\n    b : S; END_STRUCT;\nEND_TYPE\n"
        "PROGRAM main\nVAR x : S; END_VAR\nx.a := 1;\nEND_PROGRAM\n", 2, "structure 'S' contains itself"},
    {"structuresHoldingEachOther", "TYPE\n  A : STRUCT b : B; END_STRUCT;\n  B : STRUCT a : ARRAY[0..1] OF A; END_STRUCT;\n"
        "END_TYPE\nPROGRAM main\nVAR x : A; END_VAR\nEND_PROGRAM\n", 2, "structure 'A' contains itself"},
    {"blockHoldingItself", "FUNCTION_BLOCK F\nVAR f : F; END_VAR\nEND_FUNCTION_BLOCK\n"
        "PROGRAM main\nVAR x : F; END_VAR\nx();\nEND_PROGRAM\n", 1, "function block 'F' contains an instance of itself"},
    {"blockHoldingItselfInAnArray", "FUNCTION_BLOCK F\nVAR n : INT; a : ARRAY[0..1] OF F; END_VAR\nEND_FUNCTION_BLOCK\n"
        "PROGRAM main\nVAR x : F; END_VAR\nEND_PROGRAM\n", 1, "function block 'F' contains an instance of itself"},
    {"blocksHoldingEachOtherUnused", "FUNCTION_BLOCK F\nVAR g : G; END_VAR\nEND_FUNCTION_BLOCK\n"
        "FUNCTION_BLOCK G\nVAR f : F; END_VAR\nEND_FUNCTION_BLOCK\nPROGRAM main\nEND_PROGRAM\n", 1,
        "function block 'F' contains an instance of itself"},
    {"typeNamingItself", "TYPE\n  T1 : T1;\nEND_TYPE\nPROGRAM main\nVAR x : T1; END_VAR\nEND_PROGRAM\n", 2,
        "type 'T1' is defined in terms of itself"},
    {"arrayOfItself", "TYPE\n  A : ARRAY[0..1] OF A;\nEND_TYPE\nPROGRAM main\nVAR x : A; END_VAR\nEND_PROGRAM\n", 2,
        "type 'A' is defined in terms of itself"},
};

// Empty; it gives TEST_P its parameter type.
class RefusedDeclarations : public ::testing::TestWithParam<Refused>
{
};
} // namespace

// A refused declaration must fail the compile and also be named at its line; either check alone
// would let a wrong error pass.
TEST_P(RefusedDeclarations, AtTheirLine)
{
    const Refused &c = GetParam();
    // The conversion to std::string is needed because source and kConfig are both plain pointers.
    CompileResult r = compiled(std::string(c.source) + kConfig);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(reported(r, c.line, c.text)) << "wanted line " << c.line << ": " << c.text << "\ngot:\n" << joined(r);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedDeclarations, ::testing::ValuesIn(kRefused),
    [](const ::testing::TestParamInfo<Refused> &i) { return std::string(i.param.name); });

// The other side of each limit, so that a check cannot become too strict unseen.
TEST(DeclarationLimits, LengthsAndRangesWithinTheirBoundsCompile)
{
    // Both ends are taken: string lengths 1 and 126, INT from -32768 to 32767, USINT up to 255 and
    // LINT from -2^63. A named constant counts as a constant length. The repetitions fill their
    // arrays exactly: 4(7) is 4 values, and 1, 3(2) is 1 + 3 = 4.
    const char *const fine[] = {
        "PROGRAM main\nVAR s : STRING[126]; t : STRING(1); u : STRING; END_VAR\ns := 'a';\nEND_PROGRAM\n",
        "PROGRAM main\nVAR CONSTANT n : INT := 20; END_VAR\nVAR s : STRING(n); END_VAR\nEND_PROGRAM\n",
        "TYPE\n  R : INT (-32768..32767);\n  U : ULINT (0..9223372036854775807);\nEND_TYPE\nPROGRAM main\n"
        "VAR r : R; u : U; v : USINT(0..255); w : LINT(-9223372036854775808..0); END_VAR\nEND_PROGRAM\n",
        "PROGRAM main\nVAR a : ARRAY[0..3] OF INT := [4(7)]; b : ARRAY[0..3] OF INT := [1, 3(2)]; END_VAR\n"
        "END_PROGRAM\n",
    };
    for (const char *src : fine) {
        CompileResult r = compiled(std::string(src) + kConfig);
        EXPECT_TRUE(r.ok) << src << "\n" << joined(r);
    }
}

// An interval beyond TIME's range is refused at the task, and nothing is
// computed from it after (the tick in nanoseconds would overflow).
TEST(DeclarationLimits, TaskIntervalsWithinTime)
{
    // The first two lie on either side of the limit. 24d20h31m23s is 2147483 s, so with 647 ms the
    // interval is 2147483647 ms, the largest signed 32-bit number, and its tick is that times
    // 1000000 ns; one millisecond more is refused. 106751991167 days is 9223372036828800000 ms,
    // just below 2^63, so it still fits 64 bits as milliseconds but not as nanoseconds. The last
    // one does not fit 64 bits even as a count of days.
    const struct
    {
        const char *interval;
        // Doubles as the switch between the two outcomes, so an accepted interval must name its
        // tick.
        const char *ticktime; // VARIABLES.csv's tick in ns; null: refused
    } cases[] = {
        {"T#24d20h31m23s647ms", "2147483647000000"},
        {"T#24d20h31m23s648ms", nullptr},
        {"T#99999999d", nullptr},
        {"T#106751991167d", nullptr},
        {"T#99999999999999999999d", nullptr},
    };
    for (auto &c : cases) {
        const std::string src = std::string("PROGRAM main\nEND_PROGRAM\nCONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n"
                                            "    TASK t(INTERVAL := ")
            + c.interval + ", PRIORITY := 1);\n    PROGRAM instance0 WITH t : main;\n  END_RESOURCE\nEND_CONFIGURATION\n";
        // Kept, unlike in compiled(), because the tick is read from the variable list.
        TextOutput out;
        CompileResult r = compileText("/b/plc.st", src, {}, out);
        if (c.ticktime) {
            EXPECT_TRUE(r.ok) << c.interval << "\n" << joined(r);
            // The line ends on both sides of the number make it match whole, so a tick with
            // further digits would not pass.
            EXPECT_NE(out.variables.find(std::string("// Ticktime\n") + c.ticktime + "\n"), std::string::npos)
                << c.interval << "\n" << out.variables;
        } else {
            EXPECT_FALSE(r.ok) << c.interval;
            EXPECT_TRUE(reported(r, 5, "does not fit into 32-bit milliseconds")) << c.interval << "\n" << joined(r);
        }
    }
}

// Types whose parts share the next type hold 2^levels paths: each type is
// sized once, and one too large for the memory is refused before any walk
// visits its members (22 levels once took over a minute).
TEST(DeclarationLimits, SharedPartTypesAreSizedOnce)
{
    // S0 holds two S1, each of those two S2, and so on down to one INT. With 12 levels S0 holds
    // 2^12 = 4096 INTs, with 22 levels 4194304, while the source grows by only one line a level.
    auto structs = [](int levels) {
        std::string s = "TYPE\n";
        for (int i = 0; i < levels; ++i)
            s += "  S" + std::to_string(i) + " : STRUCT f0 : S" + std::to_string(i + 1) + "; f1 : S"
                + std::to_string(i + 1) + "; END_STRUCT;\n";
        return s + "  S" + std::to_string(levels) + " : STRUCT v : INT; END_STRUCT;\nEND_TYPE\n";
    };
    // The same doubling with function block instances in place of fields; S<levels> again holds
    // the single INT.
    auto blocks = [](int levels) {
        std::string s;
        for (int i = 0; i < levels; ++i)
            s += "FUNCTION_BLOCK S" + std::to_string(i) + "\nVAR f0, f1 : S" + std::to_string(i + 1)
                + "; END_VAR\nEND_FUNCTION_BLOCK\n";
        return s + "FUNCTION_BLOCK S" + std::to_string(levels) + "\nVAR v : INT; END_VAR\nEND_FUNCTION_BLOCK\n";
    };
    // Declaring the huge type alone is allowed; it is refused only where something is to hold it.
    // The fitting case needs 4096 INTs for x and 4 times 2048 for y, 12288 together or 24 KB. For
    // instances the message names 'S9', which holds 2^13 = 8192 of the innermost blocks, and not
    // S0 or the program that declares it.
    const struct
    {
        const char *name;
        std::string source;
        // Must follow the error mark directly, so it starts with the first word of the message.
        const char *refusal; // null: compiles
    } cases[] = {
        {"declaredOnly", structs(22) + "PROGRAM main\nEND_PROGRAM\n", nullptr},
        {"fitsTheMemory", structs(12) + "PROGRAM main\nVAR x : S0; y : ARRAY[0..3] OF S1; END_VAR\nEND_PROGRAM\n",
            nullptr},
        {"aVariable", structs(22) + "PROGRAM main\nVAR x : S0; END_VAR\nEND_PROGRAM\n",
            "'MAIN' is larger than the controller's memory"},
        {"anArray", structs(22) + "PROGRAM main\nVAR x : ARRAY[0..1] OF S0; END_VAR\nEND_PROGRAM\n",
            "the array is larger than the controller's memory"},
        {"aGlobal", structs(22) + "PROGRAM main\nEND_PROGRAM\nCONFIGURATION Config0\nVAR_GLOBAL g : S0; END_VAR\n"
            "  RESOURCE Res0 ON PLC\n    PROGRAM instance0 : main;\n  END_RESOURCE\nEND_CONFIGURATION\n",
            "'G' is larger than the controller's memory"},
        {"instances", blocks(22) + "PROGRAM main\nVAR x : S0; END_VAR\nEND_PROGRAM\n",
            "'S9' is larger than the controller's memory"},
    };
    for (auto &c : cases) {
        // The case with a global brings its own configuration, and a second one must not be added
        // to it.
        const bool ownConfig = c.source.find("CONFIGURATION") != std::string::npos;
        CompileResult r = compiled(c.source + (ownConfig ? "" : kConfig));
        if (!c.refusal) {
            EXPECT_TRUE(r.ok) << c.name << "\n" << joined(r);
            continue;
        }
        EXPECT_FALSE(r.ok) << c.name;
        // Only the text is checked, since the cases place their refusals on different lines.
        EXPECT_NE(joined(r).find(std::string(": error: ") + c.refusal), std::string::npos) << c.name << "\n" << joined(r);
    }
}

// Aliases and arrays may name types declared after them, in chains of any
// length; the generated C builds and the chain's initial value arrives.
TEST(DeclarationLimits, ForwardChainsOfTypesCompile)
{
    // Each case is built by gcc and run, and one value is printed. The 20000-link chains are there
    // for the depth, in both orders of declaration: a walk that recursed once for each link would
    // need that many stack frames.
    const struct
    {
        const char *name;
        // Links that name a next type; with the last one there are count + 1 types, A0 to
        // A<count>.
        int count;
        bool deepestFirst;
        // A plain function pointer is enough because the lambdas below capture nothing.
        std::string (*link)(int i); // type Ai, naming A(i+1)
        const char *last; // the type A<count>
        // For the arrays it is a calculation that checks contents and size together: nine nested
        // arrays of two hold 2^9 = 512 DINTs, the last of them must be 9, and 9 * 1000 + 512 is
        // the expected 9512.
        const char *print; // of the program's x : A0
        const char *value;
    } cases[] = {
        {"aliases", 9, false, [](int i) { return "A" + std::to_string(i + 1); }, "INT := 7", "RES0__INSTANCE0.X.value",
            "7"},
        {"aliasesDeepestFirst", 9, true, [](int i) { return "A" + std::to_string(i + 1); }, "INT := 7",
            "RES0__INSTANCE0.X.value", "7"},
        {"subranges", 9, false, [](int i) { return "A" + std::to_string(i + 1) + " (0..100)"; }, "INT := 5",
            "RES0__INSTANCE0.X.value", "5"},
        {"arrays", 9, false, [](int i) { return "ARRAY[0..1] OF A" + std::to_string(i + 1); }, "DINT := 9",
            "((IEC_DINT *)&RES0__INSTANCE0.X.value)[sizeof RES0__INSTANCE0.X.value / sizeof(IEC_DINT) - 1] * 1000 "
            "+ sizeof RES0__INSTANCE0.X.value / sizeof(IEC_DINT)",
            "9512"},
        {"longAliases", 20000, false, [](int i) { return "A" + std::to_string(i + 1); }, "SINT := 3",
            "RES0__INSTANCE0.X.value", "3"},
        {"longAliasesDeepestFirst", 20000, true, [](int i) { return "A" + std::to_string(i + 1); }, "SINT := 3",
            "RES0__INSTANCE0.X.value", "3"},
    };
    for (auto &c : cases) {
        std::vector<std::string> links;
        for (int i = 0; i < c.count; ++i)
            links.push_back("  A" + std::to_string(i) + " : " + c.link(i) + ";\n");
        // Only this type has an initial value, which must reach x through all the aliases.
        links.push_back("  A" + std::to_string(c.count) + " : " + c.last + ";\n");
        // Turns a chain in which each name is used before its declaration into one in which each
        // is declared first.
        if (c.deepestFirst)
            std::reverse(links.begin(), links.end());
        std::string types = "TYPE\n";
        for (auto &l : links)
            types += l;
        ProgramRun run;
        run.st = types + "END_TYPE\nPROGRAM main\nVAR x : A0; END_VAR\nEND_PROGRAM\n" + kConfig;
        run.prints = {c.print};
        RunResult r = runProgram(run);
        // ASSERT ends the whole test, so later cases do not run after a failed build. Messages and
        // log are cut to 2000 characters because these sources can have 20001 type lines.
        ASSERT_TRUE(r.compiled) << c.name << "\n" << joinedMessages(r).substr(0, 2000) << r.buildLog.substr(0, 2000);
        // Comparing the whole list also catches a missing value without reading past its end.
        EXPECT_EQ(r.values, std::vector<std::string> {c.value}) << c.name << "\n" << r.buildLog.substr(0, 2000);
    }
}

// Each type of a cycle is refused at its declaration, and only those: a type
// that names one of them has no cycle of its own.
TEST(DeclarationLimits, TypeCyclesAreRefusedAtEachMember)
{
    const struct
    {
        std::string types; // from line 2
        std::vector<int> lines;
    } cases[] = {
        {"  A0 : A1;\n  A1 : A2;\n  A2 : ARRAY[0..1] OF A1;\n  B : B;\n", {3, 4, 5}},
        {"  A : B;\n  B : C (0..5);\n  C : A;\n  D : INT;\n", {2, 3, 4}},
        {[] {
             // The modulo closes the ring: A19999 names A0.
             std::string s;
             for (int i = 0; i < 20000; ++i)
                 s += "  A" + std::to_string(i) + " : A" + std::to_string((i + 1) % 20000) + ";\n";
             return s;
         }(),
            [] {
                // a file gives at most its first messages, and one line for the rest
                std::vector<int> v;
                for (int i = 0; i < 100; ++i)
                    v.push_back(i + 2);
                return v;
            }()},
    };
    for (auto &c : cases) {
        CompileResult r = compiled("TYPE\n" + c.types + "END_TYPE\nPROGRAM main\nVAR x : A0; END_VAR\nEND_PROGRAM\n" + kConfig);
        EXPECT_FALSE(r.ok);
        // Collected from the cycle messages alone. The second case has no type A0 for x, and an
        // error about that must not disturb the comparison.
        std::vector<int> lines;
        for (auto &m : r.messages)
            if (m.find("is defined in terms of itself") != std::string::npos)
                lines.push_back(std::atoi(m.c_str() + std::string("/b/plc.st:").size()));
        // Order and number count as well: a member reported twice or out of turn fails.
        EXPECT_EQ(lines, c.lines) << joined(r).substr(0, 2000);
        if (c.lines.size() == 100)
            EXPECT_EQ(r.messages.back(),
                "/b/plc.st:102: error: 19900 more messages of this file from this line on are not shown (at most 100 "
                "a file)");
    }
}

namespace {
// count-deep chains of declarations or calls, each link on a line of its own
struct Chain
{
    const char *name;
    // The last link names no further one, otherwise the chain would end in an undeclared name and
    // be refused for that.
    std::string (*link)(int i, bool last); // link i holds link i + 1
    const char *program; // the program that uses link 0
    // With the deepest first, every name is known when it is used; the other order makes the
    // compiler look ahead. Both must meet the same limit.
    bool reversed; // the deepest link is declared first
    // Part of the message. Where it says 513, the refusal must come at the first level past the
    // limit, not at the full depth of the chain.
    const char *text;
};

// The field v gives each structure a member of its own, so the last one is not empty.
std::string structLink(int i, bool last)
{
    return "TYPE S" + std::to_string(i) + " : STRUCT v : INT; " + (last ? "" : "n : S" + std::to_string(i + 1) + ";")
        + " END_STRUCT; END_TYPE\n";
}
// Puts an array of one element between the structures, so the nesting must be followed through
// element types too.
std::string arrayLink(int i, bool last)
{
    return "TYPE S" + std::to_string(i) + " : STRUCT v : INT; "
        + (last ? "" : "n : ARRAY[0..0] OF S" + std::to_string(i + 1) + ";") + " END_STRUCT; END_TYPE\n";
}
// Nests instances of function blocks, whose depth has a message of its own.
std::string instanceLink(int i, bool last)
{
    return "FUNCTION_BLOCK S" + std::to_string(i) + " VAR v : INT; " + (last ? "" : "n : S" + std::to_string(i + 1) + ";")
        + " END_VAR END_FUNCTION_BLOCK\n";
}
// S0 calls S1, S1 calls S2 and so on; the last returns 1. The depth here is that of calls, not of
// data.
std::string callLink(int i, bool last)
{
    return "FUNCTION S" + std::to_string(i) + " : INT S" + std::to_string(i) + " := "
        + (last ? std::string("1") : "S" + std::to_string(i + 1) + "()") + "; END_FUNCTION\n";
}

// Each kind of chain is entered from the program at link 0, by a variable or by a call. The case
// through arrays leaves the number of levels open in its text.
const Chain kChains[] = {
    {"nestedStructures", structLink, "PROGRAM main VAR x : S0; END_VAR x.v := 1; END_PROGRAM\n", false,
        "is nested 513 levels deep (limit is 512)"},
    {"nestedStructuresDeclaredDeepestFirst", structLink, "PROGRAM main VAR x : S0; END_VAR END_PROGRAM\n", true,
        "is nested 513 levels deep (limit is 512)"},
    {"structuresThroughArrays", arrayLink, "PROGRAM main VAR x : S0; END_VAR END_PROGRAM\n", true,
        "levels deep (limit is 512)"},
    {"nestedInstances", instanceLink, "PROGRAM main VAR x : S0; END_VAR x(); END_PROGRAM\n", false,
        "holds instances nested 513 levels deep (limit is 512)"},
    {"callChain", callLink, "PROGRAM main VAR x : INT; END_VAR x := S0(); END_PROGRAM\n", false,
        "deeper than 512 levels"},
};

// Joins count links, the program and the configuration. Since each link ends its own line, the
// line of a message tells the link it is about.
std::string chainSource(const Chain &c, int count)
{
    std::vector<std::string> links;
    // last is true for i = count - 1 only.
    for (int i = 0; i < count; ++i)
        links.push_back(c.link(i, i + 1 == count));
    std::string src;
    if (c.reversed)
        for (auto it = links.rbegin(); it != links.rend(); ++it)
            src += *it;
    else
        for (auto &l : links)
            src += l;
    return src + c.program + kConfig;
}

// Empty; it gives TEST_P its Chain parameter.
class DeepChains : public ::testing::TestWithParam<Chain>
{
};
} // namespace

// Far beyond the limit (where the walks once overflowed the stack or took
// quadratic time) the chain is refused at one declaration; well below it compiles.
TEST_P(DeepChains, AreRefusedAtTheLimit)
{
    const Chain &c = GetParam();
    // 600 is a little over the limit of 512 and 13000 is 25 times as deep; both must give the same
    // single refusal.
    for (int count : {600, 13000}) {
        CompileResult r = compiled(chainSource(c, count));
        EXPECT_FALSE(r.ok) << count;
        // Each comparison adds 0 or 1. Exactly one match is wanted, so the links beyond the limit
        // must not each report it again.
        int found = 0;
        for (auto &m : r.messages)
            found += m.find(c.text) != std::string::npos && m.find(": error: ") != std::string::npos;
        EXPECT_EQ(found, 1) << count << "\n" << joined(r).substr(0, 2000);
        // at a line of the source, which holds one link a line
        EXPECT_TRUE(r.messages.empty() || r.messages.front().rfind("/b/plc.st:", 0) == 0) << joined(r).substr(0, 500);
    }
    // The same chain with 100 links shows that its form is valid and that only the depth was
    // refused above.
    CompileResult r = compiled(chainSource(c, 100));
    EXPECT_TRUE(r.ok) << joined(r).substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeepChains, ::testing::ValuesIn(kChains),
    [](const ::testing::TestParamInfo<Chain> &i) { return std::string(i.param.name); });

// A refused program takes the files of the last good build with it: the build
// must not go on with C code and a variable list that are not this program's.
TEST(DeclarationLimits, ARefusedProgramLeavesNoEarlierOutput)
{
    // The one test here that works on real files, because it is about what stays on disk between
    // runs.
    const std::string dir = scratchDir("refused");
    const std::string good = std::string("PROGRAM main\nVAR x : INT; END_VAR\nx := x + 1;\nEND_PROGRAM\n") + kConfig;
    // Parses without trouble and is refused for its declaration, in contrast to the second source
    // of the loop, which breaks off in a syntax error.
    const std::string bad = std::string("PROGRAM main\nVAR s : STRING[-5]; END_VAR\nEND_PROGRAM\n") + kConfig;
    // These stand for the header, the code of resource Res0 and the variable list, and are looked
    // up in the output directory before and after.
    const char *const outputs[] = {"POUS.h", "Res0.c", "VARIABLES.csv"};
    for (const std::string &failing : {bad, std::string("PROGRAM main\nx := ;\n")}) {
        // The temporary stream is destroyed at the end of this statement, which writes and closes
        // the file before compile opens it; a named stream would still be open there.
        std::ofstream(dir + "/plc.st", std::ios::trunc) << good;
        // A fresh good build in each round, since the refused one of the round before has removed
        // the outputs.
        ASSERT_TRUE(compile({"", dir, dir + "/plc.st"}).ok);
        // Without this check the later one would pass for files that were never written.
        for (const char *f : outputs)
            ASSERT_TRUE(std::filesystem::exists(dir + "/" + f)) << f;
        std::ofstream(dir + "/plc.st", std::ios::trunc) << failing;
        // Same directory and source path as the good build, so the files found there would be
        // taken for this program's.
        EXPECT_FALSE(compile({"", dir, dir + "/plc.st"}).ok);
        for (const char *f : outputs)
            EXPECT_FALSE(std::filesystem::exists(dir + "/" + f)) << f;
    }
    // a source that cannot be read refuses the same way
    std::ofstream(dir + "/plc.st", std::ios::trunc) << good;
    // The loop ended with a refusal, so the outputs must be built once more before their removal
    // can be seen.
    ASSERT_TRUE(compile({"", dir, dir + "/plc.st"}).ok);
    // plc.st is still there and good, but it is not the source asked for, so its outputs must go
    // as well.
    EXPECT_FALSE(compile({"", dir, dir + "/missing.st"}).ok);
    for (const char *f : outputs)
        EXPECT_FALSE(std::filesystem::exists(dir + "/" + f)) << f;
}
