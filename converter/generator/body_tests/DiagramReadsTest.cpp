// The body pass's reads of diagram elements against the binding's reads of
// the same members: the same answers and the same failures, on every element
// node of odd diagrams.

#include "DiagramReads.h"

#include "Errors.h"
#include "MemberReads.h"
#include "ModelSupport.h"
#include "PLCOpenModel.h"

#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

using generator::DiagramReads;
using xmlbinding::Element;
using xmlbinding::Value;

namespace {

// What a read gives, or the binding error it throws, as text.
std::string outcome(const std::function<std::string()> &read)
{
    // Turning a failure into text lets one comparison cover values and errors. An exception of
    // another type is not caught and fails the test.
    try {
        return read();
    } catch (const xmlbinding::BindingError &e) {
        // The type name is part of the text, so two errors with the same message but different
        // classes count as a difference.
        return std::string("error ") + typeid(e).name() + ": " + e.what();
    }
}

std::string shown(const std::optional<int64_t> &v) { return v ? std::to_string(*v) : "none"; }
// The quotes keep an empty string, shown as '', apart from an absent one and from the text none
// itself.
std::string shown(const std::optional<std::string> &v) { return v ? "'" + *v + "'" : "none"; }
// A value that is not an integer is shown like an absent one, since the fast read has just an
// empty optional for both. Integers are brought to int64_t, the type the fast read returns.
std::string shown(const Value &v) { return v.isInt() ? shown(std::optional<int64_t>(int64_t(v.toInt()))) : "none"; }
std::string shown(const generator::Modifiers &m)
{
    // The three parts have fixed places, so an empty storage or edge still leaves its space and
    // cannot be taken for the other.
    return std::string(m.negated ? "negated" : "plain") + " " + m.storage + " " + m.edge;
}
// Elements are told apart by the address of their node, not by content: two reads agree when they
// give the same nodes in the same order. The text is comparable within one loaded tree.
std::string shown(const std::vector<Element> &elements)
{
    std::string out;
    for (const Element &e : elements)
        out += std::to_string(reinterpret_cast<uintptr_t>(e.node())) + " ";
    return out;
}
// Goes through a list of one, so an absent element still gives an entry and differs from an empty
// list.
std::string shown(const Element &e) { return shown(std::vector<Element> {e}); }

// The binding's reads, as the body pass made them before it read nodes.
struct Read
{
    const char *name;
    // Both functions take the same element and must show their result in the same form, or equal
    // answers would look different.
    std::function<std::string(const Element &)> fast, binding;
};

// Pairs each fast read with the binding calls it stands for. A new read in DiagramReads needs an
// entry here, since the tests walk this list and have no other source of reads. The list is built
// at the first call and shared by the tests.
const std::vector<Read> &reads()
{
    using namespace plcopen;
    // In the lambdas reads::localId means the namespace in plcopen, although this function has the
    // same name: before a double colon C++ looks for namespaces and types and passes over
    // functions.
    static const std::vector<Read> list {
        {"localId", [](const Element &e) { return shown(DiagramReads::localId(e)); },
            [](const Element &e) { return shown(reads::localId.call(e)); }},
        {"refLocalId", [](const Element &e) { return shown(DiagramReads::refLocalId(e)); },
            [](const Element &e) { return shown(reads::refLocalId.call(e)); }},
        {"executionOrderId", [](const Element &e) { return shown(DiagramReads::executionOrderId(e)); },
            [](const Element &e) { return shown(reads::executionOrderId.call(e)); }},
        {"formalParameter", [](const Element &e) { return shown(DiagramReads::formalParameter(e)); },
            [](const Element &e) { return shown(textOf(reads::formalParameter.call(e))); }},
        {"typeName", [](const Element &e) { return shown(DiagramReads::typeName(e)); },
            [](const Element &e) { return shown(textOf(reads::typeName.call(e))); }},
        {"instanceName", [](const Element &e) { return shown(DiagramReads::instanceName(e)); },
            [](const Element &e) { return shown(textOf(reads::instanceName.call(e))); }},
        {"expression", [](const Element &e) { return DiagramReads::expression(e); },
            [](const Element &e) { return textOr(reads::expression.call(e)); }},
        {"modifiers", [](const Element &e) { return shown(DiagramReads::modifiers(e)); },
            [](const Element &e) {
                generator::Modifiers m;
                // The modifiers are read in the order negated, storage, edge. If more than one of
                // them fails, the first failure is the outcome, so the fast read has to fail in
                // the same order.
                const Value negated = reads::negated.call(e);
                // A value that is not a boolean counts as not negated; toBool is called after the
                // check of the kind.
                m.negated = negated.isBool() && negated.toBool();
                m.storage = textOr(reads::storage.call(e));
                m.edge = textOr(reads::edge.call(e));
                return shown(m);
            }},
        {"pointIn", [](const Element &e) { return shown(DiagramReads::pointIn(e)); },
            [](const Element &e) { return shown(childOf(e, reads::connectionPointIn)); }},
        {"pointOut", [](const Element &e) { return shown(DiagramReads::pointOut(e)); },
            [](const Element &e) { return shown(childOf(e, reads::connectionPointOut)); }},
        {"inputPins", [](const Element &e) { return shown(DiagramReads::inputPins(e)); },
            [](const Element &e) { return shown(childrenOf(childOf(e, reads::inputVariables), reads::variable)); }},
        {"outputPins", [](const Element &e) { return shown(DiagramReads::outputPins(e)); },
            [](const Element &e) { return shown(childrenOf(childOf(e, reads::outputVariables), reads::variable)); }},
    };
    return list;
}

// Collects an element and all elements below it in document order, parents before children.
void elementNodes(xmlNode *n, std::vector<Element> &out)
{
    // Text, comments and CDATA are dropped here, so the loop below can pass on every child without
    // looking at its type.
    if (n->type != XML_ELEMENT_NODE)
        return;
    out.push_back(xmlbinding::wrapNode(n));
    for (xmlNode *c = n->children; c; c = c->next)
        elementNodes(c, out);
}

// The arguments are pasted into the XML unescaped, which lets a case write odd attributes, foreign
// namespaces and entities exactly as the parser should meet them.
std::string Block(const std::string &attributes, const std::string &inputs, const std::string &outputs)
{
    return "<block " + attributes + "><position x=\"0\" y=\"0\"/><inputVariables>" + inputs
        + "</inputVariables><inOutVariables/><outputVariables>" + outputs + "</outputVariables></block>";
}

// A pin with the given connection point; an empty attribute text gives a pin without a name.
std::string Pin(const std::string &attributes, const std::string &point)
{
    return "<variable " + attributes + ">" + point + "</variable>";
}

// Links to local id 1 whether or not the case has such an element, as the reads here do not follow
// links.
const std::string kIn = "<connectionPointIn><connection refLocalId=\"1\"/></connectionPointIn>";
const std::string kOut = "<connectionPointOut/>";

// The connection point comes before the expression, and a case may pass no expression or two of
// them.
std::string InVar(const std::string &attributes, const std::string &expression)
{
    return "<inVariable " + attributes + "><position x=\"0\" y=\"0\"/>" + kOut + expression + "</inVariable>";
}

struct Case
{
    const char *name;
    std::string elements; // of an FBD body
};

// No expected values are written down: for every element of every case the binding's answer, or
// its error, is what the fast read must give.
TEST(DiagramReads, SameAnswersAsTheBinding)
{
    // Loading depends on the model being set up, and each test does this itself so that it can run
    // alone.
    plcopen::SetUpModel(std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen");
    // The ids test the limits of number parsing: 999999999999999999 fits into int64_t,
    // 18446744073709551615 is the largest unsigned 64-bit value and does not, and the next one
    // exceeds that too. The character references in one id are decoded to 56 before a read sees
    // them. An attribute or element of another namespace keeps its local name, so a read that
    // compares names alone would find it. A comment inside an expression splits its text into two
    // nodes.
    const std::vector<Case> cases {
        {"plain block and variables",
            InVar("localId=\"1\"", "<expression>a</expression>")
                + Block("localId=\"2\" typeName=\"ADD\" instanceName=\"add1\" executionOrderId=\"3\"",
                    Pin("formalParameter=\"IN1\"", kIn) + Pin("formalParameter=\"IN2\"", kIn),
                    Pin("formalParameter=\"OUT\"", kOut))},
        {"odd local ids",
            InVar("localId=\"x\"", "<expression>a</expression>") + InVar("localId=\" 5 \"", "")
                + InVar("localId=\"+5\"", "") + InVar("localId=\"-1\"", "") + InVar("localId=\"-0\"", "")
                + InVar("localId=\"007\"", "") + InVar("localId=\"\"", "") + InVar("localId=\"1_000\"", "")
                + InVar("localId=\"999999999999999999\"", "") + InVar("localId=\"18446744073709551615\"", "")
                + InVar("localId=\"18446744073709551616\"", "") + InVar("localId=\"&#x35;&#x36;\"", "")
                + InVar("", "")},
        {"attributes of another namespace",
            InVar("xmlns:o=\"urn:o\" o:localId=\"3\"", "")
                + Block("localId=\"2\" xmlns:o=\"urn:o\" o:typeName=\"ADD\" o:executionOrderId=\"4\"",
                    Pin("o:formalParameter=\"IN1\" o:negated=\"true\"", kIn), "")},
        {"elements of another namespace",
            "<inVariable xmlns=\"urn:other\" localId=\"4\"><connectionPointOut/><expression>b</expression>"
            "</inVariable>"
                + Block("localId=\"5\" typeName=\"ADD\"",
                    Pin("formalParameter=\"IN1\"", "<connectionPointIn xmlns=\"urn:other\"/>" + kIn)
                        + "<variable xmlns=\"urn:other\" formalParameter=\"IN2\"/>",
                    "")},
        {"connections",
            Block("localId=\"6\" typeName=\"ADD\"",
                Pin("formalParameter=\"IN1\"",
                    "<connectionPointIn><connection refLocalId=\"1\" formalParameter=\"OUT\"/>"
                    "<connection refLocalId=\"2\" formalParameter=\"\"/><connection/>"
                    "<connection refLocalId=\"abc\"/><connection refLocalId=\" 7\"/></connectionPointIn>"),
                "")},
        {"formal parameters and modifiers",
            Block("localId=\"7\" typeName=\"CTU\"",
                Pin("", kIn) + Pin("formalParameter=\"\"", kIn)
                    + Pin("formalParameter=\"CU\" negated=\"true\" edge=\"rising\" storage=\"set\"", kIn)
                    + Pin("formalParameter=\"R\" negated=\"1\" edge=\"none\"", kIn)
                    + Pin("formalParameter=\"PV\" negated=\"0\" storage=\"reset\"", kIn)
                    + Pin("formalParameter=\"A&amp;B\" negated=\"yes\" edge=\"bogus\" storage=\" set\"", kIn),
                Pin("formalParameter=\"Q\" negated=\"false\"", kOut))},
        {"expressions",
            InVar("localId=\"8\"", "<expression/>") + InVar("localId=\"9\"", "<expression><![CDATA[a<b]]></expression>")
                + InVar("localId=\"10\"", "<expression>a<!-- c -->b</expression>")
                + InVar("localId=\"11\"", "<expression>x &lt; y</expression>")
                + InVar("localId=\"12\"", "<expression>first</expression><expression>second</expression>")
                + "<outVariable localId=\"13\"><position x=\"0\" y=\"0\"/>" + kIn
                + "<expression>y</expression></outVariable>"},
        {"block without pin lists",
            "<block localId=\"14\" typeName=\"F\"><position x=\"0\" y=\"0\"/><inputVariables/><inOutVariables/>"
            "<outputVariables/></block>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto [instances, error] = plcopen::LoadPouInstances(c.elements, "FBD");
        // Without this a case that failed to load would compare little more than the empty element
        // and pass.
        ASSERT_FALSE(instances.empty()) << (error ? error->message : std::string());
        // The list also takes in pins, points, connections and expressions, so each read meets
        // elements that do not have its member, where the failures must agree as well.
        std::vector<Element> nodes;
        for (const Element &e : instances)
            elementNodes(e.node(), nodes);
        nodes.emplace_back(); // no element at all
        for (const Element &e : nodes)
            for (const Read &read : reads()) {
                // The last entry has no node, so its name may not be asked for.
                SCOPED_TRACE(std::string(read.name) + " of "
                    + (e ? reinterpret_cast<const char *>(e.node()->name) : "no element"));
                // The fast read runs first, so it cannot profit from anything the binding's read
                // of the same member might leave behind.
                EXPECT_EQ(outcome([&] { return read.fast(e); }), outcome([&] { return read.binding(e); }));
            }
    }
}

// A document type may give attributes values: only the binding reads those.
TEST(DiagramReads, AttributesOfADocumentType)
{
    plcopen::SetUpModel(std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen");
    // The document is loaded once without a document type to get a complete project around the
    // variable, which is then written out as text and changed.
    auto [instances, error] = plcopen::LoadPouInstances(InVar("localId=\"1\"", "<expression>a</expression>"), "FBD");
    ASSERT_FALSE(instances.empty());
    // libxml2 allocates this buffer and the caller owns it.
    xmlChar *dumped = nullptr;
    int size = 0;
    xmlDocDumpMemory(instances.front().node()->doc, &dumped, &size);
    // The text is copied with its length before the buffer is released.
    std::string text(reinterpret_cast<const char *>(dumped), size_t(size));
    // The release has to go through xmlFree, which matches the allocator libxml2 used.
    xmlFree(dumped);
    // A document type must stand after the XML declaration and before the root element, so the
    // place of the root's start tag is the place to insert it.
    const size_t root = text.find("<project");
    // Inserting at npos would throw, so a missing root ends the test here.
    ASSERT_NE(root, std::string::npos);
    // The variable itself has none of these three attributes. Their values 7, true and rising
    // exist in the declaration alone, so a read of the element's own attributes would miss them.
    text.insert(root,
        "<!DOCTYPE project [<!ATTLIST inVariable executionOrderId CDATA \"7\" negated CDATA \"true\" "
        "edge CDATA \"rising\">]>\n");
    auto [tree, loadError] = plcopen::LoadProjectXML(text);
    ASSERT_TRUE(tree) << (loadError ? loadError->message : std::string());
    // If the declaration were lost in loading, the comparison would still pass, but as an ordinary
    // document without the case it is meant for.
    ASSERT_TRUE(tree.node()->doc->intSubset);
    const std::vector<Element> found = plcopen::PLCOpen_XPath(tree, "//ppx:inVariable");
    ASSERT_EQ(found.size(), 1u);
    for (const Read &read : reads()) {
        SCOPED_TRACE(read.name);
        EXPECT_EQ(
            outcome([&] { return read.fast(found.front()); }), outcome([&] { return read.binding(found.front()); }));
    }
    // A fixed value beside the comparison, which would also hold if both reads failed alike.
    EXPECT_EQ(DiagramReads::localId(found.front()), std::optional<int64_t>(1));
}

// An operation put in a getter's place answers instead of the attribute.
TEST(DiagramReads, OperationInTheGettersPlace)
{
    plcopen::SetUpModel(std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen");
    auto [instances, error] = plcopen::LoadPouInstances(
        Block("localId=\"2\" typeName=\"ADD\"", Pin("formalParameter=\"IN1\"", kIn), ""), "FBD");
    ASSERT_FALSE(instances.empty());
    const Element block = instances.front();
    // Throws if the block has no input pin, so the pin used below is a real one.
    const Element pin = DiagramReads::inputPins(block).at(0);
    xmlbinding::ElementClass &blockClass = block.elementClass();
    xmlbinding::ElementClass &pinClass = pin.elementClass();
    // These point into the members that the replacement changes, so the values are copied into the
    // Restore objects before the first addOperation.
    const Value *ownId = blockClass.classmembers.find("getlocalId");
    const Value *ownFormal = pinClass.classmembers.find("getformalParameter");
    // Both getters must exist, since the pointers are dereferenced when the Restore objects are
    // made.
    ASSERT_TRUE(ownId && ownFormal);
    {
        // The classes are shared by the whole model: their own getters come
        // back however the test ends (a change of operations first, so that
        // the reads are resolved again).
        struct Restore
        {
            xmlbinding::ElementClass &cls;
            std::string name;
            Value kept;
            // Runs at the end of the inner block, also when an exception leaves it, and for the
            // formal parameter first because locals are destroyed in reverse order.
            ~Restore()
            {
                cls.addOperation(name, [](const xmlbinding::Args &) { return Value(); });
                // Puts back the kept value itself rather than a new operation, so the read can
                // recognise the generated getter again.
                cls.classmembers.set(name, kept);
            }
        } restoreId {blockClass, "getlocalId", *ownId}, restoreFormal {pinClass, "getformalParameter", *ownFormal};
        // The answer 42 differs from the attribute's 2, and EN from IN1, so the checks show which
        // source was used.
        blockClass.addOperation("getlocalId", [](const xmlbinding::Args &) { return Value(xmlbinding::Integer(42)); });
        pinClass.addOperation("getformalParameter", [](const xmlbinding::Args &) { return Value("EN"); });
        EXPECT_EQ(DiagramReads::localId(block), std::optional<int64_t>(42));
        EXPECT_EQ(DiagramReads::formalParameter(pin), std::optional<std::string>("EN"));
    }
    // Confirms that the original getter is in place. The two values after it could also come from
    // an operation that happens to return the same.
    EXPECT_TRUE(plcopen::reads::localId.callsGenerated(block));
    EXPECT_EQ(DiagramReads::localId(block), std::optional<int64_t>(2));
    EXPECT_EQ(DiagramReads::formalParameter(pin), std::optional<std::string>("IN1"));
}

TEST(DiagramReads, BodyInstancesAsTheOperationLists)
{
    plcopen::SetUpModel(std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen");
    for (const char *language : {"FBD", "LD"}) {
        SCOPED_TRACE(language);
        // The comment between the variables is a child node of the content as well and must not be
        // counted, hence two instances.
        auto [instances, error] = plcopen::LoadPouInstances(
            InVar("localId=\"1\"", "<expression>a</expression>") + "<!-- c -->" + InVar("localId=\"2\"", ""), language);
        ASSERT_EQ(instances.size(), 2u);
        // The parent of an instance is the language element and the parent of that is the body.
        // Reading both from the loaded tree keeps the node addresses comparable.
        const Element content = instances.front().parent(), body = content.parent();
        // The body, then elements that are no body: the operation's answer or its error.
        for (const Element &e : {body, content, instances.front(), Element()})
            EXPECT_EQ(outcome([&] { return shown(plcopen::BodyInstances(e)); }),
                outcome([&] { return shown(plcopen::elementsOf(e.call("getcontentInstances"))); }));
        // Agreement with the operation is not enough, as both could give a wrong list; the body
        // must yield the very nodes that were loaded, in their order.
        EXPECT_EQ(shown(plcopen::BodyInstances(body)), shown(instances));
    }
}

} // namespace
