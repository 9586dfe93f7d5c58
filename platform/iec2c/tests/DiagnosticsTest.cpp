// Every error class is reported at its line, several in one run.
#include "Diagnostics.h"
#include "Compiler.h"
#include "ProgramRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace iec2c;

namespace {
// A program with an error to find; other errors in it do no harm, as the test looks for one match.
struct ErrorCase
{
    const char *name;
    const char *source;
    // Line of the source as the compiler sees it, with kConfig behind it, so it can also lie in
    // the configuration.
    int line;
    const char *text; // part of the message
};

const char *const kConfig
    = "\nCONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n    TASK t(INTERVAL := T#10ms,PRIORITY := 1);\n"
      "    PROGRAM instance0 WITH t : main;\n  END_RESOURCE\nEND_CONFIGURATION\n";

const ErrorCase kCases[] = {
    {"undeclared", "PROGRAM main\nVAR x : INT; END_VAR\nx := y + 1;\nEND_PROGRAM\n", 3, "undeclared identifier 'Y'"},
    {"typeMismatch", "PROGRAM main\nVAR x : INT; r : REAL; END_VAR\nx := 1;\nx := r;\nEND_PROGRAM\n", 4,
        "type mismatch"},
    {"literalRange", "PROGRAM main\nVAR x : SINT; END_VAR\nx := 200;\nEND_PROGRAM\n", 3, "out of range for SINT"},
    {"argumentCount", "PROGRAM main\nVAR s : STRING; END_VAR\ns := LEFT(s);\nEND_PROGRAM\n", 3,
        "wrong number of arguments"},
    {"argumentName", "PROGRAM main\nVAR t : TON; END_VAR\n\nt(IN := TRUE, XX := T#1s);\nEND_PROGRAM\n", 4,
        "'XX' is not a parameter"},
    {"argumentNameFunction",
        "FUNCTION f : INT\nVAR_INPUT a : INT; END_VAR\nf := a;\nEND_FUNCTION\nPROGRAM main\nVAR x : INT; END_VAR\n"
        "x := f(b := 1);\nEND_PROGRAM\n",
        7, "'B' is not a parameter of F"},
    {"constant", "PROGRAM main\nVAR CONSTANT k : INT := 3; END_VAR\nk := 4;\nEND_PROGRAM\n", 3,
        "cannot assign to constant 'K'"},
    {"input",
        "FUNCTION_BLOCK fb\nVAR_INPUT i : INT; END_VAR\ni := 2;\nEND_FUNCTION_BLOCK\n"
        "PROGRAM main\nVAR f : fb; END_VAR\nf();\nEND_PROGRAM\n",
        3, "cannot assign to input 'I'"},
    {"unknownType", "PROGRAM main\nVAR x : NOSUCH; END_VAR\nEND_PROGRAM\n", 2, "unknown type 'NOSUCH'"},
    {"duplicate", "PROGRAM main\nVAR x : INT;\n x : BOOL; END_VAR\nEND_PROGRAM\n", 3, "duplicate declaration of 'X'"},
    {"syntax", "PROGRAM main\nVAR x : INT; END_VAR\nx := (1 + ;\nEND_PROGRAM\n", 3, "syntax error"},
    {"missingEndIf", "PROGRAM main\nVAR x : INT; END_VAR\nIF x > 1 THEN\n  x := 2;\nEND_PROGRAM\n", 5,
        "expected END_IF"},
    {"condition", "PROGRAM main\nVAR x : INT; END_VAR\nIF x THEN x := 1; END_IF;\nEND_PROGRAM\n", 3,
        "condition must be BOOL"},
    {"externalWithoutGlobal", "PROGRAM main\nVAR_EXTERNAL g : INT; END_VAR\ng := 1;\nEND_PROGRAM\n", 2,
        "has no global declaration"},
    {"locatedType", "PROGRAM main\nVAR x AT %IX0.0 : INT; END_VAR\nEND_PROGRAM\n", 2, "cannot be located"},
    {"outputOfInstance", "PROGRAM main\nVAR t : TON; END_VAR\nt.Q := TRUE;\nEND_PROGRAM\n", 3,
        "cannot assign to output 'Q'"},
    {"arrayIndex", "PROGRAM main\nVAR a : ARRAY[1..3] OF INT; END_VAR\na[4] := 1;\nEND_PROGRAM\n", 3,
        "outside the range"},
    {"unknownFunction", "PROGRAM main\nVAR x : INT; END_VAR\nx := NOFUNC(1);\nEND_PROGRAM\n", 3,
        "unknown function 'NOFUNC'"},
    {"duplicatePou",
        "FUNCTION f : INT\nf := 1;\nEND_FUNCTION\nFUNCTION f : INT\nf := 2;\nEND_FUNCTION\n"
        "PROGRAM main\nEND_PROGRAM\n",
        4, "duplicate declaration of POU 'F'"},
    {"duplicateType", "TYPE\n  A : INT;\n  A : DINT;\nEND_TYPE\nPROGRAM main\nEND_PROGRAM\n", 3,
        "duplicate declaration of type 'A'"},
    {"typeNamedAsElementary", "TYPE\n  INT : INT := 7;\nEND_TYPE\nPROGRAM main\nVAR k : INT; END_VAR\nk := k + 1;\nEND_PROGRAM\n",
        2, "duplicate declaration of type 'INT'"},
    {"tooManyArguments",
        "FUNCTION f : INT\nVAR_INPUT a : INT; END_VAR\nf := a;\nEND_FUNCTION\nPROGRAM main\nVAR x : INT; END_VAR\n"
        "x := f(1, 2);\nEND_PROGRAM\n",
        7, "too many arguments in call of F"},
    {"missingInOut",
        "FUNCTION f : INT\nVAR_IN_OUT a : INT; END_VAR\nf := a;\nEND_FUNCTION\nPROGRAM main\nVAR x : INT; END_VAR\n"
        "x := f();\nEND_PROGRAM\n",
        7, "in-out parameter 'A' of F must be connected"},
    {"stdArgumentType", "PROGRAM main\nVAR x : INT; END_VAR\nx := LEN(x);\nEND_PROGRAM\n", 3, "INT is not STRING"},
    {"subrange",
        "TYPE\n  PCT : INT (0..100);\nEND_TYPE\nPROGRAM main\nVAR p : PCT := 50; END_VAR\np := 101;\nEND_PROGRAM\n", 6,
        "out of range for INT (0..100)"},
    {"unknownProgram", "PROGRAM other\nEND_PROGRAM\n", 7, "unknown program type 'MAIN'"},
    // input written for other tools
    {"unclosedIfNamesItsOpening",
        "PROGRAM main\nVAR x : INT; END_VAR\nIF x > 1 THEN\n  x := 2;\nEND_PROGRAM\n", 5,
        "expected END_IF (to close IF at line 3)"},
    {"continueIsNamed",
        "PROGRAM main\nVAR i : INT; END_VAR\nFOR i := 1 TO 3 DO\n  CONTINUE;\nEND_FOR;\nEND_PROGRAM\n", 4,
        "CONTINUE is not supported"},
    {"longTimeType", "PROGRAM main\nVAR t : LTIME; END_VAR\nEND_PROGRAM\n", 2,
        "the long time type LTIME is not supported"},
    {"longTimeLiteral", "PROGRAM main\nVAR t : TIME; END_VAR\nt := LT#5s;\nEND_PROGRAM\n", 3,
        "long time literal LT#5s is not supported"},
    {"sfcInStructuredText",
        "PROGRAM main\nVAR x : INT; END_VAR\nINITIAL_STEP s0 :\nEND_STEP\nx := 1;\nEND_PROGRAM\n", 3,
        "SFC element INITIAL_STEP is not supported"},
    {"directRecursion",
        "FUNCTION f : INT\nVAR_INPUT x : INT; END_VAR\nf := f(x - 1) * x;\nEND_FUNCTION\nPROGRAM main\n"
        "VAR y : INT; END_VAR\ny := f(3);\nEND_PROGRAM\n",
        3, "recursive call of 'F' is not allowed (F -> F)"},
    {"indirectRecursion",
        "FUNCTION f : INT\nVAR_INPUT x : INT; END_VAR\nf := g(x);\nEND_FUNCTION\nFUNCTION g : INT\n"
        "VAR_INPUT x : INT; END_VAR\ng := f(x);\nEND_FUNCTION\nPROGRAM main\nEND_PROGRAM\n",
        7, "recursive call of 'F' is not allowed (F -> G -> F)"},
    {"arrayLargerThanMemory", "PROGRAM main\nVAR a : ARRAY[0..2147483647] OF LREAL; END_VAR\nEND_PROGRAM\n", 2,
        "larger than the controller's memory"},
    {"arrayCountWraps",
        "PROGRAM main\nVAR a : ARRAY[0..4294967295, 0..4294967295] OF SINT; END_VAR\nEND_PROGRAM\n", 2,
        "larger than the controller's memory"},
    {"pouLargerThanMemory",
        "PROGRAM main\nVAR a, b, c : ARRAY[0..29999] OF LREAL; END_VAR\nEND_PROGRAM\n", 1,
        "'MAIN' is larger than the controller's memory"},
    {"functionWithTypeName",
        "FUNCTION TIME : TIME\nTIME := T#1s;\nEND_FUNCTION\nPROGRAM main\nVAR t : TIME; END_VAR\n"
        "t := TIME();\nEND_PROGRAM\n",
        1, "POU name 'TIME' is already a type name"},
    {"typeNamedLikeAnElementaryType", "TYPE\n  INT : DINT;\n  Other : INT;\nEND_TYPE\n", 2,
        "duplicate declaration of type 'INT'"},
    {"enumValueOutsideItsBase", "TYPE\n  E : SINT (a := 1,\n    b := 200);\nEND_TYPE\n", 3,
        "the value 200 of 'B' is outside the range of SINT (-128..127)"},
    {"enumValueTwice", "TYPE\n  E : (a := 1, b := 0, c);\nEND_TYPE\n", 2, "'C' has the value 1 of 'A'"},
    {"enumValueNotConstant", "TYPE\n  E : (a := 1, b := x);\nEND_TYPE\n", 2,
        "the value of 'B' must be a constant integer"},
    // errors by the standard that a program could carry unseen
    {"subrangeInitialValue", "PROGRAM main\nVAR\n  r : INT (0..10) := 11;\nEND_VAR\nEND_PROGRAM\n", 3,
        "value 11 is out of range for INT (0..10)"},
    {"subrangeAssignment", "PROGRAM main\nVAR r : INT (0..10); END_VAR\nr := 10;\nr := -1;\nEND_PROGRAM\n", 4,
        "value -1 is out of range for INT (0..10)"},
    {"subrangeFieldInitialValue",
        "TYPE\n  S : STRUCT\n    r : USINT (1..5) := 0;\n  END_STRUCT;\nEND_TYPE\nPROGRAM main\nVAR s : S; END_VAR\n"
        "END_PROGRAM\n",
        3, "value 0 is out of range for USINT (1..5)"},
    {"caseLabelTwice",
        "PROGRAM main\nVAR x, y : INT; END_VAR\nCASE x OF\n  1: y := 1;\n  2, 1: y := 2;\nEND_CASE;\nEND_PROGRAM\n", 5,
        "CASE label 1 is used twice: also at line 4"},
    {"caseRangesOverlap",
        "PROGRAM main\nVAR x, y : INT; END_VAR\nCASE x OF\n  1..5: y := 1;\n  7: y := 3;\n  6..8: y := 2;\nEND_CASE;\n"
        "END_PROGRAM\n",
        6, "CASE label 6..8 overlaps the label 7 at line 5"},
    {"caseValueInARange",
        "PROGRAM main\nVAR x, y : INT; END_VAR\nCASE x OF\n  10..20: y := 1;\nELSE\n  CASE y OF 3: x := 1; END_CASE;\n"
        "END_CASE;\nCASE x OF\n  -4: y := 1;\n  -9..-4: y := 2;\nEND_CASE;\nEND_PROGRAM\n",
        10, "CASE label -9..-4 overlaps the label -4 at line 9"},
    {"caseEnumerationValueTwice",
        "TYPE\n  C : (red, green, blue);\nEND_TYPE\nPROGRAM main\nVAR c : C; y : INT; END_VAR\nCASE c OF\n"
        "  red, green: y := 1;\n  blue, C#green: y := 2;\nEND_CASE;\nEND_PROGRAM\n",
        8, "CASE label GREEN is used twice: also at line 7"},
    {"enumerationNameTwice", "TYPE\n  E : (a, b, a);\nEND_TYPE\n", 2, "enumeration 'E' has the value 'A' twice"},
    {"stringLengthZero", "PROGRAM main\nVAR\n  s : STRING[0];\nEND_VAR\nEND_PROGRAM\n", 3,
        "the length of a STRING must be 1 to 126, not 0"},
    {"stringLengthInAStructure",
        "TYPE\n  S : STRUCT\n    a : STRING[5];\n    b : STRING[127];\n  END_STRUCT;\nEND_TYPE\n", 4,
        "the length of a STRING must be 1 to 126, not 127"},
    {"stringLengthOfAResult", "FUNCTION f : STRING[200]\nf := 'a';\nEND_FUNCTION\nPROGRAM main\nEND_PROGRAM\n", 1,
        "the length of a STRING must be 1 to 126, not 200"},
    {"stringLengthOfAnInput",
        "FUNCTION_BLOCK fb\nVAR_INPUT\n  s : STRING[-1];\nEND_VAR\nEND_FUNCTION_BLOCK\nPROGRAM main\nEND_PROGRAM\n", 3,
        "the length of a STRING must be 1 to 126, not -1"},
    {"arrayOfShorterStrings",
        "FUNCTION_BLOCK fb\nVAR_IN_OUT t : ARRAY[1..2] OF STRING; END_VAR\nEND_FUNCTION_BLOCK\nPROGRAM main\n"
        "VAR f : fb; u : ARRAY[1..2] OF STRING[3]; END_VAR\nf(t := u);\nEND_PROGRAM\n",
        6, "ARRAY[1..2] OF STRING[3] is not ARRAY[1..2] OF STRING"},
    {"inOutStringLongerThanTheVariable",
        "FUNCTION_BLOCK fb\nVAR_IN_OUT t : STRING[10]; END_VAR\nt := 'abcdefghij';\nEND_FUNCTION_BLOCK\nPROGRAM main\n"
        "VAR f : fb; u : STRING[3]; w : STRING[10]; END_VAR\nf(t := w);\nf(t := u);\nEND_PROGRAM\n",
        8, "in-out parameter T of FB is a STRING[10], longer than the STRING[3] given"},
    {"inOutStringOfAFunction",
        "FUNCTION f : INT\nVAR_IN_OUT t : STRING; END_VAR\nf := 1;\nEND_FUNCTION\nPROGRAM main\n"
        "VAR u : STRING[3]; x : INT; END_VAR\nx := f(u);\nEND_PROGRAM\n",
        7, "in-out parameter T of F is a STRING, longer than the STRING[3] given"},
    {"constantIndexOfTheSecondDimension",
        "PROGRAM main\nVAR a : ARRAY[1..3, 0..1] OF INT; x : INT; END_VAR\nx := a[1, 1];\nx := a[3, 2];\nEND_PROGRAM\n", 4,
        "index 2 is outside the range 0..1"},
    {"enumBaseNotInteger", "TYPE\n  E : REAL (a := 1);\nEND_TYPE\n", 2,
        "the base type of enumeration 'E' must be an integer type of at most 32 bits, not REAL"},
};

// Pairs of a name and a text, as compileText takes its library. The file is read from the source
// tree but passed under a name outside /b, so its messages cannot be mistaken for the program's.
std::vector<std::pair<std::string, std::string>> standardLibrary()
{
    const std::string path = std::string(NOXA_SOURCE_DIR) + "/platform/runtime/iec/lib/standard_fbs.st";
    return {{"/lib/standard_fbs.st", readFile(path)}};
}

// Empty; it gives TEST_P its ErrorCase parameter.
class ErrorLines : public ::testing::TestWithParam<ErrorCase>
{
};
} // namespace

