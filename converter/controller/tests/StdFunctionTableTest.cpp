/*
 * Tests how the table of standard functions is turned from semicolon-separated text into
 * categories of blocks. Most cases put a few function rows behind a fixed header and run them
 * through the two steps, text to table and table to categories; the later ones add the index by
 * block name. The last case reads the real data file to make sure that the rules tested on small
 * rows also hold there.
 */
#include "StdFunctionTable.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace plcconv;

namespace {

// The text has two sections, each opened by its heading: first the names of typed inputs, here G
// and K, then the functions. It ends right after the second heading, so that rows can be appended
// directly.
const char *kHeader = "Standard_functions_variables_types;name;type;comment\n"
                      ";G;BOOL;selector\n"
                      ";K;ANY_INT;selector\n"
                      ";;;\n"
                      "\n"
                      "Standard_functions_type;name;baseinputnumber;inputs;outputs;comment;extensible;filter\n";

std::vector<BlockCategory> Read(const std::string &functions)
{
    std::istringstream in(std::string(kHeader) + functions);
    CsvTable table = csv_file_to_table(in);
    return get_standard_funtions(table);
}

} // namespace

// A word found in the signature map is a named input; any other is taken as a type and gets a
// made-up name. With the base number 1, two types become IN1 and IN2, with 0 the first is IN0, and
// a single unnamed input is plain IN. Named inputs do not use up a number: in (G,ANY,ANY) from 0
// the rest are IN0 and IN1.
TEST(StdFunctionTable, InputTranslation)
{
    std::map<std::string, std::string> sig = {{"G", "BOOL"}};
    auto two = csv_input_translate("( ANY_NUM , ANY_NUM )", sig, 1);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], (BlockParameter {"IN1", "ANY_NUM", "none"}));
    EXPECT_EQ(two[1].name, "IN2");
    EXPECT_EQ(csv_input_translate("(ANY_NUM,ANY_NUM)", sig, 0)[0].name, "IN0");
    auto sel = csv_input_translate("(G, ANY)", sig, 1);
    EXPECT_EQ(sel[0], (BlockParameter {"G", "BOOL", "none"}));
    EXPECT_EQ(sel[1].name, "IN");
    auto mux = csv_input_translate("(G,ANY,ANY)", sig, 0);
    EXPECT_EQ(mux[0].name, "G");
    EXPECT_EQ(mux[1].name, "IN0");
    EXPECT_EQ(mux[2].name, "IN1");
}

TEST(StdFunctionTable, ConversionExpansionCounts)
{
    // The second row leaves its category empty and so joins the one before it, which is why a
    // single category is expected.
    auto cats = Read("\"Type conversion\";*_TO_**;1;(ANY);ANY;\"Data type conversion\";no;ANY_TO_ANY\n"
                     ";*_TO_BCD_**;1;(ANY_UINT);ANY_NBIT;\"Conversion to BCD\";no;ANY_TO_BCD\n");
    ASSERT_EQ(cats.size(), 1u);
    EXPECT_EQ(cats[0].name, "Type conversion");
    size_t toAny = 0, toBcd = 0;
    bool intToReal = false;
    for (const auto &d : cats[0].list) {
        // This is asked first and the rest counted as plain conversions, since a BCD name also
        // contains "_TO_".
        if (d.name.find("_TO_BCD_") != std::string::npos)
            ++toBcd;
        else
            ++toAny;
        intToReal = intToReal || (d.name == "INT_TO_REAL" && d.inputs[0].type == "INT" && d.outputs[0].type == "REAL");
    }
    EXPECT_EQ(toAny, 368u);
    EXPECT_EQ(toBcd, 4u);
    EXPECT_TRUE(intToReal);
}

TEST(StdFunctionTable, NotIsKeptGenericAndExpandedOncePerType)
{
    auto cats = Read("\"Bitwise\";NOT;1;(ANY_BIT);ANY_BIT;\"Negation\";no;\n");
    std::vector<std::string> names;
    for (const auto &d : cats.at(0).list)
        names.push_back(d.name);
    // One row gives six blocks: the generic NOT, which keeps ANY_BIT as its input type, and one
    // for each of the five bit types.
    EXPECT_EQ(names, (std::vector<std::string> {"NOT", "NOT_BOOL", "NOT_BYTE", "NOT_WORD", "NOT_DWORD", "NOT_LWORD"}));
    EXPECT_EQ(cats[0].list[0].inputs[0].type, "ANY_BIT");
}

TEST(StdFunctionTable, IndexCommentAndUsage)
{
    // The row without a name adds no block. Of the first comment only the quoted part is kept, so
    // "Addition" remains of the longer text, while the unquoted comment stays whole.
    auto cats = Read("\"Arithmetic\";ADD;1;(ANY_NUM, ANY_NUM);ANY_NUM;\"Addition\" of numbers;yes;\n"
                     ";;1;;;;;\n"
                     "\"Other\";ADD;1;(ANY_NUM, ANY_NUM);ANY_NUM;plain;no;\n");
    auto index = IndexStdBlocks(cats);
    // ADD occurs in two categories but is listed once in the order; its entry holds both blocks,
    // each beside the name of its category.
    ASSERT_EQ(index.order, (std::vector<std::string> {"ADD"}));
    const auto &list = index.entries.at("ADD");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, "Arithmetic");
    EXPECT_EQ(list[0].second->comment, "Addition");
    EXPECT_TRUE(list[0].second->extensible);
    EXPECT_EQ(list[1].second->comment, "plain");
    EXPECT_EQ(list[0].second->usage, "\n (ANY_NUM:IN1, ANY_NUM:IN2) => (ANY_NUM:OUT)");
}

TEST(StdFunctionTable, BrokenTablesFail)
{
    // In turn: a function before any category, an extensible field that is neither yes nor no, and
    // a base number that is no number. The text after them lacks the function section altogether.
    EXPECT_THROW(Read(";ADD;1;(ANY_NUM);ANY_NUM;x;no;\n"), StdLibraryError);
    EXPECT_THROW(Read("\"A\";ADD;1;(ANY_NUM);ANY_NUM;x;maybe;\n"), StdLibraryError);
    EXPECT_THROW(Read("\"A\";ADD;x1;(ANY_NUM);ANY_NUM;x;no;\n"), StdLibraryError);
    std::istringstream in("nothing here\n");
    CsvTable table = csv_file_to_table(in);
    EXPECT_THROW(get_standard_funtions(table), StdLibraryError);
}

TEST(StdFunctionTable, SharedDataFileReads)
{
    std::ifstream in(std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen/iec_std.csv");
    ASSERT_TRUE(in.good());
    CsvTable table = csv_file_to_table(in);
    auto cats = get_standard_funtions(table);
    auto index = IndexStdBlocks(cats);
    EXPECT_TRUE(index.entries.count("INT_TO_REAL"));
    EXPECT_TRUE(index.entries.count("ADD"));
    // Not every pair of types has a conversion: the filters leave this one out.
    EXPECT_FALSE(index.entries.count("TIME_TO_DATE"));
}
