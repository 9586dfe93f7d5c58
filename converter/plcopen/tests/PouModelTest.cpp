/*
 * Drives the PLCopen element model through methods called by name, and compares the text, lists
 * and error messages that come back. Elements come from three places: the plant fixture, single
 * elements made by PLCOpenParser, and FBD instance fragments loaded through LoadPouInstances. The
 * tests follow a POU from its interface through its body to its actions and transitions. Two of
 * them check how value text is parsed and written back, and two more check how execution order is
 * numbered across connections. Edits build on one another inside a test, so the order of calls
 * there matters.
 */
#include "ModelTestSupport.h"

using namespace plcopen;
using namespace plcopen::test;
using xmlbinding::List;

namespace {

// The name must match in case, since getpou finds "Main" but not "MAIN".
Element pouOf(const Element &project, const char *name) { return project.call("getpou", {Value(name)}).toElement(); }

// Joins the first three entries of each pin with colons, so an interface list compares as plain
// strings such as "IN:INT:none".
std::vector<std::string> pins(const Value &list)
{
    std::vector<std::string> out;
    for (const Value &p : *list.toList())
        out.push_back(p.toList()->at(0).toText() + ":" + p.toList()->at(1).toText() + ":" + p.toList()->at(2).toText());
    return out;
}

// Wraps a new element of the given kind in a "type" element, the shape addpouVar takes. Each call
// builds its own nodes, so no two variables share one type.
Element typeElement(const char *kind)
{
    Element type = PLCOpenParser().CreateElement("type", std::string("variable"));
    type.call("setcontent", {Value(PLCOpenParser().CreateElement(kind, std::string("dataType")))});
    return type;
}

} // namespace

// Reads type texts at two levels: through the variable's own method, and through the free
// functions applied to a data type's base type.
TEST(VariableTypes, TypeTexts)
{
    Element project = loadFixture("plant_v201.xml");
    // Takes the first variable of that name in document order, at any depth below the POU.
    // Matching on local-name() keeps the query independent of the namespace prefix.
    auto typeOfVar = [&](const char *pou, const char *var) {
        for (const Element &v : pouOf(project, pou).xpath(".//*[local-name()='variable']"))
            if (v.attribute("name") == std::string(var))
                return v;
        // A name that isn't there gives a null element.
        return Element();
    };
    EXPECT_EQ(text(typeOfVar("Scale", "BUF").call("gettypeAsText")), "Ring");
    EXPECT_EQ(text(typeOfVar("Scale", "IN").call("gettypeAsText")), "INT");
    EXPECT_EQ(text(typeOfVar("Motor", "Name").call("gettypeAsText")), "STRING");
    // Bounds may be negative, and a derived element type appears by its name and isn't expanded.
    EXPECT_EQ(text(typeOfVar("Motor", "Speeds").call("gettypeAsText")), "ARRAY [-5..5] OF Ring");
    Element grid = project.call("getdataType", {Value("Grid")}).toElement();
    Element base = grid.call("getbaseType").toElement();
    // Several dimensions share one pair of brackets, joined by a comma without a blank.
    EXPECT_EQ(TypeAsText(base), "ARRAY [0..9,1..3] OF INT");
    // For the same base type this function gives the bare kind, without bounds or element type.
    EXPECT_EQ(_getvariableTypeinfos(base), "ARRAY");
    // A variable of type Ring reads "Ring", while Ring's own base type has no name to give and
    // reads as its kind, "struct".
    EXPECT_EQ(
        TypeAsText(project.call("getdataType", {Value("Ring")}).toElement().call("getbaseType").toElement()), "struct");
}

// Checks the record that describes a POU as a callable block, first with a full interface and then
// with none.
TEST(PouInterface, BlockInfosAndUsage)
{
    Element project = loadFixture("plant_v201.xml");
    Value infos = pouOf(project, "Scale").call("getblockInfos");
    auto r = infos.toRecord();
    EXPECT_EQ(text(r->get("name")), "Scale");
    EXPECT_EQ(text(r->get("type")), "function");
    EXPECT_EQ(r->get("extensible"), Value(false));
    // BUF is listed among both the inputs and the outputs, so it also appears on both sides of the
    // usage text below.
    EXPECT_EQ(pins(r->get("inputs")), (std::vector<std::string> {"IN:INT:none", "BUF:Ring:none"}));
    EXPECT_EQ(pins(r->get("outputs")), (std::vector<std::string> {"OUT:REAL:none", "BUF:Ring:none"}));
    // The usage text starts with a line break and writes each pin as type:name, the reverse of the
    // order used in the pin lists.
    EXPECT_EQ(text(r->get("usage")), "\n (INT:IN, Ring:BUF) => (REAL:OUT, Ring:BUF)");
    EXPECT_EQ(text(r->get("comment")), "Scales a value");

    // This POU is made directly and given nothing but a name, so its missing interface and
    // documentation must come out as empty texts and not as an error.
    Element bare = PLCOpenParser().CreateElement("pou", std::string("pous"));
    bare.call("setname", {Value("Bare")});
    auto b = bare.call("getblockInfos").toRecord();
    EXPECT_EQ(text(b->get("usage")), "\n () => ()");
    EXPECT_EQ(text(b->get("comment")), "");
}

