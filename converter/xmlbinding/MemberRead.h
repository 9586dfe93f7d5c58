// A member read by a fixed name: what Element::get(name), or the call of
// the generated getter "get" + name, gives, with the name lookups done once
// per element class instead of on every read. Meant as a static at a place
// that reads the same member of many elements; any class whose read is not
// the plain generated one (an operation put in the getter's place, a class
// member of that name) is read through the element's own lookups. An
// operation replaced later (addOperation) is seen at the next read.
#pragma once

#include "ElementClass.h"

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

private:
    struct Plan
    {
        uint64_t serial = 0;
        uint64_t operations = 0; // ElementClass::operationsChanged() when resolved
        ResolvedRead read; // empty: through the element's lookups
    };
    const Plan &planFor(const ElementClass &cls, std::vector<Plan> &plans, size_t &last, bool getter) const;

    std::string m_name;
    std::string m_getter;
    mutable std::vector<Plan> m_getPlans;
    mutable std::vector<Plan> m_callPlans;
    // The plan found last in each list: reads at one place mostly meet
    // elements of the class met last.
    mutable size_t m_getLast = 0, m_callLast = 0;
};

} // namespace xmlbinding
