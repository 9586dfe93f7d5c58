/*
 * Checks block lookup by name and input types, over a small function table parsed from text and
 * one made-up project POU. The fixture runs the real reader and indexer, so a change in table
 * parsing can break these tests too. The second test covers the marking of counter inputs.
 */
#include "BlockLookup.h"
#include "TypeTables.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace plcconv;

namespace {

// The index points into categories of the same object, so a copy of this struct would still refer
// to the original's descriptions.
struct Library
{
    std::vector<BlockCategory> categories;
    StdBlockIndex index;
    Library()
    {
        // The ";;" row closes the signature section. ABS has an empty first cell and so joins
        // "Arith", while ADD appears in both categories to give two overloads.
        std::istringstream in("Standard_functions_variables_types;name;type\n;;\n"
                              "Standard_functions_type;name;baseinputnumber;inputs;outputs;comment;extensible;filter\n"
                              "\"Arith\";ADD;1;(ANY_NUM, ANY_NUM);ANY_NUM;add;yes;\n"
                              ";ABS;1;(ANY_NUM);ANY_NUM;abs;no;\n"
                              "\"Time\";ADD;1;(TIME, TIME);TIME;add time;no;\n");
        CsvTable table = csv_file_to_table(in);
        categories = get_standard_funtions(table);
        index = IndexStdBlocks(categories);
    }
};

// Makes MyInt behave as INT, standing in for a user-defined type that IsOfType alone does not
// know.
bool UserTypeTest(const std::string &t, const std::string &r)
{
    if (t == "MyInt")
        return IsOfType("INT", r);
    return IsOfType(t, r);
}

std::optional<BlockInfos> Pou(const std::string &name)
{
    if (name != "Motor")
        return std::nullopt;
    BlockInfos b;
    b.name = "Motor";
    b.type = "functionBlock";
    b.inputs = {{"speed", "INT", "none"}, {"on", "BOOL", "none"}};
    return b;
}

} // namespace

TEST(BlockLookup, LibraryOverloadsAndProjectPous)
{
    Library lib;
    auto abs = GetBlockType(lib.index, "ABS", BlockInputs::undefined(), UserTypeTest, Pou);
    ASSERT_TRUE(abs);
    EXPECT_EQ(abs->inputs[0].type, "ANY_NUM");
    // ADD has two overloads, so a lookup with undefined inputs is expected to find nothing, unlike
    // ABS with its single entry.
    EXPECT_FALSE(GetBlockType(lib.index, "ADD", BlockInputs::undefined(), UserTypeTest, Pou));
    auto generic = GetBlockType(lib.index, "ADD", BlockInputs::whatever(), UserTypeTest, Pou);
    ASSERT_TRUE(generic);
    EXPECT_EQ(generic->inputs[1].name, "IN2");
    // The merged result is expected to widen its types to ANY; the check on the index below shows
    // that this happens on a copy.
    EXPECT_EQ(generic->inputs[1].type, "ANY");
    EXPECT_EQ(generic->outputs[0].type, "ANY");
    EXPECT_EQ(lib.index.entries.at("ADD")[0].second->inputs[0].type, "ANY_NUM"); // library untouched

    EXPECT_EQ(
        GetBlockType(lib.index, "ADD", BlockInputs::of({"TIME", "TIME"}), UserTypeTest, Pou)->comment, "add time");
    // Three inputs fit the two declared ones because the "Arith" ADD is extensible; ANY is
    // accepted as an input type here.
    EXPECT_EQ(
        GetBlockType(lib.index, "ADD", BlockInputs::of({"MyInt", "ANY", "INT"}), UserTypeTest, Pou)->comment, "add");
    EXPECT_EQ(GetBlockType(lib.index, "ADD", BlockInputs::of({}), UserTypeTest, Pou)->comment, "add");
    EXPECT_FALSE(GetBlockType(lib.index, "ADD", BlockInputs::of({"BOOL"}), UserTypeTest, Pou));

    EXPECT_TRUE(GetBlockType(lib.index, "Motor", BlockInputs::undefined(), UserTypeTest, Pou));
    EXPECT_TRUE(GetBlockType(lib.index, "Motor", BlockInputs::of({"INT", "BOOL"}), UserTypeTest, Pou));
    // For a project POU, by contrast, ANY does not stand in for BOOL.
    EXPECT_FALSE(GetBlockType(lib.index, "Motor", BlockInputs::of({"INT", "ANY"}), UserTypeTest, Pou));
    EXPECT_FALSE(GetBlockType(lib.index, "Nothing", BlockInputs::whatever(), UserTypeTest, Pou));
    // A null POU lookup must be tolerated and leave only the library to search.
    EXPECT_FALSE(GetBlockType(lib.index, "Motor", BlockInputs::whatever(), UserTypeTest, nullptr));
}

// Only CU is expected to turn rising: R is no counting input, and the lower-case "cd" shows that
// names are compared with case.
TEST(BlockLookup, CounterInputsAreRising)
{
    BlockInfos ctu;
    ctu.inputs = {{"CU", "BOOL", "none"}, {"R", "BOOL", "none"}, {"cd", "BOOL", "none"}};
    auto marked = GetBlockInfos(ctu);
    EXPECT_EQ(marked.inputs[0].modifier, "rising");
    EXPECT_EQ(marked.inputs[1].modifier, "none");
    EXPECT_EQ(marked.inputs[2].modifier, "none");
}
