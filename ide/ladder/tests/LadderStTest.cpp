// The Structured Text of ladder networks.
#include <gtest/gtest.h>

#include "LadderTestSupport.h"
#include "ladder/LdNetwork.h"
#include "ladder/LdStOperand.h"
#include "foundation/CompileErrors.h"
#include "project/LibraryRecords.h"
#include "project/PouInterfaceStore.h"

using namespace ldtest;

namespace {

// Builds the XML of one function call from ready-made pin fragments. isHaveEn is fixed at true
// even for calls without an EN pin; the expected texts show that the IF around a call follows from
// the wired EN pin, not from this attribute.
QString fcCall(int id, const QString &name, const QString &inputs, const QString &outputs)
{
    return QStringLiteral("<fcBlock localId=\"%1\" funcType=\"%2\" enSupport=\"priEn\" isHaveEn=\"true\" "
                          "isCanIncreasePin=\"false\" increasePinCount=\"0\" extendPinStartIndex=\"0\">"
                          "<inputs>%3</inputs><outputs>%4</outputs></fcBlock>")
        .arg(id)
        .arg(name, inputs, outputs);
}

// As fcCall, with an instance name. The extra text lands directly behind an attribute's closing
// quote, so it must begin with a space, as in specialRung.
QString fbCall(int id, const QString &name, const QString &instance, const QString &inputs, const QString &outputs,
               const QString &extra = QString())
{
    return QStringLiteral("<fbBlock localId=\"%1\" funcType=\"%2\" enSupport=\"priEn\" instanceName=\"%3\" "
                          "isHaveEn=\"false\"%6><inputs>%4</inputs><outputs>%5</outputs></fbBlock>")
        .arg(id)
        .arg(name, instance, inputs, outputs, extra);
}

// An empty var leaves out the variable attribute altogether, which is how the tests describe a pin
// without an operand. A pin wired in the rung is also built this way, since its value comes from a
// line.
QString pin(const QString &name, bool isBool, const QString &var = QString())
{
    return QStringLiteral("<%1 pinName=\"%2\" isBool=\"%3\" isInOut=\"false\"%4/>")
        .arg(QStringLiteral("inputPin"), name, isBool ? QStringLiteral("true") : QStringLiteral("false"),
             var.isEmpty() ? QString() : QStringLiteral(" variable=\"%1\"").arg(var));
}

QString opin(const QString &name, bool isBool, const QString &var = QString())
{
    return QStringLiteral("<outputPin pinName=\"%1\" isBool=\"%2\"%3/>")
        .arg(name, isBool ? QStringLiteral("true") : QStringLiteral("false"),
             var.isEmpty() ? QString() : QStringLiteral(" variable=\"%1\"").arg(var));
}

// Generates the text of a body and optionally hands back the slot count and the errors. Both are
// read after generateST(), because they describe that run; a null pointer skips the value. Callers
// start stack at -1, so a result that was never written cannot pass for a real one.
QString textOf(const QString &networks, int *stack = nullptr, QStringList *errors = nullptr)
{
    Body body = Body::fromNetworks(networks);
    const QString text = body.manager->generateST();
    if (stack)
        *stack = body.manager->msvStackSize();
    if (errors)
        *errors = body.manager->generationErrors();
    return text;
}

// (start OR motor) AND NOT(stop), then the coil motor.
QString exampleNine()
{
    return network(contact(3, "start") + contact(4, "motor") + contact(5, "stop", "-|/|-") + coil(6, "motor"), {}, 1,
                   out(3) + out(4), 2, in(6), line(7, in(3) + in(4), out(5)) + line(8, in(5), out(6)));
}

} // namespace

// The parallel pair and the series contact fold into one expression, so only the coil's input
// needs a slot. Index 0 is the highest used, and the stack size is one more than that.
TEST(LadderSt, WorkedExampleNine)
{
    int stack = -1;
    EXPECT_EQ(textOf(exampleNine(), &stack), QStringLiteral("MSV[0] := (start OR motor) AND NOT(stop);\nmotor := MSV[0];\n\n"));
    EXPECT_EQ(stack, 1);
}

// A rung with nothing but an empty element still assigns its slot, so the slot does not keep a
// value from elsewhere.
TEST(LadderSt, NewNetworkGivesItsEmptySlotAValue)
{
    int stack = -1;
    EXPECT_EQ(textOf(network(empty(3), {}, 1, out(3), 2, {}, {}), &stack), QStringLiteral("MSV[0] := FALSE;\n\n"));
    EXPECT_EQ(stack, 1);
}

