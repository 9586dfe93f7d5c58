// Every class of the model answers the operations the set-up gives it.
#include "ModelTestSupport.h"

#include "ModelSupport.h"

using namespace plcopen;
using namespace plcopen::test;

namespace {

// One expected class binding. A row sets a minimum: the test looks for each listed name, and a
// class that answers further operations still passes. A new operation therefore goes unchecked
// until it is added to its row.
struct Row
{
    // Together these select the class, and the same element may appear in several rows with
    // different parents. "transition" under "transitions" belongs to a POU and has body
    // operations, while under "sfcObjects" it is a graphical element with a position and a box.
    // The parent is an empty string, not a null pointer, when none is given, because the test
    // reads its first character.
    const char *element, *parent;
    // Each row holds its own copy of the names, made when the table is initialized. A shared list
    // such as kActionOrTransition must therefore be defined above the table, since objects in one
    // source file are initialized in the order they are written.
    std::vector<const char *> operations;
};

// A POU's actions and transitions answer the same.
const std::vector<const char *> kActionOrTransition
    = {"setbodyType", "getbodyType", "resetexecutionOrder", "compileexecutionOrder", "setelementExecutionOrder",
        "addinstance", "getinstances", "getinstance", "getrandomInstance", "getinstanceByName", "removeinstance",
        "settext", "gettext", "hasblock", "updateElementName", "updateElementAddress", "Search"};

// What every graphical element answers, and the operations of its own.
std::vector<const char *> graphic(std::initializer_list<const char *> own = {})
{
    // These eleven names are the same ones the shared-operations test for graphical elements
    // checks. A name added here is required of each row built with graphic(), so an operation that
    // only some graphical classes have belongs in the argument instead.
    std::vector<const char *> ops = {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress",
        "getBoundingBox", "translate", "filterConnections", "updateConnectionsId", "Search"};
    // The extra names go after the shared ones. With no argument nothing is added and the row gets
    // the eleven names; with "setactions" and "getactions" the actionBlock row gets thirteen.
    ops.insert(ops.end(), own);
    return ops;
}

// Element, parent ("" for any) and the operations its class answers.
const Row kBindings[] = {
    {"formattedText", "", {"updateElementName", "updateElementAddress", "hasblock", "Search"}},
    {"project", "",
        {"setname", "getname", "getfileHeader", "setfileHeader", "getcontentHeader", "setcontentHeader", "getdataTypes",
            "getdataType", "appenddataType", "insertdataType", "removedataType", "getpous", "getpou", "appendpou",
            "insertpou", "removepou", "getconfigurations", "getconfiguration", "addconfiguration",
            "removeconfiguration", "getconfigurationResource", "addconfigurationResource",
            "removeconfigurationResource", "GetEnumeratedDataTypeValues", "updateElementName", "updateElementAddress",
            "removeVariableByAddress", "removeVariableByFilter", "Search"}},
    {"contentHeader", "project", {"setpageSize", "getpageSize", "setscaling", "getscaling"}},
    {"coordinateInfo", "contentHeader", {"setpageSize", "getpageSize", "setscaling", "getscaling"}},
    {"configuration", "configurations",
        {"addglobalVar", "updateElementName", "updateElementAddress", "removeVariableByAddress",
            "removeVariableByFilter", "Search"}},
    {"resource", "configuration",
        {"updateElementName", "updateElementAddress", "removeVariableByAddress", "removeVariableByFilter", "Search"}},
    {"task", "resource", {"updateElementName", "updateElementAddress", "Search"}},
    {"pouInstance", "", {"updateElementName", "Search"}},
    {"variable", "varListPlain", {"gettypeAsText", "Search"}},
    {"types", "project",
        {"getdataTypeElements", "getdataTypeElement", "appenddataTypeElement", "insertdataTypeElement",
            "removedataTypeElement", "getpouElements", "getpouElement", "appendpouElement", "insertpouElement",
            "removepouElement", "Search"}},
    {"dataType", "dataTypes", {"updateElementName", "Search"}},
    {"dataType", "", {"updateElementName", "Search"}},
    {"derived", "dataType", {"updateElementName", "Search"}},
    {"array", "dataType", {"updateElementName", "Search"}},
    {"subrangeSigned", "dataType", {"updateElementName", "Search"}},
    {"subrangeUnsigned", "dataType", {"updateElementName", "Search"}},
    {"enum", "dataType", {"updateElementName", "Search"}},
    {"pou", "pous",
        {"getblockInfos", "setdescription", "getdescription", "setbodyType", "getbodyType", "resetexecutionOrder",
            "compileexecutionOrder", "setelementExecutionOrder", "addinstance", "getinstances", "getinstance",
            "getinstancesIds", "getinstanceByName", "removeinstance", "settext", "gettext", "getvars", "setvars",
            "addpouExternalVar", "addpouVar", "addpouLocalVar", "changepouVar", "removepouVar", "hasstep", "hasblock",
            "addtransition", "gettransition", "gettransitionList", "removetransition", "addaction", "getaction",
            "getactionList", "removeaction", "updateElementName", "updateElementAddress", "removeVariableByAddress",
            "removeVariableByFilter", "Search"}},
    {"transition", "transitions", kActionOrTransition},
    {"action", "actions", kActionOrTransition},
    {"body", "",
        {"resetcurrentExecutionOrderId", "getnewExecutionOrderId", "resetexecutionOrder", "compileexecutionOrder",
            "compileelementExecutionOrder", "setelementExecutionOrder", "appendcontentInstance", "getcontentInstances",
            "getcontentInstance", "getcontentInstancesIds", "getcontentInstanceByName", "removecontentInstance",
            "settext", "gettext", "hasblock", "updateElementName", "updateElementAddress", "Search"}},
    {"comment", "commonObjects", graphic({"setcontentText", "getcontentText"})},
    {"block", "fbdObjects", graphic()},
    {"leftPowerRail", "ldObjects", graphic()},
    {"rightPowerRail", "ldObjects", graphic()},
    {"contact", "ldObjects", graphic()},
    {"coil", "ldObjects", graphic()},
    {"step", "sfcObjects", graphic()},
    {"transition", "sfcObjects",
        graphic({"setconditionContent", "getconditionContent", "getconditionConnection", "getconnections"})},
    {"selectionDivergence", "sfcObjects", graphic()},
    {"selectionConvergence", "sfcObjects", graphic()},
    {"simultaneousDivergence", "sfcObjects", graphic()},
    {"simultaneousConvergence", "sfcObjects", graphic()},
    {"jumpStep", "sfcObjects", graphic()},
    {"action", "actionBlock",
        {"setreferenceName", "getreferenceName", "setinlineContent", "getinlineContent", "updateElementName",
            "updateElementAddress", "Search"}},
    {"actionBlock", "commonObjects", graphic({"setactions", "getactions"})},
    {"inVariable", "fbdObjects", graphic()},
    {"outVariable", "fbdObjects", graphic()},
    {"inOutVariable", "fbdObjects", graphic()},
    {"continuation", "commonObjects", graphic()},
    {"connector", "commonObjects", graphic()},
    {"connection", "", {"setpoints", "getpoints"}},
    {"connectionPointOut", "", {"setrelPositionXY", "getrelPositionXY"}},
    {"connectionPointIn", "",
        {"setrelPositionXY", "getrelPositionXY", "addconnection", "removeconnection", "removeconnections",
            "getconnections", "getconnection", "setconnectionId", "getconnectionId", "setconnectionPoints",
            "getconnectionPoints", "setconnectionParameter", "getconnectionParameter"}},
    {"value", "", {"setvalue", "getvalue"}},
    {"arrayValue", "value", {"setvalue", "getvalue"}},
    {"structValue", "value", {"setvalue", "getvalue"}},
};

} // namespace

