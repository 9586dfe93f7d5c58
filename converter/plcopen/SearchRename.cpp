#define PCRE2_CODE_UNIT_WIDTH 8
#include "SearchRename.h"

#include "ModelSupport.h"

#include "ElementClass.h"
#include "Errors.h"
#include "Regex.h"

#include <pcre2.h>

#include <cctype>

namespace plcopen {

using xmlbinding::Args;
using xmlbinding::List;
using xmlbinding::ValueError;

// ---------------------------------------------------------------- expressions

SearchRegex::SearchRegex(const std::string &pattern, bool caseless, bool literal)
    : m_pattern(literal ? EscapeRegex(pattern) : pattern)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    uint32_t options = PCRE2_UTF | PCRE2_UCP;
    if (caseless)
        options |= PCRE2_CASELESS;
    pcre2_code *code = pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(m_pattern.data()), m_pattern.size(), options, &error, &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(error, buffer, sizeof buffer);
        throw ValueError(std::string(reinterpret_cast<char *>(buffer)) + " at position " + std::to_string(offset));
    }
    m_code = code;
}

SearchRegex::~SearchRegex() { pcre2_code_free(static_cast<pcre2_code *>(m_code)); }

std::optional<SearchRegex::Match> SearchRegex::find(const std::string &text, size_t from, bool anchored) const
{
    auto *code = static_cast<pcre2_code *>(m_code);
    pcre2_match_data *md = pcre2_match_data_create_from_pattern(code, nullptr);
    int rc = pcre2_match(
        code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, anchored ? PCRE2_ANCHORED : 0, md, nullptr);
    std::optional<Match> out;
    if (rc >= 0) {
        Match m;
        PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md);
        m.start = ov[0];
        m.end = ov[1];
        uint32_t capture = 0;
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &capture);
        for (uint32_t i = 0; i <= capture && i < pcre2_get_ovector_count(md); ++i) {
            if (ov[2 * i] == PCRE2_UNSET)
                m.groups.push_back(std::nullopt);
            else
                m.groups.push_back(text.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
        }
        out = std::move(m);
    } else if (rc != PCRE2_ERROR_NOMATCH) {
        pcre2_match_data_free(md);
        throw ValueError("regular expression failed on the text (" + std::to_string(rc) + ")");
    }
    pcre2_match_data_free(md);
    return out;
}

std::string EscapeRegex(const std::string &text)
{
    std::string out;
    for (unsigned char c : text) {
        // Non-ASCII bytes are literal; escaping an ASCII letter or digit could
        // make it a class, so only punctuation and blanks get a backslash.
        if (c < 0x80 && !std::isalnum(c))
            out += '\\';
        out += char(c);
    }
    return out;
}

