// Moving one element in the execution order, loops and unfollowed inputs.
#include "ModelTestSupport.h"

#include <string>
#include <vector>

using namespace plcopen;
using namespace plcopen::test;

namespace {

// Builds small networks from XML fragments, numbers or renumbers their elements through the body,
// and compares the resulting execution order ids. The fragment helpers write one element each,
// linked by local ids, and the loader turns the joined fragments into instances inside a body.
// Elements are listed in the order in which they were written, so an expected string reads from
// left to right along the fragments.
std::string inVariable(int id, const std::string &order)
{
    return "<inVariable localId=\"" + std::to_string(id) + "\""
        + (order.empty() ? "" : " executionOrderId=\"" + order + "\"")
        + "><position x=\"0\" y=\"0\"/><connectionPointOut/><expression>I" + std::to_string(id)
        + "</expression></inVariable>";
}

// A load error is reported as a test failure, but the items are returned regardless.
std::vector<Element> network(const std::string &xml)
{
    setUp();
    auto [items, error] = LoadPouInstances(xml, "FBD");
    EXPECT_FALSE(error) << (error ? error->message : "");
    return items;
}

// An element without the attribute shows as "-", which keeps it apart from one numbered 0.
std::string orders(const std::vector<Element> &items)
{
    std::string out;
    for (const Element &e : items)
        out += (out.empty() ? "" : " ") + e.attribute("executionOrderId").value_or("-");
    return out;
}

// The direct parent of an instance is the language element; the body with the ordering operations
// is one level above.
Element bodyOf(const Element &instance) { return instance.parent().parent(); }

// Each inner list is one input and holds the ids linked to it. An empty inner list still writes
// the input, with a connection point that has no links.
std::string block(int id, const std::vector<std::vector<int>> &inputs)
{
    std::string xml
        = "<block localId=\"" + std::to_string(id) + "\" typeName=\"ADD\"><position x=\"0\" y=\"0\"/><inputVariables>";
    int n = 0;
    for (const auto &links : inputs) {
        xml += "<variable formalParameter=\"IN" + std::to_string(++n) + "\"><connectionPointIn>";
        for (int from : links)
            xml += "<connection refLocalId=\"" + std::to_string(from) + "\"/>";
        xml += "</connectionPointIn></variable>";
    }
    return xml
        + "</inputVariables><inOutVariables/><outputVariables><variable formalParameter=\"OUT\">"
          "<connectionPointOut/></variable></outputVariables></block>";
}

std::string outVariable(int id, const std::vector<int> &links)
{
    std::string xml
        = "<outVariable localId=\"" + std::to_string(id) + "\"><position x=\"0\" y=\"0\"/><connectionPointIn>";
    for (int from : links)
        xml += "<connection refLocalId=\"" + std::to_string(from) + "\"/>";
    return xml + "</connectionPointIn><expression>O" + std::to_string(id) + "</expression></outVariable>";
}

std::string continuation(int id, const std::string &name)
{
    return "<continuation localId=\"" + std::to_string(id) + "\" name=\"" + name
        + "\"><position x=\"0\" y=\"0\"/><connectionPointOut/></continuation>";
}

std::string connector(int id, const std::string &name, int from)
{
    return "<connector localId=\"" + std::to_string(id) + "\" name=\"" + name
        + "\"><position x=\"0\" y=\"0\"/><connectionPointIn><connection refLocalId=\"" + std::to_string(from)
        + "\"/></connectionPointIn></connector>";
}

} // namespace

