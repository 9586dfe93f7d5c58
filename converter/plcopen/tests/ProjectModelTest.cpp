/*
 * Exercises the way of a project from text to element tree and back: templates, parsing, schema
 * validation, the upgrade of older documents, and saving. The loaders return a tree together with
 * an optional error, whose parsed flag tells a document that isn't well-formed from one that
 * merely fails validation. Other tests look into the loaded tree for lookups, code text and the
 * handling of blanks. Direct libxml2 calls serve to build the expected tree for the blank rules,
 * and those documents are freed by the test itself.
 */
#include "ModelTestSupport.h"
#include "XmlLibrary.h"

#include <libxml/tree.h>

#include <cstdio>
#include <filesystem>

using namespace plcopen;
using namespace plcopen::test;
using xmlbinding::List;
using xmlbinding::ValueError;

// The templates surround a fragment with a whole project, and the address filter turns what a user
// types into a regular expression.
TEST(ModelSetUp, TemplatesKeepOneInsertionPoint)
{
    std::string pou = LoadPouInstancesProjectTemplate("FBD", "%s %d {x}");
    EXPECT_NE(pou.find("<pou name=\"paste_pou\" pouType=\"program\">"), std::string::npos);
    // Inserted text is never read as a format.
    EXPECT_NE(pou.find("<FBD>%s %d {x}</FBD>"), std::string::npos);
    // An empty fragment leaves the list of POUs empty and adds nothing in its place.
    EXPECT_NE(LoadPouProjectTemplate("").find("<pous></pous>"), std::string::npos);
    // The lookahead stops a number from matching the start of a longer one: "1" fits %QX1 but not
    // %QX12. In %QX1.2 the groups are "%QX", "1" and ".2".
    EXPECT_EQ(FilterAddressPattern("1"), "(%[IQM](?:[XBWDL])?)(1)(?![0-9])((?:\\.[0-9]+)*)");
    // Dots and stars in the filter are escaped, so they match themselves and don't act as
    // wildcards.
    EXPECT_EQ(FilterAddressPattern("1.*"), "(%[IQM](?:[XBWDL])?)(1\\.\\*)(?![0-9])((?:\\.[0-9]+)*)");
}

// The optional arguments narrow a listing: the first names an entry to leave out, the second gives
// the POU types to keep. Results stay in document order.
TEST(ProjectLoad, ValidProjectAnswersLookups)
{
    Element project = loadFixture("plant_v201.xml");
    ASSERT_FALSE(project.isNull());
    EXPECT_EQ(names(project.call("getpous")), (std::vector<std::string> {"Scale", "Motor", "Main"}));
    EXPECT_EQ(names(project.call("getpous", {Value("Motor")})), (std::vector<std::string> {"Scale", "Main"}));
    EXPECT_EQ(names(project.call("getpous", {Value(), Value(List {Value("function"), Value("program")})})),
        (std::vector<std::string> {"Scale", "Main"}));
    // Scale is the only function, so leaving it out and keeping functions alone gives nothing.
    EXPECT_EQ(
        names(project.call("getpous", {Value("Scale"), Value(List {Value("function")})})), std::vector<std::string> {});
    // An XPath 1.0 literal has no escape for quotes, so a name holding both kinds needs special
    // care. Here it must simply exclude nothing.
    EXPECT_EQ(names(project.call("getpous", {Value("it's \"x\"")})).size(), 3u);
    EXPECT_FALSE(project.call("getpou", {Value("Main")}).isNone());
    EXPECT_TRUE(project.call("getpou", {Value("MAIN")}).isNone());
    EXPECT_EQ(names(project.call("getdataTypes")).size(), 4u);
    EXPECT_EQ(
        names(project.call("getdataTypes", {Value("Mode")})), (std::vector<std::string> {"Grid", "Ring", "Level"}));
    EXPECT_FALSE(project.call("getdataType", {Value("Grid")}).isNone());
    EXPECT_EQ(names(project.call("getconfigurations")), std::vector<std::string> {"Config0"});
    EXPECT_FALSE(project.call("getconfigurationResource", {Value("Config0"), Value("Res0")}).isNone());
    EXPECT_EQ(text(project.call("getname")), "plant");
    // Collects the values of all enumerated types in turn. "Run" belongs to two of them and is
    // listed twice.
    Value values = project.call("GetEnumeratedDataTypeValues");
    std::vector<std::string> got;
    for (const Value &v : *values.toList())
        got.push_back(text(v));
    EXPECT_EQ(got, (std::vector<std::string> {"Off", "Run", "Low", "Run"}));
}

