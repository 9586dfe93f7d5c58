/*
 * Gives the model's operation code null-tolerant ways to read elements, turn values into text,
 * build search paths, look up classes and attach operations to them. Reads by name pass through
 * one cache of MemberRead objects and end in childOf or childrenOf, which turn an absent member
 * into a null element or an empty vector. Class lookups and XPath go through PLCOpenParser(), so
 * the first of them may run the model set-up. An operation receives an argument list whose item 0
 * is the element itself; the body forwards drop that item before they call the body.
 */
#include "ModelSupport.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <locale>
#include <unordered_map>

namespace plcopen {

// List items that are no elements are skipped, so the result can be shorter than the list. Any
// other value gives an empty vector.
std::vector<Element> elementsOf(const Value &v)
{
    std::vector<Element> out;
    if (v.isElement())
        out.push_back(v.toElement());
    else if (v.isList())
        for (const Value &item : *v.toList())
            if (item.isElement())
                out.push_back(item.toElement());
    return out;
}

namespace {

// The converter reads the same few members of many elements: each name is
// resolved once per class (one thread only, as the whole model).
const xmlbinding::MemberRead &readOf(const std::string &name)
{
    // References into an unordered_map survive a rehash, so the returned reference stays good
    // while later names are added.
    static std::unordered_map<std::string, xmlbinding::MemberRead> reads;
    auto it = reads.find(name);
    if (it == reads.end())
        it = reads.emplace(name, xmlbinding::MemberRead(name)).first;
    return it->second;
}

} // namespace

// For a list only the first item counts: if that one is no element, the result is null even when
// elements follow.
Element childOf(const Element &e, const xmlbinding::MemberRead &member)
{
    if (e.isNull())
        return {};
    Value v = member.get(e);
    if (v.isElement())
        return v.toElement();
    if (v.isList() && !v.toList()->empty() && v.toList()->front().isElement())
        return v.toList()->front().toElement();
    return {};
}

Element childOf(const Element &e, const std::string &name) { return e.isNull() ? Element() : childOf(e, readOf(name)); }

std::vector<Element> childrenOf(const Element &e, const xmlbinding::MemberRead &member)
{
    if (e.isNull())
        return {};
    return elementsOf(member.get(e));
}

std::vector<Element> childrenOf(const Element &e, const std::string &name)
{
    return e.isNull() ? std::vector<Element>() : childrenOf(e, readOf(name));
}

std::vector<Element> InterfaceLists(const Element &pou)
{
    Element iface = childOf(pou, "interface");
    return iface.isNull() ? std::vector<Element> {} : elementsOf(iface.call("getcontent"));
}

// Only a none value gives nullopt. An empty text stays an empty string, so the fallback of textOr
// does not replace it.
std::optional<std::string> textOf(const Value &v)
{
    if (v.isNone())
        return std::nullopt;
    if (v.isText())
        return v.toText();
    if (v.isInt())
        return xmlbinding::integerToString(v.toInt());
    if (v.isBool())
        return std::string(v.toBool() ? "true" : "false");
    if (v.isFloat())
        return xmlbinding::floatToString(v.toFloat());
    return v.repr();
}

std::string textOr(const Value &v, const std::string &fallback)
{
    auto t = textOf(v);
    return t ? *t : fallback;
}

List pathOf(const Value &v) { return v.isList() ? *v.toList() : List {}; }

List extended(List path, std::initializer_list<Value> items)
{
    for (const Value &i : items)
        path.push_back(i);
    return path;
}

// With the last item "C::Config0", kind "R::" and name "Res0", the owner is "Config0" and the new
// item is "R::Config0::Res0". The cut is at the first "::", so an owner that contains "::" itself
// is kept whole. A last item without "::" is taken as the owner, and an empty path gives an empty
// owner.
List replaceLastTag(const Value &path, const std::string &kind, const std::string &name)
{
    List out = pathOf(path);
    std::string owner;
    if (!out.empty()) {
        std::string last = textOr(out.back());
        size_t sep = last.find("::");
        owner = sep == std::string::npos ? last : last.substr(sep + 2);
        out.pop_back();
    }
    out.push_back(Value(kind + owner + "::" + name));
    return out;
}

void appendAll(List &to, const Value &from)
{
    if (from.isList())
        to.insert(to.end(), from.toList()->begin(), from.toList()->end());
}

std::vector<Element> PLCOpen_XPath(const Element &context, const std::string &expression)
{
    return context.xpath(expression, PLCOpenParser().NSMAP);
}

// The type test has to stay in front: libxml2 node kinds such as a DTD share only the leading
// fields of xmlNode, so ns can be read only once the node is known to be an element. An element
// without a namespace does not match.
bool IsPLCOpenElement(const xmlNode *node, const char *local)
{
    // The name first: most siblings differ in its first character.
    return node->type == XML_ELEMENT_NODE && node->name[0] == static_cast<unsigned char>(local[0])
        && std::strcmp(reinterpret_cast<const char *>(node->name), local) == 0 && node->ns && node->ns->href
        && std::strcmp(reinterpret_cast<const char *>(node->ns->href), PLCOPEN_V201_NS) == 0;
}

std::vector<Element> PLCOpenChildren(const Element &e, const char *local)
{
    std::vector<Element> out;
    if (e.isNull())
        return out;
    for (xmlNode *c = e.node()->children; c; c = c->next)
        if (IsPLCOpenElement(c, local))
            out.push_back(xmlbinding::wrapNode(c));
    return out;
}

Element CreateElement(const std::string &name, const std::optional<std::string> &parent)
{
    return PLCOpenParser().CreateElement(name, parent);
}

xmlbinding::ClassPtr ClassOf(const std::string &name, const std::optional<std::string> &parent)
{
    Value v = PLCOpenParser().GetElementClass(name, parent);
    if (v.isClass())
        return v.toClass();
    return nullptr;
}

// A name the parser has no class for gives false, as does a null element.
bool IsInstanceOf(const Element &e, const std::string &name, const std::optional<std::string> &parent)
{
    auto cls = ClassOf(name, parent);
    return cls && !e.isNull() && e.elementClass().isSubclassOf(*cls);
}

// A null class is ignored, so the result of ClassOf can be passed on unchecked.
void Attach(const xmlbinding::ClassPtr &cls, const std::string &name, Op op)
{
    if (cls)
        cls->addOperation(name, std::move(op));
}

namespace {

// Unicode case mapping without touching the program's global locale; plain
// ASCII mapping when the system has no UTF-8 locale.
const std::ctype<wchar_t> *unicodeCase()
{
    // Worked out once, on the first call. The facet belongs to the locale, which is static so that
    // the pointer stays valid after the lambda returns.
    static const std::ctype<wchar_t> *facet = []() -> const std::ctype<wchar_t> * {
        try {
            static const std::locale utf8("C.UTF-8");
            return &std::use_facet<std::ctype<wchar_t>>(utf8);
        } catch (const std::exception &) {
            return nullptr;
        }
    }();
    return facet;
}

// Length of the UTF-8 sequence starting with `lead`, 0 when it is no lead byte.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// U+00C9 falls in the two-byte range: 0xC9 >> 6 is 3, giving 0xC3, and the low six bits are 9,
// giving 0x89.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

// "1.2" becomes "1\.2", so the dot matches only a dot.
std::string EscapedLiteral(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}-#/ ").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// Maps one code point to one code point, so a letter whose capital form takes several characters
// is not expanded. The result can still differ from the input in bytes, which is why it is built
// in a second string.
std::string upper(std::string s)
{
    const std::ctype<wchar_t> *facet = unicodeCase();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto lead = static_cast<unsigned char>(s[i]);
        size_t n = sequenceLength(lead);
        // A sequence cut off by the end of the text counts as invalid. Only its lead byte is then
        // consumed, and the scan goes on with the next byte.
        bool valid = n > 0 && i + n <= s.size();
        for (size_t k = 1; valid && k < n; ++k)
            valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!valid || n == 1 || !facet) {
            // ASCII, or bytes that are no UTF-8: mapped one by one.
            out += char(std::toupper(lead));
            ++i;
            continue;
        }
        // The shift leaves just the payload bits of the lead byte. For 0xC3 0xA9, n is 2 and the
        // mask 0x1F, so c starts as 3 and becomes (3 << 6) | 0x29 = 0xE9; its capital 0xC9 is
        // written as 0xC3 0x89.
        char32_t c = lead & (0x7F >> n);
        for (size_t k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        appendUtf8(out, char32_t(facet->toupper(wchar_t(c))));
        i += n;
    }
    return out;
}

Op ForwardToBody(const std::string &bodyOp, Value none)
{
    return [bodyOp, none](const Args &a) {
        Element body = BodyOf(self(a));
        if (body.isNull())
            return none;
        // Item 0 is the owner, which the body must not receive as an argument. self(a) has already
        // thrown on an empty list, so begin() + 1 is valid.
        return body.call(bodyOp, Args(a.begin() + 1, a.end()));
    };
}

// The names differ on the two sides: addinstance on the owner is appendcontentInstance on the
// body. Without a body, getinstances gives an empty list and gettext an empty text, while the
// other operations give none.
void AttachBodyForwards(const xmlbinding::ClassPtr &cls)
{
    Attach(cls, "getbodyType", [](const Args &a) {
        Element body = BodyOf(self(a));
        Value c = body.isNull() ? Value() : body.call("getcontent");
        return c.isElement() ? Value(c.toElement().getLocalTag()) : Value();
    });
    Attach(cls, "resetexecutionOrder", ForwardToBody("resetexecutionOrder", Value()));
    Attach(cls, "compileexecutionOrder", ForwardToBody("compileexecutionOrder", Value()));
    Attach(cls, "setelementExecutionOrder", ForwardToBody("setelementExecutionOrder", Value()));
    Attach(cls, "addinstance", ForwardToBody("appendcontentInstance", Value()));
    Attach(cls, "getinstances", ForwardToBody("getcontentInstances", Value(List {})));
    Attach(cls, "getinstance", ForwardToBody("getcontentInstance", Value()));
    Attach(cls, "getinstanceByName", ForwardToBody("getcontentInstanceByName", Value()));
    Attach(cls, "removeinstance", ForwardToBody("removecontentInstance", Value()));
    Attach(cls, "settext", ForwardToBody("settext", Value()));
    Attach(cls, "gettext", ForwardToBody("gettext", Value("")));
}

// The comparison is case-sensitive: "st" is refused.
void CheckBodyType(const std::string &type)
{
    if (type != "IL" && type != "ST" && type != "LD" && type != "FBD" && type != "SFC")
        throw ValueError(type + " isn't a valid body type!");
}

// Absent or empty text matches nothing, not even another empty text. Otherwise case is ignored, by
// the rules of upper().
bool TextMatched(const std::optional<std::string> &a, const std::optional<std::string> &b)
{
    return a && b && !a->empty() && !b->empty() && upper(*a) == upper(*b);
}

bool TextMatched(const Value &a, const Value &b) { return TextMatched(textOf(a), textOf(b)); }

} // namespace plcopen
