/*
 * Takes the binding through its stages: schema text parsed into nodes, nodes extracted and reduced
 * to records, names resolved, classes registered and created, and structure patterns and content
 * infos computed from records. Extraction tests feed small XML texts to a factory with its own
 * tiny vocabulary. The later tests mostly skip parsing and fill a HandFactory's definition tables
 * directly, either in its callback or by calls on the factory. Failures are mostly compared
 * through errorOf with their full message, so changing the wording of an error breaks a test here.
 */
#include "TestSchema.h"

#include "ContentInfos.h"
#include "ElementClass.h"
#include "GeneratedClass.h"
#include "SchemaDom.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

using namespace xmlbinding;
using namespace testschema;

namespace {

// Builds the nested shape in which an attribute's codec sits under "extract" and then "default".
// The outer "default" entry is set only when a default value is given, and that is what separates
// minOccurs, filled in when absent, from type, which stays absent.
RecordPtr syntaxAttribute(Value codec, Value def = Value())
{
    RecordPtr r = makeRecord(Value(int(SYNTAXATTRIBUTE)));
    RecordPtr extract = makeMap();
    extract->set("default", codec);
    r->set("extract", Value(extract));
    if (!def.isNone()) {
        RecordPtr d = makeMap();
        d->set("default", def);
        r->set("default", Value(d));
    }
    return r;
}

// A small schema vocabulary: schema, element, sequence, annotation.
class VocabularyFactory : public ClassFactory
{
public:
    explicit VocabularyFactory(SchemaNodePtr doc) : ClassFactory(std::move(doc))
    {
        // The extract method below looks element names up in this namespace, so it has to name the
        // same table that is registered on the next line.
        SchemaNamespace = std::string("xsd");
        DefinitionTable &v = registerNamespace(std::string("xsd"));
        // Puts one element into the table: its extraction under "extract" and "default", and its
        // reducer under "reduce". A test can therefore replace the extraction alone, as
        // StructureMessages does, and leave the reducer in place.
        auto syntax = [&](const std::string &name, const std::vector<std::string> &attrs, const std::string &model,
                          ReduceFn reduce) {
            RecordPtr r = makeRecord(Value(int(SYNTAXELEMENT)));
            RecordPtr extract = makeMap();
            extract->set("default", GenerateElement(name, attrs, model));
            r->set("extract", Value(extract));
            r->set("reduce", makeReducer(std::move(reduce)));
            v.set(name, Value(r));
        };
        // The record's kind is the text "annotation" and not one of the integer kinds.
        syntax("annotation", {}, "(.*)",
            [](ClassFactory &, const RecordPtr &, const ListPtr &) { return Value(makeRecord(Value("annotation"))); });
        // In the content model each child is its name followed by a space, so an annotation and
        // two elements read "annotation element element ". The annotation may come only once and
        // only first.
        syntax("element", {"name", "type", "minOccurs"}, "((?:annotation )?(?:element )*)",
            [this](ClassFactory &f, const RecordPtr &attrs, const ListPtr &children) {
                // Copied before the children are reduced, so an outer element is recorded ahead of
                // the elements inside it. ReductionTracksTopLevelNames depends on this order.
                seenCompilations.push_back(f.CurrentCompilations);
                auto [annotations, kids] = f.ReduceElements(children);
                RecordPtr r = makeRecord(Value(int(ELEMENT)));
                r->set("name", attrs->get("name"));
                r->set("minOccurs", attrs->get("minOccurs"));
                r->set("children", Value(kids));
                r->set("doc", Value(annotations));
                return Value(r);
            });
        // Reduces to none: the tests take the extracted children of a schema element and call
        // ReduceElements on them directly.
        syntax("schema", {"targetNamespace"}, "((?:element )*)",
            [](ClassFactory &, const RecordPtr &, const ListPtr &) { return Value(); });
        v.set("name", Value(syntaxAttribute(codecGetAttributeValue())));
        v.set("type", Value(syntaxAttribute(codecGetAttributeValue())));
        v.set("targetNamespace", Value(syntaxAttribute(codecGetAttributeValue())));
        // The only attribute here with a default: an element without minOccurs gets the number 1,
        // and minOccurs="0" is extracted as the number 0. This codec refuses "unbounded".
        v.set("minOccurs", Value(syntaxAttribute(GenerateLimitExtraction({}, {}, false), Value(1))));
        RecordPtr anyURI = makeRecord(Value(int(SIMPLETYPE)));
        anyURI->set("extract", codecGetAttributeValue());
        v.set("anyURI", Value(anyURI));
    }
    // Drops the prefix before the lookup, so <element> and <xsd:element> reach the same entry. The
    // result is the extracted element, not yet reduced.
    Value extract(const SchemaNodePtr &node)
    {
        Value entry = GetQualifiedNameInfos(DecomposeQualifiedName(node->nodeName).second, SchemaNamespace);
        return callElementExtract(entry.toRecord()->get("extract").toRecord()->get("default"), *this, node);
    }
    // One copy of CurrentCompilations for each "element" reduced, in the order the reducers were
    // entered.
    std::vector<std::vector<std::string>> seenCompilations;
};

SchemaNodePtr root(const std::string &xml) { return ParseSchemaDocument(xml)->documentElement(); }

} // namespace

