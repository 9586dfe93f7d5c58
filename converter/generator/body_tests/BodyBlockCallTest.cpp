/*
 * Checks the statements generated for block calls in FBD bodies, together with the execution
 * order, the recorded errors and the messages of refused bodies. A test puts a body together from
 * small XML helpers, wraps it in a project and gives that to a fresh FakeBodyHost. Block types
 * that a test adds itself must be in the host before generation starts. Generate is used where the
 * body yields text, even if errors are recorded on the way, and GenerateError where generation has
 * to stop with a message. Expected texts are compared as a whole, so spacing and the id remarks
 * count too.
 */
#include "FakeBodyHost.h"

#include <algorithm>

using namespace bodytest;

namespace {

// One body and all that its generation must leave behind. The errors here are the ones recorded in
// the host while Generate still returns; a body may have both text and errors, as the ADD with an
// unconnected IN2 does.
struct CallCase
{
    const char *name;
    std::string body;
    std::string text;
    // Local ids in the order in which the elements are executed. Input variables do not appear: a
    // body with inputs 1 and 2, block 5 and output 6 gives {5, 6}.
    std::vector<int64_t> order;
    std::vector<std::string> errors;
};

// Declarations in the form name:type. The types matter to the expected texts: a and b make an ADD
// an INT addition, and the BOOL of x is what turns a NOT with EN into NOT_BOOL.
const std::vector<std::string> kVars {
    "a:INT", "b:INT", "y:INT", "en:BOOL", "ok:BOOL", "start:BOOL", "t5:TIME", "q:BOOL", "x:BOOL", "w:WORD"};

// The cases differ in which pins the block shows and which are wired, since that decides between
// positional and formal arguments. Two wired inputs and one OUT give ADD(a, b); an ENO pin beside
// OUT, an unconnected input or an output pin the function does not describe gives ADD(IN1 := a,
// ...).
TEST(BodyBlockCall, CallForms)
{
    // In the case with EN and ENO, the call runs only if en is true, and the consumer 6 runs only
    // if _TMP_ADD5_ENO is true. The ELSE branch is needed because the temporary would otherwise
    // keep its value from an earlier cycle, and y would be written from a call that did not take
    // place. A function block takes EN as an ordinary argument instead, and its consumer asks
    // TON1.ENO.
    const std::vector<CallCase> cases {
        {"positional function call",
            Fbd(InVar(1, "a") + InVar(2, "b") + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"})
                + OutVar(6, "y", {W(5, "OUT")})),
            "  _TMP_ADD5_OUT := ADD(a, b);(*FBD id[5]*)\n"
            "  y := _TMP_ADD5_OUT;(*FBD id[6]*)\n",
            {5, 6}, {}},
        {"EN and ENO: formal form, guard and ELSE branch",
            Fbd(InVar(1, "a") + InVar(2, "b") + InVar(3, "en")
                + Block(5, "ADD", {{"EN", {W(3)}}, {"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"ENO", "OUT"})
                + OutVar(6, "y", {W(5, "OUT")})),
            "  IF en THEN\n"
            "      _TMP_ADD5_OUT := ADD(IN1 := a, IN2 := b, ENO => _TMP_ADD5_ENO);(*FBD id[5]*)\n"
            "  ELSE\n"
            "    _TMP_ADD5_ENO := FALSE;\n"
            "  END_IF;\n"
            "  IF _TMP_ADD5_ENO THEN\n"
            "      y := _TMP_ADD5_OUT;(*FBD id[6]*)\n"
            "  END_IF;\n",
            {5, 6}, {}},
        {"connected EN without ENO: no ELSE branch",
            Fbd(InVar(1, "a") + InVar(2, "b") + InVar(3, "en")
                + Block(5, "ADD", {{"EN", {W(3)}}, {"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"})
                + OutVar(6, "y", {W(5)})),
            "  IF en THEN\n"
            "      _TMP_ADD5_OUT := ADD(a, b);(*FBD id[5]*)\n"
            "  END_IF;\n"
            "  IF _TMP_ADD5_ENO THEN\n"
            "      y := _TMP_ADD5_OUT;(*FBD id[6]*)\n"
            "  END_IF;\n",
            {5, 6}, {}},
        {"unconnected EN: no guard, formal form",
            Fbd(InVar(1, "a") + InVar(2, "b") + Block(5, "ADD", {{"EN", {}}, {"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"})
                + OutVar(6, "y", {W(5)})),
            "  _TMP_ADD5_OUT := ADD(IN1 := a, IN2 := b);(*FBD id[5]*)\n"
            "  y := _TMP_ADD5_OUT;(*FBD id[6]*)\n",
            {5, 6}, {}},
        {"extensible function with an unconnected input",
            Fbd(InVar(1, "a") + InVar(2, "b")
                + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {}}, {"IN3", {W(2)}}}, {"OUT"}) + OutVar(6, "y", {W(5)})),
            "  _TMP_ADD5_OUT := ADD(IN1 := a, IN3 := b);(*FBD id[5]*)\n"
            "  y := _TMP_ADD5_OUT;(*FBD id[6]*)\n",
            {5, 6}, {"pou[main] Id[5] block[ADD] IN[IN2] are not connected"}},
        {"function block instance",
            Fbd(InVar(1, "start") + InVar(2, "t5")
                + Block(7, "TON", {{"IN", {W(1)}}, {"PT", {W(2)}}}, {"Q", "ET"}, "TON1") + OutVar(8, "q", {W(7, "Q")})),
            "  TON1(IN := start, PT := t5);(*FBD id[7]*)\n"
            "  q := TON1.Q;(*FBD id[8]*)\n",
            {7, 8}, {}},
        {"function block with EN: an ordinary argument, outputs guarded by its ENO",
            Fbd(InVar(1, "start") + InVar(2, "t5") + InVar(3, "en")
                + Block(7, "TON", {{"EN", {W(3)}}, {"IN", {W(1)}}, {"PT", {W(2)}}}, {"ENO", "Q", "ET"}, "TON1")
                + OutVar(8, "q", {W(7, "Q")})),
            "  TON1(EN := en, IN := start, PT := t5);(*FBD id[7]*)\n"
            "  IF TON1.ENO THEN\n"
            "      q := TON1.Q;(*FBD id[8]*)\n"
            "  END_IF;\n",
            {7, 8}, {}},
        {"negated and rising-edge pins",
            Fbd(InVar(1, "start") + InVar(2, "t5") + InVar(3, "x")
                + Block(7, "TON", {{"IN", {W(1)}, "negated=\"true\""}, {"PT", {W(2)}}}, {"Q", "ET"}, "TON1")
                + Block(9, "R_TRIG", {{"CLK", {W(3)}, "edge=\"rising\""}}, {"Q"}, "RT", 50)
                + OutVar(8, "q", {W(7, "Q")}) + OutVar(10, "ok", {W(9)}, 200, 50)),
            "  TON1(IN := NOT(start), PT := t5);(*FBD id[7]*)\n"
            "  q := TON1.Q;(*FBD id[8]*)\n"
            "  R_TRIG1(CLK := x);\n"
            "  RT(CLK := R_TRIG1.Q);(*FBD id[9]*)\n"
            "  ok := RT.Q;(*FBD id[10]*)\n",
            {7, 8, 9, 10}, {}},
        {"NOT with EN takes the typed name",
            Fbd(InVar(1, "x") + InVar(3, "en") + Block(5, "NOT", {{"EN", {W(3)}}, {"IN", {W(1)}}}, {"ENO", "OUT"})
                + OutVar(6, "ok", {W(5, "OUT")})),
            "  IF en THEN\n"
            "      _TMP_NOT_BOOL5_OUT := NOT_BOOL(IN := x, ENO => _TMP_NOT_BOOL5_ENO);(*FBD id[5]*)\n"
            "  ELSE\n"
            "    _TMP_NOT_BOOL5_ENO := FALSE;\n"
            "  END_IF;\n"
            "  IF _TMP_NOT_BOOL5_ENO THEN\n"
            "      ok := _TMP_NOT_BOOL5_OUT;(*FBD id[6]*)\n"
            "  END_IF;\n",
            {5, 6}, {}},
        {"NOT without EN keeps its name",
            Fbd(InVar(1, "w") + Block(5, "NOT", {{"IN", {W(1)}}}, {"OUT"}) + OutVar(6, "w", {W(5)})),
            "  _TMP_NOT5_OUT := NOT(w);(*FBD id[5]*)\n"
            "  w := _TMP_NOT5_OUT;(*FBD id[6]*)\n",
            {5, 6}, {}},
        {"block feeding nothing is still called in its turn",
            Fbd(InVar(1, "a") + InVar(2, "b") + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"})),
            "  _TMP_ADD5_OUT := ADD(a, b);(*FBD id[5]*)\n", {5}, {}},
        {"untyped input: the body stops before the call",
            Fbd(InVar(1, "16#FF") + InVar(2, "3") + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"})), "",
            {}, {"pou[main] Id[5] block[ADD] IN[IN1] connection_type is uncertain"}},
        {"untyped output: no statement",
            Fbd(InVar(1, "a") + InVar(2, "b") + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {""})), "", {},
            {"pou[main] Id[5] block[ADD] output[] type is uncertain"}},
        {"undescribed output pins get neither temporary nor argument",
            Fbd(InVar(1, "a") + InVar(2, "b") + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT", "XX"})),
            "  _TMP_ADD5_OUT := ADD(IN1 := a, IN2 := b);(*FBD id[5]*)\n", {5}, {}},
        {"a single ENO pin is the result target",
            Fbd(InVar(1, "a") + InVar(2, "b") + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"ENO"})),
            "  _TMP_ADD5_ENO := ADD(a, b);(*FBD id[5]*)\n", {5}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case keeps temporaries, errors and the numbering of helper instances
        // such as R_TRIG1 from running on into the next case.
        FakeBodyHost host(Project(Pou("main", "program", kVars, c.body)));
        EXPECT_EQ(host.Generate(), c.text);
        EXPECT_EQ(host.state.PouActSeq, c.order);
        // Compared for the cases with an empty list as well, so an error that nobody expected
        // fails the case even if the text is right.
        EXPECT_EQ(host.errors, c.errors);
    }
}

// A function with an in-out parameter X, a function block with an in-out
// parameter X, and a function whose call is stored text.
void AddProjectBlocks(FakeBodyHost &host)
{
    // X stands in the input list and in the output list; OUT comes first among the outputs and
    // takes the result of the call.
    host.pouBlocks["INC"] = Fn("INC", {{"X", "BOOL"}}, {{"OUT", "BOOL"}, {"X", "BOOL"}});
    host.pouBlocks["LATCH"] = Fb("LATCH", {{"X", "BOOL"}, {"S", "BOOL"}}, {{"X", "BOOL"}});
    host.pouBlocks["EXECUTE"] = Fn("EXECUTE", {}, {});
}

// Adds one data item per entry of codes just before the last closing tag of the block. The block
// is taken by value and changed in place. It must contain that closing tag: without it rfind gives
// npos and insert throws std::out_of_range.
std::string WithStCode(std::string block, const std::vector<std::string> &codes)
{
    std::string data = "<addData>";
    for (const auto &c : codes)
        data += "<data name=\"st\" handleUnknown=\"preserve\"><STCode>" + c + "</STCode></data>";
    return block.insert(block.rfind("</block>"), data + "</addData>");
}

// An in-out parameter has to be bound to something that can be written, so its output pin is no
// value of its own but another name for what is wired to its input.
TEST(BodyBlockCall, InOutParametersAndStoredText)
{
    // In the first case the consumer of pin X gets q := x, with no temporary for X. In the second,
    // TON1.Q is copied to TON1_Q before block 8 uses it, and block 9 finds the copy already made;
    // a second copy statement would fail the comparison. For EXECUTE the stored text itself is the
    // statement, but only if there is exactly one data item. With two the text stays empty, while
    // id 5 still enters the order.
    const std::vector<CallCase> cases {
        {"in-out output of a function reads its input's expression",
            Fbd(InVar(1, "x") + Block(5, "INC", {{"X", {W(1)}}}, {"OUT", "X"}) + OutVar(6, "q", {W(5, "X")})),
            "  _TMP_INC5_OUT := INC(X := x);(*FBD id[5]*)\n"
            "  q := x;(*FBD id[6]*)\n",
            {5, 6}, {}},
        {"function block output read by two in-out parameters: one copy",
            Fbd(InVar(1, "start") + InVar(2, "t5")
                + Block(7, "TON", {{"IN", {W(1)}}, {"PT", {W(2)}}}, {"Q", "ET"}, "TON1")
                + Block(8, "INC", {{"X", {W(7, "Q")}}}, {"OUT", "X"}, "", 50)
                + Block(9, "INC", {{"X", {W(7, "Q")}}}, {"OUT", "X"}, "", 100)),
            "  TON1(IN := start, PT := t5);(*FBD id[7]*)\n"
            "  TON1_Q := TON1.Q;\n"
            "  _TMP_INC8_OUT := INC(X := TON1_Q);(*FBD id[8]*)\n"
            "  _TMP_INC9_OUT := INC(X := TON1_Q);(*FBD id[9]*)\n",
            {7, 8, 9}, {}},
        {"second consumer of a block reads it without a second call",
            Fbd(InVar(1, "a") + InVar(2, "b") + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"})
                + OutVar(6, "y", {W(5)}) + OutVar(7, "b", {W(5)}, 200, 50)),
            "  _TMP_ADD5_OUT := ADD(a, b);(*FBD id[5]*)\n"
            "  y := _TMP_ADD5_OUT;(*FBD id[6]*)\n"
            "  b := _TMP_ADD5_OUT;(*FBD id[7]*)\n",
            {5, 6, 7}, {}},
        {"stored text of one data item", Fbd(WithStCode(Block(5, "EXECUTE", {}, {}), {"y := a + b;"})),
            "  y := a + b;\n", {5}, {}},
        {"no stored text with two data items, still in the order",
            Fbd(WithStCode(Block(5, "EXECUTE", {}, {}), {"y := a;", "y := b;"})), "", {5}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeBodyHost host(Project(Pou("main", "program", kVars, c.body)));
        // Must come before Generate, which looks up INC and EXECUTE by these entries.
        AddProjectBlocks(host);
        EXPECT_EQ(host.Generate(), c.text);
        EXPECT_EQ(host.state.PouActSeq, c.order);
        EXPECT_EQ(host.errors, c.errors);
    }
    // An ordinary unconnected input is only recorded as an error and left out of the call. An
    // in-out parameter without a wire ends the generation, since there is no variable to bind it
    // to.
    FakeBodyHost host(Project(Pou("main", "program", kVars,
        Fbd(InVar(1, "start") + Block(7, "LATCH", {{"X", {}}, {"S", {W(1)}}}, {"X"}, "L1")))));
    AddProjectBlocks(host);
    EXPECT_EQ(host.GenerateError(), "pou[main] Id[7] block[L1(LATCH)] InOut variable [X] must be connected.");
    // Block 5 feeds its own X. As the output X reads whatever is wired to the input X, following
    // the wire comes back to the same pin and never reaches an expression, so it has to be
    // refused.
    FakeBodyHost loop(Project(Pou("main", "program", kVars,
        Fbd(Block(5, "INC", {{"X", {W(5, "X")}}}, {"OUT", "X"}) + OutVar(6, "q", {W(5, "X")})))));
    AddProjectBlocks(loop);
    EXPECT_EQ(loop.GenerateError(), "pou[main] Id[5] block[INC] InOut variable [X] is fed by itself");
}

// Temporaries need declarations as well as statements, and the consumer's text must keep the place
// in the diagram it came from.
TEST(BodyBlockCall, TemporariesAndOutputLocations)
{
    FakeBodyHost host(Project(Pou("main", "program", kVars,
        Fbd(InVar(1, "a") + InVar(2, "b") + InVar(3, "en")
            + Block(5, "ADD", {{"EN", {W(3)}}, {"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"ENO", "OUT"})
            + OutVar(6, "y", {W(5, "OUT")})))));
    // A constant group is already there when generation starts. The temporaries are assigned to,
    // so they may not join it and must open a second VAR group without a qualifier.
    host.state.Interface.push_back({"VAR", std::string("CONSTANT"), false, {{"INT", "k", {}, std::string("1")}}});
    host.Generate();
    // ASSERT instead of EXPECT, because the next line indexes the second group; the check on the
    // variables below guards its indexes in the same way.
    ASSERT_EQ(host.state.Interface.size(), 2u);
    const auto &temps = host.state.Interface[1];
    EXPECT_EQ(temps.keyword, "VAR");
    EXPECT_FALSE(temps.qualifier);
    ASSERT_EQ(temps.variables.size(), 2u);
    // The declarations follow the output pins of the block: ENO first, then OUT.
    EXPECT_EQ(temps.variables[0].name, "_TMP_ADD5_ENO");
    EXPECT_EQ(temps.variables[0].type, "BOOL");
    EXPECT_EQ(temps.variables[1].name, "_TMP_ADD5_OUT");
    EXPECT_EQ(temps.variables[1].type, "INT");
    // The consumer reads the result target with its location.
    const auto it = std::find_if(host.state.Program.begin(), host.state.Program.end(),
        [](const ProgramChunk &c) { return c.text == "_TMP_ADD5_OUT"; });
    ASSERT_NE(it, host.state.Program.end());
    // The last number is the position of the pin among the outputs, counted from 0: ENO is 0, so
    // OUT is 1. The 5 is the local id of the block.
    EXPECT_EQ(it->tag, (TagPath {"P::main", "block", int64_t(5), "output", int64_t(1)}));
}

// Bodies that must stop the generation. Instance names, parameter names and expressions are copied
// into the program text, so one that does not hold a single name or expression is refused: with "y
// := 1; z" as a target, a statement of its own would slip in before the assignment.
TEST(BodyBlockCall, LocatedFailures)
{
    // A wire that names no pin works only while the block leaves no choice. TON shows Q and ET
    // here, so a wire from 7 without a name ends in output[] with nothing between the brackets,
    // while the same kind of wire from ADD with its single OUT is accepted.
    const std::vector<std::pair<std::string, std::string>> cases {
        {Fbd(InVar(1, "start") + Block(7, "TON", {{"IN", {W(1)}, "storage=\"set\""}, {"PT", {}}}, {"Q"}, "TON1")),
            "pou[main] Id[7] block[TON1(TON)] IN[IN] Storage modifier is not allowed on a block pin"},
        {Fbd(InVar(1, "start") + Block(7, "TON", {{"IN", {W(1)}}}, {"Q", "ET"})),
            "pou[main] Id[7] block[TON] Function block instance has no name"},
        {Fbd(InVar(1, "start") + Block(7, "TON", {{"IN", {W(1)}}}, {"Q", "ET"}, "T;x")),
            "pou[main] Id[7] block[TON] Invalid instance name[T;x]"},
        {Fbd(InVar(1, "start") + Block(7, "TON", {{"IN", {W(1)}}}, {"Q", "ET"}, "TON1") + OutVar(8, "q", {W(7, "QQ")})),
            "pou[main] Id[7] bolck[TON1(TON)] output[QQ] No found. Connection must be broken"},
        {Fbd(InVar(1, "start") + Block(7, "TON", {{"IN", {W(1)}}}, {"Q", "ET"}, "TON1") + OutVar(8, "q", {W(7)})),
            "pou[main] Id[7] bolck[TON1(TON)] output[] No found. Connection must be broken"},
        {Fbd(InVar(1, "a") + InVar(2, "b") + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {})),
            "pou[main] Id[5] block[ADD] No output pin takes the result of the call"},
        {Fbd(InVar(1, "a") + InVar(2, "b") + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN 2", {W(2)}}}, {"OUT"})),
            "pou[main] Id[5] block[ADD] Invalid parameter name[IN 2]"},
        {Fbd(InVar(1, "a") + Block(5, "NOPE", {{"IN1", {W(1)}}}, {"OUT"})),
            "pou[main] Id[5] block[NOPE] Undefined block type."},
        {Fbd(InVar(1, "a") + InVar(2, "b") + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"})
             + OutVar(6, "y := 1; z", {W(5)})),
            "pou[main] Id[6] Invalid expression[y := 1; z]"},
    };
    for (const auto &[body, message] : cases) {
        SCOPED_TRACE(message);
        FakeBodyHost host(Project(Pou("main", "program", kVars, body)));
        // The whole message is compared letter for letter, so a message reworded in the generator
        // has to be changed here too.
        EXPECT_EQ(host.GenerateError(), message);
    }
}

} // namespace

namespace {

// a block of the special-function library with its stored settings
std::string LogoBlock(int id, const std::string &flag, const std::vector<Pin> &inputs,
    const std::vector<std::pair<std::string, std::string>> &values)
{
    // Type, output pin and instance name are fixed, which is why the expected calls start with OD1
    // and the host must know On_Delay.
    std::string b = Block(id, "On_Delay", inputs, {"Q"}, "OD1");
    // 7 is the length of "<block ", so the flag becomes the first attribute of the tag.
    b.insert(b.find("<block ") + 7, "isLogoFB=\"" + flag + "\" ");
    std::string stored = "<initValues>";
    // Names and values go into the XML attributes as they are, so a test value may not contain a
    // double quote, an ampersand or a less-than sign.
    for (const auto &[name, value] : values)
        stored += "<initValue paramName=\"" + name + "\" value=\"" + value + "\"/>";
    return b.insert(b.rfind("</block>"), stored + "</initValues>");
}

void AddOnDelay(FakeBodyHost &host)
{
    // One input each of TIME, REAL, INT and BOOL besides the trigger, so that the literal check
    // can be tried for four types. The order of this list is also the order of the arguments in
    // the expected calls.
    host.pouBlocks["On_Delay"] = Fb("On_Delay", {{"Trg", "BOOL"}, {"T", "TIME"}, {"Gain", "REAL"}, {"N", "INT"},
        {"Set", "BOOL"}}, {{"Q", "BOOL"}});
}

} // namespace

// the settings of a special-function block reach its call as arguments of its unconnected inputs
TEST(BodyBlockCall, SpecialFunctionSettingsBecomeArguments)
{
    // The first case stores N, Set, T, Gain and gets T, Gain, N, Set, the order of the
    // declaration; Gain, N and Set reach the call although the diagram shows no pins for them. In
    // the second, T is wired to t5, so the stored nine seconds have no effect, and the empty N
    // gives no argument at all. In the third, "junk" is not even checked, since the flag is false.
    const std::vector<CallCase> cases {
        {"unconnected inputs take the stored values, in pin order",
            Fbd(InVar(1, "start")
                + LogoBlock(7, "true", {{"Trg", {W(1)}}, {"T", {}}},
                    {{"N", "-12"}, {"Set", "FALSE"}, {"T", "T#0h0m2s0ms"}, {"Gain", "1.50"}})),
            "  OD1(Trg := start, T := T#0h0m2s0ms, Gain := 1.50, N := -12, Set := FALSE);(*FBD id[7]*)\n", {7}, {}},
        {"any letter case of the flag; a connected input keeps its wire; empty values are skipped",
            Fbd(InVar(1, "start") + InVar(2, "t5")
                + LogoBlock(7, "TRUE", {{"Trg", {W(1)}}, {"T", {W(2)}}}, {{"T", "T#0h0m9s0ms"}, {"N", ""}})),
            "  OD1(Trg := start, T := t5);(*FBD id[7]*)\n", {7}, {}},
        {"without the flag the stored values are not read",
            Fbd(InVar(1, "start") + LogoBlock(7, "false", {{"Trg", {W(1)}}}, {{"T", "junk"}})),
            "  OD1(Trg := start);(*FBD id[7]*)\n", {7}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeBodyHost host(Project(Pou("main", "program", kVars, c.body)));
        AddOnDelay(host);
        EXPECT_EQ(host.Generate(), c.text);
        EXPECT_EQ(host.state.PouActSeq, c.order);
        EXPECT_EQ(host.errors, c.errors);
    }
}

// Stored values are written into the call unchanged, so each must be a literal of its parameter's
// type and each name must be an input of the block. Otherwise a value such as "T#2s); evil := (1"
// would close the call and add a statement.
TEST(BodyBlockCall, SpecialFunctionSettingsAreCheckedLiterals)
{
    // The accepted forms are narrow: T#2s is refused although T#0h0m2s0ms passes in the test
    // before, and 1.5 is refused for a REAL although 1.50 passes. 40000 looks like an INT but
    // exceeds the largest one, 32767. Q fails for its name, being an output.
    const std::vector<std::pair<std::vector<std::pair<std::string, std::string>>, std::string>> cases {
        {{{"Q", "TRUE"}}, "Parameter[Q] is not an input"},
        {{{"X); y := (1", "2"}}, "Parameter[X); y := (1] is not an input"},
        {{{"T", "T#2s); evil := (1"}}, "Parameter[T] value[T#2s); evil := (1] is not a literal of type TIME"},
        {{{"T", "T#2s"}}, "Parameter[T] value[T#2s] is not a literal of type TIME"},
        {{{"T", "T#999999h0m0s0ms"}}, "Parameter[T] value[T#999999h0m0s0ms] is not a literal of type TIME"},
        {{{"N", "40000"}}, "Parameter[N] value[40000] is not a literal of type INT"},
        {{{"N", "1.5"}}, "Parameter[N] value[1.5] is not a literal of type INT"},
        {{{"Gain", "1.5"}}, "Parameter[Gain] value[1.5] is not a literal of type REAL"},
        {{{"Set", "yes"}}, "Parameter[Set] value[yes] is not a literal of type BOOL"},
    };
    for (const auto &[values, message] : cases) {
        SCOPED_TRACE(message);
        FakeBodyHost host(
            Project(Pou("main", "program", kVars, Fbd(InVar(1, "start") + LogoBlock(7, "true", {{"Trg", {W(1)}}}, values)))));
        AddOnDelay(host);
        // The block's own location comes first in all the cases, so the table holds only the part
        // that differs.
        EXPECT_EQ(host.GenerateError(), "pou[main] Id[7] block[OD1(On_Delay)] " + message);
    }
}

// A connection takes its value from the one element that holds the local id it names:
// one that names an id no element holds, or one that two elements hold, is refused at
// its line wherever it stands (a block's input, an output variable), never left out.
TEST(BodyBlockCall, ConnectionsNamingNoElementOrAHiddenOneAreRefusedAtTheirLine)
{
    // The line breaks inside the bodies put the connection to 9 on a later line than the start of
    // the body, so a message that gave the line of the body would not match.
    const struct
    {
        const char *name;
        std::string body;
        const char *message; // after "line <n>: ", n the line of the connection naming 9
    } cases[] = {
        {"output variable from no element",
            Fbd(InVar(1, "a") + InVar(2, "b") + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"})
                + "\n" + OutVar(6, "y", {W(9, "OUT")})),
            "pou[main] Id[6] block[outVariable] The connection names the element Id[9], which the body does not hold"},
        {"function block input from no element",
            Fbd(InVar(1, "start") + "\n"
                + Block(7, "TON", {{"IN", {W(1)}}, {"PT", {W(9)}}}, {"Q", "ET"}, "TON1") + OutVar(8, "q", {W(7, "Q")})),
            "pou[main] Id[7] block[TON] The connection names the element Id[9], which the body does not hold"},
        {"output variable from an id two elements hold",
            Fbd(InVar(1, "a") + InVar(2, "b") + "\n" + Block(9, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"OUT"})
                + "\n" + InVar(9, "b") + "\n" + OutVar(6, "y", {W(9, "OUT")})),
            "pou[main] Id[6] block[outVariable] The connection names the element Id[9], which two elements of the "
            "body hold (lines "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = Project(Pou("main", "program", kVars, c.body));
        // Each body has exactly one connection to id 9, so the first match is the one the message
        // must point to.
        const size_t at = xml.find("refLocalId=\"9\"");
        ASSERT_NE(at, std::string::npos);
        const auto line = 1 + std::count(xml.begin(), xml.begin() + std::ptrdiff_t(at), '\n');
        FakeBodyHost host(xml);
        const std::string wanted = "line " + std::to_string(line) + ": " + c.message;
        // Only the beginning is compared, because the message about two holders goes on with their
        // line numbers, which the table leaves out.
        EXPECT_EQ(host.GenerateError().substr(0, wanted.size()), wanted);
    }
}
