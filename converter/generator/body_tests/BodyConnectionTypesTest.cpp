/*
 * Checks how the generator follows wires between connection points and how it gives each point a
 * type. The first tests call single steps: finding the point a wire leads to, following an input
 * with one wire, and taking groups of related points out of the generator's list. The later ones
 * run ComputeConnectionTypes on a whole POU and then ask for the type of chosen points, or for the
 * message if the pass must fail. Points are looked up in the host's parsed project, the same one
 * the generator works on, so the lookups and the generator's results can be compared directly.
 */
#include "FakeBodyHost.h"

using namespace bodytest;

namespace {

// Takes the first body of the host's POU. There must be one, since front() on an empty list is
// undefined.
Element Body(FakeBodyHost &host) { return plcopen::elementsOf(host.pou.call("getbody")).front(); }

// Searches by local id and returns the first match, or an empty Element that tests false if the
// body holds no such id.
Element ElementWithId(FakeBodyHost &host, int64_t id)
{
    for (const auto &e : plcopen::elementsOf(Body(host).call("getcontentInstances")))
        if (e.call("getlocalId").toInt() == id)
            return e;
    return {};
}

// "in"/"out" of an element, or of the block pin with that formal parameter.
Element PointOf(FakeBodyHost &host, int64_t id, const std::string &side, const std::string &pin = {})
{
    // Without a pin name the point is a direct child of the element, as for variables, contacts
    // and coils. With one, the block's variable list for that side is searched for an exact match;
    // in-out lists are not searched. A name that is not found gives an empty Element. Power rails
    // have several points directly below them, so the tests pick those by index instead.
    const Element e = ElementWithId(host, id);
    const std::string point = side == "in" ? "connectionPointIn" : "connectionPointOut";
    if (pin.empty())
        return plcopen::childOf(e, point);
    const std::string list = side == "in" ? "inputVariables" : "outputVariables";
    for (const auto &v : plcopen::childrenOf(plcopen::childOf(e, list), "variable"))
        if (plcopen::textOr(v.call("getformalParameter")) == pin)
            return plcopen::childOf(v, point);
    return {};
}

// The first connection of the element's input point; the element must have at least one.
Element OnlyLink(FakeBodyHost &host, int64_t id)
{
    return plcopen::elementsOf(PointOf(host, id, "in").call("getconnections")).front();
}

// Builds an output variable whose only wire carries one position, x and y. A formal of "-" leaves
// the attribute out, while an empty string writes it with an empty value, so that both spellings
// of a wire without a pin name can be tried.
std::string LinkTo(int id, int from, const std::string &formal, int x, int y)
{
    return "<outVariable localId=\"" + std::to_string(id) + "\">" + At(300, 0)
        + "<connectionPointIn><connection refLocalId=\"" + std::to_string(from) + "\""
        + (formal == "-" ? "" : " formalParameter=\"" + formal + "\"") + "><position x=\"" + std::to_string(x)
        + "\" y=\"" + std::to_string(y)
        + "\"/></connection></connectionPointIn><expression>y</expression></outVariable>";
}

// A wire names an element and perhaps a pin, and its position decides where the name does not. The
// elements below offer the different choices: two named outputs, a single output, a rail with
// three points, a rail with one, and elements that have no output point.
TEST(BodyConnections, LinkedConnector)
{
    // Pin positions are relative to the block, which stands at (100, 200). OUT1 is therefore at
    // (140, 210) and OUT2 at (140, 230), the numbers used in the table.
    const std::string twoOutputs = "<block localId=\"10\" typeName=\"SR\">" + At(100, 200)
        + "<inputVariables/><inOutVariables/><outputVariables>"
          "<variable formalParameter=\"OUT1\"><connectionPointOut><relPosition x=\"40\" "
          "y=\"10\"/></connectionPointOut></variable>"
          "<variable formalParameter=\"OUT2\"><connectionPointOut><relPosition x=\"40\" "
          "y=\"30\"/></connectionPointOut></variable>"
          "</outputVariables></block>";
    const std::string oneOutput = "<block localId=\"11\" typeName=\"SR\">" + At(0, 0)
        + "<inputVariables/><inOutVariables/><outputVariables><variable "
          "formalParameter=\"Q\"><connectionPointOut/></variable></outputVariables></block>";
    // The three points have the same empty name, so only the position can tell them apart.
    const std::string rail = "<leftPowerRail localId=\"20\">" + At(0, 0)
        + "<connectionPointOut formalParameter=\"\"><relPosition x=\"2\" y=\"10\"/></connectionPointOut>"
          "<connectionPointOut formalParameter=\"\"><relPosition x=\"2\" y=\"30\"/></connectionPointOut>"
          "<connectionPointOut formalParameter=\"\"><relPosition x=\"2\" "
          "y=\"50\"/></connectionPointOut></leftPowerRail>";
    const std::string oneRail = "<leftPowerRail localId=\"21\">" + At(0, 0)
        + "<connectionPointOut formalParameter=\"\"><relPosition x=\"2\" "
          "y=\"10\"/></connectionPointOut></leftPowerRail>";
    // The connector and the output variable have no output point, so a wire that comes from one of
    // them must find nothing.
    const std::string others = InVar(1, "a") + "<continuation localId=\"2\" name=\"C\">" + At(0, 0)
        + "<connectionPointOut/></continuation><connector localId=\"4\" name=\"C\">" + At(0, 0)
        + "<connectionPointIn/></connector>" + OutVar(3, "y", {});

    struct Case
    {
        // Local id of the output variable that holds the wire; from is the element the wire names.
        int link;
        int from;
        std::string formal;
        int x, y;
        int expectedElement; // 0: no point
        std::string side;
        std::string pin;
        // Which of the rail's points is expected, counted from 0; read only if side is "rail".
        int railIndex = -1;
    };
    // A single output is taken whatever the wire says: 102 gives a foreign name and a position far
    // away and still gets Q. With two outputs the name comes first: 103 gets OUT2 although its
    // position is that of OUT1. A name that does not match exactly finds nothing, even with a
    // fitting position, as "out2" and "OUT3" show. Without a name the position decides, and it
    // must match exactly: x = 141 instead of 140 misses. On the rail the name X is ignored and (2,
    // 50) finds the third point.
    const std::vector<Case> cases {
        {100, 1, "-", 0, 0, 1, "out", ""},
        {101, 2, "-", 0, 0, 2, "out", ""},
        {102, 11, "OTHER", 999, 999, 11, "out", "Q"},
        {103, 10, "OUT2", 140, 210, 10, "out", "OUT2"},
        {104, 10, "out2", 140, 210, 0, "", ""},
        {105, 10, "OUT3", 140, 210, 0, "", ""},
        {106, 10, "-", 140, 230, 10, "out", "OUT2"},
        {107, 10, "", 140, 230, 10, "out", "OUT2"},
        {108, 10, "-", 141, 230, 0, "", ""},
        {109, 21, "-", 77, 77, 21, "rail", "", 0},
        {110, 20, "X", 2, 50, 20, "rail", "", 2},
        {111, 20, "-", 2, 51, 0, "", ""},
        {112, 3, "-", 0, 0, 0, "", ""},
        {113, 4, "-", 0, 0, 0, "", ""},
        {114, 99, "-", 0, 0, 0, "", ""},
    };
    std::string links;
    for (const auto &c : cases)
        links += LinkTo(c.link, c.from, c.formal, c.x, c.y);
    FakeBodyHost host(Project(
        Pou("main", "program", {"a:INT", "y:INT"}, Ld(twoOutputs + oneOutput + rail + oneRail + others + links))));
    BodyGenerator gen(host);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        const Element got = gen.GetLinkedConnector(OnlyLink(host, c.link), Body(host));
        Element expected;
        if (c.side == "rail")
            expected = plcopen::childrenOf(ElementWithId(host, c.expectedElement), "connectionPointOut")
                           .at(size_t(c.railIndex));
        else if (c.expectedElement)
            expected = PointOf(host, c.expectedElement, c.side, c.pin);
        EXPECT_TRUE(got == expected);
        // Needed beside the comparison: if the lookup of the expected point failed, two empty
        // Elements would compare as equal and the row would pass without a point being found.
        EXPECT_EQ(bool(got), c.expectedElement != 0);
    }
}

