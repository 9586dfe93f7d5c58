// SFC steps, transitions, jumps and action blocks; a POU's own actions and
// transitions.
#include "ModelFixture.h"
#include "GraphicElements.h"
#include "SfcElements.h"

using namespace plcopen2test;
using ::testing::ElementsAre;

namespace {

// Exercises the SFC objects of a POU body, and the actions and transitions a POU owns beside that
// body. Tests either load the shared fixture and pick objects by position, or build a single
// transition around a given condition. They edit through the model's operations and read the
// result back through getters, search results or bounding boxes. Most of the edits replace content
// in place, so the order of the calls within a test matters.
struct Sfc
{
    Element root = LoadFixture("sfc.xml");
    Element main() const { return all(root.get("types").toElement().get("pous").toElement().get("pou"))[0]; }
    // Objects come in document order: position 0 is the step, 1 the transition and 3 the action
    // block. Search paths number the same objects 1, 2 and 4, so the two must not be mixed up.
    std::vector<Element> objects() const
    {
        return all(all(main().get("body"))[0].call("getcontent").toElement().call("getcontent"));
    }
};

// Text comes back unquoted and any other value in its repr form, so a value of the wrong kind
// shows up as a failed comparison.
std::string Text(const Value &v) { return v.isText() ? v.toText() : v.repr(); }

std::string field(const Value &map, const char *key) { return Text(map.toRecord()->get(key)); }

// Wraps the condition in a small complete project and returns the transition from it. The
// transition has id 5, lies at (10, 20), measures 10 by 4, and has one input connection from
// element 1 with a point at (1, 2). An empty argument gives a transition without a condition.
Element SfcTransitionOf(const std::string &condition)
{
    return LoadText(R"(<?xml version="1.0"?>
<project xmlns="http://www.plcopen.org/xml/tc6_0201" xmlns:xhtml="http://www.w3.org/1999/xhtml">
  <fileHeader companyName="N" productName="V" productVersion="1" creationDateTime="2026-01-02T10:20:30"/>
  <contentHeader name="c"><coordinateInfo><fbd><scaling x="1" y="1"/></fbd><ld><scaling x="1" y="1"/></ld><sfc><scaling x="1" y="1"/></sfc></coordinateInfo></contentHeader>
  <types><dataTypes/><pous><pou name="P" pouType="program"><body><SFC>
    <transition localId="5" width="10" height="4"><position x="10" y="20"/>
      <connectionPointIn><connection refLocalId="1"><position x="1" y="2"/></connection></connectionPointIn>
      )" + condition + R"(
    </transition>
  </SFC></body></pou></pous></types>
  <instances><configurations/></instances>
</project>)")
        .get("types").toElement().get("pous").toElement().call("getpou").toList()->front().toElement()
        .get("body").toList()->front().toElement().call("getcontent").toElement()
        .call("getcontent").toList()->front().toElement();
}

// Gives x, y, width and height in that order, with "-" for a bound that is not set.
std::string BoxText(const Value &box)
{
    auto b = RectOf(box).bounding_box();
    auto n = [](const Bound &v) { return v ? xmlbinding::floatToString(*v) : std::string("-"); };
    return n(b.x) + " " + n(b.y) + " " + n(b.width) + " " + n(b.height);
}

TEST(SfcElements, SearchPaths)
{
    Sfc s;
    EXPECT_THAT(Describe(s.main().call("Search", {ModelCriteria("init")})),
        ElementsAre("P::Main, step, 1, name|0,0|0,3|Init", "P::Main, jump, 3, target|0,0|0,3|Init"));
    // The POU's own action follows the body objects, under the tag A and its own name. In the
    // inline text "y := %IX1.0 AND go;" the word starts at column 16.
    EXPECT_THAT(Describe(s.main().call("Search", {ModelCriteria("go")})),
        ElementsAre("P::Main, transition, 2, reference|0,0|0,1|GO", "P::Main, action_block, 4, action, 0, reference|0,0|0,1|go",
            "P::Main, action_block, 4, action, 1, inline|0,16|0,17|y := %IX1.0 AND go;",
            "A::Main::Act1, body, 0|0,5|0,6|x := go;"));
    // With case respected, the small n in Init is no match. The TON block inside the POU's own
    // transition is reported under the tag T.
    EXPECT_THAT(Describe(s.main().call("Search", {ModelCriteria("N", true)})),
        ElementsAre("P::Main, var_local, 0, type|0,2|0,2|TON", "P::Main, action_block, 4, action, 0, qualifier|0,0|0,0|N",
            "P::Main, action_block, 4, action, 1, inline|0,13|0,13|y := %IX1.0 AND go;",
            "T::Main::T1, block, 1, type|0,2|0,2|TON"));
    // Step search under a path of one item.
    EXPECT_THAT(Describe(s.objects()[0].call("Search", {ModelCriteria("it"), Value(List {Value("X")})})),
        ElementsAre("X, step, 1, name|0,2|0,3|Init"));
}

TEST(SfcElements, ConditionContent)
{
    Sfc s;
    Element transition = s.objects()[1];
    EXPECT_EQ(field(transition.call("getconditionContent"), "type"), "reference");
    EXPECT_EQ(field(transition.call("getconditionContent"), "value"), "GO");
    EXPECT_TRUE(transition.call("getconditionConnection").isNone());
    // A reference condition has no connection list at all, which differs from the empty list of a
    // connection condition further down.
    EXPECT_TRUE(transition.call("getconnections").isNone());

    transition.call("setconditionContent", {Value("inline"), Value("a AND b")});
    EXPECT_EQ(field(transition.call("getconditionContent"), "type"), "inline");
    EXPECT_EQ(field(transition.call("getconditionContent"), "value"), "a AND b");
    // Setting a condition replaces the one before it, so there is still just one.
    EXPECT_EQ(all(transition.get("condition")).size(), 1u);
    // The name A matches the variable a but not the first letter of AND.
    transition.call("updateElementName", {Value("A"), Value("Run")});
    EXPECT_EQ(field(transition.call("getconditionContent"), "value"), "Run AND b");

    // A connection condition holds no text, so the value passed along is dropped and a connection
    // point without links is made.
    transition.call("setconditionContent", {Value("connection"), Value("ignored")});
    EXPECT_EQ(field(transition.call("getconditionContent"), "type"), "connection");
    EXPECT_FALSE(transition.call("getconditionConnection").isNone());
    EXPECT_TRUE(transition.call("getconnections").toList()->empty());

    Element bare = Parser().CreateElement("transition", std::string("sfcObjects"));
    // Without a condition the result is an empty text and not a map, so callers must check before
    // reading its type.
    EXPECT_EQ(bare.call("getconditionContent"), Value(""));
    EXPECT_TRUE(bare.call("Search", {ModelCriteria("x")}).toList()->empty());
}

TEST(SfcElements, RenameAndReaddressConditions)
{
    Sfc s;
    Element transition = s.objects()[1];
    // An empty old name matches nothing and leaves the condition as it was.
    transition.call("updateElementName", {Value(""), Value("X")});
    EXPECT_EQ(field(transition.call("getconditionContent"), "value"), "GO");
    transition.call("updateElementName", {Value("go"), Value("Start")});
    EXPECT_EQ(field(transition.call("getconditionContent"), "value"), "Start");
    Element block = s.objects()[3];
    // One call on the block reaches both kinds of action: the reference name as a whole and the
    // word inside the inline text.
    block.call("updateElementName", {Value("GO"), Value("Run")});
    auto actions = block.call("getactions").toList();
    EXPECT_EQ(field((*actions)[0], "value"), "Run");
    EXPECT_EQ(field((*actions)[1], "value"), "y := %IX1.0 AND Run;");
    // At this level the address operation takes the compiled pattern, whereas the project's own
    // operation takes the leading part as text.
    block.call("updateElementAddress", {ModelAddressPattern("1"), Value("4")});
    EXPECT_EQ(field((*block.call("getactions").toList())[1], "value"), "y := %IX4.0 AND Run;");
}

TEST(SfcElements, ActionBlockDescriptions)
{
    Sfc s;
    Element block = s.objects()[3];
    auto actions = *block.call("getactions").toList();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(field(actions[0], "qualifier"), "N");
    // An unset field is missing from the map and not present as an empty text, so test for the key
    // first.
    EXPECT_FALSE(actions[0].toRecord()->has("indicator"));
    EXPECT_EQ(field(actions[1], "qualifier"), "S");
    EXPECT_FALSE(actions[1].toRecord()->has("duration"));
    EXPECT_TRUE(actions[1].toRecord()->has("indicator"));

    // Builds a description with all five keys, where an empty text stands for a field that is not
    // wanted.
    auto describe = [](const char *q, const char *type, const char *value, const char *duration, const char *indicator) {
        auto r = xmlbinding::makeMap();
        r->set("qualifier", Value(q));
        r->set("type", Value(type));
        r->set("value", Value(value));
        r->set("duration", Value(duration));
        r->set("indicator", Value(indicator));
        return Value(r);
    };
    // The type "code" is not stored as such: it reads back as "inline".
    block.call("setactions",
        {Value(List {describe("L", "reference", "Act1", "T#2s", ""), describe("N", "code", "z := 1;", "", "")})});
    actions = *block.call("getactions").toList();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(field(actions[0], "duration"), "T#2s");
    EXPECT_EQ(field(actions[0], "value"), "Act1");
    EXPECT_EQ(field(actions[1], "type"), "inline");
    EXPECT_EQ(field(actions[1], "value"), "z := 1;");
    // Qualifier, type and value remain; the empty duration and indicator were not stored.
    EXPECT_EQ(actions[1].toRecord()->fields().size(), 3u);
    block.call("setactions", {Value(List {})});
    EXPECT_TRUE(block.call("getactions").toList()->empty());
    EXPECT_TRUE(block.call("Search", {ModelCriteria("N")}).toList()->empty());
}

TEST(PouActions, AddFindRemove)
{
    Sfc s;
    Element pou = s.main();
    // Lookup by name ignores case, so t1 finds T1.
    EXPECT_EQ(pou.call("gettransition", {Value("t1")}).toElement().call("getname"), Value("T1"));
    EXPECT_TRUE(pou.call("gettransition", {Value("")}).isNone());
    pou.call("addtransition", {Value("T2"), Value("ST")});
    // A new ST transition starts with an empty assignment as its text, unlike a plain empty body.
    EXPECT_EQ(pou.call("gettransition", {Value("T2")}).toElement().call("gettext"), Value(":= ;"));
    pou.call("addaction", {Value("A2"), Value("ST")});
    EXPECT_EQ(pou.call("getaction", {Value("a2")}).toElement().call("getbodyType"), Value("ST"));
    // Body type names are case-sensitive, so "st" is refused.
    EXPECT_THROW(pou.call("addtransition", {Value("T3"), Value("st")}), xmlbinding::ValueError);
    // The three are T1 from the fixture, T2, and T3, whose entry stays in the list although its
    // body type was refused.
    EXPECT_EQ(pou.call("gettransitionList").toList()->size(), 3u);
    try {
        pou.call("removetransition", {Value("Nope")});
        FAIL();
    } catch (const xmlbinding::ValueError &e) {
        EXPECT_STREQ(e.what(), "Transition with name Nope doesn't exist!");
    }
    EXPECT_THROW(pou.call("removeaction", {Value("Nope")}), xmlbinding::ValueError);
    Element bare = Parser().CreateElement("pou", std::string("pous"));
    // Without a transitions element the removal does nothing, where a missing name in an existing
    // one throws. Neither this call nor the listing below creates the element.
    EXPECT_NO_THROW(bare.call("removetransition", {Value("x")}));
    EXPECT_TRUE(bare.call("gettransitionList").toList()->empty());
    EXPECT_TRUE(all(bare.get("transitions")).empty());
}

TEST(PouActions, RemovingAGraphicalTransitionDropsItsBlockVariables)
{
    Sfc s;
    Element pou = s.main();
    pou.call("removetransition", {Value("t1")});
    EXPECT_TRUE(pou.call("gettransitionList").toList()->empty());
    // The transitions element itself stays, now without entries.
    EXPECT_EQ(all(pou.get("transitions")).size(), 1u);
    // Tm1 was alone in its list: the emptied list goes with it.
    EXPECT_TRUE(all(pou.get("interface").toElement().call("getcontent")).empty());
    // Renaming passes into the action's body only; its own name stays.
    Element act = pou.call("getaction", {Value("Act1")}).toElement();
    act.call("updateElementName", {Value("Act1"), Value("X")});
    act.call("updateElementName", {Value("go"), Value("run")});
    EXPECT_EQ(act.call("getname"), Value("Act1"));
    EXPECT_EQ(act.call("gettext"), Value("x := run;"));
}

TEST(PouActions, BlockUse)
{
    Sfc s;
    Element pou = s.main();
    Element t1 = pou.call("gettransition", {Value("T1")}).toElement();
    // Arguments are the instance name and the block type, and one match is enough: Tm1 is a TON,
    // yet asking for it together with CTU succeeds.
    EXPECT_TRUE(t1.call("hasblock", {Value("Tm1"), Value("CTU")}).truthy());
    EXPECT_TRUE(t1.call("hasblock", {Value(), Value("ton")}).truthy());
    EXPECT_FALSE(t1.call("hasblock").truthy());
    Element act = pou.call("getaction", {Value("Act1")}).toElement();
    // A textual action does not look at the instance name. It looks for the type as a word in its
    // text, so "x := go;" answers to GO.
    EXPECT_FALSE(act.call("hasblock", {Value("go")}).truthy());
    EXPECT_TRUE(act.call("hasblock", {Value(), Value("GO")}).truthy());
    // The SFC POU finds the block through its transition.
    EXPECT_TRUE(pou.call("hasblock", {Value(), Value("TON")}).truthy());
    // A textual POU asks its own text alone, and only for the block type.
    pou.call("setbodyType", {Value("ST")});
    // T1 still belongs to the POU and still holds a TON, but it is no longer asked once the body
    // is textual.
    EXPECT_FALSE(pou.call("hasblock", {Value(), Value("TON")}).truthy());
    pou.call("settext", {Value("Tm1(IN := TRUE);")});
    EXPECT_FALSE(pou.call("hasblock", {Value("Tm1"), Value()}).truthy());
    EXPECT_TRUE(pou.call("hasblock", {Value(), Value("tm1")}).truthy());
}

TEST(SfcElements, TransitionConnections)
{
    Element t = SfcTransitionOf(R"(<condition><connectionPointIn><connection refLocalId="7"/>)"
                                R"(<connection refLocalId="1"/></connectionPointIn></condition>)");
    // Only the condition's links are counted here; the transition's own input connection is not
    // among them.
    EXPECT_EQ(t.call("getconnections").toList()->size(), 2u);
    t.call("translate", {Value(5.0), Value(-5.0)});
    EXPECT_EQ(t.get("position").toElement().call("getx"), Value(15.0));
    EXPECT_EQ(t.get("position").toElement().call("gety"), Value(15.0));
    // Ids missing from the translation stay; input ends come first; ends listed once.
    Value defs = t.call("updateConnectionsId", {Value(List {Value(List {Value(1), Value(2)})})});
    EXPECT_EQ(PathText(*defs.toList()), "(5, 2), (5, 7)");
    // A pair holds in either direction: (2, 5) keeps the link between 5 and 2, while the link to 7
    // is dropped.
    t.call("filterConnections", {Value(List {Value(List {Value(2), Value(5)})})});
    ASSERT_EQ(t.call("getconnections").toList()->size(), 1u);
    EXPECT_EQ(t.call("getconnections").toList()->front().toElement().call("getrefLocalId"), Value(2));
}

// The element reaches to (20, 24) and its input point lies at (1, 2), which makes a box of 19 by
// 22. A condition point at (40, 30) widens it to 39 by 28.
TEST(SfcElements, TransitionBoxTakesTheConditionConnection)
{
    const struct
    {
        const char *condition, *box;
    } cases[] = {
        {"", "1.0 2.0 19.0 22.0"},
        {R"(<condition><reference name="Go"/></condition>)", "1.0 2.0 19.0 22.0"},
        {R"(<condition><connectionPointIn><connection refLocalId="7"><position x="40" y="30"/></connection></connectionPointIn></condition>)",
            "1.0 2.0 39.0 28.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BoxText(SfcTransitionOf(c.condition).call("getBoundingBox")), c.box) << c.condition;
    // A new connection condition has no connections: the box of the element and its input.
    Element t = SfcTransitionOf(cases[2].condition);
    t.call("setconditionContent", {Value("connection"), Value("")});
    EXPECT_EQ(BoxText(t.call("getBoundingBox")), "1.0 2.0 19.0 22.0");
}

TEST(SfcElements, ReferencesAreReaddressedAsAWhole)
{
    const struct
    {
        const char *reference, *readdressed;
    } cases[] = {{"%IX1.2", "%IX4.2"}, {"%ix1.2", "%ix1.2"}, {"%IX10.2", "%IX10.2"}, {"Go", "Go"}, {"%QW1", "%QW4"}};
    for (const auto &c : cases) {
        // Each case needs a fresh fixture, since the one before it has overwritten the condition
        // and the action's reference.
        Sfc s;
        Element transition = s.objects()[1];
        transition.call("setconditionContent", {Value("reference"), Value(c.reference)});
        transition.call("updateElementAddress", {ModelAddressPattern("1"), Value("4")});
        EXPECT_EQ(field(transition.call("getconditionContent"), "value"), c.readdressed) << c.reference;

        Element block = s.objects()[3];
        Element action = all(block.get("action"))[0];
        action.call("setreferenceName", {Value(c.reference)});
        block.call("updateElementAddress", {ModelAddressPattern("1"), Value("4")});
        EXPECT_EQ(Text(action.call("getreferenceName")), c.readdressed) << c.reference;
    }
}

TEST(SfcElements, ActionsSearchTheirOwnFieldsUnderThePathTheyGet)
{
    Sfc s;
    Element action = all(s.objects()[3].get("action"))[1];
    // The action adds only the field name to the path it is given; the kind and number seen in
    // whole-POU results are not added here.
    EXPECT_THAT(Describe(action.call("Search", {ModelCriteria("s"), Value(List {Value("X")})})),
        ElementsAre("X, qualifier|0,0|0,0|S"));
    action.call("updateElementName", {Value("go"), Value("Run")});
    EXPECT_EQ(Text(action.call("getinlineContent")), "y := %IX1.0 AND Run;");
}

TEST(PouActions, RandomInstanceSkipsTheExcludedIds)
{
    Sfc s;
    Element transition = s.main().call("gettransition", {Value("T1")}).toElement();
    // The transition has a single instance, so the random choice is certain, and excluding id 1
    // leaves nothing.
    EXPECT_EQ(transition.call("getrandomInstance", {Value(List {})}).toElement().call("getlocalId"), Value(1));
    EXPECT_TRUE(transition.call("getrandomInstance", {Value(List {Value(1)})}).isNone());
    auto ids = xmlbinding::makeMap();
    // Excluded ids may also come as the keys of a map, where they are texts and not numbers.
    ids->set("1", Value(true));
    EXPECT_TRUE(transition.call("getrandomInstance", {Value(ids)}).isNone());
    Element action = s.main().call("getaction", {Value("Act1")}).toElement();
    // Act1 has a textual body, which has no instances to choose from.
    EXPECT_THROW(action.call("getrandomInstance", {Value(List {})}), xmlbinding::ValueError);
}

} // namespace