namespace {

// ---------------------------------------------------------------- helpers

// Scalars only: a list or element where a text belongs is a caller's fault.
std::optional<std::string> scalarText(const Value &v)
{
    if (v.isNone() || v.isText() || v.isInt() || v.isBool() || v.isFloat())
        return plcopen::textOf(v);
    throw ValueError("expected a text, got " + v.repr());
}

Element content(const Element &e)
{
    Value v = e.call("getcontent");
    return v.isElement() ? v.toElement() : Element();
}

Value searchIn(const Element &e, const Value &criteria, const List &path)
{
    if (e.isNull())
        return Value(List {});
    return e.call("Search", {criteria, Value(path)});
}

const Value &criteriaField(const Value &criteria, const std::string &key)
{
    if (!criteria.isRecord() || !criteria.toRecord()->has(key))
        throw xmlbinding::LookupError("search criteria without \"" + key + "\"");
    return criteria.toRecord()->get(key);
}

SearchRegexPtr regexOf(const Value &v)
{
    if (auto r = v.as<SearchRegex>())
        return r;
    // A model compiled by the binding's own expression class works as well.
    if (auto r = v.as<xmlbinding::Regex>())
        return std::make_shared<const SearchRegex>(r->pattern(), false);
    throw ValueError("the address model is not a compiled expression");
}

std::string kindWord(const std::string &listName)
{
    if (listName == "inputVars")
        return "var_input";
    if (listName == "outputVars")
        return "var_output";
    if (listName == "inOutVars")
        return "var_inout";
    return "var_local";
}

// Results of one text tested as a whole under `path` (no field item).
List searchText(const Value &text, const Value &criteria, const List &path)
{
    List out;
    if (text.isNone())
        return out;
    for (const TextMatch &m : TestTextElement(text, criteria))
        out.push_back(MakeSearchResult(path, m));
    return out;
}

std::vector<Element> globalVariables(const Element &owner)
{
    std::vector<Element> out;
    for (const Element &list : childrenOf(owner, "globalVars"))
        for (const Element &v : childrenOf(list, "variable"))
            out.push_back(v);
    return out;
}

void renameGlobals(const Element &owner, const Value &oldName, const Value &newName)
{
    for (const Element &v : globalVariables(owner)) {
        Value address = v.call("getaddress");
        if (address.isNone())
            continue;
        if (NamesMatch(scalarText(address), scalarText(oldName)))
            v.call("setaddress", {newName});
        if (NamesMatch(scalarText(v.call("getname")), scalarText(oldName)))
            v.call("setname", {newName});
    }
}

void readdressGlobals(const Element &owner, const Value &model, const std::string &newLeading)
{
    for (const Element &v : globalVariables(owner)) {
        auto address = scalarText(v.call("getaddress"));
        if (address)
            v.call("setaddress", {Value(update_address(*address, model, newLeading))});
    }
}

template<typename Pred> void removeGlobals(const Element &owner, Pred removes)
{
    for (const Element &list : childrenOf(owner, "globalVars")) {
        std::vector<Element> vars = childrenOf(list, "variable");
        for (auto it = vars.rbegin(); it != vars.rend(); ++it) {
            auto address = scalarText(it->call("getaddress"));
            if (address && removes(*address))
                list.remove(*it);
        }
    }
}

std::vector<Element> projectPous(const Element &project)
{
    return childrenOf(childOf(childOf(project, "types"), "pous"), "pou");
}

std::vector<Element> projectDataTypes(const Element &project)
{
    return childrenOf(childOf(childOf(project, "types"), "dataTypes"), "dataType");
}

std::vector<Element> projectConfigurations(const Element &project)
{
    return childrenOf(childOf(childOf(project, "instances"), "configurations"), "configuration");
}

// A resource's name joined with its configuration's: "R::conf::res".
std::string configurationNameOf(const List &prefix)
{
    if (prefix.empty() || !prefix.back().isText())
        return {};
    const std::string &tag = prefix.back().toText();
    size_t first = tag.find("::");
    if (first == std::string::npos)
        return {};
    size_t second = tag.find("::", first + 2);
    return tag.substr(first + 2, second == std::string::npos ? std::string::npos : second - first - 2);
}

List searchConfigurationResource(const Element &e, const Value &criteria, const List &path)
{
    List out = _Search({{"name", e.call("getname")}}, criteria, path);
    long k = 0;
    for (const Element &list : childrenOf(e, "globalVars")) {
        std::vector<Element> vars = childrenOf(list, "variable");
        long n = long(vars.size());
        for (const char *modifier : {"constant", "retain", "nonretain"}) {
            if (!list.call(std::string("get") + modifier).truthy())
                continue;
            std::string word = std::string(modifier) == "nonretain" ? "non_retain" : modifier;
            for (const TextMatch &m : TestTextElement(Value(word), criteria))
                out.push_back(MakeSearchResult(
                    extended(path, {Value("var_local"), Value(List {Value(k), Value(k + n)}), Value(word)}), m));
        }
        for (const Element &v : vars) {
            appendAll(out, searchIn(v, criteria, extended(path, {Value("var_local"), Value(k)})));
            ++k;
        }
    }
    return out;
}

// The POU's variable lists, or none without an interface.
std::vector<Element> pouVariableLists(const Element &pou)
{
    Element iface = childOf(pou, "interface");
    if (iface.isNull())
        return {};
    return elementsOf(iface.call("getcontent"));
}

std::vector<Element> pouParts(const Element &pou, const std::string &container, const std::string &name)
{
    return childrenOf(childOf(pou, container), name);
}

template<typename Fn> void forPouBodies(const Element &pou, Fn fn)
{
    std::vector<Element> bodies = childrenOf(pou, "body");
    if (!bodies.empty())
        fn(bodies.front());
    for (const Element &a : pouParts(pou, "actions", "action"))
        fn(a);
    for (const Element &t : pouParts(pou, "transitions", "transition"))
        fn(t);
}

// ---------------------------------------------------------------- operations

using Op = xmlbinding::Function;

Value ftRename(const Args &a)
{
    Element e = a.at(0).toElement();
    auto text = scalarText(e.call("getanyText"));
    auto oldName = scalarText(arg(a, 1)), newName = scalarText(arg(a, 2));
    if (!text)
        return {};
    if (oldName && !oldName->empty())
        e.call("setanyText", {Value(RenameInText(*text, *oldName, newName.value_or("")))});
    return {};
}

Value ftReaddress(const Args &a)
{
    Element e = a.at(0).toElement();
    auto text = scalarText(e.call("getanyText"));
    if (text)
        e.call("setanyText", {Value(ReaddressInText(*text, arg(a, 1), scalarText(arg(a, 2)).value_or("")))});
    return {};
}

Value ftHasblock(const Args &a)
{
    auto text = scalarText(a.at(0).toElement().call("getanyText"));
    auto block = scalarText(arg(a, 1));
    return Value(text && block && !block->empty() && WordInText(*text, *block));
}

Value ftSearch(const Args &a)
{
    return Value(searchText(a.at(0).toElement().call("getanyText"), arg(a, 1), pathOf(arg(a, 2))));
}

void forProject(const Element &project, const std::function<void(const Element &)> &pous,
    const std::function<void(const Element &)> &configurations)
{
    for (const Element &p : projectPous(project))
        pous(p);
    for (const Element &c : projectConfigurations(project))
        configurations(c);
}

Value projectRename(const Args &a)
{
    Element e = a.at(0).toElement();
    Args args {arg(a, 1), arg(a, 2)};
    for (const Element &d : projectDataTypes(e))
        d.call("updateElementName", args);
    forProject(
        e, [&](const Element &p) { p.call("updateElementName", args); },
        [&](const Element &c) { c.call("updateElementName", args); });
    return {};
}

Value projectReaddress(const Args &a)
{
    Element e = a.at(0).toElement();
    Args args {AddressModelValue(scalarText(arg(a, 1)).value_or("")), arg(a, 2)};
    forProject(
        e, [&](const Element &p) { p.call("updateElementAddress", args); },
        [&](const Element &c) { c.call("updateElementAddress", args); });
    return {};
}

Value projectRemoveByAddress(const Args &a)
{
    Args args {arg(a, 1)};
    forProject(
        a.at(0).toElement(), [&](const Element &p) { p.call("removeVariableByAddress", args); },
        [&](const Element &c) { c.call("removeVariableByAddress", args); });
    return {};
}

Value projectRemoveByFilter(const Args &a)
{
    Args args {AddressModelValue(scalarText(arg(a, 1)).value_or(""))};
    forProject(
        a.at(0).toElement(), [&](const Element &p) { p.call("removeVariableByFilter", args); },
        [&](const Element &c) { c.call("removeVariableByFilter", args); });
    return {};
}

Value projectSearch(const Args &a)
{
    Element e = a.at(0).toElement();
    List path = pathOf(arg(a, 2));
    List out;
    appendAll(out, searchIn(childOf(e, "types"), arg(a, 1), path));
    for (const Element &c : projectConfigurations(e))
        appendAll(out, searchIn(c, arg(a, 1), path));
    return Value(out);
}

Value typesSearch(const Args &a)
{
    Element e = a.at(0).toElement();
    List path = pathOf(arg(a, 2));
    List out;
    for (const Element &d : childrenOf(childOf(e, "dataTypes"), "dataType"))
        appendAll(out, searchIn(d, arg(a, 1), path));
    for (const Element &p : childrenOf(childOf(e, "pous"), "pou"))
        appendAll(out, searchIn(p, arg(a, 1), path));
    return Value(out);
}

Value baseTypeRename(const Args &a)
{
    Element base = childOf(a.at(0).toElement(), "baseType");
    if (!base.isNull())
        base.call("updateElementName", {arg(a, 1), arg(a, 2)});
    return {};
}

Value typeDescriptionRename(const Args &a)
{
    Element c = content(a.at(0).toElement());
    if (c.isNull())
        return {};
    std::string tag = c.getLocalTag();
    if (tag == "derived" || tag == "array" || tag == "subrangeSigned" || tag == "subrangeUnsigned")
        c.call("updateElementName", {arg(a, 1), arg(a, 2)});
    else if (tag == "struct")
        for (const Element &member : childrenOf(c, "variable")) {
            Element type = childOf(member, "type");
            if (!type.isNull())
                type.call("updateElementName", {arg(a, 1), arg(a, 2)});
        }
    return {};
}

Value derivedRename(const Args &a)
{
    Element e = a.at(0).toElement();
    if (NamesMatch(scalarText(e.call("getname")), scalarText(arg(a, 1))))
        e.call("setname", {arg(a, 2)});
    return {};
}

Value nothing(const Args &) { return {}; }

Value declarationSearch(const Args &a)
{
    Element e = a.at(0).toElement();
    const Value &criteria = arg(a, 1);
    if (!FilterAdmits(criteria, "datatype"))
        return Value(List {});
    List path = extended(pathOf(arg(a, 2)), {Value("D::" + scalarText(e.call("getname")).value_or(""))});
    List out = _Search({{"name", e.call("getname")}}, criteria, path);
    appendAll(out, searchIn(childOf(e, "baseType"), criteria, path));
    Element initial = childOf(e, "initialValue");
    if (!initial.isNull())
        appendAll(out, Value(_Search({{"initial", initial.call("getvalue")}}, criteria, path)));
    return Value(out);
}

Value typeDescriptionSearch(const Args &a)
{
    Element c = content(a.at(0).toElement());
    const Value &criteria = arg(a, 1);
    List path = pathOf(arg(a, 2));
    if (c.isNull())
        return Value(List {});
    std::string tag = c.getLocalTag();
    if (tag == "derived" || tag == "array" || tag == "enum" || tag == "subrangeSigned" || tag == "subrangeUnsigned")
        return searchIn(c, criteria, extended(path, {Value("base")}));
    if (tag == "struct") {
        List out;
        long i = 0;
        for (const Element &member : childrenOf(c, "variable"))
            appendAll(out, searchIn(member, criteria, extended(path, {Value("struct"), Value(i++)})));
        return Value(out);
    }
    std::string base = (tag == "string" || tag == "wstring") ? (tag == "string" ? "STRING" : "WSTRING") : tag;
    return Value(_Search({{"base", Value(base)}}, criteria, path));
}

Value derivedSearch(const Args &a)
{
    return Value(searchText(a.at(0).toElement().call("getname"), arg(a, 1), pathOf(arg(a, 2))));
}

Value arraySearch(const Args &a)
{
    Element e = a.at(0).toElement();
    List path = pathOf(arg(a, 2));
    List out;
    appendAll(out, searchIn(childOf(e, "baseType"), arg(a, 1), path));
    long i = 0;
    for (const Element &d : childrenOf(e, "dimension"))
        appendAll(out,
            Value(_Search({{"lower", d.call("getlower")}, {"upper", d.call("getupper")}}, arg(a, 1),
                extended(path, {Value("range"), Value(i++)}))));
    return Value(out);
}

Value subrangeSearch(const Args &a)
{
    Element e = a.at(0).toElement();
    List path = pathOf(arg(a, 2));
    List out;
    appendAll(out, searchIn(childOf(e, "baseType"), arg(a, 1), path));
    Element range = childOf(e, "range");
    if (!range.isNull())
        appendAll(out,
            Value(_Search({{"lower", range.call("getlower")}, {"upper", range.call("getupper")}}, arg(a, 1), path)));
    return Value(out);
}

Value enumSearch(const Args &a)
{
    Element e = a.at(0).toElement();
    List path = pathOf(arg(a, 2));
    List out;
    long i = 0;
    for (const Element &v : childrenOf(childOf(e, "values"), "value")) {
        List p = extended(path, {Value("value"), Value(i++)});
        appendAll(out, Value(searchText(v.call("getname"), arg(a, 1), p)));
    }
    return Value(out);
}

Value configurationRename(const Args &a)
{
    Element e = a.at(0).toElement();
    renameGlobals(e, arg(a, 1), arg(a, 2));
    for (const Element &r : childrenOf(e, "resource"))
        r.call("updateElementName", {arg(a, 1), arg(a, 2)});
    return {};
}

Value configurationReaddress(const Args &a)
{
    Element e = a.at(0).toElement();
    readdressGlobals(e, arg(a, 1), scalarText(arg(a, 2)).value_or(""));
    for (const Element &r : childrenOf(e, "resource"))
        r.call("updateElementAddress", {arg(a, 1), arg(a, 2)});
    return {};
}

Value resourceRename(const Args &a)
{
    Element e = a.at(0).toElement();
    renameGlobals(e, arg(a, 1), arg(a, 2));
    for (const Element &i : childrenOf(e, "pouInstance"))
        i.call("updateElementName", {arg(a, 1), arg(a, 2)});
    for (const Element &t : childrenOf(e, "task"))
        t.call("updateElementName", {arg(a, 1), arg(a, 2)});
    return {};
}

Value resourceReaddress(const Args &a)
{
    Element e = a.at(0).toElement();
    readdressGlobals(e, arg(a, 1), scalarText(arg(a, 2)).value_or(""));
    for (const Element &t : childrenOf(e, "task"))
        t.call("updateElementAddress", {arg(a, 1), arg(a, 2)});
    return {};
}

Value removeGlobalsByAddress(const Args &a)
{
    auto address = scalarText(arg(a, 1));
    removeGlobals(a.at(0).toElement(), [&](const std::string &s) { return address && s == *address; });
    return {};
}

Value removeGlobalsByFilter(const Args &a)
{
    Value model = arg(a, 1);
    removeGlobals(a.at(0).toElement(), [&](const std::string &s) { return AddressPassesModel(s, model); });
    return {};
}

Value configurationSearch(const Args &a)
{
    Element e = a.at(0).toElement();
    const Value &criteria = arg(a, 1);
    List path = extended(pathOf(arg(a, 2)), {Value("C::" + scalarText(e.call("getname")).value_or(""))});
    if (!FilterAdmits(criteria, "configuration"))
        return Value(List {});
    List out = searchConfigurationResource(e, criteria, path);
    for (const Element &r : childrenOf(e, "resource"))
        appendAll(out, searchIn(r, criteria, path));
    return Value(out);
}

Value resourceSearch(const Args &a)
{
    Element e = a.at(0).toElement();
    const Value &criteria = arg(a, 1);
    List prefix = pathOf(arg(a, 2));
    std::string configuration = configurationNameOf(prefix);
    List path = prefix;
    if (!path.empty())
        path.pop_back();
    path.push_back(Value("R::" + configuration + "::" + scalarText(e.call("getname")).value_or("")));
    List out = searchConfigurationResource(e, criteria, path);
    long t = 0, m = 0;
    for (const Element &task : childrenOf(e, "task")) {
        std::vector<TextMatch> taskName;
        if (auto name = scalarText(task.call("getname")))
            taskName = TestTextElement(Value(*name), criteria);
        for (const TextMatch &match : taskName)
            out.push_back(MakeSearchResult(extended(path, {Value("task"), Value(t), Value("name")}), match));
        appendAll(out, searchIn(task, criteria, extended(path, {Value("task"), Value(t)})));
        ++t;
        for (const Element &instance : childrenOf(task, "pouInstance")) {
            appendAll(out, searchIn(instance, criteria, extended(path, {Value("instance"), Value(m)})));
            for (const TextMatch &match : taskName)
                out.push_back(MakeSearchResult(extended(path, {Value("instance"), Value(m), Value("task")}), match));
            ++m;
        }
    }
    for (const Element &instance : childrenOf(e, "pouInstance"))
        appendAll(out, searchIn(instance, criteria, extended(path, {Value("instance"), Value(m++)})));
    return Value(out);
}

Value taskRename(const Args &a)
{
    Element e = a.at(0).toElement();
    auto oldName = scalarText(arg(a, 1));
    if (NamesMatch(scalarText(e.call("getsingle")), oldName))
        e.call("setsingle", {arg(a, 2)});
    if (NamesMatch(scalarText(e.call("getinterval")), oldName))
        e.call("setinterval", {arg(a, 2)});
    for (const Element &i : childrenOf(e, "pouInstance"))
        i.call("updateElementName", {arg(a, 1), arg(a, 2)});
    return {};
}

Value taskReaddress(const Args &a)
{
    Element e = a.at(0).toElement();
    std::string newLeading = scalarText(arg(a, 2)).value_or("");
    for (const char *field : {"single", "interval"})
        if (auto v = scalarText(e.call(std::string("get") + field)))
            e.call(std::string("set") + field, {Value(update_address(*v, arg(a, 1), newLeading))});
    return {};
}

Value taskSearch(const Args &a)
{
    Element e = a.at(0).toElement();
    return Value(_Search(
        {{"single", e.call("getsingle")}, {"interval", e.call("getinterval")}, {"priority", e.call("getpriority")}},
        arg(a, 1), pathOf(arg(a, 2))));
}

Value instanceRename(const Args &a)
{
    Element e = a.at(0).toElement();
    if (NamesMatch(scalarText(e.call("gettypeName")), scalarText(arg(a, 1))))
        e.call("settypeName", {arg(a, 2)});
    return {};
}

Value instanceSearch(const Args &a)
{
    Element e = a.at(0).toElement();
    return Value(_Search({{"name", e.call("getname")}, {"type", e.call("gettypeName")}}, arg(a, 1), pathOf(arg(a, 2))));
}

Value variableSearch(const Args &a)
{
    Element e = a.at(0).toElement();
    const Value &criteria = arg(a, 1);
    List path = pathOf(arg(a, 2));
    Value type = e.hasOperation("gettypeAsText") ? e.call("gettypeAsText") : Value();
    List out
        = _Search({{"name", e.call("getname")}, {"type", type}, {"location", e.call("getaddress")}}, criteria, path);
    Element initial = childOf(e, "initialValue");
    if (!initial.isNull())
        appendAll(out, Value(_Search({{"initial value", initial.call("getvalue")}}, criteria, path)));
    Element doc = childOf(e, "documentation");
    if (!doc.isNull())
        appendAll(out, searchIn(doc, criteria, extended(path, {Value("documentation")})));
    return Value(out);
}

// POU: search, rename, readdress and removal.

Value pouSearch(const Args &a)
{
    Element e = a.at(0).toElement();
    const Value &criteria = arg(a, 1);
    List path = pathOf(arg(a, 2));
    criteriaField(criteria, "filter");
    if (!FilterAdmits(criteria, scalarText(e.call("getpouType")).value_or("")))
        return Value(List {});
    if (path.empty())
        path.push_back(Value("P::" + scalarText(e.call("getname")).value_or("")));
    List out = _Search({{"name", e.call("getname")}}, criteria, path);
    long number = 0;
    for (const Element &list : pouVariableLists(e)) {
        std::string kind = kindWord(list.getLocalTag());
        std::vector<Element> vars = childrenOf(list, "variable");
        long n = long(vars.size());
        for (const char *modifier : {"constant", "retain", "nonretain"}) {
            if (!list.call(std::string("get") + modifier).truthy())
                continue;
            std::string word = std::string(modifier) == "nonretain" ? "non_retain" : modifier;
            for (const TextMatch &m : TestTextElement(Value(word), criteria))
                out.push_back(MakeSearchResult(
                    extended(path, {Value(kind), Value(List {Value(number), Value(number + n)}), Value(word)}), m));
            break;
        }
        for (const Element &v : vars)
            appendAll(out, searchIn(v, criteria, extended(path, {Value(kind), Value(number++)})));
    }
    forPouBodies(e, [&](const Element &part) { appendAll(out, searchIn(part, criteria, path)); });
    return Value(out);
}

Value pouRename(const Args &a)
{
    Element e = a.at(0).toElement();
    auto oldName = scalarText(arg(a, 1));
    for (const Element &list : pouVariableLists(e))
        for (const Element &v : childrenOf(list, "variable")) {
            if (!v.call("getaddress").isNone()) {
                if (NamesMatch(scalarText(v.call("getaddress")), oldName))
                    v.call("setaddress", {arg(a, 2)});
                if (NamesMatch(scalarText(v.call("getname")), oldName))
                    v.call("setname", {arg(a, 2)});
            }
            Element type = childOf(v, "type");
            Element derived = type.isNull() ? Element() : content(type);
            if (!derived.isNull() && derived.getLocalTag() == "derived"
                && NamesMatch(scalarText(derived.call("getname")), oldName))
                derived.call("setname", {arg(a, 2)});
        }
    forPouBodies(e, [&](const Element &part) { part.call("updateElementName", {arg(a, 1), arg(a, 2)}); });
    return {};
}

Value pouReaddress(const Args &a)
{
    Element e = a.at(0).toElement();
    std::string newLeading = scalarText(arg(a, 2)).value_or("");
    for (const Element &list : pouVariableLists(e))
        for (const Element &v : childrenOf(list, "variable"))
            if (auto address = scalarText(v.call("getaddress")))
                v.call("setaddress", {Value(update_address(*address, arg(a, 1), newLeading))});
    forPouBodies(e, [&](const Element &part) { part.call("updateElementAddress", {arg(a, 1), arg(a, 2)}); });
    return {};
}

template<typename Pred> void removePouVariables(const Element &pou, Pred removes)
{
    for (const Element &list : pouVariableLists(pou)) {
        std::vector<Element> vars = childrenOf(list, "variable");
        for (const Element &v : vars) {
            auto address = scalarText(v.call("getaddress"));
            if (address && removes(*address))
                list.remove(v);
        }
    }
}

Value pouRemoveByAddress(const Args &a)
{
    auto address = scalarText(arg(a, 1));
    removePouVariables(a.at(0).toElement(), [&](const std::string &s) { return NamesMatch(s, address); });
    return {};
}

Value pouRemoveByFilter(const Args &a)
{
    Value model = arg(a, 1);
    removePouVariables(a.at(0).toElement(), [&](const std::string &s) { return AddressPassesModel(s, model); });
    return {};
}

void attach(const xmlbinding::XMLClassParserPtr &parser, const std::string &name,
    const std::optional<std::string> &parent, std::initializer_list<std::pair<const char *, Op>> ops)
{
    Value cls = parser->GetElementClass(name, parent);
    if (!cls.isClass())
        return;
    for (const auto &[op, fn] : ops)
        cls.toClass()->addOperation(op, fn);
}

} // namespace

