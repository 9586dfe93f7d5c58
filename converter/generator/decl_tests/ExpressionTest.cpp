/*
 * Builds small ladder diagrams by hand, lets an ExpressionGenerator walk them and compares the
 * exact text that results. The fixture ties one PouBodyState and one FakeDiagram to the generator:
 * a test adds elements, asks for the value behind some links, then reads both the returned chunks
 * and what the walk left in the state. Statements that must run before the value, such as trigger
 * calls and in-out assignments, collect in state.Program, and trigger declarations in
 * state.Interface. Both keep growing within a test, so the order of calls decides the trigger
 * numbers and the expected text.
 */
#include "Expression.h"
#include "FakeDiagram.h"

#include <gtest/gtest.h>

using namespace generator;

namespace {

class ExpressionFixture : public ::testing::Test
{
protected:
    ExpressionFixture() : gen(state, diagram)
    {
        // The name turns up in error messages as pou[main], while the tag name becomes the first
        // part of the tags on chunks.
        state.Name = "main";
        state.TagName = "P::main";
        // Id 1 is the power rail in every test of this fixture, so an input list of {1} means "fed
        // directly by the rail".
        diagram.add(1, ElementKind::LeftPowerRail);
    }

    // The body pass's coil statement: indentation, target, " := ", value, ";\n".
    std::string coilStatement(int64_t coilId, const std::string &target)
    {
        // The walk may append statements of its own to state.Program, so the value has to be
        // computed before any part of the coil's line is stored there.
        const auto value = gen.ComputeExpression(diagram.InputConnections(coilId));
        if (!value)
            return ChunkText(state.Program);
        ChunkList line {Chunk(state.CurrentIndent), Chunk(target), Chunk(" := ")};
        const TagPath info {state.TagName, "coil", coilId};
        // This also has to precede the insertion of the line, because the modifier can write to
        // state.Program. For a set coil on A it leaves "  IF A THEN\n  " there and returns "TRUE;
        // (*set*)\n  END_IF". With "  X := " between them and ";\n" at the end, the three-line IF
        // statement comes out.
        const ChunkList modified = gen.ExtractModifier(diagram.ModifiersOf(coilId), *value, info);
        state.Program.insert(state.Program.end(), line.begin(), line.end());
        state.Program.insert(state.Program.end(), modified.begin(), modified.end());
        state.Program.push_back(Chunk(";\n"));
        return ChunkText(state.Program);
    }

    std::string text(const std::vector<int64_t> &ids)
    {
        const auto v = gen.ComputeExpression(FakeDiagram::links(ids));
        // The marker keeps "no value at all" apart from a value with no chunks, which gives an
        // empty string, as an unconnected coil does.
        return v ? ChunkText(*v) : "<none>";
    }

    PathTerm leaf(const std::string &t) { return PathTerm::Leaf({Chunk(t)}); }

