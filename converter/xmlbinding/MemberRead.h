// A member read by a fixed name: what Element::get(name), or the call of
// the generated getter "get" + name, gives, with the name lookups done once
// per element class instead of on every read. Meant as a static at a place
// that reads the same member of many elements; any class whose read is not
// the plain generated one (an operation put in the getter's place, a class
// member of that name) is read through the element's own lookups. An
// operation replaced later (addOperation) is seen at the next read.
#pragma once

#include "ElementClass.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace xmlbinding {

class MemberRead
{
public:
    explicit MemberRead(std::string name);

    const std::string &name() const { return m_name; }
    // element.get(name)
    Value get(const Element &element) const;
    // element.call("get" + name)
    Value call(const Element &element) const;
    // Whether get or call reads the element by the read generated for the
    // member (no operation or class member in its place): a reader that
    // knows the member's schema type may then read the node itself.
    bool getsGenerated(const Element &element) const;
    bool callsGenerated(const Element &element) const;

private:
    struct Plan
    {
        uint64_t serial = 0;
        uint64_t operations = 0; // ElementClass::operationsChanged() when resolved
        ResolvedRead read; // empty: through the element's lookups
    };
    struct Plans
    {
        std::vector<Plan> list;
        // Where the plan of a class was found, by the low bits of its serial
        // (index + 1, 0 for none): most places read a few classes only.
        std::array<uint8_t, 16> slots {};
    };
    const Plan &planFor(const ElementClass &cls, Plans &plans, bool getter) const;
    const Plan &findPlan(const ElementClass &cls, Plans &plans, bool getter) const;

    std::string m_name;
    std::string m_getter;
    mutable Plans m_getPlans;
    mutable Plans m_callPlans;
};

} // namespace xmlbinding