// EN reads slot 0 and ENO writes slot 1. The ELSE matters because slots are reused: with the call
// skipped, MSV[1] would otherwise still hold an older value and q would follow it. The function's
// result y stands left of the assignment, while ENO is passed inside the call.
TEST(LadderSt, FunctionCallWithEnAndEno)
{
    const QString call = fcCall(4, "F", pin("EN", true) + pin("IN1", false, "a") + pin("IN2", false, "b"),
                                opin("ENO", true) + opin("OUT", false, "y"));
    const QString n = network(contact(3, "c0") + coil(5, "q"), call, 1, out(3), 2, in(5),
                              line(10, in(3), outPin(4, "EN")) + line(11, inPin(4, "ENO"), out(5)));
    int stack = -1;
    EXPECT_EQ(textOf(n, &stack), QStringLiteral("MSV[0] := c0;\n"
                                                "IF MSV[0] THEN\n"
                                                "    y := F(EN:=MSV[0], IN1:=a, IN2:=b, ENO=>MSV[1]);\n"
                                                "ELSE\n"
                                                "    MSV[1] := FALSE;\n"
                                                "END_IF;\n"
                                                "q := MSV[1];\n\n"));
    EXPECT_EQ(stack, 2);
}

// Without EN the call stands outside any IF and runs whatever c0 is; the contact drives IN
// instead. Outputs in the rung go to a slot, and those with an operand go straight to it.
TEST(LadderSt, FunctionBlockCallWithoutEn)
{
    const QString call = fbCall(4, "TON", "T1", pin("IN", true) + pin("PT", false, "t"),
                                opin("Q", true) + opin("ET", false, "e"));
    const QString n = network(contact(3, "c0") + coil(5, "q"), call, 1, out(3), 2, in(5),
                              line(10, in(3), outPin(4, "IN")) + line(11, inPin(4, "Q"), out(5)));
    EXPECT_EQ(textOf(n), QStringLiteral("MSV[0] := c0;\nT1(IN:=MSV[0], PT:=t, Q=>MSV[1], ET=>e);\nq := MSV[1];\n\n"));
}

// An instance keeps its outputs between calls, so the ELSE clears T1.ENO as well as the slot. A
// plain function has no instance, and its ELSE clears only the slot.
TEST(LadderSt, FunctionBlockWithEnClearsItsEno)
{
    const QString call = fbCall(4, "TON", "T1", pin("EN", true) + pin("IN", false, "x"), opin("ENO", true));
    const QString n = network(contact(3, "c0") + coil(5, "q"), call, 1, out(3), 2, in(5),
                              line(10, in(3), outPin(4, "EN")) + line(11, inPin(4, "ENO"), out(5)));
    EXPECT_EQ(textOf(n), QStringLiteral("MSV[0] := c0;\n"
                                        "IF MSV[0] THEN\n"
                                        "    T1(EN:=MSV[0], IN:=x, ENO=>MSV[1]);\n"
                                        "ELSE\n"
                                        "    MSV[1] := FALSE;\n"
                                        "    T1.ENO := FALSE;\n"
                                        "END_IF;\n"
                                        "q := MSV[1];\n\n"));
}

// SF: a special-function block with the parameters T (TIME) and Mode (INT) and the pin X.
struct SpecialCatalogue
{
    // Tests pass a pointer to this store to the body's manager, so they declare the catalogue
    // before the body and it is destroyed after it.
    PouInterfaceStore store;
    SpecialCatalogue()
    {
        FuncBlockPara sf;
        sf.name = QStringLiteral("SF");
        sf.isLogoFB = true;
        // The fourth value is true for the two parameters and left out for the pin X. The values
        // given here differ from the 5 s and 2 stored in the first test, which therefore shows
        // that the stored ones are used.
        sf.inputs = {{QStringLiteral("T"), QStringLiteral("TIME"), QString(), true, QStringLiteral("T#0h0m1s0ms")},
                     {QStringLiteral("X"), QStringLiteral("BOOL")},
                     {QStringLiteral("Mode"), QStringLiteral("INT"), QString(), true, QStringLiteral("0")}};
        sf.outputs = {{QStringLiteral("Q"), QStringLiteral("BOOL")}};
        store.addLibraryBlocks({sf}, false);
    }
};