// Compiles with the library, because some cases declare a TON, and accepts any message that has
// the right line and text.
TEST_P(ErrorLines, ReportedAtTheirLine)
{
    const ErrorCase &c = GetParam();
    TextOutput out;
    std::string src = std::string(c.source) + kConfig;
    CompileResult r = compileText("/b/plc.st", src, standardLibrary(), out);
    EXPECT_FALSE(r.ok);
    // the line form, or the range form of syntax errors that starts on the same line
    std::string want = "/b/plc.st:" + std::to_string(c.line) + ": error: ";
    std::string wantRange = "/b/plc.st:" + std::to_string(c.line) + "-";
    // The whole list is searched, since one mistake may bring further messages before the wanted
    // one.
    bool found = false;
    for (auto &m : r.messages)
        if ((m.rfind(want, 0) == 0 || m.rfind(wantRange, 0) == 0) && m.find(": error: ") != std::string::npos
            && m.find(c.text) != std::string::npos)
            found = true;
    // Gathered only to show what came instead when the check fails.
    std::string all;
    for (auto &m : r.messages)
        all += m + "\n";
    EXPECT_TRUE(found) << "wanted " << want << "... " << c.text << "\ngot:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Classes, ErrorLines, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<ErrorCase> &i) { return std::string(i.param.name); });

TEST(Diagnostics, SeveralErrorsInOneRun)
{
    TextOutput out;
    std::string src = "PROGRAM main\nVAR x : INT; END_VAR\nx := a;\nx := TRUE;\nx := (;\nx := b;\nEND_PROGRAM\n";
    CompileResult r = compileText("/b/plc.st", src + kConfig, {}, out);
    EXPECT_FALSE(r.ok);
    std::vector<int> lines;
    // Warnings are passed over. The path has no colon, so the number starts after the first one,
    // and stoi stops at the colon or dash behind it.
    for (auto &m : r.messages)
        if (m.find(": error: ") != std::string::npos)
            lines.push_back(std::stoi(m.substr(m.find(':') + 1))); // both forms start with the line
    // Equality also demands the order of the source and a single message for each line.
    EXPECT_EQ(lines, (std::vector<int> {3, 4, 5, 6}));
}

// The tokens are read as the parser goes: a bad character, a syntax error that
// skips the rest of its block and an error in the next block all count.
TEST(Diagnostics, ErrorsInSeveralDeclarationsOfOneRun)
{
    TextOutput out;
    std::string src = "FUNCTION_BLOCK a\nVAR x : INT; END_VAR\nx := 1 ` + 2;\nEND_FUNCTION_BLOCK\n"
                      "FUNCTION_BLOCK b\nVAR x : INT; END_VAR\nx := (;\nx := 2;\nEND_FUNCTION_BLOCK\n"
                      "PROGRAM main\nVAR x : INT; f : a; END_VAR\nf();\nx := y;\nEND_PROGRAM\n";
    CompileResult r = compileText("/b/plc.st", src + kConfig, {}, out);
    EXPECT_FALSE(r.ok);
    std::vector<int> lines;
    std::string all;
    for (auto &m : r.messages) {
        all += m + "\n";
        if (m.find(": error: ") != std::string::npos)
            lines.push_back(std::stoi(m.substr(m.find(':') + 1)));
    }
    // A second message from the damaged statements, or an error about f, would show up here as an
    // extra line.
    EXPECT_EQ(lines, (std::vector<int> {3, 7, 13})) << all;
}

// Columns count from 1 and include the last character: after two blanks x is in column 3, the plus
// sign in column 10, and THEN takes 13 to 16.
TEST(Diagnostics, SyntaxErrorsGiveTheColumnsOfTheToken)
{
    TextOutput out;
    CompileResult r
        = compileText("/b/plc.st", "PROGRAM main\nVAR x : INT; END_VAR\n  x := 1 +  THEN;\nEND_PROGRAM\n", {}, out);
    ASSERT_FALSE(r.ok);
    bool found = false;
    for (auto &m : r.messages)
        found = found || m.rfind("/b/plc.st:3-13..3-16: error: syntax error", 0) == 0;
    EXPECT_TRUE(found) << r.messages.back();
}

// The three bytes of the mark and the carriage returns must neither count as bad characters nor
// shift the line numbers.
TEST(Diagnostics, ByteOrderMarkAndWindowsLineEnds)
{
    TextOutput out;
    CompileResult r = compileText(
        "/b/plc.st", "\xEF\xBB\xBFPROGRAM main\r\nVAR x : INT; END_VAR\r\nx := y;\r\nEND_PROGRAM\r\n", {}, out);
    // Ends the test if the program compiled, as there would be no error to look for.
    ASSERT_FALSE(r.ok);
    bool found = false;
    for (auto &m : r.messages)
        found = found || m.rfind("/b/plc.st:3: error: undeclared identifier 'Y'", 0) == 0;
    EXPECT_TRUE(found);
    EXPECT_EQ(r.messages.size(), 2u); // the warning about the missing configuration, and the error
}

TEST(Diagnostics, WarningsDoNotFailTheBuild)
{
    TextOutput out;
    CompileResult r = compileText("/b/plc.st", "PROGRAM main\nVAR x : INT; END_VAR\nx := 1;\nEND_PROGRAM\n", {}, out);
    EXPECT_TRUE(r.ok);
    ASSERT_FALSE(r.messages.empty());
    // The size is checked just above, so the first message can be read.
    EXPECT_NE(r.messages[0].find("/b/plc.st:1: warning: "), std::string::npos);
}

// Both a source that cannot be read and a call without any argument end with status 1, which the
// calling build can test.
TEST(Diagnostics, ExitStatusOfTheCommandLine)
{
    // Arrays and not literals, because argv takes pointers to char that may be written.
    char prog[] = "iec2c", bad[] = "/nonexistent/plc.st";
    char *argv[] = {prog, bad};
    EXPECT_EQ(runCommandLine(2, argv), 1);
    char *none[] = {prog};
    EXPECT_EQ(runCommandLine(1, none), 1);
}

// The program's TON has no PT input, unlike the library's, and that shows which of the two was
// generated.
TEST(Diagnostics, ProgramPouReplacesTheLibraryPou)
{
    TextOutput out;
    std::string src = "FUNCTION_BLOCK TON\nVAR_INPUT IN : BOOL; END_VAR\nVAR_OUTPUT Q : BOOL; END_VAR\nQ := IN;\n"
                      "END_FUNCTION_BLOCK\nPROGRAM main\nVAR t : TON; END_VAR\nt(IN := TRUE);\nEND_PROGRAM\n";
    // The library must be given here, otherwise there would be nothing to replace and no warning.
    CompileResult r = compileText("/b/plc.st", src + kConfig, standardLibrary(), out);
    EXPECT_TRUE(r.ok);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_NE(r.messages[0].find("/b/plc.st:1: warning: 'TON' replaces the library POU"), std::string::npos);
    // The C structure is found from its end, where its name stands, and then backwards to the
    // nearest typedef, so the search for PT covers TON's members alone and not those of other
    // blocks.
    size_t end = out.header.find("} TON;");
    ASSERT_NE(end, std::string::npos);
    size_t begin = out.header.rfind("typedef struct {", end);
    // A PT found there would mean the library's declaration was still in use.
    EXPECT_EQ(out.header.substr(begin, end - begin).find("PT;"), std::string::npos); // the library's TON is gone
}

// Broken input never crashes or hangs the compiler: every cut of a real
// program either compiles or reports an error with a line.
TEST(Diagnostics, EveryTruncationOfAProgramIsReported)
{
    // A program with many kinds of declarations would be cut at many different places; the text is
    // read once and shortened anew in each round.
    const std::string full = readFile(std::string(NOXA_TEST_DATA_DIR) + "/externals_and_types.st");
    auto lib = standardLibrary();
    // Cut lengths 0, 7, 14 and so on. The step keeps the number of compiles down, and as 7 is odd
    // the cuts drift through words and lines instead of falling on the same columns.
    for (size_t n = 0; n < full.size(); n += 7) {
        TextOutput out;
        CompileResult r = compileText("/b/plc.st", full.substr(0, n), lib, out);
        // A cut can leave a complete program behind, and then there is no error to ask for.
        if (r.ok)
            continue;
        // A refusal needs at least one error with the path of the program; a message without a
        // place, or one about the library, does not count.
        bool located = false;
        for (auto &m : r.messages)
            if (m.rfind("/b/plc.st:", 0) == 0 && m.find(": error: ") != std::string::npos)
                located = true;
        EXPECT_TRUE(located) << "cut at " << n;
    }
}

// Nesting far beyond what a person writes is refused with its own message,
// never by a stack overflow of the parser or the code generator.
TEST(Diagnostics, DeepNestingIsRefusedAtTheLimit)
{
    // Writes open n times, then mid, then close n times, so nested(2, "(", "x", ")") gives ((x)).
    // An empty close suits prefix operators such as NOT.
    auto nested = [](int n, const std::string &open, const std::string &mid, const std::string &close) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += open;
        s += mid;
        for (int i = 0; i < n; ++i)
            s += close;
        return s;
    };
    // 8000 additions in a row contain no bracket, but each one takes the sum before it as its left
    // operand, so the expression is as deep as it is long and falls under the same limit.
    std::string chain = "x";
    for (int i = 0; i < 8000; ++i)
        chain += " + x";
    // 6000 levels are more than eleven times the limit of 512, in an expression, in statements
    // and, below, in a prefix operator.
    const std::string deepParens = "x := " + nested(6000, "(", "x", ")") + ";\n";
    const std::string deepIfs = nested(6000, "IF b THEN\n", "x := 1;\n", "END_IF;\n");
    const std::string deepNot = "b := " + nested(6000, "NOT ", "b", "") + ";\n";
    // Each form is compiled on its own, so that the message of one cannot stand in for another.
    for (const std::string &body : {deepParens, deepIfs, deepNot, "x := " + chain + ";\n"}) {
        TextOutput out;
        CompileResult r = compileText("/b/plc.st",
            "PROGRAM main\nVAR x : INT; b : BOOL; END_VAR\n" + body + "END_PROGRAM\n" + kConfig, {}, out);
        EXPECT_FALSE(r.ok);
        bool found = false;
        // The message is what counts: a plain syntax error would also fail the compile without
        // showing that the limit was applied.
        for (auto &m : r.messages)
            found = found || m.find("too many nested levels (limit is 512)") != std::string::npos;
        EXPECT_TRUE(found) << body.substr(0, 40);
    }
    // below the limit the same forms compile
    for (const std::string &body : {"x := " + nested(100, "(", "x", ")") + ";\n",
             nested(100, "IF b THEN\n", "x := 1;\n", "END_IF;\n")}) {
        // 100 levels of brackets and of IF stay under the limit and must pass, which also proves
        // that the generated forms are correct programs.
        TextOutput out;
        CompileResult r = compileText("/b/plc.st",
            "PROGRAM main\nVAR x : INT; b : BOOL; END_VAR\n" + body + "END_PROGRAM\n" + kConfig, {}, out);
        EXPECT_TRUE(r.ok) << (r.messages.empty() ? "" : r.messages.back());
    }
}