TEST(ProjectLoad, CodeTextAndCDataStayAsWritten)
{
    Element project = loadFixture("plant_v201.xml");
    Element body = project.call("getpou", {Value("Scale")}).toElement().call("getbody").toList()->front().toElement();
    Element st = body.call("getcontent").toElement();
    // The sequence "]]>" ends a CDATA section, so code containing it can't stand in a single one.
    // The text read back must still be whole.
    EXPECT_EQ(text(st.call("getanyText")), "Scale := INT_TO_REAL(IN) * 0.5; (* ]]> stays *)");
}

// Text that isn't well-formed yields no tree, just an error with parsed unset. A file that can't
// be read is reported by an exception instead.
TEST(ProjectLoad, BrokenTextGivesMessageWithoutTree)
{
    setUp();
    auto [tree, error] = LoadProject(dataFile("broken.xml"));
    EXPECT_TRUE(tree.isNull());
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->parsed);
    EXPECT_FALSE(error->message.empty());
    EXPECT_THROW(LoadProject(dataFile("missing.xml")), std::exception);
}

// A document that breaks the schema is still handed over as a tree, with an error naming the line,
// so the caller can decide whether to go on.
TEST(ProjectLoad, InvalidDocumentKeepsTreeAndReportsLine)
{
    setUp();
    // The line is the one of the source text, with or without a declaration.
    const std::string far(140000, '\n');
    // The last case has 140000 line breaks before the fault, so the expected line is 140001. That
    // is beyond the 16-bit line field of a libxml2 node, which ends at 65535.
    const std::pair<std::string, long> cases[] = {
        {"<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\"><bogus/></project>", 1},
        {"<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\">\n\n<bogus/>\n</project>", 3},
        {"<?xml version=\"1.0\"?>\n<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\">\n<bogus/>\n</project>", 3},
        {"<?xml version=\"1.0\"?><project xmlns=\"http://www.plcopen.org/xml/tc6_0201\">\n<bogus/></project>", 2},
        {"<!-- a -->\n\n<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\">\n<bogus/></project>", 4},
        {"<project\n  xmlns=\"http://www.plcopen.org/xml/tc6_0201\"\n  "
         "xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">\n<bogus/>"
         "</project>",
            4},
        {"<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\">" + far + "<bogus/></project>", 140001},
    };
    for (const auto &[doc, line] : cases) {
        auto [tree, error] = LoadProjectXML(doc);
        // Shortened because the last document is over 140000 characters long.
        SCOPED_TRACE(doc.substr(0, 120));
        EXPECT_FALSE(tree.isNull());
        ASSERT_TRUE(error);
        // This flag is what separates a validation fault from broken XML.
        EXPECT_TRUE(error->parsed);
        EXPECT_EQ(error->line, line) << error->message;
    }
}

namespace {

// Writes a node out without any formatting, so blanks in the result come from the tree alone.
std::string dumpNode(xmlNode *node)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, node->doc, node, 0, 0);
    // The text is copied out before the buffer that owns it is freed.
    std::string out(reinterpret_cast<const char *>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return out;
}

} // namespace

