/*
 * Checks the binding from outside: small documents are parsed against the project schema, members
 * are called by name, and the values, the order of children and the serialised text are compared.
 * The fixture makes a new parser for each test, and its load() wraps a fragment in a valid project
 * element, so a test spells out only the part it is about. Writes that must be refused are checked
 * by their message or exception type, often with a look at the tree afterwards. Line numbers of
 * elements are also tested without the fixture, straight on the document reader.
 */
#include "TestSchema.h"

#include "ElementClass.h"
#include "XmlLibrary.h"

#include <libxml/tree.h>

#include <gtest/gtest.h>

using namespace xmlbinding;
using namespace testschema;

namespace {

// The namespace has to be the one the schema declares, as elements made by the parser are expected
// to carry it in their tags. The second one is declared by load() but used by no element, and it
// shows up again in the tostring test.
const std::string NS = "urn:noxa:test";
const std::string XHTML = "http://www.w3.org/1999/xhtml";

class Binding : public ::testing::Test
{
protected:
    // gtest makes a new fixture object for each test, so a parser changed by one test can't affect
    // the next.
    void SetUp() override { parser = projectParser(NOXA_TEST_DATA_DIR "/project.xsd"); }

    Element load(const std::string &body, const std::string &attrs = " name=\"p\"")
    {
        auto [root, error] = parser->LoadXMLString("<project xmlns=\"" + NS + "\" xmlns:xhtml=\"" + XHTML + "\"" + attrs
            + "><header author=\"me\"><title>T</title></header>" + body + "</project>");
        EXPECT_FALSE(error) << (error ? error->message : "");
        return root;
    }

    std::vector<std::string> childTags(const Element &e)
    {
        std::vector<std::string> out;
        for (const auto &c : e.children())
            out.push_back(c.getLocalTag());
        return out;
    }

    XMLClassParserPtr parser;
};

} // namespace

TEST_F(Binding, ParsedElementsAreTypedObjects)
{
    // The second item has no value child and the root has neither version, flag nor note, so
    // present and absent members are read from the same document.
    Element root = load("<item id=\"1\"><value>10</value></item><item id=\"2\"/><code>7</code><code>8</code>");
    EXPECT_EQ(root.elementClass().name(), "project");
    EXPECT_EQ(root.call("getname"), Value("p"));
    EXPECT_EQ(root.call("getversion"), Value(5)) << "the default";
    EXPECT_TRUE(root.call("getflag").isNone());
    EXPECT_TRUE(root.call("getnote").isNone()) << "an absent simple child reads as no value";
    Value items = root.call("getitem");
    ASSERT_EQ(items.toList()->size(), 2u);
    Element first = (*items.toList())[0].toElement();
    EXPECT_EQ(first.elementClass().name(), "item");
    EXPECT_EQ(first.call("getid"), Value(1));
    EXPECT_EQ(first.call("getvalue"), Value(10));
    // A repeated child of simple type reads as a list of converted values, while the items above,
    // of complex type, read as elements.
    EXPECT_EQ(root.call("getcode"), Value(List {Value(7), Value(8)}));
    EXPECT_EQ(root.call("countitem"), Value(2));
    EXPECT_EQ(root.call("getheader").toElement().call("gettitle"), Value("T"));
    EXPECT_EQ(root.get("name"), Value("p")) << "members read by name";
    EXPECT_THROW(root.get("nothing"), MissingMemberError);
}

TEST_F(Binding, AttributeWritesFollowUseAndDefault)
{
    Element root = load("");
    root.call("setversion", {Value("5")});
    EXPECT_FALSE(root.attribute("version")) << "writing the default text removes the attribute";
    root.call("setversion", {Value(5)});
    EXPECT_EQ(root.attribute("version"), std::optional<std::string>("5")) << "a number is no text: written";
    // None takes the attribute away, after which a read falls back to the default.
    root.call("setversion", {Value()});
    EXPECT_FALSE(root.attribute("version"));
    // Flag has no default, so adding it must write an initial value, false for a boolean.
    root.call("addflag");
    EXPECT_EQ(root.attribute("flag"), std::optional<std::string>("false"));
    root.call("deleteflag");
    EXPECT_FALSE(root.attribute("flag"));
    root.call("addversion");
    EXPECT_FALSE(root.attribute("version")) << "add of an attribute with a default changes nothing";
    EXPECT_EQ(errorOf([&] { root.set("nothing", Value(1)); }), "'project' can't have an attribute 'nothing'.");
    // Only the refusal counts here, not its wording: a list has no text form for an attribute.
    EXPECT_EQ(errorOf([&] { root.call("setname", {Value(List {})}); }).empty(), false);
}