// ---------------------------------------------------------------- framework

bool NamesMatch(const std::optional<std::string> &a, const std::optional<std::string> &b)
{
    if (!a || !b || a->empty() || b->empty())
        return false;
    SearchRegex literal(*a, true, true);
    auto m = literal.find(*b, 0, true);
    return m && m->end == b->size();
}

void CompilePattern(const Value &criteria)
{
    std::string find = scalarText(criteriaField(criteria, "find_pattern")).value_or("");
    bool caseSensitive = criteriaField(criteria, "case_sensitive").truthy();
    bool regular = criteriaField(criteria, "regular_expression").truthy();
    auto compiled = std::make_shared<const SearchRegex>(find, !caseSensitive, !regular);
    criteria.toRecord()->set("pattern", Value(xmlbinding::ObjectPtr(compiled)));
}

TextPosition TextLenInRowColumn(const std::string &text)
{
    TextPosition p;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = text[i];
        if (c == '\n') {
            ++p.row;
            p.column = 0;
        } else if ((c & 0xC0) != 0x80) {
            ++p.column; // one per character, not per UTF-8 byte
        }
    }
    return p;
}

namespace {

// Lines split at every line break; "\r\n" is one break.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        size_t breakLength = 0;
        if (c == '\r')
            breakLength = (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        else if (c == '\n' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E)
            breakLength = 1;
        else if (c == 0xC2 && i + 1 < text.size() && (unsigned char)text[i + 1] == 0x85)
            breakLength = 2;
        else if (c == 0xE2 && i + 2 < text.size() && (unsigned char)text[i + 1] == 0x80
            && ((unsigned char)text[i + 2] == 0xA8 || (unsigned char)text[i + 2] == 0xA9))
            breakLength = 3;
        if (breakLength) {
            lines.push_back(current);
            current.clear();
            i += breakLength;
        } else {
            current += text[i++];
        }
    }
    lines.push_back(current);
    return lines;
}

