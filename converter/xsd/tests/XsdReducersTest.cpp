/*
 * Checks the reducers of complex types, attributes, elements, groups and whole schemas, from
 * schema text to the finished records. Most tests reduce one text holding several definitions and
 * look these up by name; tables of faulty declarations compare the error messages. Where a
 * declaration breaks several rules, the expected message also fixes which rule is checked first.
 * Includes need real files, so those tests use a fixture with a scratch folder and build the
 * factory themselves.
 */
#include "XsdReducers.h"
#include "XsdTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace xsdtest;

namespace {

// Without a target the schema has no targetNamespace, which changes the table that the definitions
// go into.
std::string failure(const std::string &declarations, bool withTarget = true)
{
    return errorOf([&] { reduce(schemaText(declarations, withTarget)); });
}

// These three helpers unwrap a value with toRecord, toList or toText, so they suit only fields
// that the test expects to be of that kind.
RecordPtr field(const RecordPtr &r, const char *name) { return r->get(name).toRecord(); }

ListPtr list(const RecordPtr &r, const char *name) { return r->get(name).toList(); }

std::string nameOf(const Value &v) { return v.toRecord()->get("name").toText(); }

TEST(ComplexTypes, SequenceMembersAndAttributes)
{
    auto f = reduce(schemaText("<xsd:complexType name=\"T\"><xsd:sequence><xsd:element name=\"a\" type=\"xsd:string\"/>"
                               "<xsd:element name=\"b\" type=\"xsd:int\"/></xsd:sequence>"
                               "<xsd:attribute name=\"x\" type=\"xsd:string\"/></xsd:complexType>"));
    RecordPtr t = definition(*f, "T");
    EXPECT_TRUE(t->isKind(COMPLEXTYPE));
    EXPECT_EQ(t->get("name"), Value("T"));
    EXPECT_EQ(t->get("mixed"), Value(false));
    EXPECT_EQ(t->get("abstract"), Value(false));
    ASSERT_EQ(list(t, "elements")->size(), 2u);
    EXPECT_EQ(nameOf(list(t, "elements")->at(1)), "b");
    EXPECT_EQ(t->get("order"), Value(true));
    ASSERT_EQ(list(t, "attributes")->size(), 1u);
    RecordPtr x = list(t, "attributes")->front().toRecord();
    EXPECT_EQ(x->get("use"), Value("optional"));
    // The type of an attribute stays the prefixed name from the schema; it isn't replaced by the
    // record it refers to.
    EXPECT_EQ(x->get("attr_type"), Value("xsd:string"));
    // An absent default leaves no field behind, so readers have to ask with has() first.
    EXPECT_FALSE(x->has("default"));
}

// Limits given on a sequence or choice are moved to where the type can hold them. Each definition
// in the text shows one such case.
TEST(ComplexTypes, ContentChoices)
{
    auto f = reduce(schemaText(
        "<xsd:complexType name=\"Opt\"><xsd:sequence minOccurs=\"0\"><xsd:element name=\"a\"/>"
        "<xsd:element name=\"b\"/></xsd:sequence></xsd:complexType>"
        "<xsd:complexType name=\"One\"><xsd:sequence minOccurs=\"0\"><xsd:element name=\"a\" maxOccurs=\"3\"/>"
        "</xsd:sequence></xsd:complexType>"
        "<xsd:complexType name=\"Ch\"><xsd:choice><xsd:element name=\"a\"/><xsd:element name=\"b\" minOccurs=\"0\"/>"
        "</xsd:choice></xsd:complexType>"
        "<xsd:complexType name=\"All\"><xsd:all><xsd:element name=\"a\"/><xsd:element name=\"b\"/></xsd:all>"
        "</xsd:complexType>"
        "<xsd:complexType name=\"Attrs\"><xsd:attribute name=\"a\" type=\"xsd:int\"/></xsd:complexType>"));
    // Two elements that are optional together can't be expressed by their own limits, so the
    // sequence becomes a single choice named "content", whose first alternative has minOccurs 0.
    RecordPtr opt = definition(*f, "Opt");
    ASSERT_EQ(list(opt, "elements")->size(), 1u);
    RecordPtr content = list(opt, "elements")->front().toRecord();
    EXPECT_TRUE(content->isKind(CHOICE));
    EXPECT_EQ(content->get("name"), Value("content"));
    EXPECT_EQ(list(content, "choices")->front().toRecord()->get("minOccurs"), Value(0));

    // With a single element no wrapper is needed: the element takes over minOccurs 0 from the
    // sequence and keeps its own maxOccurs 3.
    RecordPtr one = list(definition(*f, "One"), "elements")->front().toRecord();
    EXPECT_EQ(one->get("minOccurs"), Value(0));
    EXPECT_EQ(one->get("maxOccurs"), Value(3));

    // One optional alternative makes the whole choice optional, so the 0 of "b" moves up to the
    // choice and "b" itself goes back to 1.
    RecordPtr ch = list(definition(*f, "Ch"), "elements")->front().toRecord();
    EXPECT_EQ(ch->get("name"), Value("content"));
    EXPECT_EQ(ch->get("minOccurs"), Value(0));
    EXPECT_EQ(list(ch, "choices")->at(1).toRecord()->get("minOccurs"), Value(1));

    // In an "all" group the elements may come in any order, which the false value records.
    EXPECT_EQ(definition(*f, "All")->get("order"), Value(false));
    EXPECT_TRUE(list(definition(*f, "Attrs"), "elements")->empty());
}

TEST(ComplexTypes, SimpleAndComplexContent)
{
    auto f = reduce(schemaText(
        "<xsd:complexType name=\"T\"><xsd:simpleContent><xsd:extension base=\"xsd:string\">"
        "<xsd:attribute name=\"u\" type=\"xsd:string\"/></xsd:extension></xsd:simpleContent></xsd:complexType>"
        "<xsd:complexType name=\"U\"><xsd:simpleContent><xsd:extension base=\"tns:T\"/></xsd:simpleContent>"
        "</xsd:complexType>"
        "<xsd:complexType name=\"B\"><xsd:sequence><xsd:element name=\"a\"/></xsd:sequence>"
        "<xsd:attribute name=\"y\" type=\"xsd:string\"/></xsd:complexType>"
        "<xsd:complexType name=\"D\"><xsd:complexContent><xsd:extension base=\"tns:B\"><xsd:sequence>"
        "<xsd:element name=\"c\"/></xsd:sequence><xsd:attribute name=\"y\" type=\"xsd:string\"/></xsd:extension>"
        "</xsd:complexContent></xsd:complexType>"));
    // A builtin base isn't recorded as a base. Its type becomes that of a member named "content",
    // here a string, next to the attribute "u".
    RecordPtr t = definition(*f, "T");
    EXPECT_FALSE(t->has("base"));
    RecordPtr content = list(t, "elements")->front().toRecord();
    EXPECT_EQ(content->get("name"), Value("content"));
    EXPECT_EQ(field(content, "elmt_type")->get("basename"), Value("string"));
    EXPECT_EQ(list(t, "attributes")->size(), 1u);
    // "T" is itself a complex type, so this time the base is kept, by name.
    EXPECT_EQ(definition(*f, "U")->get("base"), Value("tns:T"));
    // The derived type lists its own members and refers to the base by name: "c" comes first, not
    // the inherited "a". Declaring "y" again, which "B" already has, is no duplicate.
    RecordPtr d = definition(*f, "D");
    EXPECT_EQ(d->get("base"), Value("tns:B"));
    EXPECT_EQ(nameOf(list(d, "elements")->front()), "c");
    EXPECT_EQ(nameOf(list(d, "attributes")->front()), "y");

    // "B" consists of elements and so offers no simple content to extend.
    EXPECT_EQ(failure("<xsd:complexType name=\"B\"><xsd:sequence><xsd:element name=\"a\"/></xsd:sequence>"
                      "</xsd:complexType><xsd:complexType name=\"T\"><xsd:simpleContent>"
                      "<xsd:extension base=\"tns:B\"/></xsd:simpleContent></xsd:complexType>"),
        "No compatible base type defined for simpleContent!");
    // An annotation is set aside before the content is looked at, so it doesn't keep the type from
    // being empty.
    EXPECT_EQ(
        failure("<xsd:complexType name=\"T\"><xsd:annotation/></xsd:complexType>"), "\"ComplexType\" can't be empty!");
    EXPECT_EQ(failure("<xsd:complexType name=\"T\"><xsd:complexContent><xsd:extension/></xsd:complexContent>"
                      "</xsd:complexType>"),
        "No base type has been defined for extension!");
}

TEST(Attributes, DeclarationRules)
{
    // Some rows break two rules to fix the order of the checks. The first has default, fixed and
    // use "required", and the clash of default and fixed is reported; the third has ref with name
    // and form, and name is reported. A row may also hold several declarations, as the one with
    // "a" twice does.
    struct Case
    {
        const char *attribute, *message;
    } cases[] = {
        {"<xsd:attribute name=\"a\" type=\"xsd:int\" default=\"1\" fixed=\"1\" use=\"required\"/>",
            "\"default\" and \"fixed\" can't be defined at the same time!"},
        {"<xsd:attribute name=\"a\" type=\"xsd:int\" default=\"1\" use=\"required\"/>",
            "if \"default\" present, \"use\" can only have the value \"optional\"!"},
        {"<xsd:attribute ref=\"tns:a\" name=\"a\" form=\"qualified\"/>",
            "\"ref\" and \"name\" can't be defined at the same time!"},
        {"<xsd:attribute ref=\"tns:a\" form=\"qualified\"/>",
            "\"ref\" and \"form\" can't be defined at the same time!"},
        {"<xsd:attribute ref=\"tns:a\" type=\"xsd:int\"/>", "if \"ref\" is present, no type can be defined!"},
        {"<xsd:attribute name=\"a\"/>", "No type has been defined for attribute \"a\"!"},
        {"<xsd:attribute name=\"a\" type=\"xsd:int\"><xsd:simpleType><xsd:restriction base=\"xsd:int\"/>"
         "</xsd:simpleType></xsd:attribute>",
            "Only one type can be defined for attribute!"},
        {"<xsd:attribute name=\"a\" type=\"xsd:int\"/><xsd:attribute name=\"a\" type=\"xsd:int\"/>",
            "\"a\" attribute has been defined two times!"},
        {"<xsd:anyAttribute/>", "\"anyAttribute\" element isn't supported yet!"},
        {"<xsd:attribute name=\"a\" type=\"xsd:int\" use=\"always\"/>",
            "\"always\" isn't a valid value for member usage!"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failure(std::string("<xsd:complexType name=\"T\">") + c.attribute + "</xsd:complexType>"), c.message)
            << c.attribute;
}

TEST(Attributes, GroupsAreExpandedAndShared)
{
    // The reference stands between "a" and "d", and its attributes are put in at that place,
    // giving a, b, c, d.
    auto f = reduce(
        schemaText("<xsd:attributeGroup name=\"g\"><xsd:attribute name=\"b\" type=\"xsd:int\"/>"
                   "<xsd:attribute name=\"c\" type=\"xsd:int\"/></xsd:attributeGroup>"
                   "<xsd:complexType name=\"T\"><xsd:attribute name=\"a\" type=\"xsd:int\"/>"
                   "<xsd:attributeGroup ref=\"tns:g\"/><xsd:attribute name=\"d\" type=\"xsd:int\"/></xsd:complexType>"
                   "<xsd:complexType name=\"U\"><xsd:attributeGroup ref=\"tns:g\"/></xsd:complexType>"));
    ListPtr t = list(definition(*f, "T"), "attributes");
    ASSERT_EQ(t->size(), 4u);
    EXPECT_EQ(nameOf(t->at(1)), "b");
    EXPECT_EQ(nameOf(t->at(3)), "d");
    // Compares identity: both types hold the same attribute record, so changing it through one
    // type would change it in the other.
    EXPECT_EQ(t->at(1).toRecord(), list(definition(*f, "U"), "attributes")->at(0).toRecord());
    // Since references are expanded, naming the group twice brings in "b" twice, which fails like
    // a repeated declaration.
    EXPECT_EQ(failure("<xsd:attributeGroup name=\"g\"><xsd:attribute name=\"b\" type=\"xsd:int\"/>"
                      "</xsd:attributeGroup><xsd:complexType name=\"T\"><xsd:attributeGroup ref=\"tns:g\"/>"
                      "<xsd:attributeGroup ref=\"tns:g\"/></xsd:complexType>"),
        "\"b\" attribute has been defined two times!");
}

TEST(Elements, DeclarationsAndReferences)
{
    // Covers declarations at the top of the schema, elements inside a type and references from
    // there to the top.
    auto f = reduce(schemaText(
        "<xsd:element name=\"top\" type=\"xsd:string\"><xsd:key name=\"k\"><xsd:selector xpath=\".//a\"/>"
        "<xsd:field xpath=\"x\"/><xsd:field xpath=\"y\"/></xsd:key></xsd:element>"
        "<xsd:element name=\"empty\"/>"
        "<xsd:complexType name=\"T\"><xsd:sequence><xsd:element name=\"a\" nillable=\"true\"/>"
        "<xsd:element ref=\"tns:top\" maxOccurs=\"unbounded\"/><xsd:element ref=\"tns:empty\"/></xsd:sequence>"
        "</xsd:complexType>"));
    RecordPtr top = definition(*f, "top");
    EXPECT_TRUE(top->isKind(ELEMENT));
    // Limits belong to the place where an element is used, so a top-level declaration has none.
    EXPECT_FALSE(top->has("minOccurs"));
    RecordPtr key = list(top, "constraints")->front().toRecord();
    EXPECT_EQ(key->get("const_type"), Value("key"));
    EXPECT_EQ(field(key, "selector")->get("xpath"), Value(".//a"));
    EXPECT_EQ(list(key, "fields")->size(), 2u);
    ListPtr members = list(definition(*f, "T"), "elements");
    // An element without a type gets the kind TAG and "tag" as its type, rather than counting as
    // an error.
    RecordPtr a = members->at(0).toRecord();
    EXPECT_TRUE(a->isKind(TAG));
    EXPECT_EQ(a->get("elmt_type"), Value("tag"));
    EXPECT_EQ(a->get("nillable"), Value(true));
    // A reference carries its own limits: maxOccurs as written there and minOccurs with its
    // default of 1. The key of "top" stays with the declaration and isn't copied here.
    RecordPtr ref = members->at(1).toRecord();
    EXPECT_EQ(ref->get("maxOccurs"), Value("unbounded"));
    EXPECT_EQ(ref->get("minOccurs"), Value(1));
    EXPECT_TRUE(list(ref, "constraints")->empty());
    // The kind follows the element referred to; "empty" has no type, so the reference becomes a
    // TAG as well.
    EXPECT_TRUE(members->at(2).toRecord()->isKind(TAG));

    // "tns:x" is defined nowhere, yet the rows that use it expect a message about their
    // attributes: these are checked before the reference is looked up. The row with an empty
    // complexType fails on that child, as children are reduced before the number of types is
    // checked.
    struct Case
    {
        const char *element, *message;
    } cases[] = {
        {"<xsd:element ref=\"tns:x\" default=\"1\" fixed=\"1\"/>",
            "\"default\" and \"fixed\" can't be defined at the same time!"},
        {"<xsd:element ref=\"tns:x\" name=\"a\" type=\"xsd:int\"/>",
            "\"ref\" and \"name\" can't be defined at the same time!"},
        {"<xsd:element ref=\"tns:x\" nillable=\"true\"/>",
            "\"ref\" and \"nillable\" can't be defined at the same time!"},
        {"<xsd:element name=\"a\" type=\"xsd:int\"><xsd:complexType/></xsd:element>",
            "\"ComplexType\" can't be empty!"},
        {"<xsd:element name=\"a\" type=\"xsd:int\"><xsd:simpleType><xsd:restriction base=\"xsd:int\"/>"
         "</xsd:simpleType></xsd:element>",
            "Only one type can be defined for attribute!"},
        {"<xsd:element minOccurs=\"0\"/>", "\"Element\" must have at least a \"ref\" or a \"name\" defined!"},
        {"<xsd:element ref=\"tns:nowhere\"/>", "\"tns:nowhere\" isn't defined!"},
        {"<xsd:element name=\"a\" minOccurs=\"unbounded\"/>", "Member limit can't be defined to \"unbounded\"!"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failure(std::string("<xsd:complexType name=\"T\"><xsd:sequence>") + c.element
                      + "</xsd:sequence></xsd:complexType>"),
            c.message)
            << c.element;
    // At the top of a schema the attribute itself is unknown for an element, so this fails before
    // any limit is considered.
    EXPECT_EQ(failure("<xsd:element name=\"a\" maxOccurs=\"2\"/>"),
        "Invalid attribute \"maxOccurs\" for member \"xsd:element\"!");
}

TEST(ModelGroups, FlatteningAndGroupReferences)
{
    auto f = reduce(schemaText(
        "<xsd:group name=\"g\"><xsd:sequence><xsd:element name=\"m\"><xsd:complexType>"
        "<xsd:attribute name=\"v\" type=\"xsd:int\"/></xsd:complexType></xsd:element>"
        "<xsd:element name=\"n\" type=\"xsd:int\"/></xsd:sequence></xsd:group>"
        "<xsd:group name=\"c\"><xsd:choice><xsd:element name=\"x\"/><xsd:element name=\"y\"/></xsd:choice></xsd:group>"
        "<xsd:complexType name=\"S\"><xsd:sequence><xsd:element name=\"a\"/><xsd:sequence maxOccurs=\"5\">"
        "<xsd:element name=\"b\"/><xsd:element name=\"c\"/></xsd:sequence><xsd:group ref=\"tns:g\"/>"
        "</xsd:sequence></xsd:complexType>"
        "<xsd:complexType name=\"C\"><xsd:choice maxOccurs=\"unbounded\"><xsd:group ref=\"tns:c\"/>"
        "<xsd:choice><xsd:element name=\"z\"/></xsd:choice><xsd:sequence maxOccurs=\"unbounded\">"
        "<xsd:element name=\"q\"/></xsd:sequence></xsd:choice></xsd:complexType>"));
    ListPtr s = list(definition(*f, "S"), "elements");
    // The inner sequence and the group are dissolved into the outer sequence: a, b, c, then m and
    // n from the group.
    ASSERT_EQ(s->size(), 5u);
    RecordPtr m = s->at(3).toRecord();
    // The inline type of "m" is replaced by a name made of the group and the element, "tns:g_m",
    // so each user of the group refers to one type. The group's own record still holds the inline
    // type, as the next check shows, so the two member records must differ.
    EXPECT_EQ(m->get("elmt_type"), Value("tns:g_m"));
    EXPECT_TRUE(list(definition(*f, "g"), "elements")->front().toRecord()->get("elmt_type").isRecord());
    RecordPtr c = list(definition(*f, "C"), "elements")->front().toRecord();
    ListPtr alternatives = list(c, "choices");
    // The referenced choice, the nested choice and the sequence all merge into one list: x, y, z,
    // q.
    ASSERT_EQ(alternatives->size(), 4u);
    EXPECT_EQ(nameOf(alternatives->at(2)), "z");
    // The unbounded limit of the inner sequence isn't passed on to "q"; the outer choice is
    // unbounded already.
    EXPECT_EQ(alternatives->at(3).toRecord()->get("maxOccurs"), Value(1));
    // A group made of a choice has no elements field, so code that reads a group must know its
    // kind first.
    EXPECT_FALSE(definition(*f, "c")->has("elements"));

    // A group can only be dissolved into a parent of its own kind, because its order rule would be
    // lost otherwise. The next check shows the opposite pair.
    EXPECT_EQ(failure("<xsd:group name=\"g\"><xsd:all><xsd:element name=\"a\"/></xsd:all></xsd:group>"
                      "<xsd:complexType name=\"T\"><xsd:sequence><xsd:group ref=\"tns:g\"/></xsd:sequence>"
                      "</xsd:complexType>"),
        "Only group composed of \"sequence\" can be referenced in \"sequence\" element!");
    EXPECT_EQ(failure("<xsd:group name=\"g\"><xsd:sequence><xsd:element name=\"a\"/></xsd:sequence></xsd:group>"
                      "<xsd:complexType name=\"T\"><xsd:choice><xsd:group ref=\"tns:g\"/></xsd:choice>"
                      "</xsd:complexType>"),
        "Only group composed of \"choice\" can be referenced in \"choice\" element!");
    EXPECT_EQ(failure("<xsd:complexType name=\"T\"><xsd:all><xsd:element name=\"a\" maxOccurs=\"unbounded\"/>"
                      "</xsd:all></xsd:complexType>"),
        "\"all\" item can't have \"maxOccurs\" attribute greater than 1!");
    // Here the limit stands on the "all" itself and is refused when the attribute is read, with a
    // different message from that for an item inside.
    EXPECT_EQ(failure("<xsd:complexType name=\"T\"><xsd:all maxOccurs=\"2\"/></xsd:complexType>"),
        "Member limit can't be upper than \"1\"!");
}

TEST(Schema, TargetNamespaceAndDuplicates)
{
    auto f = reduce(schemaText("<xsd:simpleType name=\"S\"><xsd:restriction base=\"xsd:string\"/></xsd:simpleType>"));
    // The field holds the prefix and not the address; the prefix leads to the address through
    // NSMAP. The format keeps "%s" for the local name.
    EXPECT_EQ(f->TargetNamespace, std::optional<std::string>("tns"));
    EXPECT_EQ(f->etreeNamespaceFormat, "{http://test.example/ns}%s");
    EXPECT_EQ(f->NSMAP.at("tns"), "http://test.example/ns");
    auto plain = reduce(schemaText("<xsd:simpleType name=\"S\"><xsd:restriction base=\"xsd:string\"/>"
                                   "</xsd:simpleType>",
        false));
    // Without a target, definitions are found in the table under nullopt and names get no address
    // in front.
    EXPECT_FALSE(plain->TargetNamespace);
    EXPECT_EQ(plain->etreeNamespaceFormat, "%s");
    EXPECT_TRUE(plain->namespaceTable(std::nullopt)->contains("S"));

    // Elements and types share one table for each namespace, so an element and a complex type
    // can't have the same name.
    EXPECT_EQ(failure("<xsd:element name=\"T\" type=\"xsd:int\"/><xsd:complexType name=\"T\">"
                      "<xsd:attribute name=\"a\" type=\"xsd:int\"/></xsd:complexType>"),
        "\"T\" is defined twice in targetNamespace!");
    EXPECT_EQ(failure("<xsd:element name=\"name\" type=\"xsd:int\"/>", false),
        "\"name\" is defined twice in targetNamespace!");
    EXPECT_EQ(failure("<xsd:import namespace=\"http://x.example/ns\"/>"), "\"import\" element isn't supported yet!");
    EXPECT_EQ(failure("<xsd:redefine schemaLocation=\"x.xsd\"/>"), "\"redefine\" element isn't supported yet!");
    // Given as a string, a schema has no folder in which the file could be found, so the include
    // is refused here. The fixture further down reads from files instead.
    EXPECT_EQ(failure("<xsd:include schemaLocation=\"x.xsd\"/>"), "Include in XSD string not yet supported");
    // The number in the message counts from 1, so the notation is element 2.
    EXPECT_EQ(failure("<xsd:element name=\"e\"/><xsd:notation name=\"n\"/>"),
        "Invalid structure for \"xsd:schema\" children!. Element number 2 invalid.");
    EXPECT_EQ(failure("<xsd:element name=\"a\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xsi:type=\"xsd:int\"/>"),
        "\"type\" type isn't supported by \"xmlclass\" yet!");
    EXPECT_EQ(failure("<xsd:annotation><xsd:documentation xml:lang=\"en_US\"/></xsd:annotation>"),
        "\"en_US\" isn't a valid lang!");
}

TEST(Schema, ReferencesBeforeTheirTurnAndCircularOnes)
{
    // "root", "User" and "Later" refer to definitions that come after them, which are therefore
    // reduced on demand during the pass.
    auto f = reduce(schemaText("<xsd:element name=\"root\" type=\"tns:Later\"/>"
                               "<xsd:complexType name=\"User\"><xsd:sequence><xsd:element ref=\"tns:item\"/>"
                               "</xsd:sequence></xsd:complexType>"
                               "<xsd:element name=\"item\" type=\"xsd:string\"/>"
                               "<xsd:complexType name=\"Later\"><xsd:attribute name=\"a\" type=\"tns:S\"/>"
                               "</xsd:complexType>"
                               "<xsd:simpleType name=\"S\"><xsd:restriction base=\"xsd:string\"/></xsd:simpleType>"));
    EXPECT_TRUE(definition(*f, "item")->isKind(ELEMENT));
    // Looking up an element that was reduced early gives the same record again, not a second one.
    EXPECT_EQ(f->FindSchemaElement("tns:item").toRecord(), definition(*f, "item"));
    EXPECT_EQ(f->FindSchemaElement("xsd:string", SIMPLETYPE).toRecord(), builtin("string"));
    // The optional kind is checked on records found in the table as well; "item" is an element and
    // not a complex type.
    EXPECT_EQ(
        errorOf([&] { f->FindSchemaElement("tns:item", COMPLEXTYPE); }), "\"tns:item\" isn't of the expected type!");
    // The list holds the names being reduced at the moment, so it must be empty after parsing. A
    // name left behind would make later lookups treat it as circular.
    EXPECT_TRUE(f->CurrentCompilations.empty());

    // Looking up "a" leads back to "a" while its reduction is still running; the error ends what
    // would be an endless recursion.
    EXPECT_EQ(failure("<xsd:element name=\"a\"><xsd:complexType><xsd:sequence><xsd:element ref=\"tns:a\"/>"
                      "</xsd:sequence></xsd:complexType></xsd:element>"),
        "\"tns:a\" base type isn't defined or circular referenced!");
    // An attribute group that contains itself is reported with a message of its own.
    EXPECT_EQ(failure("<xsd:attributeGroup name=\"g\"><xsd:attributeGroup ref=\"tns:g\"/></xsd:attributeGroup>"
                      "<xsd:complexType name=\"T\"><xsd:attributeGroup ref=\"tns:g\"/></xsd:complexType>"),
        "\"tns:g\" attribute group is circular referenced!");
}

TEST(Schema, CompareSchema)
{
    auto map = [](std::initializer_list<std::pair<const char *, Value>> items) {
        RecordPtr r = makeMap();
        for (const auto &[k, v] : items)
            r->set(k, v);
        return Value(r);
    };
    // A None value counts the same as a missing key, so "a" doesn't make the maps differ.
    EXPECT_TRUE(xsd::CompareSchema(map({{"a", Value()}, {"b", Value(1)}}), map({{"c", Value(5)}, {"b", Value(1)}})));
    EXPECT_FALSE(xsd::CompareSchema(map({{"a", Value(2)}}), map({{"c", Value(2)}})));
    // Lists of unequal length differ, even if the shorter one is the start of the longer.
    EXPECT_FALSE(xsd::CompareSchema(Value(List {Value(1), Value(2)}), Value(List {Value(1), Value(2), Value(3)})));
    EXPECT_FALSE(xsd::CompareSchema(Value(List {}), map({})));
    // The two functions return opposite results and still count as equal: functions aren't told
    // apart when schemas are compared.
    EXPECT_TRUE(xsd::CompareSchema(
        makeCheck([](const Value &) { return true; }), makeCheck([](const Value &) { return false; })));
}

// Gives each test a scratch folder of its own, where it writes the schemas that include one
// another.
class IncludeFiles : public ::testing::Test
{
protected:
    std::string write(const std::string &name, const std::string &text)
    {
        std::string path = folder + "/" + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a test reads it.
        std::ofstream(path) << text;
        return path;
    }
    std::shared_ptr<xsd::XSDClassFactory> read(const std::string &path)
    {
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The path goes to the factory along with the parsed text, which is what makes includes
        // possible here.
        auto factory = std::make_shared<xsd::XSDClassFactory>(ParseSchemaDocument(text), path);
        factory->ParseSchema();
        return factory;
    }
    xsdtest::ScratchFolder scratch {"xsdinc"};
    // Members are initialised in the order of their declaration, so scratch must stay above this
    // line.
    const std::string folder = scratch.path();
};

TEST_F(IncludeFiles, MissingAndSelfIncludingFiles)
{
    std::string main = write("main.xsd", schemaText("<xsd:include schemaLocation=\"nothing.xsd\"/>"));
    EXPECT_EQ(errorOf([&] { read(main); }), "No file 'nothing.xsd' found for include");
    // The file names itself, which must end in an error rather than in endless reading. Only a
    // part of the message is compared.
    std::string loop = write("loop.xsd", schemaText("<xsd:include schemaLocation=\"loop.xsd\"/>"));
    EXPECT_NE(errorOf([&] { read(loop); }).find("includes itself"), std::string::npos);
}

} // namespace

namespace {

TEST(Annotations, AppinfoAndDocumentation)
{
    auto f = reduce(schemaText(
        "<xsd:simpleType name=\"S\"><xsd:annotation><xsd:appinfo source=\"http://s.example/a\">T</xsd:appinfo>"
        "<xsd:appinfo>U</xsd:appinfo><xsd:documentation>one</xsd:documentation>"
        "<xsd:documentation source=\"http://s.example/d\">two</xsd:documentation>"
        "<xsd:documentation xml:lang=\"en-US\">three</xsd:documentation></xsd:annotation>"
        "<xsd:restriction base=\"xsd:string\"/></xsd:simpleType>"
        "<xsd:simpleType name=\"E\"><xsd:annotation/><xsd:restriction base=\"xsd:string\"/></xsd:simpleType>"));
    ListPtr doc = definition(*f, "S")->get("doc").toList();
    ASSERT_EQ(doc->size(), 1u);
    RecordPtr a = doc->front().toRecord();
    ListPtr appinfo = a->get("appinfo").toList();
    ASSERT_EQ(appinfo->size(), 2u);
    EXPECT_EQ(appinfo->at(0), Value(List {Value("http://s.example/a"), Value("T")}));
    // A missing source is kept as None, so the pair still has two items.
    EXPECT_EQ(appinfo->at(1), Value(List {Value(), Value("U")}));
    RecordPtr texts = a->get("documentation").toRecord();
    // Texts without a language are joined under "any" in document order, each ended by a blank
    // line, with the source, if there is one, put in front. The text with a language has its own
    // entry.
    EXPECT_EQ(texts->get("any"), Value("one\n\n(source: http://s.example/d):\ntwo\n\n"));
    EXPECT_EQ(texts->get("en-US"), Value("three\n\n"));
    // An annotation without children still gives a record, with both collections present but
    // empty.
    RecordPtr empty = definition(*f, "E")->get("doc").toList()->front().toRecord();
    EXPECT_TRUE(empty->get("appinfo").toList()->empty());
    EXPECT_TRUE(empty->get("documentation").toRecord()->fields().empty());
}

TEST(Elements, IdentityConstraintsAreKept)
{
    auto f = reduce(
        schemaText("<xsd:element name=\"e\" type=\"xsd:string\"><xsd:unique name=\"u\"><xsd:annotation/>"
                   "<xsd:selector/><xsd:field xpath=\"a\"/></xsd:unique><xsd:keyref name=\"r\" refer=\"tns:u\">"
                   "<xsd:selector xpath=\"b\"/><xsd:field xpath=\"c\"/></xsd:keyref></xsd:element>"));
    ListPtr constraints = definition(*f, "e")->get("constraints").toList();
    ASSERT_EQ(constraints->size(), 2u);
    RecordPtr unique = constraints->at(0).toRecord();
    EXPECT_EQ(unique->get("const_type"), Value("unique"));
    // Constraints don't keep their annotation, unlike types, which store theirs under "doc".
    EXPECT_FALSE(unique->has("doc"));
    // A selector without an xpath is accepted and its record still has two fields.
    EXPECT_EQ(unique->get("selector").toRecord()->fields().size(), 2u);
    EXPECT_EQ(constraints->at(1).toRecord()->get("refer"), Value("tns:u"));
    // The children of a key have a fixed order, selector before field, so swapping them already
    // fails at the first one.
    EXPECT_EQ(failure("<xsd:element name=\"e\"><xsd:key name=\"k\"><xsd:field xpath=\"a\"/><xsd:selector xpath=\"b\"/>"
                      "</xsd:key></xsd:element>"),
        "Invalid structure for \"xsd:key\" children!. First element invalid.");
}

TEST(Schema, KindOfOnDemandReduction)
{
    // A simple type is asked for while only a complex type of that name exists.
    EXPECT_EQ(failure("<xsd:attribute name=\"a\" type=\"xsd:int\"/><xsd:simpleType name=\"S\">"
                      "<xsd:list itemType=\"tns:C\"/></xsd:simpleType><xsd:complexType name=\"C\">"
                      "<xsd:attribute name=\"x\" type=\"xsd:int\"/></xsd:complexType>"),
        "\"tns:C\" isn't defined!");
    // Here "C" comes first and is in the table by the time "S" asks for it, so it is found and
    // refused for its kind. Above it comes later, and a search for simple types only doesn't find
    // it at all.
    EXPECT_EQ(failure("<xsd:complexType name=\"C\"><xsd:attribute name=\"x\" type=\"xsd:int\"/></xsd:complexType>"
                      "<xsd:simpleType name=\"S\"><xsd:restriction base=\"tns:C\"/></xsd:simpleType>"),
        "\"tns:C\" isn't of the expected type!");
}

// Defining a name again is allowed if both definitions compare as equal, so "S" may appear in the
// main file and in an included one.
TEST_F(IncludeFiles, DefinitionsOfIncludedFilesAreMerged)
{
    write("same.xsd", schemaText("<xsd:simpleType name=\"S\"><xsd:restriction base=\"xsd:int\"/></xsd:simpleType>"));
    write("other.xsd",
        "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:o=\"http://o.example/ns\" "
        "targetNamespace=\"http://o.example/ns\"><xsd:simpleType name=\"O\">"
        "<xsd:restriction base=\"xsd:int\"/></xsd:simpleType></xsd:schema>");
    auto f = read(write("main.xsd",
        schemaText("<xsd:include schemaLocation=\"same.xsd\"/>"
                   "<xsd:include schemaLocation=\"other.xsd\"/>"
                   "<xsd:simpleType name=\"S\"><xsd:restriction base=\"xsd:int\"/>"
                   "</xsd:simpleType>")));
    EXPECT_TRUE(definition(*f, "S")->isKind(SIMPLETYPE));
    // Definitions from a file with another target go into a table of their own, under the prefix
    // "o" that this file declares.
    ASSERT_NE(f->namespaceTable(std::string("o")), nullptr);
    EXPECT_TRUE(f->namespaceTable(std::string("o"))->contains("O"));
    // This "S" is based on string while the included one is based on int, so the definitions
    // differ and the name clashes.
    EXPECT_EQ(errorOf([&] {
        read(write("clash.xsd",
            schemaText("<xsd:include schemaLocation=\"same.xsd\"/>"
                       "<xsd:simpleType name=\"S\"><xsd:restriction base=\"xsd:string\"/>"
                       "</xsd:simpleType>")));
    }),
        "\"S\" is defined twice in targetNamespace!");
}

} // namespace

namespace {

// Restricting a type with simple content narrows the content itself: the facet goes into a new
// type for the "content" member, while the base stays recorded by name.
TEST(ComplexTypes, SimpleContentRestriction)
{
    auto f = reduce(schemaText(
        "<xsd:complexType name=\"T\"><xsd:simpleContent><xsd:extension base=\"xsd:string\">"
        "<xsd:attribute name=\"u\" type=\"xsd:string\"/></xsd:extension></xsd:simpleContent></xsd:complexType>"
        "<xsd:complexType name=\"R\"><xsd:simpleContent><xsd:restriction base=\"tns:T\">"
        "<xsd:enumeration value=\"a\"/><xsd:attribute name=\"w\" type=\"xsd:int\"/></xsd:restriction>"
        "</xsd:simpleContent></xsd:complexType>"));
    RecordPtr r = definition(*f, "R");
    EXPECT_EQ(r->get("base"), Value("tns:T"));
    RecordPtr content = r->get("elements").toList()->front().toRecord()->get("elmt_type").toRecord();
    EXPECT_EQ(content->get("initial")(), Value("a"));
    EXPECT_EQ(
        errorOf([&] { callExtract(content->get("extract"), Value("b"), false); }), "\"b\" not in enumerated values");
    // Only "w" is listed; "u" belongs to the base and isn't copied.
    EXPECT_EQ(r->get("attributes").toList()->size(), 1u);
    // Attributes have to come after the content, so the sequence, as second child, is out of
    // place.
    EXPECT_EQ(failure("<xsd:complexType name=\"T\"><xsd:attribute name=\"u\" type=\"xsd:string\"/>"
                      "<xsd:sequence/></xsd:complexType>"),
        "Invalid structure for \"xsd:complexType\" children!. Element number 2 invalid.");
}

TEST(Schema, CircularReferenceWarnsInDebugMode)
{
    auto factory = std::make_shared<xsd::XSDClassFactory>(
        ParseSchemaDocument(schemaText("<xsd:simpleType name=\"S\"><xsd:restriction base=\"xsd:string\"/>"
                                       "</xsd:simpleType>")),
        std::nullopt, true);
    factory->ParseSchema();
    // Stands in for a reduction that is still running. It has to come after ParseSchema, which
    // works with the same list.
    factory->CurrentCompilations.push_back("Loop");
    testing::internal::CaptureStdout();
    // "Loop" isn't defined, but as its name is in the list the lookup takes it for circular: it
    // returns None and prints the warning instead of throwing. Capturing has to start before this
    // call.
    EXPECT_TRUE(factory->FindSchemaElement("tns:Loop").isNone());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning : \"tns:Loop\" is circular referenced!\n");
}

} // namespace