// The document is parsed once and its blanks are dropped afterwards: the tree
// is the one a parser that ignores blanks builds from the document as written
// out again (where a reference such as "&#32;" has become a blank).
TEST(ProjectLoad, BlanksAreDroppedAsByAParserIgnoringThem)
{
    setUp();
    // The cases vary what stands beside the blanks: elements, text, comments, processing
    // instructions, character references and xml:space. Whether a blank goes depends on these
    // neighbours, not on the blank alone.
    const char *contents[] = {
        "<a>\n  <b/>\n  <c>x</c>\n</a>",
        "<a> </a><a>\n</a>",
        "<a>x <b/> <c/>\n</a>",
        "<a>\n<b/>text\n<c/>\n</a>",
        "<a> <b/>x<c/> </a>",
        "<a xml:space=\"preserve\">\n  <b/>\n  <c xml:space=\"default\"> <d/> </c></a>",
        "<a>&#32;<b/>\n</a><a>&amp; <b/> </a><a>&#13;\n<b/></a>",
        "<a>\xc3\xa9<b/> <c/> </a><a>\t\n <b/>\t</a>",
        "<a><!-- c -->\n  <b/>\n  <?pi x?>\n</a>",
        "<a><b>\n  <c> <d>y</d> </c>\n</b> <e/></a>",
    };
    for (const char *content : contents) {
        const std::string doc
            = std::string("<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\">\n  ") + content + "\n</project>\n";
        auto [tree, error] = LoadProjectXML(doc);
        // This check comes before the two documents are parsed, so leaving the test here leaks
        // neither.
        ASSERT_FALSE(tree.isNull()) << content;
        // The expected tree takes two passes: parse with blanks, write out, then parse again
        // without them.
        xmlDoc *withBlanks = xmlbinding::parseDocument(doc, true);
        xmlDoc *plain = xmlbinding::parseDocument(dumpNode(xmlDocGetRootElement(withBlanks)), false);
        EXPECT_EQ(dumpNode(tree.node()), dumpNode(xmlDocGetRootElement(plain))) << content;
        // parseDocument hands back plain libxml2 documents, which the test has to free. The
        // comparison above uses EXPECT, so the two calls are reached even when it fails.
        xmlFreeDoc(plain);
        xmlFreeDoc(withBlanks);
    }
}

// XHTML markup gives its text before the blanks go: the blanks between its
// paragraphs stay in the body's text.
TEST(ProjectLoad, XhtmlMarkupKeepsTheBlanksOfItsText)
{
    std::string doc = readText(dataFile("plant_v201.xml"));
    const std::string paragraph = "<xhtml:p><![CDATA[M1(Start := TRUE);]]></xhtml:p>";
    size_t at = doc.find(paragraph);
    // Makes sure the fixture still holds the paragraph, because replacing at npos would throw.
    ASSERT_NE(at, std::string::npos);
    doc.replace(at, paragraph.size(),
        "<xhtml:div>\n  <xhtml:p>M1(Start := TRUE);</xhtml:p>\n  <xhtml:p>M1();</xhtml:p>\n</xhtml:div>");
    setUp();
    auto [tree, error] = LoadProjectXML(doc);
    ASSERT_FALSE(tree.isNull());
    EXPECT_FALSE(error) << (error ? error->message : "");
    Element body = tree.call("getpou", {Value("Main")}).toElement().call("getbody").toList()->front().toElement();
    // Every paragraph adds a line break after its text, on top of the blanks between the tags.
    // After the first statement this gives one break from the paragraph, then the break and indent
    // from the markup.
    EXPECT_EQ(text(body.call("getcontent").toElement().call("getanyText")), "\n  M1(Start := TRUE);\n\n  M1();\n\n");
}