// The rung EN -> SF -> coil q with the stored parameters given.
QString specialRung(const QString &values, const QString &type = QStringLiteral("SF"))
{
    // T and X are pins without operands and Mode has no pin at all, so values for T and Mode can
    // come only from the stored parameters. EN hangs directly on the left rail.
    const QString call = fbCall(4, type, "S1", pin("EN", true) + pin("T", false) + pin("X", false),
                                opin("ENO", true), QStringLiteral(" isLogoFB=\"true\""));
    QString n = network(coil(5, "q"), call, 1, outPin(4, "EN"), 2, in(5), line(11, inPin(4, "ENO"), out(5)));
    // The replacement must match the end of the text that fbCall builds; if that changes, nothing
    // is inserted and the parameters go missing without a message. The values are inserted as they
    // stand, so they must already be valid XML.
    n.replace(QStringLiteral("</outputs></fbBlock>"),
              QStringLiteral("</outputs><initValues>%1</initValues></fbBlock>").arg(values));
    return n;
}

// EN comes from the rail, so it is written as true, no IF is needed, and ENO gets slot 0. X has
// neither operand nor stored value and is left out. The parameters must also show up among the
// referenced variables, under their instance.
TEST(LadderSt, SpecialFunctionParametersFillTheCall)
{
    SpecialCatalogue catalogue;
    Body body = Body::fromNetworks(specialRung(QStringLiteral("<initValue paramName=\"T\" value=\"T#0h0m5s0ms\"/>"
                                                              "<initValue paramName=\"Mode\" value=\"2\"/>")));
    // Must come before generateST(), which looks up the parameters and their types in this
    // catalogue.
    body.manager->setBlockCatalogue(&catalogue.store);
    EXPECT_EQ(body.manager->generateST(),
              QStringLiteral("S1(EN:=true, T:=T#0h0m5s0ms, Mode:=2, ENO=>MSV[0]);\nq := MSV[0];\n\n"));
    EXPECT_TRUE(body.manager->generationErrors().isEmpty());
    EXPECT_EQ(body.manager->referencedVariables(),
              (BodyReferencedVariables{{"S1", {{"Mode", "2"}, {"T", "T#0h0m5s0ms"}}}}));
}