// Offset of the character before byte offset `e` (UTF-8).
size_t previousCharacter(const std::string &text, size_t e)
{
    size_t p = e - 1;
    while (p > 0 && ((unsigned char)text[p] & 0xC0) == 0x80)
        --p;
    return p;
}

} // namespace

std::vector<TextMatch> TestTextElement(const Value &textValue, const Value &criteria)
{
    if (!textValue.isText())
        throw ValueError("search in a value that is not a text: " + textValue.repr());
    const std::string &text = textValue.toText();
    auto pattern = criteriaField(criteria, "pattern").as<SearchRegex>();
    if (!pattern)
        throw ValueError("search criteria whose \"pattern\" is not compiled");
    std::vector<std::string> lines = splitLines(text);
    std::vector<TextMatch> out;
    auto match = pattern->find(text, 0);
    while (match) {
        size_t s = match->start, e = match->end;
        TextMatch m;
        m.start = TextLenInRowColumn(text.substr(0, s));
        // An empty match at the very start has no last character: its end is its start.
        m.end = e == 0 ? m.start : TextLenInRowColumn(text.substr(0, previousCharacter(text, e)));
        for (long row = m.start.row; row <= m.end.row && row < long(lines.size()); ++row)
            m.context += (row > m.start.row ? "\n" : "") + lines[size_t(row)];
        out.push_back(std::move(m));
        if (e > text.size())
            break;
        auto next = pattern->find(text, e);
        if (!next || next->end == e)
            break;
        match = std::move(next);
    }
    return out;
}

