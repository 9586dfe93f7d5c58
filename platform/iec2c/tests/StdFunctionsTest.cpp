/*
 * Checks the table of standard functions: that the text compiled in equals the CSV in the source
 * tree, that its functions are implemented, and how its rows expand into named and typed
 * signatures. The tests of the content read one shared table through StdFunctions::builtin(). The
 * error test loads its own text into a separate object, so the shared table stays as it is.
 */
#include "StdFunctions.h"
#include "CodeGen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace iec2c;

TEST(StdFunctions, BuiltInTableIsTheSharedFile)
{
    std::ifstream in(std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen/iec_std.csv");
    ASSERT_TRUE(in);
    std::ostringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), std::string(iecStdCsvText));
}

TEST(StdFunctions, EveryFunctionOfTheTableIsImplemented)
{
    const auto &all = StdFunctions::builtin().all();
    // An empty or cut table would let the loop below pass without checking much.
    ASSERT_GT(all.size(), 400u);
    for (auto &f : all)
        EXPECT_TRUE(isStdFunctionImplemented(f)) << f.name;
}

TEST(StdFunctions, ConversionsExpandAsTheConverterDoes)
{
    int conversions = 0;
    for (auto &f : StdFunctions::builtin().all())
        if (f.baseName == "TO")
            ++conversions;
    EXPECT_EQ(conversions, 368); // every ordered pair except those among TIME, DATE, TOD, DT
    EXPECT_EQ(StdFunctions::builtin().find("INT_TO_REAL").size(), 1u);
    EXPECT_TRUE(StdFunctions::builtin().find("TIME_TO_DATE").empty());
    // The BCD forms pair types of equal width: USINT goes with BYTE and UINT with WORD, so USINT
    // to WORD has no entry.
    EXPECT_EQ(StdFunctions::builtin().find("USINT_TO_BCD_BYTE").size(), 1u);
    EXPECT_EQ(StdFunctions::builtin().find("WORD_BCD_TO_UINT").size(), 1u);
    EXPECT_TRUE(StdFunctions::builtin().find("USINT_TO_BCD_WORD").empty());
}

TEST(StdFunctions, SignatureNamesAndNumberedInputs)
{
    auto left = StdFunctions::builtin().find("LEFT");
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(left[0]->inputs.size(), 2u);
    EXPECT_EQ(left[0]->inputs[0].name, "IN");
    EXPECT_EQ(left[0]->inputs[1].name, "L");
    auto sel = StdFunctions::builtin().find("SEL");
    ASSERT_EQ(sel[0]->inputs.size(), 3u);
    EXPECT_EQ(sel[0]->inputs[0].name, "G");
    EXPECT_EQ(sel[0]->inputs[1].name, "IN0");
    EXPECT_EQ(sel[0]->inputs[2].name, "IN1");
    auto add = StdFunctions::builtin().find("ADD");
    EXPECT_TRUE(add[0]->extensible);
    // ADD numbers its inputs from 1, so index 1 is IN2, while SEL starts at IN0.
    EXPECT_EQ(add[0]->inputs[1].name, "IN2");
    for (const char *n : {"NOT_BOOL", "NOT_BYTE", "NOT_WORD", "NOT_DWORD", "NOT_LWORD"}) {
        auto f = StdFunctions::builtin().find(n);
        ASSERT_EQ(f.size(), 1u) << n;
        EXPECT_EQ(f[0]->inputs[0].type, f[0]->outType);
    }
}

TEST(StdFunctions, TableErrors)
{
    StdFunctions t;
    std::string err;
    EXPECT_FALSE(t.load("nothing here\n", err));
    // The ABS row has an empty first cell and no row before it opens a category, so load must
    // refuse it.
    EXPECT_FALSE(t.load("Standard_functions_variables_types;name;type\n;;;\n"
                        "Standard_functions_type;name;baseinputnumber;inputs;outputs;comment;extensible;filter\n"
                        ";ABS;1;(ANY_NUM);ANY_NUM;x;no;\n",
        err));
    EXPECT_EQ(err, "First function must be in a category");
}
