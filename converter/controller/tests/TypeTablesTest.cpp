/*
 * Pins down the fixed tables of elementary types: which type belongs to which generic one, in what
 * order the subtypes are listed, and the value ranges and location types. It also covers the rule
 * for identifiers.
 */
#include "TypeTables.h"

#include <gtest/gtest.h>

using namespace plcconv;

TEST(TypeTables, IsOfTypeFollowsTheHierarchy)
{
    struct Case
    {
        const char *type;
        const char *reference;
        bool expected;
    } cases[] = {
        {"INT", "ANY_NUM", true},
        {"BOOL", "ANY_NBIT", false},
        {"TIME", "ANY_NUM", false},
        {"ANY_INT", "ANY_NUM", true},
        {"ANY", "ANY_ELEMENTARY", false},
        {"MyType", "MyType", true},
        {"SINT", "ANY", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsOfType(c.type, std::string(c.reference)), c.expected) << c.type << " " << c.reference;
    // No reference type accepts even an unknown name. An unknown name also matches itself, as
    // MyType does above, but compared with any other type it throws instead of answering false.
    EXPECT_TRUE(IsOfType("NotAType", std::nullopt));
    EXPECT_THROW(IsOfType("MyType", std::string("ANY")), UnknownTypeError);
}

TEST(TypeTables, SubTypesKeepTheHierarchyOrder)
{
    using V = std::vector<std::string>;
    // The order is part of the expectation, since whole vectors are compared. It holds only
    // concrete types, so generic names such as ANY_INT must not appear in a result.
    V all = {"BOOL", "SINT", "INT", "DINT", "LINT", "USINT", "UINT", "UDINT", "ULINT", "REAL", "LREAL", "TIME", "DATE",
        "TOD", "DT", "STRING", "BYTE", "WORD", "DWORD", "LWORD"};
    EXPECT_EQ(GetSubTypes(std::string("ANY")), all);
    EXPECT_EQ(GetSubTypes(std::nullopt), all);
    EXPECT_EQ(GetSubTypes(std::string("ANY_ELEMENTARY")), all);
    EXPECT_EQ(GetSubTypes(std::string("ANY_DATE")), (V {"DATE", "TOD", "DT"}));
    EXPECT_EQ(GetSubTypes(std::string("ANY_NBIT")), (V {"BYTE", "WORD", "DWORD", "LWORD"}));
    // The ten numeric types and TIME.
    EXPECT_EQ(GetSubTypes(std::string("ANY_MAGNITUDE")).size(), 11u);
    // A concrete type is its own only subtype, while ANY_DERIVED and WSTRING have none.
    EXPECT_EQ(GetSubTypes(std::string("INT")), (V {"INT"}));
    EXPECT_TRUE(GetSubTypes(std::string("ANY_DERIVED")).empty());
    EXPECT_TRUE(GetSubTypes(std::string("WSTRING")).empty());
    EXPECT_EQ(TypeHierarchy_list().size(), 33u);
}

TEST(TypeTables, IdentifierRule)
{
    // A newline at the very end is accepted, as the last name shows. Underscores may neither stand
    // in pairs nor end a name, so "_" alone fails too.
    for (const char *ok : {"a", "_1", "Abc_1", "x_y_z", "main\n"})
        EXPECT_TRUE(TestIdentifier(ok)) << ok;
    for (const char *bad : {"", "1a", "__a", "a__b", "a_", "a b", "\xc3\xa4", "a;b", "a:=1", "_"})
        EXPECT_FALSE(TestIdentifier(bad)) << bad;
}

TEST(TypeTables, RangesAndLocations)
{
    EXPECT_EQ(DataTypeRange().at("SINT").first, -128);
    // The upper bound is the largest unsigned 64-bit value, so it is compared as unsigned.
    EXPECT_EQ(static_cast<unsigned long long>(DataTypeRange().at("ULINT").second), UINT64_MAX);
    EXPECT_EQ(LOCATIONDATATYPES().at(2).first, "W");
    EXPECT_EQ(LOCATIONDATATYPES().at(2).second.back(), "WSTRING");
    EXPECT_STREQ(DefaultType, "DINT");
    EXPECT_EQ(ANY_TO_ANY_FILTERS().at("ANY_TO_ANY").size(), 24u);
}