TEST_F(Binding, ChildrenGoToTheirSchemaPosition)
{
    Element root = load("<code>1</code>");
    Element item = parser->CreateElement("item", std::string("project"));
    EXPECT_EQ(item.attribute("id"), std::optional<std::string>("0")) << "required attribute initialised";
    // The item is appended after the last item, not after the last child: code is there already
    // and has to stay behind it.
    root.call("appenditem", {Value(item)});
    EXPECT_EQ(childTags(root), (std::vector<std::string> {"header", "item", "code"}));
    Element second = parser->CreateElement("item");
    second.call("setid", {Value(2)});
    root.call("appenditem", {Value(second)});
    Element zero = parser->CreateElement("item");
    zero.call("setid", {Value(9)});
    root.call("insertitem", {Value(0), Value(zero)});
    Element late = parser->CreateElement("item");
    late.call("setid", {Value(7)});
    // An index past the end appends. The ids go from 0, 2 to 9, 0, 2 with the insert at 0, and to
    // 9, 0, 2, 7 with this one.
    root.call("insertitem", {Value(5), Value(late)});
    std::vector<Integer> ids;
    Value all = root.call("getitem");
    for (const auto &i : *all.toList())
        ids.push_back(i.toElement().call("getid").toInt());
    EXPECT_EQ(ids, (std::vector<Integer> {9, 0, 2, 7}));
    // Index 1 is the item with id 0, which leaves three; index 8 is then out of range.
    root.call("removeitem", {Value(1)});
    EXPECT_EQ(root.call("countitem"), Value(3));
    EXPECT_THROW(root.call("removeitem", {Value(8)}), IndexError);
    // Note is set last but belongs between header and the items, so the position comes from the
    // schema and not from the order of calls.
    root.call("setnote", {Value("hello")});
    EXPECT_EQ(childTags(root), (std::vector<std::string> {"header", "note", "item", "item", "item", "code"}));
    EXPECT_EQ(root.call("getnote"), Value("hello"));
}

TEST_F(Binding, BoundsAndTheirMessages)
{
    Element root = load("<code>1</code><code>2</code><code>3</code>");
    // The document starts at the upper bound of three codes, so one more is refused and the count
    // stays. Removing one makes room, and the insert at 0 then restores 1, 2, 3.
    EXPECT_EQ(errorOf([&] { root.call("appendcode", {Value(4)}); }), "There can't be more than 3 values in \"code\"!");
    EXPECT_EQ(root.call("countcode"), Value(3));
    root.call("removecode", {Value(0)});
    EXPECT_EQ(root.call("getcode"), Value(List {Value(2), Value(3)}));
    root.call("insertcode", {Value(0), Value(1)});
    EXPECT_EQ(root.call("getcode"), Value(List {Value(1), Value(2), Value(3)}));
    Element empty = load("");
    // With no item left the lower bound is reported before the index is looked at; a bad index in
    // a list that has items gives IndexError instead.
    EXPECT_EQ(errorOf([&] { empty.call("removeitem", {Value(0)}); }), "There can't be less than 0 values in \"item\"!");
    EXPECT_EQ(empty.call("countitem"), Value(0));
    EXPECT_EQ(errorOf([&] {
        empty.call("insertitem", {Value(-1), Value(parser->CreateElement("item"))});
    }),
        "Negative index -1 isn't supported");
}

// In both lists the first value is good and the second is not. Comparing the whole serialised text
// shows that the old children are still there and that the good value left no trace.
TEST_F(Binding, FailedWriteChangesNothing)
{
    Element root = load("<item id=\"1\"/><code>1</code><code>2</code>");
    std::string before = root.dumps();
    EXPECT_THROW(root.call("setcode", {Value(List {Value(5), Value(List {})})}), ValueError);
    EXPECT_EQ(root.dumps(), before);
    EXPECT_THROW(root.call("setitem", {Value(List {Value(parser->CreateElement("item")), Value("text")})}), ValueError);
    EXPECT_EQ(root.dumps(), before);
    EXPECT_THROW(root.call("setitem", {Value(root)}), ValueError) << "an element into itself";
    EXPECT_EQ(root.dumps(), before);
}