TEST(SchemaDom, QualifiedNames)
{
    auto [p, n] = DecomposeQualifiedName("xsd:element");
    EXPECT_EQ(p, std::optional<std::string>("xsd"));
    EXPECT_EQ(n, "element");
    // A name without a colon has no prefix at all, which is not the same as an empty prefix.
    EXPECT_FALSE(DecomposeQualifiedName("element").first);
    // Two colons, an empty prefix, a leading digit, an empty text and a blank inside are all
    // refused, and the message quotes the input as it was given.
    for (const char *bad : {"a:b:c", ":a", "1a", "", "a b"})
        EXPECT_EQ(
            errorOf([&] { DecomposeQualifiedName(bad); }), std::string("\"") + bad + "\" isn't a valid QName value!");
}

TEST(SchemaDom, NodeAttributes)
{
    SchemaNodePtr n = CreateNode("element");
    NodeSetAttr(n, "a", "1");
    NodeSetAttr(n, "b", "2");
    // "b" exists already, so the rename overwrites its value "2" with "1" and one attribute is
    // left.
    NodeRenameAttr(n, "a", "b");
    ASSERT_EQ(n->attributes.size(), 1u);
    EXPECT_EQ(GetAttributeValue(Value(n->attributes.at("b"))), "1");
    EXPECT_EQ(n->attributes.at("b")->nodeName, "a") << "the attribute keeps its own name";
    // Renaming an attribute to its own name has to keep it; setting the new key and then removing
    // the old one would lose it.
    NodeRenameAttr(n, "b", "b");
    EXPECT_EQ(n->attributes.size(), 1u);
    EXPECT_THROW(NodeRenameAttr(n, "zz", "y"), LookupError);
}

TEST(SchemaDom, ParsingNeverExpandsEntitiesOrReadsFiles)
{
    // One entity points at a local file and the other at plain text. The document still parses,
    // but neither replacement may show up in the text of the root.
    const std::string hostile = "<?xml version=\"1.0\"?>\n"
                                "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\"><!ENTITY big \"AAAA\">]>\n"
                                "<r a=\"x\">&e;&big;</r>";
    SchemaNodePtr doc = ParseSchemaDocument(hostile);
    std::string text = GetAttributeValue(Value(doc->documentElement()));
    // "root:" is how an entry of that file usually begins on Unix systems, so finding it would
    // mean that the file had been read.
    EXPECT_EQ(text.find("root:"), std::string::npos);
    EXPECT_EQ(text.find("AAAA"), std::string::npos);
    // Tags that don't match are an error and not repaired into a tree.
    EXPECT_THROW(ParseSchemaDocument("<r><a></r>"), XmlError);
}