Value MakeSearchResult(const List &path, const TextMatch &m)
{
    return Value(List {Value(path), Value(List {Value(m.start.row), Value(m.start.column)}),
        Value(List {Value(m.end.row), Value(m.end.column)}), Value(m.context)});
}

List _Search(const std::vector<std::pair<std::string, Value>> &fields, const Value &criteria, const List &parentInfos)
{
    List out;
    for (const auto &[name, value] : fields) {
        auto text = scalarText(value);
        if (!text)
            continue;
        for (const TextMatch &m : TestTextElement(Value(*text), criteria))
            out.push_back(MakeSearchResult(extended(parentInfos, {Value(name)}), m));
    }
    return out;
}

bool FilterAdmits(const Value &criteria, const std::string &kind)
{
    const Value &filter = criteriaField(criteria, "filter");
    if (filter.isText())
        return filter.toText() == "all" || filter.toText() == kind;
    if (filter.isList())
        for (const Value &v : *filter.toList())
            if (v.isText() && v.toText() == kind)
                return true;
    return false;
}

SearchRegexPtr AddressModel(const std::string &leading)
{
    // The leading part is spliced in escaped; the lookahead keeps it a whole number.
    return std::make_shared<const SearchRegex>(
        "(%[IQM](?:[XBWDL])?)(" + EscapeRegex(leading) + ")(?![0-9])((?:\\.[0-9]+)*)", false);
}

