/*
 * Decides which class an element gets. A preset for the tag wins, then the factory's table is
 * asked by tag and parent tag; when it answers with a list, the candidates' structure patterns are
 * matched against the element's children. DefaultElementClass is the fallback. The preset is state
 * shared between calls and serves one lookup.
 */
#include "ElementClassLookUp.h"

#include "Errors.h"
#include "Regex.h"

#include <set>

namespace xmlbinding {

namespace {

// A text target names another tag and is followed without a parent. With "a" -> "b" -> "a", the
// second arrival at "a" finds it in visited and throws instead of recursing forever.
Value resolve(const ElementClassLookUp &lookup, const LookupTable &table, const std::string &tag,
    const std::optional<std::string> &parent, const Value &def, std::set<std::string> &visited)
{
    const LookupEntry *entry = table.find(tag);
    if (!entry)
        return def;
    Value target;
    if (!entry->perParent) {
        target = entry->target;
    } else {
        // The match is exact: an entry stored without a parent does not serve a tag asked for with
        // one.
        const Value *v = entry->byParent.find(parent);
        if (!v)
            return def;
        target = *v;
    }
    if (target.isText()) {
        if (!visited.insert(tag).second)
            throw ValueError(formatMessage("Circular class reference for \"%s\"!", tag));
        return resolve(lookup, table, target.toText(), std::nullopt, def, visited);
    }
    return target;
}

} // namespace

Value ElementClassLookUp::GetElementClass(
    const std::string &element_tag, const std::optional<std::string> &parent_tag, const Value &def) const
{
    std::set<std::string> visited;
    return resolve(*this, LookUpClasses, element_tag, parent_tag, def, visited);
}

void ElementClassLookUp::SetLookupResult(const std::string &element, const ClassPtr &element_class)
{
    ElementTag = element;
    ElementClass = element_class;
}

void ElementClassLookUp::ResetLookupResult()
{
    ElementTag.reset();
    ElementClass.reset();
}

ClassPtr ElementClassLookUp::GetLookupResult(const std::string &element_tag)
{
    ClassPtr result;
    if (ElementTag && *ElementTag == element_tag)
        result = ElementClass;
    // Cleared even when the tag differs, so a stale preset cannot reach a later element.
    ResetLookupResult();
    return result;
}

ClassPtr ElementClassLookUp::lookup(const Element &element, bool *byTable)
{
    if (byTable)
        *byTable = false;
    std::string tag = element.tag();
    if (ClassPtr preset = GetLookupResult(tag))
        return preset;
    Element parent = element.parent();
    std::optional<std::string> parentTag;
    if (parent)
        parentTag = parent.tag();
    Value answer = GetElementClass(tag, parentTag);
    // A preset has returned before this point and leaves byTable false; a list is false too,
    // because the children then decide.
    if (byTable)
        *byTable = !answer.isList();
    if (answer.isClass())
        return answer.toClass();
    if (!answer.isList() || answer.toList()->empty())
        return DefaultElementClass();
    auto candidate = [&](const Value &c) -> ClassPtr {
        Value v = c.isText() ? GetElementClass(c.toText()) : c;
        return v.isClass() ? v.toClass() : DefaultElementClass();
    };
    // Each name is followed by a blank, the form the patterns are built in: children a and b give
    // "a b ", which fits "(?:a )(?:b )$".
    std::string children;
    for (const Element &child : element.children())
        children += child.getLocalTag() + " ";
    for (const auto &c : *answer.toList()) {
        ClassPtr cls = candidate(c);
        if (cls->structurePattern().match(children))
            return cls;
    }
    // With no fitting pattern, the first candidate is taken, so list order matters.
    return candidate(answer.toList()->front());
}

} // namespace xmlbinding
