/*
 * Checks the tags that name the parts of a project, a letter and names joined by "::", in both
 * directions: how they are put together and which kind of element is read back from them.
 */
#include "TypesEnums.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace plcconv;

TEST(TypesEnums, TagNames)
{
    EXPECT_EQ(ComputeDataTypeName(""), "D::");
    EXPECT_EQ(ComputePouName("main"), "P::main");
    EXPECT_EQ(ComputeConfigurationResourceName("config", "res"), "R::config::res");
    EXPECT_EQ(ComputePouTransitionName("p", "t"), "T::p::t");
}

TEST(TypesEnums, ElementTypes)
{
    EXPECT_EQ(GetElementType(""), ITEM_CONFNODE);
    EXPECT_EQ(GetElementType("plain"), 25);
    EXPECT_EQ(GetElementType("D::"), ITEM_DATATYPE);
    // The letter before the first "::" decides; the number of parts after it does not matter.
    EXPECT_EQ(GetElementType("T::a::b::c"), ITEM_TRANSITION);
    EXPECT_EQ(GetElementType("R::c::r"), ITEM_RESOURCE);
    // The letters are case-sensitive, and an unknown one throws.
    EXPECT_THROW(GetElementType("d::x"), std::out_of_range);
    EXPECT_THROW(GetElementType("X::x"), std::out_of_range);
}

TEST(TypesEnums, Tables)
{
    EXPECT_EQ(ITEMS_UNEDITABLE.size(), 9u);
    EXPECT_EQ(UNEDITABLE_NAMES.size(), 10u);
    EXPECT_EQ(UNEDITABLE_NAMES[2], "Function Blocks");
    EXPECT_EQ(VAR_CLASS_INFOS[3].second.first, "tempVars");
    EXPECT_EQ(POU_TYPES[1].second, ITEM_FUNCTIONBLOCK);
}