Value AddressModelValue(const std::string &leading) { return Value(xmlbinding::ObjectPtr(AddressModel(leading))); }

std::string update_address(const std::string &address, const Value &addressModel, const std::string &newLeading)
{
    auto m = regexOf(addressModel)->find(address, 0, true);
    if (!m || m->end != address.size())
        return address;
    return m->groups[1].value_or("") + newLeading + m->groups[3].value_or("");
}

bool AddressPassesModel(const std::string &address, const Value &addressModel)
{
    return bool(regexOf(addressModel)->find(address, 0, true));
}

std::string RenameInText(const std::string &text, const std::string &oldName, const std::string &newName)
{
    if (oldName.empty())
        return text;
    SearchRegex word("\\b" + EscapeRegex(oldName) + "\\b", true);
    std::string out;
    size_t pos = 0;
    while (pos <= text.size()) {
        auto m = word.find(text, pos);
        if (!m)
            break;
        out += text.substr(pos, m->start - pos) + newName;
        pos = m->end > m->start ? m->end : m->end + 1;
    }
    if (pos < text.size())
        out += text.substr(pos);
    return out;
}

std::string ReaddressInText(const std::string &text, const Value &addressModel, const std::string &newLeading)
{
    SearchRegexPtr model = regexOf(addressModel);
    std::string out = text;
    size_t pos = 0;
    while (pos <= out.size()) {
        auto m = model->find(out, pos);
        if (!m)
            break;
        std::string replacement = m->groups[1].value_or("") + newLeading + m->groups[3].value_or("");
        out = out.substr(0, m->start) + replacement + out.substr(m->end);
        pos = m->start + replacement.size();
    }
    return out;
}

