// Our PLCopen schemas: read by the schema reader into classes, and compiled by
// libxml2 to validate the project fixtures.
#include "XMLClassParser.h"
#include "XsdTestSupport.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace xsdtest;

namespace {

// The trailing slash lets the lines below append bare file names. This constant has to stay above
// them, since globals of one source file are initialised in the order they are defined.
const std::string kPlcopen = std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen/";
const std::string kV201 = kPlcopen + "tc6_xml_v201.xsd";
const std::string kV10 = kPlcopen + "TC6_XML_V10_B.xsd";
const char *const kNs201 = "http://www.plcopen.org/xml/tc6_0201";
const char *const kNs10 = "http://www.plcopen.org/xml/tc6.xsd";

// Reads in binary mode so the bytes reach the parsers unchanged. A file that can't be opened gives
// an empty string rather than an error, so a wrong path shows up only in the checks that follow.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces each occurrence, working on its own copy of the text. from must not be empty, because
// an empty string is found at every position and the loop would never end.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    // The search resumes after the inserted text, so a replacement that itself contains from is
    // not replaced again.
    for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// Gives an empty string when getcwd fails. The tests take this before and after generating a
// parser to see that the process is back in the folder it started from.
std::string workingFolder()
{
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? buf : "";
}

// Takes the variadic form libxml2 expects of its error handlers. Several tests want a document to
// be rejected, and without this handler libxml2 would print those messages to stderr.
void ignoreErrors(void *, const char *, ...) { }

// Validates document text against schema text with libxml2; true when valid.
bool validates(const std::string &schema, const std::string &document)
{
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewMemParserCtxt(schema.data(), int(schema.size()));
    xmlSchemaSetParserErrors(pctx, ignoreErrors, ignoreErrors, nullptr);
    xmlSchemaPtr compiled = xmlSchemaParse(pctx);
    xmlSchemaFreeParserCtxt(pctx);
    // A schema that doesn't compile fails the test here as well as returning false. A caller that
    // expects false therefore can't pass merely because the schema was broken.
    EXPECT_NE(compiled, nullptr);
    if (!compiled)
        return false;
    // NONET keeps libxml2 from fetching anything over the network while it parses the document.
    xmlDocPtr doc = xmlReadMemory(document.data(), int(document.size()), "doc.xml", nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr);
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(compiled);
    xmlSchemaSetValidErrors(vctx, ignoreErrors, ignoreErrors, nullptr);
    // xmlSchemaValidateDoc returns 0 for a valid document, a positive code for an invalid one and
    // -1 for an internal error, so only 0 counts. A document that failed to parse is null and
    // never gets that far.
    bool valid = doc && xmlSchemaValidateDoc(vctx, doc) == 0;
    // The validation context refers to the compiled schema, so it is freed first and the schema
    // last. xmlFreeDoc accepts a null document.
    xmlSchemaFreeValidCtxt(vctx);
    xmlFreeDoc(doc);
    xmlSchemaFree(compiled);
    return valid;
}

TEST(PlcopenSchemas, ReadersReduceBothSchemas)
{
    auto factory = reduce(readFile(kV201));
    EXPECT_EQ(factory->NSMAP.at("ppx"), kNs201);
    EXPECT_EQ(factory->TargetNamespace, std::optional<std::string>("ppx"));
    RecordPtr project = definition(*factory, "project");
    EXPECT_TRUE(project->get("elmt_type").isRecord());
    // Counts the elements in the target namespace's table whose type is held as a record of its
    // own. Exactly one is expected, and the check above shows that project is such an element.
    int inline_elements = 0;
    for (const auto &[name, record] : *factory->namespaceTable(factory->TargetNamespace))
        if (record.toRecord()->isKind(ELEMENT) && record.toRecord()->get("elmt_type").isRecord())
            ++inline_elements;
    EXPECT_EQ(inline_elements, 1);
    for (const char *group : {"commonObjects", "fbdObjects", "ldObjects", "sfcObjects"}) {
        RecordPtr g = definition(*factory, group);
        EXPECT_TRUE(g->isKind(ELEMENTSGROUP)) << group;
        EXPECT_TRUE(g->get("choices").isList()) << group;
    }
    for (const auto &[name, record] : *factory->namespaceTable(factory->TargetNamespace))
        EXPECT_EQ(name.find('_'), std::string::npos) << name;

    // The 1.0 schema is moved into the 2.01 namespace before it is read.
    auto old = reduce(replaced(readFile(kV10), kNs10, kNs201));
    EXPECT_TRUE(definition(*old, "project")->isKind(ELEMENT));
}

// The reader's shortcuts against the long way, on both schemas: a declaration
// referred to before its turn is reduced then and reused in its turn, and the
// attributes of schema nodes are read with what the vocabulary says of each
// kind of node. Each must make the very same model as the long way.
TEST(PlcopenSchemas, ShortcutsMakeTheSameModel)
{
    struct Way
    {
        bool reuseReductions, attributePlans;
    };
    // The way with both shortcuts off must stay first, because the loop takes the first model of
    // each schema as the one to compare with.
    const Way ways[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const std::string &path : {kV201, kV10}) {
        std::string longWay;
        for (const Way &way : ways) {
            // The factory is built by hand here because both switches have to be set before
            // CreateClasses runs.
            auto factory = std::make_shared<xsd::XSDClassFactory>(ParseSchemaDocument(readFile(path)), path);
            factory->ReuseReductions = way.reuseReductions;
            factory->UseAttributePlans = way.attributePlans;
            factory->CreateClasses();
            const std::string model = ModelText::of(*factory);
            const std::string what = path + " reuse " + std::to_string(way.reuseReductions) + " plans "
                + std::to_string(way.attributePlans);
            // The counter must be above zero exactly when reuse is switched on. Otherwise the
            // models could match simply because the shortcut was never taken.
            EXPECT_EQ(factory->ReusedReductions > 0, way.reuseReductions) << what;
            // An empty longWay marks the first way for this schema. The size check guards that: an
            // empty model would match other empty ones and prove nothing.
            if (longWay.empty()) {
                longWay = model;
                EXPECT_GT(longWay.size(), 100000u) << what;
            } else {
                // Compared as a plain bool so that a mismatch doesn't make the test framework
                // print two texts of over 100000 characters.
                EXPECT_TRUE(model == longWay) << what;
            }
        }
    }
}

TEST(PlcopenSchemas, LibxmlValidatesTheFixtures)
{
    std::string v201 = readFile(kV201);
    // With schema and document both moved into the 2.01 namespace, the rejections below come from
    // the differing structure and not from the namespace alone.
    std::string v10as201 = replaced(readFile(kV10), kNs10, kNs201);
    std::string doc201 = readFile(std::string(NOXA_TEST_DATA_DIR) + "/project_v201.xml");
    std::string ide = readFile(std::string(NOXA_TEST_DATA_DIR) + "/ide_project.xml");
    std::string doc10 = replaced(readFile(std::string(NOXA_TEST_DATA_DIR) + "/project_v10.xml"), kNs10, kNs201);

    EXPECT_TRUE(validates(v201, doc201));
    EXPECT_TRUE(validates(v201, ide));
    EXPECT_FALSE(validates(v201, doc10));
    EXPECT_TRUE(validates(v10as201, doc10));
    EXPECT_FALSE(validates(v10as201, doc201));
    EXPECT_FALSE(validates(v10as201, ide));
    // Unchanged, the 1.0 schema only knows the 1.0 namespace.
    EXPECT_TRUE(validates(readFile(kV10), readFile(std::string(NOXA_TEST_DATA_DIR) + "/project_v10.xml")));
    // Here only the document was moved to the 2.01 namespace, so the untouched 1.0 schema must
    // turn it down.
    EXPECT_FALSE(validates(readFile(kV10), doc10));
}

TEST(PlcopenSchemas, ParserFromTheSchemaFile)
{
    std::string before = workingFolder();
    XMLClassParserPtr parser = xsd::GenerateParserFromXSD(kV201);
    EXPECT_EQ(workingFolder(), before);
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->NSMAP.at("ppx"), kNs201);

