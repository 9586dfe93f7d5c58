// Every class of the model answers the operations the set-up gives it.
#include "ModelTestSupport.h"

#include "ModelSupport.h"

using namespace plcopen;
using namespace plcopen::test;

namespace {

struct Row
{
    const char *element, *parent;
    std::vector<const char *> operations;
};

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
    {"transition", "transitions",
        {"setbodyType", "getbodyType", "resetexecutionOrder", "compileexecutionOrder", "setelementExecutionOrder",
            "addinstance", "getinstances", "getinstance", "getrandomInstance", "getinstanceByName", "removeinstance",
            "settext", "gettext", "hasblock", "updateElementName", "updateElementAddress", "Search"}},
    {"action", "actions",
        {"setbodyType", "getbodyType", "resetexecutionOrder", "compileexecutionOrder", "setelementExecutionOrder",
            "addinstance", "getinstances", "getinstance", "getrandomInstance", "getinstanceByName", "removeinstance",
            "settext", "gettext", "hasblock", "updateElementName", "updateElementAddress", "Search"}},
    {"body", "",
        {"resetcurrentExecutionOrderId", "getnewExecutionOrderId", "resetexecutionOrder", "compileexecutionOrder",
            "compileelementExecutionOrder", "setelementExecutionOrder", "appendcontentInstance", "getcontentInstances",
            "getcontentInstance", "getcontentInstancesIds", "getcontentInstanceByName", "removecontentInstance",
            "settext", "gettext", "hasblock", "updateElementName", "updateElementAddress", "Search"}},
    {"comment", "commonObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search", "setcontentText", "getcontentText"}},
    {"block", "fbdObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"leftPowerRail", "ldObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"rightPowerRail", "ldObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"contact", "ldObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"coil", "ldObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"step", "sfcObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"transition", "sfcObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search", "setconditionContent", "getconditionContent",
            "getconditionConnection", "getconnections"}},
    {"selectionDivergence", "sfcObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"selectionConvergence", "sfcObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"simultaneousDivergence", "sfcObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"simultaneousConvergence", "sfcObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"jumpStep", "sfcObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"action", "actionBlock",
        {"setreferenceName", "getreferenceName", "setinlineContent", "getinlineContent", "updateElementName",
            "updateElementAddress", "Search"}},
    {"actionBlock", "commonObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search", "setactions", "getactions"}},
    {"inVariable", "fbdObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"outVariable", "fbdObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"inOutVariable", "fbdObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"continuation", "commonObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
    {"connector", "commonObjects",
        {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress", "getBoundingBox", "translate",
            "filterConnections", "updateConnectionsId", "Search"}},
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

TEST(ModelSetUp, EveryClassAnswersItsOperations)
{
    setUp();
    for (const Row &row : kBindings) {
        auto parent = *row.parent ? std::optional<std::string>(row.parent) : std::nullopt;
        auto cls = ClassOf(row.element, parent);
        ASSERT_TRUE(cls) << row.element << " " << row.parent;
        for (const char *op : row.operations) {
            const Value *member = cls->findMember(op);
            EXPECT_TRUE(member && member->isFunction()) << row.element << "/" << row.parent << ": " << op;
        }
    }
}