// The schema compiler takes the tree the nodes were read from instead of a
// second parse: it must be the same document, and nothing on failure.
TEST(SchemaDom, HandsOverTheTreeItRead)
{
    XmlDocPtr parsed;
    SchemaNodePtr doc = ParseSchemaDocument("<r a=\"x\"><s/><!-- c --><t>text</t></r>", &parsed);
    ASSERT_TRUE(parsed);
    const xmlNode *root = xmlDocGetRootElement(parsed.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(root->name)), doc->documentElement()->nodeName);
    // The comment counts as a child node beside <s> and <t>, while "text" belongs to <t>.
    EXPECT_EQ(doc->documentElement()->childNodes.size(), 3u);
    XmlDocPtr none;
    EXPECT_THROW(ParseSchemaDocument("<r><a></r>", &none), XmlError);
    // A caller can test the pointer after a failure, because no half-built tree is left in it.
    EXPECT_FALSE(none);
}

TEST(Extraction, StructureMessages)
{
    // No document is needed, since each test hands its nodes to extract itself.
    VocabularyFactory f(nullptr);
    EXPECT_EQ(errorOf([&] {
        // The model takes the annotation and the inner element and stops at foo, the third child.
        // The message counts from 1 and gives the parent's name with its prefix.
        f.extract(root("<xsd:element xmlns:xsd=\"x\"><xsd:annotation/><xsd:element/><xsd:foo/></xsd:element>"));
    }),
        "Invalid structure for \"xsd:element\" children!. Element number 3 invalid.");
    // A model ending with "$" that stops short rejects at the first element.
    VocabularyFactory g(nullptr);
    // Changes the model in a second factory, so that the first one keeps its own table.
    DefinitionTable &v = *g.namespaceTable(std::string("xsd"));
    v.at("element").toRecord()->get("extract").toRecord()->set(
        "default", GenerateElement("element", {"name"}, "((?:annotation )?(?:restriction |extension ))$"));
    // The annotation alone fits the optional part, but the required restriction or extension is
    // missing. With "$" there is no partial match to count from, so the first element is blamed
    // although it is allowed there.
    EXPECT_EQ(errorOf([&] { g.extract(root("<element><annotation/></element>")); }),
        "Invalid structure for \"element\" children!. First element invalid.");
}

TEST(Extraction, AttributesDefaultsAndNamespaces)
{
    VocabularyFactory f(nullptr);
    // The input mixes namespace declarations, a comment and a nested element, each of which has to
    // end up in a different place or be dropped.
    Value e = f.extract(root("<xsd:element xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:t=\"urn:t\" "
                             "name=\"a\"><!-- c --><xsd:element name=\"b\" minOccurs=\"0\"/></xsd:element>"));
    auto ex = asExtractedElement(e);
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->tag, "xsd:element");
    EXPECT_EQ(ex->attributes->get("name"), Value("a"));
    EXPECT_EQ(ex->attributes->get("minOccurs"), Value(1)) << "the vocabulary default";
    EXPECT_FALSE(ex->attributes->has("type")) << "no default, stays absent";
    // A declaration such as xmlns:t is not kept as an attribute. It is recorded in both
    // directions, from prefix to URI in NSMAP and from URI to prefix in DefinedNamespaces.
    EXPECT_FALSE(ex->attributes->has("t"));
    EXPECT_EQ(*f.NSMAP.find("t"), "urn:t");
    EXPECT_EQ(*f.DefinedNamespaces.find("urn:t"), "t");
    // The comment between the tags is passed over, so only the nested element is left.
    ASSERT_EQ(ex->children->size(), 1u);
    EXPECT_EQ(asExtractedElement((*ex->children)[0])->attributes->get("minOccurs"), Value(0));
    // A declaration without a prefix is treated as an ordinary attribute, and the vocabulary has
    // no entry for it.
    EXPECT_EQ(errorOf([&] { f.extract(root("<element xmlns=\"u\"/>")); }),
        "Invalid attribute \"xmlns\" for member \"element\"!");
    EXPECT_EQ(errorOf([&] { f.extract(root("<element minOccurs=\"unbounded\"/>")); }),
        "Member limit can't be defined to \"unbounded\"!");
}

