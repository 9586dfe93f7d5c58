/*
 * Feeds hand-filled configuration records to the text generator and compares the whole output,
 * with its line breaks and indentation. A configuration holds variable lists and resources, and a
 * resource holds its own lists, tasks and program instances. Initial values pass through a
 * callback supplied by the caller, so quoting is decided outside the generator. Text that does not
 * fit its place ends in a PLCGenException.
 */
#include "ConfigurationText.h"
#include "PLCGenException.h"

#include <gtest/gtest.h>

using namespace plcgen;

namespace {

std::string Value(const std::string &value, const std::string &type)
{
    // Quotes depend on the type alone: abc as STRING becomes 'abc', while TRUE as BOOL stays as it
    // is.
    return type == "STRING" ? "'" + value + "'" : value;
}

// A valid record that the error test copies and then spoils in one field, so that each refusal has
// a single cause.
ConfigurationRecord Example()
{
    ConfigurationRecord c;
    c.name = "config";
    // The first two flags select CONSTANT and RETAIN; with both false the plain VAR_GLOBAL is
    // written.
    c.globalVars.push_back({false, false, false, {{"x", "BOOL", "BOOL", std::nullopt, std::string("TRUE")}}});
    ResourceRecord r;
    r.name = "res";
    r.tasks.push_back({"main", std::nullopt, std::string("T#100ms"), 1, {{"inst", "prog"}}});
    c.resources.push_back(r);
    return c;
}

} // namespace

TEST(ConfigurationText, WorkedExample)
{
    EXPECT_EQ(ChunksToText(GenerateConfiguration(Example(), Value)),
        "\nCONFIGURATION config\n"
        "  VAR_GLOBAL\n    x : BOOL := TRUE;\n  END_VAR\n"
        "\n  RESOURCE res ON PLC\n"
        "    TASK main(INTERVAL := T#100ms,PRIORITY := 1);\n"
        "    PROGRAM inst WITH main : prog;\n"
        "  END_RESOURCE\n"
        "END_CONFIGURATION\n");
}

TEST(ConfigurationText, TasksInstancesAndLists)
{
    ResourceRecord r;
    r.name = "res";
    r.globalVars.push_back({}); // empty: nothing written
    // An empty address is treated like a missing one, so s gets no AT part, while q is placed at
    // %QX0.0.
    r.globalVars.push_back({false, true, false,
        {{"s", "STRING", "STRING", std::string(""), std::string("abc")},
            {"q", "BOOL", "BOOL", std::string("%QX0.0"), std::nullopt}}});
    // Added before the tasks, yet written last: instances bound to a task come first, and those
    // without one follow without a WITH part.
    r.instances.push_back({"free", "prog"});
    // The brackets select MULTI; the same signal without them, as in t2, gives SINGLE. A task with
    // neither signal nor interval still writes its priority, even 0.
    r.tasks.push_back({"t1", std::string("[trig]"), std::nullopt, 2, {{"a", "prog"}}});
    r.tasks.push_back({"t2", std::string("trig"), std::nullopt, 3, {}});
    r.tasks.push_back({"t3", std::nullopt, std::nullopt, 0, {}});
    EXPECT_EQ(ChunksToText(GenerateResource(r, "cfg", Value)),
        "\n  RESOURCE res ON PLC\n"
        "    VAR_GLOBAL RETAIN\n      s : STRING := 'abc';\n      q AT %QX0.0 : BOOL;\n    END_VAR\n"
        "    TASK t1(MULTI := [trig],PRIORITY := 2);\n"
        "    TASK t2(SINGLE := trig,PRIORITY := 3);\n"
        "    TASK t3(PRIORITY := 0);\n"
        "    PROGRAM a WITH t1 : prog;\n"
        "    PROGRAM free : prog;\n"
        "  END_RESOURCE\n");
    // The CONSTANT flag is enough to have the section written without variables, unlike the list
    // above that has neither flags nor variables.
    ConfigurationRecord c {"c", {{true, false, false, {}}}, {}, {}};
    EXPECT_EQ(ChunksToText(GenerateConfiguration(c, Value)),
        "\nCONFIGURATION c\n  VAR_GLOBAL CONSTANT\n  END_VAR\nEND_CONFIGURATION\n");
}

TEST(ConfigurationText, BadTextsEndWithLocatedErrors)
{
    auto emptySingle = Example();
    // Present but empty is not the same as absent: std::nullopt means no signal was asked for,
    // while an empty one is refused, with task and resource named.
    emptySingle.resources[0].tasks[0].single = std::string("");
    try {
        GenerateConfiguration(emptySingle, Value);
        FAIL();
    } catch (const PLCGenException &e) {
        EXPECT_STREQ(e.what(), "Source signal has to be defined for single task 'main' in resource 'config.res'.");
    }
    auto badInterval = Example();
    // Each spoiled text would close its own construct early and let the rest be read as further
    // declarations.
    badInterval.resources[0].tasks[0].interval = std::string("T#1s,PRIORITY := 0);\nEND_RESOURCE");
    auto badTask = Example();
    badTask.resources[0].tasks[0].name = "main(PRIORITY:=0);";
    auto badType = Example();
    badType.globalVars[0].variables[0].type = "BOOL; y : INT";
    auto badInstance = Example();
    badInstance.resources[0].tasks[0].instances[0].typeName = "prog; END_RESOURCE";
    for (const auto &c : {badInterval, badTask, badType, badInstance})
        EXPECT_THROW(GenerateConfiguration(c, Value), PLCGenException);
}