    // The state and the diagram must stay declared above gen, since members are constructed in
    // declaration order and gen's constructor receives both.
    PouBodyState state;
    FakeDiagram diagram;
    ExpressionGenerator gen;
};

struct CoilCase
{
    const char *label;
    Modifiers modifiers;
    // When set, the name F_TRIG1 is already taken in the interface, so the generated trigger has
    // to become F_TRIG2.
    bool declareFTrig1;
    const char *text;
};

// Of the three modifiers negation is taken first, then storage, then edge. The words are matched
// exactly: "SET" in capitals and "up" leave the value as it is.
TEST_F(ExpressionFixture, CoilModifiersGiveTheWorkedTexts)
{
    const CoilCase cases[] = {
        {"none", {}, false, "  X := A;\n"},
        {"negated", {true, "", ""}, false, "  X := NOT(A);\n"},
        {"set", {false, "set", ""}, false, "  IF A THEN\n    X := TRUE; (*set*)\n  END_IF;\n"},
        {"reset", {false, "reset", ""}, false, "  IF A THEN\n    X := FALSE; (*reset*)\n  END_IF;\n"},
        {"rising", {false, "", "rising"}, false, "  R_TRIG1(CLK := A);\n  X := R_TRIG1.Q;\n"},
        {"falling", {false, "", "falling"}, true, "  F_TRIG2(CLK := A);\n  X := F_TRIG2.Q;\n"},
        {"negation wins over edge", {true, "", "rising"}, false, "  X := NOT(A);\n"},
        {"set wins over edge", {false, "set", "rising"}, false, "  IF A THEN\n    X := TRUE; (*set*)\n  END_IF;\n"},
        {"other words are no modifier", {false, "SET", "up"}, false, "  X := A;\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Assigning to the same object keeps gen working on it, while Program and Interface start
        // empty, so trigger numbers begin at 1 again for each case.
        state = PouBodyState();
        state.Name = "main";
        state.TagName = "P::main";
        if (c.declareFTrig1)
            state.Interface.push_back(
                InterfaceSection {"VAR_INPUT", std::nullopt, false, {{"BOOL", "F_TRIG1", {}, {}}}});
        // Ids 2 and 3 are reused in each round; adding an element under an existing id replaces
        // the former one.
        diagram.add(2, ElementKind::Contact, "A", {1});
        diagram.add(3, ElementKind::Coil, "X", {2}, c.modifiers);
        EXPECT_EQ(coilStatement(3, "X"), c.text);
        const bool edge = std::string(c.text).find("TRIG") != std::string::npos;
        size_t declared = 0;
        for (const auto &s : state.Interface)
            for (const auto &v : s.variables)
                declared += v.type == "R_TRIG" || v.type == "F_TRIG";
        // The variable F_TRIG1 declared up front has the type BOOL and is not counted, so the sum
        // covers generated triggers alone: one for the two plain edge cases and none where
        // negation or storage wins.
        EXPECT_EQ(declared, edge ? 1u : 0u);
    }
}

TEST_F(ExpressionFixture, RisingTriggerIsDeclaredInAPlainVarSection)
{
    diagram.add(2, ElementKind::Contact, "A", {1});
    diagram.add(3, ElementKind::Coil, "X", {2}, {false, "", "rising"});
    coilStatement(3, "X");
    // An assertion rather than an expectation, because the lines below index the first section.
    ASSERT_EQ(state.Interface.size(), 1u);
    EXPECT_EQ(state.Interface[0].keyword, "VAR");
    EXPECT_FALSE(state.Interface[0].qualifier);
    EXPECT_FALSE(state.Interface[0].located);
    ASSERT_EQ(state.Interface[0].variables.size(), 1u);
    EXPECT_EQ(state.Interface[0].variables[0].type, "R_TRIG");
    EXPECT_EQ(state.Interface[0].variables[0].name, "R_TRIG1");
    // The trigger's name and output carry the coil's tag with "rising".
    const TagPath rising {"P::main", "coil", int64_t(3), "rising"};
    bool tagged = false;
    // The text and the whole tag must match on the same chunk; the right name under another tag
    // does not count.
    for (const auto &c : state.Program)
        tagged |= c.text == "R_TRIG1" && c.tag == rising;
    EXPECT_TRUE(tagged);
}

TEST_F(ExpressionFixture, TriggerNamesSkipDeclaredNamesAndSectionsAreReusedOrOpened)
{
    state.Interface.push_back(InterfaceSection {
        "VAR", std::string("RETAIN"), false, {{"INT", "R_TRIG1", {}, {}}, {"INT", "R_TRIG2", {}, {}}}});
    // R_TRIG1 and R_TRIG2 are taken by INT variables, and a name is taken whatever its type, so
    // the first free number is 3. F_TRIG is numbered separately and starts at 1.
    EXPECT_EQ(ChunkText(gen.AddTrigger("R_TRIG", {Chunk("A")}, {})), "R_TRIG3.Q");
    ASSERT_EQ(state.Interface.size(), 2u); // a qualified VAR section is not joined
    EXPECT_EQ(ChunkText(gen.AddTrigger("R_TRIG", {Chunk("B")}, {})), "R_TRIG4.Q");
    EXPECT_EQ(ChunkText(gen.AddTrigger("F_TRIG", {Chunk("C")}, {})), "F_TRIG1.Q");
    ASSERT_EQ(state.Interface.size(), 2u);
    // All three triggers share the section opened by the first call, since it is a plain VAR
    // section and still the last one.
    EXPECT_EQ(state.Interface[1].variables.size(), 3u);
    EXPECT_EQ(ChunkText(state.Program), "  R_TRIG3(CLK := A);\n  R_TRIG4(CLK := B);\n  F_TRIG1(CLK := C);\n");

    // The located section is now last. The plain one at index 1 is not searched for and joined, so
    // the next trigger opens a fourth section.
    state.Interface.push_back(InterfaceSection {"VAR", std::nullopt, true, {}});
    gen.AddTrigger("R_TRIG", {Chunk("D")}, {});
    EXPECT_EQ(state.Interface.size(), 4u); // nor is a located one
}

TEST_F(ExpressionFixture, ContactChainsReadFromTheConsumerBackToTheRail)
{
    diagram.add(2, ElementKind::Contact, "A", {1});
    diagram.add(3, ElementKind::Contact, "B", {2});
    // Contact 3 is where the walk starts, so its variable B comes first and A, nearer the rail,
    // follows.
    EXPECT_EQ(text({3}), "B AND A");
    diagram.add(4, ElementKind::Contact, "C", {1});
    // Contact 3 now has two feeders, which become alternatives inside a series and so need
    // parentheses.
    diagram.elements[3].inputs = {2, 4};
    EXPECT_EQ(text({3}), "B AND (A OR C)");
}

TEST_F(ExpressionFixture, AlternativesAndRailAtTheTop)
{
    diagram.add(2, ElementKind::Contact, "A", {1});
    diagram.add(3, ElementKind::Contact, "B", {1});
    // The links are given as 3 then 2, yet A comes first: alternatives are sorted, not kept in
    // link order.
    EXPECT_EQ(text({3, 2}), "A OR B");
    EXPECT_EQ(text({1}), "TRUE");
    EXPECT_EQ(text({}), "<none>");
    // An id without an element contributes nothing, just like an empty link list or an element of
    // kind Other.
    EXPECT_EQ(text({99}), "<none>");
    diagram.add(5, ElementKind::Other);
    EXPECT_EQ(text({5}), "<none>");
    // A direct path from the rail makes the whole OR true, so contact A disappears from the text.
    EXPECT_EQ(text({1, 2}), "TRUE"); // the rail among the alternatives
}

TEST_F(ExpressionFixture, ParenthesesOnlyAroundNestedAlternatives)
{
    const PathTerm a = leaf("A"), b = leaf("B"), x = leaf("X");
    // The second argument tells whether the term stands at the top. The series does, but the
    // alternatives inside it do not, hence the inner parentheses.
    EXPECT_EQ(ChunkText(gen.ComputePaths(PathTerm::Series({x, PathTerm::Parallel({a, b})}), true)), "X AND (A OR B)");
    const PathTerm alt = PathTerm::Parallel({a, PathTerm::Series({x, b})});
    // AND binds tighter than OR, so a series inside alternatives needs no parentheses. The same
    // term gets an outer pair only when it is not at the top.
    EXPECT_EQ(ChunkText(gen.ComputePaths(alt, true)), "A OR X AND B");
    EXPECT_EQ(ChunkText(gen.ComputePaths(alt, false)), "(A OR X AND B)");
    // The rail as a direct member turns the group into TRUE, and then no parentheses are written
    // even below the top.
    EXPECT_EQ(ChunkText(gen.ComputePaths(PathTerm::Parallel({a, PathTerm::Rail()}), false)), "TRUE");
    // A rail deeper inside does not make the group TRUE.
    EXPECT_EQ(ChunkText(gen.ComputePaths(PathTerm::Parallel({a, PathTerm::Series({x, PathTerm::Rail()})}), true)),
        "A OR X AND TRUE");
    EXPECT_TRUE(gen.ComputePaths(PathTerm::Series({})).empty());
    // The text of a leaf is passed on as it stands, without parentheses, even when it holds an
    // operator.
    EXPECT_EQ(ChunkText(gen.ComputePaths(leaf("a + b"))), "a + b");
}

// A trigger belongs to one walk, not to the contact. Both coils read contact 2, and the second
// walk declares R_TRIG2 with the same CLK instead of reusing R_TRIG1.Q.
TEST_F(ExpressionFixture, RisingContactFeedingTwoCoilsGetsOneTriggerPerWalk)
{
    diagram.add(2, ElementKind::Contact, "A", {1}, {false, "", "rising"});
    diagram.add(3, ElementKind::Coil, "X", {2});
    diagram.add(4, ElementKind::Coil, "Y", {2});
    coilStatement(3, "X");
    // The helper returns the whole program so far, so the expected text includes the first coil's
    // two lines.
    EXPECT_EQ(
        coilStatement(4, "Y"), "  R_TRIG1(CLK := A);\n  X := R_TRIG1.Q;\n  R_TRIG2(CLK := A);\n  Y := R_TRIG2.Q;\n");
}

TEST_F(ExpressionFixture, EdgeContactEmitsItsTriggerBeforeWhatFeedsIt)
{
    diagram.add(2, ElementKind::InOutVariable, "io", {1});
    diagram.add(3, ElementKind::Contact, "A", {2}, {false, "", "falling"});
    EXPECT_EQ(text({3}), "F_TRIG1.Q AND io");
    // The trigger call is written when the contact is reached, before the walk goes on to its
    // inputs. The in-out assignment behind it therefore comes second, although its element is
    // nearer the rail.
    EXPECT_EQ(ChunkText(state.Program), "  F_TRIG1(CLK := A);\n  io := TRUE;(*FBD id[2]*)\n");
}

TEST_F(ExpressionFixture, NegatedContactAndCoilsInsideTheWalk)
{
    diagram.add(2, ElementKind::Contact, "A", {1}, {true, "", ""});
    EXPECT_EQ(text({2}), "NOT(A)");
    diagram.add(3, ElementKind::Coil, "X", {});
    // Unlike a contact, a coil without input is accepted; it yields a value with no chunks rather
    // than no value.
    EXPECT_EQ(text({3}), ""); // an unconnected coil is an empty series
    diagram.add(4, ElementKind::Coil, "Y", {2});
    diagram.add(5, ElementKind::Contact, "B", {4});
    // Met on the way, coil 4 adds no text of its own and passes on what feeds it.
    EXPECT_EQ(text({5}), "B AND NOT(A)");
    diagram.add(6, ElementKind::Contact, "C", {1});
    diagram.elements[4].inputs = {2, 6};
    // Link 2 precedes link 6, but sorting puts C ahead of NOT(A).
    EXPECT_EQ(text({5}), "B AND (C OR NOT(A))");
}

TEST_F(ExpressionFixture, UnconnectedContactIsAnError)
{
    diagram.add(2, ElementKind::Contact, "A", {});
    diagram.add(3, ElementKind::Contact, "B", {2});
    try {
        // The walk starts at B, but the message names A, the contact where it finds no input.
        text({3});
        FAIL();
    } catch (const PLCGenException &e) {
        EXPECT_STREQ(e.what(), "Contact \"A\" in POU \"main\" must be connected.");
    }
}

TEST_F(ExpressionFixture, InOutStatementOnceGuardedByEnoAndNotUnderOrder)
{
    diagram.add(2, ElementKind::InVariable, "a");
    diagram.add(3, ElementKind::InOutVariable, "io", {2});
    // The first visit writes the assignment, notes the id and returns just the variable name, so
    // later readers use the variable and not the expression behind it.
    EXPECT_EQ(text({3}), "io");
    EXPECT_EQ(text({3}), "io"); // met again: no second statement
    EXPECT_EQ(ChunkText(state.Program), "  io := a;(*FBD id[3]*)\n");
    EXPECT_EQ(state.PouActSeq, std::vector<int64_t> {3});

    diagram.add(4, ElementKind::InOutVariable, "io2", {2});
    // With the second argument true the walk does not treat in-out 4 as computed, so a later
    // ordinary walk can still write its statement.
    gen.ComputeExpression(FakeDiagram::links({4}), true);
    EXPECT_EQ(state.ComputedInOutVariables.count(4), 0u);

    diagram.add(5, ElementKind::Block, "ADD");
    // The value comes from a block with an ENO, so the assignment is wrapped in an IF on that
    // signal and indented further.
    diagram.elements[5].usedEno = "TON1.ENO";
    diagram.add(6, ElementKind::InOutVariable, "io3", {5});
    state.Program.clear();
    text({6});
    EXPECT_EQ(ChunkText(state.Program), "  IF TON1.ENO THEN\n      io3 := _TMP_ADD5_OUT;(*FBD id[6]*)\n  END_IF;\n");
    // The deeper indentation must be undone afterwards, or each following statement would be
    // shifted.
    EXPECT_EQ(state.CurrentIndent, "  ");

    // Here the ENO text is the assigned value itself, and the assignment is written without an IF.
    diagram.elements[5].usedEno = "_TMP_ADD5_OUT";
    diagram.add(7, ElementKind::InOutVariable, "io4", {5});
    state.Program.clear();
    text({7});
    EXPECT_EQ(ChunkText(state.Program), "  io4 := _TMP_ADD5_OUT;(*FBD id[7]*)\n");
}

TEST_F(ExpressionFixture, ContinuationsReuseTheirConnectorAndReportMissingDoubleAndLoops)
{
    diagram.add(2, ElementKind::InOutVariable, "io", {1});
    diagram.add(3, ElementKind::Connector, "c1", {2});
    diagram.add(4, ElementKind::Continuation, "c1");
    diagram.add(5, ElementKind::Continuation, "c1");
    EXPECT_EQ(text({4}), "io");
    EXPECT_EQ(text({5}), "io");
    // Both continuations lead to in-out 2, but it was entered once, so its statement was written
    // once.
    EXPECT_EQ(state.PouActSeq.size(), 1u);

    diagram.add(6, ElementKind::Continuation, "none");
    // The inner handler checks the message and rethrows, so that the outer macro still sees the
    // exception type and fails if nothing was thrown.
    EXPECT_THROW(
        {
            try {
                text({6});
            } catch (const PLCGenException &e) {
                EXPECT_STREQ(e.what(), "pou[main] Id[6] block[none] No connector found corresponding to continuation");
                throw;
            }
        },
        PLCGenException);

    // The name alone must be unique: the error comes although neither connector has an input.
    diagram.add(7, ElementKind::Connector, "c2", {});
    diagram.add(8, ElementKind::Connector, "c2", {});
    diagram.add(9, ElementKind::Continuation, "c2");
    try {
        text({9});
        FAIL();
    } catch (const PLCGenException &e) {
        EXPECT_STREQ(e.what(), "pou[main] Id[9] block[c2] More than one connector found corresponding to continuation");
    }

    // A connector whose input comes back to a continuation of its own name.
    diagram.add(10, ElementKind::Continuation, "loop");
    diagram.add(11, ElementKind::Contact, "A", {10});
    diagram.add(12, ElementKind::Connector, "loop", {11});
    try {
        // The walk goes from continuation 10 to connector 12, then contact 11, and back to 10.
        // Without loop detection this recursion would not end.
        text({10});
        FAIL();
    } catch (const PLCGenException &e) {
        EXPECT_STREQ(e.what(), "pou[main] Id[10] block[loop] Connector loop through continuation");
    }
}

TEST_F(ExpressionFixture, UnconnectedConnectorContributesNothingAndIsLookedUpAgain)
{
    diagram.add(2, ElementKind::Connector, "c", {});
    diagram.add(3, ElementKind::Continuation, "c");
    EXPECT_EQ(text({3}), "<none>");
    // An empty result must not be remembered, otherwise the input added next would go unnoticed
    // and the second walk would still give nothing.
    EXPECT_EQ(state.ComputedConnectors.count("c"), 0u);
    diagram.elements[2].inputs = {1};
    EXPECT_EQ(text({3}), "TRUE");
}

TEST_F(ExpressionFixture, BlocksAreLookedUpTypedThenPlain)
{
    diagram.add(2, ElementKind::Block, "ADD");
    EXPECT_EQ(text({2}), "_TMP_ADD2_OUT");
    EXPECT_EQ(diagram.generatedPous, std::vector<std::string> {"ADD"});
    // The lookup by input types succeeds at once, so no second lookup without types follows.
    EXPECT_EQ(diagram.blockLookups, std::vector<std::string> {"ADD(typed)"});

    diagram.add(3, ElementKind::Block, "PLAIN");
    // The fake knows PLAIN only without types, so a value here shows that the generator falls back
    // to the plain lookup.
    EXPECT_EQ(text({3}), "_TMP_PLAIN3_OUT");

    diagram.add(4, ElementKind::Block, "NOPE");
    try {
        text({4});
        FAIL();
    } catch (const PLCGenException &e) {
        EXPECT_STREQ(e.what(), "pou[main] Id[4] block[NOPE] Undefined block type");
    }

    // The host's BlockValueError reaches the caller as a PLCGenException with its message
    // unchanged.
    diagram.blockFails = true;
    try {
        text({2});
        FAIL();
    } catch (const PLCGenException &e) {
        EXPECT_STREQ(e.what(), "pou[main] Id[2] bolck[ADD] output[] No found. Connection must be broken");
    }
}

TEST_F(ExpressionFixture, ProjectTextCannotAddStatements)
{
    // Each text could reach beyond its own expression: by ending the statement, by bringing in a
    // comment or line break, or by leaving a string open over what follows.
    const char *bad[] = {"a; b := 1", "a (* c *)", "a\nb", "a // c", "'open"};
    for (const char *t : bad) {
        SCOPED_TRACE(t);
        diagram.add(2, ElementKind::InVariable, t);
        try {
            text({2});
            FAIL();
        } catch (const PLCGenException &e) {
            EXPECT_EQ(std::string(e.what()), std::string("pou[main] Id[2] Invalid expression[") + t + "]");
        }
        diagram.add(3, ElementKind::Contact, t, {1});
        // Contact variables are checked as well as expressions, even with the contact properly
        // connected to the rail.
        EXPECT_THROW(text({3}), PLCGenException);
    }
    // A semicolon inside a closed string literal is plain data and is accepted, so the check has
    // to follow quotes and not merely search for characters.
    diagram.add(2, ElementKind::InVariable, "'a;b' + x[1] * 2");
    EXPECT_EQ(text({2}), "'a;b' + x[1] * 2");
}

TEST_F(ExpressionFixture, InOutVariableMetOnTheWalkNeedsATarget)
{
    for (const char *t : {"", "  "}) {
        diagram.add(2, ElementKind::InOutVariable, t, {1});
        // Both rounds use id 2, and an id held in this record counts as already met, so it is
        // cleared to make the second round a first visit.
        state.ComputedInOutVariables.clear();
        try {
            text({2});
            FAIL();
        } catch (const PLCGenException &e) {
            EXPECT_EQ(std::string(e.what()), std::string("pou[main] Id[2] Invalid expression[") + t + "]");
        }
    }
    // A refused target must leave no partly written assignment behind.
    EXPECT_EQ(ChunkText(state.Program), "");
}

} // namespace