// An input with no wire or with several has no single source, so the result is empty. The two
// wires of variable 4 come from the same point, and even that does not count as one.
TEST(BodyConnections, ConnectedConnectorNeedsExactlyOneWire)
{
    FakeBodyHost host(Project(Pou("main", "program", {"a:INT", "y:INT"},
        Fbd(InVar(1, "a") + OutVar(2, "y", {}) + OutVar(3, "y", {W(1)}) + OutVar(4, "y", {W(1), W(1)})))));
    BodyGenerator gen(host);
    EXPECT_FALSE(gen.GetConnectedConnector(PointOf(host, 2, "in"), Body(host)));
    EXPECT_TRUE(gen.GetConnectedConnector(PointOf(host, 3, "in"), Body(host)) == PointOf(host, 1, "out"));
    EXPECT_FALSE(gen.GetConnectedConnector(PointOf(host, 4, "in"), Body(host)));
    // No group holds the point: a list of the point alone, nothing taken out.
    const auto alone = gen.ExtractRelatedConnections(PointOf(host, 1, "out"));
    // Stops the test before front() is called on a list that may be empty.
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_TRUE(alone.front() == PointOf(host, 1, "out"));
    EXPECT_TRUE(gen.RelatedConnections().empty());
}

// The generator keeps the groups in the order they were added, and extraction removes the group it
// returns.
TEST(BodyConnections, RelatedGroupsTakenFirstFirst)
{
    FakeBodyHost host(
        Project(Pou("main", "program", {"a:INT"}, Fbd(InVar(1, "a") + InVar(2, "a") + InVar(3, "a") + InVar(4, "a")))));
    BodyGenerator gen(host);
    const Element p1 = PointOf(host, 1, "out"), p2 = PointOf(host, 2, "out"), p3 = PointOf(host, 3, "out"),
                  p4 = PointOf(host, 4, "out");
    // p3 is in two groups on purpose: the list is {p1}, {p2, p3}, {p3, p4}, and the first
    // extraction for p3 must take the second group and leave the third.
    gen.AddRelatedConnections({p1});
    gen.AddRelatedConnections({p2, p3});
    gen.AddRelatedConnections({p3, p4});
    const auto first = gen.ExtractRelatedConnections(p3);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0] == p2 && first[1] == p3);
    auto left = gen.RelatedConnections();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(left[0].front() == p1 && left[1].back() == p4);
    // The same request now finds {p3, p4}. After that no group holds p3, so the third request
    // returns p3 alone and leaves {p1} in the list.
    EXPECT_EQ(gen.ExtractRelatedConnections(p3).size(), 2u);
    const auto alone = gen.ExtractRelatedConnections(p3);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_TRUE(alone.front() == p3);
    EXPECT_EQ(gen.RelatedConnections().size(), 1u);
}