TEST(Extraction, ReductionTracksTopLevelNames)
{
    VocabularyFactory f(nullptr);
    Value e = f.extract(root("<schema><element name=\"top\"><element name=\"inner\"/></element></schema>"));
    // With true, the name of each top-level element is on CurrentCompilations while that element
    // is reduced and is taken off afterwards. The nested call in the reducer leaves the flag out,
    // so "inner" still sees only "top".
    auto [annotations, children] = f.ReduceElements(asExtractedElement(e)->children, true);
    EXPECT_TRUE(annotations->empty());
    ASSERT_EQ(children->size(), 1u);
    EXPECT_TRUE(f.CurrentCompilations.empty());
    ASSERT_EQ(f.seenCompilations.size(), 2u);
    EXPECT_EQ(f.seenCompilations[0], std::vector<std::string> {"top"});
    EXPECT_EQ(f.seenCompilations[1], std::vector<std::string> {"top"}) << "inner reductions are not pushed";
}

TEST(NameResolution, PrefixesGroupsAndFailures)
{
    HandFactory f([](HandFactory &) {});
    f.builtins();
    f.target("t", "urn:t");
    DefinitionTable &t = f.registerNamespace(std::string("t"));
    // A group makes its choices reachable under a joined name: "objects_block" is the choice
    // "block" of the group "objects".
    RecordPtr group = makeRecord(Value(int(ELEMENTSGROUP)));
    group->set("name", Value("objects"));
    group->set("choices", Value(List {Value(element("block", Value("xsd:string")))}));
    t.set("objects", Value(group));
    t.set("string", Value(stringType())); // shadowed by the vocabulary when unprefixed
    EXPECT_EQ(f.GetQualifiedNameInfos("string"), f.namespaceTable(std::string("xsd"))->at("string"));
    EXPECT_EQ(f.GetQualifiedNameInfos("objects_block").toRecord()->get("name"), Value("block"));
    // The parts come back in the opposite order to the text, the member first and the group
    // second.
    auto split = f.SplitQualifiedName("objects_block");
    EXPECT_EQ(split.first, std::optional<std::string>("block"));
    EXPECT_EQ(split.second, std::optional<std::string>("objects"));
    // The last argument asks for none instead of an error, yet an unknown group still raises one.
    // Only a missing member of a known group, as in "objects_nothing", gives none.
    EXPECT_EQ(errorOf([&] { f.GetQualifiedNameInfos("nogroup_x", {}, true); }),
        "Unknown element \"nogroup\" for any defined namespaces!");
    EXPECT_TRUE(f.GetQualifiedNameInfos("objects_nothing", {}, true).isNone());
    EXPECT_EQ(errorOf([&] { f.GetQualifiedNameInfos("objects_nothing"); }),
        "Unknown element \"objects_nothing\" for any defined namespaces!");
    EXPECT_EQ(
        errorOf([&] { f.GetQualifiedNameInfos("x", std::string("t")); }), "Unknown element \"x\" for namespace \"t\"!");
    EXPECT_EQ(errorOf([&] { f.GetQualifiedNameInfos("x", std::string("q")); }), "Unknown namespace \"q\"!");
    // With a namespace named explicitly, the same argument also covers a namespace that isn't
    // registered.
    EXPECT_TRUE(f.GetQualifiedNameInfos("x", std::string("q"), true).isNone());
}

