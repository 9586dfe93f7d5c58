/*
 * Tests the type questions on their own, with a small map in place of a project. The query object
 * gets a function from a type name to its direct base and follows that chain itself, so the map
 * holds both a chain of two steps and a ring.
 */
#include "DataTypeQueries.h"

#include <gtest/gtest.h>
#include <map>

using namespace plcconv;

namespace {

DataTypeQueries Queries()
{
    // Speed leads to MyInt and on to INT, so a right answer needs two steps. Ring1 and Ring2 name
    // each other and have no end.
    static const std::map<std::string, std::string> bases = {
        {"MyInt", "INT"},
        {"Speed", "MyInt"},
        {"Colour", "ENUM"},
        {"Point", "STRUCT"},
        {"Ring1", "Ring2"},
        {"Ring2", "Ring1"},
        {"Text", "STRING"},
    };
    // The map is static, so the function needs no capture and stays valid after Queries has
    // returned.
    return DataTypeQueries([](const std::string &n) -> std::optional<std::string> {
        auto it = bases.find(n);
        if (it == bases.end())
            return std::nullopt;
        return it->second;
    });
}

} // namespace

TEST(DataTypeQueries, BaseTypes)
{
    auto q = Queries();
    EXPECT_EQ(q.GetBaseType("ANY_NUM"), "ANY_NUM");
    EXPECT_EQ(q.GetBaseType("Speed"), "INT");
    EXPECT_EQ(q.GetBaseType("Text"), "STRING");
    EXPECT_FALSE(q.GetBaseType("Colour")); // ENUM is no type of its own
    EXPECT_FALSE(q.GetBaseType("Unknown"));
    EXPECT_FALSE(q.GetBaseType("Ring1")); // a ring ends, it does not recurse
    EXPECT_EQ(DataTypeQueries::GetBaseTypes().size(), 20u);
}

TEST(DataTypeQueries, TypeTests)
{
    auto q = Queries();
    EXPECT_TRUE(q.IsOfType("Speed", std::string("ANY_INT")));
    // ENUM stands outside the ANY hierarchy, so Colour is no ANY, yet it is of type ENUM by plain
    // equality.
    EXPECT_FALSE(q.IsOfType("Colour", std::string("ANY")));
    EXPECT_TRUE(q.IsOfType("Colour", std::string("ENUM")));
    // The relation runs one way: ANY is the wider type and is not an ANY_NUM.
    EXPECT_FALSE(q.IsOfType("ANY", std::string("ANY_NUM")));
    EXPECT_FALSE(q.IsOfType("Ring1", std::string("INT")));
    EXPECT_FALSE(q.IsOfType("Unknown", std::string("ANY")));
    EXPECT_TRUE(q.IsOfType("Unknown", std::nullopt));
    EXPECT_TRUE(q.IsNumType("BOOL"));
    EXPECT_FALSE(q.IsNumType("TIME"));
    EXPECT_TRUE(DataTypeQueries::IsEndType(std::nullopt));
    EXPECT_FALSE(DataTypeQueries::IsEndType(std::string("ANY_INT")));
}
