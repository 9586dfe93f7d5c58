// Compiled programs run with gcc and give the results IEC 61131-3 asks for.
#include "ProgramRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Puts the body into one program instance on a 10 ms task, so with the runner's default step it
// runs once per cycle and its variables are reached as RES0__INSTANCE0.NAME. extra goes ahead of
// the program and holds the types, functions and blocks it uses.
std::string program(const std::string &vars, const std::string &body, const std::string &extra = "")
{
    return extra + "PROGRAM main\nVAR\n" + vars + "\nEND_VAR\n" + body
        + "\nEND_PROGRAM\nCONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n"
          "    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n    PROGRAM instance0 WITH cyc : main;\n"
          "  END_RESOURCE\nEND_CONFIGURATION\n";
}

// One expression with the variable it is assigned to. The type matters twice: the result has to
// fit it, and it selects how runChecks prints the value.
struct Check
{
    const char *expr; // ST expression
    const char *type; // its variable type
    const char *want; // printed value
};

// one program computes every expression into a variable of its own
void runChecks(const std::vector<Check> &checks, int cycles = 1)
{
    std::string vars, body;
    ProgramRun s;
    for (size_t i = 0; i < checks.size(); ++i) {
        // ST names ignore case and the C names are upper case, so v0 here is V0 in the printed
        // expression.
        std::string n = "v" + std::to_string(i);
        vars += n + " : " + checks[i].type + ";\n";
        body += n + " := " + checks[i].expr + ";\n";
        std::string c = "RES0__INSTANCE0.V" + std::to_string(i) + ".value";
        std::string t = checks[i].type;
        // Strings and reals need the runner's own print forms; the others go out as integers, so a
        // BOOL is 0 or 1 and a TIME its milliseconds.
        s.prints.push_back(t == "STRING" ? "s:" + c : (t == "REAL" || t == "LREAL") ? "r:" + c : c);
    }
    s.st = program(vars + "div0s : INT;", body);
    s.cycles = cycles;
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    // Must come before the loop: after a failed build values is empty, and indexing it would run
    // past the end. A failed assertion leaves this helper but not the calling test.
    ASSERT_EQ(r.values.size(), checks.size()) << r.buildLog;
    for (size_t i = 0; i < checks.size(); ++i)
        EXPECT_EQ(r.values[i], checks[i].want) << checks[i].expr;
}

} // namespace

// Integer results wrap at the width of the type: USINT 200 * 2 is 400, less 256 gives 144, and INT
// -32768 / -1 is 32768, which wraps back to -32768. Division and MOD by zero give 0, and MOD takes
// the sign of the dividend, so -7 MOD 3 is -1.
TEST(Run, ArithmeticAtTypeLimits)
{
    // SEL and MUX count their inputs from 0: SEL(TRUE, 1, 2) takes the second and MUX(2, 10, 20,
    // 30, 40) gives 30. A comparison of several inputs must hold for each neighbouring pair, so
    // GE(3, 3, 4) fails on 3 >= 4. AND binds tighter than XOR, and XOR tighter than OR.
    runChecks({
        {"INT#32767 + INT#1", "INT", "-32768"},
        {"SINT#-128 - SINT#1", "SINT", "127"},
        {"DINT#2147483647 + DINT#1", "DINT", "-2147483648"},
        {"LINT#9223372036854775807 + LINT#1", "LINT", "-9223372036854775808"},
        {"UINT#65535 + UINT#1", "UINT", "0"},
        {"USINT#200 * USINT#2", "USINT", "144"},
        {"UDINT#0 - UDINT#1", "UDINT", "4294967295"},
        {"INT#-32768 / INT#-1", "INT", "-32768"},
        {"DINT#7 / DINT#0", "DINT", "0"},
        {"DINT#-7 MOD DINT#3", "DINT", "-1"},
        {"DINT#17 MOD DINT#0", "DINT", "0"},
        {"-INT#-32768", "INT", "-32768"},
        {"2 + 3 * 4 - 10 / 3", "INT", "11"},
        {"(2 + 3) * 4", "INT", "20"},
        {"2 ** 10", "LREAL", "1024"},
        {"REAL#1.5 * 2.0", "REAL", "3"},
        {"LREAL#1.0 / 3.0", "LREAL", "0.333333"},
        {"ABS(INT#-5)", "INT", "5"},
        {"ABS(SINT#-128)", "SINT", "-128"},
        {"MAX(1, 7, 3)", "INT", "7"},
        {"MIN(INT#4, INT#-2)", "INT", "-2"},
        {"LIMIT(0, 150, 100)", "INT", "100"},
        {"SEL(TRUE, 1, 2)", "INT", "2"},
        {"MUX(2, 10, 20, 30, 40)", "INT", "30"},
        {"ADD(1, 2, 3, 4)", "DINT", "10"},
        {"MUL(2, 3, 4)", "DINT", "24"},
        {"SQRT(REAL#16.0)", "REAL", "4"},
        {"EXPT(LREAL#2.0, 3)", "LREAL", "8"},
        {"NOT TRUE OR FALSE XOR TRUE AND TRUE", "BOOL", "1"},
        {"16#F0 AND 16#3C", "BYTE", "48"},
        {"NOT BYTE#16#0F", "BYTE", "240"},
        {"SHL(BYTE#16#81, 1)", "BYTE", "2"},
        {"SHR(WORD#16#8001, 15)", "WORD", "1"},
        {"ROL(BYTE#16#81, 1)", "BYTE", "3"},
        {"ROR(BYTE#16#81, 1)", "BYTE", "192"},
        {"SHL(DWORD#1, 40)", "DWORD", "0"},
        {"NOT_BOOL(FALSE)", "BOOL", "1"},
        {"GT(3, 2, 1)", "BOOL", "1"},
        {"GE(3, 3, 4)", "BOOL", "0"},
        {"EQ(INT#2, 2)", "BOOL", "1"},
        {"2#1010_1010", "BYTE", "170"},
        {"8#777", "WORD", "511"},
    });
}