// Turns clock times into duration literals, leaving out parts that are zero. Amounts aren't
// carried over, so 90 minutes stay "90m". Fractions of a millisecond get three digits and the rest
// is cut off, not rounded: .1234567 seconds become 123.456ms.
TEST(ProjectUpgrade, IntervalTable)
{
    const std::pair<const char *, const char *> cases[] = {
        {"01:02:03", "T#1h2m3s"},
        {"00:00:05.5", "T#5s500ms"},
        {"00:00:00.010", "T#10ms"},
        {"00:00:00.0015", "T#1.500ms"},
        {"00:90:00", "T#90m"},
        {"12:00:00Z", "T#12h"},
        {"00:00:00", "T#0ms"},
        {"00:00:01.001", "T#1s1ms"},
        {"00:00:00.1234567", "T#123.456ms"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(UpgradeInterval(in).value_or("none"), out) << in;
    // The hour needs two digits, and a text that is already a duration isn't a clock time. Both
    // give no value.
    EXPECT_FALSE(UpgradeInterval("0:00:01"));
    EXPECT_FALSE(UpgradeInterval("T#20ms"));
}

// Loads a document of the older format and checks that it comes out in the 2.01 namespace, with
// the renamed, wrapped, removed and added parts that this format calls for.
TEST(ProjectUpgrade, Version10DocumentIsRewritten)
{
    Element project = loadFixture("legacy_v10.xml");
    ASSERT_FALSE(project.isNull());
    EXPECT_EQ(project.tag(), std::string("{") + PLCOPEN_V201_NS + "}project");
    EXPECT_EQ(names(project.call("getpous")), std::vector<std::string> {"Seq"});

    Element resource = project.call("getconfigurationResource", {Value("Config0"), Value("Res0")}).toElement();
    std::vector<std::string> intervals;
    // Named so that the list stays alive for the whole loop below.
    Value tasks = resource.call("gettask");
    for (const Value &t : *tasks.toList())
        intervals.push_back(t.toElement().attribute("interval").value_or("-"));
    EXPECT_EQ(intervals, (std::vector<std::string> {"T#1h2m3s", "T#1s1ms", "T#0ms"}));
    // The leading "//" searches from the document root, so this finds instances outside the
    // resource as well.
    auto instances = resource.xpath("//*[local-name()='pouInstance']");
    ASSERT_EQ(instances.size(), 2u);
    for (const Element &i : instances) {
        // The reference to the POU type moves from the attribute "type" to "typeName", and the old
        // one must not stay behind.
        EXPECT_EQ(i.attribute("typeName").value_or(""), "Seq");
        EXPECT_FALSE(i.attribute("type"));
    }

    Element sfc = project.call("getpou", {Value("Seq")}).toElement().call("getbody").toList()->front().toElement();
    auto condition = sfc.xpath("*[local-name()='SFC']/*[local-name()='transition']/*[local-name()='condition']");
    ASSERT_EQ(condition.size(), 1u);
    // What stood directly in the condition is now wrapped in one connectionPointIn, with the
    // position before the connections and the connections in their order.
    auto point = condition[0].children();
    ASSERT_EQ(point.size(), 1u);
    EXPECT_EQ(point[0].getLocalTag(), "connectionPointIn");
    auto inside = point[0].children();
    ASSERT_EQ(inside.size(), 3u);
    EXPECT_EQ(inside[0].getLocalTag(), "relPosition");
    EXPECT_EQ(inside[1].attribute("refLocalId").value_or(""), "5");
    EXPECT_EQ(inside[2].attribute("refLocalId").value_or(""), "6");

    auto block = sfc.xpath("*[local-name()='SFC']/*[local-name()='actionBlock']");
    ASSERT_EQ(block.size(), 1u);
    // The upgrade drops the action block's output point and gives each action a local id of 0 and
    // a position.
    EXPECT_TRUE(block[0].xpath("*[local-name()='connectionPointOut']").empty());
    auto actions = block[0].xpath("*[local-name()='action']");
    ASSERT_EQ(actions.size(), 2u);
    for (const Element &a : actions) {
        EXPECT_EQ(a.attribute("localId").value_or(""), "0");
        auto pos = a.xpath("*[local-name()='relPosition']");
        ASSERT_EQ(pos.size(), 1u);
        EXPECT_EQ(pos[0].attribute("x").value_or(""), "0");
    }

    // The old namespace name inside code is text, not a declaration.
    auto st = project.xpath("//*[local-name()='action' and @name='Work']//*[local-name()='ST']");
    ASSERT_EQ(st.size(), 1u);
    // Finding the old name still in the code shows that the rewriting of the namespace left the ST
    // text alone.
    EXPECT_NE(text(st[0].call("getanyText")).find("tc6.xsd"), std::string::npos);
}

// Strips the paragraph tags around Main's code and expects the loader to put them back, so the
// document validates and the code reads the same.
TEST(ProjectLoad, BareCDataIsWrappedInParagraph)
{
    std::string doc = readText(dataFile("plant_v201.xml"));
    std::string bare = doc;
    size_t at = bare.find("<xhtml:p><![CDATA[M1(");
    ASSERT_NE(at, std::string::npos);
    // Nine characters are the opening tag; the CDATA section now starts at this position.
    bare.replace(at, 9, "");
    // The end is searched for after the first cut, as that cut moved everything behind it.
    // Skipping three characters keeps "]]>", and the ten that follow are the closing tag.
    size_t end = bare.find("]]></xhtml:p>", at);
    bare.replace(end + 3, 10, "");
    setUp();
    auto [tree, error] = LoadProjectXML(bare);
    ASSERT_FALSE(tree.isNull());
    EXPECT_FALSE(error) << (error ? error->message : "");
    Element body = tree.call("getpou", {Value("Main")}).toElement().call("getbody").toList()->front().toElement();
    EXPECT_EQ(text(body.call("getcontent").toElement().call("getanyText")), "M1(Start := TRUE);");
}

// Saves a project, checks the written text and loads it again.
TEST(ProjectSave, WritesDeclarationAndReloads)
{
    Element project = loadFixture("plant_v201.xml");
    std::string path = testing::TempDir() + "plcopen_saved.xml";
    // A file left by an earlier run could otherwise pass for the one saved here.
    std::remove(path.c_str());
    SaveProject(project, path);
    std::string written = readText(path);
    // Searching backwards from position 0 tests for a prefix, so nothing may come before the
    // declaration.
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u) << written.substr(0, 60);
    EXPECT_NE(written.find("\n  <fileHeader"), std::string::npos);
    auto [again, error] = LoadProject(path);
    EXPECT_FALSE(error) << (error ? error->message : "");
    EXPECT_EQ(names(again.call("getpous")).size(), 3u);
    // Saving must not leave a temporary file next to the result.
    for (const auto &entry : std::filesystem::directory_iterator(testing::TempDir()))
        EXPECT_EQ(entry.path().filename().string().find("plcopen_saved.xml.tmp"), std::string::npos);
    std::remove(path.c_str());
    // A folder that doesn't exist makes the save throw, so the failure can't go unnoticed.
    EXPECT_THROW(SaveProject(project, "/nonexistent-folder/x.xml"), std::exception);
}

// Loads single fragments, which the templates turn into whole documents first, and gets back just
// the requested parts.
TEST(PouLoad, PouAndInstancesThroughTemplates)
{
    setUp();
    // The fragment uses the xhtml prefix without declaring it, so the declaration has to come from
    // the surrounding template.
    auto [pou, error] = LoadPou("<pou name=\"P1\" pouType=\"program\"><body><ST><xhtml:p><![CDATA[x := 1;]]>"
                                "</xhtml:p></ST></body></pou>");
    EXPECT_FALSE(error) << (error ? error->message : "");
    ASSERT_FALSE(pou.isNull());
    EXPECT_EQ(text(pou.call("getname")), "P1");
    auto [instances, ierror] = LoadPouInstances(
        "<inVariable localId=\"1\"><position x=\"0\" y=\"0\"/><connectionPointOut/><expression>A</expression>"
        "</inVariable><inVariable localId=\"2\"><position x=\"0\" y=\"9\"/><connectionPointOut/>"
        "<expression>B</expression></inVariable>",
        "FBD");
    EXPECT_FALSE(ierror) << (ierror ? ierror->message : "");
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(instances[1].attribute("localId").value_or(""), "2");
    // An empty fragment in an ST body gives no instances and an error, so an empty list alone
    // doesn't mean success.
    auto [none, nerror] = LoadPouInstances("", "ST");
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(nerror);
    // A fragment that isn't well-formed breaks the whole wrapped document, which gives a null POU
    // and an error but no exception.
    auto [bad, berror] = LoadPou("<pou");
    EXPECT_TRUE(bad.isNull());
    EXPECT_TRUE(berror);
}
