#pragma once

// What the body pass reads of diagram elements and block pins. A large body
// has tens of thousands of them, each read once: the node is read directly
// where the binding's generated read would give the same answer, and the
// binding reads everything else (no node, another namespace, an operation in
// the getter's place, a value only the schema's conversion reads right).

#include "Expression.h"

#include "Element.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace generator {

class DiagramReads
{
public:
    using Element = xmlbinding::Element;

    // Integer attributes; none when absent or not an integer.
    static std::optional<int64_t> localId(const Element &e);
    static std::optional<int64_t> refLocalId(const Element &connection);
    static std::optional<int64_t> executionOrderId(const Element &e);
    // Text attributes; none when absent.
    static std::optional<std::string> formalParameter(const Element &e);
    static std::optional<std::string> typeName(const Element &block);
    static std::optional<std::string> instanceName(const Element &block);
    // The expression of a variable element, empty when it has none.
    static std::string expression(const Element &variable);
    // Negation, storage and edge of a contact, coil or block pin.
    static Modifiers modifiers(const Element &e);
    static Element pointIn(const Element &e);
    static Element pointOut(const Element &e);
    static std::vector<Element> inputPins(const Element &block);
    static std::vector<Element> outputPins(const Element &block);
};

} // namespace generator