// Stored names and values come from the file: only inputs and literals of their type reach the text.
TEST(LadderSt, SpecialFunctionParametersAreChecked)
{
    struct Case
    {
        QString values;
        QString type;
        QString error;
    };
    // T#5s is refused although OperandRule accepts T#1s as an operand: a stored TIME is held to a
    // stricter form. The second value would close the argument list and start a statement of its
    // own. 40000 exceeds the INT maximum of 32767. Q exists but is an output, and GONE has no
    // catalogue entry to check against.
    const Case cases[] = {
        {QStringLiteral("<initValue paramName=\"T\" value=\"T#5s\"/>"), QStringLiteral("SF"),
         QStringLiteral("block S1 (SF): parameter T value[T#5s] is not a literal of type TIME")},
        {QStringLiteral("<initValue paramName=\"Mode\" value=\"1); evil := (1\"/>"), QStringLiteral("SF"),
         QStringLiteral("block S1 (SF): parameter Mode value[1); evil := (1] is not a literal of type INT")},
        {QStringLiteral("<initValue paramName=\"Mode\" value=\"40000\"/>"), QStringLiteral("SF"),
         QStringLiteral("block S1 (SF): parameter Mode value[40000] is not a literal of type INT")},
        {QStringLiteral("<initValue paramName=\"Q\" value=\"1\"/>"), QStringLiteral("SF"),
         QStringLiteral("block S1 (SF): parameter Q is not an input")},
        {QStringLiteral("<initValue paramName=\"Mode\" value=\"1\"/>"), QStringLiteral("GONE"),
         QStringLiteral("block S1 (GONE) is not in the block library; its parameters cannot be checked")},
    };
    SpecialCatalogue catalogue;
    for (const Case &c : cases) {
        Body body = Body::fromNetworks(specialRung(c.values, c.type));
        body.manager->setBlockCatalogue(&catalogue.store);
        // One bad parameter replaces the whole network by a comment, so no partial call is
        // generated.
        EXPECT_EQ(body.manager->generateST(), QStringLiteral("(* network 1 not translated *)\n\n")) << c.values.toStdString();
        EXPECT_EQ(body.manager->generationErrors(), QStringList{QStringLiteral("pou[] network[1]: ") + c.error});
    }
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// use only letters, digits and underscores.
struct StCase
{
    const char *name;
    QString networks;
    QString text;
    // The highest slot index used by a network plus one, or 0 where no slot is needed.
    int stack;
};

class LadderStCases : public ::testing::TestWithParam<StCase>
{
};

// Checks the error list too, since a network can give the expected text only if nothing was
// reported against it.
TEST_P(LadderStCases, Text)
{
    int stack = -1;
    QStringList errors;
    EXPECT_EQ(textOf(GetParam().networks, &stack, &errors), GetParam().text);
    EXPECT_EQ(stack, GetParam().stack);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A coil on the left rail reads TRUE directly and takes no slot. In branch_after_a_line x gets
// slot 0 because two branches read it; b then gives slot 1, c and d together slot 2, so the size
// is 3. Two networks both start at slot 0, so their size stays 1. The set coil only ever writes
// TRUE, inside an IF, and lamp keeps its value otherwise.
INSTANTIATE_TEST_SUITE_P(
    Edges, LadderStCases,
    ::testing::Values(
        StCase{"closed_contact_alone",
               network(contact(3, "x", "-|/|-") + coil(4, "y"), {}, 1, out(3), 2, in(4), line(5, in(3), out(4))),
               "MSV[0] := NOT(x);\ny := MSV[0];\n\n", 1},
        StCase{"three_in_series",
               network(contact(3, "a") + contact(4, "b") + contact(5, "c") + coil(6, "y"), {}, 1, out(3), 2, in(6),
                       line(7, in(3), out(4)) + line(8, in(4), out(5)) + line(9, in(5), out(6))),
               "MSV[0] := a AND b AND c;\ny := MSV[0];\n\n", 1},
        StCase{"coil_from_left_rail", network(coil(3, "Y"), {}, 1, out(3), 2, in(3), {}), "Y := TRUE;\n\n", 0},
        StCase{"negated_coil_after_contact",
               network(contact(3, "a") + coil(4, "Y", "-(/)-"), {}, 1, out(3), 2, in(4), line(5, in(3), out(4))),
               "MSV[0] := a;\nY := NOT(MSV[0]);\n\n", 1},
        StCase{"two_coils_in_parallel",
               network(contact(3, "a") + coil(4, "y1") + coil(5, "y2"), {}, 1, out(3), 2, in(4) + in(5),
                       line(6, in(3), out(4) + out(5))),
               "MSV[0] := a;\ny1 := MSV[0];\ny2 := MSV[0];\n\n", 1},
        StCase{"branch_after_a_line",
               // x, then a line feeding b (to y1) and c in series with d (to y2)
               network(contact(3, "x") + contact(4, "b") + contact(5, "c") + contact(6, "d") + coil(7, "y1")
                           + coil(8, "y2"),
                       {}, 1, out(3), 2, in(7) + in(8),
                       line(9, in(3), out(4) + out(5)) + line(10, in(4), out(7)) + line(11, in(5), out(6))
                           + line(12, in(6), out(8))),
               "MSV[0] := x;\nMSV[1] := MSV[0] AND b;\ny1 := MSV[1];\nMSV[2] := MSV[0] AND (c AND d);\n"
               "y2 := MSV[2];\n\n",
               3},
        StCase{"two_networks_restart_at_zero",
               exampleNine() + network(contact(13, "a") + coil(14, "b"), {}, 11, out(13), 12, in(14),
                                       line(15, in(13), out(14))),
               "MSV[0] := (start OR motor) AND NOT(stop);\nmotor := MSV[0];\n\nMSV[0] := a;\nb := MSV[0];\n\n", 1},
        StCase{"set_coil_from_the_catalogue",
               network(contact(3, "a") + coil(4, "lamp", "-(S)-"), {}, 1, out(3), 2, in(4), line(5, in(3), out(4))),
               "MSV[0] := a;\nIF MSV[0] THEN\n    lamp := TRUE;\nEND_IF;\n\n", 1}),
    [](const ::testing::TestParamInfo<StCase> &info) { return std::string(info.param.name); });

// Two contacts in parallel fold into one expression, but ENO has a value only after the call has
// run. So a goes to slot 0, ENO to slot 1, and the joined line gets slot 2 once both are known.
TEST(LadderSt, LineFedByAContactAndABlockOutputHasItsOwnSlot)
{
    // Upper branch: contact a; lower branch: F's ENO; both join into one line before q.
    const QString call = fcCall(4, "F", pin("EN", true), opin("ENO", true) + opin("OUT", false, "r"));
    const QString n = network(contact(3, "a") + coil(6, "q"), call, 1, out(3) + outPin(4, "EN"), 2, in(6),
                              line(5, in(3) + inPin(4, "ENO"), out(6)));
    int stack = -1;
    EXPECT_EQ(textOf(n, &stack), QStringLiteral("MSV[0] := a;\nr := F(EN:=true, ENO=>MSV[1]);\n"
                                                "MSV[2] := MSV[0] OR MSV[1];\nq := MSV[2];\n\n"));
    EXPECT_EQ(stack, 3);
}

// The stored text marks each network, so that a compiler error can name it; the plain text stays as it is.
TEST(LadderSt, StoredTextMarksEachNetwork)
{
    // The second network is numbered from 11, which keeps its ids apart from those of the first.
    Body body = Body::fromNetworks(exampleNine() + network(empty(13), {}, 11, out(13), 12, {}, {}));
    const QString plain = body.manager->generateST();
    EXPECT_EQ(plain, QStringLiteral("MSV[0] := (start OR motor) AND NOT(stop);\nmotor := MSV[0];\n\nMSV[0] := FALSE;\n\n"));
    // Markers count networks from 1 in the order of the body, and each stands on a line of its own
    // before that network's text.
    EXPECT_EQ(body.manager->markedText(),
              QStringLiteral("(*LD network[1]*)\nMSV[0] := (start OR motor) AND NOT(stop);\nmotor := MSV[0];\n\n"
                             "(*LD network[2]*)\nMSV[0] := FALSE;\n\n"));
}

// The networks need 1 and 3 slots. As each starts again at slot 0, the size is the larger, 3, and
// not the sum, 4.
TEST(LadderSt, StackSizeIsTheLargestNetwork)
{
    const QString call = fcCall(4, "F", pin("EN", true), opin("ENO", true) + opin("OUT", false, "r"));
    const QString three = network(contact(3, "a") + coil(6, "q"), call, 1, out(3) + outPin(4, "EN"), 2, in(6),
                                  line(5, in(3) + inPin(4, "ENO"), out(6)));
    int stack = -1;
    textOf(exampleNine() + three, &stack);
    EXPECT_EQ(stack, 3);
    // stack still holds 3 here, so reading 0 shows that an empty body really reports it.
    textOf(QString(), &stack);
    EXPECT_EQ(stack, 0);
}

// As StCase, but error is only a fragment of the message, enough to tell which check refused the
// network.
struct BadCase
{
    const char *name;
    QString networks;
    const char *error;
};

class LadderStRefused : public ::testing::TestWithParam<BadCase>
{
};

// A single faulty element refuses its whole network: the text is just the comment, exactly one
// error is given, and the network adds no slots to the stack size.
TEST_P(LadderStRefused, NetworkIsNotTranslated)
{
    int stack = -1;
    QStringList errors;
    const QString text = textOf(GetParam().networks, &stack, &errors);
    EXPECT_EQ(text, QStringLiteral("(* network 1 not translated *)\n\n"));
    // Stops the test here if the count is wrong, since first() must not be called on an empty
    // list.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("pou[] network[1]: ")));
    EXPECT_TRUE(errors.first().contains(QString::fromUtf8(GetParam().error))) << errors.first().toStdString();
    EXPECT_EQ(stack, 0);
}

// Operands are pasted into the text, so a semicolon, a comment opener or a closing bracket would
// change the statements around them. An operand called msv would meet the generated slots, as
// Structured Text ignores case. In the bridge, a feeds both b and d, and d meets c before e, so
// the branches do not nest into series and parallel groups.
INSTANTIATE_TEST_SUITE_P(
    Faults, LadderStRefused,
    ::testing::Values(
        BadCase{"semicolon_in_operand", network(coil(3, "a;b"), {}, 1, out(3), 2, in(3), {}), "\"a;b\""},
        BadCase{"comment_in_operand",
                network(contact(3, "x (* y") + coil(4, "q"), {}, 1, out(3), 2, in(4), line(5, in(3), out(4))),
                "is no variable"},
        BadCase{"empty_operand",
                network(contact(3, "") + coil(4, "q"), {}, 1, out(3), 2, in(4), line(5, in(3), out(4))),
                "contact -||- has no operand"},
        BadCase{"operand_named_msv", network(coil(3, "msv[0]"), {}, 1, out(3), 2, in(3), {}), "MSV"},
        BadCase{"unknown_instruction", network(coil(3, "y", "-(?)-"), {}, 1, out(3), 2, in(3), {}),
                "coil -(?)- \"y\": the instruction is not known"},
        BadCase{"output_not_into_a_line",
                network({}, fcCall(4, "F", pin("EN", true), opin("ENO", true)), 1, outPin(4, "EN"), 2,
                        inPin(4, "ENO"), {}),
                "block F pin ENO does not end in a vertical line"},
        BadCase{"pin_text_rewrites_the_call",
                network(coil(5, "q"), fcCall(4, "F", pin("EN", true) + pin("IN", false, "1); x := (2"), opin("ENO", true)),
                        1, outPin(4, "EN"), 2, in(5), line(6, inPin(4, "ENO"), out(5))),
                "block F pin IN"},
        BadCase{"branch_that_does_not_close",
                // a bridge: d joins the lower branch in its middle
                network(contact(3, "a") + contact(4, "b") + contact(5, "c") + contact(6, "d") + contact(10, "e")
                            + coil(11, "y"),
                        {}, 1, out(3) + out(5), 2, in(11),
                        line(7, in(3), out(4) + out(6)) + line(9, in(6) + in(5), out(10))
                            + line(8, in(4) + in(10), out(11))),
                "branch"}),
    [](const ::testing::TestParamInfo<BadCase> &info) { return std::string(info.param.name); });

// A build saves the body twice (for the build, then once more when it ends):
// a network that cannot be translated is reported once per build, by what the
// user sees in it, and again by the next build.
TEST(LadderSt, UntranslatableNetworkIsToldOncePerBuild)
{
    // The contact has an empty operand, which refuses the network with a single error.
    Body body = Body::fromNetworks(
        network(contact(16, "") + coil(17, "q"), {}, 1, out(16), 2, in(17), line(18, in(16), out(17))));
    QStringList told;
    body.manager->setMessageSink([&told](const QString &line) { told << line; });
    for (int build = 1; build <= 2; ++build) {
        // Marks the start of a build. Within one round the second save must add no message; after
        // this call the same message must be told again, so told grows by exactly one per round.
        clearCompileWarnings();
        body.save();
        body.save();
        ASSERT_EQ(told.size(), build) << told.join('\n').toStdString();
        EXPECT_EQ(told.last(), QStringLiteral("error: pou[] network[1]: contact -||- has no operand"));
        EXPECT_EQ(compileWarningLists.programMessages, QStringList{told.last()});
    }
    // The lists are global, so messages left here would be seen by later tests in the same
    // process.
    clearCompileWarnings();
}

// The rule looks at form only: no variable is looked up, so a name passes whether or not it is
// declared.
TEST(LadderSt, OperandRule)
{
    // Keywords and type prefixes are accepted in either case. In the last one, $' is an escaped
    // quote, so the string ends at the final quote and not in its middle.
    for (const char *ok : {"a", "T1.Q", "arr[3]", "inst.arr[2].x", "%IX0.1", "TRUE", "false", "-12", "16#FF",
                           "INT#5", "3.5e2", "T#1s", "t#1h2m3s500ms", "TOD#12:30:00", "D#2024-01-31", "'text'",
                           "'it$'s'"}) {
        EXPECT_TRUE(isValidStOperand(QString::fromUtf8(ok))) << ok;
    }
    // Among these, %IZ9 has no valid size letter, T# has no value behind its prefix, and 'a'b'
    // closes its string after a and leaves text over.
    for (const char *bad : {"", "a;b", "a (* c", "a b", "x:=1", "%IZ9", "'open", "a.", ".a", "1abc", "T#",
                            "'a'b'", "a\nb"}) {
        EXPECT_FALSE(isValidStOperand(QString::fromUtf8(bad))) << bad;
    }
    // A control character is refused even inside a properly closed string.
    EXPECT_FALSE(isValidStOperand(QStringLiteral("'a\x01'")));
}

// A function's BOOL result that stands in the rung (a call without EN, as files and pasted
// networks hold it) passes on as the rung's power flow (IEC 61131-3, 4.2.6: the BOOL output
// of a function is the power flow to its right).
TEST(LadderSt, FunctionResultInTheRungIsItsPowerFlow)
{
    struct Case
    {
        const char *name;
        QString call;
        QString firstPin;
        QString text;
    };
    // The result is assigned from the call and never passed as an output argument, and the
    // operators are called by name with named inputs, like a user function. With EN wired, the
    // ELSE gives the result's slot FALSE, so a skipped call passes no power on.
    const Case cases[] = {
        {"user_function", fcCall(4, "UF", pin("a", true), opin("OUT", true)), "a",
         "MSV[0] := x;\nMSV[1] := UF(a:=MSV[0]);\ny_q := MSV[1];\n\n"},
        {"and", fcCall(4, "AND", pin("IN1", true) + pin("IN2", false, "x_f"), opin("OUT", true)), "IN1",
         "MSV[0] := x;\nMSV[1] := AND(IN1:=MSV[0], IN2:=x_f);\ny_q := MSV[1];\n\n"},
        {"or", fcCall(4, "OR", pin("IN1", true) + pin("IN2", false, "x_f"), opin("OUT", true)), "IN1",
         "MSV[0] := x;\nMSV[1] := OR(IN1:=MSV[0], IN2:=x_f);\ny_q := MSV[1];\n\n"},
        {"xor", fcCall(4, "XOR", pin("IN1", true) + pin("IN2", false, "x_f"), opin("OUT", true)), "IN1",
         "MSV[0] := x;\nMSV[1] := XOR(IN1:=MSV[0], IN2:=x_f);\ny_q := MSV[1];\n\n"},
        {"not", fcCall(4, "NOT", pin("IN", true), opin("OUT", true)), "IN",
         "MSV[0] := x;\nMSV[1] := NOT(IN:=MSV[0]);\ny_q := MSV[1];\n\n"},
        // Enabled, the result is the flow; not enabled, no flow.
        {"enabled", fcCall(4, "UF", pin("EN", true) + pin("a", false, "x_f"), opin("OUT", true)), "EN",
         "MSV[0] := x;\nIF MSV[0] THEN\n    MSV[1] := UF(EN:=MSV[0], a:=x_f);\nELSE\n    MSV[1] := FALSE;\nEND_IF;\n"
         "y_q := MSV[1];\n\n"},
    };
    for (const Case &c : cases) {
        const QString n = network(contact(3, "x") + coil(5, "y_q"), c.call, 1, out(3), 2, in(5),
                                  line(10, in(3), outPin(4, c.firstPin)) + line(11, inPin(4, "OUT"), out(5)));
        int stack = -1;
        QStringList errors;
        EXPECT_EQ(textOf(n, &stack, &errors), c.text) << c.name;
        // One slot for x and one for the result, in each of the cases.
        EXPECT_EQ(stack, 2) << c.name;
        EXPECT_TRUE(errors.isEmpty()) << c.name << ": " << errors.join('\n').toStdString();
    }
}

// The operators' calls stand only in an expression: one whose result goes nowhere is refused.
TEST(LadderSt, OperatorCallWithoutResultIsRefused)
{
    // EN and ENO are wired as in an ordinary call, so the only thing missing is an operand on OUT.
    // For the user function in function_result_lost the same gap gives just a warning, because
    // that call can stand as a statement.
    const QString n = network(contact(3, "x") + coil(5, "q"),
                              fcCall(4, "AND", pin("EN", true) + pin("IN1", false, "a") + pin("IN2", false, "b"),
                                     opin("ENO", true) + opin("OUT", false)),
                              1, out(3), 2, in(5), line(10, in(3), outPin(4, "EN")) + line(11, inPin(4, "ENO"), out(5)));
    QStringList errors;
    EXPECT_EQ(textOf(n, nullptr, &errors), QStringLiteral("(* network 1 not translated *)\n\n"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("pou[] network[1]: block AND pin OUT has no operand")});
}

// A network that does translate, with the warnings it must raise.
struct WarnCase
{
    const char *name;
    QString networks;
    QString text;
    // Written without the POU and network prefix, and in the order in which they are raised,
    // because the lists are compared whole.
    QStringList warnings;
};

class LadderStWarned : public ::testing::TestWithParam<WarnCase>
{
};

// What compiles but the user hardly meant is told, located by POU and network (and block and pin).
TEST_P(LadderStWarned, NetworkIsTranslatedAndTold)
{
    Body body = Body::fromNetworks(GetParam().networks);
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(body.manager->generateST().toStdString(), GetParam().text.toStdString());
    EXPECT_TRUE(body.manager->generationErrors().isEmpty()) << body.manager->generationErrors().join('\n').toStdString();
    QStringList expected;
    for (const QString &w : GetParam().warnings)
        expected << QStringLiteral("pou[] network[1]: ") + w;
    // An exact match, so a surplus warning fails too; an empty list demands that the network
    // raises none.
    EXPECT_EQ(body.manager->generationWarnings(), expected);
}

// Pins without an operand are left out of the call and named in a warning each, inputs before
// outputs. An empty element that ends a side branch is reported as open, but one standing where
// the coil would go only brings the missing-coil warning, and a network holding nothing else
// brings none. Writing to %IX0.1 is still translated, with a warning.
INSTANTIATE_TEST_SUITE_P(
    Doubtful, LadderStWarned,
    ::testing::Values(
        WarnCase{"timer_without_trigger_and_output",
                 network(contact(3, "c") + coil(5, "q"),
                         fbCall(4, "On_Delay", "On_Delay_0",
                                pin("EN", true) + pin("Trg", true) + pin("T", false, "T#1s"),
                                opin("ENO", true) + opin("Q", true)),
                         1, out(3), 2, in(5), line(10, in(3), outPin(4, "EN")) + line(11, inPin(4, "ENO"), out(5))),
                 "MSV[0] := c;\nIF MSV[0] THEN\n    On_Delay_0(EN:=MSV[0], T:=T#1s, ENO=>MSV[1]);\nELSE\n"
                 "    MSV[1] := FALSE;\n    On_Delay_0.ENO := FALSE;\nEND_IF;\nq := MSV[1];\n\n",
                 {"block On_Delay \"On_Delay_0\" pin Trg has no operand",
                  "block On_Delay \"On_Delay_0\" pin Q has no operand"}},
        WarnCase{"function_result_lost",
                 network(contact(3, "c") + coil(5, "q"),
                         fcCall(4, "F", pin("EN", true) + pin("IN1", false), opin("ENO", true) + opin("OUT", false)), 1,
                         out(3), 2, in(5), line(10, in(3), outPin(4, "EN")) + line(11, inPin(4, "ENO"), out(5))),
                 "MSV[0] := c;\nIF MSV[0] THEN\n    F(EN:=MSV[0], ENO=>MSV[1]);\nELSE\n    MSV[1] := FALSE;\nEND_IF;\n"
                 "q := MSV[1];\n\n",
                 {"block F pin IN1 has no operand", "block F pin OUT has no operand"}},
        WarnCase{"no_coil", network(contact(3, "a"), {}, 1, out(3), 2, in(3), {}), "MSV[0] := a;\n\n",
                 {"the network has no coil"}},
        WarnCase{"coil_on_an_input",
                 network(contact(3, "a") + coil(4, "%IX0.1"), {}, 1, out(3), 2, in(4), line(5, in(3), out(4))),
                 "MSV[0] := a;\n%IX0.1 := MSV[0];\n\n",
                 {"coil -()- \"%IX0.1\" writes the input %IX0.1, which the IO scan overwrites"}},
        WarnCase{"open_branch",
                 network(contact(3, "a") + coil(4, "y") + empty(6), {}, 1, out(3) + out(6), 2, in(4),
                         line(5, in(3), out(4))),
                 "MSV[0] := a;\ny := MSV[0];\nMSV[1] := FALSE;\n\n\n", {"a branch ends open, in an empty element"}},
        WarnCase{"rung_ending_where_its_coil_would_go",
                 network(contact(3, "a") + empty(4), {}, 1, out(3), 2, in(4), line(5, in(3), out(4))),
                 "MSV[0] := a;\nMSV[1] := FALSE;\n\n", {"the network has no coil"}},
        WarnCase{"new_network_is_quiet", network(empty(3), {}, 1, out(3), 2, {}, {}), "MSV[0] := FALSE;\n\n", {}}),
    [](const ::testing::TestParamInfo<WarnCase> &info) { return std::string(info.param.name); });

// A build saves the body twice: each warning reaches the build's messages once, and the build goes on.
TEST(LadderSt, WarningIsToldOncePerBuildAndFailsNothing)
{
    // One contact and no coil: the network translates, so whatever is told must be a warning.
    Body body = Body::fromNetworks(network(contact(3, "a"), {}, 1, out(3), 2, in(3), {}));
    QStringList told;
    body.manager->setMessageSink([&told](const QString &line) { told << line; });
    // Removes what earlier tests may have left, since reporting once depends on a fresh build.
    clearCompileWarnings();
    body.save();
    body.save();
    EXPECT_EQ(told, QStringList{QStringLiteral("warning: pou[] network[1]: the network has no coil")});
    // The flag stays false although a message was told, which is what lets the build go on.
    EXPECT_FALSE(compileWarningLists.programFlag);
    clearCompileWarnings();
}
