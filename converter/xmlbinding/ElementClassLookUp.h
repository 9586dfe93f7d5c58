// Chooses the class of every element object from the factory's lookup table.
#pragma once

#include "ClassFactory.h"
#include "Element.h"
#include "ElementClass.h"

#include <optional>
#include <string>

namespace xmlbinding {

class ElementClassLookUp
{
public:
    explicit ElementClassLookUp(const LookupTable &table) : LookUpClasses(table) { }

    const LookupTable &LookUpClasses;
    std::optional<std::string> ElementTag;
    ClassPtr ElementClass;

    // A class, a candidate list, or `def` (None when def is None).
    Value GetElementClass(const std::string &element_tag, const std::optional<std::string> &parent_tag = {},
        const Value &def = Value(DefaultElementClass())) const;
    void SetLookupResult(const std::string &element, const ClassPtr &element_class);
    void ResetLookupResult();
    ClassPtr GetLookupResult(const std::string &element_tag);
    // Class of an element: preset, table, structure patterns. `byTable`, when
    // given, tells whether the tag and the parent's tag alone chose it.
    ClassPtr lookup(const Element &element, bool *byTable = nullptr);
};

using XMLElementClassLookUp = ElementClassLookUp;

} // namespace xmlbinding