// Bytes no tool writes: every run ends with located errors, none with a signal.
TEST(Diagnostics, HostileBytesAreReported)
{
    // The bytes run through 0x80 to 0xBF, which in UTF-8 only continue a character, so none of the
    // 20000 starts one.
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += char(0x80 + i % 64);
    // After the stray bytes come a comment that is never closed, an incomplete address in a
    // program without an end, and an array over the whole signed 64-bit range, whose 2^64 elements
    // are one more than an unsigned 64-bit count can hold.
    for (const std::string &src : {bytes, std::string("PROGRAM main /*"), std::string("PROGRAM p\nx := %I*;\n"),
             std::string("TYPE A : ARRAY[-9223372036854775808..9223372036854775807] OF INT; END_TYPE\n")}) {
        TextOutput out;
        CompileResult r = compileText("/b/plc.st", src, {}, out);
        EXPECT_FALSE(r.ok);
    }
}

// Characters that start no token: one message for each run of them, which
// never quotes a part of a character; a file gives at most 100 messages and
// says how many more there were.
TEST(Diagnostics, RunsOfBadCharactersGiveOneMessageEach)
{
    // 300000 letters of two bytes each make the 600000 bytes named in the expected message.
    std::string accents;
    for (int i = 0; i < 300000; ++i)
        accents += "\xC3\xA9";
    // A short run is quoted, with a two-byte letter kept whole; a very long run, one that is not
    // valid UTF-8 and one of control characters are described by their number of bytes instead. An
    // operator, a bracket or a blank ends a run, so the last case gives three messages for one
    // line.
    const struct
    {
        std::string body;
        // Full messages in order, not parts of them.
        std::vector<std::string> want;
    } cases[] = {
        {"x := 1 ?! ;\n", {"/b/plc.st:3: error: unexpected characters '?!'"}},
        {"x := 1; $\n", {"/b/plc.st:3: error: unexpected character '$'"}},
        {"x\xC3\xA9 := 1;\n", {"/b/plc.st:3: error: unexpected character '\xC3\xA9'"}},
        {accents + "\n", {"/b/plc.st:3: error: unexpected characters: 600000 bytes of text that is no name, number or "
                           "operator"}},
        {"x := 1; \xFF\xFE\xC3 ;\n",
            {"/b/plc.st:3: error: unexpected characters: 3 bytes that are not valid UTF-8"}},
        {"x := 1; \x01\x02\n", {"/b/plc.st:3: error: unexpected characters: 2 bytes of text that is no name, number "
                                  "or operator"}},
        // a run ends at an operator or a space: each run its message
        {"x := 1 ?(2); \xC3\xA9 \xC3\xBC;\n",
            {"/b/plc.st:3: error: unexpected character '?'", "/b/plc.st:3: error: unexpected character '\xC3\xA9'",
                "/b/plc.st:3: error: unexpected character '\xC3\xBC'"}},
    };
    for (auto &c : cases) {
        TextOutput out;
        CompileResult r
            = compileText("/b/plc.st", "PROGRAM main\nVAR x : INT; END_VAR\n" + c.body + "END_PROGRAM\n" + kConfig, {}, out);
        EXPECT_FALSE(r.ok);
        std::vector<std::string> got;
        // Errors that follow from the damaged statement but do not say "unexpected" are left out
        // of the comparison.
        for (auto &m : r.messages)
            if (m.find("unexpected") != std::string::npos)
                got.push_back(m);
        EXPECT_EQ(got, c.want) << c.body.substr(0, 40);
    }
    // one bad character on each of 5 000 lines
    std::string lines;
    for (int i = 0; i < 5000; ++i)
        lines += "x := 1; \xC3\xA9\n";
    TextOutput out;
    CompileResult r = compileText("/b/plc.st", "PROGRAM main\nVAR x : INT; END_VAR\n" + lines + "END_PROGRAM\n" + kConfig, {}, out);
    // 100 messages and the summary. ASSERT, because the next checks read entries 99 and 100.
    ASSERT_EQ(r.messages.size(), 101u);
    EXPECT_EQ(r.messages[99], "/b/plc.st:102: error: unexpected character '\xC3\xA9'");
    EXPECT_EQ(r.messages[100],
        "/b/plc.st:103: error: 4900 more messages of this file from this line on are not shown (at most 100 a file)");
}