    // Pairs of an element and the parent it is looked up under. The parent may also be a group,
    // such as fbdObjects. The same name can occur under several parents: transition is looked up
    // under both transitions and sfcObjects.
    const std::pair<const char *, const char *> bound[] = {
        {"pou", "pous"},
        {"configuration", "configurations"},
        {"resource", "configuration"},
        {"task", "resource"},
        {"variable", "varListPlain"},
        {"dataType", "dataTypes"},
        {"derived", "dataType"},
        {"array", "dataType"},
        {"enum", "dataType"},
        {"subrangeSigned", "dataType"},
        {"contentHeader", "project"},
        {"coordinateInfo", "contentHeader"},
        {"types", "project"},
        {"transition", "transitions"},
        {"action", "actions"},
        {"comment", "commonObjects"},
        {"actionBlock", "commonObjects"},
        {"block", "fbdObjects"},
        {"inVariable", "fbdObjects"},
        {"contact", "ldObjects"},
        {"leftPowerRail", "ldObjects"},
        {"step", "sfcObjects"},
        {"transition", "sfcObjects"},
        {"jumpStep", "sfcObjects"},
        {"action", "actionBlock"},
        {"arrayValue", "value"},
        {"structValue", "value"},
    };
    for (const auto &[element, parent] : bound)
        EXPECT_FALSE(parser->GetElementClass(element, std::string(parent)).isNone()) << element << " " << parent;
    // These are looked up by name alone, without a parent.
    for (const char *element : {"project", "formattedText", "pouInstance", "body", "connection", "connectionPointIn",
             "connectionPointOut", "value", "dataType"})
        EXPECT_FALSE(parser->GetElementClass(element).isNone()) << element;

    auto [tree, error] = parser->LoadXMLString(readFile(std::string(NOXA_TEST_DATA_DIR) + "/project_v201.xml"));
    EXPECT_FALSE(error) << (error ? error->message : "");
    ASSERT_FALSE(tree.isNull());
    EXPECT_EQ(tree.getLocalTag(), "project");

