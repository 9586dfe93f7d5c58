/*
 * Reads attributes, expressions, modifiers and pins of diagram elements, straight from the libxml2
 * node where it can and through the binding where it cannot. Each shortcut first asks whether the
 * node is an element of the PLCopen namespace and whether the generated read would answer for it;
 * a no to either sends the element to the binding. The attribute readers share one helper that
 * reports absent, text in place or binding, and the number and boolean readers take only plain
 * spellings from it. The child readers walk the node's children and wrap the matches. No state is
 * kept between calls.
 */
#include "DiagramReads.h"

#include "MemberReads.h"
#include "ModelSupport.h"
#include "PLCOpenModel.h"

#include <libxml/tree.h>

#include <cstring>

namespace generator {

namespace {

using xmlbinding::MemberRead;

// Only the PLCopen schema's own elements are read in place: the types below
// are that schema's.
bool plcopenNode(const xmlNode *n)
{
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href
        && std::strcmp(reinterpret_cast<const char *>(n->ns->href), plcopen::PLCOPEN_V201_NS) == 0;
}

enum class Read { Absent, Text, Binding };

// An attribute's text in place when the element's class reads it by the
// generated read; Binding when only the binding reads it right.
Read attributeText(const xmlbinding::Element &e, const MemberRead &member, const char *&text)
{
    const xmlNode *n = e.node();
    // A null node fails the first test, so callers need not check for one. They may use text only
    // when the answer is Read::Text.
    if (!plcopenNode(n) || !member.callsGenerated(e))
        return Read::Binding;
    switch (xmlbinding::attributeInPlace(n, member.name().c_str(), text)) {
    case xmlbinding::AttributeText::Absent:
        return Read::Absent;
    case xmlbinding::AttributeText::InPlace:
        return Read::Text;
    case xmlbinding::AttributeText::General:
        break;
    }
    return Read::Binding;
}

// An xsd:unsignedLong attribute without default. Plain digits read alike;
// signs, blanks, long numbers and bad values go to the schema's conversion.
std::optional<int64_t> unsignedLong(const xmlbinding::Element &e, const MemberRead &member)
{
    const char *text = nullptr;
    switch (attributeText(e, member, text)) {
    case Read::Absent:
        return std::nullopt;
    case Read::Text: {
        xmlbinding::Integer v = 0;
        if (text[0] != '-' && text[0] != '+' && xmlbinding::readPlainInteger(text, v))
            return int64_t(v);
        // This leaves only the switch, so text refused above still reaches the conversion below.
        break;
    }
    case Read::Binding:
        break;
    }
    const xmlbinding::Value v = member.call(e);
    // An answer of the binding that is not an integer counts as none, so callers cannot tell a
    // missing value from an unusable one.
    return v.isInt() ? std::optional<int64_t>(int64_t(v.toInt())) : std::nullopt;
}

// An xsd:string attribute without default.
std::optional<std::string> text(const xmlbinding::Element &e, const MemberRead &member)
{
    const char *text = nullptr;
    switch (attributeText(e, member, text)) {
    case Read::Absent:
        return std::nullopt;
    case Read::Text:
        return std::string(text);
    case Read::Binding:
        break;
    }
    return plcopen::textOf(member.call(e));
}

// A modifier attribute whose default is "none"; a given value is left to
// the schema's enumeration.
std::string modifier(const xmlbinding::Element &e, const MemberRead &member)
{
    const char *text = nullptr;
    if (attributeText(e, member, text) == Read::Absent)
        return "none";
    return plcopen::textOr(member.call(e));
}

// The first child of a member that holds elements.
xmlbinding::Element child(const xmlbinding::Element &e, const MemberRead &member)
{
    const xmlNode *n = e.node();
    // When something other than the generated getter answers for this member, a walk over the
    // nodes could give other children, so the binding is asked.
    if (!plcopenNode(n) || !member.getsGenerated(e))
        return plcopen::childOf(e, member);
    // Siblings that do not match are passed over, and the first match in document order wins.
    for (xmlNode *c = n->children; c; c = c->next)
        if (plcopen::IsPLCOpenElement(c, member.name().c_str()))
            return xmlbinding::wrapNode(c);
    return {};
}

std::vector<xmlbinding::Element> children(const xmlbinding::Element &e, const MemberRead &member)
{
    const xmlNode *n = e.node();
    if (!plcopenNode(n) || !member.getsGenerated(e))
        return plcopen::childrenOf(e, member);
    std::vector<xmlbinding::Element> out;
    // Matches are added in document order, so pins come out in the order in which the project
    // lists them.
    for (xmlNode *c = n->children; c; c = c->next)
        if (plcopen::IsPLCOpenElement(c, member.name().c_str()))
            out.push_back(xmlbinding::wrapNode(c));
    return out;
}

// The variable elements, whose expression is an xsd:string child.
bool hasExpressionChild(const xmlNode *n)
{
    const char *name = reinterpret_cast<const char *>(n->name);
    return std::strcmp(name, "inVariable") == 0 || std::strcmp(name, "outVariable") == 0
        || std::strcmp(name, "inOutVariable") == 0;
}

} // namespace

std::optional<int64_t> DiagramReads::localId(const Element &e) { return unsignedLong(e, plcopen::reads::localId); }

std::optional<int64_t> DiagramReads::refLocalId(const Element &connection)
{
    return unsignedLong(connection, plcopen::reads::refLocalId);
}

std::optional<int64_t> DiagramReads::executionOrderId(const Element &e)
{
    return unsignedLong(e, plcopen::reads::executionOrderId);
}

std::optional<std::string> DiagramReads::formalParameter(const Element &e)
{
    return text(e, plcopen::reads::formalParameter);
}

std::optional<std::string> DiagramReads::typeName(const Element &block)
{
    return text(block, plcopen::reads::typeName);
}

std::optional<std::string> DiagramReads::instanceName(const Element &block)
{
    return text(block, plcopen::reads::instanceName);
}

std::string DiagramReads::expression(const Element &variable)
{
    const xmlNode *n = variable.node();
    // The order of the tests matters: hasExpressionChild reads the node's name and needs the
    // non-null element that plcopenNode has established. Elements of other names leave their
    // expression to the binding.
    if (plcopenNode(n) && hasExpressionChild(n) && plcopen::reads::expression.callsGenerated(variable)) {
        const xmlNode *c = n->children;
        while (c && !plcopen::IsPLCOpenElement(c, "expression"))
            c = c->next;
        // Without one the generated read answers none.
        if (!c)
            return {};
        // An empty expression element gives the same empty string as a missing one.
        const xmlNode *only = c->children;
        if (!only)
            return {};
        // Only a lone text node holds the whole value. Content split over several nodes, such as
        // text followed by a CDATA section or an entity reference, goes to the binding, as reading
        // the first node alone would lose the rest.
        if (!only->next && only->type == XML_TEXT_NODE)
            return only->content ? reinterpret_cast<const char *>(only->content) : "";
    }
    return plcopen::textOr(plcopen::reads::expression.call(variable));
}

// Negation is resolved to a bool here, while storage and edge stay as words, which
// ExpressionGenerator::ExtractModifier compares with "set", "reset", "rising" and "falling".
Modifiers DiagramReads::modifiers(const Element &e)
{
    Modifiers m;
    const char *text = nullptr;
    // xsd:boolean, false by default.
    switch (attributeText(e, plcopen::reads::negated, text)) {
    case Read::Absent:
        break;
    case Read::Text:
        if (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0) {
            m.negated = true;
            break;
        }
        if (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0)
            break;
        // Any other spelling, such as a value with blanks around it, is left to the binding
        // instead of being taken as false.
        [[fallthrough]];
    case Read::Binding: {
        const xmlbinding::Value negated = plcopen::reads::negated.call(e);
        // An answer that is not a boolean counts as not negated, like an absent attribute.
        m.negated = negated.isBool() && negated.toBool();
        break;
    }
    }
    m.storage = modifier(e, plcopen::reads::storage);
    m.edge = modifier(e, plcopen::reads::edge);
    return m;
}

xmlbinding::Element DiagramReads::pointIn(const Element &e) { return child(e, plcopen::reads::connectionPointIn); }

xmlbinding::Element DiagramReads::pointOut(const Element &e) { return child(e, plcopen::reads::connectionPointOut); }

std::vector<xmlbinding::Element> DiagramReads::inputPins(const Element &block)
{
    // Goes two steps down, to the inputVariables child and then to its variable children. For a
    // block without that child the inner call gives an element with no node, which children passes
    // to the binding.
    return children(child(block, plcopen::reads::inputVariables), plcopen::reads::variable);
}

std::vector<xmlbinding::Element> DiagramReads::outputPins(const Element &block)
{
    return children(child(block, plcopen::reads::outputVariables), plcopen::reads::variable);
}

} // namespace generator
