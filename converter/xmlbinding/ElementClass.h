// Element classes made at run time. A class has a name, a parent class and an
// open members table (operation name -> function value or constant); a member
// not found in a class is looked up in its parent chain, ending with
// DefaultElementClass. Operations stored in the table are called with the
// element itself as first argument: op({element, args...}).
#pragma once

#include "Element.h"
#include "OrderedMap.h"
#include "Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace xmlbinding {

using GetattrFn = std::function<Value(const Element &element, const std::string &name)>;
using SetattrFn = std::function<void(const Element &element, const std::string &name, const Value &value)>;
// A member read with its name lookups done: reads the member of an element of
// the class it was resolved for.
using ResolvedRead = std::function<Value(const Element &element)>;
// What the read hook does for one name, resolved once; empty when the read
// needs the hook itself.
using ReadResolver = std::function<ResolvedRead(const std::string &name)>;

class ElementClass
{
public:
    ElementClass(std::string name, ClassPtr parent);

    const std::string &name() const { return m_name; }
    const ClassPtr &parentClass() const { return m_parent; }
    bool isDefault() const { return m_parent == nullptr; }
    // True when this class is cls or derives from it.
    bool isSubclassOf(const ElementClass &cls) const;

    // The members table of this class alone.
    OrderedMap<std::string, Value> classmembers;
    // Member lookup along the parent chain; nullptr when nothing is found.
    const Value *findMember(const std::string &name) const;
    // Adds or replaces an operation; f receives {element, args...}.
    void addOperation(const std::string &name, Function f);
    // Counts every addOperation of any class: reads resolved under an older
    // count are resolved again.
    static uint64_t operationsChanged() { return s_operationChanges; }

    // Read and write hooks (the generated member read and write).
    GetattrFn getattrMethod;
    SetattrFn setattrMethod;
    ReadResolver readResolver;
    // The generated getter of each member ("get" + member reads the member),
    // as installed; an operation put in its place is another function.
    std::unordered_map<std::string, const Function *> generatedGetters;

    // Never the same for two classes of one run, even when one was freed.
    uint64_t serial() const { return m_serial; }

    // The compiled structure pattern (DefaultElementClass: "$").
    const class Regex &structurePattern() const;

    std::string describe() const;

private:
    // Read at every member read, hence inline.
    static inline std::atomic<uint64_t> s_operationChanges {0};

    std::string m_name;
    ClassPtr m_parent;
    uint64_t m_serial;
};

// A class made at run time from a complex type.
using GeneratedClass = ElementClass;

// The base of every element class, and the class of elements the class set
// does not name.
const ClassPtr &DefaultElementClass();

} // namespace xmlbinding