// A message quotes at most the start of a name, literal or address, however
// long the program's word is; words of a usual length stay whole.
TEST(Diagnostics, MessagesQuoteABoundedPrefixOfLongWords)
{
    // A million characters each, so a message that quoted the whole word could not stay under the
    // 400 allowed below.
    const std::string name(1000000, 'N'), digits(1000000, '7');
    // Each case brings the long word into a different message: names, a type, a stray token, a
    // number, an address, a second declaration and a function.
    const struct
    {
        const char *what;
        std::string source;
        int line;
        // Shows that the beginning of the word is kept, with its opening quote where it has one.
        std::string start; // of the quoted word
    } cases[] = {
        {"undeclared name", "PROGRAM main\nVAR x : INT; END_VAR\nx := " + name + " + 1;\nEND_PROGRAM\n", 3, "'NNN"},
        {"unknown type", "PROGRAM main\nVAR x : " + name + "; END_VAR\nEND_PROGRAM\n", 2, "'NNN"},
        {"unexpected token", "PROGRAM main\nVAR x : INT; END_VAR\nx := 1 " + name + ";\nEND_PROGRAM\n", 3, "'NNN"},
        {"integer literal", "PROGRAM main\nVAR x : INT; END_VAR\nx := " + digits + ";\nEND_PROGRAM\n", 3, "'777"},
        {"address", "PROGRAM main\nVAR x AT %IX0." + digits + " : BOOL; END_VAR\nEND_PROGRAM\n", 2, "%IX0.777"},
        {"duplicate", "PROGRAM main\nVAR " + name + " : INT;\n " + name + " : INT; END_VAR\nEND_PROGRAM\n", 3, "'NNN"},
        {"function", "PROGRAM main\nVAR x : INT; END_VAR\nx := " + name + "(1);\nEND_PROGRAM\n", 3, "'NNN"},
    };
    for (auto &c : cases) {
        // Adds the case to any failure inside the loop, as the checks on the messages do not name
        // it themselves.
        SCOPED_TRACE(c.what);
        TextOutput out;
        CompileResult r = compileText("/b/plc.st", c.source + kConfig, {}, out);
        EXPECT_FALSE(r.ok);
        bool found = false;
        std::string all;
        for (auto &m : r.messages) {
            // Holds for every message of the run and not just the expected one; the failure text
            // is cut too, or it would print the million characters.
            EXPECT_LT(m.size(), 400u) << m.substr(0, 400);
            // No colon after the line number, so that the plain form and the form with columns
            // both match. The three dots prove that the word was cut.
            found = found
                || (m.rfind("/b/plc.st:" + std::to_string(c.line), 0) == 0 && m.find(c.start) != std::string::npos
                    && m.find("...") != std::string::npos);
            all += m.substr(0, 400) + "\n";
        }
        EXPECT_TRUE(found) << all;
    }
    // the marks that close a cut word stay; words of the bound stay whole
    const std::string longest(Diagnostics::kQuotedMost, 'a'), longer = longest + "b";
    // One letter over kQuotedMost is enough for a cut. What stays is the opening quote and
    // kQuotedMost - 1 letters, then the dots, then the closing quote and comma. Two long words in
    // one message are each cut on their own.
    EXPECT_EQ(Diagnostics::bounded("type '" + longer + "' and '" + longer + "',"),
        "type '" + longest.substr(0, longest.size() - 1) + "...' and '" + longest.substr(0, longest.size() - 1)
            + "...',");
    // Words of exactly kQuotedMost letters, here without quotes, come back unchanged.
    EXPECT_EQ(Diagnostics::bounded("name " + longest + " is " + longest), "name " + longest + " is " + longest);
}

// The single-resource form: TASK and PROGRAM directly inside CONFIGURATION.
TEST(Diagnostics, SingleResourceConfigurationCompiles)
{
    TextOutput out;
    CompileResult r = compileText("/b/plc.st",
        "PROGRAM main\nVAR x : INT; END_VAR\nx := x + 1;\nEND_PROGRAM\nCONFIGURATION Cell\n"
        "  TASK fast(INTERVAL := T#10ms, PRIORITY := 1);\n  PROGRAM inst WITH fast : main;\nEND_CONFIGURATION\n",
        {}, out);
    ASSERT_TRUE(r.ok) << (r.messages.empty() ? "" : r.messages.back());
    // The path has only the configuration and the instance, CELL.INST, with no resource name
    // between them; the semicolons on both sides make the field match whole.
    EXPECT_NE(out.variables.find(";CELL.INST;MAIN;"), std::string::npos) << out.variables;
    // Variables hang below the instance in the same shortened path.
    EXPECT_NE(out.variables.find(";CELL.INST.X;"), std::string::npos) << out.variables;
}