TEST_F(Binding, AddRunsInitOnce)
{
    Element root = load("");
    root.call("adddoc");
    Element doc = root.call("getdoc").toElement();
    EXPECT_EQ(doc.tag(), "{" + NS + "}doc");
    EXPECT_EQ(doc.children().size(), 1u) << "the required text paragraph is made once";
    EXPECT_EQ(doc.call("getanyText"), Value(std::string()));
    root.call("addbody");
    Element body = root.call("getbody").toElement();
    EXPECT_TRUE(body.children().empty()) << "a new element has no choice content";
    // Setting the content by type makes the element, runs its initialisation and returns it, so
    // the required text child is there at once.
    Element st = body.call("setcontentbytype", {Value("ST")}).toElement();
    EXPECT_EQ(st.children().size(), 1u);
    // Doc was added first, yet body precedes it, as the schema orders them.
    EXPECT_EQ(childTags(root), (std::vector<std::string> {"header", "body", "doc"}));
}

TEST_F(Binding, NewRootAndInitialContent)
{
    // Creation goes down through the required members: the root gets its name and header, the
    // header its author and title, with empty texts. Optional members such as item stay out.
    Element root = parser->CreateRoot();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.tag(), "{" + NS + "}project");
    EXPECT_EQ(root.attribute("name"), std::optional<std::string>(""));
    EXPECT_EQ(childTags(root), std::vector<std::string> {"header"});
    Element header = root.call("getheader").toElement();
    EXPECT_EQ(header.attribute("author"), std::optional<std::string>(""));
    EXPECT_EQ(childTags(header), std::vector<std::string> {"title"});
    std::string xml = parser->Dumps(root);
    // The search stops at the first closing bracket, so the declaration must be in the root's own
    // start tag and not further down.
    EXPECT_NE(xml.substr(0, xml.find('>')).find("xmlns=\"" + NS + "\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<header xmlns"), std::string::npos) << "children use the root's declaration: " << xml;
    // A new root has to validate as it is, before anything has been filled in.
    auto [again, error] = parser->LoadXMLString(xml);
    EXPECT_FALSE(error) << (error ? error->message : "");
}

TEST_F(Binding, ChoiceContent)
{
    Element root = load("<body><list><a>x</a><b id=\"3\"/></list></body>");
    Element body = root.call("getbody").toElement();
    EXPECT_EQ(body.call("getcontentchoices"), Value(List {Value("ST"), Value("list")}));
    Element list = body.call("getcontent").toElement();
    EXPECT_EQ(list.elementClass().name(), "list");
    Value content = list.call("getcontent");
    ASSERT_EQ(content.toList()->size(), 2u);
    EXPECT_EQ((*content.toList())[1].toElement().call("getid"), Value(3));
    // Choice content may repeat and mix its types, so a new entry goes by index alone: a, b
    // becomes a, b, b with the append and a, a, b, b with the insert at 0.
    Element b = list.call("appendcontentbytype", {Value("b")}).toElement();
    EXPECT_EQ(b.tag(), "{" + NS + "}b");
    Element a = list.call("insertcontentbytype", {Value(0), Value("a")}).toElement();
    EXPECT_EQ(childTags(list), (std::vector<std::string> {"a", "a", "b", "b"}));
    EXPECT_EQ(a.text(), std::optional<std::string>(""));
    EXPECT_EQ(errorOf([&] { list.call("appendcontentbytype", {Value("zz")}); }),
        "Unknown \"zz\" choice type for \"content\"!");
    // The body holds one choice at a time, so choosing ST replaces the list.
    Element st = body.call("setcontentbytype", {Value("ST")}).toElement();
    EXPECT_EQ(childTags(body), std::vector<std::string> {"ST"});
    st.call("setanyText", {Value("x := 1;")});
    EXPECT_EQ(st.call("getanyText"), Value("x := 1;"));
    EXPECT_NE(st.dumps().find("<![CDATA[x := 1;]]>"), std::string::npos);
    auto [again, error] = parser->LoadXMLString(parser->Dumps(root));
    EXPECT_FALSE(error) << (error ? error->message : "");
}

TEST_F(Binding, ValidationReportsTheLastError)
{
    auto [root, error] = parser->LoadXMLString("<project xmlns=\"" + NS
        + "\" name=\"p\">\n<header author=\"a\"/>\n"
          "<code>x</code>\n</project>");
    ASSERT_TRUE(root);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 3);
    EXPECT_NE(error->message.find("code"), std::string::npos) << error->message;
    EXPECT_THROW(parser->LoadXMLString("<project xmlns=\"" + NS + "\"><header"), XmlError);
}