TEST(LookupTable, RegistrationShapes)
{
    HandFactory f([](HandFactory &) {});
    f.target("t", "urn:t");
    auto A = std::make_shared<ElementClass>("A", DefaultElementClass());
    auto B = std::make_shared<ElementClass>("B", DefaultElementClass());
    // Keys are the names joined to the target namespace, as in "{urn:t}x". The first registration
    // is kept as a plain entry even though a parent is given.
    f.AddToLookupClass("x", std::string("P"), Value(ClassPtr(A)));
    const LookupEntry &x = f.ComputedClassesLookUp.at("{urn:t}x");
    EXPECT_FALSE(x.perParent);
    // A second registration of the tag turns the entry into a table by parent. As the class and
    // the parent are the same as before, the slot holds A itself and not a list with A twice.
    f.AddToLookupClass("x", std::string("P"), Value(ClassPtr(A)));
    ASSERT_TRUE(f.ComputedClassesLookUp.at("{urn:t}x").perParent);
    EXPECT_EQ(*f.ComputedClassesLookUp.at("{urn:t}x").byParent.find(std::string("{urn:t}P")), Value(ClassPtr(A)));
    // Two different classes under one parent become a list with the newest first. The order
    // matters to lookup, which falls back to the first candidate when no pattern fits.
    f.AddToLookupClass("x", std::string("P"), Value(ClassPtr(B)));
    EXPECT_EQ(*f.ComputedClassesLookUp.at("{urn:t}x").byParent.find(std::string("{urn:t}P")),
        Value(List {Value(ClassPtr(B)), Value(ClassPtr(A))}));

    // A registration without a parent keeps its own slot beside the one for P once the entry is
    // split by parent.
    f.AddToLookupClass("y", std::nullopt, Value(ClassPtr(A)));
    f.AddToLookupClass("y", std::string("P"), Value(ClassPtr(B)));
    const LookupEntry &y = f.ComputedClassesLookUp.at("{urn:t}y");
    EXPECT_TRUE(y.byParent.contains(std::nullopt));
    EXPECT_TRUE(y.byParent.contains(std::string("{urn:t}P")));

    // A text target is qualified like the tag, so "T" becomes "{urn:t}T", and z is also recorded
    // as equivalent to it.
    f.AddToLookupClass("z", std::string("P"), Value("T"));
    EXPECT_EQ(f.ComputedClassesLookUp.at("{urn:t}z").target, Value("{urn:t}T"));
    EXPECT_EQ(f.GetEquivalentParents("{urn:t}T"), std::vector<std::string> {"{urn:t}z"});
}

TEST(LookupTable, EquivalenceChainsAndCycles)
{
    HandFactory f([](HandFactory &) {});
    // A class paired with itself is ignored, since it would form a cycle of one.
    f.AddEquivalentClass("A", "A");
    EXPECT_TRUE(f.EquivalentClassesParent.empty());
    f.AddEquivalentClass("B", "A");
    f.AddEquivalentClass("C", "B");
    // Equivalents are collected through the chain: B stands for A and C stands for B, so A yields
    // both, nearest first.
    EXPECT_EQ(f.GetEquivalentParents("A"), (std::vector<std::string> {"B", "C"}));
    EXPECT_TRUE(f.GetEquivalentParents("C").empty());
    // Adding the pair that closes the loop is accepted. The cycle is found only when the chain A,
    // B, C is walked and leads from C back to A.
    f.AddEquivalentClass("A", "C");
    EXPECT_EQ(errorOf([&] { f.GetEquivalentParents("A"); }), "Circular derivation between \"C\" and \"A\"!");
}

TEST(Factory, FileNameAndFolders)
{
    ClassFactory withPath(nullptr, std::string("/some/folder/schema.xsd"));
    EXPECT_EQ(withPath.BaseFolder, std::optional<std::string>("/some/folder"));
    EXPECT_EQ(withPath.FileName, std::optional<std::string>("schema.xsd"));
    EXPECT_TRUE(withPath.ComputedClasses.contains(std::string("schema.xsd")));
    // Without a path, the factory's own classes are kept under the empty optional instead of a
    // file name.
    ClassFactory without(nullptr);
    EXPECT_FALSE(without.BaseFolder);
    EXPECT_TRUE(without.ComputedClasses.contains(std::nullopt));
    EXPECT_EQ(errorOf([&] {
        // The first call succeeds even with none as its definition, because only the name has to
        // be free.
        without.AddComplexType("T", Value());
        without.AddComplexType("T", Value());
    }),
        "\"T\" class already defined. Choose another name!");
}

