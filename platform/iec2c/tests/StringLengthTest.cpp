// A STRING[n] holds at most n characters, whatever is stored in it: the rest
// is cut (IEC 61131-3, 2.3.1 and 2.4.1.2: the declared length is the most a
// variable of the type holds).
#include "ProgramRunner.h"

#include <gtest/gtest.h>

namespace {

const char *const kPous = R"(TYPE
  Short3 : STRING[3];
  Named : STRUCT
    name : STRING[4] := 'abcdefg';
    code : INT;
  END_STRUCT;
END_TYPE
FUNCTION first3 : STRING[3]
VAR_INPUT s : STRING; END_VAR
first3 := s;
END_FUNCTION
FUNCTION lenOf3 : INT
VAR_INPUT s : STRING[3]; END_VAR
lenOf3 := LEN(s);
END_FUNCTION
FUNCTION split : BOOL
VAR_INPUT s : STRING; END_VAR
VAR_OUTPUT head : STRING[4]; END_VAR
head := s;
split := TRUE;
END_FUNCTION
FUNCTION_BLOCK holder
VAR_INPUT i : STRING[2]; END_VAR
VAR_OUTPUT o : STRING[2]; whole : STRING; END_VAR
o := 'xyz';
whole := i;
END_FUNCTION_BLOCK
)";

struct LengthCase
{
    const char *decls; // variables of the program
    const char *statements;
    const char *value; // ST expression read into an unbounded STRING (or an INT for LEN)
    const char *want;
};

const LengthCase kCases[] = {
    {"a : STRING[5] := 'abcdefgh';", "", "a", "abcde"},
    {"a : STRING[5] := 'abcdefgh';", "", "INT_TO_STRING(LEN(a))", "5"},
    {"a : STRING[1];", "a := 'ab';", "a", "a"},
    {"a : STRING[1];", "a := 'ab';", "INT_TO_STRING(LEN(a))", "1"},
    {"a : STRING[126];", "a := 'ab';", "a", "ab"},
    {"a : STRING[4];", "a := CONCAT('ab', 'cdef');", "a", "abcd"},
    {"a : STRING[4]; l : STRING := 'xy';", "a := CONCAT(l, 'cdef', 'gh');", "a", "xycd"},
    {"a : STRING[6];", "a := INSERT('abcd', 'XYZ', 2);", "a", "abXYZc"},
    {"a : STRING[3];", "a := REPLACE('abcdef', 'XY', 2, 3);", "a", "abX"},
    {"a : STRING[3];", "a := LEFT('abcdef', 5);", "a", "abc"},
    {"a : STRING[3]; l : STRING := 'abcdefghij';", "a := l;", "a", "abc"},
    {"a : STRING[3] := 'abc'; b : STRING;", "b := a; b := CONCAT(b, 'de');", "b", "abcde"},
    {"a : STRING[2]; b : STRING[5] := 'vwxyz';", "a := b;", "a", "vw"},
    // a function's result and its inputs
    {"", "", "first3('hello')", "hel"},
    {"a : STRING[2];", "a := first3('hello');", "a", "he"},
    {"", "", "INT_TO_STRING(lenOf3('abcdef'))", "3"},
    {"l : STRING := 'abcdefgh';", "", "INT_TO_STRING(lenOf3(s := l))", "3"},
    {"a : STRING[2]; ok : BOOL;", "ok := split(s := 'abcdef', head => a);", "a", "ab"},
    {"a : STRING[8]; ok : BOOL;", "ok := split(s := 'abcdef', head => a);", "a", "abcd"},
    // a block's inputs and outputs
    {"h : holder;", "h(i := 'abcdef');", "h.whole", "ab"},
    {"h : holder; l : STRING := 'klmn';", "h(i := l);", "h.whole", "kl"},
    {"h : holder;", "h();", "h.o", "xy"},
    {"h : holder; a : STRING[1];", "h(o => a);", "a", "x"},
    {"h : holder; a : STRING[5];", "h(); a := h.o;", "a", "xy"},
    // declared types, structure members and array elements
    {"a : Short3 := 'wxyz';", "", "a", "wxy"},
    {"a : Short3;", "a := 'pqrs';", "a", "pqr"},
    {"r : Named;", "", "r.name", "abcd"},
    {"r : Named;", "r.name := 'qwertyu';", "r.name", "qwer"},
    {"t : ARRAY[1..2] OF STRING[2] := ['abc', 'de'];", "", "t[1]", "ab"},
    {"t : ARRAY[1..2] OF STRING[2] := ['abc', 'de']; k : INT := 2;", "t[k] := CONCAT(t[k], 'fg');", "t[k]", "de"},
    {"t : ARRAY[0..1] OF Named;", "t[1].name := 'abcdefgh';", "t[1].name", "abcd"},
    // a global
    {"END_VAR\nVAR_EXTERNAL g : STRING[3];", "", "g", "hel"},
    {"END_VAR\nVAR_EXTERNAL g : STRING[3];", "g := CONCAT('x', g);", "g", "xhe"},
};

} // namespace

// Each row is a block of its own, so that its names stand alone; the program
// calls them all and copies their results.
TEST(StringLength, EveryStoreKeepsAtMostTheDeclaredLength)
{
    std::string st = kPous, calls, vars;
    const size_t n = sizeof kCases / sizeof kCases[0];
    ProgramRun s;
    for (size_t i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        st += "FUNCTION_BLOCK row" + k + "\nVAR\n" + kCases[i].decls + "\nEND_VAR\nVAR_OUTPUT out : STRING; END_VAR\n"
            + kCases[i].statements + "\nout := " + kCases[i].value + ";\nEND_FUNCTION_BLOCK\n";
        vars += "r" + k + " : row" + k + "; o" + k + " : STRING;\n";
        calls += "r" + k + "(); o" + k + " := r" + k + ".out;\n";
        s.prints.push_back("s:RES0__INSTANCE0.O" + k + ".value");
    }
    s.st = st + "PROGRAM main\nVAR\n" + vars + "END_VAR\n" + calls
        + "END_PROGRAM\nCONFIGURATION Config0\n  VAR_GLOBAL g : STRING[3] := 'hello'; END_VAR\n"
          "  RESOURCE Res0 ON PLC\n    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n"
          "    PROGRAM instance0 WITH cyc : main;\n  END_RESOURCE\nEND_CONFIGURATION\n";
    RunResult r = runProgram(s);
    ASSERT_TRUE(r.compiled) << joinedMessages(r);
    ASSERT_EQ(r.values.size(), n) << r.buildLog;
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(r.values[i], kCases[i].want)
            << kCases[i].decls << " | " << kCases[i].statements << " | " << kCases[i].value;
}