// An element keeps only 16 bits of its line in libxml2; the readers keep the
// rest, with blanks kept or dropped, for an element with no text beside it.
TEST(SourceLine, ElementsPastSixteenBitsKeepTheirLine)
{
    // The values surround the 16-bit cap of 65535 and the multiples of 65536, where a cut-off line
    // would read as 0 or 1. They must not decrease, since the difference to the line before is
    // used as a count of line breaks; the repeated 70001 adds none and puts two elements on one
    // line.
    const int lines[] = {2, 65534, 65535, 65536, 70001, 70001, 131072, 131073, 140001};
    std::string text = "<r>";
    int at = 1;
    for (const int line : lines) {
        text.append(size_t(line - at), '\n');
        text += "<e/>";
        at = line;
    }
    text += "</r>";
    for (const bool keepBlanks : {true, false}) {
        SCOPED_TRACE(keepBlanks ? "blanks kept" : "blanks dropped");
        xmlDoc *doc = parseDocument(text, keepBlanks);
        const xmlNode *root = xmlDocGetRootElement(doc);
        EXPECT_EQ(sourceLine(root), 1);
        std::vector<int> got;
        // With blanks kept, text nodes stand between the elements and are passed over.
        for (const xmlNode *n = root->children; n; n = n->next)
            if (n->type == XML_ELEMENT_NODE)
                got.push_back(sourceLine(n));
        xmlFreeDoc(doc);
        EXPECT_EQ(got, std::vector<int>(std::begin(lines), std::end(lines)));
    }
    EXPECT_EQ(sourceLine(nullptr), 0);
}

// Messages that name a line give the text's own far down a large document.
TEST_F(Binding, LocatedMessagesPastSixteenBits)
{
    const std::string far(70000, '\n');
    auto [root, error] = parser->LoadXMLString(
        "<project xmlns=\"" + NS + "\" name=\"p\">\n<header author=\"a\"/>" + far + "<code>x</code>\n</project>");
    ASSERT_TRUE(root);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 70002) << error->message;
    Element loaded = load(far + "<item id=\"1\"/>");
    const Element item = loaded.children().back();
    // Catching by type lets the test check the exception and its exact text together.
    try {
        item.get("nothing");
        ADD_FAILURE() << "no member";
    } catch (const MissingMemberError &e) {
        EXPECT_EQ(std::string(e.what()), "line 70001: 'item' has no 'nothing'");
    }
}

// The entity names a local file whose content would show up in the title if the reference were
// replaced; "root" is the account name to be expected there. The validation result isn't looked
// at.
TEST_F(Binding, DocumentsNeverExpandEntities)
{
    auto [root, error]
        = parser->LoadXMLString("<?xml version=\"1.0\"?><!DOCTYPE project [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                "<project xmlns=\""
            + NS + "\" name=\"p\"><header author=\"a\"><title>&x;</title></header></project>");
    ASSERT_TRUE(root);
    Value title = root.call("getheader").toElement().call("gettitle");
    EXPECT_EQ(title.toText().find("root"), std::string::npos);
}

TEST_F(Binding, LookupAndCreation)
{
    EXPECT_EQ(parser->GetElementClass("item").toClass()->name(), "item");
    EXPECT_TRUE(parser->GetElementClass("nothing").isNone());
    // A name outside the schema still gives an element in the target namespace, but with the
    // default class. The classes are compared by address, so a second class of the same name
    // wouldn't pass.
    Element unknown = parser->CreateElement("nothing");
    EXPECT_EQ(&unknown.elementClass(), DefaultElementClass().get());
    EXPECT_EQ(unknown.tag(), "{" + NS + "}nothing");
    ClassPtr header = parser->GetElementClass("header").toClass();
    Element h = parser->CreateElementFromClass(header, std::string("other"));
    EXPECT_EQ(&h.elementClass(), header.get()) << "the preset wins over the table";
    // The same tag made again, now without a class, must fall back to the table: a preset counts
    // for one creation only.
    Element next = parser->makeelement("{" + NS + "}other");
    EXPECT_EQ(&next.elementClass(), DefaultElementClass().get()) << "no preset survives";
}

