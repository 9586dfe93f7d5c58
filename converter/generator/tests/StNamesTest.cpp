/*
 * Pins down which texts count as names, direct addresses, types, task intervals and string values,
 * and how a refusal reads. The Is functions answer yes or no for lists of good and bad texts,
 * while the Check functions throw a PLCGenException whose text names the place. One keyword table
 * drives both keyword tests: caseForms spells a word in four ways, and each spelling goes to
 * generator::IsStKeyword and, through refusal, to CheckIdentifier, so the two must agree. The last
 * tests fix the wording and result code of the converter's report and the base class by which the
 * exception can be caught.
 */
#include "StNames.h"
#include "ExpressionCheck.h"
#include "PLCGenException.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace plcgen;

TEST(StNames, DirectAddresses)
{
    // The size letter may be missing, as in %I0, but digits must follow, joined by single dots.
    for (const char *ok : {"%IX0.0", "%QW1", "%MD10.2", "%I0", "%ML3.4.5"})
        EXPECT_TRUE(IsDirectAddress(ok)) << ok;
    for (const char *bad : {"", "%", "%IX", "%AX0", "%IX0.", "%IX0..1", "IX0.0", "%IX0.0;", "%IX0.0 x"})
        EXPECT_FALSE(IsDirectAddress(bad)) << bad;
}

TEST(StNames, TypeTexts)
{
    // Array bounds and string lengths may be names or products of them, and a length may stand in
    // round or square brackets.
    for (const char *ok : {"INT", "MyType", "STRING[20]", "ARRAY [0..9] OF INT", "ARRAY [1..2,-3..3] OF T_1",
             "ARRAY [1..cCount,0..cCount * 2] OF INT", "STRING(20)", "WSTRING(cLen * 2)", "ARRAY [0..1] OF STRING(8)", "STRING[x]",
             "WSTRING[cLen * 2]", "ARRAY [0..1] OF STRING[8]"})
        EXPECT_TRUE(IsTypeText(ok)) << ok;
    // A length belongs to string types alone, so INT(20) is refused; calls, indexing and
    // semicolons inside brackets are refused too.
    for (const char *bad :
        {"", "INT;", "ARRAY [0..] OF INT", "ARRAY [0..9] OF", "A B", "STRING[]", "STRING[a[1]]", "INT\n", "ARRAY [1..x; y] OF INT",
            "ARRAY [1..f(2)] OF INT", "STRING()", "INT(20)", "STRING(1); x : INT; (2)", "STRING(a[1])"})
        EXPECT_FALSE(IsTypeText(bad)) << bad;
}

TEST(StNames, Intervals)
{
    EXPECT_TRUE(IsTaskInterval("T#100ms"));
    EXPECT_TRUE(IsTaskInterval("t#1s500ms"));
    EXPECT_FALSE(IsTaskInterval("T#1s);x:=1;("));
    EXPECT_FALSE(IsTaskInterval("100"));
}

TEST(StNames, LocatedErrors)
{
    try {
        CheckIdentifier("pou[main]", "variable", "x := 1");
        FAIL();
    } catch (const PLCGenException &e) {
        EXPECT_STREQ(e.what(), "pou[main] Invalid variable name [x := 1]");
    }
    EXPECT_NO_THROW(CheckAddress("pou[main]", "variable x", "%QX0.1"));
    EXPECT_THROW(CheckTypeText("pou[main]", "variable x", "INT := 5"), PLCGenException);
}