// Conversions between integers keep the low bits: 300 becomes 44 as a SINT and 70000 becomes 4464
// as an INT. Conversions from a real stop at the limits instead, so 1000.0 gives 127 for a SINT
// and -3.0 gives 0 for a UINT.
TEST(Run, ConversionsAtTypeLimits)
{
    // TIME and TOD count milliseconds, DATE and DT seconds since 1970: TOD#01:00:00 is 3600000 and
    // D#1970-01-02 is 86400. BCD keeps one decimal digit in four bits, so 99 becomes 16#99, which
    // prints as 153.
    runChecks({
        {"SINT_TO_USINT(SINT#-1)", "USINT", "255"},
        {"INT_TO_SINT(300)", "SINT", "44"},
        {"UDINT_TO_INT(UDINT#70000)", "INT", "4464"},
        // to the nearest, a tie to the even neighbour (2.5.1.5.1, table 22 note b)
        {"REAL_TO_INT(REAL#2.5)", "INT", "2"},
        {"REAL_TO_INT(REAL#-2.5)", "INT", "-2"},
        {"REAL_TO_SINT(REAL#1000.0)", "SINT", "127"},
        {"LREAL_TO_DINT(LREAL#-1.0E12)", "DINT", "-2147483648"},
        {"REAL_TO_UINT(REAL#-3.0)", "UINT", "0"},
        {"TRUNC(REAL#-2.7)", "DINT", "-2"},
        {"LREAL_TRUNC_INT(LREAL#2.9)", "INT", "2"},
        {"INT_TO_REAL(INT#-32768)", "REAL", "-32768"},
        {"BOOL_TO_INT(TRUE)", "INT", "1"},
        {"INT_TO_BOOL(7)", "BOOL", "1"},
        {"BYTE_BCD_TO_USINT(BYTE#16#42)", "USINT", "42"},
        {"USINT_TO_BCD_BYTE(USINT#99)", "BYTE", "153"},
        {"TIME_TO_DINT(T#1m30s)", "DINT", "90000"},
        // a long argument of a checked conversion is kept whole
        {"REAL_TO_INT(LIMIT(-32768.0, REAL#15000.0 * 3.0 + REAL#0.25 * 4.0, 32767.0))", "INT", "32767"},
        {"DINT_TO_TIME(1500)", "TIME", "1500"},
        {"TOD_TO_UDINT(TOD#01:00:00)", "UDINT", "3600000"},
        {"DATE_TO_UDINT(D#1970-01-02)", "UDINT", "86400"},
        {"DT_TO_UDINT(DT#2000-01-01-00:00:10)", "UDINT", "946684810"},
        {"STRING_TO_INT('-123')", "INT", "-123"},
        {"STRING_TO_DINT('16#FF')", "DINT", "255"},
        {"STRING_TO_REAL('2.5')", "REAL", "2.5"},
        {"STRING_TO_TIME('T#1s200ms')", "TIME", "1200"},
        {"INT_TO_STRING(INT#-42)", "STRING", "-42"},
        {"BOOL_TO_STRING(TRUE)", "STRING", "TRUE"},
        {"BYTE_TO_STRING(BYTE#255)", "STRING", "16#FF"},
        {"TIME_TO_STRING(T#1h2m3s4ms)", "STRING", "T#1h2m3s4ms"},
        {"DATE_TO_STRING(D#2024-02-29)", "STRING", "D#2024-02-29"},
        {"TOD_TO_STRING(TOD#23:59:59.5)", "STRING", "TOD#23:59:59.500"},
        {"DT_TO_STRING(DT#2024-12-31-23:59:59)", "STRING", "DT#2024-12-31-23:59:59"},
        {"REAL_TO_STRING(REAL#1.5)", "STRING", "1.5"},
    });
}

// TIME is signed, so 1 s - 2 s is -1000. A time of day wraps at midnight: 23 h + 2 h is 1 h, or
// 3600000.
TEST(Run, TimeArithmetic)
{
    // Mixed units are converted: adding T#1m to a DT adds 60 seconds, and two dates two days apart
    // differ by 172800000 milliseconds.
    runChecks({
        {"T#1s + T#250ms", "TIME", "1250"},
        {"T#1s - T#2s", "TIME", "-1000"},
        {"T#1s * 3", "TIME", "3000"},
        {"T#1s / 4", "TIME", "250"},
        {"TOD#23:00:00 + T#2h", "TOD", "3600000"},
        {"DT#1970-01-01-00:00:00 + T#1m", "DT", "60"},
        {"D#1970-01-03 - D#1970-01-01", "TIME", "172800000"},
        {"ADD_TIME(T#1s, T#1s)", "TIME", "2000"},
        {"SUB_TOD_TOD(TOD#12:00:00, TOD#11:00:00)", "TIME", "3600000"},
        {"CONCAT_DATE_TOD(D#1970-01-02, TOD#00:01:00)", "DT", "86460"},
        {"MUL_TIME(T#100ms, REAL#2.5)", "TIME", "250"},
        {"T#1d2h", "TIME", "93600000"},
        {"TIME#-1.5s", "TIME", "-1500"},
        {"T#2s > T#1s", "BOOL", "1"},
    });
}

// Positions count from 1, and FIND gives 0 when nothing matches. MID takes the length before the
// position: 3 characters from the 2nd of hello are ell. INSERT puts its text after the given
// position, so hel, l and o make hello.
TEST(Run, StringFunctions)
{
    // A string holds at most 126 characters: two texts of 70 make 140, of which 126 remain. In
    // '$N$L$R$0A' each escape is one character, hence the length of 4.
    runChecks({
        {"LEN('hello')", "INT", "5"},
        {"LEFT('hello', 2)", "STRING", "he"},
        {"RIGHT('hello', 3)", "STRING", "llo"},
        {"MID('hello', 3, 2)", "STRING", "ell"},
        {"CONCAT('a', 'b', 'c')", "STRING", "abc"},
        {"INSERT('helo', 'l', 3)", "STRING", "hello"},
        {"DELETE('hello', 2, 3)", "STRING", "heo"},
        {"REPLACE('hello', 'ipp', 3, 2)", "STRING", "hippo"},
        {"FIND('hello', 'll')", "INT", "3"},
        {"FIND('hello', 'x')", "INT", "0"},
        {"'abc' < 'abd'", "BOOL", "1"},
        {"'ab' = 'ab'", "BOOL", "1"},
        {"LEN(CONCAT('0123456789012345678901234567890123456789012345678901234567890123456789', "
         "'0123456789012345678901234567890123456789012345678901234567890123456789'))",
            "INT", "126"},
        {"'it$'s $$1$T'", "STRING", "it's $1\t"},
        {"LEN('$N$L$R$0A')", "INT", "4"},
        {"MAX('b', 'a')", "STRING", "b"},
    });
}