// Starts from a POU without variables and lets each addition either extend the last list or open a
// new one.
TEST(PouInterface, AddVariablesChoosesTheLastList)
{
    setUp();
    Element project = loadFixture("plant_v201.xml");
    project.call("appendpou", {Value("Extra"), Value("program"), Value("ST")});
    Element pou = pouOf(project, "Extra");
    EXPECT_EQ(text(pou.call("getbodyType")), "ST");
    // With just a type and a name, the variable goes to the local variables.
    pou.call("addpouVar", {Value(typeElement("INT")), Value("a")});
    // The further arguments include the kind of list, the address and, last, the initial value.
    // The address on b doesn't push it out of the list that a opened.
    pou.call("addpouVar",
        {Value(typeElement("INT")), Value("b"), Value("localVars"), Value("%MW0"), Value(""), Value("[1, 2(3)]")});
    pou.call("addpouExternalVar", {Value(typeElement("BOOL")), Value("e")});
    // The last list is now the external one, so c opens a second local list and doesn't join a and
    // b in the first.
    pou.call("addpouVar", {Value(typeElement("INT")), Value("c")});
    std::vector<std::string> layout;
    // The value gets a name because a temporary in the middle of a range-for expression may be
    // destroyed before the loop body runs.
    Value vars = pou.call("getvars");
    for (const Value &p : *vars.toList()) {
        // Each entry of getvars pairs the kind of list with the list element, whose variables are
        // read directly below it.
        std::string l = p.toList()->at(0).toText() + "=";
        for (const Element &v : p.toList()->at(1).toElement().xpath("*[local-name()='variable']"))
            l += v.attribute("name").value_or("?");
        layout.push_back(l);
    }
    EXPECT_EQ(layout, (std::vector<std::string> {"Local=ab", "External=e", "Local=c"}));
    Element b = pou.xpath(".//*[local-name()='variable' and @name='b']").front();
    EXPECT_EQ(text(b.call("getinitialValue").toElement().call("getvalue")), "[1, 2(3)]");

    // Body types are matched in exact case. The refusal leaves the ST body in place, as the
    // settext that follows relies on it.
    EXPECT_EQ(messageOf([&] { pou.call("setbodyType", {Value("st")}); }), "st isn't a valid body type!");
    pou.call("settext", {Value("c := a + 1;")});
    EXPECT_EQ(text(pou.call("gettext")), "c := a + 1;");
    // Changing the type swaps the body's content, after which asking for text is an error because
    // FBD is graphical.
    pou.call("setbodyType", {Value("FBD")});
    EXPECT_EQ(text(pou.call("getbodyType")), "FBD");
    EXPECT_EQ(messageOf([&] { pou.call("gettext"); }), "FBD body don't have text!");
    // A new POU name collides with an existing one regardless of case, although getpou looks names
    // up in exact case.
    EXPECT_THROW(project.call("appendpou", {Value("EXTRA"), Value("program"), Value("ST")}), xmlbinding::ValueError);
}

// A POU made by CreateElement alone has no body. Queries then answer none, empty or false, and
// edits do nothing, so callers needn't check for a body first.
TEST(PouInterface, PouWithoutBodyIsHarmless)
{
    setUp();
    Element pou = PLCOpenParser().CreateElement("pou", std::string("pous"));
    // The type isn't checked when there is no body to hold it. With a body present, an unknown
    // type raises an error.
    pou.call("setbodyType", {Value("bogus")});
    EXPECT_TRUE(pou.call("getbodyType").isNone());
    EXPECT_TRUE(pou.call("getinstances").toList()->empty());
    EXPECT_EQ(text(pou.call("gettext")), "");
    EXPECT_EQ(pou.call("hasstep", {Value("S1")}), Value(false));
    EXPECT_NO_THROW(pou.call("compileexecutionOrder"));
    // Both the lookup and the removal of an absent instance pass quietly here. In a POU that has a
    // graphical body, removing an unknown id is an error.
    EXPECT_TRUE(pou.call("getinstance", {Value(1)}).isNone());
    EXPECT_EQ(pou.call("hasblock", {Value("T1"), Value("TON")}), Value(false));
    EXPECT_NO_THROW(pou.call("removeinstance", {Value(1)}));
    EXPECT_NO_THROW(pou.call("updateElementName", {Value("a"), Value("b")}));
    EXPECT_NO_THROW(pou.call("updateElementAddress", {addressModel("0"), Value("1")}));
    pou.call("setname", {Value("Bare")});
    // The search covers the POU's own name as well, so it still gives one result without a body.
    EXPECT_EQ(pou.call("Search", {criteria("bare")}).toList()->size(), 1u);
}

