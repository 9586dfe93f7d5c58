/*
 * Checks how simple types are built from restrictions, lists and unions, by running small schema
 * texts through the reducers. The helpers wrap declarations into a schema and reduce it; a test
 * then either compares the error message in full or takes the resulting record and calls its
 * extract, check, initial and generate functions. Types that build on each other are declared in
 * one text, base first. The last test calls the facet map and writer functions directly, without a
 * schema.
 */
#include "XsdFacets.h"
#include "XsdTestSupport.h"

#include <gtest/gtest.h>

using namespace xsdtest;

namespace {

// The base and the facets are pasted in as XML without escaping. As the result is one complete
// declaration, two calls can be joined to derive "T" from "B".
std::string restriction(const std::string &base, const std::string &facets, const std::string &name = "T")
{
    return "<xsd:simpleType name=\"" + name + "\"><xsd:restriction base=\"" + base + "\">" + facets
        + "</xsd:restriction></xsd:simpleType>";
}

// The factory handle is local, so the tests go on using the record and its functions after this
// call has let go of it.
RecordPtr simpleType(const std::string &declarations, const std::string &name = "T")
{
    auto factory = reduce(schemaText(declarations));
    return definition(*factory, name);
}

std::string failure(const std::string &declarations)
{
    return errorOf([&] { reduce(schemaText(declarations)); });
}

// Goes through the record's own function, so the facets of the type apply to the text and a
// refused text throws.
Value extract(const RecordPtr &type, const std::string &text)
{
    return callExtract(type->get("extract"), Value(text), false);
}

// The facets are pasted between the restriction tags, and the message has to match word for word.
struct FacetCase
{
    const char *base;
    const char *facets;
    const char *message;
};

class FacetChecks : public ::testing::TestWithParam<FacetCase>
{
};

TEST_P(FacetChecks, GiveTheirMessages)
{
    const FacetCase &c = GetParam();
    EXPECT_EQ(failure(restriction(c.base, c.facets)), c.message) << c.facets;
}

// Several pairs appear in both orders, since a conflict must be found whichever facet comes first.
// Equal bounds test the strict comparisons: minInclusive 10 with maxExclusive 10 leaves no value,
// and neither does minExclusive 3 with maxInclusive 3. The last row needs no facet, because the
// unknown base already fails.
INSTANTIATE_TEST_SUITE_P(Creation, FacetChecks,
    ::testing::Values(FacetCase {"xsd:string", "<xsd:length value=\"2\"/><xsd:enumeration value=\"a\"/>",
                          "\"enumeration\" facet can't be defined with another facet type!"},
        FacetCase {"xsd:string", "<xsd:enumeration value=\"a\"/><xsd:length value=\"2\"/>",
            "\"enumeration\" facet can't be defined with another facet type!"},
        FacetCase {"xsd:string", "<xsd:pattern value=\"a\"/><xsd:enumeration value=\"a\"/>",
            "\"enumeration\" facet can't be defined with another facet type!"},
        FacetCase {"xsd:string", "<xsd:minLength value=\"5\"/><xsd:maxLength value=\"3\"/>",
            "\"minLength\" must be lesser than or equal to \"maxLength\"!"},
        FacetCase {"xsd:string", "<xsd:maxLength value=\"3\"/><xsd:minLength value=\"5\"/>",
            "\"minLength\" must be lesser than or equal to \"maxLength\"!"},
        FacetCase {"xsd:string", "<xsd:length value=\"1\"/><xsd:length value=\"1\"/>",
            "\"length\" facet can't be defined two times!"},
        FacetCase {"xsd:string", "<xsd:length value=\"1\"/><xsd:minLength value=\"1\"/>",
            "\"length\" and \"minLength\" facets can't be defined at the same time!"},
        FacetCase {"xsd:string", "<xsd:maxLength value=\"1\"/><xsd:length value=\"1\"/>",
            "\"length\" and \"maxLength\" facets can't be defined at the same time!"},
        FacetCase {"xsd:string", "<xsd:totalDigits value=\"3\"/>",
            "\"totalDigits\" facet can't be defined for \"string\" type!"},
        FacetCase {"xsd:decimal", "<xsd:fractionDigits value=\"6\"/><xsd:totalDigits value=\"5\"/>",
            "\"fractionDigits\" must be lesser than or equal to \"totalDigits\"!"},
        FacetCase {"xsd:integer", "<xsd:minInclusive value=\"10\"/><xsd:maxExclusive value=\"10\"/>",
            "\"minInclusive\" must be lesser than \"maxExclusive\"!"},
        FacetCase {"xsd:integer", "<xsd:maxInclusive value=\"3\"/><xsd:minInclusive value=\"4\"/>",
            "\"minInclusive\" must be lesser than or equal to \"maxInclusive\"!"},
        FacetCase {"xsd:integer", "<xsd:minExclusive value=\"3\"/><xsd:maxInclusive value=\"3\"/>",
            "\"minExclusive\" must be lesser than \"maxInclusive\"!"},
        FacetCase {"xsd:integer", "<xsd:minExclusive value=\"3\"/><xsd:minInclusive value=\"4\"/>",
            "\"minExclusive\" and \"minInclusive\" facets can't be defined at the same time!"},
        FacetCase {"xsd:integer", "<xsd:maxInclusive value=\"3\"/><xsd:maxExclusive value=\"4\"/>",
            "\"maxExclusive\" and \"maxInclusive\" facets can't be defined at the same time!"},
        FacetCase {"xsd:integer", "<xsd:minInclusive value=\"a\"/>", "\"a\" isn't a valid integer!"},
        FacetCase {"xsd:string", "<xsd:maxLength/>", "A value must be defined for the \"maxLength\" facet!"},
        FacetCase {"xsd:string", "<xsd:length value=\"-1\"/>", "\"-1\" isn't greater or equal to 0!"},
        FacetCase {"xsd:decimal", "<xsd:totalDigits value=\"0\"/>", "\"0\" isn't greater than 0!"},
        FacetCase {"xsd:string", "<xsd:whiteSpace value=\"keep\"/>", "\"keep\" isn't a valid value for value!"},
        FacetCase {"tns:missing", "", "\"tns:missing\" isn't defined!"}));

// A derived type may narrow its base but not widen it, and each rule is tried with a base "B" and
// a type "T" derived from it.
TEST(SimpleTypeCreation, FacetsOfBaseTypes)
{
    // Repeating the same value 10 is refused too: once fixed, the facet can't be given again at
    // all.
    EXPECT_EQ(failure(restriction("xsd:string", "<xsd:maxLength value=\"10\" fixed=\"true\"/>", "B")
                  + restriction("tns:B", "<xsd:maxLength value=\"10\"/>")),
        "\"maxLength\" facet is fixed on base type!");
    // A minimum of 1 would let in texts of one character that the base, with its minimum of 2,
    // refuses.
    EXPECT_EQ(failure(restriction("xsd:string", "<xsd:minLength value=\"2\"/>", "B")
                  + restriction("tns:B", "<xsd:minLength value=\"1\"/>")),
        "\"minLength\" can't be lesser than \"minLength\" defined in base type!");
    // Here the widening is at the other end: 12 is above the 10 of the base.
    EXPECT_EQ(failure(restriction("xsd:string", "<xsd:maxLength value=\"10\"/>", "B")
                  + restriction("tns:B", "<xsd:maxLength value=\"12\"/>")),
        "\"maxLength\" can't be greater than \"maxLength\" defined in base type!");
    EXPECT_EQ(failure(restriction("xsd:string", "<xsd:length value=\"2\"/>", "B")
                  + restriction("tns:B", "<xsd:length value=\"3\"/>")),
        "\"length\" can't be different from \"length\" defined in base type!");
    // The base list has whiteSpace "collapse" without declaring it, which "preserve" would loosen.
    EXPECT_EQ(failure("<xsd:simpleType name=\"L\"><xsd:list itemType=\"xsd:int\"/></xsd:simpleType>"
                  + restriction("tns:L", "<xsd:whiteSpace value=\"preserve\"/>")),
        "\"whiteSpace\" is incompatible with \"whiteSpace\" defined in base type!");
    // The final attribute of the base forbids the derivation itself, so it fails even without a
    // facet.
    EXPECT_EQ(failure("<xsd:simpleType name=\"B\" final=\"restriction\"><xsd:restriction base=\"xsd:string\"/>"
                      "</xsd:simpleType>"
                  + restriction("tns:B", "")),
        "Base type can't be derivated by restriction!");
    // Raising the minimum from 2 to 4 narrows the type, so it is accepted and the new value
    // replaces the inherited one.
    RecordPtr t = simpleType(restriction("xsd:string", "<xsd:minLength value=\"2\"/>", "B")
        + restriction("tns:B", "<xsd:minLength value=\"4\"/>"));
    EXPECT_EQ(xsd::facetValue(t->get("facets").toRecord(), "minLength"), Value(4));
}

TEST(SimpleTypeCreation, RestrictionWithoutFacetsKeepsTheBase)
{
    RecordPtr t = simpleType(restriction("xsd:string", ""));
    EXPECT_EQ(t->get("basename"), Value("string"));
    EXPECT_TRUE(t->get("generate") == builtin("string")->get("generate"));
    RecordPtr facets = t->get("facets").toRecord();
    EXPECT_EQ(facets->fields().size(), 6u);
    // Compares the records by identity. A derived type has a facet map of its own, so filling in
    // its facets can't change the builtin type that other types share.
    EXPECT_NE(facets, builtin("string")->get("facets").toRecord());
    // All six facet names are present although none is set; a facet without a value reads as None.
    for (const auto &[name, pair] : facets->fields())
        EXPECT_TRUE(xsd::facetValue(facets, name).isNone()) << name;
    EXPECT_TRUE(t->get("doc").isList());
}

TEST(SimpleTypeCreation, EnumerationValues)
{
    RecordPtr t = simpleType(restriction(
        "xsd:string", "<xsd:enumeration value=\"a\"/><xsd:enumeration value=\"b\"/><xsd:enumeration value=\"c\"/>"));
    RecordPtr facets = t->get("facets").toRecord();
    EXPECT_EQ(facets->fields().items().front().first, "enumeration");
    // The three enumeration elements are gathered into one facet whose value is a list, in
    // document order, which also makes "a" the initial value below.
    EXPECT_EQ(xsd::facetValue(facets, "enumeration").toList()->size(), 3u);
    EXPECT_EQ(t->get("initial")(), Value("a"));
    EXPECT_EQ(errorOf([&] { extract(t, "d"); }), "\"d\" not in enumerated values");
    EXPECT_TRUE(callCheck(t->get("check"), Value("b")));
    // The check refuses by returning false, while extract throws for the same value.
    EXPECT_FALSE(callCheck(t->get("check"), Value("d")));
}

TEST(SimpleTypeCreation, LengthsPatternsAndWhiteSpace)
{
    RecordPtr three = simpleType(restriction("xsd:string", "<xsd:length value=\"3\"/>"));
    EXPECT_EQ(errorOf([&] { extract(three, "ab"); }), "value must have a length of 3");
    // The initial value has to meet the length facet, so it is made of three blanks rather than
    // being the empty string of the base.
    EXPECT_EQ(three->get("initial")(), Value("   "));

    RecordPtr digits = simpleType(restriction("xsd:string", "<xsd:pattern value=\"[0-9]+\"/>"));
    EXPECT_EQ(errorOf([&] { extract(digits, "12a"); }), "value doesn't follow the pattern [0-9]+");
    EXPECT_EQ(extract(digits, "12\n"), Value("12\n"));
    EXPECT_EQ(extract(digits, ""), Value(""));
    EXPECT_FALSE(callCheck(digits->get("check"), Value("12a")));

    // Several patterns in one restriction are alternatives: "12" fails the first and matches the
    // second, which is enough. The message then lists them all, joined by commas.
    RecordPtr two
        = simpleType(restriction("xsd:string", "<xsd:pattern value=\"[a-z]+\"/><xsd:pattern value=\"[0-9]+\"/>"));
    EXPECT_EQ(errorOf([&] { extract(two, "A1"); }), "value doesn't follow any of the patterns [a-z]+,[0-9]+");
    EXPECT_EQ(extract(two, "12"), Value("12"));

    // The facets are applied in the order of the schema. " ab" has three characters, so it passes
    // the length check here and is collapsed to "ab" afterwards.
    RecordPtr lengthFirst
        = simpleType(restriction("xsd:string", "<xsd:length value=\"3\"/><xsd:whiteSpace value=\"collapse\"/>"));
    EXPECT_EQ(extract(lengthFirst, " ab"), Value("ab"));
    // With the order turned round, the text is collapsed first and the remaining two characters
    // fail the length of 3.
    RecordPtr collapseFirst
        = simpleType(restriction("xsd:string", "<xsd:whiteSpace value=\"collapse\"/><xsd:length value=\"3\"/>"));
    EXPECT_EQ(errorOf([&] { extract(collapseFirst, " ab"); }), "value must have a length of 3");
}

TEST(SimpleTypeCreation, BoundsAndInitialValues)
{
    RecordPtr five = simpleType(restriction("xsd:integer", "<xsd:minInclusive value=\"5\"/>"));
    EXPECT_EQ(errorOf([&] { extract(five, "4"); }), "value must be greater than or equal to 5");
    EXPECT_EQ(five->get("initial")(), Value(5));
    // The initial value is 0 where the bounds allow it, otherwise the allowed number nearest to
    // it: minExclusive 0 gives 1, maxExclusive 0 gives -1 and maxInclusive -2 gives -2. The last
    // row gives the upper bound first to show that the order doesn't matter: 0 lies below the
    // range 10 to 20, so 10 is taken.
    struct Case
    {
        const char *facets;
        int initial;
    } cases[] = {{"<xsd:minInclusive value=\"-3\"/>", 0}, {"<xsd:minExclusive value=\"0\"/>", 1},
        {"<xsd:maxExclusive value=\"0\"/>", -1}, {"<xsd:maxInclusive value=\"-2\"/>", -2},
        {"<xsd:maxInclusive value=\"3\"/>", 0},
        {"<xsd:maxInclusive value=\"20\"/><xsd:minInclusive value=\"10\"/>", 10}};
    for (const auto &c : cases)
        EXPECT_EQ(simpleType(restriction("xsd:integer", c.facets))->get("initial")(), Value(c.initial)) << c.facets;
    // Equal inclusive bounds are valid and leave exactly one value, 10; so 11 gets past the lower
    // bound and fails on the upper one.
    RecordPtr range = simpleType(restriction("xsd:integer",
        "<xsd:minInclusive value=\"10\"/>"
        "<xsd:maxInclusive value=\"10\"/>"));
    EXPECT_EQ(errorOf([&] { extract(range, "11"); }), "value must be lesser than or equal to 10");
    RecordPtr digits = simpleType(restriction("xsd:decimal", "<xsd:fractionDigits value=\"2\"/>"));
    EXPECT_EQ(extract(digits, "1.2345"), Value(1.2345));
}

TEST(SimpleTypeCreation, ListsAndUnions)
{
    RecordPtr list = simpleType("<xsd:simpleType name=\"T\"><xsd:list itemType=\"xsd:integer\"/></xsd:simpleType>");
    EXPECT_EQ(list->get("basename"), Value("list"));
    // Runs of white space count as one separator, so the two blanks and the tab give three items
    // and no empty ones.
    EXPECT_EQ(extract(list, "1  2\t3"), Value(List {Value(1), Value(2), Value(3)}));
    // An empty text is read as a list with one empty item, which the integer type refuses. The
    // string list further down accepts it and gives a list holding "". The initial value, in
    // contrast, has no items.
    EXPECT_EQ(errorOf([&] { extract(list, ""); }), "\"\" isn't a valid integer!");
    EXPECT_EQ(list->get("initial")(), Value(List {}));
    EXPECT_TRUE(callCheck(list->get("check"), Value(List {})));
    RecordPtr facets = list->get("facets").toRecord();
    EXPECT_EQ(facets->fields().size(), 6u);
    EXPECT_EQ(xsd::facetValue(facets, "whiteSpace"), Value("collapse"));
    RecordPtr strings = simpleType("<xsd:simpleType name=\"T\"><xsd:list itemType=\"xsd:string\"/></xsd:simpleType>");
    EXPECT_EQ(extract(strings, ""), Value(List {Value("")}));

    // Members are tried in their declared order: "12" is taken as an integer before string gets a
    // chance, and "ab" falls through to string.
    RecordPtr either
        = simpleType("<xsd:simpleType name=\"T\"><xsd:union memberTypes=\"xsd:integer xsd:string\"/></xsd:simpleType>");
    EXPECT_EQ(extract(either, "12"), Value(12));
    EXPECT_EQ(extract(either, "ab"), Value("ab"));
    EXPECT_EQ(callGenerate(either->get("generate"), Value(true)), "true");
    EXPECT_EQ(either->get("facets").toRecord()->fields().size(), 2u);
    // A union starts with the initial value of its first member, so reordering memberTypes changes
    // it.
    EXPECT_TRUE(either->get("initial") == builtin("integer")->get("initial"));
    // When no member accepts the text, the error is the one of the union and not that of the last
    // member tried.
    RecordPtr numbers
        = simpleType("<xsd:simpleType name=\"T\"><xsd:union memberTypes=\"xsd:int xsd:byte\"/></xsd:simpleType>");
    EXPECT_EQ(errorOf([&] { extract(numbers, "ab"); }), "\"ab\" isn't valid for type defined for union!");
}

TEST(SimpleTypeCreation, ListAndUnionReducers)
{
    // The annotation is taken out of the children, so the list counts as having no item type.
    EXPECT_EQ(failure("<xsd:simpleType name=\"T\"><xsd:list><xsd:annotation/></xsd:list></xsd:simpleType>"),
        "No base type has been defined for list!");
    EXPECT_EQ(failure("<xsd:simpleType name=\"T\"><xsd:list itemType=\"xsd:int\"><xsd:simpleType>"
                      "<xsd:restriction base=\"xsd:int\"/></xsd:simpleType></xsd:list></xsd:simpleType>"),
        "Only one base type can be defined for restriction!");
    EXPECT_EQ(failure("<xsd:simpleType name=\"T\"><xsd:union/></xsd:simpleType>"),
        "No base type has been defined for union!");
    // Inline types come after the named ones. "true" fails as int and is then read as a boolean;
    // were string tried earlier, it would stay a text.
    RecordPtr three = simpleType("<xsd:simpleType name=\"T\"><xsd:union memberTypes=\"xsd:int xsd:boolean\">"
                                 "<xsd:simpleType><xsd:restriction base=\"xsd:string\"/></xsd:simpleType>"
                                 "</xsd:union></xsd:simpleType>");
    EXPECT_EQ(extract(three, "x"), Value("x"));
    EXPECT_EQ(extract(three, "true"), Value(true));
}

TEST(SimpleTypeCreation, FacetMapsAndWriters)
{
    RecordPtr a = xsd::GenerateDictFacets({"pattern", "whiteSpace", "enumeration"});
    RecordPtr b = xsd::GenerateDictFacets({"pattern", "whiteSpace", "enumeration"});
    // Each call has to make a new map, because the types fill in their own values. The names keep
    // the order in which they were given.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->fields().items()[1].first, "whiteSpace");
    Value gen = xsd::GenerateSimpleTypeXMLText([](const Value &v) { return xsd::GenerateSimpleTypeFunction(v); });
    EXPECT_EQ(callGenerate(gen, Value(5)), "5");
    // Given a name, the writer adds the tags, two blanks for each indent level and a closing line
    // feed; without one it returns just the text.
    EXPECT_EQ(callGenerate(gen, Value(5), Value("count"), 2), "    <count>5</count>\n");
    EXPECT_EQ(callGenerate(gen, Value("a<&b")), "a<&b");
}

} // namespace