// String functions write their result into the assignment's target, which
// may be one of their own arguments.
TEST(Run, StringsThatReadTheirOwnTarget)
{
    // Long enough that the doubled text, 140 characters, passes the limit of 126 and has to be
    // cut.
    const std::string seventy = "0123456789012345678901234567890123456789012345678901234567890123456789";
    struct Case
    {
        // init keeps its ST quotes, as it is pasted into the declaration; want is the bare text
        // the host prints.
        std::string init, stmt, want; // stmt: "$" is the variable
    };
    // Writing the target before the arguments are read would spoil them. INSERT($, $, 3) on hello
    // must give hel + hello + lo, and REPLACE($, $, 1, 2) must give h + hello + llo, both from the
    // old value.
    const std::vector<Case> cases = {
        {"'hello'", "$ := CONCAT('>', $)", ">hello"},
        {"'hello'", "$ := CONCAT($, $)", "hellohello"},
        {"'hello'", "$ := CONCAT(RIGHT($, 2), $)", "lohello"},
        {"'hello'", "$ := CONCAT(LEFT($, 2), '!', '?')", "he!?"},
        {"'hello'", "$ := RIGHT($, 3)", "llo"},
        {"'hello'", "$ := MID($, 3, 2)", "ell"},
        {"'hello'", "$ := INSERT($, $, 3)", "helhellolo"},
        {"'hello'", "$ := DELETE($, 2, 2)", "hlo"},
        {"'hello'", "$ := REPLACE($, $, 1, 2)", "hhellollo"},
        {"'hello'", "$ := $", "hello"},
        {"'hello'", "$ := 'hi'", "hi"},
        {"'abc'", "$ := MAX($, 'b')", "b"},
        {"'ab'", "$ := CONCAT(INT_TO_STRING(LEN($)), $)", "2ab"},
        {"'" + seventy + "'", "$ := CONCAT($, $)", (seventy + seventy).substr(0, 126)},
        {"'" + seventy + "'", "$ := CONCAT($, '" + seventy + "')", (seventy + seventy).substr(0, 126)},
        {"'x'", "$ := CONCAT(Wrap('[', $), Wrap('<', $))", "[x]<x>"},
        {"'x'", "w(s := CONCAT($, '!')); $ := w.o", "{x!}"},
        {"'x'", "w(s := $, o => $)", "{x}"},
    };
    // Both Curly cases share the instance w. That works because the statements run in order and
    // the result of w is taken before its next call.
    std::string vars = "w : Curly;\n", body;
    ProgramRun s;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string n = "s" + std::to_string(i), stmt = cases[i].stmt;
        // Ends because the inserted name holds no $. The statements can therefore not use the $
        // escapes of ST strings.
        for (size_t at; (at = stmt.find('$')) != std::string::npos;)
            stmt.replace(at, 1, n);
        vars += n + " : STRING := " + cases[i].init + ";\n";
        body += stmt + ";\n";
        s.prints.push_back("s:RES0__INSTANCE0.S" + std::to_string(i) + ".value");
    }
    // Wrap closes [ with ] and other openings with >, since SEL picks its last input when the
    // condition is TRUE. Two calls in one CONCAT need results that do not overwrite one another:
    // [x]<x>.
    s.st = program(vars, body,
        "FUNCTION Wrap : STRING\nVAR_INPUT open : STRING; s : STRING; END_VAR\n"
        "Wrap := CONCAT(open, s, SEL(open = '[', '>', ']'));\nEND_FUNCTION\n"
        "FUNCTION_BLOCK Curly\nVAR_INPUT s : STRING; END_VAR\nVAR_OUTPUT o : STRING; END_VAR\n"
        "o := CONCAT('{', s, '}');\nEND_FUNCTION_BLOCK\n");
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    ASSERT_EQ(r.values.size(), cases.size()) << r.buildLog;
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(r.values[i], cases[i].want) << cases[i].stmt;
}

// A FOR loop leaves its variable at the last value it ran with, or at the
// start when it never ran, also where the loop counts in C.
TEST(Run, ForLoopsLeaveTheirVariableAtTheLastValue)
{
    struct Case
    {
        const char *type, *loop, *body; // "$": the control variable, "%": it as a DINT, "#": the sum
        long long last, sum;
    };
    // EXIT leaves the variable where it was: 4, after 1 + 2 + 3. The loops up to 32767 and 127 end
    // on the largest value of their type, where a counter of the same width could not step past
    // the end to stop. The SINT loop runs over -128, -77, -26, 25, 76 and 127.
    const std::vector<Case> cases = {
        {"INT", "1 TO 10", "# := # + %;", 10, 55},
        {"INT", "0 TO 9 BY 4", "# := # + %;", 8, 12},
        {"INT", "10 TO 1 BY -3", "# := # + %;", 1, 22},
        {"INT", "5 TO 1", "# := # + 1;", 5, 0},
        {"INT", "1 TO 10", "IF $ = 4 THEN EXIT; END_IF; # := # + %;", 4, 6},
        {"INT", "32760 TO 32767", "# := # + 1;", 32767, 8},
        {"SINT", "-128 TO 127 BY 51", "# := # + %;", 127, -128 - 77 - 26 + 25 + 76 + 127},
        {"DINT", "0 TO 99", "# := # + a[$] + a[$ + 1] - a[99 - $];", 99, 100},
    };
    // The array reaches to 100 because the last case reads a[$ + 1] with $ up to 99. Its elements
    // are all 1, so a pass adds 1 + 1 - 1 and 100 passes give 100.
    std::string vars = "a : ARRAY[0..100] OF DINT := [101(1)];\n", body;
    ProgramRun s;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string v = "i" + std::to_string(i), sum = "n" + std::to_string(i);
        std::string b = cases[i].body;
        // The conversion keeps the sum in DINT arithmetic whatever the control type. The DINT case
        // has no % in its body, so no conversion from DINT to itself is generated.
        const std::string asDint = std::string(cases[i].type) + "_TO_DINT(" + v + ")";
        // None of the inserted texts holds a marker, so the search comes to an end.
        for (size_t at; (at = b.find_first_of("$%#")) != std::string::npos;)
            b.replace(at, 1, b[at] == '$' ? v : b[at] == '%' ? asDint : sum);
        vars += v + " : " + cases[i].type + "; " + sum + " : DINT;\n";
        body += "FOR " + v + " := " + cases[i].loop + " DO " + b + " END_FOR;\n";
        // Each case prints two values: the variable at 2 * i and the sum at 2 * i + 1.
        s.prints.push_back("RES0__INSTANCE0.I" + std::to_string(i) + ".value");
        s.prints.push_back("RES0__INSTANCE0.N" + std::to_string(i) + ".value");
    }
    s.st = program(vars, body);
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    ASSERT_EQ(r.values.size(), 2 * cases.size()) << r.buildLog;
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(r.values[2 * i], std::to_string(cases[i].last)) << cases[i].loop << " " << cases[i].body;
        EXPECT_EQ(r.values[2 * i + 1], std::to_string(cases[i].sum)) << cases[i].loop << " " << cases[i].body;
    }
}