// Stores a text and reads it back in normal form: blanks after commas and around ":=" are evened
// out, and text that doesn't parse as a list or structure is kept as a plain value.
TEST(Values, RoundTrips)
{
    setUp();
    // A repeat count stands directly before its bracket. "1(7)" loses its count and becomes 7,
    // "007(1)" becomes 7(1), and in "2 (7)" the blank makes the whole item plain text. Structure
    // members without ":=" are dropped, so "(5)" becomes "()".
    const std::pair<const char *, const char *> cases[] = {
        {"  42 ", "42"},
        {"", ""},
        {"[1,2, 3(0)]", "[1, 2, 3(0)]"},
        {"[2([1, 2]), 5]", "[2([1, 2]), 5]"},
        {"[1(7)]", "[7]"},
        {"[007(1)]", "[7(1)]"},
        {"[2 (7)]", "[2 (7)]"},
        {"[3(1, 2)]", "[3(1, 2)]"},
        {"[]", "[]"},
        {"()", "()"},
        {"(5)", "()"},
        {"(x:=1,y:=2)", "(x := 1, y := 2)"},
        {"(a := 1, junk, b := 2)", "(a := 1, b := 2)"},
        {"[(a := 1, b := 2), (a := 3, b := 4)]", "[(a := 1, b := 2), (a := 3, b := 4)]"},
        {"[1, 2", "[1, 2"},
        // A member whose value is a structure splits at its first ":=".
        {"(p := (x := 1, y := 2), q := 3)", "(p := (x := 1, y := 2), q := 3)"},
        // Commas and brackets inside strings are text.
        {"['a,b', '(']", "['a,b', '(']"},
        {"(s := 'x:=y')", "(s := 'x:=y')"},
        // The last item is not examined: "2)" is an element of its own.
        {"[1,2)]", "[1, 2)]"},
        // An item opening more than it closes takes the rest with it.
        {"[(1,2]", "[(1,2]"},
        // So does a string left open; a bracket inside a string is text.
        {"['a,2]", "['a,2]"},
        {"[')',2]", "[')', 2]"},
    };
    for (const auto &[in, out] : cases) {
        // A new element for each case keeps one value from showing through in the next.
        Element v = PLCOpenParser().CreateElement("initialValue", std::string("variable"));
        v.call("setvalue", {Value(in)});
        EXPECT_EQ(text(v.call("getvalue")), out) << in;
    }
}

// Bracket depth may not fall below zero before the last item. In "1), 2" the first item closes a
// bracket it never opened, so the whole list is refused.
TEST(Values, AnItemClosingMoreThanItOpensFailsAndKeepsTheOldValue)
{
    setUp();
    Element v = PLCOpenParser().CreateElement("initialValue", std::string("variable"));
    // This value must survive the failures below, which shows that parsing finishes before the
    // stored value is replaced.
    v.call("setvalue", {Value("[4]")});
    // The message names the list inside the outer brackets.
    const std::pair<const char *, const char *> cases[] = {
        {"[1), 2]", "\"1), 2\" is an invalid value!"},
        {"['a', 1), 2]", "\"'a', 1), 2\" is an invalid value!"},
        {"[[1], 2]], 3]", "\"[1], 2]], 3\" is an invalid value!"},
        {"(a := 1), b := 2)", "\"a := 1), b := 2\" is an invalid value!"},
    };
    for (const auto &[badValue, message] : cases) {
        // The lambda captures this copy because structured bindings can't be captured portably
        // before C++20.
        const char *bad = badValue;
        EXPECT_EQ(messageOf([&] { v.call("setvalue", {Value(bad)}); }), message) << bad;
        EXPECT_EQ(text(v.call("getvalue")), "[4]");
    }
}

