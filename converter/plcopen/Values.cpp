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

// The first ":=" of a member outside quoted texts, where no bracket opened
// before it is still open; else the first outside quoted texts.
size_t memberAssignment(const std::string &item)
{
    size_t any = std::string::npos;
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i + 1 < item.size(); ++i) {
        const char c = item[i];
        if (quote) {
            if (c == '$')
                ++i; // IEC escape inside a string literal
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == '(' || c == '[')
            ++depth;
        else if (c == ')' || c == ']')
            --depth;
        else if (c == ':' && item[i + 1] == '=') {
            if (depth <= 0)
                return i;
            if (any == std::string::npos)
                any = i;
        }
    }
    return any;
}

} // namespace

// Cuts a list at its commas, but not while an item opens more brackets than
// it closes: that item takes the text up to where they are closed, or the
// rest. Fails on an item (not the last) that closes more than it opens.
// Commas and brackets inside quoted texts are text, so a string keeps its commas.
std::vector<std::string> extractValues(const std::string &values)
{
    std::vector<std::string> items(1);
    int open = 0; // opened minus closed brackets of the last item
    char quote = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const char c = values[i];
        if (quote) {
            items.back() += c;
            if (c == '$' && i + 1 < values.size())
                items.back() += values[++i]; // IEC escape inside a string literal
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == ',' && open <= 0) {
            if (open < 0)
                throw ValueError("\"" + values + "\" is an invalid value!");
            items.emplace_back();
            continue;
        }
        items.back() += c;
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == '(' || c == '[')
            ++open;
        else if (c == ')' || c == ']')
            --open;
    }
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
        const size_t at = memberAssignment(item);
        if (at == std::string::npos)
            continue; // an item without a member name
        Element v = CreateElement("value", std::string("structValue"));
        v.call("setmember", {Value(trim(item.substr(0, at)))});
        v.call("setvalue", {Value(trim(item.substr(at + 2)))});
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
