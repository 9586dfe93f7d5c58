/*
 * Tests classes made from type definitions that are put together by hand instead of being read
 * from an XSD text. A HandFactory runs a fill function that registers the definitions under a
 * prefix, GenerateParser turns them into a parser, and the tests create or load elements through
 * it. They cover inherited members, text held in a member called content, a type that contains
 * itself, and the first content of a choice.
 */
#include "TestSchema.h"

#include "ContentInfos.h"
#include "ElementClass.h"

#include <gtest/gtest.h>

using namespace xmlbinding;
using namespace testschema;

namespace {

// Holds no definitions, so what the parser knows comes from the fill function alone.
const char *kEmptySchema = "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"/>";

// The types refer to one another by prefixed name, such as t:Base, so the prefix set here must
// match the one in those strings. The table is held by reference: a copy would leave the factory
// without the definitions.
void fillDerived(HandFactory &f)
{
    f.builtins();
    f.target("t", "urn:d");
    DefinitionTable &t = f.registerNamespace(std::string("t"));
    t.set("Base",
        Value(complexType({Value(attribute("kind", Value("xsd:string"), "required"))},
            {Value(element("x", Value("xsd:string")))}, std::string("Base"))));
    t.set("Derived",
        Value(complexType(
            {}, {Value(element("z", Value("xsd:integer")))}, std::string("Derived"), std::string("t:Base"))));
    // A string element with the name "content" becomes the text of its owner, not a child element;
    // the label checks further down rely on it.
    RecordPtr content = element("content", Value("xsd:string"));
    t.set("label",
        Value(complexType(
            {Value(attribute("lang", Value("xsd:string"), "optional"))}, {Value(content)}, std::string("label"))));
    // The type of root is given in place and has no name. The elements d and l exist only inside
    // it, which is why a test has to name root as the parent to create a d.
    RecordPtr root = makeRecord(Value(int(ELEMENT)));
    root->set("name", Value("root"));
    root->set("elmt_type",
        Value(complexType({},
            {Value(element("d", Value("t:Derived"), 0, Value("unbounded"))),
                Value(element("l", Value("t:label"), 0))})));
    t.set("root", Value(root));
}

class Derived : public ::testing::Test
{
protected:
    void SetUp() override { parser = GenerateParser(std::make_shared<HandFactory>(fillDerived), kEmptySchema); }
    XMLClassParserPtr parser;
};

} // namespace

TEST_F(Derived, BaseMembersComeFirstAndAreReachable)
{
    Element d = parser->CreateElement("d", std::string("root"));
    ASSERT_EQ(d.elementClass().name(), "Derived");
    EXPECT_EQ(d.elementClass().parentClass()->name(), "Base");
    std::vector<std::string> tags;
    for (const auto &c : d.children())
        tags.push_back(c.getLocalTag());
    EXPECT_EQ(tags, (std::vector<std::string> {"x", "z"}));
    // A new element already carries its required attribute, with empty text.
    EXPECT_EQ(d.attribute("kind"), std::optional<std::string>(""));
    d.call("setx", {Value("hello")});
    d.call("setz", {Value(42)});
    EXPECT_EQ(d.call("getx"), Value("hello"));
    EXPECT_EQ(d.call("getz"), Value(42));
    // Child names are matched as one string, each followed by a blank, with the base part first.
    EXPECT_EQ(d.elementClass().structurePattern().pattern(), "(?:x )(?:z )$");
    // The lambda yields an empty string when nothing is thrown, so a silently accepted attribute
    // fails the comparison.
    EXPECT_EQ(std::string("'Derived' can't have an attribute 'nothing'."), [&] {
        try {
            d.set("nothing", Value(1));
        } catch (const MissingMemberError &e) {
            return std::string(e.what());
        }
        return std::string();
    }());
    d.call("setx", {Value("again")});
    EXPECT_EQ(d.children().front().getLocalTag(), "x") << "a base member keeps its place before the own ones";
}

