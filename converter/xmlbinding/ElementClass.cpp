/*
 * Holds the run-time side of element classes: the walks up the parent chain that answer subclass
 * tests and member lookups, and the root class whose operations act as fallbacks. Operations and
 * constants share one table per class, so a class overrides an inherited operation by storing a
 * member of the same name.
 */
#include "ElementClass.h"

#include "Errors.h"
#include "Models.h"
#include "Regex.h"

#include <atomic>

namespace xmlbinding {

namespace {
// Incremented before use, so the first class gets serial 1.
std::atomic<uint64_t> lastSerial {0};
} // namespace

ElementClass::ElementClass(std::string name, ClassPtr parent)
    : m_name(std::move(name)), m_parent(std::move(parent)), m_serial(++lastSerial)
{ }

bool ElementClass::isSubclassOf(const ElementClass &cls) const
{
    for (const ElementClass *c = this; c; c = c->m_parent.get())
        if (c == &cls)
            return true;
    return false;
}

// The search starts at this class, so the nearest definition hides those further up. The result
// points into the table of the class that holds the member.
const Value *ElementClass::findMember(const std::string &name) const
{
    for (const ElementClass *c = this; c; c = c->m_parent.get())
        if (const Value *v = c->classmembers.find(name))
            return v;
    return nullptr;
}

void ElementClass::addOperation(const std::string &name, Function f)
{
    classmembers.set(name, makeFunction(std::move(f)));
    // Marks earlier resolved reads as stale. Writing to classmembers directly, as CreateClass
    // does, leaves the count alone.
    ++s_operationChanges;
}

const Regex &ElementClass::structurePattern() const
{
    const Value *p = findMember("StructurePattern");
    if (p) {
        if (auto r = p->as<Regex>())
            return *r;
    }
    // Reached when the member is missing or is not a Regex; static, so the returned reference
    // outlives the call.
    static const RegexPtr empty = compileRegex("$");
    return *empty;
}

std::string ElementClass::describe() const
{
    return "<class '" + m_name + "'" + (m_parent ? " derived from '" + m_parent->name() + "'" : std::string()) + ">";
}

namespace {

// The null parent is what makes isDefault() true and ends the lookup loops.
ClassPtr makeDefault()
{
    auto cls = std::make_shared<ElementClass>("DefaultElementClass", nullptr);
    cls->classmembers.set("StructurePattern", Value(ObjectPtr(compileRegex("$"))));
    cls->addOperation("_init_", [](const Args &) { return Value(); });
    cls->addOperation("getLocalTag", [](const Args &args) { return Value(args.at(0).toElement().getLocalTag()); });
    cls->addOperation("tostring", [](const Args &args) { return Value(args.at(0).toElement().tostring()); });
    // args[0] is the element, so the optional name is args[1]; without it the name is None.
    cls->addOperation("getElementInfos", [](const Args &args) {
        RecordPtr r = makeMap();
        r->set("name", args.size() > 1 ? args[1] : Value());
        r->set("type", Value(int(TAG)));
        r->set("value", Value());
        r->set("use", Value());
        r->set("children", Value(List {}));
        return Value(r);
    });
    return cls;
}

} // namespace

const ClassPtr &DefaultElementClass()
{
    static const ClassPtr cls = makeDefault();
    return cls;
}

} // namespace xmlbinding