TEST(ExecutionOrder, MovingOneElementShiftsTheOthers)
{
    const struct
    {
        std::vector<std::string> numbers;
        // This is a position in the list, counted from zero, while the target below is an
        // execution order number.
        size_t moved;
        int to;
        const char *after;
    } cases[] = {
        {{"1", "2", "3", "4", "5", "6"}, 1, 5, "1 5 2 3 4 6"},
        {{"1", "2", "3", "4", "5", "6"}, 4, 2, "1 3 4 5 2 6"},
        {{"1", "2", "2", "4"}, 1, 2, "1 2 3 4"}, // same number: down and up again
        {{"1", "0", "3"}, 1, 3, "1 3 3"}, // no number: nothing shifts
        {{"1", "", "3"}, 1, 3, "1 3 3"},
        {{"1", "2", "3"}, 1, 0, "1 0 3"},
    };
    for (const auto &c : cases) {
        std::string xml;
        for (size_t i = 0; i < c.numbers.size(); ++i)
            xml += inVariable(int(i) + 1, c.numbers[i]);
        auto items = network(xml);
        // Moving number 2 to 5 lowers 3, 4 and 5 by one; moving 5 to 2 raises 2, 3 and 4. Moving
        // to 0 takes the element out of the order without closing the gap, so "1 2 3" becomes "1 0
        // 3".
        bodyOf(items[c.moved]).call("setelementExecutionOrder", {Value(items[c.moved]), Value(c.to)});
        EXPECT_EQ(orders(items), c.after) << c.moved << " -> " << c.to;
    }
}

TEST(ExecutionOrder, LoopsAndInputsThatAreNotFollowed)
{
    const struct
    {
        std::string xml;
        const char *after;
    } cases[] = {
        // Two blocks feeding each other: the one entered first is numbered last.
        {outVariable(1, {2}) + block(2, {{3}}) + block(3, {{2}}), "3 2 1"},
        // Inputs with two links or none are passed over; the block is numbered.
        {outVariable(1, {2}) + block(2, {{3, 4}, {}}) + block(3, {}) + block(4, {}), "2 1 0 0"},
        // An out-variable without a link, or with two, still gets its number.
        {outVariable(1, {}) + outVariable(2, {3, 3}) + block(3, {}), "1 2 0"},
        // A continuation leads to the connectors of its name in any letter case;
        // neither of them is numbered.
        {outVariable(1, {2}) + continuation(2, "X") + connector(3, "x", 4) + block(4, {}), "2 - - 1"},
        {outVariable(1, {2}) + continuation(2, "Y") + connector(3, "x", 4) + block(4, {}), "1 - - 0"},
        {outVariable(1, {2}) + continuation(2, "X") + connector(3, "x", 4) + connector(5, "X", 6) + block(4, {})
                + block(6, {}),
            "3 - - - 1 2"},
    };
    for (const auto &c : cases) {
        auto items = network(c.xml);
        // An out-variable is numbered after whatever feeds it. In the last case the connectors x
        // and X lead to blocks 4 and 6, which get 1 and 2 before the out-variable gets 3. Blocks
        // that no out-variable leads to end up at 0.
        bodyOf(items[0]).call("compileexecutionOrder");
        EXPECT_EQ(orders(items), c.after) << c.xml;
    }
}

// The same refusal must come from all three operations that write order numbers, here on a body in
// LD.
TEST(ExecutionOrder, OnlyFbdBodiesAreOrdered)
{
    setUp();
    auto [rung, error]
        = LoadPouInstances("<leftPowerRail localId=\"1\"><position x=\"0\" y=\"0\"/></leftPowerRail>", "LD");
    ASSERT_FALSE(error) << error->message;
    Element body = bodyOf(rung[0]);
    for (const char *op : {"resetexecutionOrder", "compileexecutionOrder"})
        EXPECT_EQ(messageOf([&] { body.call(op); }), "Can only generate execution order on FBD networks!") << op;
    EXPECT_THROW(body.call("setelementExecutionOrder", {Value(rung[0]), Value(1)}), xmlbinding::ValueError);
}

TEST(ExecutionOrder, EveryNewBodyCountsFromOne)
{
    setUp();
    // Each round leaves the count at one, so a count that outlived its body would make the next
    // round start with two.
    for (int round = 0; round < 50; ++round) {
        Element body = PLCOpenParser().CreateElement("body", std::string("pou"));
        EXPECT_EQ(body.call("getnewExecutionOrderId"), Value(1)) << round;
        EXPECT_EQ(body.call("getnewExecutionOrderId"), Value(2));
        body.call("resetcurrentExecutionOrderId");
        EXPECT_EQ(body.call("getnewExecutionOrderId"), Value(1));
        // The running count is not kept as an attribute of the body element.
        EXPECT_FALSE(body.attribute("currentExecutionOrderId"));
    }
}