TEST_F(Derived, DerivedElementsAreFoundUnderTheBaseParent)
{
    Element root
        = parser->Loads("<root xmlns=\"urn:d\"><d kind=\"k\"><x>a</x><z>1</z></d><l lang=\"en\">Hi</l></root>");
    Element d = root.children().at(0);
    EXPECT_EQ(d.elementClass().name(), "Derived");
    // Index 1 is z, whose simple type has no class of its own.
    EXPECT_EQ(d.children().at(1).elementClass().name(), "DefaultElementClass");
    Element l = root.call("getl").toElement();
    EXPECT_EQ(l.call("getcontent"), Value("Hi"));
    l.call("setcontent", {Value("Yo")});
    // Setting content rewrites the text of the element itself.
    EXPECT_EQ(l.text(), std::optional<std::string>("Yo"));
    EXPECT_EQ(l.call("getlang"), Value("en"));
    EXPECT_EQ(l.elementClass().structurePattern().pattern(), "(?:#text |#cdata-section )?$");
}

TEST(Recursion, DescribingASelfContainingTypeEndsWithAnError)
{
    auto parser = GenerateParser(std::make_shared<HandFactory>([](HandFactory &g) {
        g.builtins();
        g.target("t", "urn:r");
        // The inner node is optional, so creating one adds no child and the type isn't expanded
        // without end.
        g.registerNamespace(std::string("t"))
            .set("node", Value(complexType({}, {Value(element("next", Value("t:node"), 0))}, std::string("node"))));
    }),
        kEmptySchema);
    Element node = parser->CreateElement("node");
    EXPECT_TRUE(node.children().empty());
    node.call("addnext");
    EXPECT_EQ(node.call("getnext").toElement().elementClass().name(), "node") << "the type resolves on first use";
    // Describing the type follows it into itself, which has to end in an error instead of endless
    // recursion.
    EXPECT_THROW(node.call("getElementInfos", {Value("node")}), ValueError);
}

TEST(InitialContent, SequencesAndBounds)
{
    RecordPtr seq = makeRecord(Value("sequence"));
    seq->set(
        "elements", Value(List {Value(element("b", Value("xsd:string"))), Value(element("c", Value("xsd:integer")))}));
    seq->set("minOccurs", Value(2));
    seq->set("maxOccurs", Value(2));
    RecordPtr ch = choice({Value(seq), Value(element("a", Value("xsd:string")))});
    // The choice is captured as a pointer, so the record changed during parser generation is the
    // same one the test reads and edits afterwards.
    auto factory = std::make_shared<HandFactory>([ch](HandFactory &g) {
        g.builtins();
        g.target("t", "urn:i");
        g.registerNamespace(std::string("t")).set("holder", Value(complexType({}, {Value(ch)}, std::string("holder"))));
    });
    auto parser = GenerateParser(factory, kEmptySchema);
    Value initial = ch->get("elmt_type").toRecord()->get("initial")();
    std::vector<std::string> tags;
    // The "-" marks an element with no text at all, so "b=" proves that b has text and that it is
    // empty.
    for (const auto &e : *initial.toList())
        tags.push_back(e.toElement().getLocalTag() + "=" + e.toElement().text().value_or("-"));
    // The first alternative is used, repeated minOccurs times: two rounds of b and c, with
    // integers starting at 0.
    EXPECT_EQ(tags, (std::vector<std::string> {"b=", "c=0", "b=", "c=0"}));
    // The bound is read when initial is called, so a change made after the parser was built still
    // counts.
    seq->set("minOccurs", Value(0));
    EXPECT_TRUE(ch->get("elmt_type").toRecord()->get("initial")().toList()->empty());
    // An element gets an initial value when minOccurs is 1; neither 0 nor 2 yields one.
    for (int bound : {0, 2})
        EXPECT_TRUE(GetElementInitialValue(*factory, element("x", Value("xsd:string"), bound)).empty());
    auto one = GetElementInitialValue(*factory, element("x", Value("xsd:integer"), 1));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].tag(), "{urn:i}x");
    EXPECT_EQ(one[0].text(), std::optional<std::string>("0"));
    Element holder = parser->CreateElement("holder");
    EXPECT_TRUE(holder.children().empty()) << "choice content is not made by _init_";
}
