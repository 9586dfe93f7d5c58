// The controller's data-type and block questions over the loaded project.
#include "PLCControler.h"

#include "DataTypeQueries.h"
#include "MemberReads.h"
#include "ModelSupport.h"
#include "TypeTables.h"

#include <algorithm>
#include <set>
#include <variant>

namespace plcconv {

using xmlbinding::Element;
using xmlbinding::Value;

namespace {

// An absent holder and a content value that is not an element both come back as an empty Element.
// Callers can therefore nest this around childOf and test just the final result.
Element contentOf(const Element &holder)
{
    if (!holder)
        return {};
    const Value v = plcopen::reads::content.call(holder);
    return v.isElement() ? v.toElement() : Element();
}

// Steps over the baseType wrapper, so callers see the element that tells the kind of type: array,
// enum, struct, derived, a subrange or an elementary tag.
Element baseContent(const Element &dataType) { return contentOf(plcopen::childOf(dataType, "baseType")); }

// Bounds stay text and keep the order in which the model lists them; nothing here parses them as
// numbers or checks that lower is below upper.
std::vector<Bounds> dimensionsOf(const Element &array)
{
    std::vector<Bounds> out;
    for (const auto &d : plcopen::elementsOf(array.call("getdimension")))
        out.emplace_back(plcopen::textOr(d.call("getlower")), plcopen::textOr(d.call("getupper")));
    return out;
}

// The referenced name of a "derived" element, else its tag (upper-cased when asked).
std::string typeNameOf(const Element &e, bool toUpper)
{
    if (!e)
        return {};
    // A referenced name is returned as spelt even when toUpper is set, because GetDataType and
    // GetPou compare names exactly. Upper-casing applies to tags, so "string" becomes "STRING".
    const std::string tag = e.getLocalTag();
    if (tag == "derived")
        return plcopen::textOr(plcopen::reads::name.call(e));
    // The element type of an array of arrays is the inner array, whole.
    if (tag == "array") {
        // Two dimensions 1..3 and 0..7 over INT give "ARRAY [1..3,0..7] OF INT". When the element
        // type is itself an array, the recursion yields "ARRAY [1..3] OF ARRAY [0..7] OF INT".
        std::string dims;
        for (const auto &[lower, upperBound] : dimensionsOf(e))
            dims += (dims.empty() ? "" : ",") + lower + ".." + upperBound;
        return "ARRAY [" + dims + "] OF " + typeNameOf(contentOf(plcopen::childOf(e, "baseType")), toUpper);
    }
    return toUpper ? plcconv::AsciiUpper(tag) : tag;
}

// An empty string stands for "no initial value", so callers need no separate flag.
std::string initialOf(const Element &holder)
{
    const Element init = plcopen::childOf(holder, "initialValue");
    return init ? plcopen::textOr(init.call("getvalue")) : std::string();
}

// Turns the model's positional pin lists into named fields: index 0 is the name, 1 the type, 2 the
// modifier. A pin given as just ("IN", "INT") gets the modifier "none". Entries that are not lists
// are skipped, so the result can be shorter than the input.
std::vector<BlockParameter> pins(const Value &list)
{
    std::vector<BlockParameter> out;
    if (!list.isList())
        return out;
    for (const auto &p : *list.toList()) {
        if (!p.isList())
            continue;
        const auto &pin = *p.toList();
        BlockParameter b;
        b.name = plcopen::textOr(pin.size() > 0 ? pin[0] : Value());
        b.type = plcopen::textOr(pin.size() > 1 ? pin[1] : Value());
        b.modifier = plcopen::textOr(pin.size() > 2 ? pin[2] : Value(), "none");
        out.push_back(std::move(b));
    }
    return out;
}

// Chains of derived types end at the first name seen twice.
struct Guard
{
    std::set<std::string> seen;
    // True the first time a name is entered. For a ring A, B, A the third call gives false, which
    // ends the caller's while loop.
    bool enter(const std::string &name) { return seen.insert(name).second; }
};

// What a data type's own content says about locating it: a verdict, or the
// name of the type that decides.
std::variant<bool, std::string> locatableStep(const Element &dataType)
{
    // Looks at one level only and never resolves a name itself. A bool settles the question; a
    // string is the next name to look up, which lets IsLocatableType loop under its Guard instead
    // of recursing.
    const Element content = baseContent(dataType);
    if (!content)
        return true;
    const std::string tag = content.getLocalTag();
    if (tag == "enum" || tag == "struct")
        return false;
    if (tag == "derived")
        return typeNameOf(content, false);
    // An array is judged by its element type, and only a derived element type needs a further
    // lookup. An ARRAY OF INT is accepted at once, while an array of MyStruct returns "MyStruct"
    // for the caller to resolve.
    if (tag == "array") {
        const Element base = contentOf(plcopen::childOf(content, "baseType"));
        if (!base || base.getLocalTag() != "derived")
            return true;
        return typeNameOf(base, false);
    }
    return true;
}

} // namespace

BlockInfos ModelBlockInfos(const Element &pou)
{
    BlockInfos b;
    // The model's value check refuses a type outside the schema's list; such
    // a POU is still a block, which its generation then reports, located.
    const std::string type = pou.attribute("pouType").value_or("");
    if (type != "function" && type != "functionBlock" && type != "program") {
        b.name = pou.attribute("name").value_or("");
        b.type = type;
        return b;
    }
    // Nothing has been filled in yet at this point, so an answer that is not a record leaves a
    // description with an empty name, not a partly filled one.
    const Value record = pou.call("getblockInfos");
    if (!record.isRecord())
        return b;
    const auto &infos = *record.toRecord();
    b.name = plcopen::textOr(infos.get("name"));
    b.type = plcopen::textOr(infos.get("type"));
    b.extensible = infos.get("extensible").truthy();
    b.inputs = pins(infos.get("inputs"));
    b.outputs = pins(infos.get("outputs"));
    b.comment = plcopen::textOr(infos.get("comment"));
    b.usage = plcopen::textOr(infos.get("usage"));
    return b;
}

// Only a null project is fatal: if the loader returns a project together with an error, the POUs
// are still read. Each description passes through GetBlockInfos, which lookUpBlockType does not do
// for the project's own POUs.
std::vector<BlockInfos> ReadModelBlockLibrary(const std::string &path)
{
    auto [project, error] = plcopen::LoadProject(path);
    if (project.isNull())
        throw std::runtime_error("cannot read the block library " + path + (error ? ": " + error->message : ""));
    std::vector<BlockInfos> blocks;
    for (const auto &pou : plcopen::elementsOf(project.call("getpous")))
        blocks.push_back(GetBlockInfos(ModelBlockInfos(pou)));
    return blocks;
}

// Fills the name maps once per load; Reset and OpenXMLFile clear m_indexed to ask for a rebuild.
// The two block caches are emptied along with the maps because their answers describe the previous
// project. Being const, it works on mutable members, so concurrent queries on one controller would
// need outside locking.
void PLCControler::indexProject() const
{
    if (m_indexed)
        return;
    m_dataTypes.clear();
    m_pous.clear();
    m_pouBlocks.clear();
    m_blockTypes.clear();
    if (m_project) {
        // Elements sharing a name are collected in one vector instead of overwriting each other.
        // GetDataType and GetPou rely on its size to tell a unique name from an ambiguous one.
        for (const auto &e : plcopen::elementsOf(m_project.call("getdataTypes")))
            m_dataTypes[plcopen::textOr(plcopen::reads::name.call(e))].push_back(e);
        for (const auto &e : plcopen::elementsOf(m_project.call("getpous")))
            m_pous[plcopen::textOr(plcopen::reads::name.call(e))].push_back(e);
    }
    // Set last, so that an exception while reading the model leaves the index marked as unbuilt
    // and the next query starts over from cleared maps.
    m_indexed = true;
}

// An empty Element means either that no data type has the name or that several do; callers cannot
// tell the two apart.
Element PLCControler::GetDataType(const std::string &typeName) const
{
    indexProject();
    auto it = m_dataTypes.find(typeName);
    return it != m_dataTypes.end() && it->second.size() == 1 ? it->second.front() : Element();
}

Element PLCControler::GetPou(const std::string &name) const
{
    indexProject();
    auto it = m_pous.find(name);
    return it != m_pous.end() && it->second.size() == 1 ? it->second.front() : Element();
}

// Goes down one level only; DataTypeQueries repeats the step. A subrange of INT gives "INT", an
// array of Motor gives "Motor", an enumeration gives "ENUM" and a derived type gives the name it
// refers to. Tags are upper-cased so that the result can match a name in the type hierarchy.
std::optional<std::string> PLCControler::GetDataTypeBaseType(const Element &dataType)
{
    Element content = baseContent(dataType);
    if (!content)
        return std::nullopt;
    const std::string tag = content.getLocalTag();
    if (tag == "array" || tag == "subrangeSigned" || tag == "subrangeUnsigned")
        content = contentOf(plcopen::childOf(content, "baseType"));
    if (!content)
        return std::nullopt;
    return typeNameOf(content, true);
}

// The lambda keeps a reference to the controller, so the returned object must not outlive it. The
// callers here use it within a single expression, and each lookup reads the project loaded at that
// moment.
static DataTypeQueries queriesOf(const PLCControler &c)
{
    return DataTypeQueries([&c](const std::string &name) -> std::optional<std::string> {
        const Element dt = c.GetDataType(name);
        if (!dt)
            return std::nullopt;
        return PLCControler::GetDataTypeBaseType(dt);
    });
}

std::optional<std::string> PLCControler::GetBaseType(const std::string &typeName) const
{
    return queriesOf(*this).GetBaseType(typeName);
}

std::vector<std::string> PLCControler::GetBaseTypes() { return DataTypeQueries::GetBaseTypes(); }

bool PLCControler::IsOfType(const std::string &typeName, const std::optional<std::string> &reference) const
{
    return queriesOf(*this).IsOfType(typeName, reference);
}

bool PLCControler::IsEndType(const std::optional<std::string> &typeName)
{
    return DataTypeQueries::IsEndType(typeName);
}

bool PLCControler::IsNumType(const std::string &typeName) const { return queriesOf(*this).IsNumType(typeName); }

// Follows derived types until some other content decides. A name that is no unique project data
// type, such as INT, has no content and gives false, as does a ring of derived types.
bool PLCControler::IsEnumeratedType(const std::string &typeName) const
{
    Guard guard;
    std::string name = typeName;
    while (guard.enter(name)) {
        const Element content = baseContent(GetDataType(name));
        if (!content)
            return false;
        if (content.getLocalTag() != "derived")
            return content.getLocalTag() == "enum";
        name = typeNameOf(content, false);
    }
    return false;
}

bool PLCControler::IsSubrangeType(const std::string &typeName, const std::optional<std::string> &exclude) const
{
    if (exclude && typeName == *exclude)
        return false;
    Guard guard;
    std::string name = typeName;
    while (guard.enter(name)) {
        const Element dt = GetDataType(name);
        const Element content = baseContent(dt);
        if (!content)
            return false;
        const std::string tag = content.getLocalTag();
        // The exclusion is tested again at every link, not just on the starting name. If A is
        // derived from B and exclude is "B", the answer for A is false whatever B rests on.
        if (tag == "derived") {
            name = typeNameOf(content, false);
            if (exclude && name == *exclude)
                return false;
            continue;
        }
        if (tag == "subrangeSigned" || tag == "subrangeUnsigned") {
            auto base = GetDataTypeBaseType(dt);
            return base && !IsOfType(*base, exclude);
        }
        return false;
    }
    return false;
}

// Blocks are ruled out before data types, so a name that is both counts as a block. A name that is
// neither a block, one of the four time names nor a unique data type is taken as locatable, which
// is how elementary types such as INT pass. A ring of types is not locatable.
bool PLCControler::IsLocatableType(const std::string &typeName) const
{
    Guard guard;
    std::string name = typeName;
    while (guard.enter(name)) {
        if (GetBlockType(name))
            return false;
        if (name == "TIME" || name == "DATE" || name == "DT" || name == "TOD")
            return false;
        const Element dt = GetDataType(name);
        if (!dt)
            return true;
        auto step = locatableStep(dt);
        if (const bool *verdict = std::get_if<bool>(&step))
            return *verdict;
        name = std::get<std::string>(step);
    }
    return false;
}

// Takes its first step from the element itself, not from its name. The answer therefore also works
// for a data type that GetDataType would refuse because another shares its name.
bool PLCControler::IsLocatableDataType(const Element &dataType) const
{
    auto step = locatableStep(dataType);
    if (const bool *verdict = std::get_if<bool>(&step))
        return *verdict;
    return IsLocatableType(std::get<std::string>(step));
}

std::optional<DataTypeInfos> PLCControler::GetDataTypeInfos(const std::string &tagName) const
{
    // rfind with position 0 is a prefix test. For "D::Speed" the three characters "D::" are cut
    // off below and "Speed" is looked up.
    if (!m_project || tagName.rfind("D::", 0) != 0)
        return std::nullopt;
    const Element dt = GetDataType(tagName.substr(3));
    if (!dt)
        return std::nullopt;
    DataTypeInfos infos;
    const Element content = baseContent(dt);
    const std::string tag = content ? content.getLocalTag() : std::string();
    if (tag == "subrangeSigned" || tag == "subrangeUnsigned") {
        infos.type = "Subrange";
        const Element range = plcopen::childOf(content, "range");
        if (range) {
            infos.min = plcopen::textOr(range.call("getlower"));
            infos.max = plcopen::textOr(range.call("getupper"));
        }
        // Unlike the other kinds, a subrange reports its base tag in the document's own case.
        infos.base_type = typeNameOf(contentOf(plcopen::childOf(content, "baseType")), false);
    } else if (tag == "enum") {
        infos.type = "Enumerated";
        for (const auto &v : plcopen::PLCOpen_XPath(content, "ppx:values/ppx:value"))
            infos.values.push_back(plcopen::textOr(plcopen::reads::name.call(v)));
    } else if (tag == "array") {
        infos.type = "Array";
        infos.dimensions = dimensionsOf(content);
        infos.base_type = typeNameOf(contentOf(plcopen::childOf(content, "baseType")), true);
    } else if (tag == "struct") {
        infos.type = "Structure";
        for (const auto &m : plcopen::elementsOf(content.call("getvariable"))) {
            DataTypeMember member;
            member.Name = plcopen::textOr(plcopen::reads::name.call(m));
            const Element type = contentOf(plcopen::childOf(m, "type"));
            // An inline array member is stored twice: in parts for readers that need the bounds,
            // and as text in Type. For 0..9 over REAL, Array holds "REAL" with the pair ("0",
            // "9"), and Type reads "ARRAY [0..9] OF REAL".
            if (type && type.getLocalTag() == "array") {
                const std::string element = typeNameOf(contentOf(plcopen::childOf(type, "baseType")), true);
                member.Array = std::make_pair(element, dimensionsOf(type));
                std::string dims;
                for (const auto &[lower, upperBound] : member.Array->second)
                    dims += (dims.empty() ? "" : ",") + lower + ".." + upperBound;
                member.Type = "ARRAY [" + dims + "] OF " + element;
            } else {
                member.Type = typeNameOf(type, true);
            }
            member.InitialValue = initialOf(m);
            infos.elements.push_back(std::move(member));
        }
    } else {
        // Takes derived and elementary content, and also a data type with no content at all, for
        // which base_type stays empty.
        infos.type = "Directly";
        infos.base_type = typeNameOf(content, true);
    }
    infos.initial = initialOf(dt);
    return infos;
}

std::optional<BlockInfos> PLCControler::GetBlockType(const std::string &typeName, const BlockInputs &inputs) const
{
    // Must run before the cache is searched: after a new load it empties m_blockTypes, and
    // searching first could return a block of the earlier project.
    indexProject();
    std::string key = inputs.keyFor(typeName);
    auto known = m_blockTypes.find(key);
    // A failed lookup is stored as well, as an empty optional, so asking again for an unknown name
    // costs one map search.
    if (known == m_blockTypes.end())
        known = m_blockTypes.emplace(std::move(key), lookUpBlockType(typeName, inputs)).first;
    return known->second;
}

std::optional<BlockInfos> PLCControler::lookUpBlockType(const std::string &typeName, const BlockInputs &inputs) const
{
    // An empty index stands in when the controller has no library, leaving the project's POUs as
    // the sole source of blocks.
    static const StdBlockIndex none;
    return plcconv::GetBlockType(
        m_library ? *m_library : none, typeName, inputs,
        [this](const std::string &t, const std::string &r) { return IsOfType(t, r); },
        [this](const std::string &name) -> std::optional<BlockInfos> {
            const Element pou = GetPou(name);
            if (!pou)
                return std::nullopt;
            // Cached by name alone, since a POU's description does not depend on the inputs asked
            // about. Calls with different input types have separate entries in m_blockTypes but
            // share this one reading of the model.
            auto it = m_pouBlocks.find(name);
            if (it == m_pouBlocks.end())
                it = m_pouBlocks.emplace(name, ModelBlockInfos(pou)).first;
            return it->second;
        });
}

std::vector<Element> PLCControler::GetConfigurationExtraVariables() const
{
    std::vector<Element> variables;
    const auto baseTypes = GetBaseTypes();
    for (const auto &[name, type, initial] : GetConfNodeGlobalInstances()) {
        Element variable = plcopen::CreateElement("variable", std::string("globalVars"));
        variable.call("setname", {Value(name)});
        Element typeElement = plcopen::CreateElement("type", std::string("variable"));
        Element content;
        // A base type becomes an element whose tag is the type name, except that the two string
        // types have lower-case tags. Any other type becomes a "derived" element carrying the
        // name: INT gives the tag "INT", Motor gives "derived" named "Motor".
        if (std::find(baseTypes.begin(), baseTypes.end(), type) != baseTypes.end()) {
            std::string tag = type == "STRING" ? "string" : type == "WSTRING" ? "wstring" : type;
            content = plcopen::CreateElement(tag, std::string("dataType"));
        } else {
            content = plcopen::CreateElement("derived", std::string("dataType"));
            content.call("setname", {Value(type)});
        }
        typeElement.call("setcontent", {Value(content)});
        variable.call("settype", {Value(typeElement)});
        // An empty text means no initial value, so no initialValue element is attached.
        if (!initial.empty()) {
            Element init = plcopen::CreateElement("initialValue", std::string("variable"));
            init.call("setvalue", {Value(initial)});
            variable.call("setinitialValue", {Value(init)});
        }
        variables.push_back(variable);
    }
    return variables;
}

} // namespace plcconv