// A block is numbered after the blocks that feed it, and an output after its source. From O1 the
// walk goes back through B2 to B1, giving B1 1, B2 2 and O1 3. O2 then finds B1 already numbered
// and takes 4. Input variables get 0.
TEST(ExecutionOrder, DepthFirstNumbering)
{
    setUp();
    // O1, O2, B2, B1, I1, I2, I3: B1 <- I1, I2; B2 <- B1, I3; O1 <- B2; O2 <- B1.
    auto [items, error] = LoadPouInstances(
        "<outVariable localId=\"1\"><position x=\"0\" y=\"0\"/><connectionPointIn><connection refLocalId=\"3\"/>"
        "</connectionPointIn><expression>O1</expression></outVariable>"
        "<outVariable localId=\"2\"><position x=\"0\" y=\"0\"/><connectionPointIn><connection refLocalId=\"4\"/>"
        "</connectionPointIn><expression>O2</expression></outVariable>"
        "<block localId=\"3\" typeName=\"ADD\"><position x=\"0\" y=\"0\"/><inputVariables>"
        "<variable formalParameter=\"IN1\"><connectionPointIn><connection "
        "refLocalId=\"4\"/></connectionPointIn></variable>"
        "<variable formalParameter=\"IN2\"><connectionPointIn><connection "
        "refLocalId=\"7\"/></connectionPointIn></variable>"
        "</inputVariables><inOutVariables/><outputVariables><variable formalParameter=\"OUT\"><connectionPointOut/>"
        "</variable></outputVariables></block>"
        "<block localId=\"4\" typeName=\"ADD\"><position x=\"0\" y=\"0\"/><inputVariables>"
        "<variable formalParameter=\"IN1\"><connectionPointIn><connection "
        "refLocalId=\"5\"/></connectionPointIn></variable>"
        "<variable formalParameter=\"IN2\"><connectionPointIn><connection "
        "refLocalId=\"6\"/></connectionPointIn></variable>"
        "</inputVariables><inOutVariables/><outputVariables><variable formalParameter=\"OUT\"><connectionPointOut/>"
        "</variable></outputVariables></block>"
        "<inVariable localId=\"5\"><position x=\"0\" "
        "y=\"0\"/><connectionPointOut/><expression>I1</expression></inVariable>"
        "<inVariable localId=\"6\"><position x=\"0\" "
        "y=\"0\"/><connectionPointOut/><expression>I2</expression></inVariable>"
        "<inVariable localId=\"7\"><position x=\"0\" "
        "y=\"0\"/><connectionPointOut/><expression>I3</expression></inVariable>",
        "FBD");
    ASSERT_FALSE(error) << error->message;
    // The test indexes items by position below, so a short list has to stop it here.
    ASSERT_EQ(items.size(), 7u);
    // The three steps up lead from the instance through the FBD content and the body to the POU.
    Element pou = items[0].parent().parent().parent();
    pou.call("compileexecutionOrder");
    std::vector<std::string> order;
    for (const Element &e : items)
        order.push_back(e.attribute("executionOrderId").value_or("-"));
    EXPECT_EQ(order, (std::vector<std::string> {"3", "4", "2", "1", "0", "0", "0"}));

    // Moving B1 from 1 to 4 shifts those in between down by one: B2 goes from 2 to 1, O1 from 3 to
    // 2 and O2 from 4 to 3. Inputs keep their 0.
    pou.call("setelementExecutionOrder", {Value(items[3]), Value(4)});
    order.clear();
    for (const Element &e : items)
        order.push_back(e.attribute("executionOrderId").value_or("-"));
    EXPECT_EQ(order, (std::vector<std::string> {"2", "3", "1", "4", "0", "0", "0"}));
}

// O reads continuation A, connector a reads continuation B, and connector B reads A again. The
// ring closes only if "A" pairs with "a", so connector names are matched regardless of case.
TEST(ExecutionOrder, ConnectorRingEndsWithError)
{
    setUp();
    auto [items, error] = LoadPouInstances(
        "<outVariable localId=\"1\"><position x=\"0\" y=\"0\"/><connectionPointIn><connection refLocalId=\"2\"/>"
        "</connectionPointIn><expression>O</expression></outVariable>"
        "<continuation localId=\"2\" name=\"A\"><position x=\"0\" y=\"0\"/><connectionPointOut/></continuation>"
        "<connector localId=\"3\" name=\"a\"><position x=\"0\" y=\"0\"/><connectionPointIn><connection "
        "refLocalId=\"4\"/>"
        "</connectionPointIn></connector>"
        "<continuation localId=\"4\" name=\"B\"><position x=\"0\" y=\"0\"/><connectionPointOut/></continuation>"
        "<connector localId=\"5\" name=\"B\"><position x=\"0\" y=\"0\"/><connectionPointIn><connection "
        "refLocalId=\"2\"/>"
        "</connectionPointIn></connector>",
        "FBD");
    ASSERT_FALSE(error) << error->message;
    Element pou = items[0].parent().parent().parent();
    // The walk has to notice that it has come back to the same place, as it would otherwise never
    // end.
    EXPECT_THROW(pou.call("compileexecutionOrder"), xmlbinding::ValueError);
}

