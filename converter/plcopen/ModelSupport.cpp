#include "ModelSupport.h"

#include <algorithm>
#include <cctype>

namespace plcopen {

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

Element childOf(const Element &e, const std::string &name)
{
    if (e.isNull())
        return {};
    Value v = e.get(name);
    if (v.isElement())
        return v.toElement();
    if (v.isList() && !v.toList()->empty() && v.toList()->front().isElement())
        return v.toList()->front().toElement();
    return {};
}

std::vector<Element> childrenOf(const Element &e, const std::string &name)
{
    if (e.isNull())
        return {};
    return elementsOf(e.get(name));
}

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

void appendAll(List &to, const Value &from)
{
    if (from.isList())
        to.insert(to.end(), from.toList()->begin(), from.toList()->end());
}

std::vector<Element> PLCOpen_XPath(const Element &context, const std::string &expression)
{
    return context.xpath(expression, PLCOpenParser().NSMAP);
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

bool IsInstanceOf(const Element &e, const std::string &name, const std::optional<std::string> &parent)
{
    auto cls = ClassOf(name, parent);
    return cls && !e.isNull() && e.elementClass().isSubclassOf(*cls);
}

void Attach(const xmlbinding::ClassPtr &cls, const std::string &name, Op op)
{
    if (cls)
        cls->addOperation(name, std::move(op));
}

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

bool TextMatched(const std::optional<std::string> &a, const std::optional<std::string> &b)
{
    return a && b && !a->empty() && !b->empty() && upper(*a) == upper(*b);
}

bool TextMatched(const Value &a, const Value &b) { return TextMatched(textOf(a), textOf(b)); }

} // namespace plcopen
