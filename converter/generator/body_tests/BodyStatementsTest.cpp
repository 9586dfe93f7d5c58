/*
 * Generates the code of small program bodies and compares it with the exact text expected, so a
 * change in ordering, naming or spacing shows up here. A case wraps a body in a project with one
 * program called main, gives it to a FakeBodyHost and calls Generate, which returns the text and
 * leaves its side results in the host: the activity order in its state, the errors, the log and
 * the searched texts. Those are meaningful after Generate has run, and a host serves one body
 * because they build up in it.
 */
#include "FakeBodyHost.h"

using namespace bodytest;

namespace {

// Entries are name:type. Names differing in case alone, such as a and A, are separate variables
// here, so the expected texts depend on case being kept.
const std::vector<std::string> kVars {
    "a:INT", "b:INT", "y:INT", "z:INT", "A:BOOL", "B:BOOL", "X:BOOL", "Y:BOOL", "Q:BOOL", "io:INT"};

// One body with what Generate must give for it. The order lists the element ids in PouActSeq;
// ladder cases leave it empty, as their statements carry no id comment either.
struct StatementCase
{
    const char *name;
    std::string body;
    std::string text;
    std::vector<int64_t> order;
};

TEST(BodyStatements, DiagramStatements)
{
    // The last OutVar number is the execution order id and the two before it are x and y. With y
    // 50 and 58 the gap of 8 makes one row, so x decides and id 3 at x 20 precedes id 2 at x 100;
    // with 50 and 60 the rows split and id 2 comes first. A block at y -100 still follows an
    // output variable at y 0, so kind outranks position. In the ladder cases AND terms run from
    // the coil back to the rail, and the alternatives do not follow the order of the coil's links.
    const std::vector<StatementCase> cases {
        {"execution order ids first, equal ids in document order",
            Fbd(InVar(1, "a") + OutVar(2, "y", {W(1)}, 0, 0, 2) + OutVar(3, "z", {W(1)}, 0, 100, 1)
                + OutVar(4, "b", {W(1)}, 0, 200, 1)),
            "  z := a;(*FBD id[3]*)\n  b := a;(*FBD id[4]*)\n  y := a;(*FBD id[2]*)\n", {3, 4, 2}},
        {"one row when y differs by less than 10",
            Fbd(InVar(1, "a") + OutVar(2, "y", {W(1)}, 100, 50) + OutVar(3, "z", {W(1)}, 20, 58)),
            "  z := a;(*FBD id[3]*)\n  y := a;(*FBD id[2]*)\n", {3, 2}},
        {"rows by y from a difference of 10",
            Fbd(InVar(1, "a") + OutVar(2, "y", {W(1)}, 100, 50) + OutVar(3, "z", {W(1)}, 20, 60)),
            "  y := a;(*FBD id[2]*)\n  z := a;(*FBD id[3]*)\n", {2, 3}},
        {"unordered blocks after output variables, ordered elements before both",
            Fbd(InVar(1, "a") + InVar(2, "b") + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"}, "", -100)
                + OutVar(6, "y", {W(1)}, 200, 0) + OutVar(7, "z", {W(5)}, 200, 100, 1)),
            "  z := _TMP_ADD5_OUT;(*FBD id[7]*)\n  y := a;(*FBD id[6]*)\n  _TMP_ADD5_OUT := ADD(a, b);(*FBD id[5]*)\n",
            {7, 6, 5}},
        {"unconnected output variable yields nothing",
            Fbd(InVar(1, "a") + OutVar(2, "y", {}) + OutVar(3, "z", {W(1)}, 200, 50)), "  z := a;(*FBD id[3]*)\n", {3}},
        {"in-out variable assigned once, read by both consumers",
            Fbd(InVar(1, "a") + InOutVar(2, "io", {W(1)}) + OutVar(3, "y", {W(2)}, 200, 0)
                + OutVar(4, "z", {W(2)}, 200, 50)),
            "  io := a;(*FBD id[2]*)\n  y := io;(*FBD id[3]*)\n  z := io;(*FBD id[4]*)\n", {2, 3, 4}},
        {"connector computed once for its continuations",
            Fbd(InVar(1, "a") + Connector(2, "C", {W(1)}) + Continuation(3, "C") + Continuation(4, "C", 50)
                + OutVar(5, "y", {W(3)}, 200, 0) + OutVar(6, "z", {W(4)}, 200, 50)),
            "  y := a;(*FBD id[5]*)\n  z := a;(*FBD id[6]*)\n", {5, 6}},
        {"coils: plain, negated, set and rising edge",
            Ld(Rail(1) + Contact(2, "A", {W(1)}) + Coil(3, "Q", {W(2)}) + Coil(4, "X", {W(2)}, 20, "negated=\"true\"")
                + Coil(5, "Y", {W(2)}, 40, "storage=\"set\"") + Coil(6, "B", {W(2)}, 60, "edge=\"rising\"")),
            "  Q := A;\n  X := NOT(A);\n  IF A THEN\n    Y := TRUE; (*set*)\n  END_IF;\n  R_TRIG1(CLK := A);\n"
            "  B := R_TRIG1.Q;\n",
            {}},
        {"parallel branches sharing their rail-side contact",
            Ld(Rail(1) + Contact(2, "A", {W(1)}) + Contact(3, "X", {W(2)}) + Contact(4, "Y", {W(2)})
                + Coil(9, "Q", {W(4), W(3)})),
            "  Q := (X OR Y) AND A;\n", {}},
        {"nested factorisation",
            Ld(Rail(1) + Contact(2, "A", {W(1)}) + Contact(3, "B", {W(2)}) + Contact(4, "X", {W(3)})
                + Contact(5, "Y", {W(3)}) + Coil(9, "Q", {W(5), W(4)})),
            "  Q := (X OR Y) AND B AND A;\n", {}},
        {"branches without a common end stay alternatives",
            Ld(Rail(1) + Contact(2, "A", {W(1)}) + Contact(3, "B", {W(1)}) + Contact(4, "X", {W(2)})
                + Contact(5, "Y", {W(3)}) + Coil(9, "Q", {W(5), W(4)})),
            "  Q := X AND A OR Y AND B;\n", {}},
        {"a branch straight from the rail makes the group TRUE",
            Ld(Rail(1) + Contact(2, "A", {W(1)}) + Coil(9, "Q", {W(2), W(1)})), "  Q := TRUE;\n", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case keeps the statements and ids of one body out of the next one's
        // results.
        FakeBodyHost host(Project(Pou("main", "program", kVars, c.body)));
        EXPECT_EQ(host.Generate(), c.text);
        EXPECT_EQ(host.state.PouActSeq, c.order);
        // Errors are collected beside the text, so matching text alone would not show that one was
        // reported.
        EXPECT_TRUE(host.errors.empty());
    }
}

TEST(BodyStatements, LargeBodyAsItsNetworks)
{
    // A body of many networks reads as each of them alone: the kept reads of
    // its elements, pins and points hold however many there are.
    const int networks = 1500;
    std::string body, text;
    for (int i = 0; i < networks; ++i) {
        // Each network takes four ids, so i = 2 gets 9 to 12 with its block at 11. The step of 40
        // in y is well over the row limit of 10 and keeps the networks in document order.
        const int id = 4 * i + 1, y = 40 * i;
        const std::string in = i % 3 ? "a" : "z", block = std::to_string(id + 2);
        // The first input, the block type and the negation change with periods 3, 5 and 7, so a
        // combination returns after 105 networks and a read kept for the wrong element changes the
        // text.
        body += InVar(id, in, y) + InVar(id + 1, "b", y)
            + Block(id + 2, i % 5 ? "ADD" : "SUB",
                {{"IN1", {W(id)}}, {"IN2", {W(id + 1)}, i % 7 ? "" : "negated=\"true\""}}, {"OUT"}, "", y)
            + OutVar(id + 3, "y", {W(id + 2)}, 200, y);
        const std::string type = i % 5 ? "ADD" : "SUB";
        // For i = 0 this is _TMP_SUB3_OUT := SUB(z, NOT(b)) and then y := _TMP_SUB3_OUT. The block
        // comes first although output variables are ordered before blocks, because the output
        // variable that reads it needs its result.
        text += "  _TMP_" + type + block + "_OUT := " + type + "(" + in + ", " + (i % 7 ? "b" : "NOT(b)")
            + ");(*FBD id[" + block + "]*)\n  y := _TMP_" + type + block + "_OUT;(*FBD id[" + std::to_string(id + 3)
            + "]*)\n";
    }
    FakeBodyHost host(Project(Pou("main", "program", kVars, Fbd(body))));
    EXPECT_EQ(host.Generate(), text);
    // One entry for the block and one for the output variable of each network; a block computed
    // twice would raise the count.
    EXPECT_EQ(host.state.PouActSeq.size(), size_t(2 * networks));
    EXPECT_TRUE(host.errors.empty());
}

TEST(BodyStatements, TextBodies)
{
    // The fields are language, body text, generated text and searched text. The first body moves
    // right by two spaces with its inner indentation kept and its blank line left empty, while the
    // one that already starts at four spaces stays where it is.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases {
        {"ST", "y := ADD3(a, b);\n\n  z := y;", "  y := ADD3(a, b);\n\n    z := y;\n", "Y := ADD3(A, B);\n\n  Z := Y;"},
        {"ST", "    y := a;", "    y := a;\n", "    Y := A;"},
        {"ST", "\n   \n", "", "\n   \n"},
        {"IL", "LD a\nST y", "  LD a\n  ST y\n", "LD A\nST Y"},
    };
    for (const auto &[language, text, indented, searched] : cases) {
        // CDATA hands the line breaks and leading spaces to the generator as written, which the
        // indentation cases rely on.
        const std::string body = "<" + language + "><xhtml:p><![CDATA[" + text + "]]></xhtml:p></" + language + ">";
        FakeBodyHost host(Project(Pou("main", "program", kVars, body)));
        EXPECT_EQ(host.Generate(), indented);
        // The blank body leaves one chunk too, with empty text. The assertion also guards the
        // index below.
        ASSERT_EQ(host.state.Program.size(), 1u);
        EXPECT_EQ(host.state.Program[0].tag, (TagPath {"P::main", "body", int64_t(2)}));
        // The search sees the body in upper case with its own spacing, not the indented text, and
        // it takes place for a blank body as well.
        EXPECT_EQ(host.textsSearched, std::vector<std::string> {searched});
        EXPECT_TRUE(host.state.PouActSeq.empty());
    }
}

TEST(BodyStatements, SfcIsNotGenerated)
{
    FakeBodyHost host(Project(Pou("main", "program", kVars, "<SFC/>")));
    EXPECT_EQ(host.Generate(), "");
    EXPECT_EQ(host.logged, std::vector<std::string> {"SFC is not supported"});
}

TEST(BodyStatements, BlockInputTypesPrintedAndUntypedInputStopsTheBody)
{
    // The blocks stand at y 0, 50 and 100, so they are taken as 5, 6, 7. Block 6 has literals
    // alone as inputs and nothing to take a type from.
    FakeBodyHost host(Project(Pou("main", "program", kVars,
        Fbd(InVar(1, "a") + InVar(2, "b") + InVar(3, "3") + InVar(4, "4")
            + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"}, "", 0)
            + Block(6, "ADD", {{"IN1", {W(3)}}, {"IN2", {W(4)}}}, {"OUT"}, "", 50)
            + Block(7, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"}, "", 100)))));
    // The statement finished before the failure is still returned, and block 7 adds nothing
    // although its inputs are typed.
    EXPECT_EQ(host.Generate(), "  _TMP_ADD5_OUT := ADD(a, b);(*FBD id[5]*)\n");
    EXPECT_EQ(host.printed, (std::vector<std::string> {"INT", "INT", "Block: ADD self: main"}));
    EXPECT_EQ(
        host.errors, std::vector<std::string> {"pou[main] Id[6] block[ADD] IN[IN1] connection_type is uncertain"});
    // Two entries for three blocks: block 6 asked for its function before its input types failed,
    // and block 7 was not reached.
    EXPECT_EQ(host.generatedPous, (std::vector<std::string> {"ADD", "ADD"}));
}

TEST(BodyStatements, LoopsEndWithALocatedError)
{
    // Both walks start at the consumer and come back to id 3, which the message names: 5, 3, 2, 3
    // through the connector, and 4, 3, 2, 3 through the contacts. Without the check they would not
    // end.
    const std::vector<std::pair<std::string, std::string>> cases {
        {Fbd(Connector(2, "C", {W(3)}) + Continuation(3, "C") + OutVar(5, "y", {W(3)})),
            "pou[main] Id[3] block[C] Connector loop through continuation"},
        {Ld(Rail(1) + Contact(2, "A", {W(1), W(3)}) + Contact(3, "B", {W(2)}) + Coil(4, "Q", {W(3)})),
            "pou[main] Id[3] Signal loop through contacts and coils"},
    };
    for (const auto &[body, message] : cases) {
        FakeBodyHost host(Project(Pou("main", "program", kVars, body)));
        EXPECT_EQ(host.GenerateError(), message);
    }
}

} // namespace

namespace {

TEST(BodyStatements, IndentationAndDeclaredNames)
{
    FakeBodyHost host(Project(Pou("main", "program", {"X:INT"}, Fbd(""))));
    // The generator is used directly, without Generate, so the test enters the declaration in the
    // interface itself.
    host.state.Interface.push_back({"VAR", std::nullopt, false, {{"INT", "X", {}, {}}}});
    ModelDiagram diagram(plcopen::elementsOf(host.pou.call("getbody")).front(), {});
    ExpressionGenerator gen(host.state, diagram);
    gen.IndentRight();
    gen.IndentRight();
    // The indent starts at two spaces and each step is two more, hence six after two steps.
    EXPECT_EQ(host.state.CurrentIndent, "      ");
    gen.IndentLeft();
    EXPECT_EQ(host.state.CurrentIndent, "    ");
    // Two steps already reach the margin; the other two must leave the indent empty.
    for (int i = 0; i < 4; ++i)
        gen.IndentLeft();
    EXPECT_EQ(host.state.CurrentIndent, "");

    EXPECT_TRUE(gen.IsAlreadyDefined("X"));
    EXPECT_FALSE(gen.IsAlreadyDefined("x"));
    // Names are added after lookups have been made, once to an existing list and once as a new
    // list, so a kept set of names has to notice both.
    host.state.Interface.back().variables.push_back({"INT", "later", {}, {}});
    host.state.Interface.push_back({"VAR_TEMP", std::nullopt, false, {{"INT", "x", {}, {}}}});
    EXPECT_TRUE(gen.IsAlreadyDefined("later"));
    EXPECT_TRUE(gen.IsAlreadyDefined("x"));
}

} // namespace