TEST(Factory, CreateClassesBuildsAndRegisters)
{
    HandFactory f(fillProject);
    f.CreateClasses();
    const auto &classes = f.ownClasses();
    for (const char *key : {"project", "header", "item", "body", "body_list", "formatted"})
        EXPECT_TRUE(classes.contains(key)) << key;
    // A class made for content inside another type is keyed by owner and name, here "body_list",
    // while the class itself is named just "list".
    EXPECT_EQ(classes.at("body_list")->name(), "list");
    EXPECT_TRUE(classes.at("project")->classmembers.at("IsBaseClass").truthy());
    EXPECT_FALSE(classes.at("item")->classmembers.at("IsBaseClass").truthy());
    // Creating the class also replaces the definition, so later lookups of the name find the
    // compiled record.
    EXPECT_EQ(f.namespaceTable(std::string("t"))->at("project").toRecord()->kind(), COMPILEDCOMPLEXTYPE);
    // Members: optional attribute, repeated and optional children, choices.
    const auto &project = *classes.at("project");
    // The operations follow from how often a member may occur. What may be missing gets add and
    // delete, what repeats gets append, insert, remove and count, and a required member gets only
    // set and get, so there is no "addname" or "additem".
    for (const char *op : {"addversion", "deleteversion", "setversion", "getversion", "setname", "getname",
             "appenditem", "insertitem", "removeitem", "countitem", "addnote", "deletenote", "setheader", "getheader"})
        EXPECT_TRUE(project.classmembers.contains(op)) << op;
    EXPECT_FALSE(project.classmembers.contains("addname"));
    EXPECT_FALSE(project.classmembers.contains("additem"));
    // Content that occurs once is set by type, whereas repeated content is appended by type.
    EXPECT_TRUE(classes.at("body")->classmembers.contains("setcontentbytype"));
    EXPECT_TRUE(classes.at("body_list")->classmembers.contains("appendcontentbytype"));
    EXPECT_TRUE(classes.at("formatted")->classmembers.contains("setanyText"));
    // Element typed with a target-namespace type: found through the type.
    const LookupEntry &item = f.ComputedClassesLookUp.at("{urn:noxa:test}item");
    ASSERT_TRUE(item.perParent);
    // Under project the entry is only the text of the type's own key, while without a parent it is
    // the class. A lookup for an item inside a project thus takes two steps.
    EXPECT_EQ(*item.byParent.find(std::string("{urn:noxa:test}project")), Value("{urn:noxa:test}item"));
    EXPECT_EQ(*item.byParent.find(std::nullopt), Value(classes.at("item")));
    // Calling again for a finished key returns the same record.
    Value again = f.CreateClass("item", std::nullopt, makeRecord(Value(int(COMPLEXTYPE))));
    EXPECT_EQ(again, f.ComputedClassesInfos.at("item"));
}

TEST(Factory, AttributeTypesMustBeSimple)
{
    HandFactory f([](HandFactory &g) {
        g.builtins();
        g.target("t", "urn:t");
        DefinitionTable &t = g.registerNamespace(std::string("t"));
        t.set("other", Value(complexType({}, {}, std::string("other"))));
        // An attribute needs a simple type, and "t:other" is a complex one. Filling the tables
        // accepts it; the error comes when the classes are created.
        t.set("bad", Value(complexType({Value(attribute("a", Value("t:other"), "optional"))}, {}, std::string("bad"))));
    });
    EXPECT_EQ(errorOf([&] { f.CreateClasses(); }), "\"t:other\" type is not a simple type!");
}

TEST(Factory, DerivedClassWaitsForItsBase)
{
    HandFactory f([](HandFactory &g) {
        g.builtins();
        g.target("t", "urn:t");
        DefinitionTable &t = g.registerNamespace(std::string("t"));
        // The base refers to the derived type, so the derived type is met while the base is being built.
        t.set("Base", Value(complexType({}, {Value(element("child", Value("t:Derived"), 0))}, std::string("Base"))));
        t.set("Derived",
            Value(complexType(
                {}, {Value(element("c", Value("xsd:string")))}, std::string("Derived"), std::string("t:Base"))));
    });
    f.CreateClasses();
    ClassPtr derived = f.ownClasses().at("Derived");
    // The parent must be the very class registered for Base, not a second one built on the way.
    EXPECT_EQ(derived->parentClass(), f.ownClasses().at("Base"));
    // "child" is typed Derived and Derived extends Base, so the chain from Base reaches both.
    EXPECT_EQ(f.GetEquivalentParents("{urn:t}Base"), (std::vector<std::string> {"{urn:t}Derived", "{urn:t}child"}))
        << "the member typed Derived is equivalent to it";
}

