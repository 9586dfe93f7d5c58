/*
 * Checks which class an element gets. The fixture fills a lookup table by hand with three classes
 * told apart by their structure patterns and gives it to a parser, which then resolves classes for
 * parsed and newly made elements by tag, parent and children. The remaining tests cover the
 * descriptions made from type facets and the errors for types that can't be built.
 */
#include "TestSchema.h"

#include "ElementClass.h"
#include "ElementClassLookUp.h"
#include "GeneratedClass.h"

#include <gtest/gtest.h>

using namespace xmlbinding;
using namespace testschema;

namespace {

// Overwrites the pattern the class would otherwise take from its base, so that candidates differ
// only in the children they accept.
ClassPtr patterned(const std::string &name, const std::string &pattern)
{
    auto cls = std::make_shared<ElementClass>(name, DefaultElementClass());
    cls->classmembers.set("StructurePattern", Value(ObjectPtr(compileRegex(pattern))));
    return cls;
}

class Lookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A takes exactly one "a", B exactly one "b" and C no children at all.
        A = patterned("A", "(?:a )$");
        B = patterned("B", "(?:b )$");
        C = patterned("C", "$");
        LookupEntry x;
        x.perParent = true;
        // B stands first on purpose: it is the fallback when no pattern fits and the candidate at
        // index 0.
        x.byParent.set(std::string("P"), Value(List {Value(B), Value(A)}));
        x.byParent.set(std::nullopt, Value(C));
        table.set("x", x);
        LookupEntry alias;
        alias.target = Value("x");
        table.set("alias", alias);
        // Two text targets that point at each other, which a lookup has to notice.
        LookupEntry c1, c2;
        c1.target = Value("c2");
        c2.target = Value("c1");
        table.set("c1", c1);
        table.set("c2", c2);
        parser = std::make_shared<XMLClassParser>();
        parser->set_element_class_lookup(std::make_unique<ElementClassLookUp>(table));
    }

    ClassPtr A, B, C;
    LookupTable table;
    XMLClassParserPtr parser;
};

} // namespace

TEST_F(Lookup, CandidatesAreChosenByTheirChildren)
{
    // The first x gets A although B is listed before it, because its child fits only A's pattern.
    Element root = parser->Loads("<P><x><a/></x><x><b/></x><x><q/></x><y/></P>");
    auto kids = root.children();
    EXPECT_EQ(&kids[0].elementClass(), A.get());
    EXPECT_EQ(&kids[1].elementClass(), B.get());
    EXPECT_EQ(&kids[2].elementClass(), B.get()) << "none matches: the first candidate";
    EXPECT_EQ(&kids[3].elementClass(), DefaultElementClass().get());
    Element lone = parser->Loads("<x/>");
    EXPECT_EQ(&lone.elementClass(), C.get()) << "the root takes the class for no parent";
    // Q has no slot in the entry for x. The class for no parent isn't used in its place, so x gets
    // the default class.
    Element under = parser->Loads("<Q><x/></Q>");
    EXPECT_EQ(&under.children()[0].elementClass(), DefaultElementClass().get());
}

TEST_F(Lookup, TextTargetsAndCycles)
{
    EXPECT_EQ(parser->ClassLookup->GetElementClass("alias", std::string("P")), Value(C))
        << "a text target is looked up again without parent";
    EXPECT_THROW(parser->ClassLookup->GetElementClass("c1"), ValueError);
    // An unknown tag returns the fallback passed as the last argument, here none.
    EXPECT_TRUE(parser->ClassLookup->GetElementClass("none", {}, Value()).isNone());
}

TEST_F(Lookup, PresetServesOneLookup)
{
    ElementClassLookUp &l = *parser->ClassLookup;
    // A preset is used up by the next lookup whatever its tag, so it can't leak into a later
    // element. Set for "x" it gives A once, and the next "x" is resolved from the table again.
    l.SetLookupResult("other", A);
    Element e = parser->makeelement("x");
    EXPECT_EQ(&e.elementClass(), C.get()) << "a preset for another tag is dropped";
    EXPECT_FALSE(l.ElementTag);
    l.SetLookupResult("x", A);
    EXPECT_EQ(&parser->makeelement("x").elementClass(), A.get());
    EXPECT_EQ(&parser->makeelement("x").elementClass(), C.get());
}