// A block whose EN nothing wires runs on every call with ENO TRUE; where a
// call wires EN, every instance of that block follows its EN.
TEST(Run, BlocksFollowEnOnlyWhereItIsWired)
{
    // a has a block type whose EN is wired nowhere; b and c share a type, and just b wires EN. So
    // c shows whether one wired call stops the other instances of its type.
    ProgramRun s;
    s.st = program("a : Step; b : Gated; c : Gated; ok : BOOL := TRUE; en : BOOL;",
        "a(); b(EN := en, ENO => ok); c();",
        "FUNCTION_BLOCK Step\nVAR_OUTPUT n : INT; END_VAR\nn := n + 1;\nEND_FUNCTION_BLOCK\n"
        "FUNCTION_BLOCK Gated\nVAR_OUTPUT n : INT; END_VAR\nn := n + 1;\nEND_FUNCTION_BLOCK\n");
    s.cycles = 4;
    // Set before the tasks run, so EN is already on within cycle 2.
    s.perCycle = "RES0__INSTANCE0.EN.value = cycle >= 2;";
    // Block outputs are read here as fvalue, a plain value that needs no * in front.
    s.prints = {"RES0__INSTANCE0.A.N.fvalue", "RES0__INSTANCE0.A.ENO.fvalue", "RES0__INSTANCE0.B.N.fvalue",
        "RES0__INSTANCE0.OK.value", "RES0__INSTANCE0.C.N.fvalue", "RES0__INSTANCE0.C.ENO.fvalue"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    ASSERT_EQ(r.values.size(), 6u) << r.buildLog;
    EXPECT_EQ(r.values[0], "4");
    EXPECT_EQ(r.values[1], "1");
    EXPECT_EQ(r.values[2], "2"); // EN in cycles 2 and 3
    EXPECT_EQ(r.values[3], "1");
    EXPECT_EQ(r.values[4], "4");
    EXPECT_EQ(r.values[5], "1");
}

// An untyped literal takes the type its context needs (IEC 61131-3, 2.2.1:
// the type of a literal without a prefix follows from where it stands).
TEST(Run, UntypedLiteralsTakeTheirContextsType)
{
    // The chosen width shows in the results. SHL(16#81, 1) loses its top bit as a byte and gives
    // 2, while ROL(16#8001, 4) turns within 16 bits to 16#0018, or 24.
    runChecks({
        {"10.0 ** INT#2", "REAL", "100"},
        {"2 ** INT#3", "REAL", "8"},
        {"0.5 ** 2", "REAL", "0.25"},
        {"AND(16#FFFF, 16#0FF0)", "WORD", "4080"},
        {"OR(16#F000, 16#000F)", "WORD", "61455"},
        {"XOR(16#FFFF, 16#00FF, 16#0F00)", "WORD", "61440"},
        {"AND(16#FF, 16#0F)", "BYTE", "15"},
        {"OR(16#8000_0000, 1)", "DWORD", "2147483649"},
        {"SHL(16#81, 1)", "BYTE", "2"}, // shifted within the byte
        {"ROL(16#8001, 4)", "WORD", "24"},
        {"SEL(TRUE, 16#0F, 16#F0)", "WORD", "240"},
        {"MUX(1, 16#1, 16#2, 16#4)", "BYTE", "2"},
        {"ADD(1.5, 2.5)", "REAL", "4"},
        {"MAX(1.5, 2.5, -3.0)", "REAL", "2.5"},
        {"LIMIT(0, 200, 100)", "USINT", "100"},
    });
}

// Shifts and rotations by a constant count give the standard's result at
// every count (2nd ed. table 25: N bits shifted, zero filled; rotated circularly).
TEST(Run, ShiftsByConstantCounts)
{
    // A count at or past the width needs care, as shifting by the full width is undefined in C:
    // SHL of a WORD by 16 or 40 gives 0. Rotation takes the count modulo the width, so a BYTE
    // turned by 9 equals one turned by 1, and 16#81 gives 3.
    runChecks({
        {"SHL(WORD#16#8001, 0)", "WORD", "32769"},
        {"SHL(WORD#16#8001, 1)", "WORD", "2"},
        {"SHL(WORD#16#8001, 15)", "WORD", "32768"},
        {"SHL(WORD#16#8001, 16)", "WORD", "0"},
        {"SHL(WORD#16#8001, 40)", "WORD", "0"},
        {"SHR(WORD#16#8001, 15)", "WORD", "1"},
        {"SHR(WORD#16#8001, 16)", "WORD", "0"},
        {"SHL(BYTE#16#81, 7)", "BYTE", "128"},
        {"SHR(BYTE#16#81, 7)", "BYTE", "1"},
        {"SHL(DWORD#1, 31)", "DWORD", "2147483648"},
        {"SHR(LWORD#16#8000_0000_0000_0000, 63)", "LWORD", "1"},
        {"SHL(LWORD#1, 64)", "LWORD", "0"},
        {"ROL(BYTE#16#81, 1)", "BYTE", "3"},
        {"ROR(BYTE#16#81, 1)", "BYTE", "192"},
        {"ROL(BYTE#16#81, 0)", "BYTE", "129"},
        {"ROL(BYTE#16#81, 9)", "BYTE", "3"},
        {"ROL(WORD#16#8001, 15)", "WORD", "49152"},
        {"ROR(DWORD#16#0000_0001, 4)", "DWORD", "268435456"},
        {"ROL(LWORD#16#8000_0000_0000_0001, 1)", "LWORD", "3"},
    });
}

// The time arithmetic of IEC 61131-3 (2nd ed. table 30) through ADD, SUB,
// MUL and DIV, and the date-and-time conversions of the 3rd edition's table 22.
TEST(Run, TimeArithmeticOfTheStandardsTable)
{
    // The operands are given by position, by name and with EN. Times of day come out in
    // milliseconds: 12:00 plus 90 minutes is 13:30, or 48600000. Dates are compared with a literal
    // inside ST and print as BOOL, which keeps long second counts out of the table.
    runChecks({
        {"MUL(T#100ms, 10)", "TIME", "1000"},
        {"MUL(T#1s, INT#3)", "TIME", "3000"},
        {"MUL(T#1s, 2.5)", "TIME", "2500"},
        {"MUL(IN1 := T#2s, IN2 := 3)", "TIME", "6000"},
        {"DIV(T#1s, 4)", "TIME", "250"},
        {"DIV(T#1s, UINT#8)", "TIME", "125"},
        {"DIV(T#1s, 0.5)", "TIME", "2000"},
        {"ADD(T#1s, T#500ms)", "TIME", "1500"},
        {"SUB(T#1s, T#300ms)", "TIME", "700"},
        {"ADD(TOD#12:00:00, T#90m)", "TOD", "48600000"},
        {"SUB(TOD#12:00:00, T#30m)", "TOD", "41400000"},
        {"SUB(TOD#12:00:00, TOD#11:00:00)", "TIME", "3600000"},
        {"SUB(D#2026-01-02, D#2026-01-01)", "TIME", "86400000"},
        {"SUB(DT#2026-12-19-10:00:00, DT#2026-12-19-09:59:00)", "TIME", "60000"},
        {"DT_TO_TOD(ADD(DT#2026-12-19-10:00:00, T#1h))", "TOD", "39600000"},
        {"DT_TO_TOD(SUB(DT#2026-12-19-10:00:00, T#2m))", "TOD", "35880000"},
        {"DT_TO_TOD(DT#2026-12-19-17:30:15)", "TOD", "63015000"},
        {"DATE_AND_TIME_TO_TIME_OF_DAY(IN := DT#2026-12-19-00:00:01)", "TOD", "1000"},
        {"DT_TO_TOD(EN := TRUE, IN := DT#2026-12-19-00:01:00)", "TOD", "60000"},
        {"DT_TO_DATE(DT#2026-12-19-17:30:15) = D#2026-12-19", "BOOL", "1"},
        {"DATE_AND_TIME_TO_DATE(DT#2026-12-19-23:59:59) = D#2026-12-19", "BOOL", "1"},
        {"CONCAT_DATE_TOD(DT_TO_DATE(DT#2026-12-19-17:30:15), TOD#08:00:00) = DT#2026-12-19-08:00:00", "BOOL", "1"},
    });
}

TEST(Run, DivisionByZeroReachesTheRuntime)
{
    ProgramRun s;
    // z has no initial value and stays 0, so the division calls the runtime's div0 once per cycle.
    s.st = program("a : DINT := 5; z : DINT; r : DINT;", "r := a / z;");
    s.cycles = 3;
    // div0_count is a static variable of the generated host; prints can name it because they are
    // pasted into the same C file.
    s.prints = {"div0_count", "RES0__INSTANCE0.R.value"};
    RunResult r = runProgram(s);
    ASSERT_EQ(r.values.size(), 2u) << r.buildLog;
    EXPECT_EQ(r.values[0], "3");
    EXPECT_EQ(r.values[1], "0");
}

TEST(Run, TimersOverSimulatedTime)
{
    // cycles of 10 ms; input on from cycle 2 to 11
    ProgramRun s;
    // Each cycle stores the three Q outputs at index k, so their whole course can be read after
    // the run. The arrays have 30 elements for the 25 cycles.
    s.st = program("i : BOOL; ton1 : TON; off : TOF; pulse : TP;\n"
                   "qon, qoff, qp : ARRAY[0..29] OF BOOL; k : INT;",
        "ton1(IN := i, PT := T#50ms); off(IN := i, PT := T#30ms); pulse(IN := i, PT := T#40ms);\n"
        "qon[k] := ton1.Q; qoff[k] := off.Q; qp[k] := pulse.Q; k := k + 1;");
    s.cycles = 25;
    // The input rises at 20 ms and falls at 120 ms. So TON switches on at 70 ms, cycle 7; TOF
    // switches off at 150 ms, cycle 15; and the pulse ends at 60 ms, cycle 6.
    s.perCycle = "RES0__INSTANCE0.I.value = cycle >= 2 && cycle < 12;";
    std::string qon, qoff, qp;
    for (int k = 0; k < 25; ++k) {
        // Three prints per cycle, read back below as 3 * k, 3 * k + 1 and 3 * k + 2; the order in
        // both places has to match.
        s.prints.push_back("RES0__INSTANCE0.QON.value.table[" + std::to_string(k) + "]");
        s.prints.push_back("RES0__INSTANCE0.QOFF.value.table[" + std::to_string(k) + "]");
        s.prints.push_back("RES0__INSTANCE0.QP.value.table[" + std::to_string(k) + "]");
    }
    RunResult r = runProgram(s);
    ASSERT_EQ(r.values.size(), 75u) << r.buildLog << (r.messages.empty() ? "" : r.messages[0]);
    for (int k = 0; k < 25; ++k) {
        // The values become one digit per cycle, so position k in the string is cycle k and a
        // failure shows the whole curve.
        qon += r.values[size_t(3 * k)];
        qoff += r.values[size_t(3 * k + 1)];
        qp += r.values[size_t(3 * k + 2)];
    }
    EXPECT_EQ(qon, "0000000111110000000000000"); // on 50 ms after the rise (cycle 7) until the fall
    EXPECT_EQ(qoff, "0011111111111110000000000"); // off 30 ms after the fall at cycle 12
    EXPECT_EQ(qp, "0011110000000000000000000"); // 40 ms pulse from the rise
}

TEST(Run, CountersEdgesAndBistables)
{
    ProgramRun s;
    // sr1 and rs1 are set and reset in the same cycle, so their results differ just by which input
    // wins. ud has its down input held FALSE, so it has to count like up.
    s.st = program("c : BOOL; r : BOOL; up : CTU; down : CTD; ud : CTUD; re : R_TRIG; fe : F_TRIG;\n"
                   "nre, nfe : INT; sr1 : SR; rs1 : RS; s1 : BOOL; r1 : BOOL;",
        "up(CU := c, R := r, PV := 3); down(CD := c, LD := r, PV := 2);\n"
        "ud(CU := c, CD := FALSE, R := FALSE, LD := FALSE, PV := 2);\n"
        "re(CLK := c); fe(CLK := c); IF re.Q THEN nre := nre + 1; END_IF; IF fe.Q THEN nfe := nfe + 1; END_IF;\n"
        "sr1(S1 := s1, R := r1); rs1(S := s1, R1 := r1);");
    // c is TRUE in odd cycles, so the run ends at cycle 11 with c still on: six rising edges but
    // five falling ones.
    s.cycles = 12;
    // c toggles every cycle from cycle 1; r pulses at cycle 0 (loads CTD)
    s.perCycle = "RES0__INSTANCE0.C.value = cycle > 0 && (cycle % 2); RES0__INSTANCE0.R.value = cycle == 0;"
                 "RES0__INSTANCE0.S1.value = cycle >= 3; RES0__INSTANCE0.R1.value = cycle >= 3;";
    // The outputs of the library blocks are pointers and need the *; nre and nfe are plain
    // variables of the program.
    s.prints = {"*RES0__INSTANCE0.UP.CV.value", "*RES0__INSTANCE0.UP.Q.value", "*RES0__INSTANCE0.DOWN.CV.value",
        "*RES0__INSTANCE0.DOWN.Q.value", "*RES0__INSTANCE0.UD.CV.value", "*RES0__INSTANCE0.UD.QU.value",
        "RES0__INSTANCE0.NRE.value", "RES0__INSTANCE0.NFE.value", "*RES0__INSTANCE0.SR1.Q1.value",
        "*RES0__INSTANCE0.RS1.Q1.value"};
    RunResult r = runProgram(s);
    ASSERT_EQ(r.values.size(), 10u) << r.buildLog << (r.messages.empty() ? "" : r.messages[0]);
    EXPECT_EQ(r.values[0], "6"); // rising edges at cycles 1, 3, 5, 7, 9, 11
    // Q is on once CV has reached PV, here 6 against 3, and counting goes on past it.
    EXPECT_EQ(r.values[1], "1");
    // Loaded with 2 in cycle 0 and counted down six times; it goes on below zero.
    EXPECT_EQ(r.values[2], "-4");
    EXPECT_EQ(r.values[3], "1");
    EXPECT_EQ(r.values[4], "6");
    EXPECT_EQ(r.values[5], "1");
    EXPECT_EQ(r.values[6], "6");
    // A falling edge reported in cycle 0, where c starts FALSE, would make this 6.
    EXPECT_EQ(r.values[7], "5");
    EXPECT_EQ(r.values[8], "1"); // set dominant
    EXPECT_EQ(r.values[9], "0"); // reset dominant
}

TEST(Run, ArraysStructuresAndNestedInstances)
{
    // Leaf counts rising edges; Mid feeds one Leaf the input and the other its inverse, so a
    // change of i in either direction is counted by one of them. Top adds Mid's number to a
    // variable of the caller through VAR_IN_OUT. SumArr walks its inner loop downwards, which must
    // not change the sum.
    const char *types = R"(
TYPE
  COLOR : (RED, GREEN, BLUE) := BLUE;
  POINT : STRUCT x : INT := 1; y : INT := 2; END_STRUCT;
  LINE : STRUCT a : POINT; b : POINT := (x := 7); c : COLOR; END_STRUCT;
  GRID : ARRAY[1..2, 1..3] OF DINT;
  SMALL : INT (0..100) := 10;
END_TYPE
FUNCTION_BLOCK Leaf
  VAR_INPUT i : BOOL; END_VAR
  VAR_OUTPUT n : INT; END_VAR
  VAR e : R_TRIG; END_VAR
  e(CLK := i);
  IF e.Q THEN n := n + 1; END_IF;
END_FUNCTION_BLOCK
FUNCTION_BLOCK Mid
  VAR_INPUT i : BOOL; END_VAR
  VAR_OUTPUT n : INT; END_VAR
  VAR a : Leaf; b : Leaf; END_VAR
  a(i := i); b(i := NOT i);
  n := a.n * 100 + b.n;
END_FUNCTION_BLOCK
FUNCTION_BLOCK Top
  VAR_INPUT i : BOOL; END_VAR
  VAR_IN_OUT acc : DINT; END_VAR
  VAR m : Mid; END_VAR
  m(i := i);
  acc := acc + INT_TO_DINT(m.n);
END_FUNCTION_BLOCK
FUNCTION SumArr : DINT
  VAR_INPUT g : GRID; END_VAR
  VAR i, j : INT; END_VAR
  FOR i := 1 TO 2 DO
    FOR j := 3 TO 1 BY -1 DO
      SumArr := SumArr + g[i, j];
    END_FOR;
  END_FOR;
END_FUNCTION
)";
    ProgramRun s;
    // 2(3) repeats the value 3 twice, so g holds 1, 2, 3, 3, 10, 10 in its 2 by 3 cells. tog flips
    // each cycle and drives the edges inside t.
    s.st = program("g : GRID := [1, 2, 2(3), 2(10)]; l : LINE; t : Top; total : DINT; sum : DINT;\n"
                   "pts : ARRAY[0..3] OF POINT; k : INT; cnt : INT; sm : SMALL; col : COLOR; b : BYTE;\n"
                   "tog : BOOL; w : INT; rep : INT; big : ARRAY[0..9] OF INT := [10(5)];",
        "tog := NOT tog; t(i := tog, acc := total); sum := SumArr(g);\n"
        "FOR k := 0 TO 3 DO pts[k].x := pts[k].x + k; END_FOR;\n"
        "l.a.y := l.b.x + 1; IF l.c = BLUE THEN cnt := cnt + 1; END_IF;\n"
        "col := GREEN; b.3 := TRUE; b.0 := b.3;\n"
        "w := 0; WHILE w < 100 DO w := w + 7; IF w > 50 THEN EXIT; END_IF; END_WHILE;\n"
        "REPEAT rep := rep + 1; UNTIL rep >= 3 END_REPEAT;\n"
        "k := 32767; FOR k := 32760 TO 32767 DO cnt := cnt + 1; END_FOR;",
        types);
    // Four cycles tell values kept between cycles from those computed anew: total, cnt and rep
    // grow, while sum and w do not.
    s.cycles = 4;
    s.prints = {"RES0__INSTANCE0.SUM.value", "RES0__INSTANCE0.TOTAL.value", "RES0__INSTANCE0.PTS.value.table[3].X",
        "RES0__INSTANCE0.PTS.value.table[0].Y", "RES0__INSTANCE0.L.value.A.Y", "RES0__INSTANCE0.L.value.B.Y",
        "RES0__INSTANCE0.CNT.value", "RES0__INSTANCE0.SM.value", "RES0__INSTANCE0.COL.value", "RES0__INSTANCE0.B.value",
        "RES0__INSTANCE0.W.value", "RES0__INSTANCE0.REP.value", "RES0__INSTANCE0.BIG.value.table[9]",
        "*RES0__INSTANCE0.T.M.N.value"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    ASSERT_EQ(r.values.size(), 14u) << r.buildLog;
    // The function's result starts from 0 at each call; a kept one would reach 4 * 29.
    EXPECT_EQ(r.values[0], "29"); // 1 + 2 + 3 + 3 + 10 + 10
    EXPECT_EQ(r.values[1], "604"); // 100 + 101 + 201 + 202 from the edges of the nested instances
    EXPECT_EQ(r.values[2], "13"); // 1 + 4 * 3
    EXPECT_EQ(r.values[3], "2");
    // l.b.x + 1, with l.b.x set to 7 by the initialiser in LINE.
    EXPECT_EQ(r.values[4], "8");
    // y is not named in that initialiser and keeps POINT's own 2.
    EXPECT_EQ(r.values[5], "2");
    EXPECT_EQ(r.values[6], "36"); // 4 * (1 + 8)
    EXPECT_EQ(r.values[7], "10");
    // GREEN is the second name, counted from 0.
    EXPECT_EQ(r.values[8], "1");
    // Bits 3 and 0 are set: 8 + 1.
    EXPECT_EQ(r.values[9], "9");
    // Eight passes of 7; EXIT leaves at the first value above 50.
    EXPECT_EQ(r.values[10], "56");
    EXPECT_EQ(r.values[11], "6"); // 3 in the first cycle, then one per cycle
    EXPECT_EQ(r.values[12], "5");
    // 2 * 100 + 2: each Leaf saw two edges in four cycles.
    EXPECT_EQ(r.values[13], "202");
}

TEST(Run, LocatedVariablesGlobalsAndEventTasks)
{
    ProgramRun s;
    // cyc is timed, and ev waits for a rise of trig, which the host drives directly through the
    // global. w lies in the memory area, where the host can read it by address.
    s.st = "PROGRAM main\nVAR in0 AT %IX0.0 : BOOL; out1 AT %QX0.1 : BOOL; w AT %MW3.2 : INT; END_VAR\n"
           "VAR_EXTERNAL g : INT; trig : BOOL; END_VAR\nout1 := in0; w := w + 1; g := g + 1;\nEND_PROGRAM\n"
           "PROGRAM onEvent\nVAR_EXTERNAL hits : INT; END_VAR\nhits := hits + 1;\nEND_PROGRAM\n"
           "CONFIGURATION Config0\n  VAR_GLOBAL g : INT := 100; trig : BOOL; hits : INT; END_VAR\n"
           "  RESOURCE Res0 ON PLC\n    TASK cyc(INTERVAL := T#20ms,PRIORITY := 1);\n"
           "    TASK ev(SINGLE := trig,PRIORITY := 2);\n    PROGRAM instance0 WITH cyc : main;\n"
           "    PROGRAM instance1 WITH ev : onEvent;\n  END_RESOURCE\nEND_CONFIGURATION\n";
    s.cycles = 10;
    // With its interval of 20 ms, cyc is due in cycles 0, 2, 4, 6 and 8: five runs, which take w
    // to 5 and g from 100 to 105.
    s.stepMs = 10;
    s.setup = "IX(0, 0) = 1;";
    // The runner declares the program instances but no globals, so those are declared here.
    s.decls = "extern __IEC_INT_t CONFIG0__G, CONFIG0__HITS; extern __IEC_BOOL_t CONFIG0__TRIG;";
    // Gives 0 0 1 1 0 0 1 1 0 0 over the ten cycles: TRUE lasts two cycles, yet the task must fire
    // once per rise.
    s.perCycle = "CONFIG0__TRIG.value = (cycle / 2) % 2;";
    // %MW3.2 is block 3, index 2 in words of 2 bytes, hence byte 4 of areas[2][3].
    s.prints = {"QX(0, 1)", "*(IEC_INT *)&areas[2][3][4]", "CONFIG0__G.value", "CONFIG0__HITS.value",
        "__iec_task_count", "__iec_tasks[1].kind", "__iec_tasks[0].interval_ms"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << (r.messages.empty() ? "" : r.messages[0]);
    ASSERT_EQ(r.values.size(), 7u) << r.buildLog;
    EXPECT_EQ(r.values[0], "1");
    EXPECT_EQ(r.values[1], "5");
    EXPECT_EQ(r.values[2], "105");
    EXPECT_EQ(r.values[3], "2"); // rising edges at cycles 2 and 6
    EXPECT_EQ(r.values[4], "2");
    EXPECT_EQ(r.values[5], "1");
    EXPECT_EQ(r.values[6], "20");
}

TEST(Run, DirectAddressesAndNamesOfTheCLibrary)
{
    ProgramRun s;
    // In upper case the names become EOF, NULL, NAN and RAND_MAX, which C headers define as
    // macros; the generated C must still treat them as variables.
    s.st = program("eof, null, nan : INT; rand_max : BOOL; txt AT %MB2.100 : STRING; edge AT %MB2.500 : STRING;",
        "%QX0.3 := %IX0.2; %MW1.4 := SHL(%MW1.4, 1) OR 1; eof := 1; null := eof + 1; nan := null; rand_max := TRUE;\n"
        "txt := 'in M'; edge := 'kept apart';");
    // %MW1.4 shifts in a 1 per cycle: 1 after the first, 3 after the second.
    s.cycles = 2;
    s.setup = "IX(0, 2) = 1;";
    s.prints = {"QX(0, 3)", "*(IEC_WORD *)&areas[2][1][8]", "RES0__INSTANCE0.NAN.value", "areas[2][2][102]",
        "areas[2][2][500]", "init_rc"};
    RunResult r = runProgram(s);
    // The unusable address of edge is no compile error; it comes up when config_init__ runs.
    ASSERT_TRUE(r.compiled) << (r.messages.empty() ? "" : r.messages[0]);
    ASSERT_EQ(r.values.size(), 6u) << r.buildLog;
    EXPECT_EQ(r.values[0], "1");
    EXPECT_EQ(r.values[1], "3");
    EXPECT_EQ(r.values[2], "2");
    EXPECT_EQ(r.values[3], "110"); // 'n', the second character after the length byte
    EXPECT_EQ(r.values[4], "0"); // 127 bytes from 500 would leave the 512-byte block
    EXPECT_EQ(r.values[5], "1"); // and config_init__ reports the unresolved address
}

TEST(Run, ArraysOfInstancesAndFunctionOutputs)
{
    // Results leave split in three ways: its own value, the outputs hi and lo, and calls, which it
    // changes in the caller. A negative v sets ENO to FALSE after calls has gone up, so that call
    // counts as well.
    const char *fn = "FUNCTION split : BOOL\n  VAR_INPUT v : INT; END_VAR\n  VAR_OUTPUT hi, lo : INT; END_VAR\n"
                     "  VAR_IN_OUT calls : INT; END_VAR\n  hi := v / 10; lo := v MOD 10; calls := calls + 1;\n"
                     "  split := hi > lo;\n  IF v < 0 THEN ENO := FALSE; RETURN; END_IF;\nEND_FUNCTION\n";
    ProgramRun s;
    // The timers get 10, 20 and 30 ms. Three cycles reach tick 20, so the first two are on and the
    // third is not.
    s.st = program("ts : ARRAY[1..3] OF TON; k : INT; q : ARRAY[1..3] OF BOOL; h, l, n : INT; b, ok : BOOL;",
        "{ a pragma is skipped }\nFOR k := 1 TO 3 DO ts[k](IN := TRUE, PT := INT_TO_TIME(k * 10)); "
        "q[k] := ts[k].Q; END_FOR;\n"
        "b := split(v := 73, hi => h, lo => l, calls := n);\n"
        "split(EN := TRUE, v := -5, calls := n, ENO => ok);",
        fn);
    s.cycles = 3;
    s.prints = {"RES0__INSTANCE0.Q.value.table[0]", "RES0__INSTANCE0.Q.value.table[1]",
        "RES0__INSTANCE0.Q.value.table[2]", "RES0__INSTANCE0.H.value", "RES0__INSTANCE0.L.value",
        "RES0__INSTANCE0.N.value", "RES0__INSTANCE0.B.value", "RES0__INSTANCE0.OK.value"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << (r.messages.empty() ? "" : r.messages[0]);
    ASSERT_EQ(r.values.size(), 8u) << r.buildLog;
    EXPECT_EQ(r.values[0], "1"); // 20 ms passed after three cycles
    EXPECT_EQ(r.values[1], "1");
    EXPECT_EQ(r.values[2], "0");
    // Still from v = 73, as the second call of split wires neither hi nor lo.
    EXPECT_EQ(r.values[3], "7");
    EXPECT_EQ(r.values[4], "3");
    EXPECT_EQ(r.values[5], "6");
    // Two calls in each of three cycles.
    EXPECT_EQ(r.values[6], "1");
    EXPECT_EQ(r.values[7], "0");
}

TEST(Run, ExternalsNamedTypesAndStringResults)
{
    ProgramRun s;
    s.st = readFile(std::string(NOXA_TEST_DATA_DIR) + "/externals_and_types.st");
    s.cycles = 4;
    // The global array is no program instance, so the runner leaves its declaration to the test.
    s.decls = "extern __IEC_ARRAY__2_t CONFIG0__GARR;";
    s.prints = {"s:RES0__INSTANCE0.S.value", "r:RES0__INSTANCE0.X.value", "RES0__INSTANCE0.K.value",
        "RES0__INSTANCE0.M.value", "CONFIG0__GARR.value.table[1]", "RES0__INSTANCE0.OK.value",
        "RES0__INSTANCE0.B.value.M"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << (r.messages.empty() ? "" : r.messages[0]);
    ASSERT_EQ(r.values.size(), 7u) << r.buildLog;
    EXPECT_EQ(r.values[0], "hi globalglobal");
    // The r: form prints with %.6g, so the REAL is compared after rounding to six significant
    // digits.
    EXPECT_EQ(r.values[1], "1.16667");
    EXPECT_EQ(r.values[2], "12");
    EXPECT_EQ(r.values[3], "2");
    EXPECT_EQ(r.values[4], "29");
    EXPECT_EQ(r.values[5], "1");
    EXPECT_EQ(r.values[6], "1");
}

// Values with numbers of their own, on a base type or none: variables start
// at the first value, CASE and comparisons see the values, the numbers reach
// an integer through the conversion of the base.
TEST(Run, EnumerationsWithNumberedValues)
{
    ProgramRun s;
    // c must start at Red, which is 1 and not 0, and lvl at Low, -3. d begins at Green, so CASE
    // takes the branch that sets k to 5. lvl is not Mid, so n stays 0.
    s.st = program("c : Colour; d : Colour := Green; lvl : Level; n : INT; k : INT; same : BOOL;",
        "CASE d OF Red: k := 1; Green: k := 5; Blue: k := 9; END_CASE;\n"
        "IF lvl = Level#Mid THEN n := 7; END_IF;\nsame := c = Red;",
        "TYPE\n  Colour : (Red := 1, Green := 5, Blue);\n  Level : INT (Low := -3, Mid, High := 40);\nEND_TYPE\n");
    s.prints = {"RES0__INSTANCE0.C.value", "RES0__INSTANCE0.D.value", "RES0__INSTANCE0.LVL.value",
        "RES0__INSTANCE0.K.value", "RES0__INSTANCE0.N.value", "RES0__INSTANCE0.SAME.value"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    // Comparing whole vectors needs no size check first: a failed build leaves an empty one, which
    // differs.
    EXPECT_EQ(r.values, (std::vector<std::string> {"1", "5", "-3", "5", "0", "1"})) << r.buildLog;
}

// Long bodies and initialisations are compiled in parts: every statement and
// initial value still runs in order, and a RETURN in one part ends the body.
TEST(Run, LongBodiesAndInitialisationsRunWhole)
{
    // The same declarations and statements serve twice, in the block Long and in main, so both
    // kinds of body are covered.
    std::string vars, body;
    // The values run from 1 to 100 twelve times over. A hundred of them sum to 5050, so each half
    // of 600 adds 6 * 5050 = 30300.
    for (int i = 0; i < 1200; ++i)
        vars += "v" + std::to_string(i) + " : DINT := " + std::to_string(i % 100 + 1) + ";\n";
    for (int i = 0; i < 600; ++i)
        body += "n := n + v" + std::to_string(i) + ";\n";
    // stop ends the body between the two halves; a part that ran on after the RETURN would add
    // another 30300.
    body += "IF stop THEN\n  RETURN;\nEND_IF;\n";
    for (int i = 600; i < 1200; ++i)
        body += "n := n + v" + std::to_string(i) + ";\n";
    // Written at the very end, so it shows that the last statement was reached; 1199 % 100 + 1 is
    // 100.
    body += "last := v1199;\n";
    const std::string block = "FUNCTION_BLOCK Long\nVAR_INPUT stop : BOOL; END_VAR\nVAR_OUTPUT n : DINT; last : DINT; END_VAR\n"
                              "VAR\n" + vars + "END_VAR\n" + body + "END_FUNCTION_BLOCK\n";
    ProgramRun s;
    // f is called ahead of the long body, so the RETURN in main does not keep it from running.
    s.st = program(vars + "stop : BOOL; n : DINT; last : DINT; f : Long;", "f(stop := stop);\n" + body, block);
    s.cycles = 3;
    // Cycle 0 runs whole and adds 60600; cycles 1 and 2 stop halfway and add 30300 each, 121200 in
    // the end.
    s.perCycle = "RES0__INSTANCE0.STOP.value = cycle >= 1;";
    s.prints = {"RES0__INSTANCE0.N.value", "RES0__INSTANCE0.LAST.value", "RES0__INSTANCE0.V1199.value",
        "RES0__INSTANCE0.F.N.fvalue", "RES0__INSTANCE0.F.LAST.fvalue"};
    RunResult r = runProgram(s);
    // The messages are cut to 2000 characters, since the program has thousands of lines.
    ASSERT_TRUE(r.compiled) << joinedMessages(r).substr(0, 2000);
    // the first 600 values sum to 6 * 5050: all of them in the first cycle, the first half in the other two
    EXPECT_EQ(r.values, (std::vector<std::string> {std::to_string(12 * 5050 + 2 * 6 * 5050), "100", "100",
                            std::to_string(12 * 5050 + 2 * 6 * 5050), "100"}))
        << r.buildLog.substr(0, 2000);
}

// Many globals are initialised in parts, each in order and with its own retain flag.
TEST(Run, ManyGlobalsAreInitialisedWhole)
{
    // The retained block comes first and t, which is not retained, near the end, with 1200 globals
    // between them, so a retain flag carried from one part into the next would show.
    std::string globals = "  VAR_GLOBAL RETAIN kept : TON; END_VAR\n  VAR_GLOBAL\n";
    // g600 is 1800 and g1199 is 3597, which makes n 3598 in main.
    for (int i = 0; i < 1200; ++i)
        globals += "    g" + std::to_string(i) + " : DINT := " + std::to_string(i * 3) + ";\n";
    // t gets a structured initial value and q a located one, so the tail of the list covers more
    // than plain numbers.
    globals += "    t : TON := (PT := T#2s);\n    q AT %QD0 : DINT := 77;\n  END_VAR\n";
    ProgramRun s;
    // main calls t without PT, so the 2000 printed later comes from the initialiser of the global.
    s.st = "PROGRAM main\nVAR_EXTERNAL g1199 : DINT; t : TON; END_VAR\nVAR n : DINT; END_VAR\nn := g1199 + 1;\n"
           "t(IN := TRUE);\nEND_PROGRAM\nCONFIGURATION Config0\n"
        + globals
        + "  RESOURCE Res0 ON PLC\n    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n"
          "    PROGRAM instance0 WITH cyc : main;\n  END_RESOURCE\nEND_CONFIGURATION\n";
    // q is located and has the _p type, which is why it is printed with a *; G0 and G600 have the
    // _t type.
    s.decls = "extern __IEC_DINT_t CONFIG0__G0, CONFIG0__G600;\nextern __IEC_DINT_p CONFIG0__Q;\n"
              "extern TON CONFIG0__T, CONFIG0__KEPT;\n";
    // The mask reduces the flags to the retain bit: 1 for KEPT, 0 for T.
    s.prints = {"RES0__INSTANCE0.N.value", "CONFIG0__G0.value", "CONFIG0__G600.value", "CONFIG0__T.PT.fvalue",
        "*CONFIG0__Q.value", "CONFIG0__KEPT.IN.flags & __IEC_RETAIN_FLAG", "CONFIG0__T.IN.flags & __IEC_RETAIN_FLAG"};
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r).substr(0, 2000);
    EXPECT_EQ(r.values, (std::vector<std::string> {"3598", "0", "1800", "2000", "77", "1", "0"}))
        << r.buildLog.substr(0, 2000);
}