// Looking up a missing instance gives none, while removing one is an error that names its id.
TEST(BodyInstances, LookupsAndMessages)
{
    Element project = loadFixture("plant_v201.xml");
    Element motor = pouOf(project, "Motor");
    EXPECT_FALSE(motor.call("getinstance", {Value(2)}).isNone());
    EXPECT_TRUE(motor.call("getinstance", {Value(9)}).isNone());
    EXPECT_EQ(messageOf([&] { motor.call("removeinstance", {Value(7)}); }), "Instance with id 7 doesn't exist!");
    // A textual body refuses to list instances, though hasblock below still works on it by looking
    // through the code.
    EXPECT_EQ(messageOf([&] { pouOf(project, "Main").call("getinstances"); }), "ST body don't have instances!");
    Element main = pouOf(project, "Main");
    // Main's code calls M1, which "m1" finds regardless of case. "M" isn't found, because a match
    // has to cover the whole word.
    EXPECT_EQ(main.call("hasblock", {Value(), Value("m1")}), Value(true));
    EXPECT_EQ(main.call("hasblock", {Value("M1"), Value("M")}), Value(false));
    Element in = motor.call("getinstance", {Value(2)}).toElement();
    Element point = in.call("getconnectionPointIn").toElement();
    EXPECT_EQ(point.call("getconnections").toList()->size(), 1u);
    EXPECT_TRUE(point.call("getrelPositionXY").isNone());
    point.call("setrelPositionXY", {Value(1), Value(2)});
    // The second call replaces the first position, so one relPosition element remains.
    point.call("setrelPositionXY", {Value(3), Value(4)});
    EXPECT_EQ(point.xpath("*[local-name()='relPosition']").size(), 1u);
    // Connection 0 exists, so none here speaks of its parameter. The index -1 gives none too and
    // doesn't count from the end.
    EXPECT_TRUE(point.call("getconnectionParameter", {Value(0)}).isNone());
    EXPECT_TRUE(point.call("getconnection", {Value(-1)}).isNone());
}

// Adds transitions and actions to a POU that starts without transitions, then finds, edits and
// removes them by names in another case.
TEST(ActionsTransitions, AddFindRemoveAndSearch)
{
    Element project = loadFixture("plant_v201.xml");
    Element main = pouOf(project, "Main");
    EXPECT_TRUE(main.call("gettransitionList").toList()->empty());
    // Removing from a POU without transitions passes quietly. Once some exist, the same call with
    // the same unknown name is an error.
    EXPECT_NO_THROW(main.call("removetransition", {Value("T9")}));
    main.call("addtransition", {Value("T1"), Value("ST")});
    main.call("addtransition", {Value("T2"), Value("IL")});
    main.call("addaction", {Value("Go"), Value("ST")});
    Element t1 = main.call("gettransition", {Value("t1")}).toElement();
    // A new ST transition starts with an empty assignment as its text, while a new action starts
    // with no text at all.
    EXPECT_EQ(text(t1.call("gettext")), ":= ;");
    EXPECT_EQ(text(main.call("getaction", {Value("GO")}).toElement().call("gettext")), "");
    EXPECT_EQ(main.call("gettransitionList").toList()->size(), 2u);
    EXPECT_EQ(
        messageOf([&] { main.call("removetransition", {Value("T9")}); }), "Transition with name T9 doesn't exist!");
    // The new code doesn't contain "go", so the one search result must come from the action's
    // name.
    main.call("getaction", {Value("Go")}).toElement().call("settext", {Value("Lamp := TRUE;")});
    Value results = main.call("Search", {criteria("go")});
    ASSERT_EQ(results.toList()->size(), 1u);
    // Each result begins with a path whose first entry identifies the action inside its POU and
    // whose second says which part matched.
    Value path = results.toList()->front().toList()->at(0);
    EXPECT_EQ(text(path.toList()->at(0)), "A::Main::Go");
    EXPECT_EQ(text(path.toList()->at(1)), "name");
    main.call("removeaction", {Value("go")});
    EXPECT_TRUE(main.call("getactionList").toList()->empty());
}
