/*
 * Generates the program text of a whole project: data types, then POUs, then configurations.
 * GenerateProgram first enters all names of data types and POUs into ComputedNames, which give
 * each name a position and a started flag. The flags let one item request another before its own
 * text is added, without generating anything twice or looping on a cycle. Chunks gather in
 * Program, and when a text target is set FlushText moves their text there and empties Program.
 * Values and data types go through one shared declaration generator, and variables are read into
 * records that other functions lay out.
 */
#include "ProgramGenerator.h"

#include "ConfigurationText.h"
#include "ConstantExpression.h"
#include "ExpressionCheck.h"
#include "ForeignElements.h"
#include "GeneratorTables.h"
#include "MemberReads.h"
#include "ModelSupport.h"
#include "PLCGenException.h"
#include "PouProgramGenerator.h"
#include "TypeTables.h"
#include "XmlLibrary.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

namespace plcgen {

using xmlbinding::Element;
using xmlbinding::Value;

namespace {

// What separates a POU name from the text around it.
bool isSeparator(char c) { return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '^'); }

const xmlbinding::MemberRead typeMember("type");

// Gives a null element both when the holder is missing and when its content is no element, so
// callers need one test only. The holder parameter lets the array code descend through base types
// the same way.
Element typeContent(const Element &variable, const xmlbinding::MemberRead &holder = typeMember)
{
    const Element type = plcopen::childOf(variable, holder);
    if (!type)
        return {};
    const Value v = plcopen::reads::content.call(type);
    return v.isElement() ? v.toElement() : Element();
}

// The variable's type as declared; only arrays need the model's longer form.
// A string_view of the tag: its comparisons are inline, those of a std::string with a literal are not.
bool isStringKind(std::string_view kind) { return kind == "string" || kind == "wstring"; }

std::string typeTextOf(
    const Element &variable, const Element &content, const std::string &kind, const std::string &name)
{
    const std::string_view tag = kind;
    if (tag == "derived")
        return plcopen::textOr(plcopen::reads::name.call(content));
    if (isStringKind(tag))
        return StringTypeText(content, "variable " + name);
    if (tag == "array") {
        const std::string what = "variable " + name;
        static const xmlbinding::MemberRead baseType("baseType");
        // The bounds are texts of the project: each must be a constant bound before it enters the program,
        // those of the inner arrays of an array of arrays too.
        Element base = content;
        // Walks to the innermost type: for an array of arrays of strings, both arrays have their
        // bounds checked and base ends at the string, which is needed below.
        for (; base && base.getLocalTag() == "array"; base = typeContent(base, baseType)) {
            for (const auto &d : plcopen::elementsOf(base.call("getdimension"))) {
                for (const char *side : {"getlower", "getupper"}) {
                    const std::string bound = plcopen::textOr(d.call(side));
                    if (!generator::IsConstantBound(bound))
                        throw PLCGenException("Invalid array bound of " + what + " [" + bound + "]");
                }
            }
        }
        // The text ends with the name of the base type, which is as long as its tag. For a wstring
        // base of length 20 the last 7 characters give way to WSTRING[20].
        std::string text = plcopen::TypeAsText(plcopen::childOf(variable, "type"));
        // The model's text names a string base without its length.
        if (base && (base.getLocalTag() == "string" || base.getLocalTag() == "wstring"))
            text = text.substr(0, text.size() - base.getLocalTag().size()) + StringTypeText(base, what);
        return text;
    }
    return kind;
}

// The type that the generator's questions use: a string without its length.
std::string queryTypeOf(const std::string &kind, const std::string &declared)
{
    // A variable declared STRING[20] is asked about as STRING, while other types keep their
    // declared text.
    return isStringKind(kind) ? plcconv::AsciiUpper(kind) : declared;
}

// With the types at hand, strings inside structure and array values are quoted.
std::optional<std::string> initialValueOf(
    const Element &variable, const generator::InitialValues *values = nullptr, const std::string &type = {})
{
    static const xmlbinding::MemberRead initialValue("initialValue");
    const Element init = plcopen::childOf(variable, initialValue);
    if (!init)
        return std::nullopt;
    // Without the values at hand the initial value is the text as the project holds it.
    if (values)
        return generator::ValueText(*values, init, type);
    return plcopen::textOr(init.call("getvalue"));
}

// One qualifier is chosen, in this order of precedence: a list marked both constant and retain
// becomes CONSTANT.
std::optional<std::string> qualifierOf(const Element &list)
{
    if (plcopen::reads::constant.call(list).truthy())
        return std::string("CONSTANT");
    if (plcopen::reads::retain.call(list).truthy())
        return std::string("RETAIN");
    if (plcopen::reads::nonretain.call(list).truthy())
        return std::string("NON_RETAIN");
    return std::nullopt;
}

void defaultPrint(const std::string &line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

std::string StringTypeText(const Element &content, const std::string &what)
{
    const std::string kind = plcconv::AsciiUpper(content.getLocalTag());
    // A string without a length stays a bare STRING or WSTRING; a wstring with length 20 becomes
    // WSTRING[20].
    const auto length = plcopen::textOf(content.call("getlength"));
    if (!length)
        return kind;
    // The length enters the program only as a constant, like an array bound.
    if (!generator::IsConstantBound(*length))
        throw PLCGenException("Invalid string length of " + what + " [" + *length + "]");
    return kind + "[" + *length + "]";
}

void ComputedNames::enter(const std::string &name)
{
    // A name entered again keeps its first position and its flag. The size is read before the name
    // is appended, so it equals the index the name gets in m_order.
    if (m_flags.emplace(name, std::make_pair(false, m_order.size())).second)
        m_order.push_back(name);
}

bool ComputedNames::pending(const std::string &name) const
{
    auto it = m_flags.find(name);
    // False for a name that was never entered as well as for one already started, so a caller can
    // ask about any name, such as a library type.
    return it != m_flags.end() && !it->second.first;
}

void ComputedNames::markStarted(const std::string &name)
{
    auto it = m_flags.find(name);
    if (it != m_flags.end())
        it->second.first = true;
}

size_t ComputedNames::position(const std::string &name) const
{
    auto it = m_flags.find(name);
    // An unknown name gets the position after the last one and so sorts behind all known names.
    return it == m_flags.end() ? m_order.size() : it->second.second;
}

// Splits one list into variables without and with an address, as two sections of the same keyword
// and qualifier. Returns false at the first variable without a type and names it in badVariable if
// that is given; out is then unchanged, but onDerived may already have been called for earlier
// variables.
bool ReadVariableList(const Element &list, const std::string &keyword, std::vector<InterfaceSection> &out,
    const std::function<void(const std::string &)> &onDerived, std::string *badVariable,
    const generator::InitialValues *values)
{
    InterfaceSection unlocated {keyword, qualifierOf(list), false, {}};
    InterfaceSection located {keyword, unlocated.qualifier, true, {}};
    const std::vector<Element> variables = plcopen::elementsOf(plcopen::reads::variable.call(list));
    unlocated.variables.reserve(variables.size());
    for (const auto &variable : variables) {
        std::string name = plcopen::textOr(plcopen::reads::name.call(variable));
        const Element content = typeContent(variable);
        if (!content) {
            if (badVariable)
                *badVariable = name;
            return false;
        }
        const std::string kind = content.getLocalTag();
        const bool derived = std::string_view(kind) == "derived";
        std::string type
            = derived ? plcopen::textOr(plcopen::reads::name.call(content)) : typeTextOf(variable, content, kind, name);
        if (derived && onDerived)
            onDerived(type);
        auto address = plcopen::textOf(plcopen::reads::address.call(variable));
        // Of a BOOL without address, an INT at %IW0 and a BOOL without address, the first and
        // third go to one section and the second to the other, each in list order.
        auto &to = (address ? located : unlocated).variables;
        // Must be read before type is moved away below.
        auto initial = initialValueOf(variable, values, type);
        // As queryTypeOf, without copies: only a string with its length keeps
        // a declared type beside the query type.
        std::string queryType, declared;
        // A string of length 20 is stored with type STRING and declared STRING[20]. One without a
        // length leaves declared empty, and declaredType() then falls back to type.
        if (isStringKind(kind)) {
            queryType = plcconv::AsciiUpper(kind);
            if (queryType != type)
                declared = std::move(type);
        } else {
            queryType = std::move(type);
        }
        to.push_back({std::move(queryType), std::move(name), std::move(address), std::move(initial),
            std::move(declared), xmlbinding::sourceLine(variable.node())});
    }
    // The sections are appended only here, after every variable was read, and an empty one is left
    // out. The section without addresses comes first.
    if (!unlocated.variables.empty())
        out.push_back(std::move(unlocated));
    if (!located.variables.empty())
        out.push_back(std::move(located));
    return true;
}

ProgramGenerator::ProgramGenerator(plcconv::PLCControler &controler, const Element &project,
    std::vector<std::string> &errors, std::vector<std::string> &warnings, LineSink print)
    : Controler(controler), Project(project), Errors(errors), Warnings(warnings), m_print(std::move(print))
{
    if (!m_print)
        m_print = defaultPrint;
    // The declaration generator below takes a reference to this model, so the model has to be made
    // first. The callbacks of both capture this object, which therefore must stay at its address.
    m_dataTypes = std::make_unique<generator::ModelDataTypes>(
        Project, [this](const std::string &name) { return Controler.GetBaseType(name); });
    // It writes into Program and shares the started flags, so that a data type requested while
    // another one is being written is also known as started here.
    m_dataTypeDecl = std::make_unique<generator::DataTypeDeclGenerator>(
        *m_dataTypes, Program, [this](const std::string &name) { return DatatypeComputed.pending(name); },
        [this](const std::string &name) { DatatypeComputed.markStarted(name); });
}

void ProgramGenerator::Log(const std::string &text) const
{
    if (m_log)
        m_log(text);
}

void ProgramGenerator::Print(const std::string &line) const { m_print(line); }

std::string ProgramGenerator::ComputeValue(const std::string &value, const std::string &type) const
{
    return m_dataTypeDecl->ComputeValue(value, type);
}

const generator::InitialValues &ProgramGenerator::Values() const { return m_dataTypeDecl->Values(); }

// Reports an unusable configuration in Errors and returns instead of throwing, so generation goes
// on with no global variables collected here.
void ProgramGenerator::CollectGlobalVar()
{
    const auto configurations = plcopen::elementsOf(Project.call("getconfigurations"));
    if (configurations.empty()) {
        Errors.push_back("The project has no configuration!");
        return;
    }
    if (configurations.size() != 1) {
        Errors.push_back("Only one configuration is supported!");
        return;
    }
    const auto resources = plcopen::elementsOf(configurations.front().call("getresource"));
    if (resources.size() != 1) {
        Errors.push_back("Only one resource is supported!");
        return;
    }
    std::vector<InterfaceSection> sections;
    for (const auto &list : plcopen::elementsOf(resources.front().call("getglobalVars"))) {
        // A variable without type is reported when the resource is written.
        if (!ReadVariableList(list, "VAR_GLOBAL", sections, {}, nullptr, &m_dataTypeDecl->Values()))
            return;
    }
    // Assigned only once all lists were read: a failure in a later list does not leave a part of
    // the variables behind.
    globalvars = std::move(sections);
}

void ProgramGenerator::GenerateDataType(const std::string &name) { m_dataTypeDecl->GenerateDataType(name); }

void ProgramGenerator::GeneratePouProgram(const std::string &pouName)
{
    // Unknown names and POUs already started return here, so callers may request the same POU as
    // often as they like.
    if (!PouComputed.pending(pouName))
        return;
    // Marked before the body is generated: a request for this POU from its own body, or through a
    // cycle of POUs, then ends at the test above instead of recursing without end.
    PouComputed.markStarted(pouName);
    const Element pou = Controler.GetPou(pouName);
    if (!pou)
        throw PLCGenException("pou[" + pouName + "] Duplicate POU name");
    // The attribute as written: a type outside the schema's list is reported
    // here, located, rather than by the model's value check.
    const std::string type = pou.attribute("pouType").value_or("");
    const auto keyword = PouTypeName(type);
    if (!keyword)
        throw PLCGenException("pou[" + pouName + "] Undefined pou type[" + type + "]");
    PouProgramGenerator generator(*this, plcopen::textOr(plcopen::reads::name.call(pou)), *keyword, Errors, Warnings);
    // POUs requested while this body is generated append their chunks first, and this POU's chunks
    // are added only afterwards. A POU thus follows the ones it requested, except in a cycle.
    auto [chunks, ids] = generator.GenerateProgram(pou);
    // Direct appending is right only while Program is empty. Chunks still waiting there have to
    // reach the text first, so otherwise the new ones queue behind them and FlushText writes both
    // in order.
    if (m_text && Program.empty()) {
        // Only the text is kept: no need to move the chunks into Program first.
        for (const auto &chunk : chunks)
            m_text->append(chunk.text);
    } else if (Program.empty()) {
        // The first POU's chunks, often the largest, are taken over, not moved one by one.
        Program = std::move(chunks);
    } else {
        Program.insert(Program.end(), std::make_move_iterator(chunks.begin()), std::make_move_iterator(chunks.end()));
    }
    ActSeq[pouName] = std::move(ids);
    FlushText();
}

void ProgramGenerator::FlushText()
{
    // Without a text target Program itself is the result and must keep its chunks.
    if (!m_text)
        return;
    for (const auto &chunk : Program)
        m_text->append(chunk.text);
    Program.clear();
}

void ProgramGenerator::GeneratePouProgramInText(const std::string &text)
{
    // One pass over the text per name length, so the cost does not grow
    // with the number of POUs.
    std::vector<std::string> found;
    // The keys of m_pouWords are upper case and the text is compared as given, so a lower-case
    // spelling in the text is not found.
    const size_t n = text.size();
    for (size_t p = 0; p < n; ++p) {
        // A name can start only at the beginning of the text or after a separator. For a POU Fb1
        // in "A := FB1(X);" position 5 qualifies, length 3 ends before the bracket, and "FB1" is
        // looked up.
        if (p > 0 && !isSeparator(text[p - 1]))
            continue;
        for (size_t length : m_pouWordLengths) {
            // The first test skips lengths that run past the end, and the second reads the
            // character after the word only when there is one.
            if (p + length > n || (p + length < n && !isSeparator(text[p + length])))
                continue;
            auto it = m_pouWords.find(text.substr(p, length));
            if (it != m_pouWords.end())
                found.insert(found.end(), it->second.begin(), it->second.end());
        }
    }
    // Sorting by position generates the POUs in project order, not in the order of their mention.
    // It also brings repeated names together, which std::unique needs, as each name has its own
    // position.
    std::sort(found.begin(), found.end(), [this](const std::string &a, const std::string &b) {
        return PouComputed.position(a) < PouComputed.position(b);
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const auto &name : found)
        GeneratePouProgram(name);
}

// The name parameter is the getter to call, since the variables of VAR_CONFIG carry an instance
// path instead of a plain name.
GlobalVariable ProgramGenerator::ReadGlobalVariable(const Element &variable, const std::string &where, const char *name)
{
    GlobalVariable v;
    v.name = plcopen::textOr(variable.call(name));
    const Element content = typeContent(variable);
    if (!content)
        throw PLCGenException(where + " Variable[" + v.name + "] has no type");
    const std::string kind = content.getLocalTag();
    // type is what the declaration shows, valueType what values are rendered for: for a string of
    // length 20 they are STRING[20] and STRING.
    v.type = typeTextOf(variable, content, kind, v.name);
    if (kind == "derived") {
        v.valueType = plcopen::textOr(plcopen::reads::name.call(content));
        // Requested so that a derived type still pending is generated before its values are
        // rendered.
        GenerateDataType(v.valueType);
    } else {
        v.valueType = queryTypeOf(kind, v.type);
    }
    v.address = plcopen::textOf(plcopen::reads::address.call(variable));
    v.initial = initialValueOf(variable, &m_dataTypeDecl->Values(), v.type);
    // The rendered form is tested, as that is what has to be constant, but the message shows the
    // value before rendering.
    if (v.initial && !generator::IsConstantExpression(ComputeValue(*v.initial, v.valueType)))
        throw PLCGenException(where + " Invalid initial value of variable " + v.name + " [" + *v.initial + "]");
    return v;
}

std::vector<GlobalVarList> ProgramGenerator::ReadGlobalLists(const Value &lists, const std::string &where)
{
    std::vector<GlobalVarList> out;
    for (const auto &list : plcopen::elementsOf(lists)) {
        GlobalVarList l;
        // All three flags are recorded as they are, with no precedence among them, unlike in
        // qualifierOf.
        l.constant = plcopen::reads::constant.call(list).truthy();
        l.retain = plcopen::reads::retain.call(list).truthy();
        l.nonretain = plcopen::reads::nonretain.call(list).truthy();
        for (const auto &variable : plcopen::elementsOf(plcopen::reads::variable.call(list)))
            l.variables.push_back(ReadGlobalVariable(variable, where));
        out.push_back(std::move(l));
    }
    return out;
}

ResourceRecord ProgramGenerator::ReadResource(const Element &resource, const std::string &configName)
{
    ResourceRecord r;
    r.name = plcopen::textOr(plcopen::reads::name.call(resource));
    r.globalVars = ReadGlobalLists(resource.call("getglobalVars"), "resource[" + configName + "." + r.name + "]");
    auto lineOf = [](const Element &e) { return e.isNull() ? 0 : xmlbinding::sourceLine(e.node()); };
    // Looks for the type among the project's POUs first, so a POU of the project hides a library
    // block of the same name. A type found in neither place throws with the line of the instance.
    auto instanceOf = [&](const Element &e) {
        ProgramInstance inst {plcopen::textOr(plcopen::reads::name.call(e)), plcopen::textOr(plcopen::reads::typeName.call(e))};
        inst.line = lineOf(e);
        // the project's POU, else a block of the libraries
        const Element pou = Controler.GetPou(inst.typeName);
        if (!pou.isNull())
            inst.typeKind = plcopen::textOr(pou.call("getpouType"));
        else if (auto block = Controler.GetBlockType(inst.typeName))
            inst.typeKind = block->type;
        else
            throw PLCGenException("line " + std::to_string(inst.line) + ": resource[" + configName + "." + r.name
                + "] Program instance [" + inst.name + "] has the type [" + inst.typeName
                + "], which is no program of the project or its libraries");
        return inst;
    };
    for (const auto &task : plcopen::elementsOf(resource.call("gettask"))) {
        TaskRecord t;
        t.name = plcopen::textOr(plcopen::reads::name.call(task));
        t.line = lineOf(task);
        t.single = plcopen::textOf(task.call("getsingle"));
        t.interval = plcopen::textOf(task.call("getinterval"));
        const Value priority = task.call("getpriority");
        // A missing priority, or one that is no integer, counts as 0.
        t.priority = priority.isInt() ? static_cast<long long>(priority.toInt()) : 0;
        for (const auto &instance : plcopen::elementsOf(task.call("getpouInstance")))
            t.instances.push_back(instanceOf(instance));
        r.tasks.push_back(std::move(t));
    }
    // Instances directly under the resource belong to no task and are kept apart from those read
    // with the tasks.
    for (const auto &instance : plcopen::elementsOf(resource.call("getpouInstance")))
        r.instances.push_back(instanceOf(instance));
    return r;
}

ValueRenderer ProgramGenerator::Renderer() const
{
    // Captures this generator, so the renderer must not outlive it.
    return [this](const std::string &value, const std::string &type) { return ComputeValue(value, type); };
}

// Reads the whole configuration into a record before any text is made, so a variable without a
// type throws before a chunk of it exists.
ChunkList ProgramGenerator::GenerateConfiguration(const Element &configuration)
{
    ConfigurationRecord record;
    record.name = plcopen::textOr(plcopen::reads::name.call(configuration));
    const std::string where = "config[" + record.name + "]";
    record.globalVars = ReadGlobalLists(configuration.call("getglobalVars"), where);
    // Addresses and initial values of the instances' variables (VAR_CONFIG).
    for (const auto &variable : plcopen::childrenOf(plcopen::childOf(configuration, "configVars"), "configVariable"))
        record.configVariables.push_back(ReadGlobalVariable(variable, where, "getinstancePathAndName"));
    if (!plcopen::childrenOf(plcopen::childOf(configuration, "accessVars"), "accessVariable").empty())
        Warnings.push_back(where + " Access variables (accessVars) are left out: they are not supported");
    // Extra variables of the controller join the last list (a new one when
    // there is none) and take its option.
    const auto extra = Controler.GetConfigurationExtraVariables();
    // The loop below adds to the last list and back() needs one to exist; without extra variables
    // no empty list is made.
    if (!extra.empty() && record.globalVars.empty())
        record.globalVars.emplace_back();
    for (const auto &variable : extra)
        record.globalVars.back().variables.push_back(ReadGlobalVariable(variable, where));
    for (const auto &resource : plcopen::elementsOf(configuration.call("getresource")))
        record.resources.push_back(ReadResource(resource, record.name));
    // The qualification is needed: the member of the same name hides the free function that lays
    // out the record.
    return plcgen::GenerateConfiguration(record, Renderer());
}

ChunkList ProgramGenerator::GenerateResource(const Element &resource, const std::string &configName)
{
    return plcgen::GenerateResource(ReadResource(resource, configName), configName, Renderer());
}

// Serves one run per object, as started flags and collected names are not reset. The names must
// all be entered before the first item is generated, because a name not entered yet would not
// count as pending.
void ProgramGenerator::GenerateProgram(const LineSink &log)
{
    m_log = log;
    // Runs before anything is collected, so a refused project has produced no text.
    RefuseForeignElements(Project);
    Log("Collecting data types");
    for (const auto &dataType : plcopen::elementsOf(Project.call("getdataTypes")))
        DatatypeComputed.enter(plcopen::textOr(plcopen::reads::name.call(dataType)));
    Log("Collecting POUs");
    for (const auto &pou : plcopen::elementsOf(Project.call("getpous"))) {
        const std::string name = plcopen::textOr(plcopen::reads::name.call(pou));
        PouComputed.enter(name);
    }
    for (const auto &name : PouComputed.names()) {
        // POU names that differ only in case share one key: Fb1 and FB1 both stand under FB1, and
        // a mention of it requests both. Each length is kept once, so the search tries it once per
        // position.
        auto &names = m_pouWords[plcconv::AsciiUpper(name)];
        names.push_back(name);
        if (std::find(m_pouWordLengths.begin(), m_pouWordLengths.end(), name.size()) == m_pouWordLengths.end())
            m_pouWordLengths.push_back(name.size());
    }
    Log("Collecting global vars");
    // Has to precede the POUs, whose bodies may ask for the types of global variables.
    CollectGlobalVar();
    if (!DatatypeComputed.empty()) {
        // Opened only when there are data types, so no empty TYPE block is written. It stays open
        // across the loop, as types requested by others also write into Program.
        Program.push_back({"TYPE\n", {}});
        const auto names = DatatypeComputed.names();
        // Types already started by an earlier one need no second declaration; their flags tell the
        // declaration generator so.
        for (const auto &name : names) {
            Log("Generate Data Type " + name);
            GenerateDataType(name);
        }
        Program.push_back({"END_TYPE\n\n", {}});
        // Empties Program when a text target is set, so that the chunks of the first POU can take
        // the direct way into the text.
        FlushText();
    }
    const auto pous = PouComputed.names();
    // Follows project order, but a POU that an earlier one requested is already started and is
    // skipped.
    for (const auto &name : pous) {
        Log("Generate POU " + name);
        GeneratePouProgram(name);
    }
    // Printed after the loop, when the statement ids of every generated POU have been entered.
    Print(ActSeq.text());
    Log("Generate Config(s)");
    for (const auto &configuration : plcopen::elementsOf(Project.call("getconfigurations"))) {
        ChunkList chunks = GenerateConfiguration(configuration);
        Program.insert(Program.end(), std::make_move_iterator(chunks.begin()), std::make_move_iterator(chunks.end()));
    }
    // The chunks of the configurations bypass GeneratePouProgram and its flush, so without this
    // call they would never reach the text target.
    FlushText();
}

} // namespace plcgen
