/*
 * Checks that a MemberRead, a reader bound to one member name, gives what the element's own get
 * and call give. The fixture parses small project documents with the hand-made records of
 * TestSchema.h, and each test reads the same element both ways and compares the results. One
 * reader is used on several elements, and after changes to the class or the attribute, so that
 * anything it remembers from an earlier read would show up as a difference.
 */
#include "TestSchema.h"

#include "ElementClass.h"
#include "MemberRead.h"

#include <gtest/gtest.h>

using namespace xmlbinding;
using namespace testschema;

namespace {

// Must equal the target namespace that fillProject sets, as load declares it on the root.
const std::string NS = "urn:noxa:test";

class MemberReads : public ::testing::Test
{
protected:
    // Built anew for each test from its own HandFactory, as two of the tests change the project
    // class itself. NOXA_TEST_DATA_DIR must be a string literal, since it is joined to the file
    // name by the preprocessor's rules.
    void SetUp() override { parser = projectParser(NOXA_TEST_DATA_DIR "/project.xsd"); }

    // attrs goes straight after the namespace's closing quote, so it must start with a blank. The
    // required header is written here, while the required name is left to the caller. A parse
    // error is reported but doesn't stop the test.
    Element load(const std::string &attrs, const std::string &body)
    {
        auto [root, error] = parser->LoadXMLString("<project xmlns=\"" + NS + "\"" + attrs
            + "><header author=\"me\"><title>T</title></header>" + body + "</project>");
        EXPECT_FALSE(error) << (error ? error->message : "");
        return root;
    }

    XMLClassParserPtr parser;
};

// What the element's own lookups give, or the type of what they throw.
std::string outcome(const std::function<Value()> &read)
{
    try {
        return read().repr();
    } catch (const MissingMemberError &) {
        // Kept apart from other failures, so a missing member can't pass for a broken value.
        // Messages aren't compared here.
        return "MissingMemberError";
    } catch (const std::exception &) {
        return "error";
    }
}

} // namespace

TEST_F(MemberReads, ReadTheSameAsTheElementsOwnLookups)
{
    const Element full = load(" name=\"p\" version=\"7\" flag=\"true\"",
        "<note>n</note><item id=\"1\"><value>10</value></item><item id=\"2\"/><code>7</code><code>8</code>");
    const Element bare = load(" name=\"q\"", "");
    // The second item, the one without a value child, so the same readers also meet another class.
    const Element item = full.call("getitem").toList()->at(1).toElement();
    // Attributes with and without defaults, present and absent; simple and
    // element children, single and repeated; names the class lacks.
    const std::vector<std::string> names
        = {"name", "version", "flag", "note", "item", "code", "header", "body", "id", "value", "nothing"};
    for (const std::string &name : names) {
        const MemberRead read(name);
        // Twice each, and across classes, as a reader kept at one place sees them.
        for (int round = 0; round < 2; ++round)
            for (const Element &e : {full, bare, item}) {
                SCOPED_TRACE(name + " of " + e.elementClass().name() + " " + std::to_string(round));
                EXPECT_EQ(outcome([&] { return read.get(e); }), outcome([&] { return e.get(name); }));
                EXPECT_EQ(outcome([&] { return read.call(e); }), outcome([&] { return e.call("get" + name); }));
            }
    }
    EXPECT_EQ(MemberRead("version").call(bare), Value(5)) << "the default";
}

TEST_F(MemberReads, AnOperationPutInPlaceOfTheGetterIsCalled)
{
    const Element root = load(" name=\"p\"", "");
    const MemberRead name("name");
    // Reading once before the replacement matters: the reader has then already resolved the getter
    // it must give up.
    EXPECT_EQ(name.call(root), Value("p"));
    root.elementClass().addOperation("getname", [](const Args &) { return Value("replaced"); });
    EXPECT_EQ(name.call(root), Value("replaced")) << "resolved again once an operation changed";
    EXPECT_EQ(name.get(root), Value("p")) << "the member itself is still the attribute";
}

TEST_F(MemberReads, AClassMemberOfTheNameWinsOverTheAttribute)
{
    const Element root = load(" name=\"p\"", "");
    root.elementClass().classmembers.set("name", Value("constant"));
    EXPECT_EQ(MemberRead("name").get(root), root.get("name"));
    EXPECT_EQ(MemberRead("name").get(root), Value("constant"));
}

TEST_F(MemberReads, AnAbsentAttributeReadsItsDefaultForEveryElement)
{
    const Element a = load(" name=\"a\"", "");
    const Element b = load(" name=\"b\" version=\"9\"", "");
    const Element c = load(" name=\"c\"", "");
    const MemberRead version("version");
    // The order default, own value, default would expose a reader that carries a value over from
    // the element before.
    EXPECT_EQ(version.get(a), Value(5));
    EXPECT_EQ(version.get(b), Value(9));
    EXPECT_EQ(version.get(c), Value(5));
    // A broken value still reports, every time.
    b.setAttribute("version", "x");
    // Thrown twice to show that the first failure leaves nothing behind that the second read would
    // return.
    EXPECT_THROW(version.get(b), ValueError);
    EXPECT_THROW(version.get(b), ValueError);
}

// Attribute texts are read in place on a short path: every text reads, or
// fails with its message, as through the element's own lookups.
TEST_F(MemberReads, AttributeTextsReadAsTheGeneralReadDoes)
{
    const auto full = [](const std::function<Value()> &read) {
        try {
            return read().repr();
        } catch (const std::exception &e) {
            return std::string("error: ") + e.what();
        }
    };
    const struct
    {
        const char *name;
        // The long numbers step from 18 to 19 digits and then past 64 bits, where a short path for
        // integers has to hand over.
        std::vector<const char *> texts;
    } cases[] = {{"version",
                     {"7", "-3", "+2", "0", "", " 7", "7 ", "1_0", "x", "1.5", "123456789012345678",
                         "1234567890123456789", "999999999999999999999999999999999999999999"}},
        {"flag", {"true", "false", "1", "0", "", "yes", "TRUE", " true"}},
        {"name", {"p", "", " a b ", "x\ty", "&amp;&lt;"}}};
    // Texts as parsed, and as written after loading.
    const Element parsed = load(" name=\"a b\" version=\"-3\" flag=\"1\"", "");
    const Element e = load(" name=\"n\"", "");
    for (const auto &c : cases) {
        const MemberRead read(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(full([&] { return read.get(parsed); }), full([&] { return parsed.get(c.name); }));
        for (const char *t : c.texts) {
            e.setAttribute(c.name, t);
            SCOPED_TRACE(std::string("\"") + t + "\"");
            EXPECT_EQ(full([&] { return read.get(e); }), full([&] { return e.get(c.name); }));
            EXPECT_EQ(full([&] { return read.call(e); }), full([&] { return e.call(std::string("get") + c.name); }));
        }
    }
    // Missing: the default, or none.
    const Element bare = load(" name=\"n\"", "");
    EXPECT_EQ(MemberRead("version").get(bare), Value(5));
    // flag has no default in the schema, so the element's own answer is the measure.
    EXPECT_EQ(MemberRead("flag").get(bare), bare.get("flag"));
    EXPECT_EQ(MemberRead("version").get(parsed), Value(-3));
}
