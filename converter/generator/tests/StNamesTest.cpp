#include "StNames.h"
#include "PLCGenException.h"

#include <gtest/gtest.h>

using namespace plcgen;

TEST(StNames, DirectAddresses)
{
    for (const char *ok : {"%IX0.0", "%QW1", "%MD10.2", "%I0", "%ML3.4.5"})
        EXPECT_TRUE(IsDirectAddress(ok)) << ok;
    for (const char *bad : {"", "%", "%IX", "%AX0", "%IX0.", "%IX0..1", "IX0.0", "%IX0.0;", "%IX0.0 x"})
        EXPECT_FALSE(IsDirectAddress(bad)) << bad;
}

TEST(StNames, TypeTexts)
{
    for (const char *ok : {"INT", "MyType", "STRING[20]", "ARRAY [0..9] OF INT", "ARRAY [1..2,-3..3] OF T_1",
             "ARRAY [1..cCount,0..cCount * 2] OF INT", "STRING(20)", "WSTRING(cLen * 2)", "ARRAY [0..1] OF STRING(8)"})
        EXPECT_TRUE(IsTypeText(ok)) << ok;
    for (const char *bad :
        {"", "INT;", "ARRAY [0..] OF INT", "ARRAY [0..9] OF", "A B", "STRING[x]", "INT\n", "ARRAY [1..x; y] OF INT",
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

TEST(StNames, StringValuesAreQuotedAndEscaped)
{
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