namespace {

// Every word the compiler reads as a keyword, never as a name.
const char *const keywords[] = {"IF", "THEN", "ELSIF", "ELSE", "END_IF", "CASE", "OF", "END_CASE", "FOR", "TO", "BY",
    "DO", "END_FOR", "WHILE", "END_WHILE", "REPEAT", "UNTIL", "END_REPEAT", "EXIT", "RETURN", "VAR", "VAR_INPUT",
    "VAR_OUTPUT", "VAR_IN_OUT", "VAR_EXTERNAL", "VAR_GLOBAL", "VAR_TEMP", "END_VAR", "CONSTANT", "RETAIN", "NON_RETAIN",
    "AT", "PROGRAM", "END_PROGRAM", "FUNCTION", "END_FUNCTION", "FUNCTION_BLOCK", "END_FUNCTION_BLOCK", "TYPE",
    "END_TYPE", "STRUCT", "END_STRUCT", "ARRAY", "CONFIGURATION", "END_CONFIGURATION", "RESOURCE", "END_RESOURCE", "ON",
    "TASK", "WITH", "AND", "OR", "XOR", "NOT", "MOD", "TRUE", "FALSE"};

std::string upper(std::string s)
{
    for (auto &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Looks in the table itself, so that the test does not ask IsStKeyword which words it may skip.
bool isKeyword(const std::string &word)
{
    for (const char *k : keywords) {
        if (upper(word) == k)
            return true;
    }
    return false;
}

// The keyword as written upper, lower, and in two alternating cases.
std::vector<std::string> caseForms(const std::string &word)
{
    // Expects upper case, as in the table: IF gives IF, if, If and iF. Underscores and digits stay
    // as they are.
    std::string lower = word, mixed = word, other = word;
    for (size_t i = 0; i < word.size(); ++i) {
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
        (i % 2 ? mixed : other)[i] = lower[i];
    }
    return {word, lower, mixed, other};
}

// An empty result means the name was accepted. An exception of another type is not caught here and
// fails the test.
std::string refusal(const std::string &name)
{
    try {
        CheckIdentifier("pou[p]", "variable", name, 3);
    } catch (const PLCGenException &e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(StNames, KeywordsAreRefusedInAnyCase)
{
    for (const char *keyword : keywords) {
        for (const auto &form : caseForms(keyword)) {
            EXPECT_TRUE(generator::IsStKeyword(form)) << form;
            EXPECT_EQ(refusal(form), "line 3: pou[p] The variable name [" + form + "] is a keyword of Structured Text");
        }
    }
}

// A letter more or less at either end, or one letter changed, makes a name again.
TEST(StNames, NearKeywordsAreNames)
{
    for (const std::string keyword : keywords) {
        // For IF these are IFX, ZIF, IF1, IF_A, F, I, QF and IQ.
        std::vector<std::string> near = {keyword + "X", "Z" + keyword, keyword + "1", keyword + "_A", keyword.substr(1),
            keyword.substr(0, keyword.size() - 1), "Q" + keyword.substr(1),
            keyword.substr(0, keyword.size() - 1) + "Q"};
        for (const auto &word : near) {
            if (word.empty() || isKeyword(word))
                continue; // "XOR" less its first letter is "OR"
            for (const auto &form : caseForms(word)) {
                EXPECT_FALSE(generator::IsStKeyword(form)) << form;
                EXPECT_EQ(refusal(form), "") << form;
            }
        }
    }
    for (const char *name : {"ENDIF", "END_IFF", "VAR_INPUTS", "VAR_INPU", "INPUT", "FUNCTION_BLOCKS",
             "END_FUNCTION_BLOCKS", "TRUEE", "FALS", "I", "O", "A", "ELSEIF", "END_CONFIGURATIONS"})
        EXPECT_FALSE(generator::IsStKeyword(name)) << name;
    // Only ASCII letters have a case: a byte above them is no letter of a keyword.
    for (const char *text : {"\xc9"
                             "F",
             "I\xc6",
             "END\x7f"
             "IF",
             "", "_"})
        EXPECT_FALSE(generator::IsStKeyword(text)) << text;
}

TEST(StNames, StringValuesAreQuotedAndEscaped)
{
    // A value already in quotes is not quoted twice. A $ that begins an escape is kept, but one at
    // the very end is doubled, since it would otherwise escape the closing quote.
    EXPECT_EQ(QuoteStringValue("abc", '\''), "'abc'");
    EXPECT_EQ(QuoteStringValue("'abc'", '\''), "'abc'");
    EXPECT_EQ(QuoteStringValue("it's", '\''), "'it$'s'");
    EXPECT_EQ(QuoteStringValue("a$N", '\''), "'a$N'");
    EXPECT_EQ(QuoteStringValue("a$", '\''), "'a$$'");
    EXPECT_EQ(QuoteStringValue("say \"x\" now", '"'), "\"say $\"x$\" now\"");
}

#include "ConverterReport.h"

TEST(ConverterReport, VerdictLines)
{
    // Errors come first among the arguments but last in the text, after the warnings; an error
    // turns the code from 0 to -1.
    auto ok = FormatReport({}, {"PROGRAM[main] No body defined"});
    EXPECT_EQ(ok.first, 0);
    EXPECT_EQ(ok.second, "warning: PROGRAM[main] No body defined\nProgram was successfully generated!");
    auto bad = FormatReport({"No project opened"}, {"w"});
    EXPECT_EQ(bad.first, -1);
    EXPECT_EQ(bad.second, "warning: w\nerror: No project opened\nCan't generate program to file!");
    EXPECT_EQ(FormatValidationReport(12, "Element 'x': it's wrong"), "(12, \"Element 'x': it's wrong\")");
}

TEST(PLCGenException, IsTheControllersFatalError)
{
    try {
        throw PLCGenException("pou[a] x");
    } catch (const plcconv::FatalGenerationError &e) {
        EXPECT_STREQ(e.what(), "pou[a] x");
    }
}