// One point and the type it must have after the pass. The side is "in", "out" or "rail", and no
// type means that the point must stay untyped.
struct Expected
{
    int id;
    std::string side;
    std::string pin;
    std::optional<std::string> type;
};

struct TypeCase
{
    const char *name;
    // A whole POU instead of a body, because one case needs a function with a return type.
    std::string pou;
    std::vector<Expected> expected;
};

// r is the only REAL. Wired to an output it shows a type travelling backwards, and as the input of
// CONV it selects the second form.
const std::vector<std::string> kVars {"a:INT", "r:REAL", "x:BOOL", "y:INT", "en:BOOL"};

// Two forms of one function, INT to REAL and REAL to INT. Their order matters: an unconnected IN
// fits both, and the first one is taken.
const std::map<std::string, std::vector<plcconv::BlockInfos>> kConv {
    {"CONV", {Fn("CONV", {{"IN", "INT"}}, {{"OUT", "REAL"}}), Fn("CONV", {{"IN", "REAL"}}, {{"OUT", "INT"}})}}};

TEST(BodyConnectionTypes, Inference)
{
    // Typed literals take the type before the #, in any letter case, but 16#FF has only a base and
    // stays untyped, as do 5, 1.5 and TRUE. The # inside 'a#b' is part of a string. Types also
    // travel against the wires: in the second case the target main has the return type INT, which
    // reaches OUT, IN1, IN2 and the literals 5 and 6. A type already given is not replaced: ABS
    // gets INT from a and keeps it, although its consumer r is REAL.
    const std::vector<TypeCase> cases {
        {"literals and variables",
            Pou("main", "program", kVars,
                Fbd(InVar(1, "T#5s") + InVar(2, "t#5s") + InVar(3, "TOD#12:00:00") + InVar(4, "INT#5")
                    + InVar(5, "16#FF") + InVar(6, "8#17") + InVar(7, "2#1010") + InVar(8, "5") + InVar(9, "1.5")
                    + InVar(10, "TRUE") + InVar(11, "'abc'") + InVar(12, "\"abc\"") + InVar(13, "a")
                    + InVar(14, "real#1.5") + InVar(15, "DT#2020-01-01-00:00:00") + InVar(16, "'a#b'"))),
            {{1, "out", "", "TIME"}, {2, "out", "", "TIME"}, {3, "out", "", "TOD"}, {4, "out", "", "INT"},
                {5, "out", "", std::nullopt}, {6, "out", "", std::nullopt}, {7, "out", "", std::nullopt},
                {8, "out", "", std::nullopt}, {9, "out", "", std::nullopt}, {10, "out", "", std::nullopt},
                {11, "out", "", "STRING"}, {12, "out", "", "WSTRING"}, {13, "out", "", "INT"}, {14, "out", "", "REAL"},
                {15, "out", "", "DT"}, {16, "out", "", "STRING"}}},
        {"function result takes the return type",
            Pou("main", "function", kVars,
                Fbd(InVar(1, "5") + InVar(2, "6") + Block(3, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"})
                    + OutVar(4, "main", {W(3)})),
                "INT"),
            {{4, "in", "", "INT"}, {3, "out", "OUT", "INT"}, {3, "in", "IN1", "INT"}, {1, "out", "", "INT"},
                {2, "out", "", "INT"}}},
        {"out-variable types an untyped output, not a typed one",
            Pou("main", "program", kVars,
                Fbd(InVar(1, "5") + InVar(2, "6") + Block(3, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"})
                    + OutVar(4, "r", {W(3)}) + InVar(5, "a") + Block(6, "ABS", {{"IN", {W(5)}}}, {"OUT"}, "", 60)
                    + OutVar(7, "r", {W(6)}, 200, 60))),
            {{4, "in", "", "REAL"}, {3, "out", "OUT", "REAL"}, {1, "out", "", "REAL"}, {7, "in", "", "REAL"},
                {6, "out", "OUT", "INT"}}},
        {"one generic group per block gets the typed pin's type",
            Pou("main", "program", kVars,
                Fbd(InVar(1, "a") + InVar(2, "7") + Block(3, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"}))),
            {{3, "out", "OUT", "INT"}, {3, "in", "IN2", "INT"}, {2, "out", "", "INT"}}},
        {"untyped generic pins stay open",
            Pou("main", "program", kVars,
                Fbd(InVar(1, "3") + InVar(2, "7") + Block(3, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"}))),
            {{3, "out", "OUT", std::nullopt}, {3, "in", "IN2", std::nullopt}, {2, "out", "", std::nullopt}}},
        {"ladder pins, rails, EN and ENO are BOOL",
            Pou("main", "program", kVars,
                Ld("<leftPowerRail localId=\"1\">" + At(0, 0)
                    + "<connectionPointOut formalParameter=\"\"/></leftPowerRail><contact localId=\"2\">" + At(20, 0)
                    + PointIn({W(1)}) + "<connectionPointOut/><variable>x</variable></contact><coil localId=\"3\">"
                    + At(60, 0) + PointIn({W(2)}) + "<connectionPointOut/><variable>x</variable></coil>"
                    + "<rightPowerRail localId=\"4\">" + At(100, 0) + PointIn({W(3)}) + "</rightPowerRail>"
                    + InVar(5, "a") + Block(6, "ABS", {{"EN", {W(2)}}, {"IN", {W(5)}}}, {"ENO", "OUT"}))),
            {{1, "rail", "", "BOOL"}, {2, "in", "", "BOOL"}, {2, "out", "", "BOOL"}, {3, "in", "", "BOOL"},
                {3, "out", "", "BOOL"}, {6, "in", "EN", "BOOL"}, {6, "out", "ENO", "BOOL"}, {6, "out", "OUT", "INT"}}},
        {"continuation joins its connector's group and is typed with it",
            Pou("main", "program", kVars,
                Fbd(InVar(1, "3") + "<connector localId=\"2\" name=\"C\">" + At(50, 0) + PointIn({W(1)})
                    + "</connector><continuation localId=\"3\" name=\"C\">" + At(0, 60)
                    + "<connectionPointOut/></continuation>" + OutVar(4, "r", {W(3)}, 200, 60))),
            {{3, "out", "", "REAL"}, {2, "in", "", "REAL"}, {1, "out", "", "REAL"}}},
        {"overloaded function resolved in the second pass, EN left out of the tuple",
            Pou("main", "program", kVars,
                Fbd(InVar(1, "r") + InVar(2, "x") + Block(3, "CONV", {{"EN", {W(2)}}, {"IN", {W(1)}}}, {"OUT"})
                    + OutVar(4, "a", {W(3)}))),
            {{3, "out", "OUT", "INT"}, {3, "in", "IN", "REAL"}, {3, "in", "EN", "BOOL"}}},
        {"an unconnected input enters the tuple as ANY",
            Pou("main", "program", kVars, Fbd(Block(3, "CONV", {{"IN", {}}}, {"OUT"}))),
            {{3, "out", "OUT", "REAL"}, {3, "in", "IN", "INT"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeBodyHost host(Project(c.pou));
        // The overloads must be set before the pass, which resolves CONV from them. With r wired
        // to IN the second form fits, so OUT becomes INT.
        host.overloads = kConv;
        BodyGenerator gen(host);
        gen.ComputeConnectionTypes(host.pou);
        for (const auto &e : c.expected) {
            SCOPED_TRACE(std::to_string(e.id) + " " + e.side + " " + e.pin);
            // The rail's point is reached through the list of its children; the rail used here has
            // only one.
            const Element point = e.side == "rail"
                ? plcopen::childrenOf(ElementWithId(host, e.id), "connectionPointOut").front()
                : PointOf(host, e.id, e.side, e.pin);
            // A point that is not found must stop the case here, since a row that expects no type
            // could otherwise pass on an empty Element.
            ASSERT_TRUE(point);
            EXPECT_EQ(gen.ConnectionType(point), e.type);
        }
    }
}

TEST(BodyConnectionTypes, TypesStayWhenAnotherBodyIsIndexed)
{
    // One pass keeps the reads of one body; the types given in a body stay
    // when the pass turns to the next one, and back.
    const std::string first = Fbd(InVar(1, "a") + OutVar(2, "y", {W(1)}));
    // Uses the local ids 1 and 2 again. Types stored by id alone would let this body overwrite
    // those of the first.
    const std::string second = Fbd(InVar(1, "x") + OutVar(2, "q", {W(1)}));
    FakeBodyHost host(Project(Pou("main", "program", kVars, first) + Pou("other", "program", kVars, second)));
    // The host's own POU is main, so the second one is fetched from the project by name.
    const Element other = host.project.call("getpou", {xmlbinding::Value(std::string("other"))}).toElement();
    ASSERT_TRUE(other);
    const Element otherBody = plcopen::elementsOf(other.call("getbody")).front();
    // PointOf reads only the body of the host's POU, so the output of variable x is reached by
    // hand as the first instance of the other body.
    const Element otherOut
        = plcopen::childOf(plcopen::elementsOf(otherBody.call("getcontentInstances")).front(), "connectionPointOut");
    BodyGenerator gen(host);
    gen.ComputeConnectionTypes(host.pou);
    gen.ComputeConnectionTypes(other);
    EXPECT_EQ(gen.ConnectionType(PointOf(host, 1, "out")), "INT");
    EXPECT_EQ(gen.ConnectionType(PointOf(host, 2, "in")), "INT");
    EXPECT_EQ(gen.ConnectionType(otherOut), "BOOL");
    // Going back must neither lose the types of this body nor touch those of the other one.
    gen.ComputeConnectionTypes(host.pou);
    EXPECT_EQ(gen.ConnectionType(PointOf(host, 1, "out")), "INT");
    EXPECT_EQ(gen.ConnectionType(otherOut), "BOOL");
}

TEST(BodyConnectionTypes, TextBodiesGetNoTypes)
{
    FakeBodyHost host(Project(Pou("main", "program", kVars, "<ST><xhtml:p><![CDATA[y := 1;]]></xhtml:p></ST>")));
    BodyGenerator gen(host);
    gen.ComputeConnectionTypes(host.pou);
    // A text body has no connection points, so the pass must come back without an exception and
    // with no groups made.
    EXPECT_TRUE(gen.RelatedConnections().empty());
}

// Bodies the pass cannot type. A continuation needs exactly one connector of its name: the first
// body has none, the second has two.
TEST(BodyConnectionTypes, Failures)
{
    // In the third body x makes the argument tuple ('BOOL',), and CONV has only an INT and a REAL
    // form. In the fourth the block type is unknown, which is an error of its own even with the EN
    // pin connected.
    const std::vector<std::pair<std::string, std::string>> cases {
        {Fbd("<continuation localId=\"3\" name=\"C\">" + At(0, 0) + "<connectionPointOut/></continuation>"),
            "pou[main] Id[3] block[C] No connector found corresponding to continuation"},
        {Fbd("<connector localId=\"1\" name=\"C\">" + At(0, 0) + "<connectionPointIn/></connector>"
             + "<connector localId=\"2\" name=\"C\">" + At(0, 0) + "<connectionPointIn/></connector>"
             + "<continuation localId=\"3\" name=\"C\">" + At(0, 0) + "<connectionPointOut/></continuation>"),
            "pou[main] Id[3] block[C] More than one connector found corresponding to continuation."},
        {Fbd(InVar(1, "x") + Block(3, "CONV", {{"IN", {W(1)}}}, {"OUT"})),
            "pou[main] Id[3] block[CONV] ('BOOL',) Unable to resolve which overloaded function is being invoked."},
        {Fbd(InVar(1, "x") + InVar(2, "a")
             + Block(3, "MOVE_OR_NOT", {{"EN", {W(1)}}, {"IN", {W(2)}}, {"K", {}}}, {"OUT"})),
            "pou[main] Id[3] block[MOVE_OR_NOT] Undefined block type."},
    };
    for (const auto &[body, message] : cases) {
        SCOPED_TRACE(message);
        FakeBodyHost host(Project(Pou("main", "program", kVars, body)));
        host.overloads = kConv;
        BodyGenerator gen(host);
        try {
            gen.ComputeConnectionTypes(host.pou);
            // Without this line a body that raised no exception would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const PLCGenException &e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// A consumer must be guarded by the ENO of the block it reads if that block's EN is connected. The
// name is found without running the type pass first.
TEST(BodyConnectionTypes, UsedEno)
{
    FakeBodyHost host(Project(Pou("main", "program", kVars,
        Fbd(InVar(1, "x") + InVar(2, "a")
            + Block(12, "ADD", {{"EN", {W(1)}}, {"IN1", {W(2)}}, {"IN2", {W(2)}}}, {"ENO", "OUT"})
            + Block(13, "TON", {{"EN", {W(1)}}, {"IN", {W(1)}}}, {"ENO", "Q"}, "TON1")
            + Block(14, "ADD", {{"EN", {}}, {"IN1", {W(2)}}, {"IN2", {W(2)}}}, {"OUT"})
            + OutVar(20, "y", {W(12, "OUT")}) + OutVar(21, "x", {W(13, "Q")}) + OutVar(22, "y", {W(14)})
            + OutVar(23, "y", {W(2)}) + OutVar(24, "y", {}) + OutVar(25, "y", {W(12), W(12)})))));
    BodyGenerator gen(host);
    // Variable 20 reads a function, whose ENO is the temporary named after type and id; 21 reads
    // the instance TON1, whose ENO is a member. The rest get none: the EN of block 14 has no wire,
    // 23 reads a plain variable, 24 has no wire, and 25 has two, although both come from block 12.
    const std::vector<std::pair<int, std::optional<std::string>>> cases {{20, "_TMP_ADD12_ENO"}, {21, "TON1.ENO"},
        {22, std::nullopt}, {23, std::nullopt}, {24, std::nullopt}, {25, std::nullopt}};
    for (const auto &[id, eno] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(gen.GetUsedEno(Body(host), plcopen::elementsOf(PointOf(host, id, "in").call("getconnections"))), eno);
    }
}

} // namespace
