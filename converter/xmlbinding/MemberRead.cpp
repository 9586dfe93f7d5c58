#include "MemberRead.h"

#include "Errors.h"

namespace xmlbinding {

namespace {

// The read Element::get does for a name: a class member of that name wins,
// then the first read hook along the parent chain.
ResolvedRead resolveGet(const ElementClass &cls, const std::string &name)
{
    if (cls.findMember(name))
        return {};
    for (const ElementClass *c = &cls; c; c = c->parentClass().get())
        if (c->getattrMethod)
            return c->readResolver ? c->readResolver(name) : ResolvedRead();
    return {};
}

// Whether "get" + name of the class is the getter generated for the member.
bool plainGetter(const ElementClass &cls, const std::string &name, const std::string &getter)
{
    const Value *op = cls.findMember(getter);
    if (!op || !op->isFunction())
        return false;
    for (const ElementClass *c = &cls; c; c = c->parentClass().get()) {
        auto it = c->generatedGetters.find(name);
        if (it != c->generatedGetters.end() && it->second == op->toFunction().get())
            return true;
    }
    return false;
}

// Plans of classes long gone are not worth a search.
constexpr size_t kPlansKept = 64;

} // namespace

MemberRead::MemberRead(std::string name) : m_name(std::move(name)), m_getter("get" + m_name) { }

inline const MemberRead::Plan &MemberRead::planFor(const ElementClass &cls, Plans &plans, bool getter) const
{
    const uint64_t serial = cls.serial();
    const uint8_t slot = plans.slots[serial % plans.slots.size()];
    if (slot != 0 && slot <= plans.list.size()) {
        const Plan &p = plans.list[slot - 1];
        if (p.serial == serial && p.operations == ElementClass::operationsChanged())
            return p;
    }
    return findPlan(cls, plans, getter);
}

const MemberRead::Plan &MemberRead::findPlan(const ElementClass &cls, Plans &plans, bool getter) const
{
    const uint64_t operations = ElementClass::operationsChanged();
    const uint64_t serial = cls.serial();
    std::vector<Plan> &list = plans.list;
    uint8_t &slot = plans.slots[serial % plans.slots.size()];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->serial != serial)
            continue;
        if (it->operations == operations) {
            slot = uint8_t(it - list.begin() + 1);
            return *it;
        }
        list.erase(it);
        break;
    }
    if (list.size() >= kPlansKept)
        list.clear();
    Plan plan;
    plan.serial = serial;
    plan.operations = operations;
    try {
        if (!getter || plainGetter(cls, m_name, m_getter))
            plan.read = resolveGet(cls, m_name);
    } catch (const std::exception &) {
        // The element's own lookups report what is wrong, on reading.
        plan.read = {};
    }
    list.push_back(std::move(plan));
    slot = uint8_t(list.size());
    return list.back();
}

Value MemberRead::get(const Element &element) const
{
    if (element.isNull())
        return element.get(m_name);
    const Plan &plan = planFor(element.elementClass(), m_getPlans, false);
    return plan.read ? plan.read(element) : element.get(m_name);
}

Value MemberRead::call(const Element &element) const
{
    if (element.isNull())
        return element.call(m_getter);
    const Plan &plan = planFor(element.elementClass(), m_callPlans, true);
    if (!plan.read)
        return element.call(m_getter);
    // The generated getter answers a missing member with none.
    try {
        return plan.read(element);
    } catch (const MissingMemberError &) {
        return Value();
    }
}

bool MemberRead::getsGenerated(const Element &element) const
{
    return !element.isNull() && planFor(element.elementClass(), m_getPlans, false).read;
}

bool MemberRead::callsGenerated(const Element &element) const
{
    return !element.isNull() && planFor(element.elementClass(), m_callPlans, true).read;
}

} // namespace xmlbinding