TEST(Factory, CircularBaseEndsWithAnError)
{
    HandFactory f([](HandFactory &g) {
        g.builtins();
        g.target("t", "urn:t");
        DefinitionTable &t = g.registerNamespace(std::string("t"));
        t.set("A", Value(complexType({}, {}, std::string("A"), std::string("t:B"))));
        t.set("B", Value(complexType({}, {}, std::string("B"), std::string("t:A"))));
    });
    // Each type needs the other finished first, so neither can be built. The attempt has to stop
    // with an error instead of recursing without end.
    EXPECT_THROW(f.CreateClasses(), ValueError);
}

TEST(StructurePatterns, Multiplicity)
{
    // The upper limit is either a number or the text "unbounded", hence a Value. The space belongs
    // to the group, so a quantifier repeats the name together with its separator: 2 to 5 gives
    // "(?:a ){2,5}", and exactly one needs no quantifier.
    struct Case
    {
        int min;
        Value max;
        const char *out;
    } cases[] = {{0, Value("unbounded"), "(?:a )*"}, {0, Value(1), "(?:a )?"}, {0, Value(3), "(?:a ){0,3}"},
        {1, Value("unbounded"), "(?:a )+"}, {1, Value(1), "(?:a )"}, {1, Value(4), "(?:a ){1,4}"},
        {2, Value("unbounded"), "(?:a ){2,}"}, {2, Value(5), "(?:a ){2,5}"}};
    for (const auto &c : cases) {
        RecordPtr r = element("a", Value("x"), c.min, c.max);
        EXPECT_EQ(ComputeMultiplicity("a ", *r), c.out);
    }
}

TEST(StructurePatterns, ClassPatterns)
{
    RecordPtr r
        = complexType({}, {Value(element("a", Value("x"))), Value(element("b", Value("x"), 0, Value("unbounded")))});
    // The pattern is matched against the child names in document order, each with its trailing
    // space. One "a" is required and "b" may follow any number of times, so "a b b " fits and an
    // empty element does not.
    Regex p(GetStructurePatternText(*r));
    EXPECT_TRUE(p.match("a "));
    EXPECT_TRUE(p.match("a b b "));
    EXPECT_FALSE(p.match("b "));
    EXPECT_FALSE(p.match(""));
    // A type without elements allows no children, which leaves only the end mark.
    EXPECT_EQ(GetStructurePatternText(*complexType({}, {})), "$");
    RecordPtr seq = makeRecord(Value("sequence"));
    seq->set("elements", Value(List {Value(element("p", Value("x"))), Value(element("q", Value("x"), 0))}));
    seq->set("minOccurs", Value(1));
    seq->set("maxOccurs", Value(1));
    RecordPtr c
        = complexType({}, {Value(choice({Value(element("x", Value("x"))), Value(seq)}, 0, Value("unbounded")))});
    // The sequence becomes one branch of the choice, and the choice's limits, 0 and unbounded, put
    // "*" after the whole. Children x, p, q, p would fit, taking the branches x, then p with q,
    // then p alone.
    EXPECT_EQ(GetStructurePatternText(*c), "(?:(?:x )|(?:(?:(?:p )(?:q )?)))*$");
    RecordPtr unordered = complexType({}, {Value(element("a", Value("x")))});
    unordered->set("order", Value(false));
    EXPECT_EQ(errorOf([&] { GetStructurePatternText(*unordered); }), "XSD structure not yet supported!");
    // Order means nothing without elements, so the empty type is accepted where the one with a
    // member was refused.
    unordered->set("elements", Value(List {}));
    EXPECT_EQ(GetStructurePatternText(*unordered), "$");
    RecordPtr withAny = complexType({}, {Value(any("##any"))});
    // Wildcard content is at most one child: a text node, a CDATA section or an element of some
    // name.
    EXPECT_EQ(GetStructurePatternText(*withAny), "(?:#text |#cdata-section |\\w* )?$");
    EXPECT_TRUE(DefaultElementClass()->structurePattern().match(""));
    EXPECT_FALSE(DefaultElementClass()->structurePattern().match("a "));
}