TEST_F(Binding, ElementsSurviveTheirDocument)
{
    Element item;
    {
        Element root = load("<item id=\"4\"/>");
        // The item is the only handle left after this block, so it has to keep its tree alive by
        // itself.
        item = (*root.call("getitem").toList())[0].toElement();
    }
    EXPECT_EQ(item.call("getid"), Value(4));
    Element other = load("");
    // Appending moves the node out of its old tree, and the same handle goes on working in the new
    // one. The deep copy has an item of its own, independent of that handle.
    other.call("appenditem", {Value(item)});
    EXPECT_EQ(other.call("countitem"), Value(1));
    Element copy = other.deepcopy();
    EXPECT_EQ((*copy.call("getitem").toList())[0].toElement().call("getid"), Value(4));
    other.call("removeitem", {Value(0)});
    EXPECT_EQ(item.call("getid"), Value(4)) << "a removed child stays usable";
}

TEST_F(Binding, DescriptionsAndPaths)
{
    Element root = load("<item id=\"1\"/>", " name=\"p\" flag=\"true\"");
    Value infos = root.call("getElementInfos", {Value("project")});
    const Record &r = *infos.toRecord();
    EXPECT_EQ(r.get("name"), Value("project"));
    EXPECT_EQ(r.get("use"), Value("optional"));
    const List &children = *r.get("children").toList();
    ASSERT_GE(children.size(), 3u);
    // Attributes come before child elements in the description, here name and then version, whose
    // value is the schema's default as it isn't set in the document.
    EXPECT_EQ(children[0].toRecord()->get("name"), Value("name"));
    EXPECT_EQ(children[1].toRecord()->get("value"), Value(5));
    Value flag = root.call("getElementInfos", {Value("f"), Value("flag")});
    EXPECT_EQ(flag.toRecord()->get("value"), Value(true));
    // A path can't go on below an attribute, which has no members. The same holds for writes, as
    // with name.x further down.
    EXPECT_EQ(errorOf([&] { root.call("getElementInfos", {Value("f"), Value("flag.x")}); }), "Wrong path: flag.x");
    // The dotted path is walked from the root into header, and the last part is the member that
    // gets written.
    root.call("setElementValue", {Value("header.author"), Value("you")});
    EXPECT_EQ(root.call("getheader").toElement().call("getauthor"), Value("you"));
    root.call("setElementValue", {Value("version"), Value()});
    EXPECT_EQ(root.attribute("version"), std::optional<std::string>("5")) << "the default, converted, is no text";
    root.call("setElementValue", {Value("flag"), Value(false)});
    EXPECT_EQ(root.attribute("flag"), std::optional<std::string>("false"));
    // For a member with choice content the value is the name of the type to create.
    root.call("setElementValue", {Value("body"), Value("list")});
    EXPECT_EQ(root.call("getbody").toElement().call("getcontent").toElement().getLocalTag(), "list");
    EXPECT_EQ(errorOf([&] { root.call("setElementValue", {Value("name.x"), Value("a")}); }), "Wrong path: name.x");
    // An unknown name on its own is let through: the call must not throw, unlike the wrong paths
    // above.
    root.call("setElementValue", {Value("nothing"), Value("a")});
}

TEST_F(Binding, ToStringDropsNamespaceDeclarations)
{
    Element root = load("");
    Element header = root.call("getheader").toElement();
    std::string s = header.tostring();
    EXPECT_EQ(s.find("xmlns"), std::string::npos) << "declarations before an attribute go: " << s;
    // XPath has no default namespace, so the query needs a prefix bound to it. Title has no
    // attribute, which is why one declaration is left in its text.
    std::string t = header.xpath("t:title", {{"t", NS}}).at(0).tostring();
    EXPECT_EQ(t, "<title xmlns:xhtml=\"" + XHTML + "\">T</title>") << "the last declaration stays";
    EXPECT_EQ(header.getLocalTag(), "header");
}

// Parsed documents share their names through a dictionary of their own: an
// element that moves to another document keeps its names when the document
// it came from is gone.
TEST_F(Binding, MovedElementsOutliveTheirDocument)
{
    Element target = load("");
    {
        Element source = load("<item id=\"4\"><value>12</value></item><code>1</code>");
        Element item = source.call("getitem").toList()->front().toElement();
        target.call("appenditem", {Value(item)});
    }
    EXPECT_EQ(childTags(target), (std::vector<std::string> {"header", "item"}));
    // The item is fetched again from the target, as the handles used for the move went with the
    // block above. Its child's name and text are read too, since the whole subtree has to survive.
    Element moved = target.call("getitem").toList()->front().toElement();
    EXPECT_EQ(moved.call("getid"), Value(4));
    EXPECT_EQ(moved.call("getvalue"), Value(12));
    EXPECT_NE(target.tostring().find("<item id=\"4\"><value>12</value></item>"), std::string::npos)
        << target.tostring();
}
