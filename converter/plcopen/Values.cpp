// Initial values: simple, array and structure values as text.
#include "ModelSupport.h"

#include <cctype>

namespace plcopen {

namespace {

std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Positions of `separator` outside brackets and quotes; throws when the text
// closes a bracket it did not open.
std::vector<size_t> topLevel(const std::string &text, const std::string &separator, const std::string &whole)
{
    std::vector<size_t> at;
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            if (c == '$' && i + 1 < text.size())
                ++i; // IEC escape inside a string literal
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == '(' || c == '[')
            ++depth;
        else if (c == ')' || c == ']') {
            if (--depth < 0)
                throw ValueError("\"" + whole + "\" is an invalid value!");
        } else if (depth == 0 && text.compare(i, separator.size(), separator) == 0)
            at.push_back(i);
    }
    if (depth != 0 || quote)
        throw ValueError("\"" + whole + "\" is an invalid value!");
    return at;
}

} // namespace

// Splits a list at its top-level commas; every item must be balanced.
std::vector<std::string> extractValues(const std::string &values)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (size_t comma : topLevel(values, ",", values)) {
        items.push_back(values.substr(start, comma - start));
        start = comma + 1;
    }
    items.push_back(values.substr(start));
    return items;
}

namespace {

Value arraySetvalue(const Args &a)
{
    std::string text = textOr(arg(a, 1));
    std::string inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
    static const xmlbinding::RegexPtr model = xmlbinding::compileRegex("([0-9]+)\\((.*)\\)$");
    List elements;
    for (const std::string &raw : extractValues(inner)) {
        std::string item = trim(raw);
        Element v = CreateElement("value", std::string("arrayValue"));
        std::vector<std::optional<std::string>> g;
        if (model->match(item, &g)) {
            v.call("setrepetitionValue", {Value(*g[1])});
            v.call("setvalue", {Value(trim(*g[2]))});
        } else {
            v.call("setvalue", {Value(item)});
        }
        elements.push_back(Value(v));
    }
    self(a).set("value", Value(elements));
    return Value();
}

Value structSetvalue(const Args &a)
{
    std::string text = textOr(arg(a, 1));
    std::string inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
    List members;
    for (const std::string &item : extractValues(inner)) {
        auto at = topLevel(item, ":=", inner);
        if (at.empty())
            continue; // an item without a member name
        Element v = CreateElement("value", std::string("structValue"));
        v.call("setmember", {Value(trim(item.substr(0, at.front())))});
        v.call("setvalue", {Value(trim(item.substr(at.front() + 2)))});
        members.push_back(Value(v));
    }
    self(a).set("value", Value(members));
    return Value();
}

Value arrayGetvalue(const Args &a)
{
    std::string out;
    for (const Element &v : childrenOf(self(a), "value")) {
        long long count = 1;
        if (auto rep = textOf(v.call("getrepetitionValue")))
            if (auto n = xmlbinding::parseInteger(*rep))
                count = (long long)*n;
        std::string text = textOr(v.call("getvalue"));
        if (!out.empty())
            out += ", ";
        out += count > 1 ? std::to_string(count) + "(" + text + ")" : text;
    }
    return Value("[" + out + "]");
}

Value structGetvalue(const Args &a)
{
    std::string out;
    for (const Element &v : childrenOf(self(a), "value")) {
        if (!out.empty())
            out += ", ";
        out += textOr(v.call("getmember")) + " := " + textOr(v.call("getvalue"));
    }
    return Value("(" + out + ")");
}

Value valueSetvalue(const Args &a)
{
    std::string text = trim(textOr(arg(a, 1)));
    std::string kind = "simpleValue";
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        kind = "arrayValue";
    else if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        kind = "structValue";
    Element content = CreateElement(kind, std::string("value"));
    content.call("setvalue", {Value(text)});
    self(a).call("setcontent", {Value(content)});
    return Value();
}

Value valueGetvalue(const Args &a)
{
    Value content = self(a).call("getcontent");
    if (!content.isElement())
        return Value();
    return content.toElement().call("getvalue");
}

} // namespace

void _updateValueClasses()
{
    auto value = ClassOf("value");
    Attach(value, "setvalue", valueSetvalue);
    Attach(value, "getvalue", valueGetvalue);
    // Element values inside arrays and structures are values as well.
    for (const char *parent : {"arrayValue", "structValue"}) {
        auto inner = ClassOf("value", std::string(parent));
        if (inner && inner != value) {
            Attach(inner, "setvalue", valueSetvalue);
            Attach(inner, "getvalue", valueGetvalue);
        }
    }
    auto array = ClassOf("arrayValue", std::string("value"));
    Attach(array, "setvalue", arraySetvalue);
    Attach(array, "getvalue", arrayGetvalue);
    auto structure = ClassOf("structValue", std::string("value"));
    Attach(structure, "setvalue", structSetvalue);
    Attach(structure, "getvalue", structGetvalue);
}

} // namespace plcopen