TEST(ContentInfos, ChoicePathsAndDuplicates)
{
    HandFactory f([](HandFactory &) {});
    f.builtins();
    f.target("t", "urn:t");
    RecordPtr seq = makeRecord(Value("sequence"));
    seq->set(
        "elements", Value(List {Value(element("b", Value("xsd:string"))), Value(element("c", Value("xsd:string")))}));
    seq->set("minOccurs", Value(1));
    seq->set("maxOccurs", Value(1));
    RecordPtr ch = choice({Value(element("a", Value("xsd:string"))), Value(seq)});
    RecordPtr infos = GenerateContentInfos(f, "owner", ComputeContentChoices(f, "owner", ch));
    // The members of a nested sequence are listed beside the plain choice, each with the target
    // prefix, so one path finds whichever branch is present.
    EXPECT_EQ(infos->get("choices_xpath").as<CompiledXPath>()->path(), "t:a|t:b|t:c");
    EXPECT_EQ(seq->get("name"), Value("sequence"));
    // Looking up "c" gives the sequence that holds it and not the element's own record, because a
    // branch is handled as a whole.
    EXPECT_EQ(GetContentInfos("c", *ch->get("choices").toList()), seq);
    // A branch is found by the name of its element, so two branches named "a" could not be told
    // apart.
    RecordPtr dup = choice({Value(element("a", Value("xsd:string"))), Value(element("a", Value("xsd:string")))});
    EXPECT_EQ(errorOf([&] { GenerateContentInfos(f, "o", ComputeContentChoices(f, "o", dup)); }),
        "'a' element defined two times in choice");
}

TEST(ContentInfos, TagRecords)
{
    RecordPtr optional = element("flag", Value("tag"), 0);
    RecordPtr tag = GenerateTagInfos(optional);
    // A tag carries no content, only its presence. With no value the optional one is left out,
    // while the required one is written all the same, indented by 4 spaces at level 2.
    EXPECT_EQ(callGenerate(tag->get("generate"), Value(), Value("flag"), 2), "");
    RecordPtr required = element("flag", Value("tag"), 1);
    EXPECT_EQ(callGenerate(GenerateTagInfos(required)->get("generate"), Value(), Value("flag"), 2), "    <flag/>\n");
    EXPECT_EQ(callExtract(tag->get("extract"), Value(CreateNode("flag"))), Value(true));
    SchemaNodePtr withAttr = CreateNode("flag");
    NodeSetAttr(withAttr, "x", "1");
    EXPECT_EQ(errorOf([&] { callExtract(tag->get("extract"), Value(withAttr)); }), "\"flag\" musn't have attributes!");
    EXPECT_TRUE(callCheck(tag->get("check"), Value()));
    EXPECT_TRUE(callCheck(tag->get("check"), Value(true)));
    // The optional tag accepts both none and true, but the required one refuses true.
    EXPECT_FALSE(callCheck(GenerateTagInfos(required)->get("check"), Value(true)));
}

TEST(ContentInfos, AnyContentRoundTrip)
{
    RecordPtr anyAny = any("##any");
    RecordPtr infos = GenerateAnyInfos(anyAny);
    // Each call of "initial" yields a starting element, "p" for "##any" and the
    // namespace-qualified "p" for XHTML content.
    Element p = infos->get("initial")().toElement();
    EXPECT_EQ(p.tag(), "p");
    RecordPtr xhtmlAny = any("http://www.w3.org/1999/xhtml");
    RecordPtr xhtml = GenerateAnyInfos(xhtmlAny);
    EXPECT_EQ(xhtml->get("initial")().toElement().tag(), "{http://www.w3.org/1999/xhtml}p");
    // "]]>" would end the CDATA section early, so the text is refused.
    EXPECT_THROW(p.setCData("a ]]> b"), ValueError);
}