bool WordInText(const std::string &text, const std::string &word)
{
    if (word.empty())
        return false;
    return bool(SearchRegex("\\b" + EscapeRegex(word) + "\\b", true).find(text));
}

Value _SearchInElement(const Args &) { return Value(List {}); }
Value _updateElementName(const Args &) { return {}; }
Value _updateElementAddress(const Args &) { return {}; }

void AttachSearchOperations(const xmlbinding::XMLClassParserPtr &parser)
{
    attach(parser, "formattedText", std::nullopt, {{"Search", ftSearch}});
    attach(parser, "project", std::nullopt, {{"Search", projectSearch}});
    attach(parser, "configuration", std::string("configurations"), {{"Search", configurationSearch}});
    attach(parser, "resource", std::string("configuration"), {{"Search", resourceSearch}});
    attach(parser, "task", std::string("resource"), {{"Search", taskSearch}});
    attach(parser, "pouInstance", std::nullopt, {{"Search", instanceSearch}});
    attach(parser, "variable", std::string("varListPlain"), {{"Search", variableSearch}});
    attach(parser, "types", std::string("project"), {{"Search", typesSearch}});
    attach(parser, "dataType", std::string("dataTypes"), {{"Search", declarationSearch}});
    attach(parser, "dataType", std::nullopt, {{"Search", typeDescriptionSearch}});
    attach(parser, "derived", std::string("dataType"), {{"Search", derivedSearch}});
    attach(parser, "array", std::string("dataType"), {{"Search", arraySearch}});
    for (const char *subrange : {"subrangeSigned", "subrangeUnsigned"})
        attach(parser, subrange, std::string("dataType"), {{"Search", subrangeSearch}});
    attach(parser, "enum", std::string("dataType"), {{"Search", enumSearch}});
    attach(parser, "pou", std::string("pous"), {{"Search", pouSearch}});
}

