// Rename, address rewrite and variable removal through a whole project.
#include "ModelFixture.h"
#include "ModelSupport.h"

using namespace plcopen2test;
using ::testing::ElementsAre;

namespace {

// Runs edits through a whole loaded project and checks what each one touches and what it leaves
// alone: renaming, replacing the leading number of addresses, and removing variables by address or
// by leading number. The project tests work on a tree loaded from one fixture, call the operation
// on the root, a POU or a resource, and then compare variables flattened to "name@address"
// together with the body text. Several calls in one test act on the same tree, so later
// expectations include the earlier edits. The last test checks the word matching directly on plain
// strings.
Element only(const Value &v) { return v.isList() ? v.toList()->front().toElement() : v.toElement(); }

// The accessors walk the tree again on each call, so they show the state after an edit and not a
// copy taken before it. Expectations start from the fixture's unedited values, so a test needs a
// Project of its own.
struct Project
{
    Element root = LoadFixture("rename.xml");
    Element types() const { return root.get("types").toElement(); }
    Element main() const { return only(types().get("pous").toElement().get("pou")); }
    Element configuration() const
    {
        return only(root.get("instances").toElement().get("configurations").toElement().get("configuration"));
    }
    Element resource() const { return only(configuration().get("resource")); }
    // Flattens the lists of one owner in document order. A variable without an address gives a
    // bare "@" at the end, as in "Foo@", which keeps it apart from a located variable of the same
    // name.
    std::vector<std::string> names(const Element &owner, const std::string &list) const
    {
        std::vector<std::string> out;
        for (const Element &l : all(owner.get(list)))
            for (const Element &v : all(l.get("variable")))
                out.push_back(v.call("getname").toText() + "@" + (v.call("getaddress").isNone() ? "" : v.call("getaddress").toText()));
        return out;
    }
    std::vector<std::string> pouNames() const
    {
        std::vector<std::string> out;
        for (const Element &l : all(main().get("interface").toElement().call("getcontent")))
            for (const Element &v : all(l.get("variable")))
                out.push_back(v.call("getname").toText() + "@"
                    + (v.call("getaddress").isNone() ? "" : v.call("getaddress").toText()));
        return out;
    }
    std::string bodyText() const
    {
        return only(main().get("body")).call("getcontent").toElement().call("getanyText").toText();
    }
    // Follows a data type down to the derived type it finally refers to. A struct is followed
    // through its first variable and other wrappers through their baseType, so the chain must end
    // in a derived type. An unknown data type name gives an empty string.
    std::string derivedName(const std::string &dataType) const
    {
        for (const Element &d : all(types().get("dataTypes").toElement().get("dataType")))
            if (d.call("getname").toText() == dataType) {
                Element c = d.get("baseType").toElement().call("getcontent").toElement();
                while (c.getLocalTag() != "derived") {
                    if (c.getLocalTag() == "struct")
                        c = only(c.get("variable")).get("type").toElement().call("getcontent").toElement();
                    else
                        c = c.get("baseType").toElement().call("getcontent").toElement();
                }
                return c.call("getname").toText();
            }
        return {};
    }
};

TEST(ProjectRename, ReferencesTakeTheNewName)
{
    Project p;
    // Matching ignores case and takes whole words: FOO, Foo.x and the Foo in the comment change,
    // while foo_1 stays.
    p.root.call("updateElementName", {Value("Foo"), Value("Bar")});
    EXPECT_EQ(p.bodyText(), "a := Bar + foo_1 + Bar.x; (* Bar *)\nx := %IX0.1 AND %IX0.2 OR %QX1.0 OR %IX10.1;");
    EXPECT_EQ(p.derivedName("Arr"), "Bar");
    EXPECT_EQ(p.derivedName("Rec"), "Bar");
    EXPECT_EQ(p.derivedName("Alias"), "Bar");
    // Declarations and enumeration values keep their names.
    auto types = all(p.types().get("dataTypes").toElement().get("dataType"));
    EXPECT_EQ(types[0].call("getname"), Value("Foo"));
    EXPECT_TRUE(types[4].dumps().find("name=\"Foo\"") != std::string::npos);
    // The located Foo at %IX0.1 is renamed but the one without an address is not. The address of g
    // is the name foo, so it counts as a reference and changes too.
    EXPECT_THAT(p.names(p.configuration(), "globalVars"),
        ElementsAre("Foo@", "Bar@%IX0.1", "g@Bar", "g1@%QW0", "g2@%MD0.2.5", "g3@%ix0.1", "g4@%IX1.0", "g5@%IX0.10",
            "g6@%IX0.1.0", "g7@%IX0.1"));
    EXPECT_EQ(p.configuration().call("getname"), Value("Foo"));
    EXPECT_EQ(p.resource().call("getname"), Value("Foo"));
    auto tasks = all(p.resource().get("task"));
    EXPECT_EQ(tasks[0].call("getname"), Value("Foo"));
    // The task's trigger is a reference and changes, while its own name stays.
    EXPECT_EQ(tasks[0].call("getsingle"), Value("Bar"));
    EXPECT_EQ(tasks[0].call("getinterval"), Value("T#20ms"));
    EXPECT_EQ(only(tasks[0].get("pouInstance")).call("gettypeName"), Value("Bar"));
    EXPECT_EQ(only(p.resource().get("pouInstance")).call("gettypeName"), Value("Bar"));
}

TEST(ProjectRename, PouVariables)
{
    Project p;
    // Called on the POU alone. Counter and COUNTER change where they have an address, counter2 is
    // a different word, and the address text counter of a becomes Cnt.
    p.main().call("updateElementName", {Value("Counter"), Value("Cnt")});
    EXPECT_THAT(p.pouNames(), ElementsAre("Cnt@%IX1.2", "counter2@%ix1.3", "Cnt@%QW1", "Counter@", "a@Cnt", "m0@%M1.0.3",
                                  "m1@%IX10.2", "m2@%IX2.1", "m3@%IX1.2x"));
    Element unlocated = all(all(p.main().get("interface").toElement().call("getcontent"))[1].get("variable"))[1];
    EXPECT_EQ(unlocated.get("type").toElement().call("getcontent").toElement().call("getname"), Value("Cnt"));
}

TEST(ProjectReaddress, WholeLeadingNumbersOnly)
{
    Project p;
    // Only the number right after the prefix counts, and it must match as a whole: %IX0.10 becomes
    // %IX3.10, while %IX10.1 and the lower-case %ix0.1 stay.
    p.root.call("updateElementAddress", {Value("0"), Value("3")});
    EXPECT_EQ(p.bodyText(), "a := FOO + foo_1 + Foo.x; (* Foo *)\nx := %IX3.1 AND %IX3.2 OR %QX1.0 OR %IX10.1;");
    EXPECT_THAT(p.names(p.configuration(), "globalVars"),
        ElementsAre("Foo@", "Foo@%IX3.1", "g@foo", "g1@%QW3", "g2@%MD3.2.5", "g3@%ix0.1", "g4@%IX1.0", "g5@%IX3.10",
            "g6@%IX3.1.0", "g7@%IX3.1"));
    EXPECT_THAT(p.names(p.resource(), "globalVars"), ElementsAre("r0@%IX3.1"));
    EXPECT_EQ(all(p.resource().get("task"))[1].call("getsingle"), Value("%IX3.4"));

    // The 1 in %IX3.1 is not the leading number, so it stays. %M1.0.3 matches without a size
    // letter, and %IX1.2x is left alone because of its trailing letter.
    p.root.call("updateElementAddress", {Value("1"), Value("7")});
    EXPECT_THAT(p.pouNames(), ElementsAre("Counter@%IX7.2", "counter2@%ix1.3", "COUNTER@%QW7", "Counter@", "a@counter",
                                  "m0@%M7.0.3", "m1@%IX10.2", "m2@%IX2.1", "m3@%IX1.2x"));
    EXPECT_EQ(p.bodyText(), "a := FOO + foo_1 + Foo.x; (* Foo *)\nx := %IX3.1 AND %IX3.2 OR %QX7.0 OR %IX10.1;");
}

TEST(ProjectReaddress, SameLeadingPartAndPatternTextInLeadingPart)
{
    Project p;
    std::string before = p.bodyText();
    p.root.call("updateElementAddress", {Value("0"), Value("0")});
    EXPECT_EQ(p.bodyText(), before);
    // A leading part is taken literally, never as an expression.
    p.root.call("updateElementAddress", {Value("[0-9]+"), Value("5")});
    EXPECT_EQ(p.bodyText(), before);
    // The new part is inserted literally as well, so percent signs in it do not act as format
    // fields.
    EXPECT_EQ(update_address("%IX0.1", FilterAddressPattern("0"), "%s%d"), "%IX%s%d.1");
}

TEST(ProjectRemoval, ByAddressAndByLeadingPart)
{
    Project p;
    // The whole address must be equal, so %IX0.10, %IX0.1.0 and %ix0.1 survive, while both
    // variables at %IX0.1 go.
    p.root.call("removeVariableByAddress", {Value("%IX0.1")});
    EXPECT_THAT(p.names(p.configuration(), "globalVars"),
        ElementsAre("Foo@", "g@foo", "g1@%QW0", "g2@%MD0.2.5", "g3@%ix0.1", "g4@%IX1.0", "g5@%IX0.10", "g6@%IX0.1.0"));
    // Resources are left to their own call.
    EXPECT_THAT(p.names(p.resource(), "globalVars"), ElementsAre("r0@%IX0.1"));
    p.resource().call("removeVariableByAddress", {Value("%IX0.1")});
    EXPECT_THAT(p.names(p.resource(), "globalVars"), ElementsAre());
    // The emptied list element itself stays in the resource.
    EXPECT_EQ(all(p.resource().get("globalVars")).size(), 1u);

    // Within a POU the address is compared without regard to case: counter2 at %ix1.3 goes.
    p.main().call("removeVariableByAddress", {Value("%IX1.3")});
    EXPECT_THAT(p.pouNames(), ElementsAre("Counter@%IX1.2", "COUNTER@%QW1", "Counter@", "a@counter", "m0@%M1.0.3",
                                  "m1@%IX10.2", "m2@%IX2.1", "m3@%IX1.2x"));
    // From the root this reaches POUs and configuration alike. %IX1.2x goes too, although
    // readdressing leaves it alone, while %IX10.2 stays.
    p.root.call("removeVariableByFilter", {Value("1")});
    EXPECT_THAT(p.pouNames(), ElementsAre("Counter@", "a@counter", "m1@%IX10.2", "m2@%IX2.1"));
    EXPECT_THAT(p.names(p.configuration(), "globalVars"),
        ElementsAre("Foo@", "g@foo", "g1@%QW0", "g2@%MD0.2.5", "g3@%ix0.1", "g5@%IX0.10", "g6@%IX0.1.0"));
}

TEST(FormattedText, HasBlockIsWholeWord)
{
    EXPECT_TRUE(TextHasWord("x(* ton *)", "TON"));
    EXPECT_FALSE(TextHasWord("TON_1(IN := x);", "TON"));
    EXPECT_EQ(RenameWord("a.b := A.B;", "a.b", "c"), "c := c;");
    // Letters whose upper case is longer or shorter in bytes keep the text in place.
    EXPECT_EQ(RenameWord("\u0131 := foo; (* \u0250 *) FOO", "Foo", "Bar"), "\u0131 := Bar; (* \u0250 *) Bar");
    // U+0250 takes two bytes in UTF-8 and its upper case three, so positions found in an
    // upper-cased copy would not fit the original text.
    EXPECT_TRUE(TextHasWord("\u0250 ton", "TON"));
}

} // namespace