// Walks the whole table in a single test. A class that cannot be found ends the test at that row,
// so later rows are not checked in that run. A missing operation is only recorded, so one run can
// report several of them, each with its element, parent and name.
TEST(ModelSetUp, EveryClassAnswersItsOperations)
{
    // The operations are attached while the model is set up, so this has to come before the first
    // class lookup.
    setUp();
    for (const Row &row : kBindings) {
        // Tests the first character of the parent, which is the terminating zero for an empty
        // string. Such a row passes no parent at all, which is not the same as passing a parent
        // with an empty name. "dataType" is looked up both ways, once under "dataTypes" and once
        // without a parent.
        auto parent = *row.parent ? std::optional<std::string>(row.parent) : std::nullopt;
        auto cls = ClassOf(row.element, parent);
        // Must be an ASSERT, because the class is dereferenced in the loop below.
        ASSERT_TRUE(cls) << row.element << " " << row.parent;
        for (const char *op : row.operations) {
            // The lookup gives a pointer that may be null, so it is tested before isFunction is
            // called on it. The second test matters as well: a member that has the right name but
            // holds some other kind of value does not count as an operation.
            const Value *member = cls->findMember(op);
            EXPECT_TRUE(member && member->isFunction()) << row.element << "/" << row.parent << ": " << op;
        }
    }
}