void AttachRenameOperations(const xmlbinding::XMLClassParserPtr &parser)
{
    attach(parser, "formattedText", std::nullopt,
        {{"updateElementName", ftRename}, {"updateElementAddress", ftReaddress}, {"hasblock", ftHasblock}});
    attach(parser, "project", std::nullopt,
        {{"updateElementName", projectRename}, {"updateElementAddress", projectReaddress},
            {"removeVariableByAddress", projectRemoveByAddress}, {"removeVariableByFilter", projectRemoveByFilter}});
    attach(parser, "configuration", std::string("configurations"),
        {{"updateElementName", configurationRename}, {"updateElementAddress", configurationReaddress},
            {"removeVariableByAddress", removeGlobalsByAddress}, {"removeVariableByFilter", removeGlobalsByFilter}});
    attach(parser, "resource", std::string("configuration"),
        {{"updateElementName", resourceRename}, {"updateElementAddress", resourceReaddress},
            {"removeVariableByAddress", removeGlobalsByAddress}, {"removeVariableByFilter", removeGlobalsByFilter}});
    attach(parser, "task", std::string("resource"),
        {{"updateElementName", taskRename}, {"updateElementAddress", taskReaddress}});
    attach(parser, "pouInstance", std::nullopt, {{"updateElementName", instanceRename}});
    attach(parser, "dataType", std::string("dataTypes"), {{"updateElementName", baseTypeRename}});
    attach(parser, "dataType", std::nullopt, {{"updateElementName", typeDescriptionRename}});
    attach(parser, "derived", std::string("dataType"), {{"updateElementName", derivedRename}});
    attach(parser, "array", std::string("dataType"), {{"updateElementName", baseTypeRename}});
    for (const char *subrange : {"subrangeSigned", "subrangeUnsigned"})
        attach(parser, subrange, std::string("dataType"), {{"updateElementName", baseTypeRename}});
    attach(parser, "enum", std::string("dataType"), {{"updateElementName", nothing}});
    attach(parser, "pou", std::string("pous"),
        {{"updateElementName", pouRename}, {"updateElementAddress", pouReaddress},
            {"removeVariableByAddress", pouRemoveByAddress}, {"removeVariableByFilter", pouRemoveByFilter}});
}

void AttachSearchRenameOperations(const xmlbinding::XMLClassParserPtr &parser)
{
    AttachSearchOperations(parser);
    AttachRenameOperations(parser);
}

} // namespace plcopen