    // Members typed by the schema: lists, attributes, choice content.
    Element types = tree.call("gettypes").toElement();
    Element pous = types.call("getpous").toElement();
    ListPtr pouList = pous.call("getpou").toList();
    // Asserted, not just expected, because the next line indexes into the list and would go wrong
    // on a shorter one.
    ASSERT_EQ(pouList->size(), 4u);
    Element adder = pouList->at(1).toElement();
    EXPECT_EQ(adder.call("getname"), Value("Adder"));
    EXPECT_EQ(adder.call("getpouType"), Value("functionBlock"));
    Element body = adder.call("getbody").toList()->front().toElement();
    Element fbd = body.call("getcontent").toElement();
    EXPECT_EQ(fbd.getLocalTag(), "FBD");
    ListPtr objects = fbd.call("getcontent").toList();
    ASSERT_EQ(objects->size(), 7u);
    Element block = objects->at(2).toElement();
    EXPECT_EQ(block.getLocalTag(), "block");
    // The getters return values typed by the schema, not attribute text: localId compares equal to
    // the integer 3 and width to the floating-point 60.0.
    EXPECT_EQ(block.call("getlocalId"), Value(3));
    EXPECT_EQ(block.call("gettypeName"), Value("ADD"));
    EXPECT_EQ(block.call("getwidth"), Value(60.0));

    // Walks down to the first resource of the first configuration; front() relies on the fixture
    // having at least one of each.
    Element resource = tree.call("getinstances")
                           .toElement()
                           .call("getconfigurations")
                           .toElement()
                           .call("getconfiguration")
                           .toList()
                           ->front()
                           .toElement()
                           .call("getresource")
                           .toList()
                           ->front()
                           .toElement();
    ListPtr tasks = resource.call("gettask").toList();
    ASSERT_EQ(tasks->size(), 2u);
    EXPECT_EQ(tasks->front().toElement().call("getpriority"), Value(1));
    EXPECT_EQ(tasks->front().toElement().call("getinterval"), Value("T#20ms"));
    EXPECT_GE(resource.call("getglobalVars").toList()->size(), 3u);

    auto [ideTree, ideError] = parser->LoadXMLString(readFile(std::string(NOXA_TEST_DATA_DIR) + "/ide_project.xml"));
    EXPECT_FALSE(ideError) << (ideError ? ideError->message : "");
    auto [oldTree, oldError] = parser->LoadXMLString(
        replaced(readFile(std::string(NOXA_TEST_DATA_DIR) + "/project_v10.xml"), kNs10, kNs201));
    // An error and a tree can come back together: the 1.0 project breaks the 2.01 schema, yet it
    // is still loaded. Callers can't take a tree as proof that the document was valid.
    EXPECT_TRUE(oldError);
    EXPECT_FALSE(oldTree.isNull());

    XMLClassParserPtr old = xsd::GenerateParserFromXSD(kV10);
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(old->GetElementClass("project").isNone());
    EXPECT_EQ(workingFolder(), before);
}

TEST(PlcopenSchemas, FailedGenerationRestoresTheWorkingFolder)
{
    std::string before = workingFolder();
    // First case: the schema's own folder doesn't exist, so generation fails at the very start.
    EXPECT_NE(errorOf([] { xsd::GenerateParserFromXSD("/nonexistent/folder/none.xsd"); }), "");
    EXPECT_EQ(workingFolder(), before);
    const xsdtest::ScratchFolder scratch("xsdbad");
    std::string path = scratch.path() + "/bad.xsd";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the generator reads it.
    std::ofstream(path) << schemaText("<xsd:include schemaLocation=\"missing.xsd\"/>");
    // Second case: the main schema is found and the failure comes later, while its include is
    // followed. The working folder must be restored from there too.
    EXPECT_EQ(errorOf([&] { xsd::GenerateParserFromXSD(path); }), "No file 'missing.xsd' found for include");
    EXPECT_EQ(workingFolder(), before);
}

TEST(PlcopenSchemas, IncludedDefinitionsAreMerged)
{
    const xsdtest::ScratchFolder scratch("xsdmerge");
    const std::string &folder = scratch.path();
    std::ofstream(folder + "/part.xsd") << schemaText(
        "<xsd:simpleType name=\"Level\"><xsd:restriction base=\"xsd:int\"><xsd:maxInclusive value=\"9\"/>"
        "</xsd:restriction></xsd:simpleType>");
    // The level attribute uses tns:Level, which only part.xsd defines. The include is a bare file
    // name and the test never changes into the scratch folder, so it has to be found relative to
    // main.xsd.
    std::ofstream(folder + "/main.xsd") << schemaText(
        "<xsd:include schemaLocation=\"part.xsd\"/>"
        "<xsd:element name=\"root\"><xsd:complexType><xsd:attribute name=\"level\" type=\"tns:Level\"/>"
        "</xsd:complexType></xsd:element>");
    std::string before = workingFolder();
    XMLClassParserPtr parser = xsd::GenerateParserFromXSD(folder + "/main.xsd");
    EXPECT_EQ(workingFolder(), before);
    ASSERT_NE(parser, nullptr);
    EXPECT_FALSE(parser->GetElementClass("root").isNone());
}

} // namespace
