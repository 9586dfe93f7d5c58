/*
 * Writes a configuration and its resources as IEC 61131-3 text, in chunks that carry a tag path
 * back to the record they come from. Each of the two public functions checks its own record before
 * it builds any text, and an exception drops the chunks made so far. GenerateConfiguration writes
 * its globals, then appends the result of GenerateResource for each resource, then the VAR_CONFIG
 * block. The numbers in the tags are counted in the order the lines are written, so the order of
 * the loops is part of what the tags mean.
 */
#include "ConfigurationText.h"

#include "DeclaredNames.h"
#include "GeneratorTables.h"
#include "PLCGenException.h"
#include "StNames.h"
#include "TypeTables.h"
#include "TypesEnums.h"

namespace plcgen {

namespace {

// The keyword has no line end, because a qualifier such as CONSTANT may follow it on the same
// line.
struct BlockTexts
{
    const char *keyword;
    const char *indent;
    const char *end;
};

const BlockTexts kConfigBlock = {"  VAR_GLOBAL", "    ", "  END_VAR\n"};
const BlockTexts kResourceBlock = {"    VAR_GLOBAL", "      ", "    END_VAR\n"};

void checkLists(const std::string &where, const std::vector<GlobalVarList> &lists)
{
    for (const auto &list : lists) {
        for (const auto &v : list.variables) {
            CheckIdentifier(where, "variable", v.name);
            CheckTypeText(where, "variable " + v.name, v.type);
            // An empty address counts as none, as it does when the line is written, so it must not
            // reach the address check.
            if (v.address && !v.address->empty())
                CheckAddress(where, "variable " + v.name, *v.address);
        }
    }
}

// resource.program.[instance.]variable, each part an identifier.
void checkInstancePath(const std::string &where, const std::string &path)
{
    // Walks the path from dot to dot and stops at the first part that is no identifier.
    // "Res.Prog.x" has three parts and passes; "Prog.x" has two and is refused, though both are
    // identifiers.
    size_t parts = 0, start = 0;
    bool ok = true;
    while (ok) {
        const size_t dot = path.find('.', start);
        ok = plcconv::TestIdentifier(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        ++parts;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (!ok || parts < 3)
        throw PLCGenException(where + " Invalid instance path of configuration variable [" + path + "]");
}

// A bracketed source signal starts the task on every change (MULTI).
bool isBracketed(const std::string &text) { return text.size() >= 2 && text.front() == '[' && text.back() == ']'; }

// A source signal is a variable or address, or a bracketed one.
bool isSignal(const std::string &text)
{
    // The brackets come off only for this test: "[Go]" is judged as "Go", but the task line is
    // written with the brackets.
    const std::string inner = isBracketed(text) ? text.substr(1, text.size() - 2) : text;
    return plcconv::TestIdentifier(inner) || IsDirectAddress(inner);
}

// An empty typeKind passes, since it means that the project has no POU of that name to judge by.
// The name of the type must be an identifier in either case.
void checkInstance(const std::string &where, const ProgramInstance &inst)
{
    CheckIdentifier(where, "instance", inst.name, inst.line);
    CheckIdentifier(where, "instance type", inst.typeName);
    // a task runs programs: an instance of a function block or a function has no place there
    if (!inst.typeKind.empty() && inst.typeKind != "program")
        throw PLCGenException(LineOf(inst.line) + where + " Program instance [" + inst.name + "] has the type ["
            + inst.typeName + "], which is a " + (inst.typeKind == "functionBlock" ? "function block" : inst.typeKind)
            + ", not a program");
}

// One PROGRAM line; an instance outside any task has no WITH part.
void programLine(ChunkList &out, const std::string &tag, int64_t number, const ProgramInstance &inst,
    const std::string *taskName)
{
    // Fixed text gets an empty tag path; only text taken from the record is tagged.
    const TagPath none;
    out.push_back({"    PROGRAM ", none});
    out.push_back({inst.name, {tag, std::string("instance"), number, std::string("name")}});
    if (taskName) {
        out.push_back({" WITH ", none});
        out.push_back({*taskName, {tag, std::string("instance"), number, std::string("task")}});
    }
    out.push_back({" : ", none});
    out.push_back({inst.typeName, {tag, std::string("instance"), number, std::string("type")}});
    out.push_back({";\n", none});
}

// One declaration of a global or configuration variable.
void variableLine(ChunkList &out, const std::string &indent, const GlobalVariable &v, const std::string &tag,
    const std::string &kind, int64_t number, const ValueRenderer &renderValue)
{
    const TagPath none;
    out.push_back({indent, none});
    out.push_back({v.name, {tag, kind, number, std::string("name")}});
    // What follows the name is left to AppendDeclarationTail. The line shows the variable's type,
    // while the initial value is rendered by valueType, which may be a derived name.
    out.push_back({" ", none});
    // An empty address is no address here.
    AppendDeclarationTail(out, tag, kind, number, v.address && !v.address->empty() ? v.address : std::nullopt, v.type,
        v.initial ? std::optional<std::string>(renderValue(*v.initial, v.valueType)) : std::nullopt);
}

// The number is the caller's and runs on from list to list: lists of two and three variables get 0
// to 1 and 2 to 4. Starting again for each list would give two variables the same tag.
void globalBlock(ChunkList &out, const BlockTexts &texts, const GlobalVarList &list, const std::string &tag,
    int64_t &number, const ValueRenderer &renderValue)
{
    const TagPath none;
    const std::string kind = ErrorVarType("VAR_GLOBAL");
    out.push_back({texts.keyword, none});
    // Taken before the loop below advances the number. The qualifier belongs to all variables of
    // the list, so its tag holds a range whose end is one past the last: two variables from 0 give
    // 0 and 2.
    auto range = std::make_pair(number, number + static_cast<int64_t>(list.variables.size()));
    // At most one qualifier is written; if several flags are set, constant goes before retain and
    // retain before nonretain.
    if (list.constant)
        out.push_back({" CONSTANT", {tag, kind, range, std::string("constant")}});
    else if (list.retain)
        out.push_back({" RETAIN", {tag, kind, range, std::string("retain")}});
    else if (list.nonretain)
        out.push_back({" NON_RETAIN", {tag, kind, range, std::string("non_retain")}});
    out.push_back({"\n", none});
    for (const auto &v : list.variables)
        variableLine(out, texts.indent, v, tag, kind, number++, renderValue);
    out.push_back({texts.end, none});
}

} // namespace

ChunkList GenerateResource(
    const ResourceRecord &resource, const std::string &configName, const ValueRenderer &renderValue)
{
    const std::string where = "resource[" + configName + "." + resource.name + "]";
    CheckIdentifier(where, "resource", resource.name);
    checkLists(where, resource.globalVars);
    for (const auto &task : resource.tasks) {
        CheckIdentifier(where, "task", task.name);
        // An empty signal is caught ahead of the general test to give it a message of its own. A
        // task without any signal is accepted.
        if (task.single && task.single->empty())
            throw PLCGenException("Source signal has to be defined for single task '" + task.name + "' in resource '"
                + configName + "." + resource.name + "'.");
        if (task.single && !isSignal(*task.single))
            throw PLCGenException(where + " Invalid source signal of task " + task.name + " [" + *task.single + "]");
        if (task.interval && !IsTaskInterval(*task.interval))
            throw PLCGenException(where + " Invalid interval of task " + task.name + " [" + *task.interval + "]");
        for (const auto &inst : task.instances)
            checkInstance(where, inst);
    }
    for (const auto &inst : resource.instances)
        checkInstance(where, inst);
    // Tasks and instances have separate lists of names. Instances inside tasks and those outside
    // any task share one, as all of them become PROGRAM lines of the same resource.
    DeclaredNames tasks, instances;
    for (const auto &task : resource.tasks) {
        tasks.enter(where, "task", task.name, task.line);
        for (const auto &inst : task.instances)
            instances.enter(where, "program instance", inst.name, inst.line);
    }
    for (const auto &inst : resource.instances)
        instances.enter(where, "program instance", inst.name, inst.line);

    const TagPath none;
    // The tag is made from both names, so that resources of the same name in different
    // configurations can be told apart.
    const std::string tag = plcconv::ComputeConfigurationResourceName(configName, resource.name);
    ChunkList out;
    out.push_back({"\n  RESOURCE ", none});
    out.push_back({resource.name, {tag, std::string("name")}});
    out.push_back({" ON PLC\n", none});
    int64_t number = 0;
    for (const auto &list : resource.globalVars) {
        // A list without variables writes no block, and the number stays as it was.
        if (!list.variables.empty())
            globalBlock(out, kResourceBlock, list, tag, number, renderValue);
    }
    int64_t taskNumber = 0;
    for (const auto &task : resource.tasks) {
        out.push_back({"    TASK ", none});
        out.push_back({task.name, {tag, std::string("task"), taskNumber, std::string("name")}});
        out.push_back({"(", none});
        // Signal and interval each bring their own comma, which works because PRIORITY is always
        // written last. An interval of T#20ms with priority 1 gives "(INTERVAL := T#20ms,PRIORITY
        // := 1);".
        if (task.single) {
            // A signal "[Go]" becomes "MULTI := [Go]", a plain one "SINGLE := Go".
            out.push_back({std::string(isBracketed(*task.single) ? "MULTI" : "SINGLE") + " := ", none});
            out.push_back({*task.single, {tag, std::string("task"), taskNumber, std::string("single")}});
            out.push_back({",", none});
        }
        if (task.interval) {
            out.push_back({"INTERVAL := ", none});
            out.push_back({*task.interval, {tag, std::string("task"), taskNumber, std::string("interval")}});
            out.push_back({",", none});
        }
        out.push_back({"PRIORITY := ", none});
        out.push_back({std::to_string(task.priority), {tag, std::string("task"), taskNumber, std::string("priority")}});
        out.push_back({");\n", none});
        ++taskNumber;
    }
    // Instances are numbered through the whole resource, not within their task: two tasks with two
    // and one instances use 0 to 2, and the first instance outside any task gets 3. The lines come
    // after all TASK lines, so each WITH names a task already written.
    int64_t instanceNumber = 0;
    for (const auto &task : resource.tasks) {
        for (const auto &inst : task.instances)
            programLine(out, tag, instanceNumber++, inst, &task.name);
    }
    for (const auto &inst : resource.instances)
        programLine(out, tag, instanceNumber++, inst, nullptr);
    out.push_back({"  END_RESOURCE\n", none});
    return out;
}

ChunkList GenerateConfiguration(const ConfigurationRecord &configuration, const ValueRenderer &renderValue)
{
    const std::string where = "config[" + configuration.name + "]";
    CheckIdentifier(where, "configuration", configuration.name);
    checkLists(where, configuration.globalVars);
    // The name of a configuration variable is a path with dots, so it gets the path check instead
    // of the identifier check used for globals.
    for (const auto &v : configuration.configVariables) {
        checkInstancePath(where, v.name);
        CheckTypeText(where, "configuration variable " + v.name, v.type);
        if (v.address && !v.address->empty())
            CheckAddress(where, "configuration variable " + v.name, *v.address);
    }

    const TagPath none;
    const std::string tag = plcconv::ComputeConfigurationName(configuration.name);
    ChunkList out;
    out.push_back({"\nCONFIGURATION ", none});
    out.push_back({configuration.name, {tag, std::string("name")}});
    out.push_back({"\n", none});
    int64_t number = 0;
    for (const auto &list : configuration.globalVars)
        globalBlock(out, kConfigBlock, list, tag, number, renderValue);
    for (const auto &resource : configuration.resources) {
        // The resource's own checks run only now, with the configuration's globals already in the
        // local list; if they throw, that list is lost with the rest.
        auto chunks = GenerateResource(resource, configuration.name, renderValue);
        out.insert(out.end(), chunks.begin(), chunks.end());
    }
    if (!configuration.configVariables.empty()) {
        const std::string kind = "var_config";
        out.push_back({"  VAR_CONFIG\n", none});
        // Counting starts again at 0 without a clash with the globals, because these tags carry a
        // kind of their own.
        int64_t configNumber = 0;
        for (const auto &v : configuration.configVariables)
            variableLine(out, "    ", v, tag, kind, configNumber++, renderValue);
        out.push_back({"  END_VAR\n", none});
    }
    out.push_back({"END_CONFIGURATION\n", none});
    return out;
}

} // namespace plcgen