TEST_F(Lookup, CreateElementWithCandidates)
{
    // Under P there are two candidates, B and A, so leaving out the index is ambiguous. Valid
    // indices run from -2 to 1, negative ones counting from the end, and both 1 and -1 give A.
    EXPECT_THROW(parser->CreateElement("x", std::string("P")), ValueError);
    EXPECT_EQ(&parser->CreateElement("x", std::string("P"), 1).elementClass(), A.get());
    EXPECT_EQ(&parser->CreateElement("x", std::string("P"), -1).elementClass(), A.get());
    EXPECT_THROW(parser->CreateElement("x", std::string("P"), 2), ValueError);
    EXPECT_THROW(parser->CreateElement("x", std::string("P"), -3), ValueError);
    Element bare = parser->CreateElement("unknown");
    EXPECT_EQ(&bare.elementClass(), DefaultElementClass().get());
    EXPECT_TRUE(parser->CreateRoot().isNull()) << "no base class";
}

TEST(TypeDescriptions, LimitsAndEnumerations)
{
    // Every facet key is present, those not given holding none, so a test names only the facets it
    // is about.
    auto facets = [](std::initializer_list<std::pair<const char *, Value>> entries) {
        RecordPtr f = makeMap();
        for (const char *k : {"enumeration", "maxInclusive", "maxExclusive", "minInclusive", "minExclusive"})
            f->set(k, Value(List {Value(), Value(false)}));
        for (const auto &[k, v] : entries)
            f->set(k, Value(List {v, Value(false)}));
        return Value(f);
    };
    // For integers an exclusive limit is moved by one to an inclusive one: above 0 becomes a
    // minimum of 1, and below 100 becomes a maximum of 99. Inclusive limits stay as they are.
    Value limits = gettypeinfos("integer", facets({{"minExclusive", Value(0)}, {"maxInclusive", Value(10)}}));
    EXPECT_EQ(limits.toRecord()->get("min"), Value(1));
    EXPECT_EQ(limits.toRecord()->get("max"), Value(10));
    Value upper = gettypeinfos("integer", facets({{"maxExclusive", Value(100)}}));
    EXPECT_EQ(upper.toRecord()->get("max"), Value(99));
    EXPECT_TRUE(upper.toRecord()->get("min").isNone());
    // With no facet set there is nothing to describe, and the plain type name comes back.
    EXPECT_EQ(gettypeinfos("integer", facets({})), Value("integer"));
    Value enumerated
        = gettypeinfos("string", facets({{"enumeration", Value(List {Value("a"), Value("b"), Value("c")})}}));
    EXPECT_EQ(enumerated.toList()->size(), 3u);
}

TEST(UnsupportedShapes, FailWithTheirMessage)
{
    // Creates the classes for a single type and returns the error's text, or a marker if nothing
    // was thrown. Only ValueError is turned into text; an exception of another kind would fail the
    // test.
    auto build = [](RecordPtr type) {
        HandFactory f([type](HandFactory &g) {
            g.builtins();
            g.target("t", "urn:t");
            g.registerNamespace(std::string("t")).set("odd", Value(type));
        });
        try {
            f.CreateClasses();
        } catch (const ValueError &e) {
            return std::string(e.what());
        }
        return std::string("<no error>");
    };
    RecordPtr unnamedChoice = choice({Value(element("a", Value("xsd:string")))});
    unnamedChoice->remove("name");
    EXPECT_EQ(build(complexType({}, {Value(unnamedChoice)}, std::string("odd"))), "XSD structure not yet supported!");
    // A group record placed among the elements with a name but without choices.
    RecordPtr groupCopy = makeRecord(Value(int(ELEMENTSGROUP)));
    groupCopy->set("name", Value("content"));
    EXPECT_EQ(build(complexType({}, {Value(groupCopy)}, std::string("odd"))), "XSD structure not yet supported!");
    RecordPtr all = complexType({}, {Value(element("a", Value("xsd:string")))}, std::string("odd"));
    all->set("order", Value(false));
    EXPECT_EQ(build(all), "XSD structure not yet supported!");
    EXPECT_EQ(build(complexType({Value(attribute("a", Value("xsd:nothing"), "optional"))}, {}, std::string("odd"))),
        "Unknown element \"nothing\" for namespace \"xsd\"!");
}

TEST(UnsupportedShapes, SelfRequiringTypeEndsWithAnError)
{
    // The type requires a member of its own type. The parser is generated without complaint, and
    // the error comes only when an instance is created, since filling in the required member would
    // never end.
    auto parser = GenerateParser(std::make_shared<HandFactory>([](HandFactory &g) {
        g.builtins();
        g.target("t", "urn:t");
        g.registerNamespace(std::string("t"))
            .set("loop", Value(complexType({}, {Value(element("again", Value("t:loop")))}, std::string("loop"))));
    }),
        "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"/>");
    EXPECT_THROW(parser->CreateElement("loop"), ValueError);
}
